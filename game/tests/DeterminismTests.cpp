// The determinism check: one seeded playthrough of the real game (headless,
// embedded server, fixed game clock, a fresh data directory) that touches
// every topic of the yard, with what it leaves compared to the expectation
// stored in game/tests/determinism/. A change of behaviour anywhere in the
// yard shows up here as a changed artifact; a change of structure alone
// must leave every artifact as it was.
//
// Five starts of the game on the same directory:
//   1. a new owner: terms, registration, the guide, the basic catnip, the
//      first cat through the door, its status, dry food from the food shop
//      and a meal, the item shop's gift (a ball) and a play with it, a
//      stroke, a second cat;
//   2. an hour later: the first cat waits at the door, is let out and paid;
//      the catalogue (a cat's page, the next page); the item shop (a
//      wind-up mouse), the facility shop (a television); the storage drawer
//      (the mouse put away and taken out); a play with the mouse, which runs
//      off; a third cat; a part-time job booked for an hour;
//   3. after the job: its settlement; the TV cat let in, the video watched
//      and its reward; the coin exchange; the camera (a shot saved to the
//      album, the album and the photo opened);
//   4. the sales cat at the window at once: let in, the share and its gift;
//   5. the next day: the login bonus; two cats whose stays ran out let out,
//      one unsatisfied (the guide's page on it), one paid.
//
// The artifacts, as text: the scene tree at fixed points (tree-*.txt, one
// line per node with its class, tag, z-order, position, size, world box and
// whatever differs from a node's defaults; numbers to three decimals), the
// key-value file at the end of each start (start*.kv.txt) and every table of
// Quillbrook.db at the end (database.txt). The data directory's path is
// written as <data>. Files' modification times are not compared.
//
// On a mismatch the test names each artifact that differs, prints its first
// differing lines, and keeps the actual artifacts in the directory it names.
// QB_DETERMINISM_UPDATE=1 writes the actual artifacts over the expectation
// instead (and removes expectation files the run no longer produces); review
// the change with git diff before committing it.
//
// The taps aim at where the dumps of this very run place things (cats
// included: the run repeats exactly), so after an intended change of
// behaviour the script may miss; the checks of the final state below say
// which topic was no longer reached.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <unistd.h>

#include "E2eGame.h"
#include "E2eScripts.h"
#include "ScriptHarness.h"

#ifndef QB_DETERMINISM_EXPECTED
#define QB_DETERMINISM_EXPECTED ""
#endif

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

constexpr const char* kSeed = "11";

std::string tap(int x, int y, double wait) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "tap %d %d\nwait %g\n", x, y, wait);
    return buf;
}
// Press, a first move (upwards lifts a cat; sideways rubs it), further moves,
// release at the last point.
std::string gesture(const std::vector<std::pair<int, int>>& points) {
    std::string s = "press " + std::to_string(points[0].first) + " " + std::to_string(points[0].second) + "\n";
    for (std::size_t i = 1; i < points.size(); ++i)
        s += "move " + std::to_string(points[i].first) + " " + std::to_string(points[i].second) + "\n";
    return s + "release " + std::to_string(points.back().first) + " " + std::to_string(points.back().second) + "\n";
}
std::string wait(double seconds) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "wait %g\n", seconds);
    return buf;
}

// A number as the artifacts write it: at most three decimals, no "-0".
std::string number(double v) {
    char buf[48];
    std::snprintf(buf, sizeof buf, "%.3f", v);
    std::string s = buf;
    s.erase(s.find_last_not_of('0') + 1);
    if (s.back() == '.') s.pop_back();
    return s == "-0" ? "0" : s;
}
std::string numbers(const json& values) {
    std::string s = "(";
    for (std::size_t i = 0; i < values.size(); ++i) s += (i ? "," : "") + number(values[i].get<double>());
    return s + ")";
}
std::string quoted(const std::string& text) {
    std::string s = "\"";
    for (char c : text) s += c == '\n' ? std::string("\\n") : c == '"' ? std::string("\\\"") : std::string(1, c);
    return s + "\"";
}

// One line per node, children indented below their parent, in draw order.
void appendTree(const json& node, int depth, const std::string& dataDir, std::string& out) {
    std::string line(static_cast<std::size_t>(depth) * 2, ' ');
    line += node.value("class", std::string("?")) + " tag=" + std::to_string(node.value("tag", 0)) +
            " z=" + std::to_string(node.value("z", 0));
    if (node.contains("name")) line += " name=" + quoted(node["name"].get<std::string>());
    line += " pos=" + numbers(node["position"]) + " size=" + numbers(node["contentSize"]) +
            " box=" + numbers(node["worldBox"]);
    if (node["anchor"] != json::array({0.5, 0.5})) line += " anchor=" + numbers(node["anchor"]);
    if (node["scale"] != json::array({1.0, 1.0})) line += " scale=" + numbers(node["scale"]);
    if (node["rotation"].get<double>() != 0) line += " rotation=" + number(node["rotation"].get<double>());
    if (node["flip"][0].get<bool>()) line += " flipX";
    if (node["flip"][1].get<bool>()) line += " flipY";
    if (!node["visible"].get<bool>()) line += " hidden";
    if (node["opacity"] != 255) line += " opacity=" + node["opacity"].dump();
    if (node["color"] != json::array({255, 255, 255})) line += " color=" + numbers(node["color"]);
    if (!node["enabled"].get<bool>()) line += " disabled";
    if (node.contains("picture")) {
        std::string picture = node["picture"].get<std::string>();
        if (picture.rfind(dataDir, 0) == 0) picture = "<data>/" + picture.substr(dataDir.size());
        line += " picture=" + picture;
    }
    if (node.contains("text"))
        line += " text=" + quoted(node["text"].get<std::string>()) + " font=" + node["font"].get<std::string>() + "/" +
                number(node["fontSize"].get<double>());
    if (node["actions"] != 0) line += " actions=" + node["actions"].dump();
    out += line + "\n";
    for (const auto& child : node["children"]) appendTree(child, depth + 1, dataDir, out);
}

std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> v;
    std::istringstream in(text);
    for (std::string l; std::getline(in, l);) v.push_back(l);
    return v;
}

// The first hunks of a line diff of two texts (a longest common subsequence
// of lines, as a unified diff shows it): changed lines with two lines of
// context, at most three hunks of at most twelve changed lines each.
std::string diffExcerpt(const std::string& expected, const std::string& actual) {
    const auto a = lines(expected), b = lines(actual);
    const std::size_t n = a.size(), m = b.size();
    // common[i][j]: length of the longest common subsequence of a[i..] and b[j..].
    std::vector<std::vector<int>> common(n + 1, std::vector<int>(m + 1, 0));
    for (std::size_t i = n; i-- > 0;)
        for (std::size_t j = m; j-- > 0;)
            common[i][j] = a[i] == b[j] ? common[i + 1][j + 1] + 1 : std::max(common[i + 1][j], common[i][j + 1]);
    struct Edit {
        char sign;          // ' ' both, '-' expected only, '+' actual only
        std::size_t at, to;  // line in the expected and in the actual text
    };
    std::vector<Edit> edits;
    for (std::size_t i = 0, j = 0; i < n || j < m;) {
        if (i < n && j < m && a[i] == b[j]) edits.push_back({' ', i++, j++});
        else if (i < n && (j == m || common[i + 1][j] >= common[i][j + 1])) edits.push_back({'-', i++, j});
        else edits.push_back({'+', i, j++});
    }
    constexpr std::size_t kContext = 2, kHunks = 3, kChanged = 12;
    std::string out;
    std::size_t hunks = 0;
    for (std::size_t k = 0; k < edits.size();) {
        if (edits[k].sign == ' ') {
            ++k;
            continue;
        }
        if (++hunks > kHunks) {
            out += "… and more\n";
            break;
        }
        // A hunk runs on while changes lie closer than twice the context.
        std::size_t last = k;
        for (std::size_t e = k; e < edits.size() && e - last <= 2 * kContext; ++e)
            if (edits[e].sign != ' ') last = e;
        const std::size_t begin = k >= kContext ? k - kContext : 0;
        const std::size_t end = std::min(edits.size(), last + kContext + 1);
        out += "@@ -" + std::to_string(edits[begin].at + 1) + " +" + std::to_string(edits[begin].to + 1) + " @@\n";
        std::size_t changed = 0;
        for (std::size_t e = begin; e < end; ++e) {
            const Edit& d = edits[e];
            if (d.sign != ' ' && ++changed > kChanged) {
                out += "  …\n";
                break;
            }
            out += d.sign + (d.sign == '+' ? b[d.to] : a[d.at]) + "\n";
        }
        k = end;
    }
    return out;
}

class Determinism : public ::testing::Test {
protected:
    void SetUp() override {
        if (!gameBinaryAvailable()) GTEST_SKIP() << "the game executable is not built";
        // Local times are written into the saves; one zone makes them the same everywhere.
        ::setenv("TZ", "UTC", 1);
        // The embedded servers and the build's own resources, whatever the shell says.
        for (const char* v : {"QUILLBROOK_SERVER", "QUILLBROOK_APPLIST_SERVER", "QUILLBROOK_INSTALLED_APPS",
                              "QUILLBROOK_RESOURCES"})
            ::unsetenv(v);
        root_ = fs::temp_directory_path() / ("qb-determinism-" + std::to_string(::getpid()));
        fs::remove_all(root_);
        data_ = (root_ / "data").string();
        fs::create_directories(root_ / "dumps");
    }
    void TearDown() override {
        if (root_.empty()) return;
        if (HasFailure()) std::printf("determinism: the actual artifacts are kept in %s\n", (root_ / "actual").c_str());
        else fs::remove_all(root_);
    }

    // A dump of the scene tree at this point of the script, compared as
    // tree-<name>.txt.
    std::string dump(const std::string& name) {
        dumps_.push_back(name);
        return "dump " + (root_ / "dumps" / (name + ".json")).string() + "\n";
    }
    // One start of the game at the clock; its key-value file afterwards
    // becomes start<n>.kv.txt.
    void start(const std::string& clock, const std::string& script) {
        const int n = ++starts_;
        const std::string path = (root_ / ("start" + std::to_string(n) + ".txt")).string();
        ASSERT_TRUE(e2e::writeText(path, script + "quit\n"));
        const e2e::Run run = e2e::runGame(data_, path, {"--seed", kSeed, "--clock", clock});
        wall_ += run.seconds;
        ASSERT_EQ(run.exitCode, 0) << "start " << n << ": " << run.output;
        artifacts_["start" + std::to_string(n) + ".kv.txt"] = e2e::readText(data_ + "/UserDefault.kv");
    }
    // Every artifact of the run by file name.
    void collect() {
        for (const auto& name : dumps_) {
            const json tree = loadDump((root_ / "dumps" / (name + ".json")).string());
            std::string text;
            if (tree.is_object()) appendTree(tree, 0, data_ + "/", text);
            artifacts_["tree-" + name + ".txt"] = text;
        }
        artifacts_["database.txt"] = e2e::databaseText(data_);
        for (const auto& [name, text] : artifacts_) e2e::writeText((root_ / "actual" / name).string(), text);
    }
    // Compares every artifact with its expectation, or rewrites the
    // expectation in update mode.
    void compare() {
        const fs::path expected = QB_DETERMINISM_EXPECTED;
        ASSERT_FALSE(expected.empty());
        const char* update = std::getenv("QB_DETERMINISM_UPDATE");
        std::set<std::string> stored;
        if (fs::exists(expected))
            for (const auto& f : fs::directory_iterator(expected)) stored.insert(f.path().filename().string());
        if (update && std::string(update) == "1") {
            for (const auto& name : stored)
                if (!artifacts_.count(name)) fs::remove(expected / name);
            for (const auto& [name, text] : artifacts_) ASSERT_TRUE(e2e::writeText((expected / name).string(), text));
            std::printf("determinism: %zu expectation files written to %s\n", artifacts_.size(), expected.c_str());
            return;
        }
        std::vector<std::string> differing;
        for (const auto& [name, text] : artifacts_) {
            if (!stored.count(name)) {
                ADD_FAILURE() << name << ": no expectation stored (QB_DETERMINISM_UPDATE=1 writes it)";
                continue;
            }
            const std::string want = e2e::readText((expected / name).string());
            if (want == text) continue;
            differing.push_back(name);
            ADD_FAILURE() << name << " differs from the expectation:\n" << diffExcerpt(want, text);
        }
        for (const auto& name : stored)
            if (!artifacts_.count(name)) ADD_FAILURE() << name << ": expected, but the run no longer produces it";
        if (!differing.empty()) {
            std::string list;
            for (const auto& name : differing) list += " " + name;
            ADD_FAILURE() << differing.size() << " of " << artifacts_.size() << " artifacts differ:" << list
                          << "\nexpected: " << expected.string() << "\nactual:   " << (root_ / "actual").string();
        }
    }

    fs::path root_;
    std::string data_;
    std::vector<std::string> dumps_;
    std::map<std::string, std::string> artifacts_;
    int starts_ = 0;
    double wall_ = 0;
};

TEST_F(Determinism, ASeededPlaythroughRepeatsItsScenesKeysAndRecords) {
    const std::string next = e2e::kNextPage, door = e2e::kOpenDoor;

    // ---- 1. A new owner's first minutes.
    start("2027-03-10 09:00:00",
          e2e::registration("小明") + e2e::buyBasicCatnip() + wait(3.5) + next + door + wait(3) +
              tap(171, 245, 1) + next +                                   // the first cat's card
              tap(174, 400, 0.5) + next + next +                          // its status; the food button's page
              tap(32, 96, 1) + tap(100, 349, 0.5) + tap(119, 199, 0.5) +  // dry food bought
              tap(160, 274, 2) + dump("first-cat-and-bowl") +
              gesture({{175, 400}, {175, 410}, {160, 299}}) + wait(10) +   // carried onto the bowl: a meal
              dump("meal") + next + next +
              tap(96, 96, 1) + tap(160, 350, 1) + tap(285, 250, 1) + next +  // the item shop's gift
              wait(1) + gesture({{270, 330}, {270, 340}, {130, 302}}) + wait(9) +  // carried onto the ball: a play
              dump("play") + next + next +
              gesture({{140, 278}, {165, 278}}) + wait(0.3) +  // a rub starts a stroke
              "press 180 278\nmove 205 278\nwait 0.5\nrelease 215 278\n" + wait(2.3) + dump("stroke") +
              next + next + next + next + door + wait(3) + tap(171, 245, 1));                  // a second cat
    if (HasFatalFailure()) return;

    // ---- 2. An hour later.
    start("2027-03-10 10:05:00",
          wait(5) + next + door + wait(5) + dump("departure-card") + tap(160, 240, 1) + next + next +
              tap(160, 96, 1) + tap(110, 334, 0.5) + tap(248, 384, 0.3) +  // the catalogue, a cat's page
              tap(186, 172, 0.5) + dump("catalogue") +                     // the next page
              tap(96, 96, 0.5) + next + tap(160, 350, 1) + tap(290, 284, 0.5) +  // shop choice, item shop p. 2
              tap(220, 349, 0.5) + tap(119, 199, 0.5) + tap(160, 274, 1) +  // the wind-up mouse bought
              door + wait(3) + tap(171, 245, 1) +                           // the cat at the window
              tap(96, 96, 0.5) + tap(160, 278, 0.5) + tap(220, 349, 0.5) + tap(119, 199, 0.5) +
              tap(160, 274, 1) +                                            // a television bought
              tap(12, 138, 0.7) + gesture({{160, 284}, {140, 284}, {100, 284}, {60, 284}}) + wait(0.3) +
              dump("drawer") +                                              // the mouse put away
              gesture({{36, 385}, {60, 385}, {140, 300}, {200, 250}}) + wait(0.3) +  // and taken out
              tap(150, 138, 0.7) + gesture({{165, 400}, {165, 410}, {215, 267}}) + wait(10) +  // a play with it
              door + wait(3) + tap(171, 245, 1) + wait(10) + dump("toy-ran-off") +
              tap(96, 96, 0.3) + tap(160, 218, 0.5) + next + next + tap(100, 349, 0.3) +  // the jobs
              "drag 160 247 90 247 0.3\n" + wait(0.2) + tap(111, 182, 0.5) + dump("job-booked"));
    if (HasFatalFailure()) return;

    // ---- 3. After the job.
    start("2027-03-10 11:10:00",
          wait(4) + dump("job-settled") + next + tap(160, 182, 0.5) + door + wait(2.5) +
              tap(84, 435, 2) + tap(129, 255, 5.5) + door + wait(3) + dump("tv-cat-reward") +  // the TV cat
              tap(170, 255, 0.5) + tap(290, 529, 0.5) + tap(160, 218, 0.5) + tap(119, 228, 0.5) +
              tap(160, 274, 0.3) + tap(255, 459, 0.5) +                     // 100 silver for 1 gold
              tap(224, 96, 0.5) + next + next + tap(160, 284, 1.2) + next + tap(117, 159, 0.5) + next +
              tap(160, 139, 0.3) + tap(222, 96, 0.5) + tap(100, 384, 0.3) + dump("album") +  // camera, album
              tap(160, 149, 0.3) + tap(98, 96, 0.5));
    if (HasFatalFailure()) return;

    // ---- 4. Ten minutes later the sales cat is at the window.
    start("2027-03-10 11:20:00",
          wait(4) + door + wait(3.5) + tap(236, 430, 2) + tap(129, 255, 0.5) + tap(129, 255, 1) +
              tap(104, 149, 2) + door + wait(3) + dump("sales-cat-gift") + tap(170, 255, 0.5));
    if (HasFatalFailure()) return;

    // ---- 5. The next day.
    start("2027-03-11 09:00:00",
          wait(4) + dump("login-bonus") + tap(160, 199, 0.5) + door + wait(5) + tap(160, 240, 1) + next + next +
              next + door + wait(5) + dump("paid-departure") + tap(160, 240, 1));
    if (HasFatalFailure()) return;
    std::printf("determinism: %d starts, %.1f s wall in the game\n", starts_, wall_);

    collect();
    compare();

    // Each topic reached: the script still finds what it aims at.
    const e2e::Saved saved = e2e::readSaved(data_);
    auto anyVisit = [&](const std::function<bool(const e2e::Visit&)>& pred) {
        return std::any_of(saved.visits.begin(), saved.visits.end(), pred);
    };
    auto has = [&](const std::string& artifact, const std::string& text) {
        return artifacts_[artifact].find(text) != std::string::npos;
    };
    const std::vector<std::pair<std::string, bool>> reached = {
        {"four arrivals", saved.visits.size() >= 4},
        {"a meal", anyVisit([](const e2e::Visit& v) { return !v.lastEat.empty(); })},
        {"a play", anyVisit([](const e2e::Visit& v) { return !v.playDate.empty(); })},
        {"a stroke", anyVisit([](const e2e::Visit& v) { return !v.strokeDate.empty(); })},
        {"two paid departures", std::count_if(saved.visits.begin(), saved.visits.end(), [](const e2e::Visit& v) {
                                    return v.isAlive == 0 && v.percent >= 100;
                                }) >= 2},
        {"the wind-up mouse", std::any_of(saved.placedItems.begin(), saved.placedItems.end(),
                                          [](const e2e::Placed& p) { return p.type == 6; })},
        {"the television", has("database.txt", "'液晶电视' | '薄薄的液晶电视/让店里清爽一些' | 1500 | 0 | 1 | 1")},
        {"the job settled", has("start3.kv.txt", "b\tisFirstByte\t1") && has("tree-job-settled.txt", "JobLayer")},
        {"the TV cat", has("start3.kv.txt", "s\tlastTvCatArrival\t")},
        {"the sales cat", has("start4.kv.txt", "s\tlastSalesCatArrival\t")},
        {"gold from the exchange and the sales cat", saved.gold >= 3},
        {"a photo in the album", has("database.txt", "img_list:\n  ")},
        {"the login bonus", has("start5.kv.txt", "s\tloginBonusDate\t2027-03-11")},
    };
    for (const auto& [topic, ok] : reached) EXPECT_TRUE(ok) << topic << " was not reached";
}

} // namespace
