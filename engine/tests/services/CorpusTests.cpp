// Replays every input kept under engine/fuzz/corpus/ (seeds and any input
// that once crashed a fuzzer) through the same checks the fuzz targets make.
// A check that fails aborts, naming the file on stderr first.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iostream>

extern "C" int qbFuzzPlist(const std::uint8_t* data, std::size_t size);
extern "C" int qbFuzzKvFile(const std::uint8_t* data, std::size_t size);
extern "C" int qbFuzzJson(const std::uint8_t* data, std::size_t size);

namespace {
std::size_t replay(const std::string& sub, int (*target)(const std::uint8_t*, std::size_t)) {
    std::size_t n = 0;
    for (const auto& entry : std::filesystem::directory_iterator(std::string(QB_FUZZ_CORPUS) + "/" + sub)) {
        if (!entry.is_regular_file()) continue;
        std::ifstream in(entry.path(), std::ios::binary);
        const std::string data(std::istreambuf_iterator<char>(in), {});
        std::cerr << "replaying " << entry.path() << "\n";
        target(reinterpret_cast<const std::uint8_t*>(data.data()), data.size());
        ++n;
    }
    return n;
}
} // namespace

TEST(FuzzCorpus, PlistInputs) { EXPECT_GT(replay("plist", qbFuzzPlist), 0u); }
TEST(FuzzCorpus, KeyValueFileInputs) { EXPECT_GT(replay("kv", qbFuzzKvFile), 0u); }
TEST(FuzzCorpus, JsonInputs) { EXPECT_GT(replay("json", qbFuzzJson), 0u); }
