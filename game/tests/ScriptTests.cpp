// The play-script interface from outside: the real executable, headless.
#include <gtest/gtest.h>

#include <filesystem>

#include "GameFixture.h"
#include "ScriptHarness.h"
#include "TreeDump.h"
#include "engine/Label.h"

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

TEST_F(ScriptTest, ASeedAndAClockMakeARunRepeat) {
    // Terms, guide pages and registration against the embedded server, then
    // the yard for a while: the same seed and start time give the same tree.
    const std::string script =
        "wait 1\ntap 205 195\nwait 0.5\ntap 284 249\nwait 0.3\ntap 284 249\nwait 0.3\ntap 284 249\n"
        "wait 0.3\ntap 160 312\ntype tama\ntap 160 268\nwait 12\ndump @\nquit\n";
    std::string dumps[2];
    for (int i = 0; i < 2; ++i) {
        const std::string data = (dir_ / ("data" + std::to_string(i))).string();
        const std::string dump = (dir_ / ("run" + std::to_string(i) + ".json")).string();
        std::string text = script;
        text.replace(text.find('@'), 1, dump);
        auto run = runGameScript(data, text, "--seed 42 --clock \"2026-06-01 12:00:00\"");
        ASSERT_EQ(run.exitCode, 0) << run.output;
        dumps[i] = loadDump(dump).dump();
    }
    EXPECT_NE(dumps[0].find("GameLayer"), std::string::npos) << "the run reached the yard";
    EXPECT_EQ(dumps[0], dumps[1]);
}

TEST_F(ScriptTest, BadScriptsStopWithTheLineAndStatusTwo) {
    auto run = runGameScript((dir_ / "data").string(), "wait 1\ntap 10 x\n");
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_NE(run.output.find("line 2"), std::string::npos) << run.output;
}

class TreeDumpTest : public GameFixture {};

TEST_F(TreeDumpTest, InvalidUtf8IsWrittenAsReplacementCharacters) {
    // A ranking name from a hostile server: a lone continuation byte, a cut
    // three-byte sequence, an overlong form, then valid text.
    const std::string bad = std::string("a\x80") + "b\xE7\x8C" + "c\xC0\xAF" + "\xE7\x8C\xAB";
    auto* root = engine::Node::create();
    root->setName("name\xFF");
    root->addChild(engine::Label::createWithSystemFont(bad, "Helvetica", 10));
    std::string json;
    ASSERT_NO_THROW(json = TreeDump::toJson(root));
    const auto tree = nlohmann::json::parse(json, nullptr, false);
    ASSERT_FALSE(tree.is_discarded()) << json;
    const std::string fffd = "\xEF\xBF\xBD";
    EXPECT_EQ(tree["name"], "name" + fffd);
    const std::string text = tree["children"][0]["text"];
    EXPECT_EQ(text.rfind("a" + fffd + "b", 0), 0u) << text;
    EXPECT_NE(text.find("c" + fffd), std::string::npos) << text;
    EXPECT_EQ(text.substr(text.size() - 3), "\xE7\x8C\xAB") << "valid text stays as it is";
    EXPECT_TRUE(TreeDump::writeJson(root, (dir_ / "tree.json").string()));
}

} // namespace
