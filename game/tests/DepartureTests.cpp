// Departure and payment: the percentage and payment rules, the result card,
// the report to the game server over loopback (a peer of the test's own and
// the embedded server), failures and restarts, and the grades.
#include <gtest/gtest.h>

#include <algorithm>

#include "MenuFixture.h"
#include "MenuLoopbackPeer.h"
#include "boot/ErrorLayer.h"
#include "boot/LoadingLayer.h"
#include "engine/GameClock.h"
#include "engine/HttpClient.h"
#include "online/Online.h"
#include "rules/DepartureRules.h"
#include "ui/SceneFlow.h"
#include "yard/Cat.h"

namespace {

// Kind 90: target 100, pays 40 silver and 3 gold, stays 2 hours, no favourites.
// Kind 91: the same with favourite foods 1 and 2.
const char* kTestKinds =
    "cNo,code,name,rare,lifeSpan,satisfaction,silver_money,gold_money,eatable_time,charm_probability,stroke_like,"
    "eatable,only_items,play_like,matatabi,weather,zukan_comment\r"
    "90,cat090,测试猫,1,2,100,40,3,0,10,1,,1,1,3,,\r"
    "91,cat091,挑食猫,1,2,100,40,3,0,10,1,1 2,1,1,3,,\r";

// Builds a yard from fixed data for each test: two kinds of its own, owner 7, 500 silver and 10
// gold. The later balance checks (542 and 13 after a paid visit, 500 and 10 after an unpaid one)
// all count from these amounts.
class Departure : public MenuFixture {
protected:
    void SetUp() override {
        MenuFixture::SetUp();
        ASSERT_GT(Util::importCatalogueText(catalogue::Catalogue::CatKinds, kTestKinds), 0);
        addCatFrames({1, 90, 91});
        // Hands the HTTP client's poll to the director, so a request in flight moves on while a
        // test steps frames.
        engine::Director::getInstance()->setNetworkPoll([] { engine::HttpClient::getInstance().poll(); });
        keys::set(keys::ownerNo, 7);
        keys::set(keys::silverCoin, 500);
        keys::set(keys::goldCoin, 10);
        keys::set(keys::isFirstDepartureWaiting, true);  // no tutorial pages in the way
        keys::set(keys::isCameraTutorial, true);
        keys::flush();
        // A restart goes through this function. It counts the restart and points yard_ at the new
        // yard, so a test that restarts must look up its cats and popups again through yard_;
        // pointers taken before belong to the old yard.
        SceneFlow::setBootScene([this] {
            ++restarts_;
            auto* scene = engine::Scene::create();
            yard_ = GameLayer::create();
            scene->addChild(yard_);
            return scene;
        });
    }
    void TearDown() override {
        // The online side stops first, while what the base fixture set up is still there.
        online::shutdown();
        MenuFixture::TearDown();
    }
    // Both addresses lead to the same loopback port, so one peer sees every request made through
    // these settings. The ASSERT leaves only this helper, not the calling test.
    void serverAt(int port) {
        online::Settings s = online::buildSettings();
        s.gameServer = "http://127.0.0.1:" + std::to_string(port) + "/";
        s.appListServer = s.gameServer;
        ASSERT_TRUE(online::configure(s));
    }
    // A staying cat of the kind, arrived hoursAgo with satisfaction t.
    static int addCat(int kind, double hoursAgo, int t, const std::string& food = "") {
        // The record takes its arrival from the game clock, so the clock is turned back for the
        // insert and forward again by the same amount. With hoursAgo 3 the arrival is 10800 s in
        // the past and the clock ends where it began.
        auto& clock = engine::GameClock::instance();
        clock.advance(-hoursAgo * 3600);
        Util::insertCatRecord(Util::nowText(), kind, 0, 1, t);
        clock.advance(hoursAgo * 3600);
        // The insert's own number is not taken from the call; the new cat is found as the highest
        // number among the open records. This holds as long as later records get higher numbers.
        int no = 0;
        for (const auto& r : Util::catRecords(true)) no = std::max(no, std::atoi(r[0].c_str()));
        // The meal is stored under the cat's number, so it can only be recorded after the lookup
        // above.
        if (!food.empty()) Util::recordMeal(no, food, 0);
        return no;
    }
    // Cats whose pictures the cat rules did not put in the yard get one here.
    void ensureCats() {
        // Tags run from 1 to slots(), both included. A tag that already has a picture, or for
        // which the roster gives no cat, is passed over, so the call adds nothing twice.
        for (int tag = 1; tag <= yard_->roster().slots(); ++tag) {
            if (yard_->catByTag(tag) || !yard_->roster().at(tag)) continue;
            auto* c = Cat::create(yard_->roster().at(tag)->kind);
            ASSERT_NE(c, nullptr);
            c->setPosition(100, 150);
            yard_->yardNode()->addChild(c, 1, tag);
        }
    }
    // Puts the cat at the door without the walk. The leaving flag is set before waitAtDoor, the
    // same order the walking test keeps with goToDoor. The cat needs a picture in the yard, hence
    // ensureCats before it.
    void sendToDoor(int tag) {
        Cat* c = yard_->catByTag(tag);
        ASSERT_NE(c, nullptr);
        c->leaving = true;
        yard_->departures().waitAtDoor(tag);
    }
    engine::Node* card() { return yard_->getChildByTag(GameLayer::kCard); }
    // True for either outcome, the result card or the error popup, so a wait on it also ends when
    // the report fails. The tests then check which of the two came.
    bool replied() { return card() || yard_->getChildByTag(GameLayer::kError); }
    int restarts_ = 0;
};

TEST(DepartureRules, PercentageAndPayment) {
    // Satisfaction t against target s. Up to the target the percentage is t of s; beyond it only a
    // quarter of the excess counts: 120 of 100 gives 100 + 20 / 4 = 105, and 150 gives 112.5, cut
    // to 112. Silver follows from 100 % on: 40 × 112 × 0.01 = 44.8, cut to 44. Below 100 % the
    // kind's plain prices are still returned, so a price in the result does not mean that it is
    // paid.
    struct Case { int t, s; std::string eatable, food; int percent, silver, gold; };
    const Case cases[] = {
        {120, 100, "", "", 105, 42, 3},           // 3 × 105 × 0.01 = 3.15 → 3
        {150, 100, "1 2", "1", 95, 40, 3},        // a favourite never eaten caps at 95 %: a failure
        {150, 100, "1 2", "2 5 1", 112, 44, 3},
        {99, 100, "", "", 99, 40, 3},             // just short: no payment (the card shows none)
        {100, 100, "", "", 100, 40, 3},
        {20, 100, "", "", 20, 40, 3},
        {10, 0, "", "", 0, 40, 3},                // no target: 0 %, never a division by zero
        {150, 100, "1", "11", 95, 40, 3},         // whole numbers: 11 is not 1
        {-30, 100, "", "", 0, 40, 3},             // a grumpy cat: never below 0 %
    };
    for (const Case& c : cases) {
        // The rows are read by position. In the cat's row 0 is the number, 2 the arrival, 5 the
        // kind, 7 the foods eaten and 9 the satisfaction; in the kind's row 3 is the target, 4 the
        // silver, 5 the gold and 6 the favourite foods. A column added in between would shift them
        // all.
        const Util::Row cat{"5", "", "2026-01-01 10:00:00", "", "", "90", "0", c.food, "1", std::to_string(c.t), "", "", "0"};
        const Util::Row about{"猫", "1", "2", std::to_string(c.s), "40", "3", c.eatable};
        const auto d = Departures::departureOf(cat, about);
        EXPECT_EQ(d.percent, c.percent) << c.t << "/" << c.s;
        EXPECT_EQ(d.silver, c.silver) << c.t << "/" << c.s;
        EXPECT_EQ(d.gold, c.gold) << c.t << "/" << c.s;
        EXPECT_EQ(d.no, 5);
        EXPECT_EQ(d.kind, 90);
        EXPECT_EQ(d.arrival, "2026-01-01 10:00:00");
    }
}

TEST(DepartureRules, CardTimingCommentsAndEventBonus) {
    // The percentages sit on both sides of the band edges 19/20, 59/60 and 99/100. The delay is
    // how long the card counts up: the tests below see 1.5 s for a full visit and 1 s for one of
    // 95 %.
    struct Band { int p; float delay; std::size_t lines; const char* first; };
    for (Band b : {Band{0, 0, 4, "这是什么店喵！"}, Band{19, 0, 4, "这是什么店喵！"},
                   Band{20, 0.4f, 4, "看来是期待太高了喵…"}, Band{59, 0.6f, 4, "可有可无喵"},
                   Band{60, 0.8f, 4, "好像差了点什么喵"}, Band{99, 1.0f, 4, "就差一步了喵…"},
                   Band{100, 1.5f, 19, "谢谢喵♪"}, Band{250, 1.5f, 19, "谢谢喵♪"}}) {
        EXPECT_FLOAT_EQ(rules::resultDelay(b.p), b.delay) << b.p;
        // The first line and the number of lines together tell whether the right band was picked;
        // 100 and 250 share one band.
        const auto& lines = rules::resultComments(b.p);
        EXPECT_EQ(lines.size(), b.lines) << b.p;
        EXPECT_EQ(lines.front(), b.first) << b.p;
    }
    const auto& paid = rules::resultComments(100);
    EXPECT_NE(std::find(paid.begin(), paid.end(), "还会再来的喵！"), paid.end());
    EXPECT_EQ(std::find(paid.begin(), paid.end(), "喵还会回来的！"), paid.end()) << "the cat speaks as the others do";
    // The popup is one of the steps 3, 5 and 10 that shipped has reached and shown has not. With 9
    // shipped and 4 shown it is 5; once 5 are shown it is 0 until the tenth.
    struct Bonus { int shipped, shown, popup; };
    for (Bonus b : {Bonus{2, 0, 0}, Bonus{3, 0, 3}, Bonus{4, 2, 3}, Bonus{4, 3, 0}, Bonus{5, 3, 5}, Bonus{9, 4, 5},
                    Bonus{9, 5, 0}, Bonus{10, 5, 10}, Bonus{12, 9, 10}, Bonus{12, 10, 0}})
        EXPECT_EQ(rules::eventBonusFor(b.shipped, b.shown), b.popup) << b.shipped << " " << b.shown;
    // A freed slot carries kind 1, which is also a real kind, so code must ask freed() and not
    // judge by the kind.
    const CatRecord empty = CatRecord::freedSlot();
    EXPECT_TRUE(empty.freed());
    EXPECT_EQ(empty.kind, 1);
    EXPECT_EQ(empty.resultPercent, 0);
}

// A visit's percentage reads the same on the card, the history, the HUD and
// the rankings; the stay is over after the kind's hours, not at them.
TEST(DepartureRules, ShownSatisfactionAndTheStay) {
    // Held to 0 to 100 for display only; the reported percentage keeps its bonus, so 102 is stored
    // and paid as 102 but reads 100.
    for (auto [reported, shown] : {std::pair{0, 0}, {-5, 0}, {99, 99}, {100, 100}, {102, 100}, {250, 100}})
        EXPECT_EQ(rules::shownSatisfaction(reported), shown) << reported;
    // Takes the seconds since the arrival and the stay in hours: 1 × 3600 - 600 = 3000. The result
    // goes below zero once the stay is over.
    EXPECT_DOUBLE_EQ(rules::stayLeft(600, 1), 3000);
    EXPECT_FALSE(rules::stayIsOver(3600, 1)) << "the last second still belongs to the stay";
    EXPECT_TRUE(rules::stayIsOver(3601, 1));
    EXPECT_LT(rules::stayLeft(3601, 1), 0);
}

// A catalogue price near 2^31 or below zero, or an enormous satisfaction,
// still gives a report the server takes: the amounts are held to its limits
// (the highest percentage, the dearest kind's prices raised by it).
TEST(DepartureRules, PaymentsStayWithinWhatTheServerTakes) {
    struct Case { int t, s, silver, gold; int percent, paidSilver, paidGold; };
    // In the first row the percentage is 100 + 300 / 4 = 175. Silver stops at 1500 × 175 / 100 =
    // 2625 and gold at (10 × 175 + 99) / 100 = 18, where the 99 rounds 17.5 up. Negative prices
    // become 0. In the last row the satisfaction is already the highest 32-bit value, so a 32-bit
    // product with 100 would overflow before the cap could apply.
    const Case cases[] = {
        {400, 100, INT32_MAX - 1, 2000000000, 175, 1500 * 175 / 100, (10 * 175 + 99) / 100},
        {120, 100, -40, -3, 105, 0, 0},
        {INT32_MAX, 1, 3, 0, rules::kMaxReportedPercent, 3 * 1500, 0},
    };
    for (const Case& c : cases) {
        const Util::Row cat{"5", "", "2026-01-01 10:00:00", "", "", "90", "0", "", "1", std::to_string(c.t), "", "", "0"};
        const Util::Row about{"猫", "1", "2", std::to_string(c.s), std::to_string(c.silver), std::to_string(c.gold), ""};
        const auto d = Departures::departureOf(cat, about);
        EXPECT_EQ(d.percent, c.percent) << c.t;
        EXPECT_EQ(d.silver, c.paidSilver) << c.t;
        EXPECT_EQ(d.gold, c.paidGold) << c.t;
    }
}

TEST_F(Departure, StayEndsAfterTheKindsHoursAndTheCatQueuesAtTheDoor) {
    // Inserted in this order the cats get tags 1, 2 and 3; the kind stays 2 hours, so only the
    // first is still within its stay.
    addCat(90, 1.9, 0);
    addCat(90, 2.1, 0);
    addCat(90, 2.5, 0);
    openYard();
    ensureCats();
    EXPECT_FALSE(yard_->departures().stayOver(1)) << "1.9 of 2 hours";
    EXPECT_TRUE(yard_->departures().stayOver(2));
    EXPECT_FALSE(yard_->departures().stayOver(9)) << "no such slot";
    // Sent in reverse on purpose: the place in the queue goes by tag and not by who was sent
    // first, so cat 2 stands in front of cat 3.
    sendToDoor(3);
    sendToDoor(2);
    EXPECT_TRUE(yard_->departures().leavingAtDoor());
    EXPECT_EQ(yard_->catByTag(2)->getPosition(), engine::Vec2(140, 420)) << "first in the queue";
    // Asking again works the place out anew, now that cat 2 is leaving too: 140 + 38 = 178.
    yard_->departures().waitAtDoor(3);
    EXPECT_EQ(yard_->catByTag(3)->getPosition(), engine::Vec2(178, 420)) << "one place further";
    EXPECT_TRUE(yard_->catByTag(2)->pausing);
}

TEST_F(Departure, LeavingCatsWalkToTheQueueInOneAndAHalfSeconds) {
    addCat(90, 1, 0);
    addCat(90, 1, 0);
    openYard();
    ensureCats();
    for (int t = 1; t <= 2; ++t) {
        Cat* c = yard_->catByTag(t);
        // The cats start at x 60 and 120, both left of their places at 140 and 178.
        c->setPosition(60.0f * t, 150);
        c->leaving = true;
        yard_->departures().goToDoor(t);
    }
    EXPECT_TRUE(yard_->departures().leavingAtDoor());
    EXPECT_TRUE(yard_->catByTag(1)->isFlippedX()) << "the queue lies to its right";
    // Half of the walk: from y 150 to 420 the middle is 285, and the wide bounds leave room for
    // the frame steps.
    seconds(0.75);
    EXPECT_GT(yard_->catByTag(1)->getPositionY(), 200);
    EXPECT_LT(yard_->catByTag(1)->getPositionY(), 400);
    // 1.55 s in all, just past the end of the walk, so the positions can be compared exactly.
    seconds(0.8);
    EXPECT_EQ(yard_->catByTag(1)->getPosition(), engine::Vec2(140, 420));
    EXPECT_EQ(yard_->catByTag(2)->getPosition(), engine::Vec2(178, 420)) << "one place further";
    EXPECT_TRUE(yard_->catByTag(1)->pausing);
    EXPECT_TRUE(yard_->catByTag(2)->pausing);
}

TEST_F(Departure, DoorOpenedTwiceReportsOnceAndPaysOnce) {
    // The reply is the player's new total satisfaction. The leading space checks that the number
    // is still read as 55.
    LoopbackPeer peer(LoopbackPeer::always(" 55"));
    serverAt(peer.port());
    // 120 of 100 gives 105 %, so 42 silver and 3 gold from the kind's 40 and 3.
    const int no = addCat(90, 3, 120);
    openYard();
    ensureCats();
    sendToDoor(1);
    // Three calls in all, two in the same frame and one 0.4 s later while the loading popup may
    // still be up. Only the first may send a report, or the visit would be closed and paid twice.
    yard_->departures().leave();
    yard_->departures().leave();  // a second quick release
    EXPECT_NE(yard_->getChildByTag(LoadingLayer::kTag), nullptr);
    seconds(0.4);
    yard_->departures().leave();
    ASSERT_TRUE(framesUntil([&] { return replied(); }));
    ASSERT_NE(card(), nullptr);
    EXPECT_EQ(peer.requests(), 1);
    const std::string body = peer.lastBody();
    for (const char* part : {"cat_no=", "type=90", "priceA=42", "priceB=3", "percent=105", "ownerNo=7"})
        EXPECT_NE(body.find(part), std::string::npos) << part << " in " << body;
    EXPECT_NE(body.find("cat_no=" + std::to_string(no)), std::string::npos);

    // Noted with the closing of the record, paid as the card shows it.
    EXPECT_EQ(keys::get(keys::pendingPayment), std::to_string(no) + " 42 3");
    EXPECT_EQ(keys::get(keys::silverCoin), 500);
    EXPECT_EQ(keys::get(keys::totalSatisfaction), 55);
    const auto departed = Util::catRecords(false);
    ASSERT_EQ(departed.size(), 1u);
    // Column 12 of a departed record holds the percentage as reported, with the bonus, not the 100
    // that the card shows.
    EXPECT_EQ(departed[0][12], "105");
    EXPECT_TRUE(Util::catRecords(true).empty());
    // The freed slot was the last one, so the roster shrinks. A slot with another cat behind it
    // has to stay, as the next test shows.
    EXPECT_EQ(yard_->roster().slots(), 0) << "the last slot is dropped";
    EXPECT_EQ(yard_->getChildByTag(LoadingLayer::kTag), nullptr);
    EXPECT_FALSE(yard_->departures().leavingAtDoor());

    // The display follows later: the balances at 2.5 s; the percentage
    // counts up over 1.5 s; the silver over 0.5 s from 40 to 42.
    EXPECT_EQ(text(yard_, 150), "500");
    yard_->departures().leave();  // the card is up: nobody else leaves
    // The card's labels exist before their turn comes, so only the visible ones tell what the
    // player sees at this moment.
    auto shownLabels = [&] {
        std::vector<std::string> shown;
        for (const auto& c : card()->getChildren())
            if (auto* l = dynamic_cast<engine::Label*>(c.get()); l && l->isVisible()) shown.push_back(l->getString());
        return shown;
    };
    seconds(0.75);
    auto shown = shownLabels();
    EXPECT_EQ(std::find(shown.begin(), shown.end(), "105"), shown.end()) << "still counting at half time";
    seconds(0.8);
    shown = shownLabels();
    EXPECT_NE(std::find(shown.begin(), shown.end(), "100"), shown.end()) << "105 % reads as full";
    EXPECT_EQ(std::find(shown.begin(), shown.end(), "40"), shown.end()) << "the coins come after the count";
    // The times noted from here on count from the moment the card came up.
    seconds(0.3);  // 1.85 s
    shown = shownLabels();
    EXPECT_NE(std::find(shown.begin(), shown.end(), "40"), shown.end()) << "the kind's price first";
    seconds(0.5);  // 2.35 s
    ASSERT_NE(card()->getChildByTag(GameLayer::kResultUpSilver), nullptr);
    EXPECT_EQ(text(card(), GameLayer::kResultUpSilver), "+5%") << "the bonus beyond full shows over the koban";
    // 3 × 105 × 0.01 = 3.15 is cut back to 3, so there is no raise to show for gold.
    EXPECT_EQ(card()->getChildByTag(GameLayer::kResultUpGold), nullptr) << "3 gold stays 3";
    seconds(0.2);  // 2.55 s
    // The coins are stored at 2.5 s: 500 + 42 and 10 + 3. The note must be gone at the same time,
    // or the next yard would pay the visit again.
    EXPECT_EQ(keys::get(keys::silverCoin), 542);
    EXPECT_EQ(keys::get(keys::goldCoin), 13);
    EXPECT_EQ(keys::get(keys::pendingPayment), "");
    EXPECT_EQ(text(yard_, 150), "542");
    EXPECT_EQ(text(yard_, 151), "13");
    EXPECT_EQ(text(yard_, 155), "55");
    seconds(0.35);  // 2.9 s
    // Several labels may read 42 in the end, so the card is searched by text and the colour is
    // checked on what is found.
    bool red42 = false;
    for (const auto& c : card()->getChildren())
        if (auto* l = dynamic_cast<engine::Label*>(c.get()); l && l->getString() == "42")
            red42 = l->getColor() == engine::Color3B(255, 0, 0);
    EXPECT_TRUE(red42) << "the raised amount turns red";

    press(button(card(), engine::Node::INVALID_TAG, 1));
    EXPECT_EQ(card(), nullptr);
    EXPECT_TRUE(keys::get(keys::isFirstDepartureSuccess));
    // Checked again after the card has closed: neither leave() during the card nor the closing
    // sent a second report or paid a second time.
    EXPECT_EQ(peer.requests(), 1);
    EXPECT_EQ(keys::get(keys::silverCoin), 542);
}

TEST_F(Departure, FailedCatPaysNothingAndAMiddleSlotStaysFree) {
    LoopbackPeer peer(LoopbackPeer::always("12"));
    serverAt(peer.port());
    // 150 of 100 would give 112 %, but food 2 is missing from the meals, so the percentage falls
    // to 95 and nothing is paid.
    addCat(91, 3, 150, "1");  // one favourite never eaten: 95 %
    // One hour into a stay of two, so this cat remains and holds the slot behind the freed one.
    addCat(90, 1, 0);
    openYard();
    ensureCats();
    sendToDoor(1);
    yard_->departures().leave();
    ASSERT_TRUE(framesUntil([&] { return replied(); }));
    ASSERT_NE(card(), nullptr);
    EXPECT_NE(peer.lastBody().find("percent=95"), std::string::npos) << peer.lastBody();
    EXPECT_EQ(keys::get(keys::silverCoin), 500);
    EXPECT_EQ(keys::get(keys::goldCoin), 10);
    // Dropping slot 1 here would move the second cat to tag 1, away from the picture that carries
    // tag 2, so the slot is kept and only marked as freed.
    ASSERT_EQ(yard_->roster().slots(), 2);
    EXPECT_TRUE(yard_->roster().slot(1)->freed());
    EXPECT_EQ(yard_->roster().slot(1)->kind, 1) << "a freed slot reads as kind 1";
    EXPECT_EQ(yard_->catByTag(1), nullptr);
    EXPECT_NE(yard_->catByTag(2), nullptr) << "the other cat keeps its tag";
    // 80 to 99 %: the percentage counts up over 1 s, then the encouragement.
    auto visibleTexts = [&] {
        std::vector<std::string> out;
        for (const auto& c : card()->getChildren())
            if (auto* l = dynamic_cast<engine::Label*>(c.get()); l && l->isVisible()) out.push_back(l->getString());
        return out;
    };
    seconds(0.5);
    auto shown = visibleTexts();
    EXPECT_EQ(std::find(shown.begin(), shown.end(), "95"), shown.end());
    // 1.35 s in all, past the 1 s count and the short wait for the encouragement.
    seconds(0.85);
    shown = visibleTexts();
    EXPECT_NE(std::find(shown.begin(), shown.end(), "95"), shown.end());
    EXPECT_NE(std::find(shown.begin(), shown.end(), "下次再加油，\n让它更满足吧！"), shown.end());
    // Which line the cat says is not fixed, so one visible text out of the whole band is enough.
    const auto& band = rules::resultComments(95);
    EXPECT_TRUE(std::any_of(shown.begin(), shown.end(),
                            [&](const std::string& t) { return std::find(band.begin(), band.end(), t) != band.end(); }))
        << "a line of the 80 to 99 band";
    seconds(1);
    EXPECT_EQ(text(yard_, 150), "500");
}

TEST_F(Departure, RefusedUnreachableOrMalformedServerLeavesTheCatWaitingAfterTheRestart) {
    // reply: what the server answers (nullptr: nothing listens).
    struct Case { const char* reply; int code; const char* title; };
    // A total that none of the replies contains, so a number wrongly taken over from a failed
    // reply would show in the last check of each turn.
    keys::set(keys::totalSatisfaction, 64);
    keys::flush();
    // Only -9999 reads as maintenance. Other negative replies, down to the lowest 32-bit value,
    // are treated like a lost connection. The code serves the failure messages of this test; the
    // popup is told apart by its title.
    for (Case c : {Case{"-9999", 102, "维护中"}, Case{nullptr, 100, "连接失败"},
                   Case{"-2147483648", 100, "连接失败"}, Case{"-1", 100, "连接失败"}}) {
        SCOPED_TRACE(c.reply ? c.reply : "no server");
        // Declared outside the branch so that the peer lives until the end of the turn, past the
        // restart.
        std::unique_ptr<LoopbackPeer> peer;
        if (c.reply) {
            peer = std::make_unique<LoopbackPeer>(LoopbackPeer::always(c.reply));
            serverAt(peer->port());
        } else {
            serverAt(LoopbackPeer::closedPort());
        }
        // A failed departure leaves its record open, so from the second turn on the same cat is
        // used again and a single open visit remains to be counted.
        if (Util::catRecords(true).empty()) addCat(90, 3, 120);
        openYard();
        ensureCats();
        sendToDoor(1);
        restarts_ = 0;
        yard_->departures().leave();
        ASSERT_TRUE(framesUntil([&] { return replied(); })) << c.code;
        auto* error = dynamic_cast<ErrorLayer*>(yard_->getChildByTag(GameLayer::kError));
        ASSERT_NE(error, nullptr) << c.code;
        EXPECT_EQ(text(error, 750), c.title);
        EXPECT_NE(yard_->getChildByTag(LoadingLayer::kTag), nullptr) << "the loading popup stays beneath";
        EXPECT_EQ(card(), nullptr);
        EXPECT_EQ(keys::get(keys::silverCoin), 500);
        EXPECT_EQ(Util::catRecords(true).size(), 1u) << "the visit is still open";

        press(button(error, 650, 1));  // OK restarts
        stepFrames(1);
        EXPECT_EQ(restarts_, 1);
        // ensureCats is not called after the restart, so this picture was put there by the new
        // yard itself from the open record.
        Cat* again = yard_->catByTag(1);
        ASSERT_NE(again, nullptr);
        EXPECT_TRUE(again->leaving) << "waiting at the door again";
        EXPECT_TRUE(yard_->departures().leavingAtDoor());
        EXPECT_FALSE(yard_->departures().inFlight());
        EXPECT_EQ(keys::get(keys::silverCoin), 500) << "nothing paid";
        EXPECT_EQ(keys::get(keys::totalSatisfaction), 64) << "no number of the reply is kept";
        // Stops the connection while this turn's peer still exists; the next turn configures
        // another address.
        online::shutdown();
    }
}

TEST_F(Departure, GradesUnlockWithTheirMaxCatsAndCardCloseRequeues) {
    // Ten successes give grade B and a fourth place, the extension adds one more, and twenty
    // successes over twenty kinds give grade A as well: 3 + 1 + 1 = 5. Nine successes are just
    // short of B.
    struct Case { int successes, kinds; bool extension; bool b, a; unsigned maxCats; };
    for (Case c : {Case{9, 1, false, false, false, 3}, Case{10, 1, false, true, false, 4},
                   Case{10, 1, true, true, false, 5}, Case{20, 20, false, true, true, 5}}) {
        // The helper is used here to run a plain statement. The grades are counted from the stored
        // visits, so those of the turn before must go.
        Util::createTable("DELETE FROM cat_data");
        keys::set(keys::isGradeB, false);
        keys::set(keys::isGradeA, false);
        Util::updateFacility(5, c.extension, false);
        // The kinds take turns: with one kind all visits are of kind 1, with twenty each of the
        // kinds 1 to 20 comes once. Every visit is closed at 100 % at once, so addCat finds only
        // the new one open.
        for (int i = 0; i < c.successes; ++i) {
            const int no = addCat(1 + i % c.kinds, 5, 0);
            Util::closeCatRecord(no, 100);
        }
        addCat(90, 3, 0);  // due to leave: queued when the card closes
        openYard();
        ensureCats();
        // Kept for the failure message only. The check after closeCard reads the same yard, so the
        // new limit has to take effect without a restart.
        const unsigned before = yard_->context().geometry().maxCats;
        auto* sender = engine::Node::create();
        sender->setTag(1);
        yard_->departures().closeCard(sender);
        EXPECT_EQ(keys::get(keys::isGradeB), c.b) << c.successes;
        EXPECT_EQ(keys::get(keys::isGradeA), c.a) << c.successes;
        EXPECT_EQ(yard_->context().geometry().maxCats, c.maxCats) << c.successes << " from " << before;
        EXPECT_TRUE(yard_->catByTag(1)->leaving);
        EXPECT_TRUE(yard_->departures().leavingAtDoor());
        // The next yard counts the grades the same way.
        openYard();
        EXPECT_EQ(yard_->context().geometry().maxCats, c.maxCats);
    }
}

} // namespace

// The record and the koban live in two stores. A stop between closing the
// record and storing the coins leaves a noted payment that the next yard
// settles: paid once when the record closed, dropped when it did not.
TEST_F(Departure, APaymentNotedBeforeAStopIsSettledByTheNextYardOnce) {
    const int closedNo = addCat(90, 5, 120);
    const int openNo = addCat(90, 1, 50);
    // Closed only after both cats are in, which leaves one closed and one open record for the
    // cases to name.
    Util::closeCatRecord(closedNo, 105);
    struct Case { std::string noted; int silver, gold; };
    // An open record makes the note void because that cat has still to depart and will be paid
    // then. Text that is no note and an empty note pay nothing either.
    const Case cases[] = {
        {std::to_string(closedNo) + " 42 3", 542, 13},  // the record closed: paid
        {std::to_string(openNo) + " 42 3", 500, 10},    // still open: void
        {"garbage", 500, 10},
        {"", 500, 10},
    };
    // The balance is set back each turn, so every case is judged from 500 and 10 alone.
    for (const Case& c : cases) {
        keys::set(keys::silverCoin, 500);
        keys::set(keys::goldCoin, 10);
        keys::set(keys::pendingPayment, c.noted);
        keys::flush();
        auto* scene = engine::Scene::create();
        // Opening the yard is all it takes; no departure is started here.
        yard_ = GameLayer::create();
        scene->addChild(yard_);
        engine::Director::getInstance()->runWithScene(scene);
        stepFrames(1);
        EXPECT_EQ(keys::get(keys::silverCoin), c.silver) << c.noted;
        EXPECT_EQ(keys::get(keys::goldCoin), c.gold) << c.noted;
        // The note is cleared in each case, also when it is void or unreadable, so it cannot come
        // back in a later yard.
        EXPECT_EQ(keys::get(keys::pendingPayment), "") << c.noted;
        Departures::settlePendingPayment();  // a second yard pays nothing more
        EXPECT_EQ(keys::get(keys::silverCoin), c.silver) << c.noted;
    }
}
