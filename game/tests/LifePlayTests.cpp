// Play with items: favourites, refusals, the play kind by action type, the
// tower levels, the bonus, and the toys that move.
#include <gtest/gtest.h>

#include "LifeFixture.h"
#include "rules/CatRules.h"

namespace {

// With two entries only the first counts, so "5 9" gives just 5. The fixture's kind 2 has this
// very list, and the yard cases below treat type 9 as an ordinary item for it.
TEST(LifePlayRules, FavouritesNeedThreeEntriesToBeAList) {
    EXPECT_EQ(rules::favouriteItems("5 9"), (std::vector<int>{5}));
    EXPECT_EQ(rules::favouriteItems("5 9 11"), (std::vector<int>{5, 9, 11}));
    EXPECT_EQ(rules::favouriteItems("13"), (std::vector<int>{13}));
    EXPECT_TRUE(rules::favouriteItems("").empty());
}

// Each n from 0 to 9 is tried once, so the count is the refusal rate in tenths. A cat that
// dislikes play refuses nine times in ten, but only three times for action 8.
TEST(LifePlayRules, RefusalRatesOverTheTenDraws) {
    struct Case { int playLike, action, refusals; };
    for (Case c : {Case{-1, 1, 9}, Case{-1, 7, 9}, Case{-1, 8, 3}, Case{0, 1, 5}, Case{0, 12, 5}, Case{1, 1, 3},
                   Case{2, 9, 3}}) {
        int refused = 0;
        for (int n = 0; n < 10; ++n) refused += rules::refusesPlay(c.playLike, c.action, n) ? 1 : 0;
        EXPECT_EQ(refused, c.refusals) << c.playLike << " " << c.action;
    }
}

TEST(LifePlayRules, BonusThresholdsAndScores) {
    // Here e is the number of seconds since the last play. The waiting time is 600 for play_like
    // 1, 1200 for 0 and 2400 for −1; one second less gives bubble 3 and no gain, unless the roll
    // is 9. With draw 0, scores of 40, 30 and 25 give gains of 15, 10 and 7.
    struct Case { int playLike, action; double e; bool fav; int roll, draw, gain, bubble; };
    const Case cases[] = {
        {0, 1, 600, false, 5, 0, 0, 3},     // played 10 minutes ago
        {0, 1, 600, false, 9, 0, 7, 5},     // ... unless the roll is 9: 20 + 15 − 10
        {0, 1, 1199, false, 8, 0, 0, 3},    {0, 1, 1200, false, 5, 0, 5, 4},  // at the threshold, low roll
        {0, 1, 1200, false, 6, 0, 7, 5},    {0, 1, 1800, false, 6, 9, 3, 4},
        {1, 1, 599, false, 0, 0, 0, 3},     {1, 1, 600, false, 6, 0, 15, 7},  // 20 + 30 − 10
        {1, 1, 600, false, 6, 1, 10, 6},
        {-1, 7, 2399, false, 8, 0, 0, 3},   {-1, 7, 2400, false, 6, 0, 7, 5},  // base 10
        {-1, 8, 2400, false, 6, 0, 10, 6},  // base 20 above action 7
        {-1, 1, 2400, true, 6, 0, 15, 7},   // a favourite: base 30
        {0, 1, 1800, false, 6, 9, 3, 4},
    };
    for (const Case& c : cases) {
        int drawn = 0;
        // The last draw is passed as a function so that it is taken only when the outcome needs
        // it. More than one call would shift the later values of a scripted sequence.
        const auto out = rules::playOutcome(c.playLike, c.action, c.e, c.fav, 20, c.roll, [&] {
            ++drawn;
            return c.draw;
        });
        EXPECT_EQ(out.gain, c.gain) << c.playLike << " " << c.e << " " << c.roll;
        EXPECT_EQ(out.bubble, c.bubble) << c.playLike << " " << c.e << " " << c.roll;
        EXPECT_LE(drawn, 1);
    }
    EXPECT_EQ(rules::playOutcome(0, 1, 1800, false, -5, 6, [] { return 9; }).bubble, 3) << "below 10";
}

// The yard cases script chance through draws_: the first value decides whether the cat accepts the
// item, and later ones choose the kind of play or the bonus. Their order must match the order in
// which the rules ask.
class LifePlay : public LifeFixture {
protected:
    // A free-standing item of the type, not in the yard.
    engine::RefPtr<Item> loose(int type) { return engine::RefPtr<Item>(Item::create(type)); }
    // Puts the cat 10 points below the item's present position, so it has to be called after the
    // item is placed.
    void standOn(int tag, Item* it) { freeCatAt(tag, it->getPosition() + engine::Vec2(0, -10)); }
};

// Calls the choice directly, without a search, so no draw is spent on refusal and each list holds
// only the draws for the kind itself.
TEST_F(LifePlay, KindByActionTypeAndDraws) {
    openQuietYard({1, 3});  // play_like 1 (three-way draws) and −1 (two-way)
    struct Case { int tag, action, type; std::deque<int> draws; int kind; };
    const Case cases[] = {
        {1, 0, 2, {}, 2},       {1, 1, 1, {}, 1},       {1, 2, 2, {0}, 3},      {1, 2, 2, {1}, 2},
        {1, 3, 7, {1}, 2},      {1, 3, 7, {0}, 4},      {1, 3, 9, {3}, 4},      {1, 4, 3, {}, 3},
        {1, 5, 8, {}, 5},       {1, 6, 18, {}, 6},      {1, 7, 21, {}, 2},      {1, 7, 22, {}, 7},
        {1, 8, 11, {0}, 9},     {1, 8, 11, {1}, 8},     {1, 9, 24, {0}, 8},     {1, 9, 24, {1}, 9},
        {1, 9, 24, {2}, 10},    {2, 9, 24, {1}, 9},     {1, 10, 26, {}, 11},    {1, 11, 2, {2}, 12},
        {1, 12, 31, {0}, 8},    {1, 12, 31, {1}, 9},    {1, 12, 31, {2}, 12},   {1, 12, 31, {3}, 7},
        {2, 12, 31, {1}, 9},    {1, 14, 10, {}, 14},    {1, 13, 34, {2}, 13},   {1, 13, 36, {}, 0},
    };
    for (const Case& c : cases) {
        auto it = loose(c.type);
        // An arbitrary row number, set by hand because a loose item has no stored row; the chase
        // below must copy it into the cat's riddenItem.
        it->no = 77;
        draws_ = c.draws;
        EXPECT_EQ(yard_->play().choosePlayKind(c.tag, it.get(), c.action, c.tag == 1 ? 1 : -1), c.kind)
            << "action " << c.action << " type " << c.type;
        // A draw that is never asked for stays in the queue and fails here. A draw too many would
        // go unnoticed, since the fixture answers an empty queue with 0.
        EXPECT_TRUE(draws_.empty()) << "every planned draw was used, action " << c.action;
        // Choosing kind 4 already changes state: the item moves, counts its first chaser and is
        // tied to the cat before any play is started.
        if (c.kind == 4) {
            EXPECT_TRUE(it->moving);
            EXPECT_FALSE(it->inStorage) << "others may join the chase";
            EXPECT_EQ(it->chasers, 1);
            EXPECT_EQ(cat(c.tag)->riddenItem, 77);
        }
        if (c.kind == 6) {
            EXPECT_EQ(it->carrier, c.tag);
        }
        // The same two cats serve all cases, so the tie to item 77 is undone before the next one.
        cat(c.tag)->riddenItem = 0;
    }
}

TEST_F(LifePlay, AFavouriteIsNeverRefusedAndTwoEntriesReadAsOne) {
    openQuietYard({2});  // play_like 0, only_items "5 9"
    Item* favourite = placeItem(5, {120, 250});
    standOn(1, favourite);
    // Kind 2 has play_like 0 and refuses n up to 4, so only the favourite rule can let this cat
    // play.
    draws_ = {0};  // a draw that refuses any ordinary item
    yard_->play().searchItems(1);
    EXPECT_TRUE(cat(1)->withFavourite);
    EXPECT_EQ(favourite->player, 1);
    EXPECT_TRUE(cat(1)->playing) << "bat: attack";
}

TEST_F(LifePlay, ASecondListedTypeIsAnOrdinaryItemAndARefusalLastsFiveSeconds) {
    openQuietYard({2});
    Item* nine = placeItem(9, {200, 250});
    standOn(1, nine);
    // Four is the highest value that still refuses, so this also fixes the edge of the rule. The
    // item stays free while the cat is held.
    draws_ = {4};  // play_like 0 refuses n ≤ 4
    yard_->play().searchItems(1);
    EXPECT_FALSE(cat(1)->withFavourite);
    EXPECT_EQ(nine->player, 0);
    EXPECT_TRUE(cat(1)->occupied);
    // At 60 frames a second five seconds are 300 frames; stopping at 299 and then adding one pins
    // the end to the exact frame.
    stepFrames(299);
    EXPECT_TRUE(cat(1)->occupied);
    stepFrames(1);
    EXPECT_FALSE(cat(1)->occupied);
}

TEST_F(LifePlay, FourCatsOnTheThreeLevelTower) {
    openQuietYard({1, 1, 1, 1});
    ASSERT_NE(cat(4), nullptr);
    Item* tower = placeItem(35, {160, 250});
    // placeItem sets the position after its own frame, so one more lets the yard work with the
    // tower where it now stands.
    stepFrames(1);
    // n, then the kind draw: 1 → kind 8 while level 2 or 3 is free; then 0 → kind 8 on level 1.
    const std::deque<int> plan[] = {{9, 1}, {9, 1}, {9, 0}, {9}};
    // The cats must come one after another, as each choice depends on the levels already taken: 3
    // first, then 2, then 1. The fourth has only its acceptance draw, because with no level free
    // there is no kind left to draw.
    for (int t = 1; t <= 4; ++t) {
        standOn(t, tower);
        draws_ = plan[t - 1];
        yard_->play().searchItems(t);
    }
    EXPECT_TRUE(tower->level3 && tower->level2 && tower->level1);
    EXPECT_TRUE(cat(1)->pausing && cat(2)->pausing && cat(3)->pausing);
    EXPECT_FLOAT_EQ(cat(1)->getPositionY(), 250 + (tower->depth >= 40 ? 80 : 70)) << "level 3";
    EXPECT_FLOAT_EQ(cat(2)->getPositionY(), 250 + (tower->depth >= 40 ? 33 : 28)) << "level 2";
    EXPECT_FLOAT_EQ(cat(3)->getPositionY(), 250 - 25) << "level 1";
    EXPECT_FALSE(cat(4)->occupied) << "the fourth gives up";
    EXPECT_FALSE(cat(4)->pausing);
    // The level flags alone show who occupies a tower; it is not bound to a single player, or the
    // second cat could not have joined.
    EXPECT_EQ(tower->player, 0);
}

TEST_F(LifePlay, TwoLevelTowerTakesLevelOneThenThree) {
    openQuietYard({1, 1, 1});
    Item* tower = placeItem(34, {160, 250});
    stepFrames(1);
    // On this tower a kind draw of 0 leads to level 1 and a draw of 1 to level 3. Level 2 is not
    // used, so the third cat already finds it full.
    const std::deque<int> plan[] = {{9, 0}, {9, 1}, {9}};
    for (int t = 1; t <= 3; ++t) {
        standOn(t, tower);
        draws_ = plan[t - 1];
        yard_->play().searchItems(t);
    }
    EXPECT_TRUE(tower->level1 && tower->level3);
    EXPECT_TRUE(cat(1)->pausing) << "sits on level 1";
    EXPECT_TRUE(cat(2)->pausing) << "sits on level 3";
    EXPECT_FALSE(cat(3)->occupied) << "the third gives up";
}

TEST_F(LifePlay, ABatEndsWithABonusAndReleasesTheItem) {
    openQuietYard({1});
    Item* ball = placeItem(1, {160, 250});
    standOn(1, ball);
    // The score of 40 is worth 15 points, the value later read from the cat's record, and bubble
    // 7.
    draws_ = {9, 6, 0};  // n; then the bonus roll 6 and its draw 0: 20 + 30 − 10 = 40
    yard_->play().searchItems(1);
    ASSERT_EQ(ball->player, 1);
    EXPECT_TRUE(ball->busy);
    EXPECT_TRUE(cat(1)->playing);
    // The bat lasts 300 frames, five seconds. The gain and the time of play are written as it
    // ends, before the bubble appears.
    stepFrames(300);
    EXPECT_FALSE(cat(1)->playing);
    EXPECT_EQ(catRecord(1)[9], "15");
    EXPECT_EQ(catRecord(1)[11], Util::nowText());
    stepFrames(13);
    EXPECT_EQ(bubblePicture(1), "manzoku07.png");
    EXPECT_EQ(ball->player, 1);
    // 13 + 18 = 31 frames after the end, just past the half second (30 frames) for which the item
    // is still held.
    stepFrames(18);
    EXPECT_EQ(ball->player, 0) << "released 0.5 s after the end";
    EXPECT_FALSE(ball->inStorage);
    EXPECT_FALSE(cat(1)->occupied);
    stepFrames(80);
    EXPECT_EQ(bubble(1), nullptr);
    EXPECT_TRUE(keys::get(keys::isFirstPlay));
}

TEST_F(LifePlay, APounceOnTypesSevenToNineNeverGivesSatisfaction) {
    openQuietYard({1});
    Item* mouse = placeItem(7, {160, 250});
    // start is called without a search, so the test itself sets the player and the favourite mark
    // that a search would have left behind.
    mouse->player = 1;
    cat(1)->withFavourite = true;
    yard_->play().start(1, 2);
    EXPECT_TRUE(cat(1)->playing);
    stepFrames(300);  // 5 s for these types
    EXPECT_FALSE(cat(1)->playing);
    EXPECT_FALSE(cat(1)->withFavourite);
    stepFrames(30);
    EXPECT_EQ(bubble(1), nullptr);
    EXPECT_EQ(catRecord(1)[9], "0");
    // Without a bonus the item must still be let go, or no other cat could ever play with it.
    stepFrames(200);
    EXPECT_EQ(mouse->player, 0);
}

TEST_F(LifePlay, ToyTargetsStayInTheirTable) {
    openQuietYard({1});
    for (bool extension : {false, true}) {
        yard_->context().geometry().extensionOwned = extension;
        float maxX = 0, maxY = 0, minX = 1e9f, minY = 1e9f;
        for (int u = 0; u < 9; ++u)
            for (int v = 0; v < 9; ++v)
                for (int w = 0; w < (extension ? 2 : 1); ++w) {
                    // A value too large for the range asked is read as 0 by the fixture, so
                    // sweeping 0 to 8 covers a shorter table too. The third draw matters only with
                    // the extension, where the largest x grows from 270 to 570.
                    draws_ = {u, v, w};
                    const engine::Vec2 p = yard_->play().itemPosition();
                    maxX = std::max(maxX, p.x), maxY = std::max(maxY, p.y);
                    minX = std::min(minX, p.x), minY = std::min(minY, p.y);
                }
        EXPECT_EQ(minX, 30);
        EXPECT_EQ(maxX, extension ? 570 : 270) << "never 300 without the extension";
        EXPECT_EQ(minY, 180);
        EXPECT_EQ(maxY, 360) << "never 390";
        EXPECT_LE(maxX, extension ? 600 : yard_->context().geometry().rightmostX);
        EXPECT_GE(minY, yard_->context().geometry().lowestY);
        EXPECT_LE(maxY, yard_->context().geometry().highestY);
    }
}

TEST_F(LifePlay, TheRadioToyStopsAfterItsCurrentRunAndTheCleanerNeedsARider) {
    openQuietYard({1});
    Item* toy = placeItem(7, {160, 250});
    toy->moving = true;
    // The target x of 30 lies left of the floor's edge at 50. The toy may go there while it runs,
    // and the bounds bring it back to 50 afterwards.
    draws_ = {0, 0};  // target (30, 180)
    yard_->play().radioToyRunaway(toy->getTag());
    stepFrames(60);
    // Clearing the flag in the middle of a run does not cut it short; it only prevents the next
    // one.
    toy->moving = false;  // the play ended
    stepFrames(66);
    EXPECT_EQ(toy->getPosition(), engine::Vec2(50, 180)) << "at the end of its run, back on the floor";
    stepFrames(240);
    EXPECT_EQ(toy->getPosition(), engine::Vec2(50, 180)) << "no further run";

    Item* cleaner = placeItem(8, {200, 250});
    cleaner->moving = true;
    yard_->play().cleanerMove(cleaner->getTag());
    // Longer than one run, which the ridden case below completes within 121 frames, so a cleaner
    // that had started would have left its place.
    stepFrames(130);
    EXPECT_EQ(cleaner->getPosition(), engine::Vec2(200, 250)) << "nobody on it: it stays";

    // The rider is matched by the item's row number, not by its node tag.
    cat(1)->riddenItem = cleaner->no;
    draws_ = {8, 0};  // target (270, 180): the rider sits 31 − 0.5 s above
    const float s = cat(1)->baseScale;  // the scale when the run starts
    yard_->play().cleanerMove(cleaner->getTag());
    cleaner->moving = false;  // one run only
    stepFrames(121);
    EXPECT_EQ(cleaner->getPosition(), engine::Vec2(270, 180));
    EXPECT_NEAR(cat(1)->getPositionY(), 180 + 31 - 0.5 * s, 1e-3);
}

TEST_F(LifePlay, ACarriedToySitsInTheMouthAndFlipsWithTheCat) {
    // Kind 35 is not among the frames the fixture adds, so its pictures must be there before the
    // yard builds the cat.
    addCatFrames({35});
    openQuietYard({35});  // a kind with a wide mouth
    Item* toy = placeItem(18, {160, 250});
    toy->carrier = 1;
    freeCatAt(1, {150, 240});
    const float s = cat(1)->baseScale;
    cat(1)->setFlippedX(true);
    yard_->play().keepCarriedToys();
    EXPECT_TRUE(toy->isFlippedX());
    // The offset scales with the cat and changes side with its flip: 17 · s to the right when
    // flipped, to the left when not. The height of 8 · s is the same both ways.
    EXPECT_NEAR(toy->getPositionX(), 150 + 17 * s, 1e-4);
    EXPECT_NEAR(toy->getPositionY(), 240 + 8 * s, 1e-4);
    EXPECT_EQ(toy->getLocalZOrder(), cat(1)->getLocalZOrder() + 3);
    // Position and flip are set at once by the call, but the tilt is checked only after six
    // frames: −20 degrees flipped, 20 unflipped.
    stepFrames(6);
    EXPECT_NEAR(toy->getRotation(), -20, 1e-3);
    cat(1)->setFlippedX(false);
    yard_->play().keepCarriedToys();
    stepFrames(6);
    EXPECT_FALSE(toy->isFlippedX());
    EXPECT_NEAR(toy->getPositionX(), 150 - 17 * s, 1e-4);
    EXPECT_NEAR(toy->getRotation(), 20, 1e-3);
}

} // namespace
