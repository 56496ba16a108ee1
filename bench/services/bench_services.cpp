/*
 * Times flushing, reading and reloading the key-value store, and parsing a sprite atlas plist.
 * Each store benchmark first makes a StoreDir, which points the shared FileUtils and UserDefault
 * instances at a new directory, and then fills the store, both ahead of the timed loop. Because
 * those instances are shared, the StoreDir has to live as long as the benchmark that uses it; its
 * end detaches the path and deletes the files. The parser benchmark builds its text in memory and
 * needs no directory.
 */
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/FileUtils.h"
#include "engine/Plist.h"
#include "engine/UserDefault.h"

namespace {

struct StoreDir {
    std::string path;
    StoreDir() {
        // Override with QB_BENCH_DIR to measure a particular file system.
        const char* base = std::getenv("QB_BENCH_DIR");
        // mkdtemp replaces the six X characters in place, so it needs a writable buffer and not a
        // literal; the string's own storage serves as one.
        std::string tmpl = std::string(base ? base : "/tmp") + "/qb_bench_XXXXXX";
        path = ::mkdtemp(tmpl.data());
        engine::FileUtils::getInstance().setWritablePath(path);
        // UserDefault outlives each benchmark. Reloading after the path has changed drops the
        // values the previous benchmark left in memory.
        engine::UserDefault::getInstance().reload();
    }
    ~StoreDir() {
        // The path is cleared first, so that the shared FileUtils no longer points at the
        // directory when it is deleted.
        engine::FileUtils::getInstance().setWritablePath("");
        std::filesystem::remove_all(path);
    }
};

// A store the size of a player's after some days of play: about 60 keys.
void fillRealisticStore() {
    // The keys add up to 60: 2 here, 8 integers, 5 dates, 30 flags and 15 numbered flags.
    // BM_StoreFlush reports that number as a constant, so change both together.
    auto& s = engine::UserDefault::getInstance();
    s.setIntegerForKey("ownerNo", 123456);
    s.setStringForKey("owner", "\xE7\x8C\xAB\xE5\x92\x96\xE5\x95\xA1\xE5\xBA\x97");
    for (const char* k : {"silverCoin", "goldCoin", "login_count", "version", "weather_no", "totalSatisfaction",
                          "cat_501_sum", "step_no"})
        s.setIntegerForKey(k, 2000);
    for (const char* k : {"lastLogin", "lastArrival", "lastTvCatArrival", "lastSalesCatArrival", "loginBonusDate"})
        s.setStringForKey(k, "2024-05-01 12:34:56");
    for (const char* k : {"isPolicyOk", "isSound", "isPush", "isNewFood", "isNewItem", "isFacilityUpdate",
                          "isCoinUpdate", "isByteUpdate", "isByteEnd", "isCatShareUpdate", "isNewYearUpdate",
                          "isNewTutorial", "salesCatMode", "isShareSuccess", "isSnsSuccess", "isLoginBonus",
                          "isNewYearBonus", "isArank", "isBrank", "isReview", "isFirstEat", "isFirstPlay",
                          "isFirstMofu2", "isFirstByte", "isFirstList", "isFirstItem", "isFirstKakin",
                          "isFirstMatatabi", "isFirstRain", "isFirstTouch"})
        s.setBoolForKey(k, true);
    for (int i = 1; i <= 15; ++i) s.setBoolForKey("vergin_" + std::to_string(i), true);
}

// Changes one value before each flush, so that every iteration has something new to write.
// silverCoin is already in the store, so the number of keys stays the same.
void BM_StoreFlush(benchmark::State& state) {
    StoreDir dir;
    fillRealisticStore();
    auto& s = engine::UserDefault::getInstance();
    int coins = 0;
    for (auto _ : state) {
        s.setIntegerForKey("silverCoin", ++coins);
        // SkipWithError ends the timed loop and marks the result as failed, so a failing disk does
        // not pass for a fast one.
        if (!s.flush()) state.SkipWithError("flush failed");
    }
    state.counters["keys"] = 60;
}
BENCHMARK(BM_StoreFlush)->Unit(benchmark::kMicrosecond);

// Reads 100 keys per iteration: 40 page_ keys, 15 vergin_ keys and 45 that were never set, so that
// lookups which find nothing are timed too.
void BM_StoreRead100Keys(benchmark::State& state) {
    StoreDir dir;
    fillRealisticStore();
    auto& s = engine::UserDefault::getInstance();
    for (int i = 0; i < 40; ++i) s.setIntegerForKey("page_" + std::to_string(i), i);
    // Written out and loaded again, so that the loop reads values that came from the file and not
    // those just set in memory.
    s.flush();
    s.reload();
    std::vector<std::string> keys;
    for (int i = 0; i < 40; ++i) keys.push_back("page_" + std::to_string(i));
    for (int i = 1; i <= 15; ++i) keys.push_back("vergin_" + std::to_string(i));
    for (int i = 0; keys.size() < 100; ++i) keys.push_back("absent_" + std::to_string(i));
    for (auto _ : state) {
        long sum = 0;
        for (std::size_t i = 0; i < keys.size(); ++i) {
            // The getters take turns by position, whatever type the key was stored as: keys[1],
            // the integer page_1, is read as a bool, and keys[41], the flag vergin_2, as a string.
            // That makes 34 integer, 33 bool and 33 string reads.
            if (i % 3 == 0) sum += s.getIntegerForKey(keys[i]);
            else if (i % 3 == 1) sum += s.getBoolForKey(keys[i]);
            else sum += static_cast<long>(s.getStringForKey(keys[i]).size());
        }
        // Keeps the compiler from dropping the reads, whose sum is not used otherwise.
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(BM_StoreRead100Keys)->Unit(benchmark::kMicrosecond);

void BM_StoreLoad(benchmark::State& state) {
    StoreDir dir;
    fillRealisticStore();
    // reload() needs a file to load, so the store is written once before the timing.
    engine::UserDefault::getInstance().flush();
    for (auto _ : state) engine::UserDefault::getInstance().reload();
}
BENCHMARK(BM_StoreLoad)->Unit(benchmark::kMicrosecond);

void BM_ParseAtlas200Frames(benchmark::State& state) {
    engine::ValueMap frames;
    for (int i = 0; i < 200; ++i) {
        frames["cat_" + std::to_string(i) + ".png"] = engine::Value(engine::ValueMap{
            {"frame", engine::Value("{{2,2},{64,64}}")}, {"offset", engine::Value("{0,0}")},
            {"rotated", engine::Value(i % 2 == 0)}, {"sourceColorRect", engine::Value("{{0,0},{64,64}}")},
            {"sourceSize", engine::Value("{64,64}")}});
    }
    // The text is written once, outside the timed loop, so that parsing alone is measured.
    const std::string text = engine::writePlist(engine::Value(engine::ValueMap{
        {"frames", engine::Value(frames)},
        {"metadata", engine::Value(engine::ValueMap{{"format", engine::Value(2)}})}}));
    for (auto _ : state) {
        auto r = engine::parsePlist(text);
        benchmark::DoNotOptimize(r.ok);
    }
    // Iterations times text length lets the library report the parsing speed in bytes per second.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_ParseAtlas200Frames)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
