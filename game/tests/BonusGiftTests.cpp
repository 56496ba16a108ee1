// The yard's gift popups on the game clock: the daily login bonus (first
// start, same day, across midnight, before and from 05:00, a clock set back),
// its gift from the kinds that left satisfied, the new-year gift of 1 to 3
// January followed by the login bonus, and the event gifts for serving the
// event cat 3, 5 and 10 times.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <optional>
#include <string>
#include <vector>

#include "MenuFixture.h"
#include "engine/Event.h"
#include "engine/GameClock.h"
#include "rules/DepartureRules.h"
#include "ui/Ui.h"
#include "yard/BonusLayer.h"

namespace {

class Bonus : public MenuFixture {
protected:
    void SetUp() override {
        MenuFixture::SetUp();
        addCatFrames({1, 501});
        addFrames({{"buttonA_03.png", {96, 36}},
                   {"loginbonus01.png", {180, 30}},
                   {"loginbonus02_1.png", {60, 60}},
                   {"loginbonus02_2.png", {60, 60}},
                   {"complete03.png", {120, 120}},
                   {"osyougatsu1.png", {180, 30}},
                   {"osyougatsu2.png", {100, 80}},
                   {"seikoubonus.png", {180, 30}},
                   {"itemC_501.png", {56, 56}},
                   {"itemC_502.png", {90, 44}},
                   {"itemC_503.png", {140, 140}}});
        keys::set(keys::silverCoin, 1000);
        keys::set(keys::goldCoin, 20);
        keys::flush();
    }

    // The game clock at a local date-time text.
    static void at(const char* when) {
        std::tm t{};
        std::sscanf(when, "%d-%d-%d %d:%d:%d", &t.tm_year, &t.tm_mon, &t.tm_mday, &t.tm_hour, &t.tm_min, &t.tm_sec);
        t.tm_year -= 1900;
        t.tm_mon -= 1;
        t.tm_isdst = -1;
        engine::GameClock::instance().set(static_cast<double>(std::mktime(&t)));
    }
    GameLayer* yardAt(const char* when) {
        at(when);
        return openYard();
    }

    BonusLayer* bonus() const { return yard_ ? dynamic_cast<BonusLayer*>(yard_->getChildByTag(GameLayer::kBonus)) : nullptr; }
    static engine::Node* panel(engine::Node* layer) {
        auto* modal = layer ? layer->getChildByTag(BonusLayer::kPopup) : nullptr;
        return modal ? modal->getChildByTag(BonusLayer::kPanel) : nullptr;
    }
    // Which popup: the frame of its heading ("" when none is shown).
    std::string heading() const {
        auto* p = panel(bonus());
        if (!p) return "";
        for (const char* h : {"loginbonus01.png", "osyougatsu1.png", "seikoubonus.png"})
            if (picture(p, h)) return h;
        return "?";
    }
    static engine::Sprite* picture(engine::Node* parent, const std::string& frame) {
        for (const auto& c : parent->getChildren())
            if (auto* s = dynamic_cast<engine::Sprite*>(c.get()); s && s->getPictureName() == frame) return s;
        return nullptr;
    }
    static std::vector<std::string> texts(engine::Node* parent) {
        std::vector<std::string> out;
        if (!parent) return out;
        for (const auto& c : parent->getChildren())
            if (auto* l = dynamic_cast<engine::Label*>(c.get())) out.push_back(l->getString());
        return out;
    }
    static bool hasText(engine::Node* parent, const std::string& s) {
        const auto t = texts(parent);
        return std::find(t.begin(), t.end(), s) != t.end();
    }
    void pressGift(int buttonTag = BonusLayer::kButton) {
        press(button(panel(bonus()), BonusLayer::kMenu, buttonTag));
    }

    // A departed cat of the kind with the given result.
    static void departed(int kind, int percent, int times = 1) {
        for (int i = 0; i < times; ++i) {
            Util::insertCatRecord(Util::nowText(), kind, 0, 1, 0);
            int no = 0;
            for (const auto& r : Util::catRecords(true)) no = std::max(no, std::atoi(r[0].c_str()));
            Util::closeCatRecord(no, percent);
        }
    }
};

TEST_F(Bonus, LoginBonusOncePerCalendarDayFromFiveInTheMorning) {
    // First start: the day is remembered, nothing is given.
    yardAt("2026-03-10 10:00:00");
    EXPECT_EQ(bonus(), nullptr);
    EXPECT_EQ(keys::get(keys::loginBonusDate), "2026-03-10 10:00:00");

    // The same day again gives nothing.
    yardAt("2026-03-10 23:59:59");
    EXPECT_EQ(bonus(), nullptr);
    EXPECT_FALSE(keys::get(keys::isLoginBonus));

    // Across midnight, at 03:00: due, but not shown yet, and still due after
    // a restart.
    yardAt("2026-03-11 03:00:00");
    EXPECT_EQ(bonus(), nullptr);
    EXPECT_TRUE(keys::get(keys::isLoginBonus));
    yardAt("2026-03-11 04:59:59");
    EXPECT_EQ(bonus(), nullptr);

    // From 05:00 the popup comes: with no satisfied departure yet, 150
    // silver, no gold, no sender.
    yardAt("2026-03-11 05:00:00");
    ASSERT_EQ(heading(), "loginbonus01.png");
    auto* p = panel(bonus());
    EXPECT_EQ(bonus()->getLocalZOrder(), 2000);
    EXPECT_EQ(bonus()->getChildByTag(BonusLayer::kPopup)->getOpacity(), 80);
    EXPECT_TRUE(hasText(p, "150枚"));
    EXPECT_TRUE(hasText(p, "0枚"));
    EXPECT_TRUE(hasText(p, "收到了礼物！"));
    for (const auto& t : texts(p)) EXPECT_EQ(t.rfind("来自", 0), std::string::npos) << t;
    auto* badge = picture(p, "loginbonus02_1.png");
    ASSERT_NE(badge, nullptr);
    EXPECT_EQ(badge->getPosition(), engine::Vec2(110, 175));  // centred without a cat: (W/2, H/2 + 55)

    // Taking it pays, clears the bonus, stamps the day and the HUD follows.
    at("2026-03-11 05:00:30");
    pressGift();
    stepFrames(1);
    EXPECT_EQ(bonus(), nullptr);
    EXPECT_EQ(keys::get(keys::silverCoin), 1150);
    EXPECT_EQ(keys::get(keys::goldCoin), 20);
    EXPECT_FALSE(keys::get(keys::isLoginBonus));
    EXPECT_FALSE(keys::get(keys::isCoinUpdate));
    EXPECT_EQ(keys::get(keys::loginBonusDate), "2026-03-11 05:00:30");
    EXPECT_EQ(text(yard_, GameLayer::kHudSilverLabel), "1150");

    // Taken: not again that day; a clock set back gives nothing either.
    yardAt("2026-03-11 20:00:00");
    EXPECT_EQ(bonus(), nullptr);
    yardAt("2026-03-09 12:00:00");
    EXPECT_EQ(bonus(), nullptr);
    EXPECT_FALSE(keys::get(keys::isLoginBonus));
    // Across a month and a year end it is due again.
    yardAt("2027-01-05 09:00:00");
    EXPECT_EQ(heading(), "loginbonus01.png");
}

TEST_F(Bonus, AClockSetBackGivesNothingAndLeavesTheLoginDayAsItIs) {
    // Taken on 10 March. The clock goes back a day and forth again, three
    // times: no bonus on either day, and the day of the bonus stays.
    keys::set(keys::loginBonusDate, std::string("2026-03-10 09:00:00"));
    keys::set(keys::lastArrival, std::string("2026-03-10 09:30:00"));
    keys::flush();
    for (int cycle = 0; cycle < 3; ++cycle) {
        SCOPED_TRACE(cycle);
        yardAt("2026-03-09 10:00:00");
        EXPECT_EQ(bonus(), nullptr);
        EXPECT_EQ(keys::get(keys::loginBonusDate), "2026-03-10 09:00:00");
        // The other stamps ahead of the clock still count from now.
        EXPECT_EQ(keys::get(keys::lastArrival), "2026-03-09 10:00:00");
        yardAt("2026-03-10 10:00:00");
        EXPECT_EQ(bonus(), nullptr);
        EXPECT_FALSE(keys::get(keys::isLoginBonus));
    }
    EXPECT_EQ(keys::get(keys::silverCoin), 1000);
    yardAt("2026-03-11 09:00:00");
    EXPECT_EQ(heading(), "loginbonus01.png") << "the next real day brings the bonus";
}

TEST_F(Bonus, ALoginDayLaterThanTodayWaitsForTheDayAfterIt) {
    struct Case {
        const char* stored;  // taken at, ahead of the clock
        const char* sameDay;
        const char* nextDay;
    };
    for (Case c : {Case{"2026-03-10 11:00:00", "2026-03-10 23:00:00", "2026-03-11 09:00:00"},
                   Case{"2026-03-11 10:00:00", "2026-03-11 20:00:00", "2026-03-12 09:00:00"}}) {
        SCOPED_TRACE(c.stored);
        keys::set(keys::isLoginBonus, false);
        keys::set(keys::loginBonusDate, std::string(c.stored));
        keys::flush();
        yardAt("2026-03-10 10:00:00");
        EXPECT_EQ(bonus(), nullptr);
        EXPECT_EQ(keys::get(keys::loginBonusDate), c.stored) << "left as it is";
        yardAt(c.sameDay);
        EXPECT_EQ(bonus(), nullptr) << "that day's bonus was taken";
        yardAt(c.nextDay);
        EXPECT_EQ(heading(), "loginbonus01.png");
    }
}

TEST_F(Bonus, LoginGiftComesFromAKindThatLeftSatisfied) {
    // Kind 1 pays 100 silver and no gold; one departure below its target
    // does not count.
    at("2026-03-11 09:00:00");
    departed(1, 100);
    departed(501, 60);
    struct Case { int seed; };
    for (Case c : {Case{1}, Case{7}, Case{42}}) {
        Util::setRandomSeed(static_cast<std::uint32_t>(c.seed));
        const int pick = Util::randomBelow(1);
        const int share = Util::randomBelow(50);
        Util::setRandomSeed(static_cast<std::uint32_t>(c.seed));
        EXPECT_EQ(pick, 0);
        engine::RefPtr<BonusLayer> layer(BonusLayer::create());
        layer->showLoginBonus();
        EXPECT_EQ(layer->silverGift(), 150 + 100 * share / 100) << c.seed;
        EXPECT_EQ(layer->goldGift(), 0);
        auto* p = panel(layer.get());
        EXPECT_TRUE(hasText(p, "来自小橘"));
        auto* cat = p->getChildByTag(1);
        ASSERT_NE(cat, nullptr);
        EXPECT_EQ(dynamic_cast<engine::Sprite*>(cat)->getPictureName(), "cat001_01.png");
        ASSERT_NE(picture(p, "loginbonus02_1.png"), nullptr);
        EXPECT_EQ(picture(p, "loginbonus02_1.png")->getPosition(), engine::Vec2(84, 155));
    }
    Util::setRandomSeed(std::nullopt);

    // The event cat pays gold, so its gift carries one gold; more than nine
    // satisfied departures add 100 silver and the second badge.
    departed(501, 120, 10);
    bool seen501 = false;
    for (int i = 0; i < 60 && !seen501; ++i) {
        engine::RefPtr<BonusLayer> layer(BonusLayer::create());
        layer->showLoginBonus();
        auto* p = panel(layer.get());
        if (!p->getChildByTag(501)) {
            EXPECT_EQ(layer->goldGift(), 0);
            continue;
        }
        seen501 = true;
        EXPECT_EQ(layer->goldGift(), 1);
        EXPECT_GE(layer->silverGift(), 250);
        EXPECT_LE(layer->silverGift(), 250 + 500 * 49 / 100);
        EXPECT_NE(picture(p, "loginbonus02_2.png"), nullptr);
        EXPECT_TRUE(hasText(p, "来自雪球"));
        EXPECT_TRUE(hasText(p, std::to_string(layer->goldGift()) + "枚"));
    }
    EXPECT_TRUE(seen501);
}

TEST_F(Bonus, NewYearGiftDueOnTheFirstThreeDaysOfJanuary) {
    yardAt("2026-06-01 12:00:00");
    struct Case {
        const char* now;
        const char* lastLogin;
        bool takenBefore;
        bool due;
        bool takenAfter;
    };
    const Case cases[] = {
        {"2027-01-01 00:00:00", "2026-12-31 23:00:00", false, true, false},
        {"2027-01-03 23:59:59", "2027-01-03 10:00:00", false, true, false},
        {"2027-01-02 08:00:00", "2027-01-01 09:00:00", true, false, true},   // taken this season
        {"2027-01-02 08:00:00", "", false, false, false},                   // never visited
        {"2027-01-02 08:00:00", "2027-01-05 09:00:00", false, false, false},  // clock set back
        {"2027-01-04 00:00:00", "2027-01-03 09:00:00", true, false, false},   // reset for next year
        {"2027-07-15 12:00:00", "2027-07-14 09:00:00", false, false, false},
        {"2027-12-31 12:00:00", "2027-12-30 09:00:00", true, false, false},
    };
    for (const Case& c : cases) {
        at(c.now);
        keys::set(keys::lastLogin, std::string(c.lastLogin));
        keys::set(keys::isNewYearBonus, c.takenBefore);
        keys::flush();
        EXPECT_EQ(yard_->gifts().newYearBonusDue(), c.due) << c.now << " / " << c.lastLogin;
        EXPECT_EQ(keys::get(keys::isNewYearBonus), c.takenAfter) << c.now;
    }
}

TEST_F(Bonus, NewYearGiftFirstThenTheLoginBonus) {
    keys::set(keys::lastLogin, std::string("2026-12-31 21:00:00"));
    keys::set(keys::loginBonusDate, std::string("2026-12-31 21:00:00"));
    keys::flush();
    yardAt("2027-01-02 09:00:00");
    ASSERT_EQ(heading(), "osyougatsu1.png");
    auto* p = panel(bonus());
    EXPECT_TRUE(hasText(p, "今年也请多多关照Quillbrook，"));
    EXPECT_TRUE(hasText(p, "送你5枚金小判！"));
    EXPECT_TRUE(keys::get(keys::isLoginBonus));  // due, waiting behind the new-year gift

    pressGift();
    EXPECT_TRUE(keys::get(keys::isNewYearBonus));
    EXPECT_EQ(keys::get(keys::goldCoin), 25);
    EXPECT_EQ(keys::get(keys::silverCoin), 1000);
    // The next frame refreshes the coins and opens the login popup.
    ASSERT_EQ(heading(), "loginbonus01.png");
    EXPECT_FALSE(keys::get(keys::isNewYearUpdate));
    EXPECT_EQ(text(yard_, GameLayer::kHudGoldLabel), "25");
    pressGift();
    EXPECT_EQ(keys::get(keys::silverCoin), 1150);
    EXPECT_EQ(bonus(), nullptr);

    // Taken this season: the next day brings only the login bonus.
    yardAt("2027-01-03 09:00:00");
    EXPECT_EQ(heading(), "loginbonus01.png");
}

TEST_F(Bonus, NewYearGiftOncePerYearWhateverTheClockDoes) {
    keys::set(keys::lastLogin, std::string("2026-12-31 21:00:00"));
    keys::set(keys::loginBonusDate, std::string("2026-12-31 21:00:00"));
    keys::flush();
    auto takeAll = [this] {
        for (int i = 0; i < 3 && bonus(); ++i) {
            pressGift();
            stepFrames(1);
        }
    };
    yardAt("2027-01-01 09:00:00");
    ASSERT_EQ(heading(), "osyougatsu1.png");
    takeAll();
    EXPECT_EQ(keys::get(keys::goldCoin), 25);
    // 1 January and 4 January, back and forth three times.
    for (int cycle = 0; cycle < 3; ++cycle) {
        SCOPED_TRACE(cycle);
        yardAt("2027-01-04 09:00:00");
        EXPECT_NE(heading(), "osyougatsu1.png");
        takeAll();
        yardAt("2027-01-01 09:00:00");
        EXPECT_NE(heading(), "osyougatsu1.png");
        takeAll();
    }
    EXPECT_EQ(keys::get(keys::goldCoin), 25) << "one gift of 5 gold this year";
    yardAt("2028-01-02 09:00:00");
    EXPECT_EQ(heading(), "osyougatsu1.png") << "the next year brings the next gift";
}

TEST_F(Bonus, EventGiftsAtThreeFiveAndTenServings) {
    yardAt("2026-03-10 10:00:00");
    struct Case {
        int milestone;
        int item;
        const char* name;
        float scale;
    };
    for (Case c : {Case{3, 501, "舞狮玩偶", 1.0f}, Case{5, 502, "新年坐垫", 1.0f}, Case{10, 503, "福袋", 0.5f}}) {
        yard_->gifts().showEventBonus(c.milestone);
        ASSERT_EQ(heading(), "seikoubonus.png") << c.milestone;
        auto* p = panel(bonus());
        EXPECT_TRUE(hasText(p, "成功招待雪球"));
        EXPECT_TRUE(hasText(p, "已经" + std::to_string(c.milestone) + "次啦！"));
        EXPECT_TRUE(hasText(p, "送你一件道具："));
        EXPECT_TRUE(hasText(p, c.name));
        auto* pic = picture(p, "itemC_" + std::to_string(c.item) + ".png");
        ASSERT_NE(pic, nullptr);
        EXPECT_FLOAT_EQ(pic->getScaleX(), c.scale);

        const std::size_t before = Util::placedItems().size();
        pressGift(c.milestone);
        EXPECT_EQ(bonus(), nullptr);
        EXPECT_EQ(keys::get(keys::cat_501_sum), c.milestone);
        const auto items = Util::placedItems();
        ASSERT_EQ(items.size(), before + 1);
        EXPECT_EQ(items.back()[1], c.item);
        // The yard placed it on its next frame: no longer at (0, 0).
        EXPECT_FALSE(keys::get(keys::isNewItem));
        EXPECT_FALSE(items.back()[2] == 0 && items.back()[3] == 0);
    }
}

TEST_F(Bonus, EventGiftFollowsTheRecordedServings) {
    // Five satisfied departures of the event cat with the three-gift taken:
    // the five-gift is due; once taken, a sixth brings nothing until the tenth.
    yardAt("2026-03-10 10:00:00");
    departed(501, 100, 5);
    keys::set(keys::cat_501_sum, 3);
    keys::flush();
    const int due = rules::eventBonusFor(Util::successfulDepartures(501), keys::get(keys::cat_501_sum));
    ASSERT_EQ(due, 5);
    yard_->gifts().showEventBonus(due);
    pressGift(5);
    EXPECT_EQ(Util::placedItems().back()[1], 502);
    departed(501, 100);
    EXPECT_EQ(rules::eventBonusFor(Util::successfulDepartures(501), keys::get(keys::cat_501_sum)), 0);
    departed(501, 100, 4);
    EXPECT_EQ(rules::eventBonusFor(Util::successfulDepartures(501), keys::get(keys::cat_501_sum)), 10);
}

TEST_F(Bonus, OnePopupAtATimeAndTheYardGetsNoTouch) {
    yardAt("2026-03-10 10:00:00");
    // A node of the yard that would react to a touch.
    int yardTouches = 0;
    auto* probe = engine::Node::create();
    probe->setContentSize(ui::visibleSize());
    yard_->addChild(probe, 100);
    auto* listener = engine::EventListenerTouchOneByOne::create();
    listener->onTouchBegan = [&yardTouches](engine::Touch*, engine::Event*) { return ++yardTouches > 0; };
    engine::Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, probe);

    auto tap = [this](int id) {
        engine::Director::getInstance()->injectTouchBegan(id, engine::Vec2(30, 30));
        engine::Director::getInstance()->injectTouchEnded(id, engine::Vec2(30, 30));
        stepFrames(1);
    };
    tap(1);
    ASSERT_EQ(yardTouches, 1);

    yard_->gifts().showEventBonus(3);
    ASSERT_NE(bonus(), nullptr);
    yard_->gifts().showEventBonus(5);  // a second gift waits: the first stays as it is
    EXPECT_EQ(countTag(yard_, GameLayer::kBonus), 1);
    EXPECT_NE(button(panel(bonus()), BonusLayer::kMenu, 3), nullptr);
    tap(2);
    EXPECT_EQ(yardTouches, 1);
    EXPECT_NE(bonus(), nullptr);  // only its button closes it
}

TEST_F(Bonus, TheBackKeyClosesAGiftAsItsButtonWouldAndNothingUnderIt) {
    yardAt("2026-03-10 10:00:00");
    yard_->gifts().showEventBonus(3);
    ASSERT_NE(bonus(), nullptr);
    engine::Director::getInstance()->injectKeyTap(engine::KeyCode::Back);
    stepFrames(1);
    EXPECT_EQ(bonus(), nullptr) << "closed as its button does";
    EXPECT_EQ(yard_->getChildByTag(GameLayer::kModal), nullptr) << "no quit question over it";
}

} // namespace
