// The TV cat and the sales cat: when they may come, the door, their popups,
// the video and the share, refusing, and what they leave behind.
#include <gtest/gtest.h>

#include "engine/AudioEngine.h"

#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <chrono>
#include <sstream>
#include <thread>

#include "CatsFixture.h"
#include "QuietPlatform.h"
#include "ScriptHarness.h"
#include "engine/FileUtils.h"
#include "engine/HttpClient.h"
#include "engine/Label.h"
#include "engine/Menu.h"
#include "engine/UserDefault.h"
#include "online/Online.h"
#include "platform/PlatformBridge.h"
#include "ui/Ui.h"

namespace {

// A host that answers what the test sets and records what the yard asked.
class VisitorHost : public QuietPlatform {
public:
    // The yard asks for these two answers, so a test changes them at the moment the host's state
    // should change. videoEnded starts false: a video that was begun stays unfinished until a test
    // says otherwise.
    bool videoReady = true;
    bool videoEnded = false;
    // The titles alone are kept. The yard's request for a video arrives here as a box title.
    std::vector<std::string> boxes;
    struct Share {
        std::string text, sns, image;
    };
    std::vector<Share> shares;

    std::string deviceId() override { return "test"; }
    void shareToNetwork(const std::string& text, const std::string& sns, const std::string& image) override {
        // Nothing is reported back from here. A test plays the host's answer itself through
        // hostReports().
        shares.push_back({text, sns, image});
    }
    bool isVideoReady() override { return videoReady; }
    bool isVideoWatched() override { return videoEnded; }
    void messageBox(const std::string& title, const std::string&) override { boxes.push_back(title); }
};

// This fixture has the same name as the game's visitor class. Inside these tests the plain name
// means the fixture, so the game's class has to be written ::Visitor.
class Visitor : public CatsFixture {
protected:
    void SetUp() override {
        CatsFixture::SetUp();
        std::map<std::string, std::pair<int, int>> f{
            {"eigyou_03.png", {60, 40}},
            {"tv2.png", {60, 50}},
            {"tv4.png", {60, 50}},
        };
        for (const char* n : {"PRcat_001_01.png", "PRcat_001_02.png", "PRcat_002_01.png", "PRcat_002_02.png",
                              "PRcat_004.png", "PRcat_005_01.png", "PRcat_005_02.png", "eigyou_01_1.png",
                              "eigyou_01_2.png", "eigyou_02_1.png", "eigyou_02_2.png"})
            f[n] = {80, 80};
        for (const char* n : {"PRpopup_01_1.png", "PRpopup_01_2.png", "PRpopup_01_3.png", "PRpopup_02_1.png",
                              "PRpopup_02_3.png", "eigyoupop_1.png", "eigyoupop_2.png", "eigyoupop_3.png"})
            f[n] = {120, 90};
        addFrames(f);
        // The test keeps its own share of the host, so it can change the answers and read the
        // records after the host has been installed.
        host_ = std::make_shared<VisitorHost>();
        PlatformBridge::install(host_);
    }
    void TearDown() override {
        // The host is taken out before the base class clears up, so what runs there meets no test
        // host.
        PlatformBridge::install(nullptr);
        CatsFixture::TearDown();
    }

    // Local date-time text `s` seconds ago.
    static std::string ago(double s) {
        // The clock goes back by s, is read as text and goes forward by the same s, so the test's
        // present stays where it was. Reading the time through nowText() gives the stamp the same
        // format the game writes.
        auto& clock = engine::GameClock::instance();
        clock.advance(-s);
        const std::string at = Util::nowText();
        clock.advance(s);
        return at;
    }
    engine::Node* yardChild(int tag) { return yardNode()->getChildByTag(tag); }
    engine::Sprite* yardSprite(int tag) { return dynamic_cast<engine::Sprite*>(yardChild(tag)); }
    // Gives null if either the popup or the panel in it is missing, so callers can check for an
    // open panel without looking for the popup first.
    engine::Node* panel(int popup, int panelTag) {
        auto* p = yard_->getChildByTag(popup);
        return p ? p->getChildByTag(panelTag) : nullptr;
    }
    // The request and the later thank-you share these two tags. The screen shown during a video is
    // also a kModal but has no such panel, so this is null while it is up.
    engine::Node* offer() { return panel(GameLayer::kModal, GameLayer::kVisitorPanel); }
    engine::Node* crying() { return panel(GameLayer::kCryingPopup, GameLayer::kCryingPanel); }
    // Presses button `tag` of the menu 2050 of a panel; false when it is not there.
    bool pressButton(engine::Node* pn, int tag) {
        // A menu without the button counts as not pressable. The tests use this to show that the
        // buttons come later than the panel.
        auto* menu = pn ? pn->getChildByTag(GameLayer::kVisitorMenu) : nullptr;
        auto* item = menu ? dynamic_cast<engine::MenuItem*>(menu->getChildByTag(tag)) : nullptr;
        if (!item) return false;
        item->activate();
        stepFrames(1);
        return true;
    }
    // Slides the door open and waits until the visitor's turn has come.
    void openDoor() {
        // The finger goes from x 170 to 140, a pull of 30 points to the left on the door. The 0.55
        // s afterwards covers the sliding before a visitor is let through.
        press({170, 470});
        move({140, 470});
        release({140, 470});
        seconds(0.55);
    }
    void tap(int tag) {
        auto* node = yardChild(tag);
        ASSERT_NE(node, nullptr) << tag;
        // The touch goes to where the node is now, so the call also works for a visitor that has
        // walked elsewhere.
        const engine::Vec2 p = node->getPosition();
        press(p);
        release(p);
    }
    // Lets a TV cat in and seats it: its silhouette came at the yard's creation.
    void seatTvCat(int tvModel) {
        // An ordinary cat came an hour ago and no TV cat is on record, so the yard lets the first
        // one appear while it is created. The model is changed after that and matters from the
        // seating on.
        keys::set(keys::lastArrival, ago(3600));
        keys::flush();
        openYard();
        yard_->context().geometry().tvModel = tvModel;
        ASSERT_TRUE(yard_->tvCat().atDoor());
        openDoor();
        // The walk in takes a moment, and atDoor() stays true until it is over. A tap before that
        // would not count, hence the wait and the check.
        seconds(1.1);
        ASSERT_FALSE(yard_->tvCat().atDoor());
    }
    void setCoins(int silver, int gold) {
        keys::set(keys::silverCoin, silver);
        keys::set(keys::goldCoin, gold);
        keys::flush();
    }

    std::shared_ptr<VisitorHost> host_;
};

// ---- TV cat

TEST_F(Visitor, TvCatPermission) {
    // never and always are the certain outcomes of 200 tries. With both false the answer is drawn
    // by chance and has to lie between two limits.
    struct Case {
        bool ordinaryCatCame;
        double sinceTvCat;  // < 0: never came
        int tvModel;
        bool video;
        bool never, always;
        const char* what;
    };
    // The rows enclose the waiting times: models 1 and 2 are refused around 2.5 h and may come a
    // minute later, model 3 after 1.5 h. Model 4 stands for a missing video, which refuses even
    // when the wait is over.
    const Case cases[] = {
        {false, -1, 1, true, true, false, "no ordinary cat has ever come"},
        {true, -1, 1, false, false, true, "the first TV cat needs no video"},
        {true, 2.5 * 3600, 1, true, true, false, "model 1: not at 2.5 h"},
        {true, 2.5 * 3600 + 60, 1, true, false, false, "model 1: after 2.5 h, 19 in 29"},
        {true, 2.5 * 3600 - 60, 2, true, true, false, "model 2 waits as long as model 1"},
        {true, 1.5 * 3600, 3, true, true, false, "model 3: not at 1.5 h"},
        {true, 1.5 * 3600 + 60, 3, true, false, false, "model 3: after 1.5 h"},
        {true, 1.5 * 3600 + 60, 4, false, true, false, "no video available"},
    };
    // With no ordinary cat on record no visitor comes while the yard is made. Otherwise a TV cat
    // already there would turn the later answers into no.
    keys::set(keys::lastArrival, "");
    openYard();
    for (const Case& c : cases) {
        keys::set(keys::lastArrival, c.ordinaryCatCame ? ago(7200) : "");
        keys::set(keys::lastTvCatArrival, c.sinceTvCat < 0 ? "" : ago(c.sinceTvCat));
        yard_->context().geometry().tvModel = c.tvModel;
        host_->videoReady = c.video;
        int yes = 0;
        // At 19 in 29 about 131 of 200 tries say yes. The limits 100 and 170 lie far enough off
        // for chance to stay inside them.
        for (int i = 0; i < 200; ++i) yes += yard_->tvCat().mayCome();
        if (c.never) EXPECT_EQ(yes, 0) << c.what;
        else if (c.always) EXPECT_EQ(yes, 200) << c.what;
        else EXPECT_TRUE(yes > 100 && yes < 170) << c.what << ": " << yes << " of 200";
    }
    // Never while one is in the yard.
    keys::set(keys::lastTvCatArrival, ago(5 * 3600));
    // A bare sprite with the visitor's tag is enough to refuse. The last visit lies five hours
    // back, so the waiting time cannot be the reason.
    yardNode()->addChild(engine::Sprite::create(), 5, GameLayer::kTvCatNode);
    for (int i = 0; i < 50; ++i) ASSERT_FALSE(yard_->tvCat().mayCome());
}

TEST_F(Visitor, TvCatComesToTheWindowAndWalksInThroughTheDoor) {
    keys::set(keys::lastArrival, ago(3600));
    keys::flush();
    openYard();
    // The silhouette has come already. The model set here decides which picture set sits down
    // later and how high.
    yard_->context().geometry().tvModel = 3;
    ASSERT_TRUE(yard_->tvCat().atDoor()) << "the arrival check at creation lets the first one come";
    auto* shadow = yardSprite(GameLayer::kTvCatWindow);
    ASSERT_NE(shadow, nullptr);
    EXPECT_EQ(shadow->getPictureName(), "PRcat_004.png");
    EXPECT_EQ(shadow->getColor(), engine::Color3B::black());
    EXPECT_FLOAT_EQ(shadow->getScale(), 0.4f);
    const auto* wing = yardChild(GameLayer::kDoorWing);
    // The silhouette stands at a fixed offset from the door wing. The test for a second door
    // opening uses the same offset to recognise a jump back.
    EXPECT_EQ(shadow->getPosition(), wing->getPosition() + engine::Vec2(52, -27));
    EXPECT_EQ(shadow->getLocalZOrder(), 2);
    // Runs the arrival check by hand with the silhouette still up. Counting by tag shows a double
    // that a search by tag would hide, since that returns a single node.
    yard_->arrivalUpdate(0);
    int shadows = 0;
    for (const auto& child : yardNode()->getChildren()) shadows += child->getTag() == GameLayer::kTvCatWindow;
    EXPECT_EQ(shadows, 1) << "a later check adds no second silhouette";

    // An ordinary cat came in just now: the TV cat waits behind the window.
    keys::set(keys::lastArrival, ago(5));
    openDoor();
    stepFrames(2);
    EXPECT_NE(yardChild(GameLayer::kTvCatWindow), nullptr);
    EXPECT_EQ(yardChild(GameLayer::kTvCatNode), nullptr);
    EXPECT_EQ(keys::get(keys::lastTvCatArrival), "");

    keys::set(keys::lastArrival, ago(60));
    seconds(2.5);  // the door has closed again
    openDoor();
    // The stamp has to hold at least a ten-character date and be fresh. It is already written as
    // the cat starts to walk, before it sits.
    ASSERT_GE(keys::get(keys::lastTvCatArrival).size(), 10u);
    EXPECT_LT(Util::secondsSince(keys::get(keys::lastTvCatArrival)), 2);
    stepFrames(2);
    EXPECT_EQ(yardChild(GameLayer::kTvCatWindow), nullptr);
    auto* walker = yardSprite(GameLayer::kTvCatNode);
    ASSERT_NE(walker, nullptr);
    EXPECT_EQ(walker->getLocalZOrder(), 5);
    // atDoor() covers the window and the walk in alike. It turns false when the seated picture has
    // taken the walker's place.
    EXPECT_TRUE(yard_->tvCat().atDoor()) << "still walking in: not to be touched";
    seconds(1.0);
    auto* seated = yardSprite(GameLayer::kTvCatNode);
    ASSERT_NE(seated, nullptr);
    const engine::Size vs = ui::visibleSize();
    // From the middle of the screen the seat is 76 to the left and 136 up, plus 15 for model 3,
    // plus the screen's own shift dy.
    EXPECT_EQ(seated->getPosition(), engine::Vec2(vs.width / 2 - 76, vs.height / 2 + 136 + 15 + yard_->context().geometry().dy))
        << "model 3 seats the second picture set, 15 points higher";
    // The seated cat changes between two pictures, so the check stops before the last digit.
    EXPECT_TRUE(seated->getPictureName().rfind("PRcat_002_0", 0) == 0) << seated->getPictureName();
    EXPECT_FALSE(yard_->tvCat().atDoor());
}

// Goes the whole way of an accepted offer: tap, popup, video screen, cat at the door, host's
// report, walk out, thank-you. The payment comes at the very end, and a repeated tap or door
// opening must not double anything.
TEST_F(Visitor, WatchingTheVideoPaysWhenTheCatLeaves) {
    seatTvCat(4);
    setCoins(500, 7);
    tap(GameLayer::kTvCatNode);
    ASSERT_NE(offer(), nullptr);
    // The cat is still in the yard on its way to the popup, so the node is there to be tapped
    // again.
    tap(GameLayer::kTvCatNode);  // a second tap while it walks over opens nothing more
    seconds(1.2);
    auto* picture = offer()->getChildByTag(GameLayer::kVisitorPicture);
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(dynamic_cast<engine::Sprite*>(picture)->getPictureName(), "PRpopup_01_1.png");
    // The picture rises from behind the panel and changes its order from -1 to 1 when it has
    // arrived. The buttons come after that too.
    EXPECT_EQ(picture->getLocalZOrder(), -1) << "behind the panel while rising";
    EXPECT_EQ(yardChild(GameLayer::kTvCatNode), nullptr) << "the cat went into the popup";
    EXPECT_FALSE(pressButton(offer(), GameLayer::kVisitorYes)) << "no buttons before 1.6 s";
    seconds(1.0);
    EXPECT_EQ(picture->getLocalZOrder(), 1);

    // The yes answer exchanges the offer for the video screen under the same kModal tag. That is
    // why the modal is still found while offer() gives null.
    ASSERT_TRUE(pressButton(offer(), GameLayer::kVisitorYes));
    auto* screen = yard_->getChildByTag(GameLayer::kModal);
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(offer(), nullptr);
    EXPECT_EQ(host_->boxes, std::vector<std::string>{"show_ad_movie"});
    // The screen closes by time and not by the host's report. The cat already stands at the door
    // while waitingForHost() is still true.
    seconds(5.0);
    EXPECT_EQ(yard_->getChildByTag(GameLayer::kModal), nullptr);
    auto* waiting = yardSprite(GameLayer::kTvCatNode);
    ASSERT_NE(waiting, nullptr);
    EXPECT_EQ(waiting->getPictureName(), "PRcat_004.png");
    EXPECT_EQ(waiting->getLocalZOrder(), 20);
    EXPECT_TRUE(yard_->tvCat().leavingAtDoor());
    EXPECT_TRUE(yard_->tvCat().waitingForHost());
    host_->videoEnded = true;
    stepFrames(1);
    EXPECT_FALSE(yard_->tvCat().waitingForHost());

    openDoor();
    // A second call during the walk out must start no second walk, since the reward hangs on the
    // end of it.
    yard_->tvCat().leaveThroughDoor();  // the door opened again while it walks out
    seconds(1.0);
    EXPECT_EQ(yardChild(GameLayer::kTvCatNode), nullptr);
    EXPECT_FALSE(yard_->tvCat().leavingAtDoor());
    ASSERT_NE(offer(), nullptr) << "the thank-you popup";
    EXPECT_EQ(keys::get(keys::silverCoin), 500) << "stored 1.5 s later";
    seconds(1.6);
    // The coins set at the start, 500 and 7, are taken off. Silver paid twice would be at least
    // 200 and fall outside the range.
    const int silver = keys::get(keys::silverCoin) - 500, gold = keys::get(keys::goldCoin) - 7;
    EXPECT_TRUE(silver >= 100 && silver <= 136) << silver;
    EXPECT_TRUE(gold == 0 || gold == 1) << gold << " (paid once, not twice)";
    ASSERT_TRUE(pressButton(offer(), GameLayer::kVisitorYes));
    EXPECT_EQ(yard_->getChildByTag(GameLayer::kModal), nullptr);
}

// Calls the visitors' steps directly, once per visitor, because the same rule holds for both: with
// the silhouette gone in, a further comeIn() does nothing.
TEST_F(Visitor, ASecondDoorOpeningStartsNoSecondWalkIn) {
    keys::set(keys::lastArrival, ago(7200));
    keys::set(keys::lastTvCatArrival, ago(7200 * 3));
    keys::flush();
    openYard();
    yard_->context().geometry().tvModel = 3;
    ::Visitor* visitors[] = {&yard_->tvCat(), &yard_->salesCat()};
    // The three arrays and the visitors run side by side, TV cat at 0 and sales cat at 1. Keep
    // their order the same.
    const int windows[] = {GameLayer::kTvCatWindow, GameLayer::kSalesCatWindow};
    const int nodes[] = {GameLayer::kTvCatNode, GameLayer::kSalesCatNode};
    const keys::StringKey arrivals[] = {keys::lastTvCatArrival, keys::lastSalesCatArrival};
    for (int v = 0; v < 2; ++v) {
        SCOPED_TRACE(v == 0 ? "the TV cat" : "the sales cat");
        // Creation put the TV cat's silhouette at the window. It is removed so that the round
        // starts from appearAtWindow(); in the second round nothing is left to remove.
        yardNode()->removeChildByTag(GameLayer::kTvCatWindow);
        visitors[v]->appearAtWindow();
        ASSERT_NE(yardChild(windows[v]), nullptr);
        visitors[v]->comeIn();
        stepFrames(2);
        // The stamp of the first entry is kept, and the clock then moves on by 30 s. A second
        // writing would give a later text and show up in the comparison.
        const std::string firstArrival = keys::get(arrivals[v]);
        ASSERT_FALSE(firstArrival.empty());
        EXPECT_EQ(yardChild(windows[v]), nullptr) << "the silhouette went in";
        engine::GameClock::instance().advance(30);  // past the ten-second guard
        visitors[v]->comeIn();                       // the door opened again while it walks in
        stepFrames(2);
        EXPECT_EQ(keys::get(arrivals[v]), firstArrival) << "nothing written again";
        int walkers = 0;
        for (const auto& child : yardNode()->getChildren()) walkers += child->getTag() == nodes[v];
        EXPECT_EQ(walkers, 1);
        const auto* wing = yardChild(GameLayer::kDoorWing);
        EXPECT_NE(yardChild(nodes[v])->getPosition(), wing->getPosition() + engine::Vec2(52, -27))
            << "it did not jump back to the window";
        // Clears the walker away before the next visitor gets its turn.
        yardNode()->removeChildByTag(nodes[v]);
    }
}

// A stored visit can lie in the future when the device's clock was set back. Creating the yard
// writes the present in its place, so the wait starts from now and not from a time an hour or a
// day ahead.
TEST_F(Visitor, AVisitStampLaterThanNowCountsAsNow) {
    for (const double ahead : {3600.0, 86400.0}) {
        SCOPED_TRACE(ahead);
        keys::set(keys::lastArrival, ago(7200));
        keys::set(keys::lastTvCatArrival, Util::futureText(ahead));
        keys::set(keys::lastSalesCatArrival, Util::futureText(ahead));
        keys::flush();
        openYard();
        yard_->context().geometry().tvModel = 1;
        EXPECT_EQ(keys::get(keys::lastTvCatArrival), Util::nowText()) << "taken as now";
        EXPECT_EQ(keys::get(keys::lastSalesCatArrival), Util::nowText());
        EXPECT_FALSE(yard_->salesCat().mayCome()) << "as if it had just come";
        // One step past the 48 h of the sales cat, which also passes the 2.5 h of TV model 1. If
        // the stamp a day ahead had stayed, the sales cat would still be refused here.
        engine::GameClock::instance().advance(48 * 3600 + 60);
        int yes = 0;
        for (int i = 0; i < 200; ++i) yes += yard_->tvCat().mayCome();
        EXPECT_GT(yes, 100) << "the TV cat's wait counted from then";
        EXPECT_TRUE(yard_->salesCat().mayCome()) << "so did the sales cat's";
    }
}

// videoReady says whether a video can be shown at all, hostReportsEnd whether the host ever tells
// that it is over. The second has a meaning only with the first.
struct MusicCase {
    bool videoReady, hostReportsEnd;
    const char* what;
};
// GoogleTest finds this by its name and prints the words with a failed case, instead of the bytes
// of the struct.
void PrintTo(const MusicCase& c, std::ostream* os) { *os << c.what; }

class VisitorMusic : public Visitor, public ::testing::WithParamInterface<MusicCase> {};

TEST_P(VisitorMusic, TheMusicComesBackAfterTheVideoOffer) {
    const MusicCase& c = GetParam();
    auto& audio = dynamic_cast<engine::NullAudioEngine&>(engine::AudioEngine::get());
    // Set before the yard opens, so that there is music which can be paused and come back.
    keys::set(keys::isSound, true);
    seatTvCat(4);
    ASSERT_TRUE(audio.isBackgroundMusicPlaying());
    // Set after the cat is seated. Having no video does not keep the first TV cat away, so the
    // offer can be accepted with nothing to play.
    host_->videoReady = c.videoReady;
    tap(GameLayer::kTvCatNode);
    seconds(2.2);
    ASSERT_TRUE(pressButton(offer(), GameLayer::kVisitorYes));
    EXPECT_EQ(audio.isBackgroundMusicPlaying(), !c.videoReady) << "paused only while a video plays";
    // Long enough for the video screen to close by itself. In the case of a playing video the
    // music must still be silent then.
    seconds(5.1);
    if (c.hostReportsEnd) {
        host_->videoEnded = true;
        stepFrames(1);
    } else if (c.videoReady) {
        EXPECT_FALSE(audio.isBackgroundMusicPlaying());
        // 5.1 s and 55 s make 60.1 s since the yes, just past the timeout that ends the waiting
        // without a word from the host.
        seconds(55);
    }
    EXPECT_TRUE(audio.isBackgroundMusicPlaying());
    EXPECT_FALSE(yard_->tvCat().waitingForHost());
}

INSTANTIATE_TEST_SUITE_P(Cases, VisitorMusic,
                         ::testing::Values(MusicCase{true, true, "the host reports the video's end"},
                                           MusicCase{true, false, "the host never reports it: the 60 s timeout"},
                                           MusicCase{false, false, "no video to show (the first TV cat needs none)"}));

// Draws the reward sixty times per model and looks at the set of amounts: the limits, enough
// variety, and gold from model 4 alone.
TEST_F(Visitor, TvRewardByModel) {
    struct Case {
        int model, silverLow, silverHigh;
        bool gold;
    };
    const Case cases[] = {{1, 75, 111, false}, {2, 100, 136, false}, {3, 100, 136, false}, {4, 100, 136, true}};
    keys::set(keys::lastArrival, "");
    openYard();
    for (const Case& c : cases) {
        yard_->context().geometry().tvModel = c.model;
        std::set<int> silvers, golds;
        for (int i = 0; i < 60; ++i) {
            // From zero, the stored coins are the reward itself and nothing has to be taken off.
            setCoins(0, 0);
            yard_->tvCat().showReward();
            // Two long steps make 1.6 s, just past the 1.5 s after which the coins are stored.
            // Stepping at frame length would be slow for 240 draws.
            engine::Director::getInstance()->step(0.8f);
            engine::Director::getInstance()->step(0.8f);
            silvers.insert(keys::get(keys::silverCoin));
            golds.insert(keys::get(keys::goldCoin));
        }
        EXPECT_GE(*silvers.begin(), c.silverLow) << c.model;
        EXPECT_LE(*silvers.rbegin(), c.silverHigh) << c.model;
        // Both ranges hold 37 amounts. More than ten different ones in sixty draws shows that the
        // amount is drawn and not fixed.
        EXPECT_GT(silvers.size(), 10u) << c.model;
        // For model 4 the set must hold 0 and 1, so both results have to turn up within the sixty
        // draws.
        const std::set<int> expectedGolds = c.gold ? std::set<int>{0, 1} : std::set<int>{0};
        EXPECT_EQ(golds, expectedGolds) << c.model;
    }
}

// The crying popup has three ways out: back to the offer, left alone for 5 s, or yes. This test
// takes the first two in turn and then sees the cat leave without coins.
TEST_F(Visitor, RefusingTheVideoMakesTheCatCryAndLeaveWithoutGift) {
    seatTvCat(1);
    setCoins(500, 7);
    tap(GameLayer::kTvCatNode);
    seconds(1.7);
    ASSERT_TRUE(pressButton(offer(), GameLayer::kVisitorNo));
    ASSERT_NE(crying(), nullptr);
    // The offer stays open under the crying popup with its picture hidden, and the picture returns
    // when the player goes back.
    EXPECT_FALSE(offer()->getChildByTag(GameLayer::kVisitorPicture)->isVisible());
    seconds(1.1);
    // "No" on the crying popup goes back to the offer and stops the clock.
    ASSERT_TRUE(pressButton(crying(), GameLayer::kVisitorNo));
    EXPECT_EQ(crying(), nullptr);
    EXPECT_TRUE(offer()->getChildByTag(GameLayer::kVisitorPicture)->isVisible());
    // Six seconds is more than the 5 s of the crying popup. The offer still being there shows that
    // going back stopped that clock.
    seconds(6);
    ASSERT_NE(offer(), nullptr) << "the offer waits";
    EXPECT_EQ(yardChild(GameLayer::kTvCatNode), nullptr);

    // Refused again and left unanswered for 5 s: the cat goes to the door.
    ASSERT_TRUE(pressButton(offer(), GameLayer::kVisitorNo));
    seconds(5.1);
    EXPECT_EQ(yard_->getChildByTag(GameLayer::kModal), nullptr);
    EXPECT_EQ(yard_->getChildByTag(GameLayer::kCryingPopup), nullptr);
    ASSERT_NE(yardChild(GameLayer::kTvCatNode), nullptr);
    // Both popups are gone as soon as the time is up, but the cat needs a walk to the door before
    // leavingAtDoor() holds.
    EXPECT_FALSE(yard_->tvCat().leavingAtDoor()) << "still walking";
    seconds(1.6);
    EXPECT_EQ(yardSprite(GameLayer::kTvCatNode)->getPictureName(), "PRcat_004.png");
    EXPECT_TRUE(yard_->tvCat().leavingAtDoor());

    openDoor();
    // Long enough for the walk out and for the popup and coins that an accepted offer would bring,
    // so their absence means something.
    seconds(3);
    EXPECT_EQ(yardChild(GameLayer::kTvCatNode), nullptr);
    EXPECT_FALSE(yard_->tvCat().leavingAtDoor());
    EXPECT_EQ(offer(), nullptr) << "no thank-you popup";
    EXPECT_EQ(keys::get(keys::silverCoin), 500);
    EXPECT_EQ(keys::get(keys::goldCoin), 7);
}

TEST_F(Visitor, CryingYesSendsTheCatAwaySoon) {
    seatTvCat(2);
    tap(GameLayer::kTvCatNode);
    seconds(1.7);
    ASSERT_TRUE(pressButton(offer(), GameLayer::kVisitorNo));
    seconds(1.1);
    ASSERT_TRUE(pressButton(crying(), GameLayer::kVisitorYes));
    // After a yes the popups close within 0.15 s, while an unanswered crying popup stays for 5 s.
    seconds(0.15);
    EXPECT_EQ(crying(), nullptr);
    EXPECT_EQ(offer(), nullptr);
    ASSERT_NE(yardChild(GameLayer::kTvCatNode), nullptr);
    EXPECT_EQ(yardChild(GameLayer::kTvCatNode)->getLocalZOrder(), 37);
}

// ---- sales cat

TEST_F(Visitor, SalesCatPermission) {
    // Nothing is drawn by chance here, so one question per row is enough and expected is a plain
    // yes or no.
    struct Case {
        bool ordinaryCatCame, tvCatCame;
        double sinceSalesCat;  // < 0: never came
        bool expected;
        const char* what;
    };
    // The sales cat needs a former visit of both an ordinary cat and a TV cat. The 48 h limit is
    // strict: at exactly 48 h the answer is still no, one second later it is yes.
    const Case cases[] = {
        {true, false, -1, false, "never before the first TV cat"},
        {false, true, -1, false, "never before the first ordinary cat"},
        {true, true, -1, true, "the first one"},
        {true, true, 48 * 3600 - 60, false, "47 h 59 min later"},
        {true, true, 48 * 3600, false, "exactly 48 h later"},
        {true, true, 48 * 3600 + 1, true, "past 48 h"},
    };
    keys::set(keys::lastArrival, "");
    openYard();
    for (const Case& c : cases) {
        keys::set(keys::lastArrival, c.ordinaryCatCame ? ago(7200) : "");
        keys::set(keys::lastTvCatArrival, c.tvCatCame ? ago(7200) : "");
        keys::set(keys::lastSalesCatArrival, c.sinceSalesCat < 0 ? "" : ago(c.sinceSalesCat));
        EXPECT_EQ(yard_->salesCat().mayCome(), c.expected) << c.what;
    }
    // As with the TV cat, a node with the visitor's tag is enough to refuse the next one.
    yardNode()->addChild(engine::Sprite::create(), 4, GameLayer::kSalesCatNode);
    EXPECT_FALSE(yard_->salesCat().mayCome()) << "one is in the yard";
}

// Brings the sales cat to its place and through the request, so that the tests differ only in what
// the host reports and in whether a cat is in the yard.
class SalesVisitor : public Visitor {
protected:
    // The sales cat waits at the window (the TV cat came long ago), is let
    // in and stands with its sign.
    void standSalesCat(bool withCat = false) {
        // Frames and records go in before the yard opens, because the yard places its cats from
        // the records as it is made.
        if (withCat) {
            addCatFrames({1});
            addCatRecords({1});
        }
        keys::set(keys::lastArrival, ago(7200));
        // Ten minutes is long before the TV cat may return, and no sales cat visit is on record.
        // So the sales cat is the one at the window, which the two checks after opening confirm.
        keys::set(keys::lastTvCatArrival, ago(600));
        keys::flush();
        openYard();
        ASSERT_TRUE(yard_->salesCat().atDoor());
        ASSERT_FALSE(yard_->tvCat().atDoor());
        auto* shadow = yardSprite(GameLayer::kSalesCatWindow);
        ASSERT_NE(shadow, nullptr);
        EXPECT_EQ(shadow->getPictureName(), "eigyou_01_1.png");
        yard_->arrivalUpdate(0);
        int shadows = 0;
        for (const auto& child : yardNode()->getChildren()) shadows += child->getTag() == GameLayer::kSalesCatWindow;
        EXPECT_EQ(shadows, 1) << "a later check adds no second silhouette";
        openDoor();
        stepFrames(2);
        EXPECT_FALSE(keys::get(keys::lastSalesCatArrival).empty());
        // The sign appears after the walk in. Its presence is the mark that the cat stands and can
        // be tapped.
        seconds(1.6);
        ASSERT_NE(yardChild(GameLayer::kSalesSign), nullptr);
        ASSERT_FALSE(yard_->salesCat().atDoor());
    }
    // Opens the request, says yes and starts the share.
    void share() {
        // The sign goes with the tap. The first yes accepts the request and changes the panel to
        // the sharing question; the second yes, under the same button tag, starts the share.
        tap(GameLayer::kSalesCatNode);
        EXPECT_EQ(yardChild(GameLayer::kSalesSign), nullptr);
        seconds(1.7);
        ASSERT_TRUE(pressButton(offer(), GameLayer::kVisitorYes));
        EXPECT_EQ(offer()->getChildByTag<engine::Label>(GameLayer::kSalesQuestion)->getString(), "要分享吗？");
        ASSERT_TRUE(pressButton(offer(), GameLayer::kVisitorYes));
        EXPECT_TRUE(keys::get(keys::salesCatMode));
        // The share goes out some frames after the yes, as the yard is captured first with the
        // popup hidden. Ten frames are the limit, and the loop ends early once the host has its
        // share.
        for (int i = 0; i < 10 && host_->shares.empty(); ++i) stepFrames(1);
        ASSERT_EQ(host_->shares.size(), 1u);
        EXPECT_EQ(host_->shares[0].text, salesShareText());
        EXPECT_EQ(host_->shares[0].sns, "twitter");
        EXPECT_TRUE(yard_->getChildByTag(GameLayer::kModal)->isVisible()) << "shown again after the capture";
    }
    // What the host's share callbacks write.
    void hostReports(bool completed) {
        // isCatShareUpdate says that an answer has come and isShareSuccess says which one. Both
        // are written before the frame in which the yard reads them.
        keys::set(keys::isCatShareUpdate, true);
        keys::set(keys::isShareSuccess, completed);
        keys::flush();
        stepFrames(1);
    }
};

// A completed share pays later, not at once: the popup closes, the cat walks to the door, and the
// gold comes with the thank-you after the door was opened.
TEST_F(SalesVisitor, CompletedShareEarnsGoldWhenTheCatLeaves) {
    standSalesCat();
    setCoins(500, 7);
    share();
    hostReports(true);
    EXPECT_FALSE(keys::get(keys::salesCatMode));
    seconds(0.15);
    EXPECT_EQ(yard_->getChildByTag(GameLayer::kModal), nullptr);
    ASSERT_NE(yardChild(GameLayer::kSalesCatNode), nullptr);
    seconds(1.6);
    EXPECT_TRUE(yard_->salesCat().leavingAtDoor());
    openDoor();
    // Repeats the call during the walk out, as the TV cat's test does. One walk and one thank-you
    // may come of it.
    yard_->salesCat().leaveThroughDoor();  // the door opened again while it walks out
    seconds(1.0);
    EXPECT_EQ(yardChild(GameLayer::kSalesCatNode), nullptr);
    EXPECT_FALSE(yard_->salesCat().leavingAtDoor());
    ASSERT_NE(offer(), nullptr) << "the thank-you popup";
    seconds(1.6);
    const int gold = keys::get(keys::goldCoin) - 7;
    // The gift is 1 or 2 gold and no silver. rewardDue() has to be false afterwards, so that a
    // later departure pays nothing for this share.
    EXPECT_TRUE(gold == 1 || gold == 2) << gold << " (paid once)";
    EXPECT_EQ(keys::get(keys::silverCoin), 500);
    EXPECT_FALSE(yard_->salesCat().rewardDue());
}

// A cancelled share ends salesCatMode like a completed one but leaves the request and the cat in
// it, so the player can press yes again.
TEST_F(SalesVisitor, CancelledShareKeepsTheRequestOpen) {
    standSalesCat();
    share();
    hostReports(false);
    seconds(1);
    EXPECT_FALSE(keys::get(keys::salesCatMode));
    ASSERT_NE(offer(), nullptr);
    EXPECT_FALSE(yard_->salesCat().leavingAtDoor());
    EXPECT_EQ(yardChild(GameLayer::kSalesCatNode), nullptr) << "the cat is in the popup";
    EXPECT_TRUE(pressButton(offer(), GameLayer::kVisitorYes)) << "the share can be tried again";
}

// A share dialog left open when the game closed must not pay a sales cat
// that never came: the flag goes at the next yard, and a completed share
// counts only while the sales cat or its request is there.
TEST_F(SalesVisitor, AStaleShareFlagOrAShareWithoutTheSalesCatPaysNothing) {
    // With both visitors' stamps ten minutes old neither may come, so the yard opens without a
    // visitor while the flag is still stored.
    keys::set(keys::lastArrival, ago(600));
    keys::set(keys::lastSalesCatArrival, ago(600));
    keys::set(keys::lastTvCatArrival, ago(600));
    keys::set(keys::salesCatMode, true);
    keys::flush();
    setCoins(500, 7);
    openYard();
    EXPECT_FALSE(keys::get(keys::salesCatMode)) << "cleared when the yard is made";
    // Even with no sales cat to reward, the report must be taken: isCatShareUpdate goes down, or
    // it would wait for the next visitor.
    hostReports(true);  // a share from the camera, as a stale flag reported it
    seconds(2);
    EXPECT_FALSE(yard_->salesCat().rewardDue());
    EXPECT_EQ(yardChild(GameLayer::kSalesCatNode), nullptr);
    EXPECT_FALSE(yard_->salesCat().leavingAtDoor());
    EXPECT_FALSE(keys::get(keys::isCatShareUpdate));
    // Opens the door as well, since a reward is paid out by a visitor's leaving. The gold stays at
    // 7.
    openDoor();
    seconds(3);
    EXPECT_EQ(keys::get(keys::goldCoin), 7);
}

TEST_F(SalesVisitor, WithACatInTheYardTheCaptureIsShared) {
    // The app picture is there too, so the choice of the capture is due to the cat and not to a
    // missing file.
    std::ofstream(dir_ / "res" / "SNS.png", std::ios::binary) << "app picture";
    standSalesCat(true);
    ASSERT_NE(cat(1), nullptr);
    share();
    const std::string capture = engine::FileUtils::getInstance().getWritablePath() + "lanternken.png";
    EXPECT_EQ(host_->shares[0].image, capture);
    EXPECT_TRUE(std::filesystem::exists(capture));
}

TEST_F(SalesVisitor, WithNoCatInTheYardTheAppPictureIsShared) {
    std::ofstream(dir_ / "res" / "SNS.png", std::ios::binary) << "app picture";
    standSalesCat();
    share();
    // The picture is shared from the writable folder and not from the resources, so a copy has to
    // be made there. Its bytes are compared, as a path alone would not show that the copy was
    // written.
    const std::string writable = engine::FileUtils::getInstance().getWritablePath();
    EXPECT_EQ(host_->shares[0].image, writable + "SNS.png") << "no cat in the yard";
    std::ifstream copy(host_->shares[0].image, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(copy)), std::istreambuf_iterator<char>());
    EXPECT_EQ(bytes, "app picture");
}

// The same refusal as the TV cat's, left unanswered for 5 s. No share may reach the host, and the
// gold stays as it was.
TEST_F(SalesVisitor, RefusingMakesTheCatCryAndLeaveWithoutGift) {
    standSalesCat();
    setCoins(500, 7);
    tap(GameLayer::kSalesCatNode);
    seconds(1.7);
    ASSERT_TRUE(pressButton(offer(), GameLayer::kVisitorNo));
    ASSERT_NE(crying(), nullptr);
    seconds(5.1);
    EXPECT_EQ(crying(), nullptr);
    EXPECT_EQ(offer(), nullptr);
    seconds(1.6);
    EXPECT_TRUE(yard_->salesCat().leavingAtDoor());
    // At the door the cat takes on the picture it had at the window when it came.
    EXPECT_EQ(yardSprite(GameLayer::kSalesCatNode)->getPictureName(), "eigyou_01_1.png");
    openDoor();
    seconds(3);
    EXPECT_EQ(yardChild(GameLayer::kSalesCatNode), nullptr);
    EXPECT_EQ(offer(), nullptr);
    EXPECT_EQ(keys::get(keys::goldCoin), 7);
    EXPECT_TRUE(host_->shares.empty());
}

// The real game, headless: a returning owner whose first cat came an hour
// ago finds the TV cat at the window, lets it in and taps it.
class VisitorScript : public CatsFixture {
protected:
    // The base class sets up first even if the test is skipped afterwards, so its tear-down finds
    // what it expects.
    void SetUp() override {
        CatsFixture::SetUp();
        if (!gameBinaryAvailable()) GTEST_SKIP() << "the game executable is not built";
    }
    // Writes a save for the game, which then runs as a process of its own: registration,
    // catalogues and keys. It gives false if the registration fails, so the game is not started on
    // half a save.
    bool prepare(const std::string& data) {
        std::filesystem::create_directories(data);
        // The folder is changed before the user defaults are read again. In the other order they
        // would still come from the old folder.
        engine::FileUtils::getInstance().setWritablePath(data + "/");
        engine::UserDefault::getInstance().reload();
        online::Settings settings = online::buildSettings();
        settings.gameServer = "embedded";
        if (!online::configure(settings)) return false;
        int ownerNo = 0;
        bool done = false;
        // The answer comes through a callback that writes into locals of this function. done is
        // set for a failed registration as well, so the wait ends on both outcomes and ownerNo
        // tells them apart.
        online::sendRegistration("店长", "visitor-script-test", [&](const online::RegistrationResult& r) {
            ownerNo = r.outcome == online::Outcome::Ok ? r.ownerNo : 0;
            done = true;
        });
        // Waits for the loopback reply (milliseconds), not for a time rule.
        for (int i = 0; i < 10000 && !done; ++i) {
            // The callback runs from this poll, so sleeping alone would bring no answer. At 1 ms a
            // round the wait gives up after roughly ten seconds or somewhat more.
            engine::HttpClient::getInstance().poll();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        online::shutdown();
        if (ownerNo <= 0) return false;
        Util::resetKindAndItemTables();
        // The catalogues are read from the source resources, so the game works with its real kinds
        // and goods and not with the small tables of a fixture.
        for (auto which : {catalogue::Catalogue::CatKinds, catalogue::Catalogue::Catnip, catalogue::Catalogue::Food,
                           catalogue::Catalogue::Item, catalogue::Catalogue::Facility}) {
            std::ifstream in(sourceResources() + "/" + catalogue::info(which).fileName, std::ios::binary);
            std::stringstream text;
            text << in.rdbuf();
            Util::importCatalogueText(which, text.str());
        }
        keys::set(keys::isPolicyOk, true);
        keys::set(keys::ownerNo, ownerNo);
        keys::set(keys::version, 5);
        keys::set(keys::silverCoin, 500);
        // 40 is the guide's last step, so no page or arrow lies over the yard while the script
        // taps. With an ordinary cat an hour ago and no TV cat on record, the first TV cat may
        // come.
        keys::set(keys::step_no, 40);
        keys::set(keys::lastArrival, ago(3600));
        keys::flush();
        // Keys and database are written out and closed before the game opens the same files.
        Util::closeDatabase();
        return true;
    }
    static std::string ago(double s) {
        auto& clock = engine::GameClock::instance();
        clock.advance(-s);
        const std::string at = Util::nowText();
        clock.advance(s);
        return at;
    }
};

TEST_F(VisitorScript, TheTvCatAtTheWindowComesInAndOffersTheVideo) {
    const std::string data = (dir_ / "data").string();
    ASSERT_TRUE(prepare(data));
    const char* keep = std::getenv("QB_VISITOR_CAPTURES");
    // The pictures and dumps go to the folder named in the environment, if one is set and not
    // empty. Otherwise they land in the test's own folder.
    const std::string out = keep && *keep ? std::string(keep) : dir_.string();
    std::filesystem::create_directories(out);
    // The order follows the visit: dump the window while the door is shut, drag the door to the
    // left, wait for the cat to sit, tap it, and dump the offer once its buttons are there. The
    // waits must cover those walks.
    const std::string script = "wait 4\ncapture " + out + "/tv-1-window.png\ndump " + out + "/window.json\n" +
                               "drag 169.75 472 120 472 0.5\nwait 2.5\ncapture " + out + "/tv-2-seated.png\n" +
                               "tap 84 420\nwait 2.5\ncapture " + out + "/tv-3-offer.png\ndump " + out +
                               "/offer.json\nquit\n";
    // The game starts at the test's present, so the stored "an hour ago" is true for it as well.
    // The fixed seed makes its chance draws the same in each run.
    const ScriptRun run = runGameScript(data, script, "--clock \"" + Util::nowText() + "\" --seed 1");
    ASSERT_EQ(run.exitCode, 0) << run.output;
    // Two dumps are needed because the two states exclude each other: the silhouette is gone once
    // the cat is in, and the panel comes after the tap.
    const nlohmann::json window = loadDump(out + "/window.json");
    EXPECT_NE(findByTag(window, GameLayer::kTvCatWindow), nullptr) << "the silhouette at the window";
    const nlohmann::json offer = loadDump(out + "/offer.json");
    EXPECT_NE(findByTag(offer, GameLayer::kVisitorPanel), nullptr) << "the offer's panel";
    EXPECT_NE(findByPicture(offer, "PRpopup_01_1.png"), nullptr) << "the TV picture";
    EXPECT_NE(findByTag(offer, GameLayer::kVisitorMenu), nullptr) << "its buttons";
}

} // namespace
