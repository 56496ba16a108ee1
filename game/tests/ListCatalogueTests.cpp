// The cat catalogue over a real yard: page bonuses paid once, the detail
// popups and their "new" marks, the view cycle with the monthly event cats
// and the limited items, swipes, and sharing a limited item.
#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include "MenuFixture.h"
#include "QuietPlatform.h"
#include "engine/FileUtils.h"
#include "engine/GameClock.h"
#include "platform/PlatformBridge.h"
#include "screens/ListLayer.h"

namespace {

// Stands in for the phone: a share is kept as one "text|network|path" string, so a test can
// compare all three arguments at once.
class Device : public QuietPlatform {
public:
    std::vector<std::string> shared;
    std::string deviceId() override { return "list-device"; }
    bool saveToGallery(const std::string&) override { return true; }
    void shareToNetwork(const std::string& t, const std::string& n, const std::string& p) override {
        shared.push_back(t + "|" + n + "|" + p);
    }
};

// Opens the catalogue through the menu bar of a real yard and reads its tiles, labels and popups
// by tag. Progress is set up in the database and keys before open(), because the catalogue draws
// from them when it is built; a later change is checked by opening it again.
class Catalogue : public MenuFixture {
protected:
    void SetUp() override {
        MenuFixture::SetUp();
        // Picture sizes by name; the layer is laid out from these instead of real artwork.
        std::map<std::string, std::pair<int, int>> f{
            {"list01.png", {300, 420}},    {"list02.png", {90, 90}},     {"list03.png", {90, 90}},
            {"list05.png", {10, 10}},      {"list06.png", {10, 10}},     {"list07.png", {60, 30}},
            {"list08.png", {200, 40}},     {"list09.png", {200, 40}},    {"list10.png", {200, 40}},
            {"new.png", {30, 16}},         {"sankaku02.png", {20, 24}},  {"complete01.png", {180, 30}},
            {"complete02.png", {120, 60}}, {"complete03.png", {120, 60}}, {"buttonA_03.png", {72, 34}},
            {"itemC_501.png", {56, 56}},   {"itemC_502.png", {90, 44}},  {"itemC_503.png", {70, 70}},
        };
        for (int k = 0; k <= 8; ++k) f[name("foodicon%02d.png", k)] = {28, 28};
        for (int i = 1; i <= 5; ++i) f[name("sns_icon%d.png", i)] = {38, 38};
        addFrames(f);
        std::vector<int> kinds;
        // Sixty regular cats at four to a page give the fifteen pages the tests expect; 501 to 503
        // are the event cats.
        for (int k = 1; k <= 60; ++k) kinds.push_back(k);
        for (int k = 501; k <= 503; ++k) kinds.push_back(k);
        addCatFrames(kinds);
    }

    // A departed cat of the kind with the given result.
    static void departed(int kind, int percent) {
        Util::insertCatRecord(Util::nowText(), kind, 0, 1, 0);
        // The insert is not asked for a number, so the new record is found as the one with the
        // highest number. This lets a test add several visits of one kind.
        int no = 0;
        for (const auto& r : Util::catRecords(true)) no = std::max(no, std::atoi(r[0].c_str()));
        Util::closeCatRecord(no, percent);
    }
    // Sets the game clock to noon local time, well away from the change of day. The struct counts
    // years from 1900 and months from 0, and -1 leaves daylight saving to mktime.
    static void clockAt(int year, int month, int day) {
        std::tm t{};
        t.tm_year = year - 1900;
        t.tm_mon = month - 1;
        t.tm_mday = day;
        t.tm_hour = 12;
        t.tm_isdst = -1;
        engine::GameClock::instance().set(static_cast<double>(std::mktime(&t)));
    }

    // The catalogue as the menu bar opens it.
    ListLayer* open() {
        // Opens the yard only once, but always builds a new catalogue: the old layer is removed
        // and a frame stepped before the menu press. A pointer from an earlier open() must not be
        // used afterwards.
        if (!yard_) openYard();
        yard_->removeChildByTag(GameLayer::kCatalogue);
        stepFrames(1);
        pressMenu(GameLayer::kMenuCatalogue);
        return list();
    }
    ListLayer* list() const { return yard_->getChildByTag<ListLayer>(GameLayer::kCatalogue); }
    engine::Node* book() const { return list()->getChildByTag(ListLayer::kBook); }
    engine::Node* popup() const { return list()->getChildByTag(ListLayer::kPopup); }
    // Menu and button tags are both offset by the cat or item number, so cat 5 is found under 5 +
    // kMenu and 5 + kButton.
    engine::MenuItem* tile(int c) const { return button(book(), c + ListLayer::kMenu, c + ListLayer::kButton); }
    // Calls one of the layer's tab handlers and waits for the turn to finish. Without the wait, a
    // following flip would come while this one is running and be ignored.
    void flipTo(void (ListLayer::*change)(engine::Ref*)) {
        (list()->*change)(nullptr);
        seconds(0.5);
    }
};

TEST_F(Catalogue, AFullPageOfMetCatsPaysFiveGoldOnce) {
    keys::set(keys::goldCoin, 10);
    keys::set(keys::silverCoin, 70);
    keys::flush();
    // Three of the four cats on page 1 succeed, so the page is one short and the gold must stay at
    // 10.
    for (int c : {1, 2, 3}) departed(c, 120);
    departed(4, 99);  // below 100 %: not met
    auto* l = open();
    ASSERT_NE(l, nullptr);
    EXPECT_EQ(popup(), nullptr);
    EXPECT_FALSE(tile(4)->isEnabled());
    EXPECT_TRUE(tile(3)->isEnabled());
    EXPECT_EQ(keys::get(keys::goldCoin), 10);

    // A second visit of kind 4 reaches 100 %, which is enough; the earlier 99 % visit does no
    // harm.
    departed(4, 100);
    open();
    ASSERT_NE(popup(), nullptr) << "the fourth success pays on the next view";
    // 10 + 5 gold, with silver untouched. The page key set here is what stops a second payment.
    EXPECT_EQ(keys::get(keys::goldCoin), 15);
    EXPECT_EQ(keys::get(keys::silverCoin), 70);
    EXPECT_TRUE(keys::get(keys::page, 1));
    list()->closePopup(nullptr);
    EXPECT_EQ(popup(), nullptr);
    EXPECT_FALSE(list()->popupOpen());

    // Back to page 1 by turning pages, then a fresh catalogue: nothing more.
    list()->pageChange(true);
    list()->pageChange(false);
    EXPECT_EQ(popup(), nullptr);
    // A new layer remembers nothing of the last one, so only the stored page key can keep the gold
    // at 15.
    open();
    EXPECT_EQ(popup(), nullptr);
    EXPECT_EQ(keys::get(keys::goldCoin), 15);
    EXPECT_TRUE(keys::get(keys::page, 1));
}

TEST_F(Catalogue, CatPopupShowsTheKindAndClearsItsNewMarkForGood) {
    departed(5, 100);   // 狸花: eats anything, play 0
    departed(8, 150);   // 蓝胖胖: foods "1 3", play -1
    departed(8, 50);
    open();
    // Page 2 holds cats 5 to 8, the two that have visited and two that have not.
    list()->pageChange(true);  // cats 5 … 8
    ASSERT_NE(book()->getChildByTag(5 + ListLayer::kNewMark), nullptr);
    EXPECT_EQ(book()->getChildByTag(6 + ListLayer::kNewMark), nullptr) << "unmet cats carry no mark";
    auto* unmet = dynamic_cast<engine::Sprite*>(book()->getChildByTag(6));
    ASSERT_NE(unmet, nullptr);
    // An unmet cat is drawn as a black, half-clear shape. Regular cats use opacity 130, event cats
    // 70.
    EXPECT_EQ(unmet->getOpacity(), 130);
    EXPECT_EQ(unmet->getColor(), engine::Color3B::black());
    press(tile(5));
    ASSERT_NE(popup(), nullptr);
    EXPECT_EQ(text(popup(), 1150), "狸花");
    EXPECT_EQ(text(popup(), 1151), "最常见的虎斑猫");
    EXPECT_EQ(text(popup(), 1153), "身体结实很健康");
    EXPECT_EQ(text(popup(), 1159), "什么都吃");
    EXPECT_EQ(text(popup(), 1160), "普通");
    EXPECT_EQ(text(popup(), 1161), "3小时");
    EXPECT_EQ(text(popup(), 1158), "招待成功：1次");
    // Opening the popup removes the mark from the page at once and sets the kind's viewed key,
    // which later catalogues go by.
    EXPECT_EQ(book()->getChildByTag(5 + ListLayer::kNewMark), nullptr);
    EXPECT_TRUE(keys::get(keys::kindViewed, 5));

    press(tile(8));  // a popup is open: nothing
    EXPECT_EQ(text(popup(), 1150), "狸花");
    // The ignored press must not count as a viewing either, or cat 8 would lose its mark unseen.
    EXPECT_FALSE(keys::get(keys::kindViewed, 8));
    press(button(popup(), 1050, 1060));
    EXPECT_EQ(popup(), nullptr);

    press(tile(8));
    EXPECT_EQ(text(popup(), 1160), "讨厌");
    EXPECT_EQ(text(popup(), 1158), "招待成功：1次") << "the visit at 50 % does not count";
    // Label 1159 carries the words for a cat that eats anything; a cat with listed foods gets
    // icons instead, one each for foods 1 and 3.
    EXPECT_EQ(text(popup(), 1159), "<none>");
    EXPECT_EQ(countTag(popup(), 8), 3) << "the picture and two food icons";

    // A rebuilt catalogue shows that the marks stay away because of the stored keys, not just
    // because the sprites were removed.
    open();
    list()->pageChange(true);
    EXPECT_EQ(book()->getChildByTag(5 + ListLayer::kNewMark), nullptr);
    EXPECT_EQ(book()->getChildByTag(8 + ListLayer::kNewMark), nullptr);
}

// The cases run on one layer, each starting from the page the last one left. A move of exactly 100
// does nothing; 201 to 100 is 101 leftwards and goes to page 2, and 100 to 201 comes back. The
// final swipe, backwards on page 1, stays there.
TEST_F(Catalogue, SwipesTurnRegularPagesOnlyBeyondAHundredPoints) {
    auto* l = open();
    struct Case {
        double start, end;
        int page;
    } cases[] = {{200, 100, 1}, {201, 100, 2}, {100, 200, 2}, {100, 201, 1}, {100, 300, 1}};
    for (const auto& c : cases) {
        l->swipe(c.start, c.end);
        EXPECT_EQ(l->regularPage(), c.page) << c.start << " → " << c.end;
    }
    EXPECT_EQ(text(book(), ListLayer::kPageLabel), "1/15");
    EXPECT_EQ(book()->getChildByTag(ListLayer::kLeftArrowMenu), nullptr);
    // Fourteen turns reach page 15 from page 1; the other two must be ignored.
    for (int i = 0; i < 16; ++i) l->pageChange(true);
    EXPECT_EQ(l->regularPage(), 15);
    EXPECT_EQ(text(book(), ListLayer::kPageLabel), "15/15");
    EXPECT_EQ(book()->getChildByTag(ListLayer::kRightArrowMenu), nullptr);
    EXPECT_NE(book()->getChildByTag(60), nullptr);
}

// Release goes by calendar month, not by days passed: 31 January 2016 still shows two cats, the
// next day three.
TEST_F(Catalogue, EventCatsAreReleasedMonthByMonth) {
    struct Case {
        int y, m, d;
        std::vector<int> shown;
    } cases[] = {{2015, 12, 31, {501}}, {2016, 1, 1, {501, 502}}, {2016, 1, 31, {501, 502}},
                 {2016, 2, 1, {501, 502, 503}}, {2026, 7, 1, {501, 502, 503}}};
    for (const auto& c : cases) {
        // The date must be set before open(), so that the new catalogue is built under it.
        clockAt(c.y, c.m, c.d);
        open();
        flipTo(&ListLayer::flipToEventCats);
        std::vector<int> shown;
        // Looks one number past the last cat, so a fourth one turning up in 2026 would fail the
        // test.
        for (int k = 501; k <= 504; ++k)
            if (book()->getChildByTag(k)) shown.push_back(k);
        EXPECT_EQ(shown, c.shown) << c.y << "-" << c.m << "-" << c.d;
    }
}

TEST_F(Catalogue, TheTabCyclesEventLimitedAndBackToTheRegularPage) {
    departed(501, 100);
    // Owning item 501 is what unlocks its tile in the limited view; 502 is not owned and shows
    // question marks on a disabled tile.
    Util::addPlacedItem(501, 0, 0);
    auto* l = open();
    // Leaves page 1 so that the end of the cycle can show the regular page was remembered.
    l->pageChange(true);
    flipTo(&ListLayer::flipToEventCats);
    EXPECT_TRUE(l->offRegular());
    EXPECT_EQ(text(book(), ListLayer::kPageLabel), "1/1");
    EXPECT_EQ(book()->getChildByTag(5), nullptr) << "the regular tiles are gone";
    EXPECT_TRUE(tile(501)->isEnabled());
    auto* unmet = dynamic_cast<engine::Sprite*>(book()->getChildByTag(502));
    ASSERT_NE(unmet, nullptr);
    EXPECT_EQ(unmet->getOpacity(), 70);
    // Both swipes cover 200 points, enough to turn a regular page.
    l->swipe(300, 100);
    l->swipe(100, 300);
    EXPECT_EQ(l->regularPage(), 2);
    EXPECT_NE(book()->getChildByTag(501), nullptr) << "swipes leave the event view alone";
    press(tile(501));
    EXPECT_EQ(text(popup(), 1150), "雪球");
    l->closePopup(nullptr);

    flipTo(&ListLayer::flipToLimitedItems);
    EXPECT_EQ(text(book(), ListLayer::kPageLabel), "1/1");
    EXPECT_EQ(text(book(), 501 + ListLayer::kItemName), "舞狮玩偶");
    EXPECT_EQ(text(book(), 502 + ListLayer::kItemName), " ？？？？？？");
    EXPECT_FALSE(tile(502)->isEnabled());
    ASSERT_NE(book()->getChildByTag(501 + ListLayer::kNewMark), nullptr);
    press(tile(501));
    EXPECT_EQ(book()->getChildByTag(501 + ListLayer::kNewMark), nullptr);
    // Items have viewed keys of their own, apart from those of cats, although cat 501 and item 501
    // share a number.
    EXPECT_TRUE(keys::get(keys::itemViewed, 501));
    EXPECT_EQ(text(popup(), 1152), "招待雪球3次的礼物\n嘴巴会一张一合");
    EXPECT_NE(popup()->getChildByTag(ListLayer::kShareMenu), nullptr);
    l->closePopup(nullptr);

    flipTo(&ListLayer::flipToCats);
    EXPECT_FALSE(l->offRegular());
    EXPECT_EQ(text(book(), ListLayer::kPageLabel), "2/15");
    EXPECT_NE(book()->getChildByTag(5), nullptr);
    EXPECT_EQ(book()->getChildByTag(501 + ListLayer::kItemName), nullptr);
    // One star node for each of the four tiles; leftovers from the event or limited view would
    // raise the count.
    EXPECT_EQ(countTag(book(), ListLayer::kStar + 1), 4) << "no stars left over from other views";
    EXPECT_FLOAT_EQ(book()->getScaleX(), 1);
}

// The second call arrives while the first flip is still running. If it were accepted, the view
// would be filled twice, and the tab menu and tile 501 would each be counted two times.
TEST_F(Catalogue, ADoubleTapOnTheTabFlipsOnce) {
    auto* l = open();
    l->flipToEventCats(nullptr);
    l->flipToEventCats(nullptr);
    seconds(1);
    EXPECT_NE(book()->getChildByTag(501), nullptr);
    EXPECT_EQ(countTag(book(), ListLayer::kTabMenu), 1);
    EXPECT_EQ(countTag(book(), 501), 1);
}

TEST_F(Catalogue, SharingALimitedItemHandsTheScreenshotToTheNetwork) {
    EXPECT_EQ(ListLayer::shareMessage(30021), "冬季限定道具到手啦！\n");
    EXPECT_EQ(ListLayer::shareMessage(30022), "冬季限定道具到手啦！\n #Quillbrook\n");
    EXPECT_EQ(ListLayer::shareMessage(30024), "冬季限定道具到手啦！\n");
    // The last pair is a tag that belongs to no share button: it falls back to code 1, the same as
    // 30022.
    const std::pair<int, int> codes[] = {{30021, 2}, {30022, 1}, {30023, 3}, {30024, 4}, {1, 1}};
    for (const auto& [tag, code] : codes) EXPECT_EQ(ListLayer::shareNetworkCode(tag), code) << tag;

    // The test keeps its own shared pointer, so the recorded shares can still be read after the
    // bridge is reset.
    auto device = std::make_shared<Device>();
    PlatformBridge::install(device);
    Util::addPlacedItem(501, 0, 0);
    auto* l = open();
    // The limited items are reached by way of the event cats, the order in which the tab cycles.
    flipTo(&ListLayer::flipToEventCats);
    flipTo(&ListLayer::flipToLimitedItems);
    press(tile(501));
    auto* share = popup()->getChildByTag(ListLayer::kShareMenu);
    ASSERT_NE(share, nullptr);
    press(dynamic_cast<engine::MenuItem*>(share->getChildByTag(30022)));
    // The share does not arrive within the button press, so frames are run until the device has
    // recorded one.
    const bool sent = framesUntil([&] { return !device->shared.empty(); });
    // Uninstalled before the assertion, because a failing ASSERT leaves the test at once and later
    // tests would still have this device.
    PlatformBridge::install(nullptr);
    ASSERT_TRUE(sent);
    const std::string path = engine::FileUtils::getInstance().getWritablePath() + "lanternken.png";
    EXPECT_EQ(device->shared[0], "冬季限定道具到手啦！\n #Quillbrook\n|twitter|" + path);
    EXPECT_EQ(l->shareType(), 30022);
}

// Sizes are picked on both sides of a border: at 40 high, a width of 130 gives 0.5 and 129 gives
// 0.7. The scale does not simply grow as pictures shrink: 60 × 40 gets 0.9, but 59 × 40 only 0.8.
TEST(CatalogueRules, LimitedTilePicturesScaleByShape) {
    struct Case {
        float w, h, scale;
    } cases[] = {{130, 40, 0.5f}, {129, 40, 0.7f}, {100, 40, 0.7f}, {99, 40, 0.8f}, {60, 40, 0.9f},
                 {59, 40, 0.8f},  {40, 151, 0.3f}, {40, 150, 0.44f}, {40, 120, 0.6f}, {40, 100, 0.6f},
                 {40, 99, 0.7f},  {40, 79, 0.8f},  {40, 60, 0.9f},   {56, 56, 0.8f}};
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ(ListLayer::limitedItemPictureScale(c.w, c.h), c.scale) << c.w << "×" << c.h;
    bool raised = false;
    // The name breaks before its bracket, and the flag reports that it now has two lines.
    EXPECT_EQ(ListLayer::limitedItemTileName("一二三四五(六七八九)", &raised), "一二三四五\n(六七八九)");
    EXPECT_TRUE(raised);
    // The flag is still true from the call before, so this also checks that a one-line name sets
    // it back to false.
    EXPECT_EQ(ListLayer::limitedItemTileName("舞狮玩偶", &raised), "舞狮玩偶");
    EXPECT_FALSE(raised);
}

} // namespace
