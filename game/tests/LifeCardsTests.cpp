// The arrival and result cards hold every touch from the moment they
// appear: a tap on a bowl beneath them, or on the menu bar beside them,
// reaches nothing; once the card's OK answers, the first tap on it counts.
#include <gtest/gtest.h>

#include "yard/Departures.h"
#include "LifeFixture.h"
#include "engine/Menu.h"

namespace {

class LifeCards : public LifeFixture {
protected:
    void SetUp() override {
        LifeFixture::SetUp();
        addFrames({{"popup002.png", {220, 140}}});
        keys::set(keys::step_no, 40);  // the guide is over: no page comes between
        keys::set(keys::isFirstStrokeSuccess, true);
    }
    void tap(engine::Vec2 p) {
        press(p);
        release(p);
    }
    engine::Node* card() { return yard_->getChildByTag(GameLayer::kCard); }
    // The card's OK button in world space, and whether it answers a tap.
    engine::MenuItem* okButton() {
        for (const auto& child : card()->getChildren())
            if (auto* menu = dynamic_cast<engine::Menu*>(child.get()); menu && !menu->getChildren().empty())
                return dynamic_cast<engine::MenuItem*>(menu->getChildren().front().get());
        return nullptr;
    }
    engine::Vec2 okAt() {
        engine::MenuItem* ok = okButton();
        return ok->getParent()->convertToWorldSpace(ok->getPosition());
    }
    // A bowl lying under the card's middle.
    Food* bowlUnderCard() {
        const engine::Rect box = card()->getBoundingBox();
        Food* b = placeBowl(2, {box.getMidX(), box.getMidY()});
        if (b) b->setPosition(yardNode()->convertToNodeSpace({box.getMidX(), box.getMidY()}));
        return b;
    }
    // A tap on the bowl and one on the menu bar's food button: nothing of
    // the yard answers, and the card stays.
    void tapsAreHeld(Food* b, const char* moment) {
        const engine::Vec2 at = yardNode()->convertToWorldSpace(b->getPosition());
        const engine::Vec2 was = b->getPosition();
        tap(at);
        seconds(0.2);
        EXPECT_EQ(yard_->getChildByTag(GameLayer::kModal), nullptr) << "no discard question " << moment;
        EXPECT_EQ(b->getPosition(), was) << moment;
        yard_->removeChildByTag(GameLayer::kModal);
        tap({50, 68});
        EXPECT_EQ(yard_->getChildByTag(GameLayer::kFoodShop), nullptr) << "no food shop " << moment;
        yard_->removeChildByTag(GameLayer::kFoodShop);
        EXPECT_NE(card(), nullptr) << moment;
    }
};

TEST_F(LifeCards, TheArrivalCardHoldsEveryTouchAndItsOkAnswersOnceAtRest) {
    useCatnip(3, 5);
    openQuietYard({});
    yard_->unschedule("catComeUpdate");
    ASSERT_TRUE(yard_->arrivals().call(4));
    yard_->arrivals().comeIn();
    seconds(1.25);
    ASSERT_NE(card(), nullptr) << "the card, 1.2 s into the jump";
    Food* b = bowlUnderCard();
    ASSERT_NE(b, nullptr);
    // Through the entrance (1.1 s): the OK moves with the card and does not
    // answer, a tap where it will rest does nothing either.
    tapsAreHeld(b, "as it appears");
    ASSERT_NE(card(), nullptr);
    tap(okAt());
    ASSERT_NE(card(), nullptr) << "a tap on the moving OK";
    auto* okMenu = dynamic_cast<engine::Menu*>(okButton()->getParent());
    ASSERT_NE(okMenu, nullptr);
    for (int moment = 0; moment < 10 && !okMenu->isEnabled(); ++moment) tapsAreHeld(b, "through the entrance");
    ASSERT_TRUE(okMenu->isEnabled()) << "the OK answers once the card rests";
    tapsAreHeld(b, "at rest");
    ASSERT_NE(card(), nullptr);
    tap(okAt());
    EXPECT_EQ(card(), nullptr) << "the first tap on the OK at rest counts";
    EXPECT_EQ(yard_->getChildByTag(GameLayer::kModal), nullptr);
    ASSERT_NE(cat(1), nullptr) << "the newcomer took its slot";
}

TEST_F(LifeCards, TheResultCardHoldsEveryTouchUntilItsOkAndThenTheFirstTapCounts) {
    openQuietYard({1});
    const Util::Row row = catRecord(1);
    Departures::Departure d = Departures::departureOf(row, Util::catalogueKind(1));
    d.percent = 120;  // a success: the OK comes 2.7 s after the card
    yard_->departures().showResult(d);
    ASSERT_NE(card(), nullptr);
    Food* b = bowlUnderCard();
    ASSERT_NE(b, nullptr);
    // Every quarter of a second until the OK comes (2.7 s).
    for (int moment = 0; moment < 15 && card() && !okButton()->isVisibleInTree(); ++moment)
        tapsAreHeld(b, "before the OK");
    ASSERT_NE(card(), nullptr);
    ASSERT_TRUE(okButton()->isVisibleInTree()) << "the OK is up";
    tap(okAt());
    EXPECT_EQ(card(), nullptr) << "the first tap on the OK counts";
    EXPECT_EQ(yard_->getChildByTag(GameLayer::kModal), nullptr);
}

// A page falls due while the door is being swiped for a cat at the door:
// the swipe lets the cat in, and the page waits for the finger, the door,
// the cat's jump and its card; it comes once the card is answered.
TEST_F(LifeCards, APageDueDuringADoorSwipeWaitsUntilTheCardIsAnswered) {
    addFrames({{"sankaku01.png", {30, 36}}, {"popup008.png", {280, 200}}});
    useCatnip(3, 5);
    keys::set(keys::lastArrival, Util::futureText(-3600));
    openQuietYard({});
    yard_->unschedule("catComeUpdate");
    ASSERT_TRUE(yard_->arrivals().call(4));
    press({170, 470});
    move({155, 470});
    yard_->guide().show(39);
    move({140, 470});
    EXPECT_EQ(yard_->getChildByTag(GameLayer::kTutorialPage), nullptr) << "not during the swipe";
    release({140, 470});
    for (int f = 0; f < 150 && !card(); ++f) {
        ASSERT_EQ(yard_->getChildByTag(GameLayer::kTutorialPage), nullptr) << "not while the door lets the cat in";
        stepFrames(1);
    }
    ASSERT_NE(card(), nullptr) << "the swipe let the cat in";
    seconds(1.2);
    EXPECT_EQ(yard_->getChildByTag(GameLayer::kTutorialPage), nullptr) << "not over the card";
    tap(okAt());
    ASSERT_EQ(card(), nullptr);
    stepFrames(1);
    EXPECT_NE(yard_->getChildByTag(GameLayer::kTutorialPage), nullptr) << "after the card";
    EXPECT_NE(cat(1), nullptr);
}

} // namespace
