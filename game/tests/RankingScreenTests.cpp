// The owner ranking and the per-kind ranking: paging, swipes, own rows,
// the requests they send and their failures.
#include <optional>

#include "MenuFixture.h"
#include "MenuLoopbackPeer.h"
#include "boot/ErrorLayer.h"
#include "boot/LoadingLayer.h"
#include "engine/AudioEngine.h"
#include "engine/HttpClient.h"
#include "online/Online.h"
#include "screens/KindRankingLayer.h"
#include "screens/OwnerRankingLayer.h"

namespace {

// The code of an error popup among parent's children (0: none) and its restart flag.
int errorCode(engine::Node* parent, int* flag = nullptr) {
    if (!parent) return 0;
    // The popup is recognised by its text: a code counts as shown when a direct child label reads
    // exactly like the first of that code's error texts. A popup with neither title is passed
    // over, so its result is 0, as if there were no popup.
    for (const auto& child : parent->getChildren()) {
        auto* popup = dynamic_cast<ErrorLayer*>(child.get());
        if (!popup) continue;
        for (int code : {100, 102}) {
            const std::string title = ErrorLayer::errorTexts(code)[0];
            for (const auto& n : popup->getChildren())
                if (auto* l = dynamic_cast<engine::Label*>(n.get()); l && l->getString() == title) {
                    // The flag is the tag of the first entry in menu 650. Without that menu, or
                    // with an empty one, the caller's value stays as it was, so callers should
                    // start from a value no button uses.
                    if (flag)
                        if (auto* menu = popup->getChildByTag(650); menu && !menu->getChildren().empty())
                            *flag = menu->getChildren().front()->getTag();
                    return code;
                }
        }
    }
    return 0;
}

// A missing node counts as not red, so a false result does not prove that the row exists.
bool isRed(engine::Node* n) { return n && n->getColor() == engine::Color3B(255, 0, 0); }

// Entry k gets score 90 - k and owner number 100 + k, except entry ownAt, which gets 7, the
// player's number set in SetUp. Since k starts at 1, the default 0 marks no entry. With owners(25,
// 22), entry 21 scores 69 and entry 22 is the player's.
online::OwnerRankingResult owners(int n, int ownAt = 0) {
    online::OwnerRankingResult r;
    r.outcome = online::Outcome::Ok;
    for (int k = 1; k <= n; ++k) r.entries.push_back({k == ownAt ? 7 : 100 + k, 90 - k, "owner" + std::to_string(k), k});
    return r;
}

// Here the score, 200 - k, comes first and the owner number second, the reverse of owners(). With
// kindEntries(15, 15), the last entry has 185 and belongs to the player.
online::KindRankingResult kindEntries(int n, int ownAt = 0) {
    online::KindRankingResult r;
    r.outcome = online::Outcome::Ok;
    for (int k = 1; k <= n; ++k) r.entries.push_back({200 - k, k == ownAt ? 7 : 100 + k, "owner" + std::to_string(k)});
    return r;
}

} // namespace

// The three lists hold ten, seven and four rows to a page. One row too many opens another page, as
// with 11 owners, 8 ranks or 5 kinds, and an empty list still has one page so that its label can
// read 1/1.
TEST(RankingPages, CountsRoundUpAndNeverFallBelowOne) {
    const std::pair<int, int> owner[] = {{0, 1}, {1, 1}, {10, 1}, {11, 2}, {25, 3}, {30, 3}};
    for (auto [n, pages] : owner) EXPECT_EQ(OwnerRankingLayer::pageCountFor(n), pages) << n;
    const std::pair<int, int> kind[] = {{0, 1}, {7, 1}, {8, 2}, {15, 3}};
    for (auto [n, pages] : kind) EXPECT_EQ(KindRankingLayer::rankPageCountFor(n), pages) << n;
    const std::pair<int, int> kinds[] = {{0, 1}, {3, 1}, {4, 1}, {5, 2}, {8, 2}, {9, 3}};
    for (auto [n, pages] : kinds) EXPECT_EQ(KindRankingLayer::kindPageCountFor(n), pages) << n;
}

class RankingScreen : public MenuFixture {
protected:
    void SetUp() override {
        MenuFixture::SetUp();
        addFrames({{"ranking01.png", {60, 24}}, {"ranking02.png", {60, 24}}, {"yajirushi3.png", {30, 30}},
                   {"popup002.png", {170, 112}}, {"buttonA_03.png", {72, 34}}});
        addCatFrames({1, 2, 3, 4, 5, 6});
        // The same 7 marks the player's row in owners() and kindEntries() and is expected as
        // ownerNo in the request bodies; change them together.
        keys::set(keys::ownerNo, 7);
        keys::set(keys::isSound, true);
        keys::flush();
        engine::AudioEngine::install(std::make_unique<engine::NullAudioEngine>());
        // Network replies are taken in by this poll, so a test has to keep the director running
        // until an answer arrives.
        engine::Director::getInstance()->setNetworkPoll([] { engine::HttpClient::getInstance().poll(); });
        // By default requests go to a closed port on this machine. A test that wants an answer
        // starts its own peer and calls useServer again before it opens the layer.
        useServer("http://127.0.0.1:" + std::to_string(LoopbackPeer::closedPort()) + "/");
        openYard();
    }
    void TearDown() override {
        online::shutdown();
        MenuFixture::TearDown();
    }
    static void useServer(const std::string& url) { online::configure({url, url, "", "k"}); }
    // Counts since SetUp, which installs a new recording engine for each test. The cast is by
    // reference, so any other audio engine would throw here instead of giving a count of 0.
    static int pageTurns() {
        int n = 0;
        for (const auto& c : dynamic_cast<engine::NullAudioEngine&>(engine::AudioEngine::get()).calls())
            n += c.what == "effect" && c.file == "pageturn1.mp3" ? 1 : 0;
        return n;
    }
    template <class T>
    T* put(T* layer) {
        // Only one ranking screen stays under this tag. Pointers to a layer from an earlier put
        // must not be used after this.
        yard_->removeChildByTag(GameLayer::kRankingScreen);
        yard_->addChild(layer, 989, GameLayer::kRankingScreen);
        return layer;
    }
    OwnerRankingLayer* ownerRanking(int mode, int n, int ownAt = 0) {
        auto* r = put(OwnerRankingLayer::create(mode));
        // The result is handed straight to the layer, so the paging tests need neither a server
        // nor the delay before the request.
        r->onRanking(owners(n, ownAt));
        return r;
    }
    // Kinds 1 … collected left with 100 % or more; kind 6 left with 99 %.
    static void collect(int kinds) {
        for (int k = 1; k <= 6; ++k) {
            // Kind 6 is added whatever the argument: collect(1) records kinds 1 and 6.
            if (k > kinds && k != 6) continue;
            Util::insertCatRecord(Util::nowText(), k, 0, 1, 10);
            int no = 0;
            // The number of the new record is found as the highest among the open ones. It is
            // compared as a number because, as text, "9" would come after "10". The record is
            // closed before the next kind is inserted.
            for (const auto& row : Util::catRecords(true)) no = std::max(no, std::atoi(row[0].c_str()));
            Util::closeCatRecord(no, k == 6 ? 99 : 100);
        }
    }
};

TEST_F(RankingScreen, OwnerRankingPagesTenRowsAndClampsSilently) {
    // 25 entries fill pages 1 to 10, 11 to 20 and 21 to 25, which puts the player's entry 22 on
    // the second row of page 3.
    auto* r = ownerRanking(1, 25, 22);
    EXPECT_EQ(text(r, OwnerRankingLayer::kPageLabel), "1/3");
    EXPECT_EQ(text(r, OwnerRankingLayer::kHeader), "招待过10只以上猫咪的主人");
    EXPECT_EQ(text(r, OwnerRankingLayer::kRankRow + 9), "第10名");
    EXPECT_EQ(r->getChildByTag(OwnerRankingLayer::kPrevMenu), nullptr);
    EXPECT_NE(r->getChildByTag(OwnerRankingLayer::kNextMenu), nullptr);
    EXPECT_NE(button(r, OwnerRankingLayer::kTypeMenu, OwnerRankingLayer::kTypeButton), nullptr);

    r->pageChange(false);
    EXPECT_EQ(r->page(), 1);
    EXPECT_EQ(pageTurns(), 0) << "no page before the first";
    // The button leads from page 1 to 2 and the direct call from 2 to 3; both ways play the sound,
    // hence two page turns.
    press(button(r, OwnerRankingLayer::kNextMenu, OwnerRankingLayer::kNext));
    r->pageChange(true);
    EXPECT_EQ(r->page(), 3);
    EXPECT_EQ(pageTurns(), 2);
    EXPECT_EQ(text(r, OwnerRankingLayer::kPageLabel), "3/3");
    EXPECT_EQ(text(r, OwnerRankingLayer::kRankRow), "第21名");
    // Row tags start again at 0 on every page, so row 0 is now entry 21, with 90 - 21 = 69.
    EXPECT_EQ(text(r, OwnerRankingLayer::kScoreRow), "【69%】");
    EXPECT_EQ(text(r, OwnerRankingLayer::kNameRow + 4), "owner25");
    EXPECT_EQ(r->getChildByTag(OwnerRankingLayer::kRankRow + 5), nullptr) << "page 3 holds entries 21 to 25";
    EXPECT_EQ(r->getChildByTag(OwnerRankingLayer::kNextMenu), nullptr);
    // A lookup by tag yields a single node and would not reveal rows left over from earlier pages,
    // so the nodes with this tag are counted.
    EXPECT_EQ(countTag(r, OwnerRankingLayer::kRankRow), 1) << "the old rows are gone";
    // The player's own row (entry 22) is red, the others black.
    for (int base : {OwnerRankingLayer::kRankRow, OwnerRankingLayer::kScoreRow, OwnerRankingLayer::kNameRow}) {
        EXPECT_TRUE(isRed(r->getChildByTag(base + 1))) << base;
        EXPECT_FALSE(isRed(r->getChildByTag(base))) << base;
    }
    r->pageChange(true);
    EXPECT_EQ(r->page(), 3);
    EXPECT_EQ(pageTurns(), 2) << "no page after the last";
}

TEST_F(RankingScreen, SwipeOfMoreThanOneHundredPointsTurnsThePage) {
    auto* r = ownerRanking(1, 25);
    // A positive distance is a swipe to the left and leads forward. The pages are cumulative, as
    // one layer takes all the swipes: exactly 100 either way leaves page 1, 101 leads to page 2
    // and -101 back to 1.
    const std::pair<float, int> swipes[] = {{100, 1}, {-100, 1}, {101, 2}, {-101, 1}, {150, 2}, {-150, 1}};
    for (auto [d, page] : swipes) {
        r->swipe(200, 200 - d);
        EXPECT_EQ(r->page(), page) << d;
    }
}

TEST_F(RankingScreen, EmptyAndCatCountRankings) {
    auto* empty = ownerRanking(1, 0);
    EXPECT_EQ(text(empty, OwnerRankingLayer::kPageLabel), "1/1");
    EXPECT_EQ(empty->getChildByTag(OwnerRankingLayer::kRankRow), nullptr);
    empty->swipe(300, 100);
    EXPECT_EQ(empty->getChildByTag(OwnerRankingLayer::kRankRow), nullptr);

    // Mode 3 counts cats, so the third entry's 90 - 3 = 87 is shown with the counter 只 instead of
    // a percent sign.
    auto* cats = ownerRanking(3, 3);
    EXPECT_EQ(cats->getChildByTag(OwnerRankingLayer::kHeader), nullptr) << "the header belongs to mode 1";
    EXPECT_EQ(text(cats, OwnerRankingLayer::kScoreRow + 2), "【87只】");
}

TEST_F(RankingScreen, OwnerRankingAsksItsModesPageAndTheTypeButtonAsksTheOtherType) {
    LoopbackPeer peer([](const std::string& path) -> std::optional<std::string> {
        // The reply starts with the number of entries, followed by four fields for each: owner
        // number, score, name and rank. The first entry has number 7 and must therefore turn red.
        if (path == "ranking_3.php") return std::string("2,7,30,Mika,1,9,20,Nora,2");
        return std::string("0");
    });
    useServer(peer.url());
    auto* r = dynamic_cast<OwnerRankingLayer*>(put(OwnerRankingLayer::createFor(2065)));
    ASSERT_NE(r, nullptr);
    EXPECT_NE(r->getChildByTag(OwnerRankingLayer::kLoading), nullptr);
    seconds(0.4);
    EXPECT_EQ(peer.requests(), 0) << "sent 0.5 s after opening";
    ASSERT_TRUE(framesUntil([&] { return r->entries().size() == 2; }));
    EXPECT_EQ(r->getChildByTag(OwnerRankingLayer::kLoading), nullptr);
    EXPECT_EQ(peer.requests("ranking_3.php"), 1);
    EXPECT_NE(peer.lastBody().find("type=1&ownerNo=7"), std::string::npos) << peer.lastBody();
    EXPECT_TRUE(isRed(r->getChildByTag(OwnerRankingLayer::kNameRow)));

    press(button(r, OwnerRankingLayer::kTypeMenu, OwnerRankingLayer::kTypeButton));
    EXPECT_EQ(r->typeFlag(), 1);
    EXPECT_EQ(r->getChildByTag(OwnerRankingLayer::kPageLabel), nullptr);
    EXPECT_EQ(r->getChildByTag(OwnerRankingLayer::kRankRow), nullptr);
    // If this tap were taken, the type would flip back to 0 and a third request would go out; the
    // checks below rule out both.
    r->pushRankTypeBtn(nullptr);  // a second tap while the request is on its way
    // The first reply also had two entries, so this only waits because switching the type empties
    // the list. With the old entries still there it would end at once, before the second request
    // is counted.
    ASSERT_TRUE(framesUntil([&] { return r->entries().size() == 2; }));
    EXPECT_EQ(peer.requests("ranking_3.php"), 2);
    EXPECT_EQ(peer.requests(), 2);
    EXPECT_NE(peer.lastBody().find("type=2&ownerNo=7"), std::string::npos) << peer.lastBody();
    EXPECT_EQ(r->typeFlag(), 1);
    EXPECT_NE(button(r, OwnerRankingLayer::kTypeMenu, OwnerRankingLayer::kTypeButton), nullptr);
}

TEST_F(RankingScreen, FailedRepliesShowTheirCodeWithoutRestartAndLeaveTheLayerEmpty) {
    // A reply of -9999 must lead to code 102, and a peer that gives no reply at all to code 100.
    struct Case {
        std::optional<std::string> reply;
        int code;
    } cases[] = {{std::string("-9999"), 102}, {std::nullopt, 100}};
    for (const auto& c : cases) {
        LoopbackPeer peer([&](const std::string&) { return c.reply; });
        useServer(peer.url());
        for (int which : {2063, 2064}) {
            engine::Node* layer = put(OwnerRankingLayer::createFor(which));
            // The kind ranking sends its request only once a kind is chosen, so the owner layer
            // just put is replaced and the button of kind 1, the one kind collected in full, is
            // pressed.
            if (which == 2064) {
                collect(1);
                auto* kinds = put(KindRankingLayer::create());
                layer = kinds;
                press(button(kinds, KindRankingLayer::kKindMenu, KindRankingLayer::kKindButton + 1));
            }
            // Starting at -1 tells a popup without a button, which leaves the value alone, from
            // one whose button carries 0.
            int flag = -1;
            ASSERT_TRUE(framesUntil([&] { return errorCode(layer, &flag) != 0; })) << which;
            EXPECT_EQ(errorCode(layer), c.code) << which;
            EXPECT_EQ(flag, 0) << "no restart";
            EXPECT_EQ(layer->getChildByTag(OwnerRankingLayer::kLoading), nullptr) << which;
            EXPECT_EQ(layer->getChildByTag(which == 2064 ? KindRankingLayer::kPrev2Menu : OwnerRankingLayer::kRankRow),
                      nullptr);
        }
    }
}

TEST_F(RankingScreen, KindListShowsCollectedKindsFourToAPage) {
    collect(5);
    auto* t = put(KindRankingLayer::create());
    EXPECT_EQ(t->collected(), (std::vector<int>{1, 2, 3, 4, 5})) << "kind 6 never reached 100 %";
    EXPECT_EQ(text(t, KindRankingLayer::kPageLabel), "1/2");
    // Menus are tagged by their row on the page, buttons by the number of their kind. On page 2,
    // kind 5 therefore sits in menu 0 under button tag 5.
    for (int r = 0; r < 4; ++r) EXPECT_NE(button(t, KindRankingLayer::kKindMenu + r, KindRankingLayer::kKindButton + r + 1), nullptr);
    EXPECT_EQ(text(t, KindRankingLayer::kKindName), Util::catalogueKind(1)[0]);
    EXPECT_EQ(t->getChildByTag(KindRankingLayer::kPrevMenu), nullptr);
    t->swipe(300, 150);
    EXPECT_EQ(t->kindPage(), 2);
    EXPECT_EQ(text(t, KindRankingLayer::kPageLabel), "2/2");
    EXPECT_NE(button(t, KindRankingLayer::kKindMenu, KindRankingLayer::kKindButton + 5), nullptr);
    EXPECT_EQ(t->getChildByTag(KindRankingLayer::kKindMenu + 1), nullptr);
    EXPECT_EQ(t->getChildByTag(KindRankingLayer::kNextMenu), nullptr);
    EXPECT_NE(t->getChildByTag(KindRankingLayer::kPrevMenu), nullptr);
    EXPECT_EQ(pageTurns(), 1);
}

TEST_F(RankingScreen, NoCollectedKindShowsAnEmptyList) {
    auto* t = put(KindRankingLayer::create());
    EXPECT_EQ(text(t, KindRankingLayer::kPageLabel), "1/1");
    EXPECT_EQ(t->getChildByTag(KindRankingLayer::kKindMenu), nullptr);
    t->swipe(300, 100);
    EXPECT_EQ(t->getChildByTag(KindRankingLayer::kKindMenu), nullptr);
}

TEST_F(RankingScreen, KindRankingPopupAsksForTheKindAndPagesSevenRows) {
    LoopbackPeer peer(LoopbackPeer::always("0"));
    useServer(peer.url());
    collect(5);
    auto* t = put(KindRankingLayer::create());
    press(button(t, KindRankingLayer::kKindMenu + 2, KindRankingLayer::kKindButton + 3));
    // Kind 2 is tapped while the ranking of kind 3 is opening. The kind must stay 3, with one
    // popup and one request.
    t->pushKindBtn(button(t, KindRankingLayer::kKindMenu + 1, KindRankingLayer::kKindButton + 2));  // a second tap
    ASSERT_TRUE(t->rankingOpen());
    EXPECT_EQ(t->kind(), 3);
    EXPECT_EQ(countTag(t, KindRankingLayer::kPopup), 1);
    // The list is hidden rather than removed, and closing the popup shows it again.
    EXPECT_FALSE(t->getChildByTag(KindRankingLayer::kKindMenu)->isVisible());
    EXPECT_FALSE(t->getChildByTag(KindRankingLayer::kNextMenu)->isVisible());
    // The peer's own answer must be dealt with before the fifteen entries are handed in below, or
    // it could arrive later and replace them.
    ASSERT_TRUE(framesUntil([&] { return peer.requests("ranking_2.php") == 1 && !t->getChildByTag(KindRankingLayer::kLoading); }));
    EXPECT_NE(peer.lastBody().find("type=3&ownerNo=7"), std::string::npos) << peer.lastBody();

    t->onRanking(kindEntries(15, 15));
    auto* popup = t->getChildByTag(KindRankingLayer::kPopup);
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(text(popup, KindRankingLayer::kPopupLabel), "1/3");
    EXPECT_EQ(text(popup, KindRankingLayer::kRankRow + 6), "第7名");
    t->swipe(100, 250);  // a swipe to the right: no page before the first
    EXPECT_EQ(t->rankPage(), 1);
    // The swipe leads from page 1 to 2 and the button from 2 to 3, where entry 15 stands alone
    // after 1 to 7 and 8 to 14.
    t->swipe(300, 150);
    press(button(t, KindRankingLayer::kNext2Menu, KindRankingLayer::kNext2));
    EXPECT_EQ(t->rankPage(), 3);
    EXPECT_EQ(t->kindPage(), 1) << "swipes page the ranking while it is open";
    EXPECT_EQ(text(popup, KindRankingLayer::kPopupLabel), "3/3");
    EXPECT_EQ(text(popup, KindRankingLayer::kRankRow), "第15名");
    EXPECT_EQ(text(popup, KindRankingLayer::kScoreRow), "【185%】");
    EXPECT_TRUE(isRed(popup->getChildByTag(KindRankingLayer::kNameRow)));
    EXPECT_EQ(popup->getChildByTag(KindRankingLayer::kRankRow + 1), nullptr) << "entry 15 alone";
    EXPECT_EQ(t->getChildByTag(KindRankingLayer::kNext2Menu), nullptr);
    EXPECT_NE(t->getChildByTag(KindRankingLayer::kPrev2Menu), nullptr);

    t->closePopup(nullptr);
    stepFrames(1);
    EXPECT_FALSE(t->rankingOpen());
    // The arrows of the ranking hang on the layer, not on the popup, so they have to go separately
    // when it closes.
    for (int tag : {KindRankingLayer::kPopup, KindRankingLayer::kPrev2Menu, KindRankingLayer::kNext2Menu})
        EXPECT_EQ(t->getChildByTag(tag), nullptr) << tag;
    EXPECT_TRUE(t->getChildByTag(KindRankingLayer::kKindMenu)->isVisible());
    // The same swipe that paged the ranking before now pages the list of kinds, from 1 to 2.
    t->swipe(300, 150);
    EXPECT_EQ(t->kindPage(), 2);
}
