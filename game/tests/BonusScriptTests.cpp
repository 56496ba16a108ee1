// The gifts on the real game: a returning owner whose last visit was on New
// Year's Eve starts on 2 January. The new-year popup comes first; its button
// pays 5 gold and the login popup follows at once, sent by the kind that left
// satisfied ten times (so with the extra 100 silver). Captures of both
// popups (kept in $QB_BONUS_CAPTURES when set).
#include <gtest/gtest.h>

#include <algorithm>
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

constexpr const char* kClock = "2027-01-02 08:00:00";

class BonusScript : public OwnerScriptFixture {
protected:
    BonusScript() : OwnerScriptFixture("QB_BONUS_CAPTURES", "bonus-script", kClock) {}

    // A returning owner, ten satisfied departures of kind 1 behind it, last
    // seen on New Year's Eve.
    void prepare() {
        OwnerScriptFixture::prepare(
            [] {
                for (int i = 0; i < 10; ++i) {
                    Util::insertCatRecord(Util::nowText(), 1, 0, 1, 30);
                    int no = 0;
                    for (const auto& r : Util::catRecords(true)) no = std::max(no, std::atoi(r[0].c_str()));
                    Util::closeCatRecord(no, 120);
                }
                lessonsSeenKeys();
                keys::set(keys::lastLogin, Util::nowText());
                keys::set(keys::loginBonusDate, Util::nowText());
            },
            -36 * 3600);
    }
};

TEST_F(BonusScript, NewYearGiftThenTheLoginGift) {
    prepare();
    // The panel sits at the centre of the screen (160, 284); its buttons are
    // 90 and 85 points below the panel's centre.
    const std::string script = "wait 4\n" + cap("1-new-year.png") + dump("new-year.json") +
                               "tap 160 194\nwait 0.5\n" + cap("2-login.png") + dump("login.json") +
                               "tap 160 199\nwait 0.5\n" + dump("taken.json") + "quit\n";
    const ScriptRun run = runGameScript(data_, script, std::string("--clock \"") + kClock + "\"");
    ASSERT_EQ(run.exitCode, 0) << run.output;

    const auto newYear = tree("new-year.json");
    ASSERT_TRUE(newYear.is_object()) << run.output;
    const nlohmann::json* layer = findByTag(newYear, 989);
    ASSERT_NE(layer, nullptr) << run.output;
    EXPECT_NE(findByPicture(*layer, "osyougatsu1.png"), nullptr);
    EXPECT_EQ(findByPicture(*layer, "loginbonus01.png"), nullptr) << "the login gift waits";

    const auto login = tree("login.json");
    layer = findByTag(login, 989);
    ASSERT_NE(layer, nullptr) << "the login popup follows the new-year gift";
    EXPECT_NE(findByPicture(*layer, "loginbonus01.png"), nullptr);
    EXPECT_NE(findByPicture(*layer, "loginbonus02_2.png"), nullptr) << "more than nine satisfied departures";
    EXPECT_NE(findByPicture(*layer, "cat001_01.png"), nullptr);
    const nlohmann::json* gold = findByTag(login, 151);
    ASSERT_NE(gold, nullptr);
    EXPECT_EQ((*gold)["text"], "55");

    const auto taken = tree("taken.json");
    EXPECT_EQ(findByTag(taken, 989), nullptr);
    engine::FileUtils::getInstance().setWritablePath(data_ + "/");
    engine::UserDefault::getInstance().reload();
    EXPECT_TRUE(keys::get(keys::isNewYearBonus));
    EXPECT_FALSE(keys::get(keys::isLoginBonus));
    EXPECT_EQ(keys::get(keys::goldCoin), 55);  // kind 1 pays no gold
    // 150, up to 49 % of kind 1's 100 silver, and 100 for its ten visits.
    EXPECT_GE(keys::get(keys::silverCoin), 1250);
    EXPECT_LE(keys::get(keys::silverCoin), 1299);
    const nlohmann::json* silver = findByTag(taken, 150);
    ASSERT_NE(silver, nullptr);
    EXPECT_EQ((*silver)["text"], std::to_string(keys::get(keys::silverCoin)));
}

TEST_F(BonusScript, AClockMovedBackAndForthAcrossStartsPaysNoSecondBonus) {
    prepare();
    // The day's bonus was taken on 10 March at 08:00.
    engine::FileUtils::getInstance().setWritablePath(data_ + "/");
    engine::UserDefault::getInstance().reload();
    keys::set(keys::loginBonusDate, std::string("2027-03-10 08:00:00"));
    keys::set(keys::lastLogin, std::string("2027-03-10 08:00:00"));
    keys::set(keys::isNewYearBonus, false);
    keys::flush();

    // Starts on 9, 10, 9 and 10 March, then, in one run on the 10th, a day
    // back and forth with the game in the background each time.
    struct Start {
        const char* clock;
        std::string script;
    };
    const std::string look = "wait 4\n";
    const Start starts[] = {
        {"2027-03-09 10:00:00", look + dump("s1.json") + "quit\n"},
        {"2027-03-10 10:00:00", look + dump("s2.json") + "quit\n"},
        {"2027-03-09 11:00:00", look + dump("s3.json") + "quit\n"},
        {"2027-03-10 11:00:00", look + dump("s4.json") + "quit\n"},
        {"2027-03-10 12:00:00", look + "clock -86400\nbackground 0\n" + look + dump("s5-back.json") +
                                    "clock +86400\nbackground 0\n" + look + dump("s5.json") + "quit\n"},
    };
    for (const Start& s : starts) {
        SCOPED_TRACE(s.clock);
        const ScriptRun run = runGameScript(data_, s.script, std::string("--clock \"") + s.clock + "\"");
        ASSERT_EQ(run.exitCode, 0) << run.output;
    }
    for (const char* name : {"s1.json", "s2.json", "s3.json", "s4.json", "s5-back.json", "s5.json"}) {
        SCOPED_TRACE(name);
        const auto t = tree(name);
        ASSERT_TRUE(t.is_object());
        ASSERT_NE(findByTag(t, 10000), nullptr) << "the yard is running";
        EXPECT_EQ(findByTag(t, 989), nullptr) << "no gift popup";
    }
    engine::UserDefault::getInstance().reload();
    EXPECT_EQ(keys::get(keys::silverCoin), 1000);
    EXPECT_FALSE(keys::get(keys::isLoginBonus));
    EXPECT_EQ(keys::get(keys::loginBonusDate), "2027-03-10 08:00:00");
}

} // namespace
