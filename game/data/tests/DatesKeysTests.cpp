// Date-time texts on the game clock, and the key registry over the store.
#include <cstdlib>
#include <ctime>

#include "DataTestSupport.h"
#include "data/Keys.h"
#include "data/Util.h"
#include "engine/UserDefault.h"

namespace {

// Central European time with its real 2016 rules, as a POSIX TZ string (no
// zone database needed): CEST starts 27 March 02:00 local (01:00 UTC).
class ScopedTz {
public:
    explicit ScopedTz(const char* tz) {
        const char* old = std::getenv("TZ");
        hadOld_ = old != nullptr;
        if (hadOld_) old_ = old;
        setenv("TZ", tz, 1);
        tzset();
    }
    ~ScopedTz() {
        if (hadOld_) setenv("TZ", old_.c_str(), 1);
        else unsetenv("TZ");
        tzset();
    }

private:
    bool hadOld_ = false;
    std::string old_;
};

constexpr const char* kCet = "CET-1CEST,M3.5.0,M10.5.0/3";

double utcEpoch(int y, int mo, int d, int h, int mi, int s) {
    std::tm tm{};
    tm.tm_year = y - 1900;
    tm.tm_mon = mo - 1;
    tm.tm_mday = d;
    tm.tm_hour = h;
    tm.tm_min = mi;
    tm.tm_sec = s;
    return static_cast<double>(timegm(&tm));
}

} // namespace

using Dates = TempDirTest;

TEST_F(Dates, NowAndFutureTexts) {
    EXPECT_EQ(Util::nowText(), "2016-03-05 15:10:00");
    EXPECT_EQ(Util::futureText(3600), "2016-03-05 16:10:00");
    EXPECT_EQ(Util::futureText(1.9), "2016-03-05 15:10:01"); // truncated
    EXPECT_EQ(Util::futureText(8 * 3600 + 50 * 60), "2016-03-06 00:00:00");
    ScopedTz tz(kCet);
    engine::GameClock::instance().set(utcEpoch(2016, 7, 1, 22, 30, 5));
    EXPECT_EQ(Util::nowUtcText(), "2016-07-01 22:30:05");
    EXPECT_EQ(Util::nowText(), "2016-07-02 00:30:05"); // CEST, UTC+2
}

TEST_F(Dates, Differences) {
    auto& clock = engine::GameClock::instance();
    double now = static_cast<double>(clock.now());
    clock.set(now - 3600);
    std::string hourAgo = Util::nowText();
    clock.set(now + 3600);
    std::string hourAhead = Util::nowText();
    clock.set(now);
    EXPECT_EQ(Util::secondsSince(hourAgo), 3600);
    EXPECT_EQ(Util::secondsSince(hourAhead), -3600);
    EXPECT_EQ(Util::secondsSince(Util::nowText()), 0);
    EXPECT_EQ(Util::secondsBetween("2016-01-01 00:00:00", "2016-01-02 00:00:00"), 86400);
    EXPECT_EQ(Util::secondsBetween("2016-01-02 00:00:00", "2016-01-01 00:00:00"), -86400);
    EXPECT_EQ(Util::secondsSinceUtc(Util::nowUtcText()), 0);
    // Not a date-time (an absent key): long past.
    EXPECT_GT(Util::secondsSince(""), 1e9);
    EXPECT_GT(Util::secondsSince("garbage"), 1e9);
}

TEST_F(Dates, DaylightSavingChange) {
    ScopedTz tz(kCet);
    auto& clock = engine::GameClock::instance();
    // 03:30 UTC on the day CEST starts; three hours earlier the clocks still
    // showed winter time. UTC texts must differ by exactly three hours.
    clock.set(utcEpoch(2016, 3, 27, 3, 30, 0));
    EXPECT_EQ(Util::secondsSinceUtc("2016-03-27 00:30:00"), 3 * 3600);
    // Local texts across the change count real seconds: 01:30 CET was one
    // hour before 03:30 CEST.
    clock.set(utcEpoch(2016, 3, 27, 1, 30, 0));
    EXPECT_EQ(Util::nowText(), "2016-03-27 03:30:00");
    EXPECT_EQ(Util::secondsSince("2016-03-27 01:30:00"), 3600);
    EXPECT_EQ(Util::secondsBetween("2016-03-27 01:30:00", "2016-03-27 03:30:00"), 3600);
    // SQL's local time agrees with the helpers' in summer time as well.
    Util::resetKindAndItemTables();
    Util::insertCatRecord(Util::nowText(), 1, 0, 1, 0);
    Util::recordMeal(1, "1", 1);
    EXPECT_EQ(Util::catRecords(true).at(0).at(4), "2016-03-27 03:30:00");
}

using Keys = TempDirTest;

TEST_F(Keys, TypedAccessPersistsAcrossRestart) {
    engine::UserDefault::getInstance().reload();
    // Fresh install: everything absent.
    EXPECT_FALSE(keys::get(keys::isPolicyOk));
    EXPECT_EQ(keys::get(keys::ownerNo), 0);
    EXPECT_EQ(keys::get(keys::lastArrival), "");

    keys::set(keys::ownerNo, 42);
    keys::set(keys::owner, "主人名");
    keys::set(keys::isNewFood, true);
    keys::set(keys::isNewFood, true); // a flag, not a counter
    keys::set(keys::kindViewed, 7, true);
    EXPECT_TRUE(keys::flush());
    Util::stampLastLogin();

    engine::UserDefault::getInstance().reload(); // as after a restart
    EXPECT_EQ(keys::get(keys::ownerNo), 42);
    EXPECT_EQ(keys::get(keys::owner), "主人名");
    EXPECT_TRUE(keys::get(keys::isNewFood));
    EXPECT_TRUE(keys::get(keys::kindViewed, 7));
    EXPECT_FALSE(keys::get(keys::kindViewed, 8));
    EXPECT_TRUE(engine::UserDefault::getInstance().getBoolForKey("vergin_7"));
    EXPECT_EQ(keys::get(keys::lastLogin), "2016-03-05 15:10:00");
}

TEST(KeyNames, FamiliesAndFlagOrder) {
    EXPECT_EQ(keys::page.name(3), "page_3");
    EXPECT_EQ(keys::kindViewed.name(501), "vergin_501");
    EXPECT_EQ(keys::itemViewed.name(12), "vergin_item_12");
    const char* order[] = {"isNewFood",    "isNewItem",        "isFacilityUpdate", "isCoinUpdate", "isByteUpdate",
                           "isByteEnd",    "isCatShareUpdate", "isNewYearUpdate",  "isNewTutorial"};
    ASSERT_EQ(keys::flagBusOrder.size(), 9u);
    for (std::size_t i = 0; i < 9; ++i) EXPECT_EQ(keys::flagBusOrder[i].name, order[i]);
}
