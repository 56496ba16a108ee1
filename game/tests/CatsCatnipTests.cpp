// The catnip object and its gauge, using up charges, and the catnip shop:
// prices, locks, the confirmation, the purchase and its notice.
#include <gtest/gtest.h>

#include "CatsFixture.h"
#include "boot/ErrorLayer.h"
#include "engine/Label.h"
#include "engine/Menu.h"
#include "engine/NodeInfo.h"

namespace {

// Opens a real yard and follows the catnip from its stored charge to the picture and gauge on
// screen, through use by arriving cats and through buying. A test first stores charges and coins
// with useCatnip and keys::set, then calls openYard, and only after that may use objectPicture,
// letACatIn or the catnip calls, because they all reach the yard through yard_. Results are
// checked on both sides: rows() reads back what was stored, while tag lookups read the nodes.
// SetUp imports the catalogue first, since without its rows there is no catnip to charge or price.
class CatsCatnip : public CatsFixture {
protected:
    void SetUp() override {
        CatsFixture::SetUp();
        addAllCatFrames();
        importCatalogue();
    }
    // (charge, isUse) of every catnip row.
    std::vector<std::pair<int, int>> rows() {
        std::vector<std::pair<int, int>> out;
        // Columns 7 and 8 hold the charge and the in-use mark. Catalogue order is kept, so catnip
        // number 3 is found at rows()[2].
        for (const auto& r : Util::catalogueCatnips()) out.emplace_back(std::atoi(r[7].c_str()), std::atoi(r[8].c_str()));
        return out;
    }
    // A missing link in the chain from menu to button to image gives an empty string, so the
    // comparison in the test fails instead of the process crashing.
    std::string objectPicture() {
        auto* menu = yard_->getChildByTag(51);
        if (!menu) return "";
        auto* button = dynamic_cast<engine::MenuItemSprite*>(menu->getChildByTag(60));
        auto* normal = button ? dynamic_cast<engine::Sprite*>(button->getNormalImage()) : nullptr;
        return normal ? normal->getPictureName() : "";
    }
    // Matches a node's whole text, not a part of it, anywhere below root.
    bool hasText(const engine::Node* root, const std::string& text) {
        bool found = false;
        engine::walkTree(root, [&](const engine::Node&, const engine::NodeInfo& info) { found |= info.text == text; });
        return found;
    }
    engine::Node* button(int tag) {
        auto* b = engine::MenuItemSprite::create(engine::Sprite::create(), engine::Sprite::create(), nullptr);
        b->setTag(tag);
        // The button gets no parent, so this reference is what keeps it alive until the test ends.
        keep_.emplace_back(b);
        return b;
    }
    void letACatIn() {
        yard_->removeChildByTag(GameLayer::kTutorialPage);
        // A cat may already be waiting when the yard opens; another is called only when the door
        // is empty.
        if (!yard_->arrivals().atDoor()) ASSERT_TRUE(yard_->arrivals().call());
        yard_->arrivals().comeIn();
        // The card has to be up before closeCard can seat the cat, so the entry is given 1.3 s of
        // frames first.
        seconds(1.3);
        yard_->arrivals().closeCard();
        engine::GameClock::instance().advance(11);
    }
    std::vector<engine::RefPtr<engine::Node>> keep_;
};

TEST_F(CatsCatnip, NoCatnipShowsPictureThreeWithoutGauge) {
    openYard();
    EXPECT_EQ(objectPicture(), "matatabi03.png");
    // Without a charge the gauge parts are absent from the yard, not merely hidden.
    for (int tag : {105, 106, 107}) EXPECT_EQ(yard_->getChildByTag(tag), nullptr) << tag;
    EXPECT_EQ(yard_->getChildByTag(51)->getLocalZOrder(), 21);
}

TEST_F(CatsCatnip, TheGaugeShrinksWithEachArrivalAndEndsWithTheLastCharge) {
    useCatnip(3, 2);  // two of five left
    openYard();
    EXPECT_EQ(objectPicture(), "matatabi01.png");
    auto* fill = yard_->getChildByTag(106);
    ASSERT_NE(fill, nullptr);
    // The scale is charge over full charge: 2 / 5 = 0.4, and 1 / 5 = 0.2 after the next arrival.
    EXPECT_FLOAT_EQ(fill->getScaleY(), 0.4f);
    EXPECT_EQ(fill->getColor(), engine::Color3B(70, 140, 158));
    // Anchored at the middle of its bottom edge, the fill sinks from the top as its scale drops.
    EXPECT_EQ(fill->getAnchorPoint(), engine::Vec2(0.5f, 0));
    ASSERT_NE(yard_->getChildByTag(107), nullptr);
    EXPECT_EQ(dynamic_cast<engine::Sprite*>(yard_->getChildByTag(107))->getPictureName(), "gauge03.png");

    letACatIn();
    EXPECT_EQ(rows()[2], std::make_pair(1, 1));
    EXPECT_FLOAT_EQ(yard_->getChildByTag(106)->getScaleY(), 0.2f);
    letACatIn();
    EXPECT_EQ(rows()[2], std::make_pair(0, 0)) << "the last charge ends its use";
    EXPECT_EQ(objectPicture(), "matatabi03.png");
    EXPECT_EQ(yard_->getChildByTag(106), nullptr);
    EXPECT_EQ(Util::catRecords(true).size(), 2u);
}

TEST_F(CatsCatnip, TheSpecialCatnipIsGold) {
    useCatnip(4, 5);
    openYard();
    EXPECT_EQ(objectPicture(), "matatabi02.png");
    EXPECT_EQ(yard_->getChildByTag(106)->getColor(), engine::Color3B(245, 205, 31));
    EXPECT_FLOAT_EQ(yard_->getChildByTag(106)->getScaleY(), 1.0f);
}

TEST_F(CatsCatnip, AnArrivalWithoutCatnipChangesNoRow) {
    openYard();
    const auto before = rows();
    letACatIn();
    // Proves that a cat really came in; otherwise unchanged rows would say nothing.
    EXPECT_EQ(Util::catRecords(true).size(), 1u);
    EXPECT_EQ(rows(), before);
}

TEST_F(CatsCatnip, PurchaseChecksTheBalanceAndSetsTheCatnipOut) {
    useCatnip(1, 3);  // grade A in use with charges left
    keys::set(keys::silverCoin, 99);
    keys::set(keys::goldCoin, 7);
    openYard();
    const auto before = rows();
    // Each balance is one coin short, the tightest refusal. The result 2 means too little silver,
    // 3 too little gold, and 0 a completed purchase.
    EXPECT_EQ(yard_->catnip().purchase(3), 2) << "100 silver needed";
    EXPECT_EQ(yard_->catnip().purchase(4), 3) << "8 gold needed";
    EXPECT_EQ(rows(), before);
    EXPECT_EQ(keys::get(keys::silverCoin), 99);
    EXPECT_EQ(keys::get(keys::goldCoin), 7);

    // 150 silver less the price of 100 leaves 50, and the gold is not touched.
    keys::set(keys::silverCoin, 150);
    EXPECT_EQ(yard_->catnip().purchase(3), 0);
    EXPECT_EQ(rows()[0], std::make_pair(3, 0)) << "grade A keeps its charges but is no longer in use";
    EXPECT_EQ(rows()[2], std::make_pair(5, 1)) << "the basic catnip, fully charged";
    EXPECT_EQ(keys::get(keys::silverCoin), 50);
    EXPECT_EQ(keys::get(keys::goldCoin), 7);
    // The result counts from zero as rows() does, so catnip number 3 is 2 here.
    EXPECT_EQ(yard_->catnip().inUse(), 2);
    EXPECT_EQ(dynamic_cast<engine::Sprite*>(yard_->getChildByTag(107))->getPictureName(), "gauge03.png");
}

TEST_F(CatsCatnip, BuyingSendsAWaitingCatAwayAndCallsANewOneThreeSecondsLater) {
    useCatnip(3, 5);
    keys::set(keys::silverCoin, 1000);
    openYard();
    yard_->removeChildByTag(GameLayer::kTutorialPage);
    // Without a waiting cat the checks after the purchase would hold even if buying sent nobody
    // away.
    ASSERT_TRUE(yard_->arrivals().atDoor());
    ASSERT_EQ(yard_->catnip().purchase(3), 0);
    EXPECT_FALSE(yard_->arrivals().atDoor());
    EXPECT_EQ(yardNode()->getChildByTag(GameLayer::kDoorCat), nullptr);
    // The two waits bracket the three second delay: 174 frames stay short of 180, and 12 more pass
    // it.
    seconds(2.9);
    EXPECT_FALSE(yard_->arrivals().atDoor());
    seconds(0.2);
    EXPECT_TRUE(yard_->arrivals().atDoor()) << "the first cat is always let come";
}

TEST_F(CatsCatnip, BuyingDuringAnArrivalKeepsTheArrivingCat) {
    useCatnip(3, 5);
    keys::set(keys::silverCoin, 1000);
    openYard();
    yard_->removeChildByTag(GameLayer::kTutorialPage);
    yard_->arrivals().comeIn();
    seconds(1.3);
    ASSERT_NE(yard_->getChildByTag(GameLayer::kCard), nullptr);
    ASSERT_EQ(yard_->catnip().purchase(3), 0);
    EXPECT_NE(yardNode()->getChildByTag(GameLayer::kDoorCat), nullptr) << "the seated picture stays";
    EXPECT_TRUE(yard_->arrivals().atDoor());
    // Longer than the delay after which a purchase calls a new cat, so a wrongly replaced arrival
    // would show up here.
    seconds(3.1);
    yard_->arrivals().closeCard();
    EXPECT_EQ(yard_->catByTag(1)->kind(), 1);
    EXPECT_FALSE(yard_->arrivals().atDoor());
}

TEST_F(CatsCatnip, TheShopShowsPricesAndLocks) {
    openYard();
    yard_->catnip().open();
    auto* shop = yard_->getChildByTag(10994);
    ASSERT_NE(shop, nullptr);
    EXPECT_TRUE(yard_->context().popupBusy());
    // Cells count from 0 in catalogue order and share tag bases: 310 for coins, 320 for locks and
    // 360 for prices, so 322 would be a lock on the basic catnip.
    EXPECT_NE(shop->getChildByTag(320), nullptr) << "grade A locked";
    EXPECT_NE(shop->getChildByTag(321), nullptr) << "grade B locked";
    EXPECT_EQ(shop->getChildByTag(322), nullptr);
    EXPECT_EQ(dynamic_cast<engine::Label*>(shop->getChildByTag(362))->getString(), "100 枚");
    EXPECT_EQ(dynamic_cast<engine::Label*>(shop->getChildByTag(363))->getString(), "8 枚");
    EXPECT_EQ(dynamic_cast<engine::Sprite*>(shop->getChildByTag(313))->getPictureName(), "koban02.png");
    EXPECT_EQ(dynamic_cast<engine::Sprite*>(shop->getChildByTag(301))->getColor(), engine::Color3B::gray());
    // This is (100, 219), the point the script in CatsScriptTests.cpp taps for the basic catnip;
    // moving the cell means changing that tap too.
    EXPECT_EQ(shop->getChildByTag(252)->getPosition(), engine::Vec2(100, 284 - 65));
    for (int j = 0; j < 4; ++j) {
        const engine::Rect coin = shop->getChildByTag(310 + j)->getBoundingBox();
        const engine::Rect price = shop->getChildByTag(360 + j)->getBoundingBox();
        EXPECT_GT(price.getMinX(), coin.getMaxX()) << "a long price clears its coin: " << j;
    }

    // Closing the shop this way leaves the popup mark set, which is why the next open does nothing
    // until the mark is cleared by hand.
    yard_->catnip().closeShop();
    yard_->catnip().open();
    EXPECT_EQ(yard_->getChildByTag(10994), nullptr) << "busy: the shop does not open";
    yard_->context().setPopupBusy(false);
    keys::set(keys::isGradeA, true);
    keys::set(keys::isGradeB, true);
    yard_->catnip().open();
    EXPECT_EQ(yard_->getChildByTag(10994)->getChildByTag(320), nullptr);
}

TEST_F(CatsCatnip, LockedGradesRefuseAndTheBasicCatnipIsBoughtThroughTheCards) {
    keys::set(keys::silverCoin, 120);
    openYard();
    yard_->removeChildByTag(GameLayer::kTutorialPage);
    yard_->catnip().open();
    for (int tag : {260, 261}) {
        yard_->catnip().pushItem(button(tag));
        auto* error = yard_->getChildByTag(40000);
        ASSERT_NE(error, nullptr) << tag;
        // Grade A answers with error 4 and grade B with error 5.
        EXPECT_TRUE(hasText(error, ErrorLayer::errorTexts(tag == 260 ? 4 : 5)[1])) << tag;
        EXPECT_EQ(yard_->getChildByTag(20994), nullptr) << "no confirmation";
        // Removed so that the second pass cannot find the first pass's error layer and take it for
        // its own.
        error->removeFromParent();
    }
    yard_->catnip().pushItem(button(262));
    auto* card = yard_->getChildByTag(20994);
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(dynamic_cast<engine::Label*>(card->getChildByTag(553))->getString(), "要购买吗？");
    auto* desc = dynamic_cast<engine::Label*>(card->getChildByTag(552));
    // The description must reach the card with real line breaks and no slash left in it.
    EXPECT_EQ(desc->getString().find('/'), std::string::npos);
    EXPECT_NE(desc->getString().find('\n'), std::string::npos);
    ASSERT_NE(card->getChildByTag(450)->getChildByTag(462), nullptr) << "the buy button";

    // Passes the card's own button, as a tap would; 120 silver less 100 leaves 20.
    yard_->catnip().buy(card->getChildByTag(450)->getChildByTag(462));
    EXPECT_EQ(keys::get(keys::silverCoin), 20);
    ASSERT_NE(yard_->getChildByTag(30994), nullptr);
    EXPECT_TRUE(hasText(yard_->getChildByTag(30994), "购买成功！"));
    // Closing the notice must take the confirmation and the shop with it and clear the popup mark,
    // or no shop could open afterwards.
    yard_->menu().close(yard_->getChildByTag(30994)->getChildByTag(650)->getChildByTag(660));
    for (int tag : {10994, 20994, 30994}) EXPECT_EQ(yard_->getChildByTag(tag), nullptr) << tag;
    EXPECT_FALSE(yard_->context().popupBusy());
}

} // namespace
