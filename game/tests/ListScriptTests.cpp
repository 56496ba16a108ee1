// The catalogue on the real game: a returning owner who has hosted the four
// cats of page 1, the first event cat and holds the first limited item opens
// it from the menu bar. The page bonus comes up and pays, then the views are
// cycled and the cat and item popups opened. Captures at each step (kept in
// $QB_MENU_CAPTURES when set).
#include <gtest/gtest.h>

#include <cstdlib>

#include "OwnerScriptFixture.h"
#include "ScriptHarness.h"
#include "app/PlayScript.h"
#include "engine/FileUtils.h"
#include "engine/GameClock.h"
#include "engine/HttpClient.h"
#include "engine/UserDefault.h"
#include "online/Online.h"

namespace {

constexpr const char* kClock = "2027-02-10 12:00:00";

class ListScript : public OwnerScriptFixture {
protected:
    ListScript() : OwnerScriptFixture("QB_MENU_CAPTURES", "list-script", kClock) {}

    // A returning owner two hours before the run, five kinds (one of them
    // an event kind) departed once each and a limited item put away.
    void prepare() {
        OwnerScriptFixture::prepare(
            [] {
                for (int kind : {1, 2, 3, 4, 501}) {
                    Util::insertCatRecord(Util::nowText(), kind, 0, 1, 0);
                    int no = 0;
                    for (const auto& r : Util::catRecords(true)) no = std::max(no, std::atoi(r[0].c_str()));
                    Util::closeCatRecord(no, 120);
                }
                Util::addPlacedItem(501, 0, 0);
                Util::updatePlacedItem(Util::newestUnplacedItem()[0], 0, 0, 0);
                lessonsSeenKeys();
                keys::set(keys::isFirstList, true);
            },
            -7200);
    }
    // Centre of the node with the tag in the dump.
    static std::string at(const nlohmann::json& t, int tag) {
        const nlohmann::json* n = findByTag(t, tag);
        if (!n || !n->contains("worldBox")) return "0 0";
        const auto& b = (*n)["worldBox"];
        return centre(b);
    }
    // worldBox is [x, y, width, height].
    static std::string centre(const nlohmann::json& b) {
        return std::to_string(b[0].get<double>() + b[2].get<double>() / 2) + " " +
               std::to_string(b[1].get<double>() + b[3].get<double>() / 2);
    }
};

TEST_F(ListScript, BonusViewsAndPopups) {
    prepare();
    const std::string args = std::string("--seed 7 --clock \"") + kClock + "\"";
    ScriptRun run = runGameScript(data_, "wait 5\n" + dump("yard.json") + "quit\n", args);
    ASSERT_EQ(run.exitCode, 0) << run.output;
    const std::string menuButton = at(tree("yard.json"), GameLayer::kMenuCatalogue);
    ASSERT_NE(menuButton, "0 0") << run.output;

    run = runGameScript(data_, "wait 5\ntap " + menuButton + "\nwait 1\n" + cap("list-1-bonus.png") +
                                   dump("bonus.json") + "quit\n",
                        args);
    ASSERT_EQ(run.exitCode, 0) << run.output;
    const auto bonus = tree("bonus.json");
    const nlohmann::json* list = findByTag(bonus, 999);
    ASSERT_NE(list, nullptr) << run.output;
    ASSERT_NE(findByPicture(*list, "complete01.png"), nullptr);
    const nlohmann::json* okButton = findByPicture(*list, "buttonA_03.png");
    ASSERT_NE(okButton, nullptr);
    const std::string okAt = centre((*okButton)["worldBox"]);
    run = runGameScript(data_,
                        "wait 5\ntap " + menuButton + "\nwait 1\ntap " + okAt + "\nwait 0.5\n" + cap("list-2-page1.png") +
                            dump("page1.json") + "quit\n",
                        args);
    ASSERT_EQ(run.exitCode, 0) << run.output;
    const auto page1 = tree("page1.json");
    const std::string tile1 = at(page1, 1 + 500), tab = at(page1, 2050);
    run = runGameScript(data_,
                        "wait 5\ntap " + menuButton + "\nwait 1\ntap " + tile1 + "\nwait 0.5\n" +
                            cap("list-3-cat-popup.png") + "tap 248 384\nwait 0.3\ntap " + tab +
                            "\nwait 1\n" + cap("list-4-event.png") + "tap " + tab + "\nwait 1\n" +
                            cap("list-5-limited.png") + dump("limited.json") + "quit\n",
                        args);
    ASSERT_EQ(run.exitCode, 0) << run.output;
    const auto limited = tree("limited.json");
    const std::string item = at(limited, 501 + 500);
    run = runGameScript(data_,
                        "wait 5\ntap " + menuButton + "\nwait 1\ntap " + tab + "\nwait 1\ntap " + tab + "\nwait 1\ntap " +
                            item + "\nwait 0.5\n" + cap("list-6-item-popup.png") + dump("item.json") + "quit\n",
                        args);
    ASSERT_EQ(run.exitCode, 0) << run.output;
    const auto itemPopup = tree("item.json");
    EXPECT_NE(findByTag(itemPopup, 30020), nullptr) << "the share buttons";
}

} // namespace
