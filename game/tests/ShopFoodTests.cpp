// The food shop: tiles and pages, the confirmation popup, the purchase with
// its limit and price checks, and the purchase seen from the yard.
#include <gtest/gtest.h>

#include "MenuFixture.h"
#include "boot/ErrorLayer.h"
#include "engine/Event.h"
#include "screens/FoodLayer.h"

namespace {

class ShopFood : public MenuFixture {
protected:
    // The shop alone in a scene (no yard: coins go straight to the store).
    FoodLayer* openShop() {
        auto* scene = engine::Scene::create();
        shop_ = FoodLayer::create();
        scene->addChild(shop_);
        engine::Director::getInstance()->runWithScene(scene);
        stepFrames(1);
        return shop_;
    }
    void coins(int silver, int gold) {
        keys::set(keys::silverCoin, silver);
        keys::set(keys::goldCoin, gold);
    }
    // A horizontal drag at a fixed height: only the distance between the two x values matters.
    // Moving left, fromX above toX, asks for the next page.
    void swipe(float fromX, float toX) {
        auto* d = engine::Director::getInstance();
        d->injectTouchBegan(1, {fromX, 100});
        d->injectTouchEnded(1, {toX, 100});
        stepFrames(1);
    }
    // Each tile is a menu of its own, tagged 600 plus the food number, with a button tagged 500
    // plus that number: tile 3 is menu 603, button 503.
    engine::MenuItem* tile(int i) { return button(shop_, i + 600, i + 500); }
    // Set by openShop, which has to run before tile or swipe is of any use.
    FoodLayer* shop_ = nullptr;
};

TEST_F(ShopFood, LimitOfSixIsCheckedBeforeThePrice) {
    // Five bowls go in without the shop, so one purchase reaches the limit of six.
    for (int i = 0; i < 5; ++i) Util::addBowl(1, 0, 0);
    coins(1000, 10);
    openShop();
    // purchase answers with a code: 0 bought, 1 too many bowls, 2 too little silver, 3 too little
    // gold.
    EXPECT_EQ(shop_->purchase(1), 0) << "the fifth bowl leaves room for a sixth";
    EXPECT_EQ(Util::placedBowls().size(), 6u);
    EXPECT_EQ(keys::get(keys::silverCoin), 990);

    press(tile(2));
    // The yes button's tag is 460 plus the food number, so it also shows which food the popup is
    // for.
    press(button(shop_, 450, 462));
    auto* error = dynamic_cast<ErrorLayer*>(shop_->getChildByTag(996));
    ASSERT_NE(error, nullptr);
    std::vector<std::string> texts;
    // Gathers the labels in child order; the second one holds the message.
    for (const auto& c : error->getChildren())
        if (auto* l = dynamic_cast<engine::Label*>(c.get())) texts.push_back(l->getString());
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[1], "食物最多只能放6份，\n吃完后再来买吧。");
    EXPECT_EQ(Util::placedBowls().size(), 6u);
    EXPECT_EQ(keys::get(keys::silverCoin), 990) << "a refusal takes nothing";
    EXPECT_TRUE(shop_->popupOpen()) << "the confirmation stays beneath the error";

    // With no coins both checks would fail, so the code shows which one comes first.
    coins(0, 0);
    EXPECT_EQ(shop_->purchase(1), 1) << "the limit first, even without the coins";
}

TEST_F(ShopFood, PriceIsPaidInSilverOrElseGoldAndMustBeHeld) {
    // Food 1 costs 10 silver, food 8 costs 2 gold (the real catalogue).
    openShop();
    // The coins before the purchase, the expected code and the coins after it. A refusal must
    // leave both purses as they were.
    struct Case { int food, silver, gold, code, silverAfter, goldAfter; };
    // Fifty gold do not help with 9 silver for food 1, nor 500 silver with 1 gold for food 8: a
    // price is paid in its own coin. A negative purse is refused and not reset to zero.
    for (Case c : {Case{1, 9, 50, 2, 9, 50}, Case{1, 10, 0, 0, 0, 0}, Case{8, 500, 1, 3, 500, 1},
                   Case{8, 0, 2, 0, 0, 0}, Case{1, -5, 0, 2, -5, 0}}) {
        coins(c.silver, c.gold);
        EXPECT_EQ(shop_->purchase(c.food), c.code) << c.food << " " << c.silver << " " << c.gold;
        EXPECT_EQ(keys::get(keys::silverCoin), c.silverAfter);
        EXPECT_EQ(keys::get(keys::goldCoin), c.goldAfter);
    }
    const auto bowls = Util::placedBowls();
    // The coins are set anew for each case but the bowls add up, so the two cases with code 0
    // leave two bowls.
    ASSERT_EQ(bowls.size(), 2u);
    // The row's first value is compared with itself, which leaves it free; the other three are
    // checked.
    EXPECT_EQ(bowls[0], (Util::IntRow{bowls[0][0], 1, 0, 0})) << "bought, not yet placed";
    EXPECT_EQ(bowls[1][1], 8);

    bool gold = false;
    // The silver price comes first, then the gold one. With no silver price the gold one counts
    // and the flag is raised.
    EXPECT_EQ(FoodLayer::priceOf(0, 3, &gold), 3);
    EXPECT_TRUE(gold);
    // The flag is still true from the call before, so this also shows that priceOf lowers it.
    EXPECT_EQ(FoodLayer::priceOf(0, 0, &gold), 0);
    EXPECT_FALSE(gold) << "free things show the silver coin";
}

TEST_F(ShopFood, PopupBlocksOtherTilesUntilNoAndAPurchaseClosesTheShop) {
    coins(100, 0);
    openShop();
    press(tile(3));
    ASSERT_TRUE(shop_->popupOpen());
    // The rows count from 0, so food 3 is row 2.
    EXPECT_EQ(text(shop_, 1150), shop_->rows()[2][2]);
    EXPECT_EQ(text(shop_, 1151), "30 枚");
    EXPECT_EQ(text(shop_, 1153), "要购买吗？");
    EXPECT_EQ(text(shop_, 1152).find('/'), std::string::npos) << "'/' is a line break";
    EXPECT_FALSE(dynamic_cast<engine::Menu*>(shop_->getChildByTag(601))->isEnabled());

    // Calls the handler directly, past the disabled menu, so the shop's own check has to refuse.
    // The price still reads 30, that of food 3.
    shop_->pushFoodBtn(tile(4));  // a second tile while the popup is up
    EXPECT_EQ(text(shop_, 1151), "30 枚");
    swipe(250, 100);              // paging still works, tiles stay blocked
    EXPECT_EQ(shop_->currentPage(), 2);
    // Menu 605 belongs to page 2, so the block has to cover tiles that were not on show when the
    // popup opened.
    EXPECT_FALSE(dynamic_cast<engine::Menu*>(shop_->getChildByTag(605))->isEnabled());
    // Back to page 1, where tile 3 and menu 601 are looked up again.
    swipe(100, 250);

    press(button(shop_, 450, 470));  // no
    EXPECT_FALSE(shop_->popupOpen());
    EXPECT_EQ(shop_->getChildByTag(1100), nullptr);
    EXPECT_TRUE(dynamic_cast<engine::Menu*>(shop_->getChildByTag(601))->isEnabled());

    press(tile(3));
    press(button(shop_, 450, 463));  // yes
    EXPECT_TRUE(keys::get(keys::isNewFood));
    EXPECT_EQ(keys::get(keys::silverCoin), 70);
    auto* bought = shop_->getChildByTag(1000);
    ASSERT_NE(bought, nullptr);
    EXPECT_EQ(text(bought, 750), "购买成功！");
    shop_->buyFood(button(shop_, 450, 463));  // a second tap on yes in the same moment
    EXPECT_EQ(keys::get(keys::silverCoin), 70) << "bought once";
    EXPECT_EQ(Util::placedBowls().size(), 1u);
    // Fetched before the press, which takes the shop out of its scene; shop_ is not used after
    // that.
    auto* scene = shop_->getParent();
    press(button(bought, 650, 660));
    EXPECT_EQ(scene->getChildByTag(997), nullptr);
    EXPECT_TRUE(scene->getChildren().empty()) << "the whole shop is gone";
}

TEST_F(ShopFood, SwipesBeyondAHundredPointsTurnThePage) {
    openShop();
    EXPECT_NE(shop_->getChildByTag(4011), nullptr);
    EXPECT_EQ(shop_->getChildByTag(4010), nullptr);
    // 200 - 100 is exactly 100 and does not turn the page; 201 - 100 below does.
    swipe(200, 100);  // exactly 100
    EXPECT_EQ(shop_->currentPage(), 1);
    swipe(100, 200);  // back past page 1: the same page again
    EXPECT_EQ(shop_->currentPage(), 1);
    swipe(201, 100);
    EXPECT_EQ(shop_->currentPage(), 2);
    // A page holds four foods, so page 2 starts at 5, and the tiles of page 1 are gone from the
    // layer, not just hidden.
    EXPECT_EQ(shop_->getChildByTag(1), nullptr);
    EXPECT_NE(shop_->getChildByTag(5), nullptr);
    EXPECT_NE(shop_->getChildByTag(4010), nullptr);
    EXPECT_EQ(shop_->getChildByTag(4011), nullptr);
    // Food 8 is paid in gold: its tile shows the gold coin.
    auto* coin = dynamic_cast<engine::Sprite*>(shop_->getChildByTag(8 + 310));
    ASSERT_NE(coin, nullptr);
    EXPECT_EQ(coin->getPictureName(), "koban02.png");
    EXPECT_EQ(text(shop_, 8 + 360), "2 枚");
    // Page 2 is the last one: a swipe of 200 points stays there.
    swipe(300, 100);
    EXPECT_EQ(shop_->currentPage(), 2);
    press(button(shop_, 4010, 4000));
    EXPECT_EQ(shop_->currentPage(), 1);
}

TEST_F(ShopFood, BoughtFromTheYardTheHudAndTheBowlsFollow) {
    coins(100, 0);
    openYard();
    pressMenu(1060);
    auto* shop = dynamic_cast<FoodLayer*>(yard_->getChildByTag(997));
    ASSERT_NE(shop, nullptr);
    press(button(shop, 601, 501));
    press(button(shop, 450, 461));
    // Food 1 costs 10 silver, and 100 - 10 leaves 90.
    EXPECT_EQ(text(yard_, 150), "90") << "the shop stores through the yard's coin operation";
    stepFrames(1);
    // The purchase raises this flag, and with no yard around it stays up; here the yard has
    // lowered it by the next frame.
    EXPECT_FALSE(keys::get(keys::isNewFood)) << "the yard took the new bowl";
}

} // namespace
