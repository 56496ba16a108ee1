// Hungry cats and bowls: the hunger value, the meal, foods a cat will not eat.
#include <gtest/gtest.h>

#include "LifeFixture.h"
#include "rules/CatRules.h"

namespace {

TEST(LifeHunger, ValueAtEveryBandEdgeOfBothCurves) {
    struct Case { int T; double seconds; double value; };
    const double h = 3600, m = 60;
    const Case cases[] = {
        // An eating interval of 2 hours: linear from 1.0 to 0.7, then by hours past it.
        {2, 0, 1.0},          {2, h, 0.85},          {2, 2 * h, 0.7},       {2, 2 * h + 1, 0.6},
        {2, 3 * h + 59 * m, 0.6}, {2, 4 * h, 0.5},   {2, 5 * h + 59 * m, 0.5}, {2, 6 * h, 0.4},
        {2, 8 * h, 0.3},      {2, 9 * h + 59 * m, 0.3}, {2, 10 * h, 0.2},   {2, 12 * h, 0.1},
        {2, 13 * h + 59 * m, 0.1}, {2, 14 * h, 0.03}, {2, 100 * h, 0.03},
        // A short interval: by minutes in the first hour, then by hours.
        {0, 0, 1.0},          {0, 9 * m + 59, 1.0},  {0, 10 * m, 0.9},      {0, 19 * m + 59, 0.9},
        {0, 20 * m, 0.8},     {0, 29 * m + 59, 0.8}, {0, 30 * m, 0.7},      {0, 35 * m, 0.7},
        {0, 39 * m + 59, 0.7}, {0, 40 * m, 0.6},     {0, 59 * m + 59, 0.6}, {0, h, 0.5},
        {0, 2 * h + 59 * m, 0.5}, {0, 3 * h, 0.4},   {0, 4 * h + 59 * m, 0.4}, {0, 5 * h, 0.3},
        {0, 6 * h + 59 * m, 0.3}, {0, 7 * h, 0.2},   {0, 8 * h + 59 * m, 0.2}, {0, 9 * h, 0.1},
        {0, 11 * h + 59 * m, 0.1}, {0, 12 * h, 0.03},
        // A clock moved back reads as just fed, never above 1.
        {2, -600, 1.0},       {0, -600, 1.0},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(rules::hungerValue(c.seconds, c.T), c.value, 1e-9) << "T " << c.T << " e " << c.seconds;
}

TEST(LifeHunger, NeverEatenIsHungriest) {
    EXPECT_DOUBLE_EQ(rules::hungerValueOf("", 2), 0.03);
    EXPECT_DOUBLE_EQ(rules::hungerValueOf("2026-01", 0), 0.03);
}

TEST(LifeMeal, ScoreBands) {
    struct Case { int score, gain, bubble; };
    for (Case c : {Case{44, 20, 7}, Case{40, 20, 7}, Case{39, 15, 6}, Case{30, 15, 6}, Case{29, 12, 5},
                   Case{20, 12, 5}, Case{19, 8, 4}, Case{10, 8, 4}, Case{9, 5, 3}, Case{0, 5, 3}}) {
        const auto out = rules::mealOutcome(c.score);
        EXPECT_EQ(out.gain, c.gain) << c.score;
        EXPECT_EQ(out.bubble, c.bubble) << c.score;
    }
}

class LifeEating : public LifeFixture {};

TEST_F(LifeEating, TheMealRunsOnItsTimelineInFrames) {
    openQuietYard({1});
    freeCatAt(1, {160, 220});
    Food* b = placeBowl(1, {150, 230});
    ASSERT_NE(b, nullptr);
    const int no = b->no;
    draws_ = {10};  // score 25 + 10 = 35: gain 15, bubble 6
    stepFrames(1);
    Cat* c = cat(1);
    ASSERT_TRUE(c->eating);
    EXPECT_TRUE(c->occupied);
    EXPECT_EQ(b->eater, 1);
    EXPECT_TRUE(c->isFlippedX() == false) << "the bowl is to the left";

    const float s = c->baseScale;
    stepFrames(59);  // 1 s (the first frame counts): at the bowl, eating
    // Facing left, its head (13.5 ahead of and below its middle) over the
    // food (9 above the bowl's middle); the bowl drawn in front, under it.
    EXPECT_NEAR(c->getPositionX(), 150 + 13.5f * s, 0.01);
    EXPECT_NEAR(c->getPositionY(), 230 + 9 * s + 13.5f * s, 0.5);
    EXPECT_TRUE(c->eating);
    EXPECT_EQ(b->getLocalZOrder(), c->getLocalZOrder() + 1);

    stepFrames(299);  // just before 6 s: the bowl is still there
    ASSERT_NE(bowl(0), nullptr);
    stepFrames(1);  // 6 s: the meal ends
    EXPECT_EQ(bowl(0), nullptr) << "used up";
    EXPECT_TRUE(Util::placedBowls().empty());
    EXPECT_EQ(yard_->objects().bowlSlots()[0], (Util::IntRow{0, 0, 2000, 2000}));
    EXPECT_FALSE(c->eating);
    EXPECT_TRUE(c->pausing);
    const Util::Row rec = catRecord(1);
    EXPECT_EQ(rec[9], "15");
    EXPECT_EQ(rec[7], "1");
    EXPECT_EQ(rec[4], Util::nowText());
    EXPECT_EQ(yard_->roster().at(1)->satisfaction, 15) << "the yard's copy follows the record";
    EXPECT_EQ(bubble(1), nullptr);

    stepFrames(12);  // 6.2 s
    EXPECT_EQ(bubblePicture(1), "manzoku06.png");
    stepFrames(77);  // 7.48 s
    EXPECT_NE(bubble(1), nullptr);
    stepFrames(1);   // 7.5 s
    EXPECT_EQ(bubble(1), nullptr);
    EXPECT_FALSE(c->pausing);
    EXPECT_TRUE(c->occupied);
    stepFrames(60);  // 8.5 s
    EXPECT_FALSE(c->occupied);
    EXPECT_TRUE(keys::get(keys::isFirstEat));
    (void)no;
}

TEST_F(LifeEating, AFoodTheCatDoesNotEatShowsBubbleTwoAtMostEveryHalfSecond) {
    openQuietYard({2});  // eats 3 and 12 only, never ate
    freeCatAt(1, {160, 220});
    placeBowl(1, {160, 220});
    int shown = 0;
    engine::Node* last = nullptr;
    for (int f = 0; f < 120; ++f) {
        stepFrames(1);
        engine::Node* now = bubble(1);
        if (now && now != last) ++shown;
        if (now) {
            EXPECT_EQ(bubblePicture(1), "manzoku02.png");
        }
        last = now;
    }
    EXPECT_GE(shown, 3);
    EXPECT_LE(shown, 4) << "120 frames hold at most four half-second periods";
    EXPECT_FALSE(cat(1)->eating);
    EXPECT_EQ(bowl(0)->eater, 0);

    for (int type : {3, 12}) {
        Food* b = placeBowl(type, {160, 220});
        stepFrames(1);
        EXPECT_EQ(b->eater, 1) << type;
        b->eater = 0;
        b->eating = false;
        yard_->life().statusChange(1, 12);
        cat(1)->occupied = false;
        cat(1)->eating = false;
        yard_->stopAllActions();
        b->removeFromParent();
    }
}

TEST_F(LifeEating, ACatThatAteRecentlyIgnoresBowls) {
    // Kind 4 eats every 2 hours, kind 1 at short intervals.
    struct Case { int kind; double ago; bool eats; };
    const Case cases[] = {{4, 3600, false}, {4, 9000, true}, {1, 35 * 60, false}, {1, 40 * 60, true}};
    std::vector<int> kinds;
    for (const Case& c : cases) kinds.push_back(c.kind);
    addCatRecords(kinds);
    const Util::Rows rows = Util::catRecords(true);
    auto& clock = engine::GameClock::instance();
    for (std::size_t i = 0; i < 4; ++i) {
        clock.advance(-cases[i].ago);
        Util::recordMeal(std::atoi(rows[i][0].c_str()), "", 0);
        clock.advance(cases[i].ago);
    }
    openYard();
    yard_->unschedule("catUpdate");
    std::vector<Food*> bowls;
    for (int t = 1; t <= 4; ++t) {
        const engine::Vec2 at(60.0f * static_cast<float>(t), 200);
        freeCatAt(t, at);
        bowls.push_back(placeBowl(1, at));
    }
    stepFrames(1);
    for (int t = 1; t <= 4; ++t) {
        EXPECT_EQ(bowls[static_cast<std::size_t>(t - 1)]->eater == t, cases[t - 1].eats) << t;
        EXPECT_EQ(cat(t)->eating, cases[t - 1].eats) << t;
    }
}

TEST_F(LifeEating, WithNoBowlNamingTheCatTheEpisodeEnds) {
    openQuietYard({1});
    freeCatAt(1, {160, 220});
    yard_->life().eatStart(1);
    EXPECT_FALSE(cat(1)->eating);
    EXPECT_FALSE(cat(1)->occupied);
    yard_->life().eatStart(7);  // no such cat: nothing happens
}

} // namespace
