// Bowls and items on the floor: placing, the discard popup and dragging,
// keeping them on the floor, nudging, item tags.
#include <gtest/gtest.h>

#include "LifeFixture.h"
#include "engine/Menu.h"

namespace {

// Most cases here store a row, raise its "new" flag and step a frame, because the yard picks up
// purchases from those flags. They then check the node on the floor and the stored row separately,
// since either could be right while the other is stale.
class LifeObjects : public LifeFixture {
protected:
    // Walks from the yard to the modal, to its menu (tag 480) and to the button, and gives null if
    // a level is absent, so callers must assert before activating. The "no" button carries
    // kDiscardPanel as its tag, the "yes" button the bowl's row number plus 460.
    engine::MenuItem* discardButton(int tag) {
        auto* modal = yard_->getChildByTag(GameLayer::kModal);
        auto* menu = modal ? modal->getChildByTag(480) : nullptr;
        return menu ? menu->getChildByTag<engine::MenuItem>(tag) : nullptr;
    }
};

// Three bowls take slots 0, 1 and 2. Throwing away the first must free its slot and its tag as
// well as its stored row, so that the fourth bowl reuses slot 0 instead of opening a new one.
TEST_F(LifeObjects, ADiscardedSlotIsTakenByTheNextBowl) {
    openYard();
    Food* b0 = placeBowl(1, {100, 200});
    placeBowl(2, {150, 200});
    placeBowl(3, {200, 200});
    ASSERT_NE(b0, nullptr);
    EXPECT_EQ(b0->getTag(), GameLayer::kFoodBase);
    EXPECT_EQ(bowl(1)->getPictureName(), "itemB_02_2.png") << "types 2 and 8 show their second look";
    // The row number is copied while the bowl still stands, so nothing has to read b0 after "yes"
    // has emptied its slot.
    const int no = b0->no;
    yard_->objects().closeDiscardQuestion(no);
    auto* no_ = discardButton(GameLayer::kDiscardPanel);
    ASSERT_NE(no_, nullptr);
    no_->activate();  // "no": the popup goes, the bowl stays
    EXPECT_EQ(yard_->getChildByTag(GameLayer::kModal), nullptr);
    EXPECT_NE(bowl(0), nullptr);
    // The question has to be asked again because answering "no" removed the whole popup along with
    // its buttons.
    yard_->objects().closeDiscardQuestion(no);
    auto* yes = discardButton(no + 460);
    ASSERT_NE(yes, nullptr);
    EXPECT_EQ(yard_->getChildByTag(GameLayer::kModal)->getLocalZOrder(), 994);
    yes->activate();
    EXPECT_EQ(bowl(0), nullptr);
    EXPECT_EQ(yard_->getChildByTag(GameLayer::kModal), nullptr);
    EXPECT_EQ(Util::placedBowls().size(), 2u);

    Food* fresh = placeBowl(4, {0, 0});
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(fresh->getTag(), GameLayer::kFoodBase) << "the freed slot 0";
    // Two bowls were left, so a count of 3 shows the slot list did not grow past its earlier size.
    EXPECT_EQ(yard_->objects().bowlSlots().size(), 3u);
}

// Five points is the last distance that still counts as a tap: dx 5 asks, dx 6 does not. The bowl
// follows the finger in both cases, so the limit governs the popup only, not the drag.
TEST_F(LifeObjects, TheDiscardPopupOpensUnlessTheFingerMovesMoreThanFivePoints) {
    openYard();
    placeBowl(1, {160, 250});
    struct Case { float dx; bool popup; };
    for (Case c : {Case{0, true}, Case{5, true}, Case{6, false}}) {
        SCOPED_TRACE(c.dx);
        Food* b = bowl(0);
        // The case before left the bowl at its dropped place, for example x 165, so it is put back
        // under the finger before each press.
        b->setPosition(160, 250);
        press({160, 250});
        EXPECT_TRUE(b->grabbed);
        if (c.dx != 0) move({160 + c.dx, 250});
        release({160 + c.dx, 250});  // lifting does not cancel the pending popup
        // The popup is pending after the release and opens only some frames later, so an immediate
        // check would find nothing in any case.
        stepFrames(6);
        EXPECT_EQ(yard_->getChildByTag(GameLayer::kModal) != nullptr, c.popup);
        EXPECT_FLOAT_EQ(b->getPositionX(), 160 + c.dx) << "the bowl followed the finger";
        EXPECT_EQ(Util::placedBowls()[0][2], static_cast<int>(160 + c.dx)) << "stored on release";
        EXPECT_FALSE(b->grabbed);
        EXPECT_TRUE(b->ready);
        // A popup left open would make the next case's check true before its own press had any
        // effect.
        yard_->removeChildByTag(GameLayer::kModal);
    }
    // A bowl a cat eats from neither moves nor asks to be thrown away.
    bowl(0)->eating = true;
    // The last case dropped the bowl at 160 + 6 = 166, so the press really hits it and only the
    // eating flag can hold it still.
    press({166, 250});
    move({200, 250});
    EXPECT_FLOAT_EQ(bowl(0)->getPositionX(), 166);
    release({200, 250});
    // Asking directly, without a press, shows that the question itself refuses a bowl in use, not
    // just the touch handling.
    yard_->objects().closeDiscardQuestion(bowl(0)->no);
    EXPECT_EQ(yard_->getChildByTag(GameLayer::kModal), nullptr);
}

// Whatever the press lasted, a bowl that was carried is not asked about;
// one pressed and let go where it was is.
TEST_F(LifeObjects, OnlyAPressThatDidNotMoveAsksToThrowTheBowlAway) {
    openYard();
    placeBowl(1, {160, 250});
    struct Case { int holdFrames; float dx; bool asks; };
    for (Case c : {Case{20, 40, false}, Case{60, 0, true}, Case{1, 0, true}}) {
        SCOPED_TRACE(c.holdFrames);
        bowl(0)->setPosition(160, 250);
        press({160, 250});
        // The first case holds for 20 frames before moving, so a popup already opened by the long
        // press would still be caught by the check after the move.
        stepFrames(c.holdFrames);
        if (c.dx != 0) {
            move({160 + c.dx, 250});
            EXPECT_EQ(yard_->getChildByTag(GameLayer::kModal), nullptr) << "nothing asked while carried";
        }
        release({160 + c.dx, 250});
        stepFrames(6);
        EXPECT_EQ(yard_->getChildByTag(GameLayer::kModal) != nullptr, c.asks);
        yard_->removeChildByTag(GameLayer::kModal);
    }
}

// Things bought come to the middle of the view; when something already
// stands there, to the nearest spot where they cover nothing.
TEST_F(LifeObjects, ANewBowlOrItemGoesToTheNearestFreeSpot) {
    openYard();
    // Unlike placeBowl this sets no position and does not make the bowl ready, so the spot is the
    // one the yard chooses for a row stored at (0, 0).
    auto buyBowl = [&](int type) {
        Util::addBowl(type, 0, 0);
        keys::set(keys::isNewFood, true);
        stepFrames(1);
    };
    auto buyItem = [&](int type) {
        Util::addPlacedItem(type, 0, 0);
        keys::set(keys::isFirstItem, true);
        keys::set(keys::isNewItem, true);
        stepFrames(1);
    };
    buyBowl(1);
    const engine::Vec2 middle(160, 284);
    EXPECT_EQ(bowl(0)->getPosition(), middle) << "the first goes to the middle";
    buyBowl(2);
    buyBowl(3);
    buyItem(21);
    // Listed in order of purchase; comparing each thing with the ones before it covers every pair
    // once.
    std::vector<engine::Node*> placed{bowl(0), bowl(1), bowl(2), item(0)};
    for (std::size_t i = 0; i < placed.size(); ++i) {
        ASSERT_NE(placed[i], nullptr) << i;
        EXPECT_LT(placed[i]->getPosition().distance(middle), 120) << i << ": near the middle";
        for (std::size_t j = 0; j < i; ++j)
            EXPECT_FALSE(placed[i]->getBoundingBox().intersectsRect(placed[j]->getBoundingBox())) << i << " covers " << j;
    }
    const auto rows = Util::placedBowls();
    ASSERT_EQ(rows.size(), 3u);
    // Rows hold whole numbers, x in column 2 and y in column 3, so the node's position is cut to
    // an int before comparing.
    EXPECT_EQ(rows[1][2], static_cast<int>(bowl(1)->getPositionX())) << "the spot is stored";
    EXPECT_EQ(rows[1][3], static_cast<int>(bowl(1)->getPositionY()));

    // The test moves the node alone and does not write the bowl's row; the next purchase must
    // still find the middle empty.
    bowl(0)->setPosition(60, 200);  // the middle is free again
    buyBowl(4);
    EXPECT_EQ(bowl(3)->getPosition(), middle);
}

// Positions are set straight onto the nodes, past the bounds, and corrected within the next six
// frames. For a bowl the bounds seen here are y 400 at the top and x 50 at the left.
TEST_F(LifeObjects, ObjectsAreKeptOnTheFloor) {
    openYard();
    Food* b = placeBowl(1, {160, 450});
    stepFrames(6);
    EXPECT_FLOAT_EQ(b->getPositionY(), 400);
    b->setPosition(20, 200);
    stepFrames(6);
    EXPECT_FLOAT_EQ(b->getPositionX(), 50);
    // Items by their size: a 120 × 90 item is kept with its centre at the bound.
    Item* wide = placeItem(36, {160, 160});
    stepFrames(6);
    EXPECT_FLOAT_EQ(wide->getPositionY(), 150);
    // The 120 × 90 item gets narrower bounds than the bowl: the top falls from 400 to 400 − 50 =
    // 350, and the left edge goes from 50 to 50 + 14 = 64.
    wide->setPosition(160, 380);
    stepFrames(6);
    EXPECT_FLOAT_EQ(wide->getPositionY(), 350) << "top: highest y − 50";
    wide->setPosition(10, 250);
    stepFrames(6);
    EXPECT_FLOAT_EQ(wide->getPositionX(), 64) << "left: leftmost x + 14 for wide items";
    Item* tall = placeItem(35, {160, 380});  // 110 × 180
    stepFrames(6);
    EXPECT_FLOAT_EQ(tall->getPositionY(), 345) << "top: highest y − 55 for tall items";
    // The moving flag exempts an item from the bounds, so even y 600 stays while it is set. Toys
    // that run by themselves depend on this to finish their path.
    tall->moving = true;
    tall->setPosition(160, 600);
    stepFrames(6);
    EXPECT_FLOAT_EQ(tall->getPositionY(), 600) << "a moving item is not clamped";
}

TEST_F(LifeObjects, ADroppedItemNudgesSmallItemsAside) {
    openYard();
    Item* a = placeItem(2, {150, 250});
    Item* b = placeItem(3, {160, 250});
    Item* big = placeItem(36, {175, 250});  // 120 × 90: small enough to be pushed
    big->busy = true;                        // a busy item is never pushed
    const float bigX = big->getPositionX();
    // The tag names the dropped item; the others give way to it. Item a at 150 lies left of b at
    // 160 and so must end below 150.
    yard_->objects().keepItemsApart(b->getTag());
    EXPECT_LT(a->getPositionX(), 150) << "a lies left of b: pushed left";
    EXPECT_FLOAT_EQ(big->getPositionX(), bigX);
    // The tower is not busy, so here its height of 180 alone must keep it in place.
    Item* tower = placeItem(35, {150, 250});
    const float towerX = tower->getPositionX();
    yard_->objects().keepItemsApart(b->getTag());
    EXPECT_FLOAT_EQ(tower->getPositionX(), towerX) << "items higher than 100 are never pushed";
}

TEST_F(LifeObjects, ItemsBeyondEightyGetTagsThatMeetNothing) {
    // Rows are stored before the yard is built, so they are loaded with it and need no "new"
    // flags. The types repeat from 1 to 30.
    for (int i = 0; i < 85; ++i) Util::addPlacedItem(1 + i % 30, 100, 200);
    openYard();
    ASSERT_EQ(yard_->objects().itemCount(), 85);
    // The first eighty items end at tag 10099; from index 80 on, tags start again at
    // kLateItemBase. The range from 10110 to 19999 must stay free of items.
    EXPECT_EQ(GameLayer::itemTag(79), 10099);
    EXPECT_EQ(GameLayer::itemTag(80), GameLayer::kLateItemBase);
    for (int k = 0; k < 85; ++k) {
        const int tag = GameLayer::itemTag(k);
        EXPECT_TRUE(tag < 10110 || tag >= 20000) << k;
        ASSERT_NE(item(k), nullptr) << k;
    }
    EXPECT_EQ(yardNode()->getChildByTag(10110), nullptr);
    // Lookup by row number must also reach an item whose tag lies in the late range, here the last
    // one, index 84.
    EXPECT_EQ(yard_->objects().itemByNo(item(84)->no), item(84));
}

TEST_F(LifeObjects, NewRowsMissingOrUnknownFoodsDoNothing) {
    openYard();
    keys::set(keys::isNewFood, true);
    keys::set(keys::isNewItem, true);
    keys::set(keys::isFirstItem, true);
    stepFrames(1);  // no rows: only the flags are cleared
    EXPECT_FALSE(keys::get(keys::isNewFood));
    EXPECT_FALSE(keys::get(keys::isNewItem));
    EXPECT_TRUE(yard_->objects().bowlSlots().empty());
    EXPECT_EQ(yard_->objects().itemCount(), 0);
    Food* b = placeBowl(1, {160, 250});
    // The fixture's foods end at 12, so type 99 has no row to build a question from and no popup
    // may appear.
    b->type = 99;  // no catalogue row
    yard_->objects().closeDiscardQuestion(b->no);
    EXPECT_EQ(yard_->getChildByTag(GameLayer::kModal), nullptr);
}

TEST_F(LifeObjects, ItemsAreGrabbedDraggedAndStored) {
    openYard();
    Item* it = placeItem(21, {160, 250});
    it->moving = true;
    // The roll is started as in play, so the press has to end a motion under way and not just
    // clear a flag.
    it->itemAnimationStart(it->no, 21);
    press({160, 250});
    EXPECT_TRUE(it->grabbed);
    EXPECT_FALSE(it->moving) << "a rolling ball stops in the hand";
    move({200, 260});
    EXPECT_TRUE(yard_->context().gesture().itemDragged);
    EXPECT_EQ(it->getPosition(), engine::Vec2(200, 260));
    release({200, 260});
    EXPECT_FALSE(yard_->context().gesture().itemDragged);
    const auto rows = Util::placedItems();
    // The columns are row number, type, x, y and a final 1. The yard keeps its own list of these
    // rows, which must agree with the stored one after the drop.
    EXPECT_EQ(rows[0], (Util::IntRow{it->no, 21, 200, 260, 1}));
    EXPECT_EQ(yard_->objects().items()[0], rows[0]);
}

} // namespace

namespace {

// Each row reaches the yard twice, once when it is loaded and once through the flags. The second
// pass must only choose a place for the existing node; building again would leave two bowls for
// one row.
TEST_F(LifeObjects, ARowBoughtBeforeTheYardWasBuiltIsPlacedOnce) {
    Util::addBowl(2, 0, 0);
    Util::addPlacedItem(4, 0, 0);
    keys::set(keys::isNewFood, true);
    keys::set(keys::isNewItem, true);
    keys::set(keys::isFirstItem, true);
    openYard();  // loads both rows, then the flags place them
    stepFrames(1);
    ASSERT_EQ(yard_->objects().bowlSlots().size(), 1u);
    ASSERT_EQ(yard_->objects().itemCount(), 1);
    EXPECT_EQ(bowl(1), nullptr) << "no second bowl for the same row";
    EXPECT_EQ(bowl(0)->getPosition(), engine::Vec2(160, 284));
    EXPECT_FALSE(item(0)->getBoundingBox().intersectsRect(bowl(0)->getBoundingBox())) << "the item beside the bowl";
    EXPECT_EQ(Util::placedBowls()[0][2], 160);
    int bowls = 0;
    // Counting the Food nodes under the yard also finds a duplicate that never got a slot, which
    // the slot checks above would miss.
    for (const auto& c : yardNode()->getChildren()) bowls += dynamic_cast<Food*>(c.get()) ? 1 : 0;
    EXPECT_EQ(bowls, 1);
}

} // namespace
