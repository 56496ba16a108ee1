// The screens an evening's play passes through, on the real game with its
// real pictures and fonts: where their parts lie in the scene dumps (nothing
// off the floor or the screen, nothing covering what it should not), and
// what an empty list says. Captures of every step are kept in
// $QB_SCREEN_CAPTURES when set (docs/screens holds them; QB_SCRIPT_GAME runs
// the same steps on another build for its pictures).
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>
#include <thread>

#include "E2eScripts.h"
#include "OwnerScriptFixture.h"
#include "data/Keys.h"
#include "data/Util.h"

namespace {

using nlohmann::json;

// A node's bounding box in design points.
struct Box {
    double x = 0, y = 0, w = 0, h = 0;
    double maxX() const { return x + w; }
    double maxY() const { return y + h; }
};
Box boxOf(const json* n) {
    if (!n || !n->contains("worldBox")) return {};
    const json& b = (*n)["worldBox"];
    return {b[0].get<double>(), b[1].get<double>(), b[2].get<double>(), b[3].get<double>()};
}

// Every node for which pred holds, depth first.
template <class Pred>
void collect(const json& node, const Pred& pred, std::vector<const json*>& out) {
    if (!node.is_object()) return;
    if (pred(node)) out.push_back(&node);
    if (auto it = node.find("children"); it != node.end())
        for (const auto& child : *it) collect(child, pred, out);
}
std::vector<const json*> nodesWithText(const json& tree, const std::string& part) {
    std::vector<const json*> out;
    collect(tree, [&](const json& n) { return n.value("text", std::string()).find(part) != std::string::npos; }, out);
    return out;
}
std::vector<const json*> nodesWithPicture(const json& tree, const std::string& picture) {
    std::vector<const json*> out;
    collect(tree, [&](const json& n) { return n.value("picture", std::string()) == picture; }, out);
    return out;
}
// Drawn: neither it nor a parent hidden. The dump marks hidden nodes; the
// walk keeps the path to know about the parents.
bool drawn(const json& tree, const json* target) {
    std::function<int(const json&)> walk = [&](const json& n) -> int {
        const bool hidden = !n.value("visible", true) || n.value("opacity", 255) == 0;
        if (&n == target) return hidden ? 0 : 1;
        if (auto it = n.find("children"); it != n.end())
            for (const auto& c : *it)
                if (int r = walk(c); r >= 0) return hidden ? 0 : r;
        return -1;
    };
    return walk(tree) == 1;
}

class ScreensScript : public OwnerScriptFixture {
protected:
    ScreensScript() : OwnerScriptFixture("QB_SCREEN_CAPTURES", "screens-script-test", e2e::kAfternoon) {}

    // A returning owner with every lesson behind them; more records by `extra`.
    void prepareOwner(const std::function<void()>& extra = {}) {
        prepare([&] {
            lessonsSeenKeys();
            keys::set(keys::silverCoin, 500);
            keys::set(keys::goldCoin, 0);
            keys::set(keys::owner, std::string("店长"));
            for (keys::BoolKey k : {keys::isFirstStrokeSuccess, keys::isFirstTouch, keys::isFirstPlayHateCat,
                                    keys::isFirstList, keys::isFirstCatnip, keys::isFirstJob})
                keys::set(k, true);
            if (extra) extra();
        });
    }

    // Runs the script on the prepared save; its dumps are read by name.
    void run(const std::string& script, const std::string& seed = "1") {
        const ScriptRun r =
            runGameScript(data_, script + "quit\n", "--clock \"" + std::string(clock_) + "\" --seed " + seed);
        ASSERT_EQ(r.exitCode, 0) << r.output;
    }
    // "capture NAME.png" and "dump NAME.json" into the output folder.
    std::string shot(const std::string& name) const { return cap(name + ".png") + dump(name + ".json"); }
    json dumpOf(const std::string& name) const { return tree(name + ".json"); }
};

// Taps of the yard's menus, in design points (the centres of their buttons
// in the dumps).
constexpr const char* kOpenOptions = "tap 288 96\nwait 0.6\n";
constexpr const char* kCloseScreen = "tap 255 459\nwait 0.5\n";  // a sub-screen's or the choice's close button
constexpr const char* kHelp = "tap 160 406\nwait 1\n";
constexpr const char* kRankings = "tap 160 370\nwait 1\n";
constexpr const char* kHistory = "tap 160 334\nwait 1\n";
constexpr const char* kSupport = "tap 160 262\nwait 2\n";
// In the rankings choice: satisfaction, per kind, number of cats.
constexpr const char* kOwnerRanking = "tap 160 340\nwait 2\n";
constexpr const char* kKindRanking = "tap 160 284\nwait 1\n";
constexpr const char* kCountRanking = "tap 160 228\nwait 2\n";

std::vector<const json*> drawnWithPicture(const json& tree, const std::string& picture) {
    std::vector<const json*> out;
    for (const json* n : nodesWithPicture(tree, picture))
        if (drawn(tree, n) && n->value("class", std::string()) == "MenuItemSprite") out.push_back(n);
    return out;
}
bool drawnText(const json& tree, const std::string& part) {
    for (const json* n : nodesWithText(tree, part))
        if (drawn(tree, n)) return true;
    return false;
}
// The visual lines of a label: its height over the line height of its font.
int visualLines(const json* label) {
    const double lineHeight = label->value("fontSize", 12.0) * 17.5 / 12;
    return static_cast<int>(std::lround((*label)["contentSize"][1].get<double>() / lineHeight));
}
int writtenLines(const json* label) {
    const std::string t = label->value("text", std::string());
    return 1 + static_cast<int>(std::count(t.begin(), t.end(), '\n'));
}

// A new owner's evening before any cat has left: toys near the walls,
// the empty history and rankings, the help screen and the support page.
TEST_F(ScreensScript, ScreensOfAnOwnerWithNoVisitsYet) {
    prepareOwner([] {
        // Toys put down at the floor's edges (where a play can leave them).
        Util::addPlacedItem(7, 315, 200);
        Util::addPlacedItem(26, 318, 300);
        Util::addPlacedItem(29, 318, 250);
        Util::addPlacedItem(1, 5, 330);
    });
    run(std::string("wait 4\n") + shot("toys-at-the-walls") + kOpenOptions + kHistory + shot("history-empty") +
                  kCloseScreen + kRankings + kOwnerRanking + shot("ranking-empty") + kCloseScreen + kKindRanking +
                  shot("kind-ranking-empty") + kCloseScreen + kCloseScreen + kHelp + "tap 160 392\nwait 0.5\n" +
                  shot("help-topic") + "tap 250 402\nwait 0.3\ntap 290 302\nwait 0.3\ntap 290 302\nwait 0.3\n" +
                  shot("help-last-page") + kCloseScreen + kSupport + shot("support-page") +
                  "tap 210 131\nwait 0.3\n" + shot("support-page-2") + "tap 160 81\nwait 0.5\ntap 160 298\nwait 1\n" +
                  shot("settings"));

    const json yard = dumpOf("toys-at-the-walls");
    for (int k = 0; k < 4; ++k) {
        const json* item = findByTag(yard, 10020 + k);
        ASSERT_NE(item, nullptr) << k;
        const Box b = boxOf(item);
        EXPECT_GE(b.x, 0) << item->value("picture", std::string());
        EXPECT_LE(b.maxX(), 320) << item->value("picture", std::string()) << " runs off the right edge";
    }
    for (const char* empty : {"history-empty", "ranking-empty", "kind-ranking-empty"})
        EXPECT_TRUE(drawnText(dumpOf(empty), "暂无记录")) << empty << " says nothing";

    // An open topic is the only thing on the help screen: the list, its arrows
    // and the screen's own close button wait behind it.
    const json wholeTopic = dumpOf("help-topic");
    std::vector<const json*> help;
    collect(wholeTopic, [](const json& n) { return n.value("class", std::string()) == "PlayInfoLayer"; }, help);
    ASSERT_EQ(help.size(), 1u);
    const json& topic = *help[0];
    for (int k = 1; k <= 5; ++k)
        EXPECT_TRUE(drawnWithPicture(topic, "playinfo0" + std::to_string(k) + ".png").empty()) << k;
    EXPECT_EQ(drawnWithPicture(topic, "closebutton.png").size(), 1u);
    EXPECT_EQ(drawnWithPicture(topic, "sankaku01.png").size(), 1u) << "the next topic's arrow only";
    // The last page's topics start where every page's first topic does.
    const json last = dumpOf("help-last-page");
    const auto eleventh = drawnWithPicture(last, "playinfo11.png");
    ASSERT_EQ(eleventh.size(), 1u);
    EXPECT_DOUBLE_EQ(boxOf(eleventh[0]).maxY(), 414) << "the first slot of a page";

    // The support page under the name of its button; a second page, if
    // any, holds more than a paragraph's last line.
    const json support = dumpOf("support-page");
    EXPECT_TRUE(drawnText(support, "客服支持"));
    if (findByTag(support, 3)) {  // the page label: more than one page
        const json second = dumpOf("support-page-2");
        const json* text = findByTag(second, 2);
        ASSERT_NE(text, nullptr);
        EXPECT_GE(writtenLines(text), 3) << text->value("text", std::string());
    }
}

// Visits behind the owner: two of kind 1 paid, one of kind 2 at 60 %; and a
// cat of kind 1 (stays an hour, target 20) that came three hours ago with
// satisfaction 28: it waits at the door to leave at 102 %.
void visitsBehind() {
    for (int k = 0; k < 3; ++k) Util::insertCatRecord("2027-03-10 08:00:00", k < 2 ? 1 : 2, 0, 1, 25);
    Util::closeCatRecord(1, 105);
    Util::closeCatRecord(2, 105);
    Util::closeCatRecord(3, 60);
    Util::insertCatRecord("2027-03-10 10:00:00", 1, 0, 1, 28);
}

// A cat leaves at 102 %: its card, the review request that follows, and the
// same visit in the rankings and the history.
TEST_F(ScreensScript, ADepartureOnEveryScreen) {
    prepareOwner(visitsBehind);
    // Seed 1 draws the review request after the card.
    run(std::string("wait 4\n") + e2e::kOpenDoor + "wait 6\n" + shot("leaving-card") + "tap 160 239\nwait 3.5\n" +
                  shot("review-request") + "key back\nwait 0.5\n" + kOpenOptions + kRankings + kKindRanking +
                  "tap 250 390\nwait 2\n" + shot("kind-ranking") + "tap 257 426\nwait 0.5\n" + kCloseScreen +
                  kCountRanking + shot("count-ranking") + kCloseScreen + kCloseScreen + kHistory +
                  shot("history"));

    // The stamp reads whole: drawn over the cat, covering no more than its feet.
    const json card = dumpOf("leaving-card");
    const auto stamp = nodesWithPicture(card, "result01_2.png");
    const auto cat = nodesWithPicture(card, "cat001_01.png");
    ASSERT_EQ(stamp.size(), 1u);
    ASSERT_EQ(cat.size(), 1u);
    EXPECT_GT(stamp[0]->value("z", 0), cat[0]->value("z", 0));
    EXPECT_LE(boxOf(stamp[0]).maxY(), boxOf(cat[0]).y + boxOf(cat[0]).h / 2 + 1) << "the stamp hides the cat's face";
    EXPECT_TRUE(drawnText(card, "100")) << "the card's percentage";

    // The review request stays clear of the menu bar and its buttons.
    const json review = dumpOf("review-request");
    const auto bar = nodesWithPicture(review, "menubg.png");
    const auto barButton = nodesWithPicture(review, "menubutton001.png");
    ASSERT_EQ(bar.size(), 1u);
    ASSERT_FALSE(barButton.empty());
    const double barTop = std::max(boxOf(bar[0]).maxY(), boxOf(barButton[0]).maxY());
    for (const char* part : {"gm_01.png", "gm_02.png", "gm_03.png"}) {
        const auto nodes = nodesWithPicture(review, part);
        ASSERT_FALSE(nodes.empty()) << part;
        EXPECT_GE(boxOf(nodes[0]).y, barTop) << part;
    }

    // The same visit reads the same percentage, at a readable size.
    for (const char* ranking : {"kind-ranking", "count-ranking"}) {
        const json tree = dumpOf(ranking);
        const auto rows = nodesWithText(tree, "【");
        ASSERT_FALSE(rows.empty()) << ranking;
        for (const json* row : rows) EXPECT_GE(row->value("fontSize", 0.0), 12) << ranking;
    }
    EXPECT_FALSE(nodesWithText(dumpOf("kind-ranking"), "【100%】").empty());
    EXPECT_TRUE(nodesWithText(dumpOf("kind-ranking"), "102").empty());
    EXPECT_FALSE(nodesWithText(dumpOf("history"), "100%").empty());
}

// The sales cat's lines stand on the lines they are written on (its name
// whole, no word alone on a last line) and clear of the question under
// them; the share it asks for names the network as the network does.
TEST_F(ScreensScript, TheSalesCatsLinesFitItsPopup) {
    prepareOwner([] {
        keys::set(keys::lastArrival, std::string("2027-03-01 10:00:00"));
        keys::set(keys::lastTvCatArrival, std::string("2027-03-10 12:00:00"));  // no TV cat before this one
    });
    run(std::string("wait 37\n") + e2e::kOpenDoor + "wait 4\ntap 236 430\nwait 3\n" + shot("sales-cat-offer") +
                  "tap 132 250\nwait 0.5\n" + shot("sales-cat-share") + "tap 132 250\nwait 1\n" +
                  shot("share-dialog"));
    for (const char* step : {"sales-cat-offer", "sales-cat-share"}) {
        const json tree = dumpOf(step);
        const json* text = findByTag(tree, 2130);
        const json* question = findByTag(tree, 2131);
        ASSERT_NE(text, nullptr) << step;
        ASSERT_NE(question, nullptr) << step;
        EXPECT_EQ(visualLines(text), writtenLines(text)) << step << ": " << text->value("text", std::string());
        EXPECT_GE(boxOf(text).y, boxOf(question).maxY()) << step;
    }
    EXPECT_TRUE(drawnText(dumpOf("share-dialog"), "分享到 X")) << "the network as it writes its name";
}

} // namespace
