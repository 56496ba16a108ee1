// The options screens played on the real game: a returning owner opens the
// options, the help and one of its topics, the settings screen (a new owner
// name, the sound switched off), the ranking choice, both owner rankings and
// the ranking of one kind, served by the game's own server. Captures at each step (kept in $QB_MENU_CAPTURES when set).
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include "OwnerScriptFixture.h"
#include "ScriptHarness.h"
#include "app/PlayScript.h"
#include "engine/FileUtils.h"
#include "engine/GameClock.h"
#include "engine/HttpClient.h"
#include "engine/UserDefault.h"
#include "online/Online.h"

namespace {

// Seeds a data directory with an owner who has one finished visit, drives the options screens of
// the real game with one script of taps, then checks the scene trees dumped on the way and the key
// file left behind. The fixture's prepare must finish first, because the game runs as a separate
// process and sees only what was written to that directory. The same clock text serves the seeding
// and the run, so the recorded visit and the game share one moment.
constexpr const char* kClock = "2027-01-04 12:00:00";

class OptionScript : public OwnerScriptFixture {
protected:
    OptionScript() : OwnerScriptFixture("QB_MENU_CAPTURES", "option-script", kClock) {}
    void SetUp() override {
        OwnerScriptFixture::SetUp();
        // Also runs when the base setup skips, since GTEST_SKIP returns only from the base
        // function.
        Util::closeDatabase();
    }
    // A returning owner with one visit of kind 1 that left satisfied,
    // reported and recorded, so the rankings have a row of this owner.
    void prepare() {
        // The base runs this after registration and the catalogue import, so ownerNo_ is already
        // valid here, and before it flushes the keys and closes the database.
        OwnerScriptFixture::prepare([this] {
            Util::insertCatRecord(Util::nowText(), 1, 0, 1, 24);
            int no = 0;
            // Takes the highest record number as that of the visit just inserted; with no rows it
            // stays 0.
            for (const auto& row : Util::catRecords(true)) no = std::max(no, std::atoi(row[0].c_str()));
            Util::closeCatRecord(no, 120);
            online::Settings settings = online::buildSettings();
            // Registration ended with a shutdown, so the connection has to be configured again
            // before the departure can be sent.
            settings.gameServer = "embedded";
            ASSERT_TRUE(online::configure(settings));
            bool done = false;
            online::sendDeparture({no, Util::nowText(), 1, 100, 0, 120}, ownerNo_,
                                  [&](const online::DepartureResult&) { done = true; });
            // Ends on the first reply, whatever its outcome, or after 10000 polls, at least 10
            // seconds, without one.
            for (int i = 0; i < 10000 && !done; ++i) {
                engine::HttpClient::getInstance().poll();
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
            online::shutdown();
            // Differs from the name typed later, so the final check can pass only if the rename
            // was saved.
            keys::set(keys::owner, "店长");
            keys::set(keys::isSound, true);
            keys::set(keys::isPush, true);
            for (keys::BoolKey k : {keys::isFirstDepartureWaiting, keys::isCameraTutorial, keys::isFirstRain})
                keys::set(k, true);
        });
    }
};

TEST_F(OptionScript, OptionsHelpSettingsAndRanking) {
    prepare();
    // cap and dump end in a newline, so each piece after them starts a new command. The tap at 255
    // 459 leaves a screen: after a ranking it returns to the ranking choice, which is why the next
    // kind of ranking is tapped without opening the choice again.
    const std::string script = "wait 5\ntap 288 96\nwait 0.5\n" + cap("o1-options.png") + dump("options.json") +
        "tap 160 406\nwait 0.5\n" + cap("o2-help.png") + dump("help.json") +
        "tap 160 392\nwait 0.5\n" + cap("o3-help-topic.png") + dump("topic.json") + "tap 250 402\nwait 0.3\n" +
        "tap 255 459\nwait 0.3\n" +
        "tap 160 298\nwait 0.5\n" + cap("o4-settings.png") +
        "tap 120 380\ntype 小花\nwait 0.2\ntap 160 342\nwait 1\n" + cap("o4b-name-sent.png") + "wait 3\n" +
        cap("o4c-name-changed.png") +
        "tap 190 257\nwait 0.3\n" + cap("o5-sound-off.png") + dump("settings.json") + "tap 255 459\nwait 0.3\n" +
        "tap 160 370\nwait 0.5\n" + cap("o6-ranking-choice.png") + dump("choice.json") +
        "tap 160 340\nwait 3\n" + cap("o7-ranking.png") + dump("ranking.json") +
        "tap 255 459\nwait 0.3\ntap 160 228\nwait 3\n" + cap("o8-ranking-cats.png") +
        "tap 255 459\nwait 0.3\ntap 160 284\nwait 0.5\n" + cap("o9-kinds.png") + "tap 250 389\nwait 3\n" +
        cap("o10-kind-ranking.png") + dump("kind.json") + "quit\n";
    // The clock text contains a space, so it is quoted to reach the game as one argument.
    const ScriptRun run = runGameScript(data_, script, std::string("--clock \"") + kClock + "\"");
    ASSERT_EQ(run.exitCode, 0) << run.output;
    const auto options = tree("options.json");
    ASSERT_TRUE(options.is_object()) << run.output;
    EXPECT_NE(findByTag(options, 2050), nullptr);
    const auto help = tree("help.json");
    const nlohmann::json* first = findByPicture(help, "playinfo01.png");
    ASSERT_NE(first, nullptr) << "the first help topic";
    EXPECT_EQ(findByPicture(help, "playinfo06.png"), nullptr) << "five topics a page";
    const auto topic = tree("topic.json");
    EXPECT_NE(findByTag(topic, 2100), nullptr) << "the topic popup";
    const auto settings = tree("settings.json");
    // The sound was seeded on and the dump follows a single tap on the switch.
    EXPECT_NE(findByPicture(settings, "sound02.png"), nullptr) << "the sound switch shows off";
    const auto ranking = tree("ranking.json");
    const nlohmann::json* label = findByTag(ranking, 200);
    ASSERT_NE(label, nullptr) << "the page label after the reply";
    EXPECT_EQ(findByTag(ranking, 900), nullptr) << "the loading popup closed";
    // The game changed the keys in its own process; without the reload this one would still hold
    // the values set in prepare.
    engine::FileUtils::getInstance().setWritablePath(data_ + "/");
    engine::UserDefault::getInstance().reload();
    EXPECT_EQ(keys::get(keys::owner), "小花") << "the name typed on the settings screen";
    const auto kind = tree("kind.json");
    EXPECT_NE(findByTag(kind, 2101), nullptr) << "the ranking of kind 1";
}

} // namespace
