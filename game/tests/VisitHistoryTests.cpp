// The visit history: pages of four departures, latest first, the line of a
// visit (name hidden until the kind is collected, koban earned only from
// 100 %), swipes and arrows.
#include <string>

#include "MenuFixture.h"
#include "engine/AudioEngine.h"
#include "engine/GameClock.h"
#include "screens/VisitHistoryLayer.h"

namespace {

// Visits are written through the same record calls the game uses, and the layer is then opened on
// them. The helpers read the open page by its child tags and count page turns by their sound.
class History : public MenuFixture {
protected:
    void SetUp() override {
        MenuFixture::SetUp();
        addCatFrames({1, 2, 3, 9, 19});
        // The page turns are counted by their sound, so the sound setting has to be on.
        keys::set(keys::isSound, true);
        keys::flush();
    }
    // A visit of the kind that ended at percent, one minute after the last.
    void departed(int kind, int percent) {
        // The minute between two visits gives them different times, which makes "latest first" a
        // clear order.
        engine::GameClock::instance().advance(60);
        Util::insertCatRecord(Util::nowText(), kind, 0, 1, 0);
        int no = 0;
        // The insert returns no number here, so the visit is found as the highest record number.
        // Column 0 holds it as text, hence the conversion: compared as text, "9" would come after
        // "10".
        for (const auto& r : Util::catRecords(true)) no = std::max(no, std::atoi(r[0].c_str()));
        Util::closeCatRecord(no, percent);
    }
    // Builds a new layer on the records as they are now, so a test calls it again after adding a
    // visit. The recorder is emptied last, and pageTurns() counts from that moment.
    VisitHistoryLayer* open() {
        auto* scene = engine::Scene::create();
        layer_ = VisitHistoryLayer::create();
        scene->addChild(layer_, 0, 900);
        engine::Director::getInstance()->runWithScene(scene);
        stepFrames(1);
        audio().clear();
        return layer_;
    }
    // The cast to a reference throws if another kind of engine is installed, so a wrong setup
    // shows at once.
    static engine::NullAudioEngine& audio() { return dynamic_cast<engine::NullAudioEngine&>(engine::AudioEngine::get()); }
    int pageTurns() const {
        int n = 0;
        for (const auto& c : audio().calls()) n += c.file == "pageturn1.mp3";
        return n;
    }
    // A page has four places, tagged kName + 0 to kName + 3. An unused place has no name label, so
    // the labels found are the visits on the page.
    int lines() const {
        int n = 0;
        for (int i = 0; i < 4; ++i) n += layer_->getChildByTag(VisitHistoryLayer::kName + i) != nullptr;
        return n;
    }
    bool arrow(int menuTag) const { return layer_->getChildByTag(menuTag) != nullptr; }
    VisitHistoryLayer* layer_ = nullptr;
};

// With nothing to list there is still one page, not "1/0". Swipes in both directions leave it as
// it is and make no sound.
TEST_F(History, NoVisitsShowsAnEmptySinglePage) {
    open();
    EXPECT_EQ(text(layer_, VisitHistoryLayer::kPageLabel), "1/1");
    EXPECT_EQ(lines(), 0);
    EXPECT_FALSE(arrow(VisitHistoryLayer::kBackMenu));
    EXPECT_FALSE(arrow(VisitHistoryLayer::kForwardMenu));
    layer_->swipe(300, 100);
    layer_->swipe(100, 300);
    EXPECT_EQ(lines(), 0);
    EXPECT_EQ(text(layer_, VisitHistoryLayer::kPageLabel), "1/1");
    EXPECT_EQ(pageTurns(), 0);
}

// Checks both sides of the page limit: four visits fill one page without a forward arrow, the
// fifth opens a second page and pushes the oldest visit onto it.
TEST_F(History, PagesOfFourLatestFirst) {
    for (int k = 0; k < 4; ++k) departed(1, 100);
    open();
    EXPECT_EQ(text(layer_, VisitHistoryLayer::kPageLabel), "1/1");
    EXPECT_EQ(lines(), 4);
    EXPECT_FALSE(arrow(VisitHistoryLayer::kForwardMenu));

    departed(2, 100);  // the latest: first line of page 1
    open();
    EXPECT_EQ(text(layer_, VisitHistoryLayer::kPageLabel), "1/2");
    EXPECT_EQ(text(layer_, VisitHistoryLayer::kName), "小白");
    // Row 0 of the records is the latest departure, and its column 3 is the time the line shows.
    EXPECT_EQ(text(layer_, VisitHistoryLayer::kTime), Util::catRecords(false)[0][3]);
    EXPECT_FALSE(arrow(VisitHistoryLayer::kBackMenu));
    ASSERT_TRUE(arrow(VisitHistoryLayer::kForwardMenu));

    press(button(layer_, VisitHistoryLayer::kForwardMenu, VisitHistoryLayer::kForward));
    EXPECT_EQ(layer_->currentPage(), 2);
    EXPECT_EQ(text(layer_, VisitHistoryLayer::kPageLabel), "2/2");
    EXPECT_EQ(lines(), 1);
    // Page 2 holds the oldest visit, of kind 1. The name differs from the one on page 1, which
    // shows that the lines were really redrawn.
    EXPECT_EQ(text(layer_, VisitHistoryLayer::kName), "小橘");
    EXPECT_TRUE(arrow(VisitHistoryLayer::kBackMenu));
    EXPECT_FALSE(arrow(VisitHistoryLayer::kForwardMenu));
    EXPECT_EQ(pageTurns(), 1);

    // Past the last page: page 2 is redrawn, silently.
    layer_->swipe(300, 100);
    EXPECT_EQ(layer_->currentPage(), 2);
    EXPECT_EQ(lines(), 1);
    EXPECT_EQ(pageTurns(), 1);
    press(button(layer_, VisitHistoryLayer::kBackMenu, VisitHistoryLayer::kBack));
    EXPECT_EQ(layer_->currentPage(), 1);
    EXPECT_EQ(lines(), 4);
    EXPECT_EQ(pageTurns(), 2);
}

TEST_F(History, SwipesTurnOnlyBeyondAHundredPoints) {
    // Nine visits make pages of 4, 4 and 1, enough for a turn from the middle page in both
    // directions.
    for (int k = 0; k < 9; ++k) departed(1, 100);
    open();
    struct Case {
        double start, end;
        // The rows run in order on one layer, each starting from the page the last one left. 200
        // to 100 is exactly 100 and does not turn, 201 to 100 does. A long swipe on page 1
        // backwards or on page 3 forwards adds no sound.
        int page, turns;
    } cases[] = {{200, 100, 1, 0}, {100, 300, 1, 0}, {201, 100, 2, 1}, {100, 200, 2, 1},
                 {100, 201, 1, 2}, {301, 100, 2, 3},  {301, 100, 3, 4}, {301, 100, 3, 4}};
    for (const auto& c : cases) {
        layer_->swipe(c.start, c.end);
        EXPECT_EQ(layer_->currentPage(), c.page) << c.start << " → " << c.end;
        EXPECT_EQ(pageTurns(), c.turns) << c.start << " → " << c.end;
    }
    EXPECT_EQ(text(layer_, VisitHistoryLayer::kPageLabel), "3/3");
}

TEST_F(History, ALineShowsTheVisitAndWhatItEarned) {
    // This visit comes first and so stands on the second line, which is why its tags are read with
    // + 1.
    departed(9, 99);   // never collected: hidden name, nothing earned
    departed(19, 150);  // silver 230, gold 1
    open();
    EXPECT_EQ(text(layer_, VisitHistoryLayer::kName), "蓝影");
    EXPECT_EQ(text(layer_, VisitHistoryLayer::kPercent), "100%") << "satisfaction shows up to full; the koban show the rest";
    // 230 * 150 / 100 = 345 silver, and 1 * 150 / 100 = 1.5 gold, cut to 1. The full 150 counts
    // here although the line shows 100%.
    EXPECT_EQ(text(layer_, VisitHistoryLayer::kSilver), "345枚");
    EXPECT_EQ(text(layer_, VisitHistoryLayer::kGold), "1枚");
    EXPECT_EQ(text(layer_, VisitHistoryLayer::kName + 1), "？？？");
    EXPECT_EQ(text(layer_, VisitHistoryLayer::kPercent + 1), "99%");
    EXPECT_EQ(text(layer_, VisitHistoryLayer::kSilver + 1), "0枚");
    EXPECT_EQ(text(layer_, VisitHistoryLayer::kGold + 1), "0枚");
    auto* picture = dynamic_cast<engine::Sprite*>(layer_->getChildByTag(VisitHistoryLayer::kPicture + 1));
    ASSERT_NE(picture, nullptr) << "the real picture even when the name is hidden";
    EXPECT_NE(picture->getColor(), engine::Color3B::black());

    struct Case {
        int percent, money, earned;
    } cases[] = {{150, 30, 45}, {150, 1, 1}, {99, 1000, 0}, {100, 140, 140}, {101, 333, 336}, {133, 1, 1}};
    // Below 100 percent nothing is earned, whatever the amount. From there it is money * percent /
    // 100 without the fraction: 333 at 101 gives 336.33, so 336, and 1 at 133 stays 1.
    for (const auto& c : cases) EXPECT_EQ(VisitHistoryLayer::earned(c.percent, c.money), c.earned) << c.percent;
}

} // namespace
