// Stroking: the score by liking and time since the last stroke, counting
// frames of rubbing, and the speech bubbles.
#include <gtest/gtest.h>

#include "LifeFixture.h"
#include "rules/CatRules.h"

namespace {

TEST(LifeStrokeScore, ByLikingAndTimeSinceTheLastStroke) {
    struct Case { int L; double e; int satisfaction, roll, gain, bubble; bool recorded; };
    const Case cases[] = {
        // Dislikes: always bubble 2, takes 3 when there are 3 to take.
        {-1, 5000, 10, 0, -3, 2, true},  {-1, 10, 3, 0, -3, 2, true},  {-1, 10, 2, 0, 0, 2, true},
        // Neutral, stroked 5 minutes ago: −8 + draw, so 5 at most.
        {0, 300, 0, 19, 5, 4, true},     {0, 300, 0, 18, 5, 4, true},  {0, 300, 0, 17, 0, 3, false},
        {0, 1199, 0, 19, 5, 4, true},
        // Neutral after 20 minutes: 15 + draw.
        {0, 1200, 0, 0, 5, 4, true},     {0, 1200, 0, 5, 7, 5, true},  {0, 1200, 0, 15, 10, 6, true},
        // Likes: the recent window is 10 minutes; then 30 + draw.
        {1, 599, 0, 19, 5, 4, true},     {1, 600, 0, 0, 10, 6, true},  {1, 600, 0, 9, 10, 6, true},
        {1, 600, 0, 10, 15, 7, true},    {2, 3600, 0, 19, 15, 7, true}, {1, 100, 0, 0, 0, 3, false},
    };
    for (const Case& c : cases) {
        const auto out = rules::strokeOutcome(c.L, c.e, c.satisfaction, c.roll);
        EXPECT_EQ(out.gain, c.gain) << c.L << " " << c.e << " " << c.roll;
        EXPECT_EQ(out.bubble, c.bubble) << c.L << " " << c.e << " " << c.roll;
        EXPECT_EQ(out.recorded, c.recorded) << c.L << " " << c.e << " " << c.roll;
    }
}

class LifeStroking : public LifeFixture {
protected:
    void startStroke(int tag) {
        yard_->life().statusChange(tag, 7);
        cat(tag)->strokeTimer = 3.0f;
        cat(tag)->strokeMotion = true;  // rubbing every frame from now
    }
};

TEST_F(LifeStroking, TwentyOneCountedFramesCompleteAStroke) {
    keys::set(keys::isFirstMofu2Success, true);
    openQuietYard({1});
    freeCatAt(1, {160, 220});
    draws_ = {19};  // never stroked: 30 + 19, gain 15, bubble 7
    startStroke(1);
    stepFrames(20);
    EXPECT_EQ(cat(1)->strokeCount, 20);
    EXPECT_FALSE(cat(1)->occupied);
    stepFrames(1);
    EXPECT_EQ(cat(1)->strokeCount, 21);
    EXPECT_TRUE(cat(1)->occupied) << "the 21st counted frame completes the stroke";
    EXPECT_EQ(catRecord(1)[9], "15");
    EXPECT_EQ(catRecord(1)[10], Util::nowDateStr());
    stepFrames(10);
    EXPECT_EQ(cat(1)->strokeCount, 21) << "no more counting once complete";

    // 0.4 s pose, 0.6 s bubble, 1.9 s walking, 2.9 s free (from completion).
    cat(1)->strokeMotion = false;
    stepFrames(13);  // 0.4 s after completion
    EXPECT_FALSE(cat(1)->stroked);
    EXPECT_TRUE(cat(1)->pausing);
    stepFrames(12);
    EXPECT_EQ(bubblePicture(1), "manzoku07.png");
    stepFrames(78);
    EXPECT_FALSE(cat(1)->pausing);
    EXPECT_EQ(bubble(1), nullptr);
    EXPECT_TRUE(cat(1)->occupied);
    stepFrames(60);
    EXPECT_FALSE(cat(1)->occupied);
    EXPECT_EQ(cat(1)->strokeCount, 0);
}

TEST_F(LifeStroking, AStrokeLeftTooLongEndsAfterThreeHundredFramesWithoutResult) {
    keys::set(keys::isFirstMofu2Success, true);
    openQuietYard({1});
    freeCatAt(1, {160, 220});
    yard_->life().statusChange(1, 7);
    cat(1)->strokeTimer = 3.0f;
    for (int f = 0; f < 20; ++f) {  // 20 counted frames spread over the stroke time
        cat(1)->strokeMotion = true;
        stepFrames(1);
        cat(1)->strokeMotion = false;
        stepFrames(13);
    }
    EXPECT_TRUE(cat(1)->stroked);
    stepFrames(300 - 280 - 1);
    EXPECT_TRUE(cat(1)->stroked);
    stepFrames(2);
    EXPECT_FALSE(cat(1)->stroked);
    EXPECT_FALSE(cat(1)->occupied);
    EXPECT_EQ(catRecord(1)[10], "") << "nothing recorded";
}

TEST_F(LifeStroking, ACatThatDislikesStrokesShowsBubbleTwoAndLosesThree) {
    addCatRecords({3});
    const int no = std::atoi(Util::getAllCatData(true)[0][0].c_str());
    Util::regMofu2(no, 10);
    openYard();
    yard_->unschedule("catUpdate");
    freeCatAt(1, {160, 220});
    yard_->life().strokingEnd(1);
    EXPECT_EQ(catRecord(1)[9], "7");
    stepFrames(40);
    EXPECT_EQ(bubblePicture(1), "manzoku02.png");
}

TEST_F(LifeStroking, ASecondBubbleStaysWhereItWasAndGoesFirst) {
    openQuietYard({1});
    freeCatAt(1, {160, 220});
    yard_->life().setFukidashi(1, 4);
    yard_->life().setFukidashi(1, 5);
    auto* second = yardNode()->getChildByTag(GameLayer::kSecondBubbleBase + 1);
    ASSERT_NE(second, nullptr);
    EXPECT_TRUE(cat(1)->secondBubble);
    EXPECT_EQ(second->getPosition(), bubble(1)->getPosition());
    EXPECT_EQ(second->getLocalZOrder(), 300);
    cat(1)->setPosition(200, 220);
    stepFrames(1);
    EXPECT_NE(second->getPosition(), bubble(1)->getPosition()) << "only the first follows the cat";
    yard_->life().setFukidashi(1, 6);  // a third replaces the second
    int seconds = 0;
    for (const auto& child : yardNode()->getChildren())
        if (child->getTag() == GameLayer::kSecondBubbleBase + 1) ++seconds;
    EXPECT_EQ(seconds, 1);
    yard_->life().delFukidashi(1);
    EXPECT_EQ(yardNode()->getChildByTag(GameLayer::kSecondBubbleBase + 1), nullptr);
    EXPECT_NE(bubble(1), nullptr);
    yard_->life().delFukidashi(1);
    EXPECT_EQ(bubble(1), nullptr);
    yard_->life().setFukidashi(9, 4);  // no such cat
}

} // namespace
