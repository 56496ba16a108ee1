// Stroking: the score by liking and time since the last stroke, counting
// frames of rubbing, and the speech bubbles.
#include <gtest/gtest.h>

#include "LifeFixture.h"
#include "boot/TutorialLayer.h"
#include "engine/Menu.h"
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
    keys::set(keys::isFirstStrokeSuccess, true);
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
    EXPECT_EQ(catRecord(1)[10], Util::nowText());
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

// A mouse rubs without lifting: the moves of the press that started the
// stroke count as rubbing, so about a second back and forth completes it.
TEST_F(LifeStroking, AHeldRubBackAndForthCompletesAStrokeWithinOnePress) {
    keys::set(keys::isFirstStrokeSuccess, true);
    openQuietYard({1});
    freeCatAt(1, {160, 220});
    draws_ = {19};
    press({160, 220});
    move({172, 221});
    ASSERT_TRUE(cat(1)->stroked);
    int frames = 0;
    float x = 172, step = 10;  // 600 points a second, back and forth across the cat's back
    while (!cat(1)->occupied && frames < 150) {
        x += step;
        if (x >= 212 || x <= 172) step = -step;
        move({x, 221});
        ++frames;
    }
    EXPECT_TRUE(cat(1)->occupied) << "completed within the press";
    EXPECT_LE(frames, 90) << "about a second of rubbing";
    EXPECT_EQ(catRecord(1)[9], "15");
    EXPECT_FALSE(cat(1)->lifted) << "the rub's own wobble lifts nothing";
    for (int f = 0; f < 60; ++f) {  // rubbing on after the stroke ended
        x += step;
        if (x >= 212 || x <= 172) step = -step;
        move({x, 221});
    }
    EXPECT_FALSE(cat(1)->stroked) << "the press's rub ends with its stroke";
    release({x, 221});
    seconds(0.5);
    EXPECT_EQ(yard_->getChildByTag(GameLayer::kStatusPopup), nullptr) << "a rub is no tap";
}

TEST_F(LifeStroking, AHeldPressThatRubsTooSlowlyEndsWithItsStroke) {
    keys::set(keys::isFirstStrokeSuccess, true);
    openQuietYard({1});
    freeCatAt(1, {160, 220});
    press({160, 220});
    move({172, 221});
    ASSERT_TRUE(cat(1)->stroked);
    for (int f = 0; f < 320; ++f) move({f % 2 ? 190.f : 186.f, 221});  // too small to count
    EXPECT_FALSE(cat(1)->stroked) << "ran out";
    for (int f = 0; f < 30; ++f) move({f % 2 ? 180.f : 205.f, 221});
    EXPECT_FALSE(cat(1)->stroked) << "the same press starts no second stroke";
    release({205, 221});
}

// The stroking lesson does not cover the cat being stroked: its page comes
// when the stroke ends, followed by the page the stroke earned (15 after a
// completed stroke, 14 after one that ran out).
class LifeStrokingLesson : public LifeStroking, public ::testing::WithParamInterface<bool> {};

TEST_P(LifeStrokingLesson, ItsPageComesWhenTheStrokeEnds) {
    const bool completes = GetParam();
    const int then = completes ? 15 : 14;
    addFrames({{"sankaku01.png", {30, 36}}, {"popup008.png", {280, 200}}});
    keys::set(keys::step_no, 12);
    openQuietYard({1});
    freeCatAt(1, {160, 220});
    draws_ = {19};
    press({160, 220});
    move({172, 221});
    ASSERT_TRUE(cat(1)->stroked);
    EXPECT_EQ(yard_->getChildByTag(GameLayer::kTutorialPage), nullptr) << "nothing over the cat mid-stroke";
    if (completes) {
        for (int i = 0; i < 40 && !cat(1)->occupied; ++i) move({i % 2 ? 172.f : 200.f, 221});
        ASSERT_TRUE(cat(1)->occupied);
    }
    release({172, 221});
    seconds(completes ? 2.0 : 5.1);  // the timer runs 300 frames
    auto next = [&](int step) -> engine::MenuItem* {
        auto* page = yard_->getChildByTag(GameLayer::kTutorialPage);
        auto* menu = page ? page->getChildByTag(TutorialLayer::kNextMenu) : nullptr;
        return menu ? dynamic_cast<engine::MenuItem*>(menu->getChildByTag(TutorialLayer::kNextBase + step)) : nullptr;
    };
    ASSERT_NE(next(13), nullptr) << "the lesson's page at the end";
    next(13)->activate();
    stepFrames(2);
    EXPECT_NE(next(then), nullptr) << "then the page the stroke earned";
    EXPECT_EQ(keys::get(keys::step_no), 13);
}

INSTANTIATE_TEST_SUITE_P(CompletedOrRanOut, LifeStrokingLesson, ::testing::Bool());

TEST_F(LifeStroking, AStrokeLeftTooLongEndsAfterThreeHundredFramesWithoutResult) {
    keys::set(keys::isFirstStrokeSuccess, true);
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
    const int no = std::atoi(Util::catRecords(true)[0][0].c_str());
    Util::recordStroke(no, 10);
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
    yard_->life().showSpeechBubble(1, 4);
    yard_->life().showSpeechBubble(1, 5);
    auto* second = yardNode()->getChildByTag(GameLayer::kSecondBubbleBase + 1);
    ASSERT_NE(second, nullptr);
    EXPECT_TRUE(cat(1)->secondBubble);
    EXPECT_EQ(second->getPosition(), bubble(1)->getPosition());
    EXPECT_EQ(second->getLocalZOrder(), 300);
    cat(1)->setPosition(200, 220);
    stepFrames(1);
    EXPECT_NE(second->getPosition(), bubble(1)->getPosition()) << "only the first follows the cat";
    yard_->life().showSpeechBubble(1, 6);  // a third replaces the second
    int seconds = 0;
    for (const auto& child : yardNode()->getChildren())
        if (child->getTag() == GameLayer::kSecondBubbleBase + 1) ++seconds;
    EXPECT_EQ(seconds, 1);
    yard_->life().hideSpeechBubble(1);
    EXPECT_EQ(yardNode()->getChildByTag(GameLayer::kSecondBubbleBase + 1), nullptr);
    EXPECT_NE(bubble(1), nullptr);
    yard_->life().hideSpeechBubble(1);
    EXPECT_EQ(bubble(1), nullptr);
    yard_->life().showSpeechBubble(9, 4);  // no such cat
}

} // namespace
