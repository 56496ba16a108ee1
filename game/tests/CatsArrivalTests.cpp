// Cat arrival: permission, rarity and kind choice, the seasons, the door,
// the record, the jump and the card, slots.
#include <gtest/gtest.h>

#include <ctime>

#include "CatsFixture.h"
#include "engine/NodeInfo.h"
#include "rules/ArrivalRules.h"

namespace {

// Sets the game clock to a local date, since the seasonal kinds depend on the month. The tm fields
// count years from 1900 and months from 0: January 2027 becomes 127 and 0.
void setLocalTime(int year, int month, int day, int hour = 12) {
    std::tm t{};
    t.tm_year = year - 1900;
    t.tm_mon = month - 1;
    t.tm_mday = day;
    t.tm_hour = hour;
    // A negative value lets mktime work out daylight saving for that date, so the hour stays as
    // given in any time zone.
    t.tm_isdst = -1;
    engine::GameClock::instance().set(static_cast<double>(std::mktime(&t)));
}

// Each test starts with the pictures of the cats and the full catalogue in place, but without a
// yard. Keys, catnip and cat records are usually set first, because opening the yard already runs
// the arrival timer.
class CatsArrival : public CatsFixture {
protected:
    void SetUp() override {
        CatsFixture::SetUp();
        addAllCatFrames();
        importCatalogue();
    }
    // One tag serves two stages: the black shadow waiting outside and the seated newcomer shown
    // during the jump. It is free again once the card is closed.
    engine::Node* doorCat() { return yardNode()->getChildByTag(GameLayer::kDoorCat); }
    // Counts database records, not nodes, so a cat counts from the moment it is recorded, before
    // its card is closed.
    int aliveCats() { return static_cast<int>(Util::catRecords(true).size()); }
    // Catnip numbers start at 1 and rows at 0, hence the subtraction.
    int charge(int no) { return std::atoi(Util::catalogueCatnips()[no - 1][7].c_str()); }
    // Slides the door open and waits until the waiting cat's turn has come.
    void openDoor() {
        yard_->removeChildByTag(GameLayer::kTutorialPage);  // the first cat's lesson page
        // Press, slide 30 points to the left and let go, as a finger would.
        press({170, 470});
        move({140, 470});
        release({140, 470});
        // The cat is recorded 0.5 s after the opening; the extra 0.05 s puts the checks just past
        // that moment.
        seconds(0.55);
    }
};

TEST(CatsRarity, TargetRarityByGradeAndDraw) {
    // The draw has 29 values, 0 to 28. For grade 1, draw 9 gives rarity 5, the 19 draws from 10 up
    // give 3 and the nine below give 4. The loop visits every draw, so both sides of each
    // threshold are checked.
    for (int n = 0; n < 29; ++n) {
        EXPECT_EQ(rules::arrivalRarity(1, n), n == 9 ? 5 : n >= 10 ? 3 : 4) << n;
        EXPECT_EQ(rules::arrivalRarity(2, n), n == 9 || n == 10 ? 4 : n >= 20 ? 3 : 2) << n;
        EXPECT_EQ(rules::arrivalRarity(3, n), n == 9 || n == 10 ? 3 : n >= 25 ? 2 : 1) << n;
        EXPECT_EQ(rules::arrivalRarity(4, n), n >= 20 ? 5 : 4) << n;
    }
}

TEST(CatsKindChoice, PassesWeatherPresenceAndSeasons) {
    // Each row is kind, rarity and the weathers it comes in, separated by spaces; an empty list
    // means any weather. Kind 2 with "1 2" stays away in weather 3, and "11" must match as a whole
    // number, not as two ones.
    const Util::Rows rows = {{"1", "1", ""},      {"2", "1", "1 2"}, {"5", "3", ""},   {"6", "4", "3"},
                             {"7", "2", ""},      {"502", "3", ""},  {"503", "3", ""}, {"50", "5", "11"}};
    // One call and the kinds it may choose from. n is the draw for the rarity and snow a separate
    // draw for the snow kind. With grade 2, n = 0 and weather 4, a snow draw of 2 leaves rarity 2
    // and kind 7, while 3 gives kind 501, which is not among the rows.
    struct Case {
        int grade, n, snow, weather, month;
        std::vector<int> present, expected;
        const char* what;
    };
    const Case cases[] = {
        {3, 0, 0, 1, 3, {}, {1, 2}, "grade 3, draw 0: rarity 1 in weather 1"},
        {3, 0, 0, 3, 3, {}, {1}, "kind 2 only in weathers 1 and 2"},
        {3, 0, 0, 3, 3, {1}, {7}, "rarity 1 all present: second pass r + 1 = 2"},
        {3, 9, 0, 1, 3, {5}, {7}, "r 3 with grade 3 falls to 2"},
        {1, 12, 0, 1, 3, {5}, {}, "r 3 falls to 4 (kind 6 needs rain), then 3 again: none"},
        {1, 12, 0, 3, 3, {5}, {6}, "r 3 falls to 4: kind 6 in rain"},
        {1, 12, 0, 1, 3, {}, {5}, "503 is excluded but kind 5 is not"},
        {1, 12, 0, 1, 1, {5}, {502}, "January brings 502"},
        {1, 12, 0, 1, 2, {5}, {503}, "February brings 503"},
        {1, 9, 0, 11, 3, {}, {50}, "weather 11 is in the list \"11\""},
        {1, 9, 0, 1, 3, {}, {5}, "r 5: weather 1 is not in \"11\"; r 4: kind 6 needs rain; third pass r 3"},
        {2, 0, 3, 4, 3, {}, {501}, "weather 4 with the draw above 2: the snow kind at rarity 4"},
        {2, 0, 2, 4, 3, {}, {7}, "draw 2: no snow kind"},
        {3, 0, 4, 4, 3, {}, {1}, "grade 3 never adds it"},
    };
    for (const Case& c : cases) {
        // The whole list is compared, so a kind too many fails as surely as a missing one.
        EXPECT_EQ(rules::arrivalMatches(rows, c.grade, c.n, c.snow, c.weather, c.month, c.present), c.expected)
            << c.what;
    }
}

TEST_F(CatsArrival, PermissionNeedsCatnipRoomAndTime) {
    // An empty stamp means that no cat has ever come, which permits the first one without a draw.
    // Even so, catnip has to be set out.
    keys::set(keys::lastArrival, "");
    openYard();
    EXPECT_FALSE(yard_->arrivals().permission()) << "no catnip set out";
    EXPECT_EQ(doorCat(), nullptr);

    useCatnip(3, 5);
    // The catnip was put out after the yard opened, so the yard has to read it again.
    yard_->catnip().load();
    EXPECT_TRUE(yard_->arrivals().permission()) << "the first cat ever";
    ASSERT_TRUE(yard_->arrivals().call());
    EXPECT_FALSE(yard_->arrivals().permission()) << "a cat already waits";
    yard_->arrivals().turnAway();

    // A negative offset gives a time in the past: 1801 s is one second beyond the half hour, where
    // permission no longer depends on chance.
    keys::set(keys::lastArrival, Util::futureText(-1801));
    EXPECT_TRUE(yard_->arrivals().permission()) << "more than 30 minutes";
    keys::set(keys::lastArrival, Util::futureText(-600));
    // Inside the half hour permission is drawn at random. 19/29 is about 0.655, and the tolerance
    // accepts shares from 0.585 to 0.725 over 1000 draws. Asking must not change anything, or the
    // later answers would differ from the first.
    int allowed = 0;
    for (int i = 0; i < 1000; ++i) allowed += yard_->arrivals().permission() ? 1 : 0;
    EXPECT_NEAR(allowed / 1000.0, 19.0 / 29, 0.07) << "within 30 minutes: the 19/29 draw";

    keys::set(keys::lastArrival, "");
    addCatRecords({4, 4, 4});
    openYard();
    // The timer is stopped and any cat it brought at opening is sent away; a cat already waiting
    // would refuse permission for the wrong reason.
    yard_->unschedule("catComeUpdate");
    yard_->arrivals().turnAway();
    EXPECT_FALSE(yard_->arrivals().permission()) << "three cats fill the yard";
    yard_->context().geometry().maxCats = 4;
    EXPECT_TRUE(yard_->arrivals().permission());
    // The limit goes back to three, so that permission can come from the departure alone. The
    // roster keeps the emptied slot, and the room check has to leave it out.
    yard_->context().geometry().maxCats = 3;
    ASSERT_TRUE(yard_->roster().depart(yard_->roster().at(2)->no, 100));
    EXPECT_TRUE(yard_->arrivals().permission()) << "a freed slot does not count";
}

TEST_F(CatsArrival, TheFirstCatArrivesEndToEnd) {
    useCatnip(3, 5);
    keys::set(keys::lastArrival, "");
    openYard();
    ASSERT_TRUE(yard_->arrivals().atDoor()) << "the arrival timer ran at creation";
    EXPECT_EQ(yard_->arrivals().kind(), 1) << "the very first cat";
    auto* shadow = dynamic_cast<engine::Sprite*>(doorCat());
    ASSERT_NE(shadow, nullptr);
    EXPECT_EQ(shadow->getPictureName(), "cat001_01.png");
    EXPECT_EQ(shadow->getColor(), engine::Color3B::black());
    EXPECT_FLOAT_EQ(shadow->getScale(), 0.4f);
    // That is (170.75, 445), given as a base point plus an offset.
    EXPECT_EQ(shadow->getPosition(), engine::Vec2(118.75f + 52, 472 - 27));
    EXPECT_EQ(shadow->getLocalZOrder(), 2);

    openDoor();
    ASSERT_EQ(aliveCats(), 1) << "recorded 0.5 s after the door opened";
    const Util::Row row = Util::catRecords(true)[0];
    EXPECT_EQ(row[5], "1");
    // The record and the stored stamp carry the same text, so the later waiting times are measured
    // from the recorded arrival.
    EXPECT_EQ(row[2], keys::get(keys::lastArrival));
    // The charge is used when the cat is recorded, not when it shows up at the door: 5 becomes 4.
    EXPECT_EQ(charge(3), 4);
    EXPECT_TRUE(yard_->arrivals().inProgress());

    // With the 0.05 s left from openDoor(), this is 0.85 s after the record, still before the
    // card. The next 0.45 s bring it to 1.3 s, past the 1.2 s at which the card appears.
    seconds(0.8);
    // Until the card is closed the new cat waits hidden under a tag of its own, while the sprite
    // at the door is what the player sees.
    Cat* newcomer = yard_->catByTag(GameLayer::kNewCat);
    ASSERT_NE(newcomer, nullptr);
    EXPECT_FALSE(newcomer->isVisible());
    EXPECT_GT(newcomer->baseScale, 0) << "breathing around a real base scale";
    auto* seated = dynamic_cast<engine::Sprite*>(doorCat());
    ASSERT_NE(seated, nullptr);
    EXPECT_FLOAT_EQ(seated->getScale(), 0.6f);
    EXPECT_TRUE(seated->isFlippedX());
    EXPECT_EQ(yard_->getChildByTag(GameLayer::kCard), nullptr);

    seconds(0.45);
    auto* card = yard_->getChildByTag(GameLayer::kCard);
    ASSERT_NE(card, nullptr) << "the card 1.2 s into the jump";
    seconds(1.2);
    EXPECT_FLOAT_EQ(card->getScale(), 1.0f);
    int stars = 0;
    // Five places for stars have consecutive tags; those showing list05.png are counted as the
    // rarity.
    for (int t = 4200; t <= 4204; ++t)
        if (auto* s = dynamic_cast<engine::Sprite*>(card->getChildByTag(t)); s && s->getPictureName() == "list05.png")
            ++stars;
    EXPECT_EQ(stars, 1) << "kind 1 has rarity 1";

    yard_->arrivals().closeCard();
    EXPECT_EQ(yard_->getChildByTag(GameLayer::kCard), nullptr);
    EXPECT_EQ(doorCat(), nullptr);
    ASSERT_EQ(yard_->roster().slots(), 1);
    EXPECT_EQ(yard_->roster().at(1)->no, std::atoi(row[0].c_str()));
    // Closing the card moves the same node to the tag of its slot instead of building another cat.
    EXPECT_EQ(yard_->catByTag(1), newcomer);
    EXPECT_FALSE(yard_->arrivals().atDoor());
    EXPECT_FALSE(yard_->arrivals().inProgress());
    // The cat becomes visible by the next frame, not necessarily inside closeCard().
    stepFrames(1);
    EXPECT_TRUE(newcomer->isVisible());
}

TEST_F(CatsArrival, TheCardShowsBadgePlayAndFavourites) {
    struct Case { int kind; const char* badge; const char* play; const char* food; int stars; };
    const Case cases[] = {
        {1, "", "爱玩", "什么都爱吃", 1},
        {2, "", "偶尔玩玩", "什么都爱吃", 1},
        {8, "", "不爱玩", "爱吃的食物有2种", 1},
        {15, "", "偶尔玩玩", "什么都爱吃", 2},
        {29, "raiten01_4.png", "爱玩", "什么都爱吃", 3},
        {45, "raiten01_3.png", "偶尔玩玩", "爱吃的食物有2种", 4},
        {52, "raiten01_2.png", "偶尔玩玩", "爱吃的食物有2种", 5},
        {501, "genteimark_01.png", "爱玩", "什么都爱吃", 4},
        {502, "genteimark_02.png", "爱玩", "什么都爱吃", 3},
    };
    // Nine charges for nine cases, since each cat let in uses one.
    useCatnip(3, 9);
    keys::set(keys::lastArrival, Util::futureText(-3600));
    keys::set(keys::isGradeA, true);  // room for all of them
    keys::set(keys::isGradeB, true);
    openYard();
    yard_->unschedule("catComeUpdate");
    for (const Case& c : cases) {
        yard_->arrivals().turnAway();
        // The yard has room for every newcomer.
        while (const CatRecord* last = yard_->roster().at(yard_->roster().slots())) yard_->roster().depart(last->no, 0);
        // Naming the kind replaces the choice by rarity and season, so kind 502 can be shown in
        // any month.
        ASSERT_TRUE(yard_->arrivals().call(c.kind)) << c.kind;
        yard_->arrivals().comeIn();
        seconds(1.3);
        auto* card = yard_->getChildByTag(GameLayer::kCard);
        ASSERT_NE(card, nullptr) << c.kind;
        std::string badge;
        std::vector<std::string> texts;
        int stars = 0;
        for (const auto& child : card->getChildren()) {
            const engine::NodeInfo info = engine::describeNode(child.get());
            // raiten01_1.png is left out because it is not one of the badges being tested. A card
            // without a badge leaves the string empty, as the first cases expect.
            if ((info.picture.rfind("raiten01_", 0) == 0 && info.picture != "raiten01_1.png") ||
                info.picture.rfind("genteimark_", 0) == 0)
                badge = info.picture;
            if (!info.text.empty()) texts.push_back(info.text);
            if (info.picture == "list05.png") ++stars;
        }
        EXPECT_EQ(badge, c.badge) << c.kind;
        // Exactly two texts in the order of the card's children: how it likes to play, then its
        // food.
        EXPECT_EQ(texts, (std::vector<std::string>{c.play, c.food})) << c.kind;
        EXPECT_EQ(stars, c.stars) << c.kind;
        yard_->arrivals().closeCard();
        EXPECT_EQ(yard_->catByTag(1)->kind(), c.kind);
        // Frees tag 1 for the next newcomer. Its roster entry is closed at the start of the next
        // round.
        yardNode()->removeChildByTag(1);
        // Eleven seconds take the next cat past the ten-second guard between arrivals.
        engine::GameClock::instance().advance(11);
    }
    EXPECT_TRUE(keys::get(keys::isFirstPlayHateCat)) << "kind 8 does not like playing: its lesson was due";
}

TEST_F(CatsArrival, ASecondOpeningWhileTheCardIsUpLetsNobodyIn) {
    useCatnip(3, 5);
    openYard();
    openDoor();
    seconds(1.5);
    ASSERT_NE(yard_->getChildByTag(GameLayer::kCard), nullptr);
    engine::GameClock::instance().advance(20);  // well past the 10-second guard
    openDoor();
    // Long enough for a second arrival to be recorded and to reach its card, so the unchanged
    // counts mean that nobody came in.
    seconds(2.5);
    EXPECT_EQ(aliveCats(), 1);
    EXPECT_EQ(charge(3), 4);
    EXPECT_FLOAT_EQ(yardNode()->getChildByTag(GameLayer::kSlidingDoor)->getPositionX(), 169.75f)
        << "the door slid shut at once";
    yard_->arrivals().comeIn();  // even called directly: nobody waits outside
    EXPECT_EQ(aliveCats(), 1);
}

// The stamp is 5 s old at first, so the cat is held back but keeps its place at the door. Five
// more seconds reach the limit of ten, and the same call lets it in.
TEST_F(CatsArrival, TheTenSecondGuardKeepsTheCatOutside) {
    useCatnip(3, 5);
    keys::set(keys::lastArrival, Util::futureText(-5));
    openYard();
    yard_->catnip().load();
    ASSERT_TRUE(yard_->arrivals().call());
    yard_->arrivals().comeIn();
    EXPECT_EQ(aliveCats(), 0) << "5 s after the last arrival";
    ASSERT_NE(doorCat(), nullptr) << "the cat stays at the door";
    engine::GameClock::instance().advance(5);
    yard_->arrivals().comeIn();
    EXPECT_EQ(aliveCats(), 1);
}

TEST_F(CatsArrival, AFreedSlotTakesTheNewcomerUnderItsTag) {
    addCatRecords({2, 3, 4, 6});
    keys::set(keys::isGradeB, true);  // four cats may stay
    keys::set(keys::lastArrival, Util::futureText(-3600));
    useCatnip(3, 5);
    openYard();
    yard_->unschedule("catComeUpdate");
    // The second cat has left: its row is closed and its slot freed.
    ASSERT_TRUE(yard_->roster().depart(yard_->roster().at(2)->no, 100));
    yardNode()->removeChildByTag(2);
    // Remembered as a pointer, so the end of the test can tell that the fourth cat kept its node
    // and was not rebuilt or renumbered.
    Cat* fourth = cat(4);

    yard_->arrivals().turnAway();
    // Clears the door of whatever the opening put there, so the next call starts from an empty
    // place.
    yardNode()->removeChildByTag(GameLayer::kDoorCat);
    ASSERT_TRUE(yard_->arrivals().permission()) << "an hour since the last arrival, a slot free";
    ASSERT_TRUE(yard_->arrivals().call());
    EXPECT_NE(yard_->arrivals().kind(), 1) << "the freed slot's type 1 counts as present";
    yard_->arrivals().comeIn();
    seconds(1.3);
    yard_->arrivals().closeCard();
    // Still four slots: the newcomer took the second one and was not added as a fifth.
    ASSERT_EQ(yard_->roster().slots(), 4);
    ASSERT_NE(cat(2), nullptr);
    EXPECT_EQ(cat(2)->kind(), yard_->arrivals().kind());
    EXPECT_EQ(yard_->roster().at(2)->no, yard_->arrivals().catNo());
    EXPECT_EQ(cat(4), fourth) << "the others keep their tags";
}

TEST_F(CatsArrival, WhenNoKindQualifiesNobodyComes) {
    // Only the seasonal kinds and a kind without pictures call for the basic catnip.
    Util::resetKindAndItemTables();
    // A header and three rows, ended by carriage returns. The import below counts the rows without
    // the header.
    const std::string csv =
        "cNo,code,name,rare,lifeSpan,satisfaction,silver_money,gold_money,eatable_time,charm_probability,"
        "stroke_like,eatable,only_items,play_like,matatabi,weather,zukan_comment\r"
        "502,cat502,a,3,6,60,400,2,1,30,1,,501,1,3,,x\r"
        "503,cat503,b,3,6,60,400,2,1,30,1,,503,1,3,,x\r"
        "70,cat070,c,3,6,60,400,2,1,30,1,,1,1,3,,x\r";
    ASSERT_EQ(Util::importCatalogueText(catalogue::Catalogue::CatKinds, csv), 3);
    useCatnip(3, 5);
    // A stamp from long ago rules out the case of the very first cat, so the months are decided by
    // the catalogue alone.
    keys::set(keys::lastArrival, "2026-01-01 00:00:00");
    openYard();
    struct Case { int month; int kind; };
    // Kind 0 stands for nobody. Kind 70 is in the catalogue in all four months but has no
    // pictures, so March and December come up empty.
    for (Case c : {Case{1, 502}, Case{2, 503}, Case{3, 0}, Case{12, 0}}) {
        setLocalTime(2027, c.month, 15);
        // Without this, the sprite from the previous month could pass for a cat called in this
        // one.
        yardNode()->removeChildByTag(GameLayer::kDoorCat);
        EXPECT_EQ(yard_->arrivals().call(), c.kind != 0) << c.month;
        EXPECT_EQ(doorCat() != nullptr, c.kind != 0) << c.month;
        if (c.kind) {
            EXPECT_EQ(yard_->arrivals().kind(), c.kind) << c.month;
        }
    }
    // Through the timer: nobody at the door, and it stays free.
    yard_->arrivals().turnAway();
    // Run by hand with the clock still in December, where no kind qualifies. A failed choice must
    // not leave the door marked as taken.
    yard_->arrivalUpdate(0);
    EXPECT_FALSE(yard_->arrivals().atDoor());
    // The very first cat comes all the same.
    keys::set(keys::lastArrival, "");
    yard_->arrivalUpdate(0);
    EXPECT_TRUE(yard_->arrivals().atDoor());
    // Kind 1 is not in the reduced catalogue, so the first cat has to bypass the choice among
    // kinds.
    EXPECT_EQ(yard_->arrivals().kind(), 1);
}

TEST_F(CatsArrival, AnArrivalStampLaterThanNowCountsAsNow) {
    useCatnip(3, 5);
    // An hour and a day ahead. Left as it was, such a stamp would make the time since the last
    // arrival negative and hold the guard until the clock caught up.
    for (const double ahead : {3600.0, 86400.0}) {
        SCOPED_TRACE(ahead);
        // An earlier run's clock ran ahead, or the device clock went back.
        keys::set(keys::lastArrival, Util::futureText(ahead));
        openYard();
        yard_->unschedule("catComeUpdate");
        EXPECT_EQ(keys::get(keys::lastArrival), Util::nowText()) << "taken as now";
        yard_->arrivals().turnAway();
        // Called by kind, so the result does not depend on a draw. The 11 s that follow pass the
        // guard, measured from the corrected stamp.
        ASSERT_TRUE(yard_->arrivals().call(1));
        engine::GameClock::instance().advance(11);
        // Counted in each round, because the cat let in during the first round is still recorded
        // in the second.
        const int before = aliveCats();
        yard_->arrivals().comeIn();
        EXPECT_EQ(aliveCats(), before + 1) << "the cat at the door comes in";
    }
}

} // namespace
