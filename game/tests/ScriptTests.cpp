// The play-script interface from outside: the real executable, headless.
#include <gtest/gtest.h>

#include <filesystem>

#include "GameFixture.h"
#include "ScriptHarness.h"

namespace {

class ScriptTest : public GameFixture {
protected:
    void SetUp() override {
        GameFixture::SetUp();
        if (!gameBinaryAvailable()) GTEST_SKIP() << "the game executable is not built";
    }
};

// The first node (depth first) of a class, or null.
const nlohmann::json* findByClass(const nlohmann::json& node, const std::string& name) {
    if (!node.is_object()) return nullptr;
    if (node.value("class", std::string()) == name) return &node;
    for (const auto& child : node.value("children", nlohmann::json::array()))
        if (auto* hit = findByClass(child, name)) return hit;
    return nullptr;
}

TEST_F(ScriptTest, FreshStartShowsTheBootSceneAndDumpsItsTree) {
    const std::string data = (dir_ / "data").string();
    const std::string dump = (dir_ / "boot.json").string();
    const std::string png = (dir_ / "boot.png").string();
    auto run = runGameScript(data, "wait 1\ncapture " + png + "\ndump " + dump + "\nquit\n");
    ASSERT_EQ(run.exitCode, 0) << run.output;
    auto tree = loadDump(dump);
    ASSERT_TRUE(tree.is_object());
    EXPECT_EQ(tree["class"], "Scene");
    EXPECT_NE(findByClass(tree, "IntroLayer"), nullptr) << "a fresh data directory boots";
    EXPECT_EQ(findByClass(tree, "GameLayer"), nullptr);
    EXPECT_TRUE(std::filesystem::file_size(png) > 0);
}

TEST_F(ScriptTest, BadScriptsStopWithTheLineAndStatusTwo) {
    auto run = runGameScript((dir_ / "data").string(), "wait 1\ntap 10 x\n");
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_NE(run.output.find("line 2"), std::string::npos) << run.output;
}

} // namespace
