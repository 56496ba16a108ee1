// The item shop: locked items until the extension, tile names and picture
// scales, nine pages, and the free first item the tutorial relies on.
#include <gtest/gtest.h>

#include "MenuFixture.h"
#include "boot/ErrorLayer.h"
#include "screens/ItemLayer.h"

namespace {

class ShopItem : public MenuFixture {
protected:
    // A test may call this more than once: a new scene with a new shop takes over, and shop_
    // points to the latest.
    ItemLayer* openShop() {
        auto* scene = engine::Scene::create();
        shop_ = ItemLayer::create();
        scene->addChild(shop_);
        engine::Director::getInstance()->runWithScene(scene);
        stepFrames(1);
        return shop_;
    }
    // Goes forward only, and up to page 9 at most: pageChange stays on the last page, so a higher
    // number would never end the loop.
    void toPage(int page) {
        while (shop_->currentPage() < page) shop_->pageChange(true);
    }
    ItemLayer* shop_ = nullptr;
};

TEST_F(ShopItem, ExtensionItemsAreLockedUntilFacilityFiveIsBought) {
    // Marks the free first item as already given, so that it cannot join the single item counted
    // at the end.
    keys::set(keys::isFirstItem, true);
    keys::set(keys::silverCoin, 7200);
    openShop();
    toPage(9);  // items 33 … 36; 34 and 35 need the extension
    // Tag 410 plus the item number exists only on a locked tile, so its absence on 33 means that
    // item is for sale.
    EXPECT_NE(shop_->getChildByTag(34 + 410), nullptr);
    EXPECT_NE(shop_->getChildByTag(35 + 410), nullptr);
    EXPECT_EQ(shop_->getChildByTag(33 + 410), nullptr);
    auto* picture = dynamic_cast<engine::Sprite*>(shop_->getChildByTag(34));
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->getColor(), engine::Color3B::gray());

    // A locked tile still takes the tap, but answers with the error and opens no popup, so the
    // other tiles stay enabled.
    press(button(shop_, 34 + 600, 34 + 500));
    auto* error = dynamic_cast<ErrorLayer*>(shop_->getChildByTag(996));
    ASSERT_NE(error, nullptr);
    EXPECT_EQ(text(error, 750), "无法购买");
    EXPECT_FALSE(shop_->popupOpen());
    EXPECT_TRUE(dynamic_cast<engine::Menu*>(shop_->getChildByTag(33 + 600))->isEnabled());

    Util::updateFacility(5, true, false);
    // Opened anew after the facility changed, so the tiles are built with the extension in place.
    openShop();
    EXPECT_EQ(shop_->extensionType(), 2);
    toPage(9);
    EXPECT_EQ(shop_->getChildByTag(34 + 410), nullptr);
    press(button(shop_, 34 + 600, 34 + 500));
    EXPECT_TRUE(shop_->popupOpen());
    EXPECT_EQ(shop_->purchase(34), 0);
    // Item 34 costs 5400 silver: 7200 - 5400 leaves 1800.
    EXPECT_EQ(keys::get(keys::silverCoin), 1800);
    EXPECT_TRUE(keys::get(keys::isNewItem));
    const auto items = Util::placedItems();
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0][1], 34);
}

TEST_F(ShopItem, PagesNineAndAnyNumberOfItems) {
    keys::set(keys::isFirstItem, true);
    // Exactly four times 22, so the fifth purchase finds no gold and gets code 3.
    keys::set(keys::goldCoin, 88);
    openShop();
    toPage(9);
    EXPECT_NE(shop_->getChildByTag(4010), nullptr);
    EXPECT_EQ(shop_->getChildByTag(4011), nullptr) << "no right arrow on the last page";
    // One step past the end: the page number and the tiles stay as they are.
    shop_->pageChange(true);
    EXPECT_EQ(shop_->currentPage(), 9);
    EXPECT_NE(shop_->getChildByTag(36), nullptr);
    // Item 36 costs 22 gold: four of them.
    for (int i = 0; i < 4; ++i) EXPECT_EQ(shop_->purchase(36), 0);
    EXPECT_EQ(shop_->purchase(36), 3);
    EXPECT_EQ(keys::get(keys::goldCoin), 0);
    EXPECT_EQ(Util::placedItems().size(), 4u);
}

TEST_F(ShopItem, LongNamesBreakAtTheBracketAndPicturesScaleByShape) {
    using P = std::pair<std::string, bool>;
    // The second value tells whether the name was broken in two. Length counts in characters, not
    // bytes: these 11 take 33 bytes in UTF-8 and still fit on one line. A longer name breaks just
    // before its bracket, and stays whole without one.
    EXPECT_EQ(ItemLayer::tileName("一二三四五六七八九十一"), (P{"一二三四五六七八九十一", false})) << "11 characters";
    EXPECT_EQ(ItemLayer::tileName("一二三四五六七(八九十一)"), (P{"一二三四五六七\n(八九十一)", true}));
    EXPECT_EQ(ItemLayer::tileName("一二三四五六七八九十一二"), (P{"一二三四五六七八九十一二", false})) << "no bracket";

    // The item number can decide as well as the size: 110x60 gives 0.8 for item 18 but 0.7 for
    // item 17. Neighbouring sizes pin a limit: 60x100 gives 0.6 and 60x99 gives 0.7.
    struct Case { float w, h; int item; float scale; };
    for (Case c : {Case{140, 60, 1, 0.5f}, Case{110, 60, 18, 0.8f}, Case{110, 60, 17, 0.7f}, Case{90, 40, 21, 0.6f},
                   Case{90, 40, 22, 0.8f}, Case{70, 30, 1, 0.9f}, Case{50, 30, 1, 1}, Case{60, 160, 1, 0.4f},
                   Case{60, 150, 1, 0.5f}, Case{60, 120, 1, 0.6f}, Case{60, 100, 1, 0.6f}, Case{60, 99, 1, 0.7f},
                   Case{60, 75, 1, 0.8f}, Case{60, 65, 1, 0.9f}, Case{40, 50, 1, 1}, Case{60, 60, 1, 0.9f}})
        EXPECT_FLOAT_EQ(ItemLayer::pictureScale(c.w, c.h, c.item), c.scale) << c.w << "x" << c.h << " #" << c.item;
}

TEST_F(ShopItem, FirstOpeningGivesItemOneAfterASecondUnlessClosedSooner) {
    openShop();
    seconds(0.5);
    // Removing the shop has to cancel the pending gift too. shop_ is not used again until openShop
    // sets it anew.
    shop_->removeFromParent();  // closed within the second
    seconds(2);
    EXPECT_TRUE(Util::placedItems().empty());
    EXPECT_FALSE(keys::get(keys::isNewItem));

    openShop();
    // With the frame stepped in openShop this makes 59, just short of a second at 60 frames a
    // second; the three below make 62.
    stepFrames(58);
    EXPECT_TRUE(Util::placedItems().empty());
    stepFrames(3);
    const auto items = Util::placedItems();
    ASSERT_EQ(items.size(), 1u);
    // The row's first value is compared with itself, so only the other four are checked.
    EXPECT_EQ(items[0], (Util::IntRow{items[0][0], 1, 0, 0, 1})) << "item 1, owned, not yet placed";
    EXPECT_TRUE(keys::get(keys::isNewItem));
}

TEST_F(ShopItem, TheYardTakesTheGiftOnceAndClosesTheShop) {
    keys::set(keys::step_no, 9);
    openYard();
    pressMenu(1061);
    press(shopChoice(2060));
    ASSERT_NE(yard_->getChildByTag(998), nullptr);
    // Just past the second after which the shop gives the item.
    seconds(1.1);
    EXPECT_TRUE(keys::get(keys::isFirstItem));
    // The shop alone leaves this flag up after the gift; in the yard it is lowered once the item
    // is taken.
    EXPECT_FALSE(keys::get(keys::isNewItem));
    EXPECT_EQ(yard_->getChildByTag(998), nullptr) << "the tutorial takes over from the shop";
    EXPECT_EQ(Util::placedItems().size(), 1u);

    // The same way in again, now with isFirstItem set: after 1.5 seconds there is no second gift,
    // and the shop stays open.
    pressMenu(1061);
    press(shopChoice(2060));
    seconds(1.5);
    EXPECT_EQ(Util::placedItems().size(), 1u) << "given once";
    EXPECT_NE(yard_->getChildByTag(998), nullptr);
}

} // namespace
