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

TEST_F(ScriptTest, FreshStartShowsTheYardAndDumpsItsTree) {
    const std::string data = (dir_ / "data").string();
    const std::string dump = (dir_ / "yard.json").string();
    const std::string png = (dir_ / "yard.png").string();
    auto run = runGameScript(data, "wait 1\ncapture " + png + "\ndump " + dump + "\nquit\n");
    ASSERT_EQ(run.exitCode, 0) << run.output;
    auto tree = loadDump(dump);
    ASSERT_TRUE(tree.is_object());
    EXPECT_EQ(tree["class"], "Scene");
    auto* yard = findByTag(tree, 10000);
    ASSERT_NE(yard, nullptr) << "the yard node";
    EXPECT_EQ((*yard)["z"], -100);
    EXPECT_TRUE(std::filesystem::file_size(png) > 0);
}

TEST_F(ScriptTest, BadScriptsStopWithTheLineAndStatusTwo) {
    auto run = runGameScript((dir_ / "data").string(), "wait 1\ntap 10 x\n");
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_NE(run.output.find("line 2"), std::string::npos) << run.output;
}

} // namespace
