// The back key inside the screens: a popup or sub-screen opened in a screen
// closes alone, as its close, "no" or OK button would, and the screen under
// it stays for a second press; a dialog shown over the running scene keeps
// the key from the screen under it; a page that must be read keeps it.
#include <functional>
#include <string>
#include <vector>

#include "MenuFixture.h"
#include "boot/TutorialLayer.h"
#include "engine/FileUtils.h"
#include "screens/AlbumLayer.h"
#include "screens/CameraLayer.h"
#include "screens/CatalogueShopLayer.h"
#include "screens/ExchangeLayer.h"
#include "screens/JobLayer.h"
#include "screens/KindRankingLayer.h"
#include "screens/ListLayer.h"
#include "screens/NoticeLayer.h"
#include "screens/OptionLayer.h"
#include "screens/PlayInfoLayer.h"
#include "screens/ShareDialogLayer.h"
#include "screens/VideoStandInLayer.h"

namespace {

// Backs the tests below with a yard whose menus can be driven by presses: it registers frames for
// the pictures, fills the purse and sets the first-time flags before a yard is opened. The helpers
// either open something by pressing its buttons or look a node up by tag, giving nullptr when it
// is gone. Each test is a table of cases; a loop opens a yard, runs the case's steps, sends the
// back key and looks the nodes up again. SetUp runs once per test, not once per case.
class ScreensBack : public MenuFixture {
protected:
    void SetUp() override {
        MenuFixture::SetUp();
        std::map<std::string, std::pair<int, int>> f{
            // catalogue
            {"list01.png", {300, 420}}, {"list02.png", {90, 90}}, {"list03.png", {90, 90}}, {"list05.png", {10, 10}},
            {"list06.png", {10, 10}}, {"list07.png", {60, 30}}, {"list08.png", {200, 40}}, {"list09.png", {200, 40}},
            {"list10.png", {200, 40}}, {"new.png", {30, 16}}, {"sankaku02.png", {20, 24}},
            {"complete01.png", {180, 30}}, {"complete02.png", {120, 60}}, {"complete03.png", {120, 60}},
            {"itemC_501.png", {56, 56}},
            // camera and album
            {"camera01.png", {150, 150}}, {"camera02.png", {46, 46}}, {"camera03.png", {170, 190}},
            {"camera04.png", {236, 130}}, {"camera05.png", {76, 32}}, {"camera06.png", {76, 32}},
            {"camera07.png", {76, 32}}, {"camera11.png", {62, 32}}, {"alubum.png", {280, 380}},
            {"alubum01.png", {85, 95}},
            // options, help, settings
            {"popup002.png", {170, 112}}, {"nyuuryoku.png", {40, 26}}, {"buttonA_03.png", {72, 34}},
            {"buttonA_04.png", {72, 34}}, {"sound01.png", {80, 30}}, {"sound02.png", {80, 30}},
            {"tsuuchi01.png", {80, 30}}, {"tsuuchi02.png", {80, 30}}, {"owner.png", {60, 70}},
            {"playinfo01.png", {200, 40}}, {"playinfo02.png", {200, 40}}, {"popup008.png", {260, 150}},
            // shops, jobs, exchange, rankings
            {"shop_1.png", {56, 20}}, {"shop_2.png", {56, 20}}, {"baito03.png", {160, 28}},
            {"baito04.png", {22, 26}}, {"buttonC_02_05.png", {240, 50}}, {"buttonC_02_06.png", {240, 50}},
            {"kakin01.png", {260, 200}}, {"yajirushi3.png", {30, 30}}, {"ranking01.png", {60, 24}},
        };
        // The numbered families are filled in by loops. The two-digit pattern pads, so k = 1 gives
        // buttonB_01.png, while itemD reaches itemD_10.png with no extra zero.
        for (int k = 1; k <= 8; ++k) f[name("buttonB_%02d.png", k)] = {200, 46};
        for (int k = 1; k <= 10; ++k) f[name("itemD_%02d.png", k)] = {60, 50};
        for (int k = 1; k <= 4; ++k) {
            f[name("baito01_%d.png", k)] = {64, 56};
            f[name("baito02_%d.png", k)] = {84, 36};
        }
        // The name is joined from two formatted halves: k = 8, i = 1 gives "camera08_" and
        // "1.png", so camera08_1.png. The two loops add six frames, up to camera10_2.png.
        for (int k = 8; k <= 10; ++k)
            for (int i = 1; i <= 2; ++i) f[name("camera%02d_", k) + name("%d.png", i)] = {50, 46};
        for (int i = 1; i <= 5; ++i) f[name("sns_icon%d.png", i)] = {38, 38};
        addFrames(f);
        // Kinds 1 to 4 are the ones the catalogue and ranking cases record as departed; a case
        // that uses another kind needs it added here.
        addCatFrames({1, 2, 3, 4});
        keys::set(keys::silverCoin, 2000);
        keys::set(keys::goldCoin, 20);
        // No first-time pages, and the new year's gift (the fixture's clock
        // stands on the first of January) given already.
        for (auto k : {keys::isFirstJob, keys::isFirstItem, keys::isCameraTutorial, keys::isNewYearBonus})
            keys::set(k, true);
        keys::flush();
    }

    // Steps a single frame after the tap, and the tests check straight afterwards. A popup that
    // took several frames to close would still be found and fail them.
    void back() {
        engine::Director::getInstance()->injectKeyTap(engine::KeyCode::Back);
        stepFrames(1);
    }
    // Finds a screen in the yard by its tag. The tests read nullptr from here as "closed".
    engine::Node* on(int tag) const { return yard_->getChildByTag(tag); }
    // Accepts a null parent so that lookups can be chained: once the options are closed,
    // child(options(), tag) gives nullptr instead of dereferencing nothing.
    static engine::Node* child(engine::Node* parent, int tag) { return parent ? parent->getChildByTag(tag) : nullptr; }
    // For layers put on the running scene itself, such as the notice, the share sheet and the
    // video; on() searches the yard and is no use for them.
    static engine::Node* onScene(int tag) {
        return child(engine::Director::getInstance()->getRunningScene(), tag);
    }
    // Compares the modal's text as well as its presence, so another message shown under the same
    // tag does not count as the question about ending the game.
    bool quitAsked() const {
        auto* modal = on(GameLayer::kModal);
        return modal && text(modal, 1151) == "结束游戏";
    }

    // A cat of the kind that left with the given result.
    static void departed(int kind, int percent) {
        Util::insertCatRecord(Util::nowText(), kind, 0, 1, 0);
        int no = 0;
        // The insert's number is not handed back here, so the new record is taken to be the one
        // with the highest number in column 0. Numbers 3, 7 and 5 would pick 7, which relies on
        // new records being numbered upwards.
        for (const auto& r : Util::catRecords(true)) no = std::max(no, std::atoi(r[0].c_str()));
        Util::closeCatRecord(no, percent);
    }
    // A screen of the shop choice (2060 items, 2061 facilities, 2062 jobs).
    void openShop(int choice) {
        // The choice must be on screen before its button can be looked up, so the two presses
        // cannot be swapped.
        pressMenu(GameLayer::kMenuShops);
        press(shopChoice(choice));
    }
    // A shop's tile i, then its question.
    void askShop(int shopTag, int i) { press(button(on(shopTag), i + 600, i + 500)); }
    OptionLayer* options() const { return yard_->getChildByTag<OptionLayer>(GameLayer::kOptions); }
    // These tags are local to the options menu: 2060 is help, 2061 the rankings choice, 2062
    // history and 2063 settings. The shop choice uses some of the same numbers for other things.
    void pressOption(int tag) { press(button(options(), OptionLayer::kOptionMenu, tag)); }
    // Help, history and settings share this one tag, so a non-null result tells that a sub-screen
    // is open but not which one.
    engine::Node* subScreen() const { return child(options(), OptionLayer::kSubScreen); }
    engine::Node* camera() const {
        auto* container = on(GameLayer::kCameraContainer);
        if (!container) return nullptr;
        // The camera layer is found by its type among the container's children. In the album cases
        // the node under the container's tag is the AlbumLayer itself, so finding the container
        // does not prove that the camera is showing.
        for (const auto& c : container->getChildren())
            if (dynamic_cast<CameraLayer*>(c.get())) return c.get();
        return nullptr;
    }
    // The framed shot up to its question: the shutter at the viewfinder's centre.
    void shoot() {
        auto* frame = child(camera(), CameraLayer::kViewfinder);
        // A fatal check leaves only this helper; the calling case carries on, and the loop's own
        // check for the popup then stops the test.
        ASSERT_NE(frame, nullptr);
        auto* d = engine::Director::getInstance();
        // The touch is held over one frame and released at the same point under the same id, 1.
        // The viewfinder's position is used unchanged as the touch point, so its parents must not
        // shift it.
        d->injectTouchBegan(1, frame->getPosition());
        stepFrames(1);
        d->injectTouchEnded(1, frame->getPosition());
        // Gives the shot time to reach its question; the cases look for the dialog right after
        // this.
        seconds(1);
    }
    AlbumLayer* openAlbumWithAPicture() {
        // The number is read before the picture is added, and both the file and the record exist
        // before the album opens, so that it has a thumbnail to show.
        const std::string img = name("%d.png", Util::nextPictureNo());
        writePngHeader(engine::FileUtils::getInstance().getWritablePath() + img, 300, 300);
        Util::addPicture(img, 1);
        pressMenu(GameLayer::kMenuCamera);
        press(button(on(GameLayer::kCameraContainer), GameLayer::kCameraMenu, GameLayer::kMenuAlbum));
        auto* album = dynamic_cast<AlbumLayer*>(on(GameLayer::kCameraContainer));
        // Opens the picture by a direct call instead of a press on the thumbnail; front() needs at
        // least one thumbnail. A plain test for null is used because the ASSERT macros do not
        // compile in a function that returns a value.
        if (album) album->makePopup(album->thumbnails().front()->getTag());
        return album;
    }
};

// Each case names a popup and what lies under it. The first press must remove the popup and
// nothing else, the second must remove what was under it, and neither may bring up the question
// about quitting.
TEST_F(ScreensBack, TheKeyClosesAScreensPopupAloneAndThenTheScreen) {
    using Find = std::function<engine::Node*()>;
    // The nodes are given as functions, not pointers, because they are looked up again after each
    // press; a stored pointer could not show that its node had gone.
    struct Case {
        const char* what;
        std::function<void()> open;  // the screen, then its popup
        Find popup;                  // nullptr once it is closed
        Find screen;                 // what lies under it
    };
    // These short lookups are captured by reference in one another and in the table, so they have
    // to stay in the same scope as the table and be declared before it.
    auto catalogue = [&] { return on(GameLayer::kCatalogue); };
    auto catalogueCard = [&] { return child(catalogue(), ListLayer::kPopup); };
    auto albumPanel = [&] { return child(on(GameLayer::kCameraContainer), AlbumLayer::kPanel); };
    auto cameraDialog = [&] { return child(camera(), CameraLayer::kDialog); };
    auto ranking = [&] { return on(GameLayer::kRankingScreen); };
    auto sub = [&] { return subScreen(); };
    // A catalogue shop (open) and the question of its tile i.
    auto shopQuestion = [&](const char* what, std::function<void()> open, int shop, int i) {
        // The inner lambdas copy open, shop and i, since those parameters are gone by the time the
        // loop calls them. Capturing by reference would leave them dangling.
        return Case{what,
                    [this, open, shop, i] {
                        open();
                        // A tile's menu is tagged i + 600 and its button i + 500, so tile 2 of the
                        // item shop is pressed through 602 and 502.
                        askShop(shop, i);
                    },
                    [this, shop] { return child(on(shop), CatalogueShopLayer::kPopupMenu); },
                    [this, shop] { return on(shop); }};
    };
    const std::vector<Case> cases{
        {"catalogue: a cat's card",
         [&] {
             departed(1, 100);
             pressMenu(GameLayer::kMenuCatalogue);
             // Menu and button tags are the kind's number plus a base, here for kind 1, which has
             // just been recorded. The limited item below follows the same scheme with 501.
             press(button(child(catalogue(), ListLayer::kBook), 1 + ListLayer::kMenu, 1 + ListLayer::kButton));
         },
         catalogueCard, catalogue},
        {"catalogue: a full page's bonus (OK)",
         [&] {
             // With the four kinds at 100 the page is full, and the bonus popup comes up on
             // opening the catalogue, without a further press.
             for (int c = 1; c <= 4; ++c) departed(c, 100);
             pressMenu(GameLayer::kMenuCatalogue);
         },
         catalogueCard, catalogue},
        {"catalogue: a limited item's card",
         [&] {
             Util::addPlacedItem(501, 0, 0);
             pressMenu(GameLayer::kMenuCatalogue);
             auto* list = yard_->getChildByTag<ListLayer>(GameLayer::kCatalogue);
             // The limited items are reached by two page flips, through the event cats. Each gets
             // half a second to finish before the next step.
             list->flipToEventCats(nullptr);
             seconds(0.5);
             list->flipToLimitedItems(nullptr);
             seconds(0.5);
             press(button(child(list, ListLayer::kBook), 501 + ListLayer::kMenu, 501 + ListLayer::kButton));
         },
         catalogueCard, catalogue},
        {"album: a picture (OK)", [&] { openAlbumWithAPicture(); }, albumPanel,
         [&] { return on(GameLayer::kCameraContainer); }},
        {"album: the delete question (no: back to the picture)",
         [&] {
             // The picture's panel is the "screen" of this case: the first press takes the
             // question away and leaves the picture, the second closes the picture. Whether the
             // album itself stays is not checked.
             openAlbumWithAPicture();
             press(button(albumPanel(), AlbumLayer::kDeleteMenu, AlbumLayer::kDelete));
         },
         [&] { return dynamic_cast<engine::Label*>(child(albumPanel(), AlbumLayer::kQuestion)); }, albumPanel},
        {"camera: save the shot? (no)",
         [&] {
             pressMenu(GameLayer::kMenuCamera);
             shoot();
         },
         cameraDialog, [&] { return on(GameLayer::kCameraContainer); }},
        {"camera: the saved shot (close)",
         [&] {
             pressMenu(GameLayer::kMenuCamera);
             shoot();
             press(button(cameraDialog(), CameraLayer::kYesNoMenu, CameraLayer::kYes));
             seconds(1);
             // The save question and the saved shot are both found under kDialog, so a dialog
             // alone would not show that the save went through. The share menu does.
             ASSERT_NE(child(cameraDialog(), CameraLayer::kShareMenu), nullptr);
         },
         cameraDialog, [&] { return on(GameLayer::kCameraContainer); }},
        {"options: help", [&] { pressMenu(GameLayer::kMenuOptions); pressOption(2060); }, sub,
         [&] { return options(); }},
        {"help: a topic",
         [&] {
             pressMenu(GameLayer::kMenuOptions);
             pressOption(2060);
             auto* help = dynamic_cast<PlayInfoLayer*>(subScreen());
             // Gives the help two topics of its own, so the case does not depend on where the
             // topics normally come from. The press then opens topic 0.
             help->setTopics({{0, {"playinfo01.png", "one", "a"}}, {1, {"playinfo02.png", "two", "b"}}});
             press(button(help, PlayInfoLayer::kList, 0));
         },
         [&] { return child(subScreen(), PlayInfoLayer::kPopup); }, sub},
        {"options: history", [&] { pressMenu(GameLayer::kMenuOptions); pressOption(2062); }, sub,
         [&] { return options(); }},
        {"options: settings", [&] { pressMenu(GameLayer::kMenuOptions); pressOption(2063); }, sub,
         [&] { return options(); }},
        {"options: the rankings choice", [&] { pressMenu(GameLayer::kMenuOptions); pressOption(2061); },
         [&] { return child(options(), OptionLayer::kRankingChoice); }, [&] { return options(); }},
        {"options: a ranking from the choice",
         [&] {
             pressMenu(GameLayer::kMenuOptions);
             pressOption(2061);
             // The choice stays open under the ranking, so it is the screen of this case, and the
             // options below it are not checked. Its menu carries the same tag as the options' own
             // menu.
             press(button(child(options(), OptionLayer::kRankingChoice), OptionLayer::kOptionMenu, 2064));
         },
         [&] { return child(options(), OptionLayer::kRanking); },
         [&] { return child(options(), OptionLayer::kRankingChoice); }},
        {"kind ranking: a kind's owners (close)",
         [&] {
             departed(1, 100);
             press(button(yard_, GameLayer::kHudSatisfactionMenu, GameLayer::kHudSatisfactionButton));
             press(button(on(GameLayer::kRankingChoice), 2050, 2064));
             auto* kinds = dynamic_cast<KindRankingLayer*>(ranking());
             press(button(kinds, KindRankingLayer::kKindMenu, KindRankingLayer::kKindButton + 1));
             // The reply is handed over directly, with an empty list, so no network is needed.
             // What remains under kPopup is the owners' popup that the key should close.
             kinds->onRanking({online::Outcome::Ok, {}});  // the reply: the loading popup goes
         },
         [&] { return child(ranking(), KindRankingLayer::kPopup); }, ranking},
        shopQuestion("food shop: buy? (no)", [&] { pressMenu(GameLayer::kMenuFood); }, GameLayer::kFoodShop, 1),
        shopQuestion("item shop: buy? (no)", [&] { openShop(2060); }, GameLayer::kItemShop, 2),
        shopQuestion("facility shop: stop using it? (no)", [&] { openShop(2061); }, GameLayer::kFacilityShop, 1),
        {"jobs: book this job? (no)",
         [&] {
             openShop(2062);
             // The tile is pressed as in the other shops, but the question appears under
             // JobLayer::kPanel, which is why this case does not go through shopQuestion.
             askShop(GameLayer::kJobs, 1);
         },
         [&] { return child(on(GameLayer::kJobs), JobLayer::kPanel); }, [&] { return on(GameLayer::kJobs); }},
        {"exchange: exchange? (no)",
         [&] {
             press(button(yard_, GameLayer::kHudExchangeMenu, GameLayer::kHudExchangeButton));
             press(button(on(GameLayer::kCoinExchange), ExchangeLayer::kDirectionMenu, ExchangeLayer::kToGold));
         },
         [&] { return child(on(GameLayer::kCoinExchange), ExchangeLayer::kQuestion); },
         [&] { return on(GameLayer::kCoinExchange); }},
        {"exchange: done (OK)",
         [&] {
             press(button(yard_, GameLayer::kHudExchangeMenu, GameLayer::kHudExchangeButton));
             auto* exchange = on(GameLayer::kCoinExchange);
             press(button(exchange, ExchangeLayer::kDirectionMenu, ExchangeLayer::kToGold));
             // Answering yes swaps the question for the result, which has its own tag; the
             // exchange layer stays the same node across these presses.
             press(button(child(exchange, ExchangeLayer::kQuestion), ExchangeLayer::kAnswerMenu, ExchangeLayer::kYes));
         },
         [&] { return child(on(GameLayer::kCoinExchange), ExchangeLayer::kResult); },
         [&] { return on(GameLayer::kCoinExchange); }},
        {"a page of text over the options (OK)",
         [&] {
             pressMenu(GameLayer::kMenuOptions);
             // The notice hangs on the scene and the options in the yard, so this checks that the
             // key goes to the layer on top first and to the yard's screen only on the next press.
             NoticeLayer::showOverRunningScene("支持", "text");
         },
         [] { return onScene(NoticeLayer::kTag); }, [&] { return options(); }},
        {"the share sheet over the catalogue (cancel)",
         [&] {
             pressMenu(GameLayer::kMenuCatalogue);
             ShareDialogLayer::showOverRunningScene("#Quillbrook", "network", "");
         },
         [] { return onScene(ShareDialogLayer::kTag); }, catalogue},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        openYard();
        c.open();
        // Without this check a popup that never opened would pass as closed. A failure here ends
        // the whole test, so later cases do not run, while the EXPECT checks below let the loop go
        // on.
        ASSERT_NE(c.popup(), nullptr);
        ASSERT_NE(c.screen(), nullptr);
        back();
        EXPECT_EQ(c.popup(), nullptr) << "the popup closes";
        EXPECT_NE(c.screen(), nullptr) << "the screen under it stays";
        EXPECT_FALSE(quitAsked());
        back();
        EXPECT_EQ(c.screen(), nullptr) << "a second press closes the screen";
        EXPECT_FALSE(quitAsked());
    }
}

// Here the popup's own button closes the screen as well, so a single press must take both away,
// and a case names just the screen's tag.
TEST_F(ScreensBack, AButtonThatEndsTheScreenEndsItOnTheKeyToo) {
    struct Case {
        const char* what;
        std::function<void()> open;
        int screen;  // closed with the popup
    };
    const std::vector<Case> cases{
        {"a deal's message (OK)",
         [&] {
             pressMenu(GameLayer::kMenuFood);
             askShop(GameLayer::kFoodShop, 1);
             // The yes button's tag includes the tile's index, so the 1 added here must match the
             // tile asked about in the line before.
             press(button(on(GameLayer::kFoodShop), CatalogueShopLayer::kPopupMenu, CatalogueShopLayer::kYesBase + 1));
             ASSERT_NE(child(on(GameLayer::kFoodShop), CatalogueShopLayer::kBoughtMessage), nullptr);
         },
         GameLayer::kFoodShop},
        {"the running job from the absence notice (no)",
         [&] {
             ASSERT_TRUE(Util::updateJob(1, 4));  // booked: the yard shows the owner away
             // The yard is already open when the job is booked, so the flag is raised and one
             // frame stepped for it to show the absence notice that is pressed next.
             keys::set(keys::isJobUpdate, true);
             stepFrames(1);
             press(button(on(GameLayer::kAbsenceNotice), GameLayer::kJobMenu, GameLayer::kJobButton));
             ASSERT_NE(child(on(GameLayer::kJobs), JobLayer::kJobPopup), nullptr);
         },
         GameLayer::kJobs},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        openYard();
        c.open();
        back();
        EXPECT_EQ(on(c.screen), nullptr);
        EXPECT_FALSE(quitAsked());
    }
    // Checked after the loop, on what both cases left behind: the key on the deal's message must
    // not buy a second time, and on the job popup it must answer no, leaving the job's column 7
    // other than "0".
    EXPECT_EQ(Util::placedBowls().size(), 1u) << "bought once";
    EXPECT_NE(Util::catalogueJobs()[0][7], "0") << "the job runs on";
}

// The opposite rule: after the key, both the page on top and the screen under it must still be
// there, and the quit question must not appear.
TEST_F(ScreensBack, WhatMustBeSeenThroughKeepsTheKey) {
    struct Case {
        const char* what;
        std::function<void()> open;
        std::function<engine::Node*()> shown;  // stays, and so does what is under it
        int under;
    };
    const std::vector<Case> cases{
        {"a guide page in camera mode",
         [&] {
             // SetUp marked the camera guide as seen, so it is switched back on for this case. The
             // change stays for the next case, which does not open the camera.
             keys::set(keys::isCameraTutorial, false);
             keys::set(keys::step_no, 32);
             pressMenu(GameLayer::kMenuCamera);
         },
         [&] { return child(camera(), CameraLayer::kTutorial); }, GameLayer::kCameraContainer},
        {"the video over the options",
         [&] {
             pressMenu(GameLayer::kMenuOptions);
             // The callback is empty because the video is not meant to end here; the case looks
             // only at what one press does while it is showing.
             VideoStandInLayer::showOverRunningScene([] {});
         },
         [] { return onScene(VideoStandInLayer::kTag); }, GameLayer::kOptions},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        openYard();
        c.open();
        // Makes sure the page was really up, so that its presence after the key means that it
        // stayed.
        ASSERT_NE(c.shown(), nullptr);
        back();
        EXPECT_NE(c.shown(), nullptr);
        EXPECT_NE(on(c.under), nullptr);
        EXPECT_FALSE(quitAsked());
    }
}

} // namespace

