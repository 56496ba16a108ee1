// The facility shop: buying, setting and unsetting within the two groups,
// the extension that cannot be taken back, the one-time gold price cap, the
// three pages, and the shop opened from the yard's shop menu.
#include <gtest/gtest.h>

#include "MenuFixture.h"
#include "boot/ErrorLayer.h"
#include "data/Database.h"
#include "screens/FacilityLayer.h"

namespace {

// The tests find nodes by tags built from the facility's number: menu 600 + number, its item 500 +
// number, the in-use marker 700 + number, the price label 360 + number, and yes on the popup 460 +
// number.
class FacilityShop : public MenuFixture {
protected:
    void SetUp() override {
        MenuFixture::SetUp();
        std::map<std::string, std::pair<int, int>> f{{"shop_1.png", {56, 20}}, {"shop_2.png", {56, 20}}};
        // 60 × 50 lies below the smallest scaling band, so these pictures stay at 1.0. The two
        // sizes set after the loop replace entries 5 and 6 and give page 2 one wide and one tall
        // picture.
        for (int k = 1; k <= 10; ++k) f[name("itemD_%02d.png", k)] = {60, 50};
        f["itemD_05.png"] = {160, 90};   // wide: 0.4
        f["itemD_06.png"] = {40, 130};   // tall: 0.5
        addFrames(f);
    }
    // Each call builds a new scene and a new shop, which reads the saved state again. shop_ is a
    // plain pointer: the scene owns the shop, so a test that closes it must hold its own RefPtr
    // first.
    FacilityLayer* openShop() {
        auto* scene = engine::Scene::create();
        shop_ = FacilityLayer::create();
        scene->addChild(shop_);
        engine::Director::getInstance()->runWithScene(scene);
        stepFrames(1);
        return shop_;
    }
    // Moves forward only. The page must be 1 to 3, because pageChange(true) stays on 3 at the end
    // and a larger target would loop forever.
    void toPage(int page) {
        while (shop_->currentPage() < page) shop_->pageChange(true);
    }
    // Opens facility no's popup and answers yes.
    void confirm(int no) {
        // Four tiles to a page: 4 gives 7 / 4 = 1, 5 gives 8 / 4 = 2 and 9 gives 12 / 4 = 3.
        toPage((no + 3) / 4);
        press(button(shop_, no + 600, no + 500));
        // A failed ASSERT returns from this helper alone, not from the test that called it.
        ASSERT_TRUE(shop_->popupOpen());
        press(button(shop_, 450, no + 460));
    }
    // isBuy / isUse of every facility, in number order.
    static std::vector<std::pair<int, int>> flags() {
        // The pairs follow the order of the rows, so facility n stands at index n - 1 only while
        // no row is absent.
        std::vector<std::pair<int, int>> out;
        for (const auto& r : Util::catalogueFacilities()) out.emplace_back(std::stoi(r[6]), std::stoi(r[7]));
        return out;
    }
    FacilityLayer* shop_ = nullptr;
};

TEST_F(FacilityShop, FreshGameShowsDesignOneInUseAndUnsettingItFallsBackToIt) {
    openShop();
    EXPECT_EQ(shop_->activeDesign(), 1);
    EXPECT_NE(shop_->getChildByTag(1 + 700), nullptr);
    // The marker is placed relative to the tile's menu, 20 points to the left and 34 up.
    EXPECT_EQ(dynamic_cast<engine::Sprite*>(shop_->getChildByTag(1 + 700))->getPosition(),
              dynamic_cast<engine::Node*>(shop_->getChildByTag(1 + 600))->getPosition() + engine::Vec2(-20, 34));
    EXPECT_EQ(shop_->getChildByTag(2 + 700), nullptr) << "not bought: no marker";

    press(button(shop_, 601, 501));
    EXPECT_EQ(text(shop_, 1153), "要取消使用吗？");
    EXPECT_EQ(shop_->getChildByTag(1102), nullptr) << "no price for an owned facility";
    EXPECT_EQ(shop_->getChildByTag(1151), nullptr);
    // The other tiles are switched off while a popup is open, so a second question cannot be
    // opened over the first.
    EXPECT_FALSE(dynamic_cast<engine::Menu*>(shop_->getChildByTag(602))->isEnabled());
    press(button(shop_, 450, 461));
    auto* message = shop_->getChildByTag(1000);
    ASSERT_NE(message, nullptr);
    EXPECT_EQ(text(message, 750), "已取消使用。");
    EXPECT_TRUE(keys::get(keys::isFacilityUpdate));
    // Unsetting clears the in-use flag and keeps the ownership.
    EXPECT_EQ(flags()[0], std::make_pair(1, 0));
    engine::RefPtr<FacilityLayer> keep(shop_);  // the close frees the shop
    press(button(message, 650, 660));
    EXPECT_EQ(keep->getParent(), nullptr) << "the message closes the whole shop";

    // Row 1 was left as owned and not in use, yet a design is always needed: the reopened shop
    // treats 1 as active and its tile asks the unset question again.
    openShop();
    EXPECT_EQ(shop_->activeDesign(), 1) << "none of 1–4 in use: design 1 again";
    press(button(shop_, 601, 501));
    EXPECT_EQ(text(shop_, 1153), "要取消使用吗？");
}

TEST_F(FacilityShop, BuyingSetsAtOnceAndReleasesOnlyItsOwnGroup) {
    keys::set(keys::silverCoin, 10000);
    keys::set(keys::goldCoin, 100);
    // The two flags are owned and in use. One member of each kind starts in use: design 2,
    // extension 5 and fitting 9, so the purchase below shows which of them it releases.
    Util::updateFacility(2, true, true);
    Util::updateFacility(5, true, true);
    Util::updateFacility(9, true, true);

    openShop();
    EXPECT_EQ(shop_->activeDesign(), 2);
    press(button(shop_, 603, 503));
    EXPECT_EQ(text(shop_, 1153), "要购买吗？");
    EXPECT_EQ(text(shop_, 1151), "5000 枚");
    // 463 is yes for facility 3. The price of 5000 leaves 10000 - 5000 = 5000.
    press(button(shop_, 450, 463));
    EXPECT_EQ(text(shop_->getChildByTag(1000), 750), "购买成功！");
    EXPECT_EQ(keys::get(keys::silverCoin), 5000);
    auto f = flags();
    EXPECT_EQ(f[2], std::make_pair(1, 1)) << "3 bought and in use";
    EXPECT_EQ(f[1], std::make_pair(1, 0)) << "2 released, still owned";
    EXPECT_EQ(f[4], std::make_pair(1, 1)) << "5 untouched";
    EXPECT_EQ(f[8], std::make_pair(1, 1)) << "9 untouched";

    // Setting an owned fitting releases the other fitting, not the extension.
    Util::updateFacility(7, true, false);
    openShop();
    press(button(shop_, 0 + 602, 502));  // owned design 2, not in use: set question
    EXPECT_EQ(text(shop_, 1153), "要使用这个吗？");
    // The popup has to be closed before confirm presses another tile, because open popups disable
    // the tile menus.
    shop_->closePopup(nullptr);
    confirm(7);
    EXPECT_EQ(text(shop_->getChildByTag(1000), 750), "已开始使用。");
    f = flags();
    EXPECT_EQ(f[6], std::make_pair(1, 1));
    // Index 8 is facility 9: released by 7, still owned. The extension (index 4) and design 3
    // (index 2) keep their use.
    EXPECT_EQ(f[8], std::make_pair(1, 0));
    EXPECT_EQ(f[4], std::make_pair(1, 1));
    EXPECT_EQ(f[2], std::make_pair(1, 1));
    EXPECT_EQ(keys::get(keys::silverCoin), 5000) << "setting is free";
}

// Tiles are found by the facility's number, not by its place in the list: a
// missing row leaves its tile empty, and the next tile still sells its own.
TEST_F(FacilityShop, AMissingRowLeavesItsTileEmptyAndTheOthersSellTheirOwn) {
    keys::set(keys::silverCoin, 10000);
    keys::set(keys::goldCoin, 100);
    // The row must go before openShop, since the tiles are built from the catalogue when the shop
    // is created.
    ASSERT_TRUE(dbdetail::exec("DELETE FROM facility_data WHERE no=3"));
    openShop();
    EXPECT_EQ(button(shop_, 603, 503), nullptr) << "facility 3 has no row: no tile";
    press(button(shop_, 604, 504));
    ASSERT_TRUE(shop_->popupOpen());
    EXPECT_EQ(text(shop_, 1151), "45 枚") << "tile 4 asks facility 4's price";
    press(button(shop_, 450, 464));
    // 100 - 45 = 55. The silver below stays whole, so the gold price was the one charged.
    EXPECT_EQ(keys::get(keys::goldCoin), 55);
    EXPECT_EQ(keys::get(keys::silverCoin), 10000);
    // Keyed by number, because flags() would now be shifted: with row 3 gone, facility 4 stands at
    // index 2.
    std::map<int, std::pair<int, int>> byNo;
    for (const auto& r : Util::catalogueFacilities()) byNo[std::stoi(r[0])] = {std::stoi(r[6]), std::stoi(r[7])};
    EXPECT_EQ(byNo.count(3), 0u);
    EXPECT_EQ(byNo[4], std::make_pair(1, 1)) << "facility 4 bought and in use";
    EXPECT_EQ(byNo[2], std::make_pair(0, 0));
}

TEST_F(FacilityShop, RefusalsChangeNothing) {
    struct Case { int no, silver, gold, code; };
    // Each case is one coin short in the currency that facility costs, 1499 of 1500 silver and 44
    // of 45 gold, while the other purse is well filled and must not help.
    const Case cases[] = {{2, 1499, 100, 2}, {4, 10000, 44, 3}};
    for (const Case& c : cases) {
        keys::set(keys::silverCoin, c.silver);
        keys::set(keys::goldCoin, c.gold);
        openShop();
        confirm(c.no);
        auto* error = dynamic_cast<ErrorLayer*>(shop_->getChildByTag(996));
        ASSERT_NE(error, nullptr) << c.no;
        EXPECT_EQ(text(error, 750), "无法购买");
        EXPECT_EQ(shop_->getChildByTag(1000), nullptr);
        EXPECT_EQ(flags()[c.no - 1], std::make_pair(0, 0));
        EXPECT_EQ(keys::get(keys::silverCoin), c.silver);
        EXPECT_EQ(keys::get(keys::goldCoin), c.gold);
        // The yard takes this flag as its sign to redraw, so a refused purchase must leave it
        // down.
        EXPECT_FALSE(keys::get(keys::isFacilityUpdate));
    }
    // Exactly enough gold: bought, the balance is 0.
    keys::set(keys::goldCoin, 45);
    openShop();
    confirm(4);
    EXPECT_EQ(keys::get(keys::goldCoin), 0);
    EXPECT_EQ(flags()[3], std::make_pair(1, 1));
}

TEST_F(FacilityShop, ExtensionInUseIsGrayAndIgnoresTaps) {
    keys::set(keys::isSound, true);
    Util::updateFacility(5, true, true);
    openShop();
    toPage(2);
    EXPECT_TRUE(shop_->extensionLocked());
    auto* tile = dynamic_cast<engine::MenuItemSprite*>(button(shop_, 605, 505));
    ASSERT_NE(tile, nullptr);
    EXPECT_EQ(tile->getColor(), engine::Color3B::gray());
    EXPECT_FALSE(dynamic_cast<engine::Menu*>(shop_->getChildByTag(605))->isEnabled());
    // The handler is called directly because a disabled menu passes no press on. It has to refuse
    // the locked extension by itself.
    shop_->pushItemBtn(tile);
    EXPECT_FALSE(shop_->popupOpen());
    // Opening and closing another popup leaves the extension disabled.
    press(button(shop_, 606, 506));
    shop_->closePopup(nullptr);
    EXPECT_FALSE(dynamic_cast<engine::Menu*>(shop_->getChildByTag(605))->isEnabled());
    EXPECT_TRUE(dynamic_cast<engine::Menu*>(shop_->getChildByTag(606))->isEnabled());
}

TEST_F(FacilityShop, NoAnswersWithTheShopsTagsAndChangesNothing) {
    // 2000 covers the price of 1500, so the unchanged purse and flags come from the answer and not
    // from a refusal.
    keys::set(keys::silverCoin, 2000);
    openShop();
    press(button(shop_, 602, 502));
    auto* no = button(shop_, 450, 470);
    ASSERT_NE(no, nullptr) << "yes is 460 + the number, no is 470, as in every shop";
    EXPECT_NE(button(shop_, 450, 462), nullptr);
    press(no);
    EXPECT_FALSE(shop_->popupOpen());
    EXPECT_EQ(shop_->getChildByTag(1153), nullptr);
    EXPECT_EQ(keys::get(keys::silverCoin), 2000);
    EXPECT_EQ(flags()[1], std::make_pair(0, 0));
}

TEST_F(FacilityShop, GoldPricesAreCappedOnceOnTheFirstOpening) {
    // createTable runs the SQL it is given, here an UPDATE. It raises facility 10 above the cap
    // before the shop has been opened for the first time.
    Util::createTable("UPDATE facility_data SET priceB=80 WHERE no=10");
    openShop();
    EXPECT_TRUE(keys::get(keys::isFacilityPriceUpdate));
    // Index 9 is facility 10 and column 5 is its gold price. 80 is cut to 50, while the 48 of
    // facility 9 is under the cap and stays.
    EXPECT_EQ(Util::catalogueFacilities()[9][5], "50");
    EXPECT_EQ(Util::catalogueFacilities()[8][5], "48") << "lower prices stay";
    // The price is raised again with the saved flag already set. The second opening leaves 80 in
    // the table, and the tile shows that value.
    Util::createTable("UPDATE facility_data SET priceB=80 WHERE no=10");
    openShop();
    EXPECT_EQ(Util::catalogueFacilities()[9][5], "80") << "the cap runs once";
    toPage(3);
    EXPECT_EQ(text(shop_, 10 + 360), "80 枚");
}

TEST_F(FacilityShop, ThreePagesTheLastWithTwoTiles) {
    openShop();
    // 4010 is the left arrow and has no place on page 1.
    EXPECT_EQ(shop_->getChildByTag(4010), nullptr);
    // Pictures scale by shape: wide 160 → 0.4, tall 130 → 0.5, small stays.
    toPage(2);
    EXPECT_FLOAT_EQ(shop_->getChildByTag(5)->getScale(), 0.4f);
    EXPECT_FLOAT_EQ(shop_->getChildByTag(6)->getScale(), 0.5f);
    EXPECT_FLOAT_EQ(shop_->getChildByTag(7)->getScale(), 1.0f);
    EXPECT_EQ(text(shop_, 5 + 360), "40 枚");
    toPage(3);
    EXPECT_EQ(shop_->getChildByTag(4011), nullptr) << "no right arrow on page 3";
    EXPECT_NE(shop_->getChildByTag(4010), nullptr);
    EXPECT_NE(shop_->getChildByTag(609), nullptr);
    EXPECT_NE(shop_->getChildByTag(610), nullptr);
    EXPECT_GT(shop_->getChildByTag(609)->getPositionY(), engine::Director::getInstance()->getVisibleSize().height / 2) << "top row";
    EXPECT_EQ(shop_->getChildByTag(5), nullptr) << "page 2 removed";
    // One more step on the last page must change nothing. The counts of 1 below show that its
    // tiles and labels were not built a second time.
    shop_->pageChange(true);
    EXPECT_EQ(shop_->currentPage(), 3);
    EXPECT_EQ(countTag(shop_, 609), 1);
    EXPECT_EQ(countTag(shop_, 10 + 360), 1);

    struct Band { float w, h, scale; };
    // The limits are inclusive from below. A wide picture gets 0.4 from 150, 0.7 from 125 and 0.8
    // from 100. A tall one gets 0.4 from 150, 0.5 from 125 and 0.7 from 100. Under 100 the scale
    // is 1.0. The 120 × 120 square takes the tall value 0.7, not the wide 0.8.
    const Band bands[] = {{150, 10, 0.4f}, {149, 10, 0.7f}, {125, 10, 0.7f}, {124, 10, 0.8f}, {100, 10, 0.8f},
                          {99, 10, 1.0f},  {10, 150, 0.4f}, {10, 149, 0.5f}, {10, 125, 0.5f}, {10, 124, 0.7f},
                          {10, 100, 0.7f}, {10, 99, 1.0f},  {120, 120, 0.7f}};
    for (const Band& b : bands) EXPECT_FLOAT_EQ(FacilityLayer::pictureScale(b.w, b.h), b.scale) << b.w << "x" << b.h;
}

TEST_F(FacilityShop, ShopMenuOpensItAndTheYardRedrawsAfterAnAction) {
    openYard();
    pressMenu(1061);
    press(shopChoice(2061));
    auto* shop = dynamic_cast<FacilityLayer*>(yard_->getChildByTag(992));
    ASSERT_NE(shop, nullptr);
    EXPECT_EQ(shop->getLocalZOrder(), 992);
    // confirm and toPage work through shop_, so it has to point at the shop the yard opened.
    shop_ = shop;
    keys::set(keys::silverCoin, 2000);
    confirm(2);
    EXPECT_EQ(keys::get(keys::silverCoin), 500);
    // The yard looks at its flags once a frame, so one step is enough for it to see the purchase
    // and clear the flag.
    stepFrames(1);
    EXPECT_FALSE(keys::get(keys::isFacilityUpdate)) << "the yard took the update";
    EXPECT_EQ(flags()[1], std::make_pair(1, 1));
}

} // namespace
