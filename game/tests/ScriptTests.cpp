// The play-script interface from outside: the real executable, headless.
#include <gtest/gtest.h>

#include <sqlite3.h>

#include <filesystem>
#include <functional>
#include <fstream>
#include <sstream>

#include "GameFixture.h"
#include "ScriptHarness.h"
#include "app/TreeDump.h"
#include "engine/Label.h"

namespace {

class ScriptTest : public GameFixture {
protected:
    void SetUp() override {
        GameFixture::SetUp();
        // A skip raised in SetUp keeps the test body from running, so no test here starts a binary
        // that does not exist.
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

// Each run gets a data directory of its own, so the second one registers anew and does not start
// from what the first one saved.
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
        // Parsed and written out again, so the two runs are compared by their JSON content and not
        // by the layout of the files.
        dumps[i] = loadDump(dump).dump();
    }
    // Two runs stuck on the same earlier screen would be equal as well, so the yard has to be
    // there before the comparison means anything.
    EXPECT_NE(dumps[0].find("GameLayer"), std::string::npos) << "the run reached the yard";
    EXPECT_EQ(dumps[0], dumps[1]);
}

std::string fileBytes(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// Every row of every table, as text, tables by name and rows in stored order.
std::string tableRows(const std::filesystem::path& db) {
    sqlite3* h = nullptr;
    std::string out;
    // Read-only, so a missing database is reported and not created as an empty one.
    if (sqlite3_open_v2(db.c_str(), &h, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        // SQLite can hand out a handle even when opening fails, and it still has to be closed;
        // closing null does nothing.
        sqlite3_close(h);
        return "(no database)";
    }
    // Runs one query and hands every row to the callback. A query that does not prepare adds no
    // rows, for instance ordering a WITHOUT ROWID table by rowid; the table's heading is still
    // written.
    auto each = [&](const std::string& sql, const std::function<void(sqlite3_stmt*)>& row) {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(h, sql.c_str(), -1, &st, nullptr) != SQLITE_OK) return;
        while (sqlite3_step(st) == SQLITE_ROW) row(st);
        sqlite3_finalize(st);
    };
    std::vector<std::string> tables;
    // The names are copied into the list because SQLite's column text lasts only until the next
    // step of the statement.
    each("SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name",
         [&](sqlite3_stmt* st) { tables.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(st, 0))); });
    for (const auto& t : tables) {
        out += "[" + t + "]\n";
        // Ordering by rowid fixes the order of the rows, which SQLite does not promise without
        // ORDER BY. The quotes let a table's name be an SQL keyword.
        each("SELECT * FROM \"" + t + "\" ORDER BY rowid", [&](sqlite3_stmt* st) {
            for (int i = 0; i < sqlite3_column_count(st); ++i) {
                // An SQL NULL arrives as a null pointer and is written as a word, so a row of 1,
                // NULL and x reads 1|NULL|x| in the result.
                const auto* v = sqlite3_column_text(st, i);
                out += (v ? reinterpret_cast<const char*>(v) : "NULL") + std::string("|");
            }
            out += "\n";
        });
    }
    sqlite3_close(h);
    return out;
}

TEST_F(ScriptTest, DrawingEveryFrameOrOnlyTheCapturedOnesLeavesTheSameRun) {
    // Headless runs draw only the frames a capture shows; drawing has no say
    // in what the game does, so the tree, the keys and the rows match a run
    // that draws every frame.
    const std::string script =
        "wait 1\ntap 205 195\nwait 0.5\ntap 284 249\nwait 0.3\ntap 284 249\nwait 0.3\ntap 284 249\n"
        "wait 0.3\ntap 160 312\ntype tama\ntap 160 268\nwait 9\ncapture @.png\ntap 284 249\nwait 0.5\n"
        "tap 52 541\nwait 0.5\ntap 100 219\nwait 0.5\ntap 119 199\nwait 0.5\ntap 160 274\nwait 6\n"
        "dump @.json\nquit\n";
    // What a run leaves behind in three places: the scene tree, the key-value file and the
    // database rows. They are compared one by one, so a failure shows which of them differs.
    struct Outcome {
        std::string tree, keys, rows;
    } runs[2];
    for (int i = 0; i < 2; ++i) {
        const std::filesystem::path data = dir_ / ("data" + std::to_string(i));
        const std::string out = (dir_ / ("run" + std::to_string(i))).string();
        std::string text = script;
        // The mark stands twice in this script, for the capture and for the dump. Each search
        // starts again from the front, so the path put in must not hold the mark itself.
        for (std::size_t at; (at = text.find('@')) != std::string::npos;) text.replace(at, 1, out);
        // The only setting that differs between the two runs; script, seed and clock are the same.
        const std::string drawing = i == 0 ? "" : " --draw-all-frames";
        auto run = runGameScript(data.string(), text, "--seed 7 --clock \"2026-06-01 12:00:00\"" + drawing);
        ASSERT_EQ(run.exitCode, 0) << run.output;
        EXPECT_GT(std::filesystem::file_size(out + ".png"), 0u);
        // The files are read only after runGameScript has waited for the game to end, so they are
        // no longer being written.
        runs[i] = {loadDump(out + ".json").dump(), fileBytes(data / "UserDefault.kv"), tableRows(data / "Quillbrook.db")};
    }
    EXPECT_NE(runs[0].tree.find("GameLayer"), std::string::npos) << "the run reached the yard";
    // Also proves that tableRows read a real database: two results of "(no database)" would be
    // equal too.
    EXPECT_NE(runs[0].rows.find("[cat_about]"), std::string::npos) << "the catalogue was imported";
    EXPECT_EQ(runs[0].tree, runs[1].tree);
    EXPECT_EQ(runs[0].keys, runs[1].keys);
    EXPECT_EQ(runs[0].rows, runs[1].rows);
}

// The second line has a letter where tap takes a number. Status 2 tells a bad script from a normal
// end and from the harness's own -1.
TEST_F(ScriptTest, BadScriptsStopWithTheLineAndStatusTwo) {
    auto run = runGameScript((dir_ / "data").string(), "wait 1\ntap 10 x\n");
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_NE(run.output.find("line 2"), std::string::npos) << run.output;
}

// Calls TreeDump inside the test process, so it needs no game executable and is not skipped
// without one.
class TreeDumpTest : public GameFixture {};

// The pieces of the bad string are joined with + because a hex escape takes every hex digit after
// it: \x80 directly followed by b would be read as one longer escape.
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
    // Finding it at position 0 means the text starts this way: the lone byte became exactly one
    // replacement character, and the b after it survived.
    EXPECT_EQ(text.rfind("a" + fffd + "b", 0), 0u) << text;
    // Asks only for a replacement right after the c, and leaves open how many the overlong form
    // gives.
    EXPECT_NE(text.find("c" + fffd), std::string::npos) << text;
    // The last character takes three bytes in UTF-8, hence the 3.
    EXPECT_EQ(text.substr(text.size() - 3), "\xE7\x8C\xAB") << "valid text stays as it is";
    EXPECT_TRUE(TreeDump::writeJson(root, (dir_ / "tree.json").string()));
}

} // namespace
