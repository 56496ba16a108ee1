// The status popup of a cat.
#include <gtest/gtest.h>

#include "LifeFixture.h"
#include "engine/Label.h"
#include "screens/StatusLayer.h"

namespace {

// The appetite bar turns yellow from 0.7 inclusive, so 0.69 is already brown; 0.29 and 0.09 fall
// into two different reds. The clock text splits seconds into padded hours, minutes and seconds:
// 3909 is 1 × 3600 + 5 × 60 + 9, hence "01:05:09".
TEST(LifeStatusPure, AppetiteColourAndStayClock) {
    EXPECT_EQ(StatusLayer::appetiteColour(0.7), (engine::Color3B{255, 255, 0}));
    EXPECT_EQ(StatusLayer::appetiteColour(0.69), (engine::Color3B{102, 51, 0}));
    EXPECT_EQ(StatusLayer::appetiteColour(0.29), (engine::Color3B{255, 51, 51}));
    EXPECT_EQ(StatusLayer::appetiteColour(0.09), (engine::Color3B{255, 0, 0}));
    EXPECT_EQ(StatusLayer::stayClock(59), "00:00:59");
    EXPECT_EQ(StatusLayer::stayClock(3600), "01:00:00");
    EXPECT_EQ(StatusLayer::stayClock(3909), "01:05:09");
}

class LifeStatus : public LifeFixture {
protected:
    // Looked up anew on each call and null when no popup is up, so fills() needs an open popup.
    StatusLayer* popup() { return yard_->getChildByTag<StatusLayer>(GameLayer::kStatusPopup); }
    // The fills (z 24) in order: appetite, satisfaction.
    std::vector<engine::Node*> fills() {
        // These pointers belong to the popup's children: after closing and reopening, fetch them
        // again, as the test below does.
        std::vector<engine::Node*> out;
        for (const auto& c : popup()->getChildren())
            if (c->getLocalZOrder() == 24) out.push_back(c.get());
        return out;
    }
    // showStatusPopup() wants the record number, while popup()->catIndex holds the roster tag;
    // this turns the second into the first.
    int catNo(int tag) { return yard_->roster().at(tag)->no; }
};

TEST_F(LifeStatus, ShowsTheCatsHungerAndSatisfaction) {
    addCatRecords({4, 2});
    const Util::Rows rows = Util::catRecords(true);
    auto& clock = engine::GameClock::instance();
    // Only the meal is recorded in the past; winding forward by the same 3600 brings the present
    // back before the yard opens.
    clock.advance(-3600);  // kind 4 fed an hour ago: 0.85
    Util::recordMeal(std::atoi(rows[0][0].c_str()), "1", 100);  // target 100 reached, eats anything
    clock.advance(3600);
    // Kind 2 (favourites 3 and 12) ate 1 and 13: neither favourite counts.
    Util::recordMeal(std::atoi(rows[1][0].c_str()), "1 13", 120);
    openYard();
    yard_->unschedule("catUpdate");

    yard_->life().showStatusPopup(catNo(1));
    ASSERT_NE(popup(), nullptr);
    auto f = fills();
    ASSERT_EQ(f.size(), 2u);
    EXPECT_NEAR(f[0]->getScaleX(), 0.85, 1e-6);
    EXPECT_EQ(f[0]->getColor(), (engine::Color3B{255, 255, 0}));
    EXPECT_FLOAT_EQ(f[1]->getScaleX(), 1.0f);
    EXPECT_EQ(f[1]->getColor(), (engine::Color3B{255, 255, 0}));
    EXPECT_EQ(popup()->getChildByTag<engine::Label>(StatusLayer::kClockLabel)->getString(), "01:00:00");
    bool anything = false;
    for (const auto& c : popup()->getChildren())
        if (auto* l = dynamic_cast<engine::Label*>(c.get()); l && l->getString() == "什么都吃") anything = true;
    EXPECT_TRUE(anything);
    // Sixty frames make one second, so the open popup's clock must move on by exactly one.
    stepFrames(60);
    EXPECT_EQ(popup()->getChildByTag<engine::Label>(StatusLayer::kClockLabel)->getString(), "01:00:01");

    // The request for cat 2 is dropped, not queued: cat 1 stays shown, and cat 2 appears only when
    // asked for again after the close.
    yard_->life().showStatusPopup(catNo(2));  // one popup at a time
    EXPECT_EQ(popup()->catIndex, 1);
    popup()->closePopup();
    stepFrames(1);

    yard_->life().showStatusPopup(catNo(2));
    ASSERT_NE(popup(), nullptr);
    EXPECT_EQ(popup()->catIndex, 2);
    f = fills();
    EXPECT_NEAR(f[0]->getScaleX(), 1.0, 1e-3) << "just fed (a second ago)";
    EXPECT_FLOAT_EQ(f[1]->getScaleX(), 0.95f) << "full, favourites missing";
    // Satisfaction has its own colour rule: 0.95 is brown here, though appetiteColour() gives
    // yellow from 0.7 up.
    EXPECT_EQ(f[1]->getColor(), (engine::Color3B{102, 51, 0}));
    std::vector<std::string> icons;
    for (const auto& c : popup()->getChildren())
        if (c->getTag() == 2)
            if (auto* s = dynamic_cast<engine::Sprite*>(c.get())) icons.push_back(s->getPictureName());
    EXPECT_EQ(icons, (std::vector<std::string>{"foodicon00.png", "foodicon00.png"}))
        << "13 does not count as 3, 1 not as 12";
}

TEST_F(LifeStatus, TheFirstPopupClosedAdvancesTheTutorial) {
    openQuietYard({1});
    yard_->life().showStatusPopup(catNo(1));
    // A real touch goes through the director here, so this covers closing by tap; the second popup
    // is closed by a direct call.
    engine::Director::getInstance()->injectTouchBegan(1, {10, 10});
    engine::Director::getInstance()->injectTouchEnded(1, {10, 10});
    stepFrames(1);
    EXPECT_EQ(popup(), nullptr);
    EXPECT_EQ(keys::get(keys::step_no), 6);
    EXPECT_TRUE(keys::get(keys::isFirstTouch));
    // Any value other than 6 would do: a second tutorial advance would then show as a change.
    keys::set(keys::step_no, 9);
    yard_->life().showStatusPopup(catNo(1));
    popup()->closePopup();
    EXPECT_EQ(keys::get(keys::step_no), 9) << "later popups leave the tutorial alone";
    yard_->life().showStatusPopup(9999);  // no such cat: an empty popup that any tap closes
}

} // namespace
