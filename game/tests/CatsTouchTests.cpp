// Touches on the yard: routing, strokes and lifts, the sliding door, panning.
#include <gtest/gtest.h>

#include "CatsFixture.h"
#include "yard/Food.h"
#include "yard/Item.h"

namespace {

// Presses, moves and releases a finger at yard coordinates and reads the result from the cats'
// flags, the shared gesture state, the door and the yard node's x. The setup adds frames and
// records before the yard opens and places the two cats afterwards, 100 points apart in both
// directions, so that a press on one does not meet the other. The last test takes the plain
// fixture, because its bowls and items have to be added before the yard opens.
class CatsTouch : public CatsFixture {
protected:
    void SetUp() override {
        CatsFixture::SetUp();
        addCatFrames({1, 2});
        addCatRecords({1, 2});
        openYard();
        yard_->unschedule("catUpdate");  // cats stay where the test puts them
        freeCatAt(1, {160, 200});
        freeCatAt(2, {260, 300});
    }
    engine::Node* door() { return yardNode()->getChildByTag(GameLayer::kSlidingDoor); }
};

TEST_F(CatsTouch, TheLowerTagIsTouchedAndTouchesEndReset) {
    cat(2)->setPosition(160, 200);  // exactly on top of the first one
    press({160, 200});
    EXPECT_TRUE(cat(1)->selected);
    EXPECT_FALSE(cat(2)->selected) << "later cats are not tested";
    EXPECT_TRUE(yard_->context().gesture().objectTouched);
    EXPECT_FALSE(yard_->context().gesture().released);
    EXPECT_EQ(yard_->context().gesture().startX, 160);
    release({160, 200});
    EXPECT_TRUE(yard_->context().gesture().released);
    EXPECT_FALSE(yard_->context().gesture().objectTouched);
    EXPECT_EQ(yard_->context().gesture().startX, 0);
    EXPECT_FALSE(cat(1)->touched);
}

// Five frames end before the 0.3 s mark and twenty end after it, so the first two cases differ
// only in whether the finger is still down when the mark passes. The other two repeat the quick
// tap with one obstacle each.
TEST_F(CatsTouch, AQuickTapOpensTheStatusPopupOnlyWhenReleasedAndFree) {
    struct Case { int holdFrames; bool busy; bool leaving; bool opens; const char* what; };
    const Case cases[] = {
        {5, false, false, true, "released within 0.3 s"},
        {20, false, false, false, "still down after 0.3 s"},
        {5, true, false, false, "a menu popup is open"},
        {5, false, true, false, "the cat is leaving"},
    };
    for (const Case& c : cases) {
        yard_->context().setPopupBusy(c.busy);
        cat(1)->leaving = c.leaving;
        press({160, 200});
        stepFrames(c.holdFrames);
        release({160, 200});
        // Carries even the shortest hold past 0.3 s; checked right after the release, the popup of
        // the first case would not be there yet.
        seconds(0.4);
        EXPECT_EQ(yard_->getChildByTag(GameLayer::kStatusPopup) != nullptr, c.opens) << c.what;
        // A popup left over from one case would make the next one, which expects none, fail.
        yard_->removeChildByTag(GameLayer::kStatusPopup);
        cat(1)->leaving = false;
        cat(1)->selected = false;
    }
}

TEST_F(CatsTouch, AnEatingCatIsSelectedButCannotBeStroked) {
    cat(1)->eating = true;
    press({160, 200});
    EXPECT_TRUE(cat(1)->selected);
    EXPECT_FALSE(cat(1)->touched);
    // The same kind of sideways move strokes a cat that is free, so the flag staying false is due
    // to the eating.
    move({175, 201});
    EXPECT_FALSE(cat(1)->stroked);
}

TEST_F(CatsTouch, ASidewaysRubStartsAStrokeFacingTheRub) {
    struct Case { float toX; bool stroked; bool flipped; float catX; };
    // The cat ends 25 points beyond the finger on the side it moved to: 172 + 25 = 197 and 148 -
    // 25 = 123. Two points sideways are too few to start a stroke, twelve are enough. The finger
    // rises by only one point, which keeps the move from counting as a lift.
    for (Case c : {Case{162, false, false, 160}, Case{172, true, true, 197}, Case{148, true, false, 123}}) {
        // A stroke shifts the cat, so each case puts it back under the point that is pressed.
        cat(1)->setPosition(160, 200);
        press({160, 200});
        move({c.toX, 201});
        EXPECT_EQ(cat(1)->stroked, c.stroked) << c.toX;
        if (c.stroked) {
            EXPECT_EQ(cat(1)->isFlippedX(), c.flipped) << c.toX;
            EXPECT_FLOAT_EQ(cat(1)->getPositionX(), c.catX) << c.toX;
            EXPECT_FLOAT_EQ(cat(1)->strokeTimer, 3.0f - 0.01f) << "one frame counted";
            EXPECT_FALSE(cat(1)->selected) << "no status popup after a stroke";
        }
        release({c.toX, 201});
        yard_->life().statusChange(1, 8);
    }
}

TEST_F(CatsTouch, ARunningOrLeavingCatIsNotStroked) {
    // Runs the same rub once per flag through a pointer to member; each pass clears its flag
    // again, so the second pass tests leaving alone.
    for (bool Cat::*flag : {&Cat::running, &Cat::leaving}) {
        cat(1)->*flag = true;
        press({160, 200});
        move({175, 201});
        EXPECT_FALSE(cat(1)->stroked);
        EXPECT_FALSE(cat(1)->selected);
        release({175, 201});
        cat(1)->*flag = false;
        cat(1)->setPosition(160, 200);
    }
}

TEST_F(CatsTouch, AnUpwardDragLiftsTheCatUnderTheFinger) {
    press({160, 200});
    move({161, 203});
    EXPECT_FALSE(cat(1)->lifted) << "less than 5 points up";
    move({161, 230});
    ASSERT_TRUE(cat(1)->lifted);
    EXPECT_EQ(cat(1)->getPosition(), engine::Vec2(136, 208)) << "25 left of and 22 below the finger";
    stepFrames(1);
    EXPECT_EQ(cat(1)->getPictureName(), "cat001_14.png");
    // The offset stays the same during the drag: 200 - 25 = 175 and 330 - 22 = 308.
    move({200, 330});
    EXPECT_EQ(cat(1)->getPosition(), engine::Vec2(175, 308)) << "not clamped while lifted";
    release({200, 330});
    EXPECT_FALSE(cat(1)->lifted);
    EXPECT_FLOAT_EQ(cat(1)->getScale(), cat(1)->baseScale);
}

TEST_F(CatsTouch, TheDoorFollowsTheFingerWithinItsRails) {
    auto* d = door();
    ASSERT_NE(d, nullptr);
    EXPECT_FLOAT_EQ(d->getPositionX(), 169.75f);
    press({170, 470});
    EXPECT_TRUE(yard_->door().held());
    // The door takes the finger's x, held between 118.75 and 169.75: 60 and 300 lie outside and
    // end at the limits, 150 lies inside and is used as it is.
    move({60, 470});
    EXPECT_FLOAT_EQ(d->getPositionX(), 118.75f);
    move({300, 470});
    EXPECT_FLOAT_EQ(d->getPositionX(), 169.75f);
    move({150, 470});
    EXPECT_FLOAT_EQ(d->getPositionX(), 150);
    release({150, 470});
    EXPECT_FALSE(yard_->door().held());
    seconds(0.35);
    EXPECT_FLOAT_EQ(d->getPositionX(), 169.75f) << "nobody waiting: it slides shut";
}

TEST_F(CatsTouch, WithSomeoneWaitingTheDoorOpensBelowTheThresholdOnly) {
    auto* d = door();
    keys::set(keys::lastArrival, Util::futureText(-3600));  // not the first cat: no lesson page
    ASSERT_TRUE(yard_->arrivals().call(1));
    yardNode()->removeChildByTag(GameLayer::kDoorCat);  // without a silhouette nobody actually comes in
    press({170, 470});
    move({157.5f, 470});
    release({157.5f, 470});
    // Longer than the 2 s after which an opened door shuts, so a door that had opened and closed
    // again would show up here as 169.75.
    seconds(3);
    EXPECT_FLOAT_EQ(d->getPositionX(), 157.5f) << "157 or more: it stays where it was let go";

    press({157, 470});
    move({156, 470});
    release({156, 470});
    seconds(0.35);
    EXPECT_FLOAT_EQ(d->getPositionX(), 118.75f) << "wide open";
    // 0.35 + 1.5 = 1.85 s after the release the door is still open; the further 0.5 s makes 2.35
    // s, enough for the 2 s wait and the slide back.
    seconds(1.5);
    EXPECT_FLOAT_EQ(d->getPositionX(), 118.75f);
    seconds(0.5);
    EXPECT_FLOAT_EQ(d->getPositionX(), 169.75f) << "shut again 2 s after the release";
}

TEST_F(CatsTouch, EmptyGroundPansOnlyWithTheExtension) {
    auto* yard = yardNode();
    press({100, 100});
    move({60, 100});
    release({60, 100});
    EXPECT_FLOAT_EQ(yard->getPositionX(), 320) << "no extension: nothing moves";

    yard_->context().geometry().extensionOwned = true;
    // Zero marks that no pan has happened yet; the next press replaces it with the starting value
    // of 160.
    yard_->context().gesture().panOffset = 0;
    press({100, 100});
    EXPECT_FLOAT_EQ(yard_->context().gesture().panOffset, 160) << "the first pan starts from 160";
    move({90, 100});
    // The offset of 160 plus the finger's x of 90, so a drag of 10 points takes the yard from 320
    // to 250.
    EXPECT_FLOAT_EQ(yard->getPositionX(), 250);
    release({90, 100});
    EXPECT_FLOAT_EQ(yard_->context().gesture().panOffset, 90);
    press({200, 100});
    // The yard's x stays between 0 and 320, and the two long drags run past either end.
    move({300, 100});
    EXPECT_FLOAT_EQ(yard->getPositionX(), 320) << "clamped";
    move({-200, 100});
    EXPECT_FLOAT_EQ(yard->getPositionX(), 0);
    release({-200, 100});
}

// Uses the points and the rub that select cat 1, stroke it and grab the door in the tests above,
// so each false below comes from the lock.
TEST_F(CatsTouch, TouchLockIgnoresEverything) {
    yard_->context().setTouchLock(true);
    press({160, 200});
    move({175, 201});
    release({175, 201});
    press({170, 470});
    EXPECT_FALSE(cat(1)->selected);
    EXPECT_FALSE(cat(1)->stroked);
    // Checked before the release, since letting go clears the hold anyway.
    EXPECT_FALSE(yard_->door().held());
    release({170, 470});
}

TEST_F(CatsFixture, TouchesGoToCatsThenBowlsThenItemsThenThePan) {
    addCatFrames({1});
    addFrames({{"itemB_01.png", {40, 30}}, {"itemC_01.png", {40, 40}}});
    addCatRecords({1});
    Util::addBowl(1, 160, 200);  // under the cat
    Util::addBowl(1, 60, 300);   // over an item
    Util::addPlacedItem(1, 60, 300);
    Util::addPlacedItem(1, 250, 160);  // alone
    openYard();
    yard_->unschedule("catUpdate");
    yard_->unschedule("objectUpdate");
    freeCatAt(1, {160, 200});
    // Tags count up from the base in the order the objects were added, so the base is the bowl
    // under the cat and base + 1 the bowl over the item.
    auto* bowlUnderCat = dynamic_cast<Food*>(yardNode()->getChildByTag(GameLayer::kFoodBase));
    auto* bowlOverItem = dynamic_cast<Food*>(yardNode()->getChildByTag(GameLayer::kFoodBase + 1));
    auto* itemUnderBowl = dynamic_cast<Item*>(yardNode()->getChildByTag(GameLayer::kItemBase));
    auto* item = dynamic_cast<Item*>(yardNode()->getChildByTag(GameLayer::kItemBase + 1));
    ASSERT_TRUE(bowlUnderCat && bowlOverItem && itemUnderBowl && item);

    press({160, 200});
    EXPECT_TRUE(cat(1)->selected);
    EXPECT_FALSE(bowlUnderCat->grabbed) << "a cat is tested first";
    release({160, 200});

    press({60, 300});
    EXPECT_TRUE(bowlOverItem->grabbed);
    EXPECT_FALSE(itemUnderBowl->grabbed) << "bowls before items";
    release({60, 300});
    yard_->removeChildByTag(GameLayer::kModal);  // the discard question of the tapped bowl

    // A press that starts a pan turns 0 into 160, so an offset still at 0 shows that the item took
    // the touch.
    yard_->context().gesture().panOffset = 0;
    press({250, 160});
    EXPECT_TRUE(item->grabbed);
    EXPECT_EQ(yard_->context().gesture().panOffset, 0) << "an object was hit: no pan";
    release({250, 160});

    // The offset is set although this test never grants the extension.
    press({20, 100});
    EXPECT_EQ(yard_->context().gesture().panOffset, 160) << "nothing hit: a pan starts";
    release({20, 100});
}

} // namespace
