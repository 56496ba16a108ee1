// The storage drawer: pages of stored kinds, counts, putting away and taking out.
#include <gtest/gtest.h>

#include "LifeFixture.h"
#include "engine/Label.h"

namespace {

class LifeStorage : public LifeFixture {
protected:
    // The extra frames are registered before a test opens the yard, which builds the drawer from
    // them.
    void SetUp() override {
        LifeFixture::SetUp();
        addFrames({{"monooki.png", {140, 300}}, {"itemC_501.png", {40, 36}}});
    }
    engine::Node* panel() { return yard_->getChildByTag(GameLayer::kStoragePanel); }
    // Counts the kind tiles on the page now shown, not in the whole drawer; tags start at 10801,
    // so the ninth kind has 10809.
    int drawnKinds() {
        int n = 0;
        for (const auto& c : panel()->getChildren())
            if (c->getTag() >= 10801 && c->getTag() < 11000) ++n;
        return n;
    }
    // m counts from zero: countOf(2) reads label 11203, the third kind. Gives an empty string when
    // the current page has no such label.
    std::string countOf(int m) {
        auto* l = panel()->getChildByTag<engine::Label>(11201 + m);
        return l ? l->getString() : "";
    }
};

TEST_F(LifeStorage, NineKindsMakeTwoPagesAndCountsFollowPuttingAwayAndTakingOut) {
    for (int t = 1; t <= 9; ++t) Util::addPlacedItem(t, 100, 200);
    // A second item of kind 3 makes ten items but still nine kinds. Being added last, it is
    // item(9) and row 9 below.
    Util::addPlacedItem(3, 100, 200);
    openYard();
    // storeItem() takes the item's record number, not its index in the yard.
    for (int k = 0; k < yard_->objects().itemCount(); ++k) yard_->objects().storeItem(item(k)->no);
    EXPECT_EQ(yard_->drawer().storedKinds().size(), 9u);
    EXPECT_EQ(drawnKinds(), 8);
    EXPECT_EQ(countOf(2), "× 2") << "two of kind 3";
    EXPECT_FALSE(item(0)->isVisible());
    // A stored item keeps its row, number and type; its position becomes 2000, 2000 and its last
    // column 0. Taking it out writes the drop point and 1 instead, as row 9 shows further down.
    EXPECT_EQ(Util::placedItems()[0], (Util::IntRow{item(0)->no, 1, 2000, 2000, 0}));
    yard_->drawer().pageChange(true);
    EXPECT_EQ(yard_->drawer().page(), 2);
    EXPECT_EQ(drawnKinds(), 1);
    EXPECT_NE(panel()->getChildByTag(10809), nullptr);
    yard_->drawer().pageChange(true);
    EXPECT_EQ(yard_->drawer().page(), 2) << "no page past the last";

    // Taking out goes by kind and also brings the drawer back from page 2 to page 1. The first
    // call takes one of the two, so the count falls from 2 to 1; the second takes item(9) and
    // leaves eight kinds.
    yard_->objects().takeItemOut(3, 160, 250);
    EXPECT_EQ(yard_->drawer().page(), 1);
    EXPECT_EQ(countOf(2), "× 1");
    yard_->objects().takeItemOut(3, 170, 250);
    EXPECT_EQ(yard_->drawer().storedKinds().size(), 8u) << "the kind is gone from the drawer";
    EXPECT_EQ(Util::placedItems()[9], (Util::IntRow{item(9)->no, 3, 170, 250, 1}));
    yard_->objects().takeItemOut(30, 170, 250);  // none stored: only redrawn
    EXPECT_EQ(yard_->drawer().page(), 1);
}

TEST_F(LifeStorage, AnEventItemIsListedUnderIndex37AndTakenOutAsItsType) {
    Util::addPlacedItem(501, 100, 200);
    openYard();
    yard_->objects().storeItem(item(0)->no);
    ASSERT_EQ(yard_->drawer().storedKinds().size(), 1u);
    // The list uses index 37, but the picture's type stays 501, and 501 is what takeItemOut()
    // expects.
    EXPECT_EQ(yard_->drawer().storedKinds()[0].first, 37);
    auto* picture = panel()->getChildByTag<Item>(11001);
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->type, 501);
    yard_->objects().takeItemOut(501, 150, 250);
    EXPECT_TRUE(item(0)->isVisible());
    EXPECT_TRUE(yard_->drawer().storedKinds().empty());
}

TEST_F(LifeStorage, TheTabSlidesTheDrawerAndAPictureDraggedOutTakesOneOut) {
    Util::addPlacedItem(2, 100, 200);
    openYard();
    yard_->objects().storeItem(item(0)->no);
    auto* tab = yard_->getChildByTag(GameLayer::kStorageTab);
    ASSERT_NE(tab, nullptr);
    // Closed, the tab sits at -58; open, at 82. The slide is 140 points, the width given to
    // monooki.png in SetUp().
    EXPECT_FLOAT_EQ(tab->getPositionX(), -58);
    press({5, 130});  // the handle: in the tab, outside both hit areas
    release({5, 130});
    // The drawer counts as open as soon as the slide starts, while popupBusy() holds until it
    // ends.
    EXPECT_TRUE(yard_->drawer().isOpen());
    EXPECT_TRUE(yard_->context().popupBusy());
    // If this push counted, the drawer would turn back and the tab would not come to rest at 82.
    yard_->drawer().pushTab();  // while it slides: ignored
    seconds(0.55);
    EXPECT_FLOAT_EQ(tab->getPositionX(), 82);
    EXPECT_FALSE(yard_->context().popupBusy());

    press({36, 385});  // the first kind's picture
    // The press only creates a ghost that follows the finger; the release removes it and puts the
    // stored item at that point.
    ASSERT_NE(yard_->getChildByTag(GameLayer::kDragGhost), nullptr);
    move({200, 250});
    EXPECT_EQ(yard_->getChildByTag(GameLayer::kDragGhost)->getPosition(), engine::Vec2(200, 250));
    release({200, 250});
    EXPECT_EQ(yard_->getChildByTag(GameLayer::kDragGhost), nullptr);
    EXPECT_TRUE(item(0)->isVisible());
    EXPECT_EQ(item(0)->getPosition(), engine::Vec2(200, 250));
    EXPECT_TRUE(yard_->drawer().storedKinds().empty());

    // Dragging a yard item onto the open drawer puts it away.
    press({200, 250});
    // The item hides as soon as it is dragged over the open drawer, before the finger lifts.
    move({60, 300});
    EXPECT_FALSE(item(0)->isVisible());
    release({60, 300});
    EXPECT_EQ(yard_->drawer().storedKinds().size(), 1u);
}

} // namespace
