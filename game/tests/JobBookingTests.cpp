// Part-time jobs: the slider and booking on the job screen, the absence
// notice and clock in the yard, and settling a job (pay and cats' gains) on
// time or early, driven by the game clock.
#include <gtest/gtest.h>

#include <cstdlib>

#include "MenuFixture.h"
#include "engine/AudioEngine.h"
#include "engine/GameClock.h"
#include "screens/JobLayer.h"

namespace {

// Job 1 of the catalogue: 10 satisfaction and 20 silver per hour.
constexpr int kJob = 1;

// Drives jobs through the screen and the yard, or books them directly with Util::updateJob. Time
// is moved by hand, so the expected pay and gains can be worked out exactly. Rows are read as
// text: column 7 tells whether the job runs, 8 is its start and 9 its end.
class Job : public MenuFixture {
protected:
    void SetUp() override {
        MenuFixture::SetUp();
        std::map<std::string, std::pair<int, int>> f{
            {"baito03.png", {160, 28}}, {"baito04.png", {22, 26}}, {"shop_2.png", {56, 20}},
            {"buttonA_03.png", {72, 34}},
        };
        for (int k = 1; k <= 4; ++k) {
            f[name("baito01_%d.png", k)] = {64, 56};
            f[name("baito02_%d.png", k)] = {84, 36};
        }
        addFrames(f);
        // The kinds the tests add as cats, which the yard has to draw.
        addCatFrames({13, 29, 42});
        // Only explicit moves change the time, not the frames stepped.
        clock().setTimeScale(0);
        // Marks the first-time lessons as seen, so that none opens over the screens. The menu test
        // takes isFirstJob back to see the lesson.
        for (auto k : {keys::isFirstJob, keys::isFirstDepartureWaiting, keys::isCameraTutorial}) keys::set(k, true);
        keys::flush();
    }
    static engine::GameClock& clock() { return engine::GameClock::instance(); }
    static engine::NullAudioEngine& audio() { return dynamic_cast<engine::NullAudioEngine&>(engine::AudioEngine::get()); }

    // The job screen on a scene of its own, showing the list.
    JobLayer* openScreen() {
        auto* scene = engine::Scene::create();
        screen_ = JobLayer::create();
        scene->addChild(screen_);
        engine::Director::getInstance()->runWithScene(scene);
        screen_->showJobs(1);
        stepFrames(1);
        return screen_;
    }
    // Phase 0 begins, 1 moves and anything else ends. The same touch id is used throughout, so the
    // calls join into one drag.
    void touch(int phase, float x, float y) {
        auto* d = engine::Director::getInstance();
        const engine::Vec2 p(x, y);
        if (phase == 0) d->injectTouchBegan(1, p);
        else if (phase == 1) d->injectTouchMoved(1, p);
        else d->injectTouchEnded(1, p);
        stepFrames(1);
    }
    // First node with the tag anywhere below parent.
    static engine::Node* find(engine::Node* parent, int tag) {
        // Looks at the direct children before going deeper. A null parent gives null, so calls can
        // be chained.
        if (!parent) return nullptr;
        if (auto* n = parent->getChildByTag(tag)) return n;
        for (const auto& c : parent->getChildren())
            if (auto* n = find(c.get(), tag)) return n;
        return nullptr;
    }
    // Searches the whole subtree for a label with exactly this text, for labels that carry no
    // known tag.
    static bool hasText(engine::Node* parent, const std::string& s) {
        if (!parent) return false;
        for (const auto& c : parent->getChildren()) {
            if (auto* l = dynamic_cast<engine::Label*>(c.get()); l && l->getString() == s) return true;
            if (hasText(c.get(), s)) return true;
        }
        return false;
    }
    // A button of the popup menu 450 (on the request panel or on popup 994).
    static engine::MenuItem* popupButton(engine::Node* parent, int tag) {
        // The menu is searched first, because a button's tag alone need not be unique on the
        // screen.
        auto* menu = find(parent, JobLayer::kPopupMenu);
        return menu ? dynamic_cast<engine::MenuItem*>(menu->getChildByTag(tag)) : nullptr;
    }
    static int satisfactionOf(int catNo) {
        // Column 0 is the cat's number and 9 its satisfaction. -1 means that no such cat was
        // found, which cannot be mistaken for a gain of 0.
        for (const auto& r : Util::catRecords(true))
            if (std::atoi(r[0].c_str()) == catNo) return std::atoi(r[9].c_str());
        return -1;
    }
    static int addCat(int kind, int satisfaction) {
        // The arrival is stamped with the current game time, so the moment of the call decides how
        // much of a running job the cat is paid for. The new record is taken as the last row.
        Util::insertCatRecord(Util::nowText(), kind, 0, 1, satisfaction);
        return std::atoi(Util::catRecords(true).back()[0].c_str());
    }
    // Counts on the rows standing in number order from 1 without gaps.
    static Util::Row jobRow(int j) { return Util::catalogueJobs()[static_cast<std::size_t>(j - 1)]; }

    JobLayer* screen_ = nullptr;
};

TEST_F(Job, SliderSetsHoursByKnobPositionAndOnlyMovesWhenDraggedFromTheKnob) {
    openScreen();
    press(button(screen_, 601, 501));
    ASSERT_NE(screen_->getChildByTag(JobLayer::kPanel), nullptr);
    auto* knob = screen_->getChildByTag(JobLayer::kKnob);
    ASSERT_NE(knob, nullptr);
    const float knobY = knob->getPositionY();
    EXPECT_EQ(knob->getPositionX(), 160);
    // The popup starts in the middle with 4 hours: 4 × 20 silver = 80.
    EXPECT_EQ(screen_->hours(), 4);
    EXPECT_EQ(text(screen_, JobLayer::kTotal), "80枚");

    // A drag that begins beside the knob's doubled rectangle moves nothing.
    touch(0, 160 + 23, knobY);
    touch(1, 228, knobY);
    touch(2, 228, knobY);
    EXPECT_EQ(knob->getPositionX(), 160);
    EXPECT_EQ(screen_->hours(), 4);

    struct Case { float x; int knobX, hours; };
    // The knob is held between 92 and 228 and its x is cut to a whole number before the hours are
    // read: 95.9 becomes 95, which is still 1 hour, while 96 gives 2. The pairs 120/121, 170/171,
    // 188/189, 206/207 and 224/225 stand on the two sides of a change, and 300 stops at 228 with 8
    // hours.
    const Case cases[] = {{96, 96, 2},   {95.9f, 95, 1}, {50, 92, 1},    {120, 120, 2}, {121, 121, 3},
                          {170, 170, 4}, {171, 171, 5},  {188, 188, 5},  {189, 189, 6}, {206, 206, 6},
                          {207, 207, 7}, {224, 224, 7},  {225, 225, 8},  {227, 227, 8}, {227.5f, 227, 8},
                          {228, 228, 8}, {300, 228, 8}};
    // 21 of 22 points sideways and 25 of 26 upwards, so this touch takes hold of the knob.
    touch(0, 160 + 21, knobY + 25);  // inside the doubled rectangle
    for (const auto& c : cases) {
        touch(1, c.x, knobY);
        EXPECT_EQ(knob->getPositionX(), c.knobX) << c.x;
        // The drag began 25 points above the knob, but it slides along the bar and keeps its
        // height.
        EXPECT_EQ(knob->getPositionY(), knobY);
        EXPECT_EQ(screen_->hours(), c.hours) << c.x;
        EXPECT_EQ(text(screen_, JobLayer::kTotal), std::to_string(20 * c.hours) + "枚") << c.x;
        EXPECT_EQ(text(screen_, JobLayer::kHoursText), "工作" + std::to_string(c.hours) + "小时：");
    }
    // The filled part has scale 1 with the knob at 160 and grows by 1/70 for each point. At 228 it
    // is 138 / 70, about 1.97.
    EXPECT_FLOAT_EQ(screen_->getChildByTag(JobLayer::kFill)->getScaleX(), (228.0f - 160 + 70) / 70);
    touch(2, 228, knobY);
    touch(1, 100, knobY);
    EXPECT_EQ(screen_->hours(), 8) << "the drag ended with the touch";

    // "No" closes the popup, frees the tiles and forgets the hours.
    press(popupButton(screen_, JobLayer::kNo));
    for (int t : {JobLayer::kPanel, JobLayer::kKnob, JobLayer::kBar, JobLayer::kFill, JobLayer::kTotal})
        EXPECT_EQ(screen_->getChildByTag(t), nullptr) << t;
    // Back to the starting 4 hours, so the next request does not open with the old 8.
    EXPECT_EQ(screen_->hours(), 4);
    EXPECT_TRUE(dynamic_cast<engine::Menu*>(screen_->getChildByTag(601))->isEnabled());
    EXPECT_NE(screen_->getParent(), nullptr) << "the list stays";
}

TEST_F(Job, BookingNeedsThePayInHandButTakesNone) {
    // One silver less than the 60 that three hours cost.
    keys::set(keys::silverCoin, 59);
    keys::flush();
    openScreen();
    press(button(screen_, 601, 501));
    EXPECT_FALSE(dynamic_cast<engine::Menu*>(screen_->getChildByTag(602))->isEnabled());
    screen_->moveSlider(130);  // 3 hours: 60 silver
    ASSERT_EQ(screen_->hours(), 3);
    // 461 is yes for job 1. The check happens on this press, not while the slider moves.
    press(popupButton(screen_, 461));
    auto* error = screen_->getChildByTag(JobLayer::kError);
    ASSERT_NE(error, nullptr);
    EXPECT_TRUE(hasText(error, "银小判不够，\n请在持有的数量以内选择。"));
    EXPECT_EQ(jobRow(kJob)[7], "0");
    EXPECT_FALSE(keys::get(keys::isJobUpdate));
    EXPECT_NE(screen_->getChildByTag(JobLayer::kPanel), nullptr) << "the request stays open";

    screen_->removeChildByTag(JobLayer::kError);
    // Exactly the pay is enough.
    keys::set(keys::silverCoin, 60);
    keys::flush();
    // A successful booking removes the screen from its parent, which would free it while the test
    // still reads it.
    engine::RefPtr<JobLayer> keep(screen_);
    press(popupButton(screen_, 461));
    const auto row = jobRow(kJob);
    EXPECT_EQ(row[7], "1");
    // The booked hours are stored as a start and an end, and the start is the moment of the press.
    EXPECT_EQ(Util::secondsBetween(row[8], row[9]), 3 * 3600);
    EXPECT_EQ(row[8], Util::nowText());
    EXPECT_TRUE(keys::get(keys::isJobUpdate));
    // The coins are only required here. They are taken when the job is settled.
    EXPECT_EQ(keys::get(keys::silverCoin), 60);
    EXPECT_EQ(screen_->getParent(), nullptr) << "the screen closed";
}

TEST_F(Job, YardAfterTheEndSettlesFullHoursAndRewardsCatsBelowTarget) {
    keys::set(keys::silverCoin, 100);
    keys::flush();
    // The four cats are there from the start and get shares for the full time, apart from the one
    // that has already reached its target.
    const int plain = addCat(13, 0);       // rarity 1, target 20
    const int rare3 = addCat(29, 0);       // rarity 3, target 50
    const int full = addCat(29, 50);       // at its target already
    const int rare4 = addCat(42, 10);      // rarity 4, target 95
    Util::updateJob(kJob, 3);
    clock().advance(1.5 * 3600);
    const int late = addCat(13, 0);        // came halfway through
    // Together 3 hours, so the job is settled at the very second of its end and not one later.
    clock().advance(1.5 * 3600);           // the booked end exactly

    // Creating the yard settles the finished job, so the notice for a running one must not appear.
    openYard();
    EXPECT_EQ(yard_->getChildByTag(990), nullptr) << "no absence notice";
    auto* screen = dynamic_cast<JobLayer*>(yard_->getChildByTag(991));
    ASSERT_NE(screen, nullptr);
    // 1000 above the 991 the screen has when it is opened from the menu as a list.
    EXPECT_EQ(screen->getLocalZOrder(), 1991);
    auto* popup = screen->getChildByTag(JobLayer::kJobPopup);
    ASSERT_NE(popup, nullptr);
    EXPECT_TRUE(hasText(popup, "「辛苦了喵♪」"));
    EXPECT_TRUE(hasText(popup, "03:00"));
    EXPECT_EQ(text(popup, JobLayer::kTotal), "60枚");

    // 3 hours × 20 = 60 are paid out of 100.
    EXPECT_EQ(keys::get(keys::silverCoin), 40);
    EXPECT_EQ(jobRow(kJob)[7], "0");
    // S = 30; each cat's share by its own rarity, the late one prorated.
    EXPECT_EQ(satisfactionOf(plain), 30);
    // The share shrinks as rarity grows: 22 of 30 at rarity 3 and 18 of 30 at rarity 4.
    EXPECT_EQ(satisfactionOf(rare3), 22);
    EXPECT_EQ(satisfactionOf(full), 50);
    EXPECT_EQ(satisfactionOf(rare4), 10 + 18);
    // Present for 1.5 of 3 hours, so half of 30.
    EXPECT_EQ(satisfactionOf(late), 15);

    // The next frame takes the end: coins shown, the yard's list refreshed.
    stepFrames(1);
    EXPECT_FALSE(keys::get(keys::isJobEnd));
    EXPECT_EQ(text(yard_, GameLayer::kHudSilverLabel), "40");
    ASSERT_NE(yard_->roster().at(yard_->roster().tagOf(rare4)), nullptr);
    // The yard keeps its own list of cats, which has to show the new 28 and not the 10 from before
    // the settlement.
    EXPECT_EQ(yard_->roster().at(yard_->roster().tagOf(rare4))->satisfaction, 28);

    // Opened for its popup only: the popup's button closes the whole screen.
    press(popupButton(popup, 460));
    EXPECT_EQ(yard_->getChildByTag(991), nullptr);
    // The settlement has reset the row, so a new yard finds nothing to settle and takes no second
    // 60.
    openYard();
    EXPECT_EQ(yard_->getChildByTag(991), nullptr) << "settled once";
    EXPECT_EQ(keys::get(keys::silverCoin), 40);
}

TEST_F(Job, EndingEarlyFromTheNoticeCountsWholeMinutes) {
    keys::set(keys::silverCoin, 100);
    keys::flush();
    const int cat = addCat(13, 0);
    Util::updateJob(kJob, 3);
    // 1 hour, 29 minutes and 59 seconds. The seconds are dropped, so clock, pay and gains all
    // count 1:29.
    clock().advance(3600 + 29 * 60 + 59);

    openYard();
    auto* notice = yard_->getChildByTag(990);
    ASSERT_NE(notice, nullptr);
    EXPECT_EQ(text(yard_, 2099), "01:29");
    press(button(notice, 53, 63));
    auto* screen = dynamic_cast<JobLayer*>(yard_->getChildByTag(991));
    ASSERT_NE(screen, nullptr);
    auto* popup = screen->getChildByTag(JobLayer::kJobPopup);
    ASSERT_NE(popup, nullptr);
    EXPECT_TRUE(hasText(popup, "01:29"));
    EXPECT_EQ(text(popup, JobLayer::kTotal), "29枚") << "20 + 20 × 29/60, floored";
    // Satisfaction, pay, hours, minutes. The first is 10 + 10 × 29/60 = 14.8, cut to 14.
    EXPECT_EQ(screen->paymentSoFar(kJob), (std::array<int, 4>{14, 29, 1, 29}));
    EXPECT_EQ(keys::get(keys::silverCoin), 100) << "nothing paid before yes";

    press(popupButton(popup, 461));
    // Fetched again, because yes replaces the question with the closing popup under the same tag.
    popup = screen->getChildByTag(JobLayer::kJobPopup);
    ASSERT_NE(popup, nullptr);
    EXPECT_TRUE(hasText(popup, "工作结束了。"));
    EXPECT_TRUE(hasText(popup, "01:29")) << "the settled time, not the reset row";
    // 100 - 29 = 71: the part of the hour worked is paid, not the three hours booked.
    EXPECT_EQ(keys::get(keys::silverCoin), 71);
    EXPECT_EQ(satisfactionOf(cat), 14);
    EXPECT_EQ(yard_->getChildByTag(990), nullptr) << "the frame took the end";
    EXPECT_EQ(yard_->getChildByTag(2099), nullptr);

    // A second settlement finds nothing running and pays nothing.
    engine::RefPtr<JobLayer> keep(screen);
    // Called directly, as no button leads here any more. The row is no longer running, so neither
    // purse nor cat may change.
    screen->endJob(kJob);
    EXPECT_EQ(keys::get(keys::silverCoin), 71);
    EXPECT_EQ(satisfactionOf(cat), 14);
}

TEST_F(Job, NoticeShowsTheFirstRunningJobAndItsClockAcrossRestarts) {
    Util::updateJob(2, 8);
    clock().advance(60);
    Util::updateJob(3, 8);
    // Job 2 has now run for 2:05:40. Job 3 started 60 seconds later and would show 02:04, so the
    // expected 02:05 also tells which of the two is meant.
    clock().advance(2 * 3600 + 5 * 60 + 40 - 60);

    openYard();
    auto* notice = yard_->getChildByTag(990);
    ASSERT_NE(notice, nullptr);
    EXPECT_EQ(notice->getLocalZOrder(), 1900);
    EXPECT_EQ(notice->getOpacity(), 120);
    auto* job = dynamic_cast<engine::MenuItemSprite*>(button(notice, 53, 63));
    ASSERT_NE(job, nullptr);
    // The picture's number follows the job, here 2.
    EXPECT_EQ(dynamic_cast<engine::Sprite*>(job->getNormalImage())->getPictureName(), "baito02_2.png");
    auto* clockLabel = yard_->getChildByTag(2099);
    ASSERT_NE(clockLabel, nullptr);
    EXPECT_EQ(text(yard_, 2099), "02:05");
    EXPECT_GT(clockLabel->getLocalZOrder(), notice->getLocalZOrder());
    EXPECT_TRUE(hasText(notice, "～主人外出中～"));

    // The clock refreshes every 10 s of frames, so it may lag behind.
    clock().advance(20);  // 02:06:00
    // One second of frames is short of the refresh, so the label keeps 02:05 although the game
    // clock stands at 2:06:00. The next ten seconds bring the update.
    stepFrames(60);
    EXPECT_EQ(text(yard_, 2099), "02:05");
    stepFrames(10 * 60);
    EXPECT_EQ(text(yard_, 2099), "02:06");

    // A second booking signal does not stack notices or clocks.
    keys::set(keys::isJobUpdate, true);
    keys::flush();
    stepFrames(1);
    EXPECT_EQ(countTag(yard_, 990), 1);
    EXPECT_EQ(countTag(yard_, 2099), 1);

    // A restart rebuilds the notice from the record.
    openYard();
    // The old yard is gone with its nodes, so notice and clock can come only from the stored row.
    ASSERT_NE(yard_->getChildByTag(990), nullptr);
    EXPECT_EQ(text(yard_, 2099), "02:06");
}

TEST_F(Job, AJobEndingWhileTheYardIsOpenStopsItsClockAndSettles) {
    keys::set(keys::silverCoin, 100);
    keys::flush();
    Util::updateJob(kJob, 1);
    openYard();
    ASSERT_NE(yard_->getChildByTag(990), nullptr);
    // 90 seconds past the end. A clock that went on counting would read 01:01.
    clock().advance(3600 + 90);
    // The yard notices the end at its refresh, at the latest after 10 seconds of frames, so 601
    // steps suffice. The loop stops as soon as the screen appears.
    for (int f = 0; f < 10 * 60 + 1 && !yard_->getChildByTag(991); ++f) {
        stepFrames(1);
        // Times have two digits on both sides of the colon, so comparing them as text orders them
        // correctly.
        if (yard_->getChildByTag(2099)) ASSERT_LE(text(yard_, 2099), "01:00") << "the clock stops at the end";
    }
    auto* screen = yard_->getChildByTag(991);
    ASSERT_NE(screen, nullptr) << "settled as the yard settles at its creation";
    auto* popup = screen->getChildByTag(JobLayer::kJobPopup);
    ASSERT_NE(popup, nullptr);
    EXPECT_TRUE(hasText(popup, "01:00"));
    EXPECT_EQ(jobRow(kJob)[7], "0");
    stepFrames(1);
    EXPECT_EQ(yard_->getChildByTag(990), nullptr) << "the yard is free again";
}

TEST_F(Job, AJobBookedLaterThanNowRunsFromNow) {
    // The clock is later moved on by 3690 seconds. With 3600 that is 90 seconds past the booked
    // start, and with 86400 it is still long before it. The job can end in both cases only if its
    // hour is counted from the moment the yard opened.
    for (const double ahead : {3600.0, 86400.0}) {
        SCOPED_TRACE(ahead);
        Util::updateJob(kJob, 1);
        clock().advance(-ahead);  // the clock went back: the booking lies ahead
        openYard();
        ASSERT_NE(yard_->getChildByTag(990), nullptr);
        EXPECT_EQ(text(yard_, 2099), "00:00");
        clock().advance(3600 + 90);
        // A little over 10 seconds, so one refresh is sure to fall within.
        stepFrames(10 * 60 + 1);
        auto* screen = yard_->getChildByTag(991);
        ASSERT_NE(screen, nullptr) << "it ends an hour after the clock went back";
        EXPECT_TRUE(hasText(screen->getChildByTag(JobLayer::kJobPopup), "01:00"));
        // The row is free again, which also lets the second round book the same job.
        EXPECT_EQ(jobRow(kJob)[7], "0");
    }
}

TEST_F(Job, ClockStartsAtZeroForTheFirstMinute) {
    Util::updateJob(kJob, 1);
    // Less than a full minute still counts as 0, and the label has to be there from the start.
    clock().advance(59);
    openYard();
    EXPECT_EQ(text(yard_, 2099), "00:00");
}

TEST_F(Job, MenuOpensTheListAndARunningJobAnswersEveryTileSilently) {
    // Taken back from SetUp, so that this opening is the first one.
    keys::set(keys::isFirstJob, false);
    keys::flush();
    openYard();
    pressMenu(1061);
    press(shopChoice(2062));
    auto* list = dynamic_cast<JobLayer*>(yard_->getChildByTag(991));
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->page(), 1);
    // The plain order of a list opened by the player, without the 1000 added for a settlement.
    EXPECT_EQ(list->getLocalZOrder(), 991);
    for (int i = 1; i <= 4; ++i) {
        EXPECT_NE(list->getChildByTag(i), nullptr) << i;
        EXPECT_EQ(list->getChildByTag(700 + i), nullptr) << "nothing running";
    }
    EXPECT_EQ(text(list, 361), "20枚/时");
    EXPECT_EQ(text(list, 351), jobRow(1)[2]);
    EXPECT_TRUE(keys::get(keys::isFirstJob)) << "the first opening shows its lesson";

    // Job 2 is booked and tile 1 pressed below, since while a job runs a tile leads to its popup
    // whichever tile it is.
    Util::updateJob(2, 3);
    // Sound has to be on, or the silence checked below would prove nothing.
    keys::set(keys::isSound, true);
    keys::flush();
    openScreen();
    EXPECT_EQ(screen_->runningJob(), 2);
    EXPECT_NE(screen_->getChildByTag(702), nullptr) << "the running mark";
    // Drops the sounds recorded while the menu was used, so the list holds just those of the next
    // press.
    audio().clear();
    press(button(screen_, 601, 501));
    EXPECT_EQ(screen_->getChildByTag(JobLayer::kPanel), nullptr) << "no request";
    auto* popup = screen_->getChildByTag(JobLayer::kJobPopup);
    ASSERT_NE(popup, nullptr);
    EXPECT_TRUE(hasText(popup, "要让店员提前下班吗？"));
    for (const auto& c : audio().calls()) EXPECT_NE(c.file, "button.mp3");

    // Opened from the list, "no" closes only the popup.
    press(popupButton(popup, JobLayer::kNo));
    EXPECT_EQ(screen_->getChildByTag(JobLayer::kJobPopup), nullptr);
    EXPECT_NE(screen_->getParent(), nullptr);
    // Declining to end early leaves the job running.
    EXPECT_EQ(jobRow(2)[7], "1");
}

} // namespace

// A catalogue row that promises no satisfaction still ends: its job is
// settled by the same rule (here: the pay, no satisfaction) and frees the row,
// so later jobs can be booked.
TEST_F(Job, AJobThatPromisesNoSatisfactionStillEndsAndFreesTheRow) {
    keys::set(keys::silverCoin, 100);
    keys::flush();
    // Changed before the booking, so that the job runs and ends with 0 satisfaction in its row.
    Util::createTable("UPDATE byte_data SET expectedValue=0 WHERE no=1");
    const int cat = addCat(13, 0);
    Util::updateJob(kJob, 2);
    clock().advance(2 * 3600);
    openYard();
    auto* screen = dynamic_cast<JobLayer*>(yard_->getChildByTag(991));
    ASSERT_NE(screen, nullptr);
    ASSERT_NE(screen->getChildByTag(JobLayer::kJobPopup), nullptr) << "the settlement's popup";
    EXPECT_EQ(jobRow(kJob)[7], "0") << "the row is free again";
    // 100 - 2 × 20 = 60.
    EXPECT_EQ(keys::get(keys::silverCoin), 60) << "two hours of 20 silver";
    EXPECT_EQ(satisfactionOf(cat), 0);
    openScreen();
    // 0 is the answer when no row is running.
    EXPECT_EQ(screen_->runningJob(), 0) << "nothing blocks the next booking";
}

TEST_F(Job, TheScreenMeansTheFirstRunningRowAsTheYardDoes) {
    // Both are booked in the same second, so the start time cannot choose between them and the
    // order of the rows must.
    Util::updateJob(2, 8);
    Util::updateJob(3, 8);
    openScreen();
    EXPECT_EQ(screen_->runningJob(), 2);
    EXPECT_EQ(JobLayer::runningRow(Util::catalogueJobs())->at(0), "2");
}

TEST_F(Job, AGoldPricedJobNeedsTheGoldInHand) {
    // With no silver price and 2 gold an hour, the check has to turn to the gold purse. The 1000
    // silver set below must not count.
    Util::createTable("UPDATE byte_data SET priceA=0, priceB=2 WHERE no=1");
    keys::set(keys::silverCoin, 1000);
    keys::set(keys::goldCoin, 7);
    keys::flush();
    openScreen();
    press(button(screen_, 601, 501));
    // 4 × 2 = 8 gold, one more than the 7 in hand.
    ASSERT_EQ(screen_->hours(), 4);  // 8 gold
    press(popupButton(screen_, 461));
    auto* error = screen_->getChildByTag(JobLayer::kError);
    ASSERT_NE(error, nullptr);
    EXPECT_TRUE(hasText(error, "金小判不够，\n请在持有的数量以内选择。"));
    EXPECT_EQ(jobRow(kJob)[7], "0");
    screen_->removeChildByTag(JobLayer::kError);
    // Exactly the price. The slider was not moved, so the open request still stands at 4 hours and
    // yes can be pressed again.
    keys::set(keys::goldCoin, 8);
    keys::flush();
    engine::RefPtr<JobLayer> keep(screen_);
    press(popupButton(screen_, 461));
    EXPECT_EQ(jobRow(kJob)[7], "1");
    EXPECT_EQ(keys::get(keys::goldCoin), 8) << "booking takes nothing";
}
