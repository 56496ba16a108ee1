// The coin exchange: the limits the arrows keep to, refusals 7 and 8, the
// exchange itself in both directions, the reset after every question, and
// the screen opened from the yard's coin panel during the tutorial.
#include <gtest/gtest.h>

#include "MenuFixture.h"
#include "boot/ErrorLayer.h"
#include "screens/ExchangeLayer.h"

namespace {

// The helpers all go through screen_, so a test works on a bare screen from openScreen or on any
// other ExchangeLayer it stores there.
class Exchange : public MenuFixture {
protected:
    void SetUp() override {
        MenuFixture::SetUp();
        addFrames({{"buttonC_02_05.png", {240, 50}}, {"buttonC_02_06.png", {240, 50}}});
    }
    ExchangeLayer* openScreen(int silver, int gold) {
        // The balances are set before the screen is created, so it sees them from the start. Each
        // call replaces screen_, and pointers into the earlier screen should not be used
        // afterwards.
        keys::set(keys::silverCoin, silver);
        keys::set(keys::goldCoin, gold);
        auto* scene = engine::Scene::create();
        screen_ = ExchangeLayer::create();
        scene->addChild(screen_);
        engine::Director::getInstance()->runWithScene(scene);
        stepFrames(1);
        return screen_;
    }
    // Tag 64 pays silver for gold, tag 65 pays gold for silver.
    void direction(int tag) { press(button(screen_, 50, tag)); }
    // Looked up afresh on each call, so a null result is how the tests see that no question is
    // open.
    engine::Node* question() { return screen_->getChildByTag(1000); }
    // 4001 raises the amount by one gold and 4000 lowers it; each arrow sits under its own parent
    // tag.
    void arrow(int tag) { press(button(question(), tag == 4000 ? 4010 : 4011, tag)); }
    // The amounts the open question shows, "silver/gold".
    std::string shown() { return text(question(), 200) + "/" + text(question(), 201); }
    ExchangeLayer* screen_ = nullptr;
};

// The coin being paid sets the limit. With 250 silver, five presses stop at 200 for 2 gold, since
// the last 50 buy no whole coin.
TEST_F(Exchange, ArrowsStayWithinWhatIsHeld) {
    struct Case { int silver, gold, dir, ups; std::string most; };
    const Case cases[] = {
        {100, 0, 64, 3, "100枚/1枚"},
        {250, 0, 64, 5, "200枚/2枚"},
        {300, 0, 64, 5, "300枚/3枚"},
        {0, 3, 65, 5, "300枚/3枚"},
        {0, 1, 65, 2, "100枚/1枚"},
    };
    for (const Case& c : cases) {
        openScreen(c.silver, c.gold);
        direction(c.dir);
        ASSERT_NE(question(), nullptr) << c.silver << "/" << c.gold;
        EXPECT_EQ(shown(), "100枚/1枚");
        for (int i = 0; i < c.ups; ++i) arrow(4001);
        EXPECT_EQ(shown(), c.most) << c.silver << "/" << c.gold;
        // Presses down as often as up, more than the amount allows in most cases, to show that it
        // stops at 1 and does not reach 0.
        for (int i = 0; i < c.ups; ++i) arrow(4000);
        EXPECT_EQ(shown(), "100枚/1枚");
        // The rate is fixed: one gold always stands for 100 silver.
        EXPECT_EQ(screen_->silverAmount(), 100 * screen_->goldCount());
    }
}

TEST_F(Exchange, ExchangesBothWaysAndStaysOpen) {
    openScreen(100, 0);
    direction(64);
    press(button(question(), 310, 300));
    ASSERT_NE(screen_->getChildByTag(1001), nullptr);
    EXPECT_EQ(text(screen_->getChildByTag(1001), 750), "兑换完成！");
    // The whole 100 silver went into one gold.
    EXPECT_EQ(keys::get(keys::silverCoin), 0);
    EXPECT_EQ(keys::get(keys::goldCoin), 1);
    EXPECT_TRUE(keys::get(keys::isCoinUpdate));
    // A second tap on yes before the message is closed pays nothing more.
    screen_->doExchange(button(question(), 310, 300));
    EXPECT_EQ(keys::get(keys::goldCoin), 1);
    // Closing the message also closes the question, while the screen below remains.
    press(button(screen_->getChildByTag(1001), 650, 660));
    EXPECT_EQ(question(), nullptr);
    EXPECT_EQ(screen_->getChildByTag(1001), nullptr);
    ASSERT_NE(screen_->getChildByTag(50), nullptr) << "the screen stays for another exchange";

    // Changed while the screen is open, so the next question has to work from the current balance.
    keys::set(keys::goldCoin, 3);
    direction(65);
    EXPECT_TRUE(screen_->goldToSilver());
    // Gold pays: it stands above the silver it buys.
    EXPECT_GT(question()->getChildByTag(201)->getPositionY(), question()->getChildByTag(200)->getPositionY());
    // Two presses raise the amount from 1 to 3 gold. Silver stood at 0 after the first exchange,
    // so the 300 below comes entirely from this one.
    arrow(4001);
    arrow(4001);
    press(button(question(), 310, 300));
    EXPECT_EQ(keys::get(keys::silverCoin), 300);
    EXPECT_EQ(keys::get(keys::goldCoin), 0);
    press(button(screen_->getChildByTag(1001), 650, 660));
    // Closing the message resets the amount to 1 and the direction to silver for gold.
    EXPECT_EQ(screen_->goldCount(), 1);
    EXPECT_FALSE(screen_->goldToSilver());
}

TEST_F(Exchange, RefusalsAndNoLeaveEverythingAsItWas) {
    struct Case { int silver, gold, dir, code; };
    // In each case the paying coin falls short: no gold gives code 8 despite 5000 silver, and 99
    // silver, one below the price, gives code 7 despite 5 gold.
    const Case cases[] = {{5000, 0, 65, 8}, {99, 5, 64, 7}};
    for (const Case& c : cases) {
        openScreen(c.silver, c.gold);
        direction(c.dir);
        auto* error = dynamic_cast<ErrorLayer*>(screen_->getChildByTag(996));
        ASSERT_NE(error, nullptr) << c.code;
        EXPECT_EQ(error->getLocalZOrder(), 996);
        // Searches all labels of the error for the second text of its code, so the check does not
        // depend on the order of the children.
        bool saysWhy = false;
        for (const auto& child : error->getChildren())
            if (auto* l = dynamic_cast<engine::Label*>(child.get()))
                saysWhy = saysWhy || l->getString() == ErrorLayer::errorTexts(c.code)[1];
        EXPECT_TRUE(saysWhy) << c.code;
        EXPECT_EQ(question(), nullptr);
        EXPECT_EQ(keys::get(keys::silverCoin), c.silver);
        EXPECT_EQ(keys::get(keys::goldCoin), c.gold);
    }

    openScreen(500, 5);
    direction(64);
    arrow(4001);
    arrow(4001);
    EXPECT_EQ(shown(), "300枚/3枚");
    // Tag 301 answers no, after the amount was raised to 3, so both the balance and the amount
    // have something to reset.
    press(button(question(), 310, 301));
    EXPECT_EQ(question(), nullptr);
    EXPECT_EQ(keys::get(keys::silverCoin), 500);
    // Nothing in this test completes an exchange, so the flag must still be unset after the two
    // refusals and the no.
    EXPECT_FALSE(keys::get(keys::isCoinUpdate));
    direction(65);
    EXPECT_EQ(shown(), "100枚/1枚") << "each question starts again at 100 / 1";
}

TEST_F(Exchange, CoinPanelOpensItAndClosingItAdvancesTheTutorial) {
    // The tutorial step is set before the yard opens; pressing the coin panel must then move it
    // from 24 to 25.
    keys::set(keys::step_no, 24);
    keys::set(keys::silverCoin, 1000);
    keys::flush();
    openYard();
    press(button(yard_, 54, 62));
    // Points the fixture's helpers at the layer the yard opened. If the child is missing or of
    // another type the cast gives null, and the assertion stops the test.
    screen_ = dynamic_cast<ExchangeLayer*>(yard_->getChildByTag(987));
    ASSERT_NE(screen_, nullptr);
    EXPECT_EQ(screen_->getLocalZOrder(), 987);
    EXPECT_TRUE(keys::get(keys::isFirstExchange));
    EXPECT_EQ(keys::get(keys::step_no), 25);

    direction(64);
    press(button(question(), 310, 300));
    // One exchange at the starting amount: 1000 - 100 = 900 silver and 1 gold.
    EXPECT_EQ(keys::get(keys::silverCoin), 900);
    EXPECT_EQ(keys::get(keys::goldCoin), 1);
    EXPECT_FALSE(keys::get(keys::isCoinUpdate)) << "the yard refreshed its coins";
    press(button(screen_->getChildByTag(1001), 650, 660));

    // Closes the screen itself. From here on screen_ must not be used, as the yard no longer holds
    // the layer.
    press(button(screen_, 230, 242));
    stepFrames(1);
    EXPECT_EQ(yard_->getChildByTag(987), nullptr);
    // A second flag, separate from the one set on opening, is expected once the screen has been
    // closed.
    EXPECT_TRUE(keys::get(keys::isFirstExchange_));
}

} // namespace
