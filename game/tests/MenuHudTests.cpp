// The HUD, the coin operation and the counting animation; the menu bar, its
// tutorial gate, the shop choice, the close logic, the back key and the
// review request.
#include <gtest/gtest.h>

#include "MenuFixture.h"
#include "boot/ErrorLayer.h"
#include "data/Wallet.h"
#include "engine/MessageBox.h"
#include "rules/HudRules.h"
#include "ui/NumberRoll.h"

namespace {

using Menu = MenuFixture;

// Balances reach labels 150 and 151 by three routes: Wallet::credit updates them within the call,
// a plain write to the keys needs refreshCoins(), and the isCoinUpdate key is picked up by the
// next frame.
TEST_F(Menu, TheCoinLabelsFollowTheBalances) {
    keys::set(keys::silverCoin, 30);
    keys::set(keys::goldCoin, 2);
    openYard();
    EXPECT_EQ(text(yard_, 150), "30");
    EXPECT_EQ(text(yard_, 151), "2");

    // 30 + 90 gives 120 and 2 + 3 gives 5. No frame runs between the credit and the reads, so the
    // labels have to change inside credit() itself.
    ASSERT_TRUE(Wallet::instance().credit(90, 3));
    EXPECT_EQ(text(yard_, 150), "120") << "a change of the balances shows at once";
    EXPECT_EQ(text(yard_, 151), "5");

    keys::set(keys::silverCoin, 7);  // another screen changed the store
    keys::set(keys::goldCoin, 8);
    yard_->hud().refreshCoins();
    EXPECT_EQ(keys::get(keys::silverCoin), 7) << "a refresh stores nothing";
    EXPECT_EQ(text(yard_, 150), "7");
    EXPECT_EQ(text(yard_, 151), "8");

    keys::set(keys::silverCoin, 9);
    keys::set(keys::isCoinUpdate, true);
    stepFrames(1);
    EXPECT_EQ(text(yard_, 150), "9") << "the coin flag refreshes the display";
}

// A roll is first worked out as a plain list of values by rules::numberRollSteps and then played
// on a label by ui::rollNumber; the two halves are tested in that order.
TEST_F(Menu, NumberRollCutsLongCountsToAHundredStepsAndEndsExactly) {
    struct Case { int from, to; std::size_t steps; int first, step; };
    // Fields are from, to, number of steps, first value and step width. 0 to 250 is cut to 100
    // steps of 250 / 100 = 2, so the list runs 2, 4 … 198 and then jumps to 250.
    for (Case c : {Case{0, 250, 100, 2, 2}, Case{0, 7, 7, 1, 1}, Case{0, 99, 99, 1, 1}, Case{0, 101, 100, 1, 1},
                   Case{40, 42, 2, 41, 1}}) {
        const auto v = rules::numberRollSteps(c.from, c.to);
        ASSERT_EQ(v.size(), c.steps) << c.to;
        EXPECT_EQ(v.front(), c.first) << c.to;
        // The last value is left out of this loop because it can lie off the even grid: 0 to 101
        // counts 1 … 99 and then shows 101.
        for (std::size_t i = 0; i + 1 < v.size(); ++i) EXPECT_EQ(v[i], c.from + static_cast<int>(i + 1) * c.step);
        EXPECT_EQ(v.back(), c.to) << "the last step shows the target itself";
    }
    // Equal ends give an empty list, so a caller must check for that before it takes front() or
    // back().
    EXPECT_TRUE(rules::numberRollSteps(5, 5).empty());

    openYard();
    auto* l = engine::Label::createWithSystemFont("0", "Helvetica", 12);
    yard_->addChild(l);
    // The roll lasts one second. Half way the label must stand strictly between 100 and 150, which
    // rules out both a late start and a jump straight to 250.
    ui::rollNumber(l, 0, 250, 1.0f);
    seconds(0.5);
    const int half = std::stoi(l->getString());
    EXPECT_GT(half, 100);
    EXPECT_LT(half, 150);
    // Together with the first half this makes 1.1 seconds, a little past the end of the roll, so
    // the exact target must be on the label.
    seconds(0.6);
    EXPECT_EQ(l->getString(), "250");
}

// Positions are in points on a screen 568 high, measured from the bottom left. Labels 150 and 155
// are direct children of the yard, so text() finds them without going through the panels.
TEST_F(Menu, HudShowsSatisfactionAndBalancesWhereTheyBelong) {
    keys::set(keys::totalSatisfaction, 87);
    keys::set(keys::silverCoin, 1234);
    openYard();
    auto* sat = yard_->getChildByTag(50);
    ASSERT_NE(sat, nullptr);
    EXPECT_EQ(sat->getPosition(), engine::Vec2(130, 568 - 22));
    EXPECT_EQ(text(yard_, 155), "87");
    auto* silver = yard_->getChildByTag(150);
    ASSERT_NE(silver, nullptr);
    EXPECT_EQ(silver->getPosition(), engine::Vec2(255, 540));
    // With the anchor at the right edge, a longer balance grows to the left and keeps its last
    // digit in place.
    EXPECT_EQ(silver->getAnchorPoint(), engine::Vec2(1, 0.5f));
    for (int tag : {54, 100, 101, 102, 151, 152, 153, 1100, 1050}) EXPECT_NE(yard_->getChildByTag(tag), nullptr) << tag;
    EXPECT_EQ(yard_->getChildByTag(1050)->getChildren().size(), 5u);

    // Writing the key alone is not relied on to redraw the label, so the refresh is called by
    // hand. The stored 103 is above the full 100.
    keys::set(keys::totalSatisfaction, 103);
    yard_->hud().refreshSatisfaction();
    EXPECT_EQ(text(yard_, 155), "100") << "a satisfaction beyond full reads as full";
}

TEST_F(Menu, TutorialGateOpensTheFoodShopFirstThenEverything) {
    openYard();
    // Which buttons work at which step (the unbuilt screens only close).
    struct Case { int step; int button; bool refused; int opens; };
    // opens is the tag of the child expected after the press, 0 where none is looked for. At step
    // 7 button 1060 leads to 997 while 1061 and 1062 are still refused; at step 9 the five buttons
    // 1060 to 1064 get through.
    const Case cases[] = {
        {6, 1060, true, 0},      {6, 1061, true, 0},   {6, 1064, true, 0},  {7, 1060, false, 997},
        {7, 1061, true, 0},      {7, 1062, true, 0},   {8, 1063, true, 0},  {9, 1060, false, 997},
        {9, 1061, false, 994},   {9, 1062, false, 0},  {9, 1063, false, 0}, {9, 1064, false, 0},
        {41, 1061, false, 994},
    };
    for (const Case& c : cases) {
        // The yard was opened once, at the fixture's step 41, so the gate has to read step_no at
        // the moment of the press and not when the menu is built.
        keys::set(keys::step_no, c.step);
        pressMenu(c.button);
        auto* error = dynamic_cast<ErrorLayer*>(yard_->getChildByTag(GameLayer::kError));
        EXPECT_EQ(error != nullptr, c.refused) << c.step << " " << c.button;
        if (error) {
            EXPECT_EQ(text(error, 750), "现在还不能选");
        }
        if (c.opens) {
            EXPECT_NE(yard_->getChildByTag(c.opens), nullptr) << c.step << " " << c.button;
        }
        // A notice or screen left over would be found by the next case and counted as its result.
        // The cast gives the list one element type, which the loop over a braced list needs.
        for (int t : {int(GameLayer::kError), 997, 994}) yard_->removeChildByTag(t);
    }
    // The rule is also asked directly, without a yard, at a step the table does not cover.
    EXPECT_TRUE(rules::menuRefused(3, 1060));
    EXPECT_FALSE(rules::menuRefused(3, 1066)) << "the close button always closes";
}

TEST_F(Menu, ShopChoiceLeadsToTheItemShopAndEveryCloseWorks) {
    openYard();
    pressMenu(1061);
    auto* choice = yard_->getChildByTag(GameLayer::kModal);
    ASSERT_NE(choice, nullptr);
    // Two menus under the popup carry tag 2050 and both hold a 2060. button() returns the first
    // match, so the close menu must come first among the children; shopChoice() picks the menu
    // with three buttons instead.
    press(button(choice, 2050, 2060));  // its close button
    EXPECT_EQ(yard_->getChildByTag(GameLayer::kModal), nullptr);
    pressMenu(1061);
    press(shopChoice(2061));  // facility shop: not built, only closes
    EXPECT_EQ(yard_->getChildByTag(GameLayer::kModal), nullptr);

    pressMenu(1061);
    // The same tag 2060 now means the item shop, because shopChoice() looks in the menu of
    // choices. The choice itself has to be gone once the shop is up.
    press(shopChoice(2060));
    auto* shop = yard_->getChildByTag(998);
    ASSERT_NE(shop, nullptr);
    EXPECT_EQ(yard_->getChildByTag(GameLayer::kModal), nullptr);
    EXPECT_NE(button(shop, 1050, 1066), nullptr) << "close button";
    EXPECT_NE(button(shop, 1050, 1060), nullptr) << "the menu bar on the screen";
    press(button(shop, 1050, 1066));
    EXPECT_EQ(yard_->getChildByTag(998), nullptr);

    // A menu button on a screen opens the next one in its place.
    pressMenu(1060);
    auto* food = yard_->getChildByTag(997);
    ASSERT_NE(food, nullptr);
    // The press removes the food shop from the yard, so the food pointer must not be used after
    // this line.
    press(button(food, 1050, 1061));
    EXPECT_EQ(yard_->getChildByTag(997), nullptr);
    EXPECT_NE(yard_->getChildByTag(GameLayer::kModal), nullptr);
}

TEST_F(Menu, RankingChoiceClosesOnTheNextMenuPress) {
    openYard();
    press(button(yard_, 50, 61));
    auto* choice = yard_->getChildByTag(988);
    ASSERT_NE(choice, nullptr);
    EXPECT_NE(button(choice, 2050, 2063), nullptr);
    // The choice carries its own menu 1050, and a press there must both take the choice away and
    // open the food shop 997.
    press(button(choice, 1050, 1060));
    EXPECT_EQ(yard_->getChildByTag(988), nullptr);
    EXPECT_NE(yard_->getChildByTag(997), nullptr);

    press(button(yard_, 50, 61));
    // The flag is set by hand so that reading false afterwards proves the close cleared it,
    // whether or not opening the choice had set it.
    yard_->context().setPopupBusy(true);
    press(button(yard_->getChildByTag(988), 230, 241));
    EXPECT_EQ(yard_->getChildByTag(988), nullptr);
    EXPECT_FALSE(yard_->context().popupBusy()) << "every close frees the yard for taps";
}

TEST_F(Menu, CloseLogicGoesBySendersTag) {
    openYard();
    // The sender is attached to no parent, so its tag is all that close() can go by.
    auto sender = [](int tag) {
        auto* n = engine::Node::create();
        n->setTag(tag);
        return n;
    };
    // Empty nodes are enough here, since screens are found by tag. The number serves as both
    // z-order and tag.
    auto add = [&](int tag) { yard_->addChild(engine::Node::create(), tag, tag); };
    struct Case { int sender; std::vector<int> closes, stays; };
    // 995 goes with each of the four senders, and 470 closes nothing else of the five. 241 also
    // takes 10988 together with 988.
    const Case cases[] = {
        {241, {988, 10988, 995}, {994, 987}},
        {242, {987, 995}, {994, 988}},
        {2060, {994, 995}, {988, 987}},
        {470, {995}, {994, 988, 987}},
    };
    for (const Case& c : cases) {
        for (int t : {994, 995, 987, 988, 10988}) add(t);
        yard_->context().setPopupBusy(true);
        yard_->menu().close(sender(c.sender));
        for (int t : c.closes) EXPECT_EQ(yard_->getChildByTag(t), nullptr) << c.sender << " closes " << t;
        for (int t : c.stays) EXPECT_NE(yard_->getChildByTag(t), nullptr) << c.sender << " keeps " << t;
        EXPECT_FALSE(yard_->context().popupBusy());
        // Takes away what the close kept, so the next case starts with exactly one node per tag. A
        // second node with the same tag would still be found after a correct close.
        for (int t : {994, 995, 987, 988, 10988}) yard_->removeChildByTag(t);
    }
    // Closing the coin exchange at step 25 hands over to the tutorial, once.
    keys::set(keys::step_no, 25);
    yard_->menu().close(sender(242));
    EXPECT_TRUE(keys::get(keys::isNewTutorial));
    EXPECT_TRUE(keys::get(keys::isFirstExchange_));
    // The key is put back by hand while step_no is left at 25 and isFirstExchange_ stays set, so
    // the second close must leave isNewTutorial alone.
    keys::set(keys::isNewTutorial, false);
    yard_->menu().close(sender(242));
    EXPECT_FALSE(keys::get(keys::isNewTutorial));
}

// Opening sets the isFirstCatnip key, adds child 10994 and marks the yard busy; the close button
// 240 has to undo the last two.
TEST_F(Menu, CatnipButtonOpensTheCatnipShopAndItsCloseFreesTheYard) {
    openYard();
    press(button(yard_, 51, 60));
    EXPECT_TRUE(keys::get(keys::isFirstCatnip));
    auto* shop = yard_->getChildByTag(10994);
    ASSERT_NE(shop, nullptr);
    EXPECT_TRUE(yard_->context().popupBusy());
    press(button(shop, 230, 240));
    EXPECT_EQ(yard_->getChildByTag(10994), nullptr);
    EXPECT_FALSE(yard_->context().popupBusy());
}

// What is open → what the back key does: it closes the topmost screen or
// popup as its own close, "no" or "cancel" would; on the bare yard it asks
// whether to quit.
TEST_F(Menu, BackKeyClosesTheTopmostScreenOrPopup) {
    keys::set(keys::isNewYearBonus, true);  // the clock stands on New Year's Day: no gift popup over the yard
    struct Case {
        const char* what;
        std::function<void()> open;
        int shown;      // tag open before the key
        bool closes;    // whether the key removes it
    };
    // The lambdas reach yard_ through this when they run, so they act on the yard opened for their
    // own case. The item shop takes two presses because it lies behind the shop choice.
    const std::vector<Case> cases{
        {"food shop", [&] { pressMenu(GameLayer::kMenuFood); }, GameLayer::kFoodShop, true},
        {"shop choice", [&] { pressMenu(GameLayer::kMenuShops); }, GameLayer::kModal, true},
        {"item shop", [&] { pressMenu(GameLayer::kMenuShops); press(shopChoice(2060)); }, GameLayer::kItemShop, true},
        {"options", [&] { pressMenu(GameLayer::kMenuOptions); }, GameLayer::kOptions, true},
        {"rankings choice", [&] { press(button(yard_, GameLayer::kHudSatisfactionMenu, GameLayer::kHudSatisfactionButton)); },
         GameLayer::kRankingChoice, true},
        {"coin exchange", [&] { press(button(yard_, GameLayer::kHudExchangeMenu, GameLayer::kHudExchangeButton)); },
         GameLayer::kCoinExchange, true},
        {"catnip shop", [&] { press(button(yard_, GameLayer::kHudCatnipMenu, GameLayer::kHudCatnipButton)); },
         GameLayer::kCatnipShop, true},
        {"error notice", [&] { ErrorLayer::show(yard_, ErrorLayer::kStorageError, 0, GameLayer::kError, GameLayer::kError); }, GameLayer::kError, true},
        {"guide page (must be read)", [&] { yard_->guide().show(2); }, GameLayer::kTutorialPage, false},
    };
    auto* d = engine::Director::getInstance();
    for (const auto& c : cases) {
        // A new yard for each case keeps what an earlier one left open, such as the guide page,
        // out of the next. It must come before open(), which works on yard_.
        openYard();
        c.open();
        ASSERT_NE(yard_->getChildByTag(c.shown), nullptr) << c.what;
        d->injectKeyTap(engine::KeyCode::Back);
        stepFrames(1);
        EXPECT_EQ(yard_->getChildByTag(c.shown) == nullptr, c.closes) << c.what;
        // The shop choice and the quit question share the tag kModal, so the title in label 1151
        // is what tells them apart.
        auto* ask = yard_->getChildByTag(GameLayer::kModal);
        EXPECT_FALSE(ask && text(ask, 1151) == "结束游戏") << c.what << ": no quit question over an open screen";
        EXPECT_FALSE(d->isEndRequested()) << c.what;
    }
}

TEST_F(Menu, BackKeyClosesOnlyTheTopmostAndShutsTheDrawer) {
    keys::set(keys::isNewYearBonus, true);  // the clock stands on New Year's Day: no gift popup over the yard
    auto* d = engine::Director::getInstance();
    openYard();
    press(button(yard_, GameLayer::kHudCatnipMenu, GameLayer::kHudCatnipButton));
    ErrorLayer::show(yard_, 4, 0, GameLayer::kError, GameLayer::kError);  // the locked-grade notice over it
    d->injectKeyTap(engine::KeyCode::Back);
    stepFrames(1);
    EXPECT_EQ(yard_->getChildByTag(GameLayer::kError), nullptr) << "the notice on top goes first";
    EXPECT_NE(yard_->getChildByTag(GameLayer::kCatnipShop), nullptr) << "the shop under it stays";
    d->injectKeyTap(engine::KeyCode::Back);
    stepFrames(1);
    EXPECT_EQ(yard_->getChildByTag(GameLayer::kCatnipShop), nullptr);

    // MenuFixture does not register monooki.png, so the frame is added before the yard with the
    // drawer is created.
    addFrames({{"monooki.png", {140, 300}}});
    openYard();
    yard_->drawer().pushTab();
    seconds(0.6);  // slid open
    ASSERT_TRUE(yard_->drawer().isOpen());
    d->injectKeyTap(engine::KeyCode::Back);
    stepFrames(1);
    EXPECT_FALSE(yard_->drawer().isOpen()) << "the back key shuts the drawer as its tab does";
    EXPECT_EQ(yard_->getChildByTag(GameLayer::kModal), nullptr) << "no quit question";
    // isOpen() already reads false one frame after the key. The slide is given its 0.6 seconds
    // before the next key is meant for a bare yard.
    seconds(0.6);
    d->injectKeyTap(engine::KeyCode::Back);
    stepFrames(1);
    EXPECT_NE(yard_->getChildByTag(GameLayer::kModal), nullptr) << "shut: the key asks whether to quit again";
}

// The question is put three times and answered by the back key, by button 2100 (no) and by button
// 460 (yes). Yes has to come last, because nothing here takes back a requested end.
TEST_F(Menu, BackKeyOnTheBareYardAsksAboveEverythingAndOnlyYesEndsTheGame) {
    keys::set(keys::isNewYearBonus, true);  // the clock stands on New Year's Day: no gift popup over the yard
    openYard();
    auto* d = engine::Director::getInstance();
    d->injectKeyTap(engine::KeyCode::Back);
    stepFrames(1);
    auto* ask = yard_->getChildByTag(GameLayer::kModal);
    ASSERT_NE(ask, nullptr);
    EXPECT_EQ(text(ask, 1151), "结束游戏");
    EXPECT_EQ(ask->getLocalZOrder(), GameLayer::kQuitZ);
    d->injectKeyTap(engine::KeyCode::Back);
    stepFrames(1);
    EXPECT_EQ(yard_->getChildByTag(GameLayer::kModal), nullptr) << "back on the question answers no";
    EXPECT_FALSE(d->isEndRequested());

    d->injectKeyTap(engine::KeyCode::Back);
    stepFrames(1);
    press(button(yard_->getChildByTag(GameLayer::kModal), 480, 2100));
    EXPECT_EQ(yard_->getChildByTag(GameLayer::kModal), nullptr);
    EXPECT_FALSE(d->isEndRequested());

    d->injectKeyTap(engine::KeyCode::Back);
    stepFrames(1);
    press(button(yard_->getChildByTag(GameLayer::kModal), 480, 460));
    EXPECT_TRUE(d->isEndRequested());
}

TEST_F(Menu, ReviewYesOpensTheStorePageAndIsRemembered) {
    std::vector<std::pair<std::string, std::string>> boxes;
    // Opening a page arrives as a message box titled "notice_url" with the address as its text, so
    // the recorded pairs show whether the store page was asked for.
    engine::setMessageBoxHandler([&](const std::string& t, const std::string& m) { boxes.emplace_back(t, m); });
    openYard();
    yard_->menu().askReview();
    auto* review = yard_->getChildByTag(GameLayer::kModal);
    ASSERT_NE(review, nullptr);
    press(button(review, 480, 2100));
    EXPECT_TRUE(boxes.empty());
    EXPECT_FALSE(keys::get(keys::isReview));
    // After a no the isReview key stays false and the question can be put again; only the yes
    // below sets it.
    yard_->menu().askReview();
    press(button(yard_->getChildByTag(GameLayer::kModal), 480, 460));
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].first, "notice_url");
    EXPECT_FALSE(boxes[0].second.empty());
    EXPECT_TRUE(keys::get(keys::isReview));
    EXPECT_EQ(yard_->getChildByTag(GameLayer::kModal), nullptr);
    // The handler refers to the local vector boxes, so it is taken off before that vector goes out
    // of scope.
    engine::setMessageBoxHandler(nullptr);
}

} // namespace
