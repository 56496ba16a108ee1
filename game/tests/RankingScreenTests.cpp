// The owner ranking and the per-kind ranking: paging, swipes, own rows,
// the requests they send and their failures.
#include <optional>

#include "LoadingLayer.h"
#include "MenuFixture.h"
#include "MenuLoopbackPeer.h"
#include "MyErrorLayer.h"
#include "Online.h"
#include "RankingLayer.h"
#include "TypeRankingLayer.h"
#include "engine/AudioEngine.h"
#include "engine/HttpClient.h"

namespace {

// The code of an error popup among parent's children (0: none) and its restart flag.
int errorCode(engine::Node* parent, int* flag = nullptr) {
    if (!parent) return 0;
    for (const auto& child : parent->getChildren()) {
        auto* popup = dynamic_cast<MyErrorLayer*>(child.get());
        if (!popup) continue;
        for (int code : {100, 102}) {
            const std::string title = MyErrorLayer::ReErrorArr(code)[0];
            for (const auto& n : popup->getChildren())
                if (auto* l = dynamic_cast<engine::Label*>(n.get()); l && l->getString() == title) {
                    if (flag)
                        if (auto* menu = popup->getChildByTag(650); menu && !menu->getChildren().empty())
                            *flag = menu->getChildren().front()->getTag();
                    return code;
                }
        }
    }
    return 0;
}

bool isRed(engine::Node* n) { return n && n->getColor() == engine::Color3B(255, 0, 0); }

online::OwnerRankingResult owners(int n, int ownAt = 0) {
    online::OwnerRankingResult r;
    r.outcome = online::Outcome::Ok;
    for (int k = 1; k <= n; ++k) r.entries.push_back({k == ownAt ? 7 : 100 + k, 90 - k, "owner" + std::to_string(k), k});
    return r;
}

online::KindRankingResult kindEntries(int n, int ownAt = 0) {
    online::KindRankingResult r;
    r.outcome = online::Outcome::Ok;
    for (int k = 1; k <= n; ++k) r.entries.push_back({200 - k, k == ownAt ? 7 : 100 + k, "owner" + std::to_string(k)});
    return r;
}

} // namespace

TEST(RankingPages, CountsRoundUpAndNeverFallBelowOne) {
    const std::pair<int, int> owner[] = {{0, 1}, {1, 1}, {10, 1}, {11, 2}, {25, 3}, {30, 3}};
    for (auto [n, pages] : owner) EXPECT_EQ(RankingLayer::pageCountFor(n), pages) << n;
    const std::pair<int, int> kind[] = {{0, 1}, {7, 1}, {8, 2}, {15, 3}};
    for (auto [n, pages] : kind) EXPECT_EQ(TypeRankingLayer::rankPageCountFor(n), pages) << n;
    const std::pair<int, int> kinds[] = {{0, 1}, {3, 1}, {4, 1}, {5, 2}, {8, 2}, {9, 3}};
    for (auto [n, pages] : kinds) EXPECT_EQ(TypeRankingLayer::kindPageCountFor(n), pages) << n;
}

class RankingScreen : public MenuFixture {
protected:
    void SetUp() override {
        MenuFixture::SetUp();
        addFrames({{"ranking01.png", {60, 24}}, {"ranking02.png", {60, 24}}, {"yajirushi3.png", {30, 30}},
                   {"popup002.png", {170, 112}}, {"buttonA_03.png", {72, 34}}});
        addCatFrames({1, 2, 3, 4, 5, 6});
        keys::set(keys::ownerNo, 7);
        keys::set(keys::isSound, true);
        keys::flush();
        engine::AudioEngine::install(std::make_unique<engine::NullAudioEngine>());
        engine::Director::getInstance()->setNetworkPoll([] { engine::HttpClient::getInstance().poll(); });
        useServer("http://127.0.0.1:" + std::to_string(LoopbackPeer::closedPort()) + "/");
        openYard();
    }
    void TearDown() override {
        online::shutdown();
        MenuFixture::TearDown();
    }
    static void useServer(const std::string& url) { online::configure({url, url, "", "k"}); }
    static int pageTurns() {
        int n = 0;
        for (const auto& c : dynamic_cast<engine::NullAudioEngine&>(engine::AudioEngine::get()).calls())
            n += c.what == "effect" && c.file == "pageturn1.mp3" ? 1 : 0;
        return n;
    }
    template <class T>
    T* put(T* layer) {
        yard_->removeChildByTag(GameLayer::kRankingScreen);
        yard_->addChild(layer, 989, GameLayer::kRankingScreen);
        return layer;
    }
    RankingLayer* ownerRanking(int mode, int n, int ownAt = 0) {
        auto* r = put(RankingLayer::create(mode));
        r->onRanking(owners(n, ownAt));
        return r;
    }
    // Kinds 1 … collected left with 100 % or more; kind 6 left with 99 %.
    static void collect(int kinds) {
        for (int k = 1; k <= 6; ++k) {
            if (k > kinds && k != 6) continue;
            Util::regData(Util::nowDateStr(), k, 0, 1, 10);
            int no = 0;
            for (const auto& row : Util::getAllCatData(true)) no = std::max(no, std::atoi(row[0].c_str()));
            Util::catBye2(no, k == 6 ? 99 : 100);
        }
    }
};

TEST_F(RankingScreen, OwnerRankingPagesTenRowsAndClampsSilently) {
    auto* r = ownerRanking(1, 25, 22);
    EXPECT_EQ(text(r, RankingLayer::kPageLabel), "1/3");
    EXPECT_EQ(text(r, RankingLayer::kHeader), "招待过10只以上猫咪的主人");
    EXPECT_EQ(text(r, RankingLayer::kRankRow + 9), "第10名");
    EXPECT_EQ(r->getChildByTag(RankingLayer::kPrevMenu), nullptr);
    EXPECT_NE(r->getChildByTag(RankingLayer::kNextMenu), nullptr);
    EXPECT_NE(button(r, RankingLayer::kTypeMenu, RankingLayer::kTypeButton), nullptr);

    r->pageChange(false);
    EXPECT_EQ(r->page(), 1);
    EXPECT_EQ(pageTurns(), 0) << "no page before the first";
    press(button(r, RankingLayer::kNextMenu, RankingLayer::kNext));
    r->pageChange(true);
    EXPECT_EQ(r->page(), 3);
    EXPECT_EQ(pageTurns(), 2);
    EXPECT_EQ(text(r, RankingLayer::kPageLabel), "3/3");
    EXPECT_EQ(text(r, RankingLayer::kRankRow), "第21名");
    EXPECT_EQ(text(r, RankingLayer::kScoreRow), "【69%】");
    EXPECT_EQ(text(r, RankingLayer::kNameRow + 4), "owner25");
    EXPECT_EQ(r->getChildByTag(RankingLayer::kRankRow + 5), nullptr) << "page 3 holds entries 21 to 25";
    EXPECT_EQ(r->getChildByTag(RankingLayer::kNextMenu), nullptr);
    EXPECT_EQ(countTag(r, RankingLayer::kRankRow), 1) << "the old rows are gone";
    // The player's own row (entry 22) is red, the others black.
    for (int base : {RankingLayer::kRankRow, RankingLayer::kScoreRow, RankingLayer::kNameRow}) {
        EXPECT_TRUE(isRed(r->getChildByTag(base + 1))) << base;
        EXPECT_FALSE(isRed(r->getChildByTag(base))) << base;
    }
    r->pageChange(true);
    EXPECT_EQ(r->page(), 3);
    EXPECT_EQ(pageTurns(), 2) << "no page after the last";
}

TEST_F(RankingScreen, SwipeOfMoreThanOneHundredPointsTurnsThePage) {
    auto* r = ownerRanking(1, 25);
    const std::pair<float, int> swipes[] = {{100, 1}, {-100, 1}, {101, 2}, {-101, 1}, {150, 2}, {-150, 1}};
    for (auto [d, page] : swipes) {
        r->swipe(200, 200 - d);
        EXPECT_EQ(r->page(), page) << d;
    }
}

TEST_F(RankingScreen, EmptyAndCatCountRankings) {
    auto* empty = ownerRanking(1, 0);
    EXPECT_EQ(text(empty, RankingLayer::kPageLabel), "1/1");
    EXPECT_EQ(empty->getChildByTag(RankingLayer::kRankRow), nullptr);
    empty->swipe(300, 100);
    EXPECT_EQ(empty->getChildByTag(RankingLayer::kRankRow), nullptr);

    auto* cats = ownerRanking(3, 3);
    EXPECT_EQ(cats->getChildByTag(RankingLayer::kHeader), nullptr) << "the header belongs to mode 1";
    EXPECT_EQ(text(cats, RankingLayer::kScoreRow + 2), "【87只】");
}

TEST_F(RankingScreen, OwnerRankingAsksItsModesPageAndTheTypeButtonAsksTheOtherType) {
    LoopbackPeer peer([](const std::string& path) -> std::optional<std::string> {
        if (path == "ranking_3.php") return std::string("2,7,30,Mika,1,9,20,Nora,2");
        return std::string("0");
    });
    useServer(peer.url());
    auto* r = dynamic_cast<RankingLayer*>(put(RankingLayer::createFor(2065)));
    ASSERT_NE(r, nullptr);
    EXPECT_NE(r->getChildByTag(RankingLayer::kLoading), nullptr);
    seconds(0.4);
    EXPECT_EQ(peer.requests(), 0) << "sent 0.5 s after opening";
    ASSERT_TRUE(framesUntil([&] { return r->entries().size() == 2; }));
    EXPECT_EQ(r->getChildByTag(RankingLayer::kLoading), nullptr);
    EXPECT_EQ(peer.requests("ranking_3.php"), 1);
    EXPECT_NE(peer.lastBody().find("type=1&ownerNo=7"), std::string::npos) << peer.lastBody();
    EXPECT_TRUE(isRed(r->getChildByTag(RankingLayer::kNameRow)));

    press(button(r, RankingLayer::kTypeMenu, RankingLayer::kTypeButton));
    EXPECT_EQ(r->typeFlag(), 1);
    EXPECT_EQ(r->getChildByTag(RankingLayer::kPageLabel), nullptr);
    EXPECT_EQ(r->getChildByTag(RankingLayer::kRankRow), nullptr);
    r->rankTypeChange(nullptr);  // a second tap while the request is on its way
    ASSERT_TRUE(framesUntil([&] { return r->entries().size() == 2; }));
    EXPECT_EQ(peer.requests("ranking_3.php"), 2);
    EXPECT_EQ(peer.requests(), 2);
    EXPECT_NE(peer.lastBody().find("type=2&ownerNo=7"), std::string::npos) << peer.lastBody();
    EXPECT_EQ(r->typeFlag(), 1);
    EXPECT_NE(button(r, RankingLayer::kTypeMenu, RankingLayer::kTypeButton), nullptr);
}

TEST_F(RankingScreen, FailedRepliesShowTheirCodeWithoutRestartAndLeaveTheLayerEmpty) {
    struct Case {
        std::optional<std::string> reply;
        int code;
    } cases[] = {{std::string("-9999"), 102}, {std::nullopt, 100}};
    for (const auto& c : cases) {
        LoopbackPeer peer([&](const std::string&) { return c.reply; });
        useServer(peer.url());
        for (int which : {2063, 2064}) {
            engine::Node* layer = put(RankingLayer::createFor(which));
            if (which == 2064) {
                collect(1);
                auto* kinds = put(TypeRankingLayer::create());
                layer = kinds;
                press(button(kinds, TypeRankingLayer::kKindMenu, TypeRankingLayer::kKindButton + 1));
            }
            int flag = -1;
            ASSERT_TRUE(framesUntil([&] { return errorCode(layer, &flag) != 0; })) << which;
            EXPECT_EQ(errorCode(layer), c.code) << which;
            EXPECT_EQ(flag, 0) << "no restart";
            EXPECT_EQ(layer->getChildByTag(RankingLayer::kLoading), nullptr) << which;
            EXPECT_EQ(layer->getChildByTag(which == 2064 ? TypeRankingLayer::kPrev2Menu : RankingLayer::kRankRow),
                      nullptr);
        }
    }
}

TEST_F(RankingScreen, KindListShowsCollectedKindsFourToAPage) {
    collect(5);
    auto* t = put(TypeRankingLayer::create());
    EXPECT_EQ(t->collected(), (std::vector<int>{1, 2, 3, 4, 5})) << "kind 6 never reached 100 %";
    EXPECT_EQ(text(t, TypeRankingLayer::kPageLabel), "1/2");
    for (int r = 0; r < 4; ++r) EXPECT_NE(button(t, TypeRankingLayer::kKindMenu + r, TypeRankingLayer::kKindButton + r + 1), nullptr);
    EXPECT_EQ(text(t, TypeRankingLayer::kKindName), Util::getAbout(1)[0]);
    EXPECT_EQ(t->getChildByTag(TypeRankingLayer::kPrevMenu), nullptr);
    t->swipe(300, 150);
    EXPECT_EQ(t->kindPage(), 2);
    EXPECT_EQ(text(t, TypeRankingLayer::kPageLabel), "2/2");
    EXPECT_NE(button(t, TypeRankingLayer::kKindMenu, TypeRankingLayer::kKindButton + 5), nullptr);
    EXPECT_EQ(t->getChildByTag(TypeRankingLayer::kKindMenu + 1), nullptr);
    EXPECT_EQ(t->getChildByTag(TypeRankingLayer::kNextMenu), nullptr);
    EXPECT_NE(t->getChildByTag(TypeRankingLayer::kPrevMenu), nullptr);
    EXPECT_EQ(pageTurns(), 1);
}

TEST_F(RankingScreen, NoCollectedKindShowsAnEmptyList) {
    auto* t = put(TypeRankingLayer::create());
    EXPECT_EQ(text(t, TypeRankingLayer::kPageLabel), "1/1");
    EXPECT_EQ(t->getChildByTag(TypeRankingLayer::kKindMenu), nullptr);
    t->swipe(300, 100);
    EXPECT_EQ(t->getChildByTag(TypeRankingLayer::kKindMenu), nullptr);
}

TEST_F(RankingScreen, KindRankingPopupAsksForTheKindAndPagesSevenRows) {
    LoopbackPeer peer(LoopbackPeer::always("0"));
    useServer(peer.url());
    collect(5);
    auto* t = put(TypeRankingLayer::create());
    press(button(t, TypeRankingLayer::kKindMenu + 2, TypeRankingLayer::kKindButton + 3));
    t->pushAboutBtn(button(t, TypeRankingLayer::kKindMenu + 1, TypeRankingLayer::kKindButton + 2));  // a second tap
    ASSERT_TRUE(t->rankingOpen());
    EXPECT_EQ(t->kind(), 3);
    EXPECT_EQ(countTag(t, TypeRankingLayer::kPopup), 1);
    EXPECT_FALSE(t->getChildByTag(TypeRankingLayer::kKindMenu)->isVisible());
    EXPECT_FALSE(t->getChildByTag(TypeRankingLayer::kNextMenu)->isVisible());
    ASSERT_TRUE(framesUntil([&] { return peer.requests("ranking_2.php") == 1 && !t->getChildByTag(TypeRankingLayer::kLoading); }));
    EXPECT_NE(peer.lastBody().find("type=3&ownerNo=7"), std::string::npos) << peer.lastBody();

    t->onRanking(kindEntries(15, 15));
    auto* popup = t->getChildByTag(TypeRankingLayer::kPopup);
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(text(popup, TypeRankingLayer::kPopupLabel), "1/3");
    EXPECT_EQ(text(popup, TypeRankingLayer::kRankRow + 6), "第7名");
    t->swipe(100, 250);  // a swipe to the right: no page before the first
    EXPECT_EQ(t->rankPage(), 1);
    t->swipe(300, 150);
    press(button(t, TypeRankingLayer::kNext2Menu, TypeRankingLayer::kNext2));
    EXPECT_EQ(t->rankPage(), 3);
    EXPECT_EQ(t->kindPage(), 1) << "swipes page the ranking while it is open";
    EXPECT_EQ(text(popup, TypeRankingLayer::kPopupLabel), "3/3");
    EXPECT_EQ(text(popup, TypeRankingLayer::kRankRow), "第15名");
    EXPECT_EQ(text(popup, TypeRankingLayer::kScoreRow), "【100%】") << "185 % reads as full, as on its result card";
    EXPECT_TRUE(isRed(popup->getChildByTag(TypeRankingLayer::kNameRow)));
    EXPECT_EQ(popup->getChildByTag(TypeRankingLayer::kRankRow + 1), nullptr) << "entry 15 alone";
    EXPECT_EQ(t->getChildByTag(TypeRankingLayer::kNext2Menu), nullptr);
    EXPECT_NE(t->getChildByTag(TypeRankingLayer::kPrev2Menu), nullptr);

    t->closeControl(nullptr);
    stepFrames(1);
    EXPECT_FALSE(t->rankingOpen());
    for (int tag : {TypeRankingLayer::kPopup, TypeRankingLayer::kPrev2Menu, TypeRankingLayer::kNext2Menu})
        EXPECT_EQ(t->getChildByTag(tag), nullptr) << tag;
    EXPECT_TRUE(t->getChildByTag(TypeRankingLayer::kKindMenu)->isVisible());
    t->swipe(300, 150);
    EXPECT_EQ(t->kindPage(), 2);
}
