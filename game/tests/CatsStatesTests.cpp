// Cat states: the state-change table, random behaviour, wander steps,
// perspective bands, depth order, pushing apart, random spots; and the
// perspective of bowls and items.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <set>

#include "CatsFixture.h"
#include "engine/Action.h"
#include "rules/Perspective.h"
#include "yard/Food.h"

namespace {

// Checks how cats change state, rest, wander, scale, stack and push each other apart, and how
// bowls and items take size and depth from their height. The CatsStates tests begin with three
// woken cats at known places and the catUpdate timer stopped, then call life(), objects() or the
// cat itself, so a change comes from the call under test. The CatsFixture tests open the yard
// themselves because they need restored cats still asleep, facilities owned beforehand, or the
// timer running. Tests that predict random behaviour seed the shared lrand48 sequence, work out
// the draws, then seed it again with the same value before running the game code.
class CatsStates : public CatsFixture {
protected:
    void SetUp() override {
        CatsFixture::SetUp();
        addCatFrames({1, 2, 3});
        addCatRecords({1, 2, 3});
        // The yard builds its cats from the stored records and their frames, so both must be in
        // place before it opens.
        openYard();
        yard_->unschedule("catUpdate");  // no random behaviour unless a test runs it
        // Leaves the cats awake at (80, 200), (160, 200) and (240, 200), far enough apart for
        // single-cat tests; later checks rely on these points.
        for (int t = 1; t <= 3; ++t) freeCatAt(t, {80.0f * t, 200});
    }
    std::string picture(int tag) {
        // A new animation shows its picture only once a frame has run, so each reading also moves
        // timers and actions on by one frame.
        stepFrames(1);
        return cat(tag)->getPictureName();
    }
};

TEST_F(CatsFixture, RestoredCatsSleepAndTheFirstFrameShowsThem) {
    addCatFrames({1, 2});
    addCatRecords({1, 2, 7});  // kind 7 has no pictures: its slot stays empty on screen
    openYard();
    // Slots are counted from the records, so the cat without pictures still takes the third one.
    ASSERT_EQ(yard_->roster().slots(), 3);
    for (int t = 1; t <= 2; ++t) {
        ASSERT_NE(cat(t), nullptr);
        EXPECT_TRUE(cat(t)->asleep) << t;
        EXPECT_TRUE(cat(t)->isVisible()) << "made visible by the first frame";
        // Action 31 is the breathing of a sleeping cat and action 30 that of a cat awake; the
        // tests tell the two apart by these tags.
        EXPECT_NE(cat(t)->getActionByTag(31), nullptr) << "slow breathing";
    }
    EXPECT_EQ(cat(3), nullptr);
}

TEST_F(CatsStates, StateChangeTableSetsFlagsAndAnimations) {
    struct Case {
        int code;
        // A pointer to member lets one loop set and read a different flag for each row.
        bool Cat::*flag;  // flag the code sets or clears (null: none)
        bool value;
        const char* frame;  // picture one frame later
    };
    // The rows run in order on one cat, and only the flag a row names is preset, so each row
    // starts from what the earlier ones left. Keep a code that sets a state ahead of the one that
    // clears it.
    const Case cases[] = {
        {6, &Cat::asleep, true, "cat001_04.png"},   {1, &Cat::asleep, false, "cat001_02.png"},
        {3, &Cat::asleep, false, "cat001_02.png"},  {2, &Cat::resting, false, "cat001_02.png"},
        {4, &Cat::resting, false, "cat001_02.png"}, {5, &Cat::running, false, "cat001_02.png"},
        {7, &Cat::stroked, true, "cat001_07.png"},  {8, &Cat::stroked, false, "cat001_02.png"},
        {9, &Cat::playing, true, "cat001_09.png"},  {10, &Cat::playing, false, "cat001_02.png"},
        {11, &Cat::eating, true, "cat001_05.png"},  {12, &Cat::eating, false, "cat001_02.png"},
        {13, &Cat::playing, true, "cat001_09.png"}, {14, &Cat::playing, false, "cat001_02.png"},
        {15, &Cat::playing, true, "cat001_07.png"}, {16, &Cat::playing, false, "cat001_02.png"},
        {17, &Cat::perched, true, "cat001_01.png"}, {18, &Cat::perched, false, "cat001_02.png"},
        {19, &Cat::playing, true, "cat001_11.png"}, {20, &Cat::playing, false, "cat001_02.png"},
        {21, &Cat::pausing, true, "cat001_01.png"}, {22, &Cat::pausing, false, "cat001_02.png"},
        {23, &Cat::pausing, true, "cat001_04.png"}, {24, &Cat::pausing, false, "cat001_02.png"},
        {25, nullptr, false, "cat001_13.png"},       {26, nullptr, false, "cat001_02.png"},
    };
    for (const Case& c : cases) {
        Cat* k = cat(1);
        // Starting from the opposite value proves that the code wrote the flag: for code 6 asleep
        // is first made false and must come back true.
        if (c.flag) k->*c.flag = !c.value;
        k->strokeTimer = 3;  // a stroke would otherwise end in the same frame
        yard_->life().statusChange(1, c.code);
        if (c.flag) {
            EXPECT_EQ(k->*c.flag, c.value) << "code " << c.code;
        }
        EXPECT_EQ(picture(1), c.frame) << "code " << c.code;
    }
    // Unknown codes only bring the cat back to its base scale.
    Cat* k = cat(1);
    // Gives the unknown code a running breath to stop; 26 is the last code in the table, so 27
    // lies just past it.
    k->startBreathing(30, 30);
    yard_->life().statusChange(1, 27);
    EXPECT_EQ(k->getActionByTag(30), nullptr);
    EXPECT_FLOAT_EQ(k->getScale(), k->baseScale);
    yard_->life().statusChange(99, 6);  // no such cat: nothing happens
}

TEST_F(CatsStates, WakingByCodeOneRestartsBreathingCodeThreeDoesNot) {
    Cat* k = cat(2);
    yard_->life().statusChange(2, 6);
    EXPECT_NE(k->getActionByTag(31), nullptr);
    EXPECT_EQ(k->getActionByTag(30), nullptr);
    yard_->life().statusChange(2, 3);
    EXPECT_EQ(k->getActionByTag(31), nullptr);
    EXPECT_EQ(k->getActionByTag(30), nullptr) << "code 3 wakes without the normal breathing";
    // Puts the cat back to sleep so that code 1 starts from the same state as code 3 did.
    yard_->life().statusChange(2, 6);
    yard_->life().statusChange(2, 1);
    EXPECT_NE(k->getActionByTag(30), nullptr) << "code 1 restarts it";
}

TEST_F(CatsStates, ChangeImageZeroDoesNotStopTheRunningAnimationSixteenDoes) {
    Cat* k = cat(3);
    k->stopAllActions();
    k->changeAnimation(3, 3, 3);
    // Image 0 adds its action beside the running one, which makes two.
    k->changeAnimation(0, 3, 3);
    EXPECT_EQ(k->getNumberOfRunningActions(), 2u);
    // One action stopped and one added keeps the count at 2 - 1 + 1 = 2.
    k->changeAnimation(16, 3, 3);
    EXPECT_EQ(k->getNumberOfRunningActions(), 2u) << "16 stopped one and started the walk";
    stepFrames(1);
    k->stopAllActions();
    // Here 17 runs alone, so once 16 has replaced it a single action is left.
    k->changeAnimation(17, 3, 3);
    k->changeAnimation(16, 3, 3);
    EXPECT_EQ(k->getNumberOfRunningActions(), 1u);
    // 0.15 s is well inside the first half-second walk frame, so the picture must not have moved
    // on yet.
    seconds(0.15);
    EXPECT_EQ(k->getPictureName(), "cat003_02.png") << "walking (0.5 s a frame), not running";
}

TEST_F(CatsStates, ChangeStartStopsAtTheFirstEngagedCat) {
    yard_->life().statusChange(1, 6);  // the first cat sleeps
    // Starting a rest is a matter of chance, so it is tried 300 times; the sleeping first cat must
    // end the search before cats 2 and 3 are considered.
    for (int i = 0; i < 300; ++i) yard_->life().maybeStartRest();
    for (int t = 2; t <= 3; ++t) EXPECT_FALSE(cat(t)->isEngaged()) << t;

    yard_->life().statusChange(1, 1);
    // Stops at the first success, and the limit keeps a broken rule from looping forever.
    for (int i = 0; i < 300 && !cat(1)->isEngaged(); ++i) yard_->life().maybeStartRest();
    EXPECT_TRUE(cat(1)->asleep || cat(1)->resting || cat(1)->running);
}

TEST_F(CatsStates, ChangeStopWakesAndRaisesByTheFortyEightBitDraws) {
    // Predict the draws: one per cat per call, cats in tag order.
    yard_->life().statusChange(1, 6);
    // Set directly, so that no state change comes between this and the prediction.
    cat(2)->resting = true;
    srand48(7);
    std::vector<int> m;
    // Scales a 31-bit draw to a whole number from 0 to 99 by cutting off the fraction; a draw of
    // 1073741824, half the range, gives 50. The 600 draws cover 200 calls for three cats.
    for (int i = 0; i < 600; ++i) m.push_back(static_cast<int>(static_cast<double>(lrand48()) / 2147483648.0 * 100));
    int wakeCall = -1, riseCall = -1;
    for (int call = 0; call < 200; ++call) {
        // Call n uses draws 3n for cat 1 and 3n + 1 for cat 2. A sleeper wakes on 0, one chance in
        // a hundred, and a resting cat rises on 1 to 4, four in a hundred.
        if (wakeCall < 0 && m[call * 3] == 0) wakeCall = call;
        if (riseCall < 0 && m[call * 3 + 1] >= 1 && m[call * 3 + 1] <= 4) riseCall = call;
    }
    // Without both events inside the 200 calls there would be no turning point to compare.
    ASSERT_GE(wakeCall, 0);
    ASSERT_GE(riseCall, 0);
    // Replays the predicted sequence; a draw added anywhere between here and maybeWake would shift
    // every later result.
    srand48(7);
    for (int call = 0; call < 200; ++call) {
        yard_->life().maybeWake();
        // Read after the call has run, so the flag is already false in the call that wakes the
        // cat.
        EXPECT_EQ(cat(1)->asleep, call < wakeCall) << call;
        EXPECT_EQ(cat(2)->resting, call < riseCall) << call;
    }
}

TEST_F(CatsStates, WanderStepFollowsFourDraws) {
    Cat* k = cat(1);
    k->setPosition(150, 200);
    yard_->life().scaleAdjust(1);
    for (long seed : {0L, 3L, 99L}) {
        srand48(seed);
        // The same scaling as the game's draws, here to a whole number from 0 to 9.
        auto u = [] { return static_cast<int>(static_cast<double>(lrand48()) / 2147483648.0 * 10); };
        // Drawn in this order: sideways length, upward length, then the two directions. Changing
        // the order in wanderStep changes where cats go for a given seed.
        const int a = u(), b = u(), c = u(), d = u();
        // A direction of 0 to 4 means left or down, 5 to 9 right or up. With a = 7, c = 3 and a
        // base scale of 1 the cat moves 7 points left.
        const float dx = static_cast<float>(c <= 4 ? -a : a), dy = static_cast<float>(d <= 4 ? -b : b);
        const engine::Vec2 before = k->getPosition();
        srand48(seed);
        k->wanderStep();
        EXPECT_FLOAT_EQ(k->getPositionX(), before.x + dx * k->baseScale) << seed;
        EXPECT_FLOAT_EQ(k->getPositionY(), before.y + dy * k->baseScale) << seed;
        // Only a real step to the right flips the picture; a step of zero length leaves it
        // unflipped.
        EXPECT_EQ(k->isFlippedX(), dx > 0) << seed;
    }
}

TEST_F(CatsStates, CreatingACatReseedsTheWanderSequence) {
    auto steps = [&] {
        Cat* c = Cat::create(2);
        // A scale of 1 keeps perspective out of the comparison.
        c->baseScale = 1;
        c->wanderStep();
        c->wanderStep();
        return c->getPosition();
    };
    // The extra draw between the two walks would shift the second one if creating a cat did not
    // reseed. For the same reason a test has to seed after its cats are made, not before.
    const engine::Vec2 first = steps();
    (void)lrand48();
    EXPECT_EQ(steps(), first);
}

TEST_F(CatsStates, PerspectiveBandsAtTheirEdges) {
    struct Case { float y; float scale; int objectDepth; };
    // A band includes its upper edge: 150 still has scale 1 and depth 66, while 150.5 already has
    // 0.995 and 65. Below the first edge and above 409 the values stay constant, as the rows for
    // 100 and 600 show.
    const Case cases[] = {
        {100, 1.0f, 66},   {150, 1.0f, 66},   {150.5f, 0.995f, 65}, {152, 0.995f, 65}, {155, 0.995f, 65},
        {155.5f, 0.99f, 64}, {250, 0.9f, 46}, {251, 0.89f, 45},     {300, 0.80f, 36},  {300.5f, 0.79f, 35},
        {310, 0.79f, 35},  {311, 0.78f, 34},  {317, 0.78f, 34},     {317.5f, 0.77f, 33}, {401, 0.66f, 22},
        {401.5f, 0.65f, 21}, {409, 0.65f, 21}, {409.5f, 0.64f, 20}, {600, 0.64f, 20},
    };
    for (const Case& c : cases) {
        const auto o = rules::objectPerspective(c.y);
        EXPECT_NEAR(o.scale, c.scale, 1e-5) << c.y;
        EXPECT_EQ(o.depth, c.objectDepth) << c.y;
        const auto k = rules::catPerspective(c.y);
        EXPECT_NEAR(k.scale, c.scale, 1e-5) << c.y;
        // A cat is one step above an object at the same height, so it is drawn in front of the
        // bowl or item it stands at.
        EXPECT_EQ(k.depth, c.objectDepth + 1) << c.y;
    }
}

TEST_F(CatsStates, ScaleAndDepthFollowTheFloorUnlessAPoseOwnsThem) {
    Cat* k = cat(1);
    k->stopAllActions();
    // 300.5 is just past a band edge: scale 0.79 and object depth 35, so the cat's depth is 36.
    k->setPosition(100, 300.5f);
    yard_->life().scaleAdjust(1);
    yard_->life().zOrderAdjust(1);
    EXPECT_NEAR(k->baseScale, 0.79f, 1e-5);
    EXPECT_NEAR(k->getScale(), 0.79f, 1e-5);
    EXPECT_EQ(k->getLocalZOrder(), 36);
    // While a pose holds, only baseScale may follow the floor; the node's scale and depth must
    // stay, although y 150 alone would give 1.0 and 67.
    k->stroked = true;
    k->setPosition(100, 150);
    yard_->life().scaleAdjust(1);
    yard_->life().zOrderAdjust(1);
    EXPECT_NEAR(k->baseScale, 1.0f, 1e-5) << "the base follows";
    EXPECT_NEAR(k->getScale(), 0.79f, 1e-5) << "the pose keeps the node's scale";
    EXPECT_EQ(k->getLocalZOrder(), 36);
}

TEST_F(CatsStates, OverlappingCatsArePushedApart) {
    for (int t = 1; t <= 3; ++t) cat(t)->stopAllActions();
    // Exactly on top of each other: the other one goes right.
    freeCatAt(1, {150, 150});
    freeCatAt(2, {150, 150});
    freeCatAt(3, {300, 390});
    yard_->life().keepApart(1);
    // The width is multiplied by both scales and cut to a whole number. At y 150 both are 1, so it
    // is 64 and the push is 0.05 × 64 = 3.2 points, taking cat 2 from 150 to 153.2.
    const float bw = static_cast<float>(static_cast<int>(64 * cat(1)->getScale() * cat(1)->baseScale));
    EXPECT_FLOAT_EQ(cat(2)->getPositionX(), 150 + 0.05f * bw);
    EXPECT_FLOAT_EQ(cat(2)->getPositionY(), 150);
    EXPECT_EQ(cat(3)->getPosition(), engine::Vec2(300, 390)) << "far away";
    // This cat right of the other, riding an item: left and up by 5 × scale.
    cat(1)->riddenItem = 4;
    cat(1)->setPosition(152, 150);
    cat(2)->setPosition(150, 150);
    // Cat 2 is now the one on the left, so it goes to 150 - 3.2 = 146.8, and riding lifts it to
    // 155. The call moves the others, not the cat it is given.
    yard_->life().keepApart(1);
    const float bw2 = static_cast<float>(static_cast<int>(64 * cat(1)->getScale() * cat(1)->baseScale));
    EXPECT_FLOAT_EQ(cat(2)->getPositionX(), 150 - 0.05f * bw2);
    EXPECT_FLOAT_EQ(cat(2)->getPositionY(), 150 + 5 * cat(2)->baseScale);
    // An eating cat is never pushed.
    cat(2)->setPosition(152, 150);
    cat(2)->eating = true;
    yard_->life().keepApart(1);
    // At 2 points apart the cats still overlap, so eating is what holds cat 2 in place.
    EXPECT_EQ(cat(2)->getPosition(), engine::Vec2(152, 150));
}

TEST_F(CatsStates, RandomSpotsStayOnTheGridAndUseTheExtension) {
    std::set<float> xs, ys;
    // With nine values on each axis, 2000 spots make a missing one practically impossible, so the
    // sets can be compared exactly.
    for (int i = 0; i < 2000; ++i) {
        const engine::Vec2 p = yard_->life().randomSpot();
        xs.insert(p.x);
        ys.insert(p.y);
    }
    EXPECT_EQ(xs, (std::set<float>{30, 60, 90, 120, 150, 180, 210, 240, 270}));
    EXPECT_EQ(ys, (std::set<float>{120, 150, 180, 210, 240, 270, 300, 330, 360}));
    yard_->context().geometry().extensionOwned = true;
    xs.clear();
    for (int i = 0; i < 4000; ++i) xs.insert(yard_->life().randomSpot().x);
    // The extension adds nine columns, 330 to 570, to the nine from 30 to 270; 300, between the
    // two rooms' grids, is left out.
    EXPECT_EQ(xs.size(), 18u);
    EXPECT_TRUE(xs.count(330) && xs.count(570) && !xs.count(300));
}

TEST_F(CatsStates, RunawayEndsWalkingAfterTwoSeconds) {
    Cat* k = cat(1);
    // Set by hand because the test is about how the run ends, not how it is chosen.
    k->running = true;
    yard_->life().runaway(1);
    // 1.9 s and then 0.2 s more bracket the two second limit from both sides.
    seconds(1.9);
    EXPECT_TRUE(k->running);
    seconds(0.2);
    EXPECT_FALSE(k->running);
}

TEST_F(CatsStates, CatTickWandersOnlyFreeCats) {
    cat(1)->eating = true;
    cat(2)->playing = true;
    const engine::Vec2 a = cat(1)->getPosition(), b = cat(2)->getPosition();
    // The timer is stopped in SetUp, so the ticks are given by hand.
    for (int i = 0; i < 20; ++i) yard_->catUpdate(0.5f);
    EXPECT_EQ(cat(1)->getPosition(), a) << "engaged cats take no wander steps";
    EXPECT_EQ(cat(2)->getPosition(), b);
    EXPECT_NE(cat(3)->getPosition(), engine::Vec2(240, 200)) << "the free cat wandered";
}

TEST_F(CatsStates, BowlsAndItemsTakeScaleAndDepthByHeight) {
    auto* yard = yardNode();
    auto* bowl = engine::Sprite::create();
    bowl->setPosition(100, 150.5f);
    // Added at depth 8, a value the height would not give, so that 65 can only come from the
    // adjustment.
    yard->addChild(bowl, 8, GameLayer::kFoodBase + 1);
    yard_->objects().foodScaleAdjust(GameLayer::kFoodBase + 1);
    EXPECT_NEAR(bowl->getScale(), 0.995f, 1e-5);
    EXPECT_EQ(bowl->getLocalZOrder(), 65);
    EXPECT_EQ(yard_->objects().objectStep(GameLayer::kFoodBase + 1).depth, 65);

    auto* item = engine::Sprite::create();
    item->setPosition(100, 317);
    yard->addChild(item, 9, GameLayer::kItemBase + 2);
    // Reordering uses the step that scaleAdjust measured, so without a measurement it leaves the
    // item alone. Call scaleAdjust first; height 317 then gives scale 0.78 and depth 34.
    yard_->objects().scaleZorderAdjust(GameLayer::kItemBase + 2);
    EXPECT_EQ(item->getLocalZOrder(), 9) << "never measured: stays";
    yard_->objects().scaleAdjust(GameLayer::kItemBase + 2);
    EXPECT_NEAR(item->getScale(), 0.78f, 1e-5);
    EXPECT_EQ(item->getLocalZOrder(), 9) << "scaleAdjust does not reorder";
    yard_->objects().scaleZorderAdjust(GameLayer::kItemBase + 2);
    EXPECT_EQ(item->getLocalZOrder(), 34);
    yard_->objects().foodScaleAdjust(12345);  // missing: nothing

    // A real bowl keeps the step in its own fields, and one a cat eats from keeps its place.
    addFrames({{"itemB_01.png", {40, 30}}});
    Food* food = Food::create(1);
    ASSERT_NE(food, nullptr);
    food->setPosition(100, 251);
    yard->addChild(food, 8, GameLayer::kFoodBase + 2);
    yard_->objects().foodScaleAdjust(GameLayer::kFoodBase + 2);
    EXPECT_NEAR(food->scale, 0.89f, 1e-5);
    EXPECT_EQ(food->depth, 45);
    EXPECT_EQ(food->getLocalZOrder(), 45);
    // From here the bowl must keep depth 45 even though y 150 would give 66, so that its place in
    // the drawing order does not jump while a cat eats from it.
    food->eating = true;
    food->eater = 1;
    food->setPosition(100, 150);
    yard_->objects().foodScaleAdjust(GameLayer::kFoodBase + 2);
    EXPECT_NEAR(food->getScale(), 1.0f, 1e-5) << "the scale still follows the height";
    EXPECT_EQ(food->getLocalZOrder(), 45);
}

} // namespace

namespace {

TEST_F(CatsFixture, FacilitiesAppliedAgainKeepTheExtensionAndRebuildTheScenery) {
    addFrames({{"door2_02.png", {54, 110}}, {"window02.png", {80, 70}}, {"tv2.png", {60, 50}}});
    // A small facility list with rows parted by carriage returns after a heading row. The test
    // uses number 5 as the extension, 6 as a background and 2 as a television.
    ASSERT_GT(Util::importCatalogueText(catalogue::Catalogue::Facility,
                                        "h\r1,,tv1,100,0,a\r2,,tv2,100,0,a\r3,,tv3,100,0,a\r4,,tv4,100,0,a\r"
                                        "5,,ext,100,0,a\r6,,bg1,100,0,a\r7,,bg2,100,0,a"),
              0);
    // Owned before the yard opens, so the twelve food slots are there from the start and the later
    // update has something to preserve.
    Util::updateFacility(5, true, false);
    openYard();
    EXPECT_EQ(yard_->context().geometry().foodSlotCount, 12);
    // A new background and television bought in the facility shop.
    Util::updateFacility(6, true, true);  // background set 2
    Util::updateFacility(2, true, true);
    // This mark tells the open yard to apply the facilities again; the next frame does so and
    // clears it.
    keys::set(keys::isFacilityUpdate, true);
    keys::flush();
    stepFrames(1);
    EXPECT_FALSE(keys::get(keys::isFacilityUpdate));
    EXPECT_EQ(yard_->context().geometry().foodSlotCount, 12);
    EXPECT_FLOAT_EQ(yard_->context().geometry().rightmostX, 600);
    EXPECT_EQ(yard_->context().geometry().tvModel, 2);
    EXPECT_EQ(dynamic_cast<engine::Sprite*>(yardNode())->getPictureName(), "bg02.png");
    // Looking up a tag gives one match even when two nodes carry it, so the children are counted
    // to find a leftover door.
    int doors = 0;
    for (const auto& child : yardNode()->getChildren())
        if (child->getTag() == GameLayer::kSlidingDoor) ++doors;
    EXPECT_EQ(doors, 1) << "the old scenery was replaced, not doubled";
    auto* door = dynamic_cast<engine::Sprite*>(yardNode()->getChildByTag(GameLayer::kSlidingDoor));
    ASSERT_NE(door, nullptr);
    EXPECT_EQ(door->getPictureName(), "door2_02.png");
    EXPECT_FLOAT_EQ(door->getPositionX(), 169.75f);
}

} // namespace

namespace {

TEST_F(CatsFixture, FiveCatsLeftAloneForTwoMinutesStayOnTheFloor) {
    addCatFrames({1, 2, 3, 4, 5});
    addCatRecords({1, 2, 3, 4, 5});
    keys::set(keys::isGradeA, true);
    keys::set(keys::isGradeB, true);
    openYard();
    for (int t = 1; t <= 5; ++t) yard_->life().statusChange(t, 1);  // all awake: they wander, rest, run
    int engagedSeen = 0;
    for (int second = 0; second < 120; ++second) {
        // Positions are sampled once a second, after 60 frames, not at each frame.
        stepFrames(60);
        for (int t = 1; t <= 5; ++t) {
            Cat* c = cat(t);
            ASSERT_NE(c, nullptr);
            const engine::Vec2 p = c->getPosition();
            // A run heads for a random spot, which may lie just off the floor
            // (x 30, y 120); the floor clamp takes the cat back when it stops.
            // A later cat's push may move one by up to 5 % of a cat's width
            // after its own clamp in the same frame.
            const float m = 4, left = c->running ? 30 : 50, bottom = c->running ? 120 : 150;
            // The push allowance fits the margin: 5 % of a 64 point cat is 3.2, under 4. A cat
            // that is not running may thus be found from x 46 to 304 and y 146 to 404.
            EXPECT_TRUE(p.x >= left - m && p.x <= 300 + m && p.y >= bottom - m && p.y <= 400 + m)
                << t << " at " << p.x << "," << p.y;
            // The smallest perspective scale is 0.64, so 0.5 leaves room for breathing yet catches
            // a collapsed scale.
            EXPECT_GT(c->getScale(), 0.5f) << t;
            engagedSeen += c->isEngaged() ? 1 : 0;
        }
    }
    // Without any engaged cat the run would have tested wandering alone. The count goes up once
    // per engaged cat and second, to at most 600.
    EXPECT_GT(engagedSeen, 0) << "some rest, sleep or run happened";
}

} // namespace
