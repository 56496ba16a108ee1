// The desktop's own conventions: the M key mutes and unmutes, and a link no
// browser opens shows the page (or its address) inside the game.
#include <cstdlib>
#include <filesystem>

#include "MenuFixture.h"
#include "MenuLoopbackPeer.h"
#include "app/MuteKey.h"
#include "app/PageViewer.h"
#include "engine/AudioEngine.h"
#include "engine/EditBox.h"
#include "engine/HttpClient.h"
#include "engine/MessageBox.h"
#include "engine/NodeInfo.h"
#include "engine/UserDefault.h"
#include "online/Online.h"
#include "platform/DesktopPlatform.h"
#include "platform/PlatformBridge.h"
#include "screens/NoticeLayer.h"
#include "screens/OptionLayer.h"
#include "screens/SettingsLayer.h"

namespace {

// Runs the desktop checks inside a headless menu scene. SetUp puts in a recording audio engine, a
// per-frame network poll and the mute key. The helpers then act through injected keys and menu
// presses, and read the result from the key file, the recorded audio calls or the notice on the
// running scene.
class Desktop : public MenuFixture {
protected:
    void SetUp() override {
        MenuFixture::SetUp();
        std::map<std::string, std::pair<int, int>> f{
            {"nyuuryoku.png", {40, 26}},   {"buttonA_04.png", {72, 34}},  {"sound01.png", {80, 30}},
            {"sound02.png", {80, 30}},     {"tsuuchi01.png", {80, 30}},   {"tsuuchi02.png", {80, 30}},
        };
        // Gives buttonB_01.png to buttonB_08.png the same size; the two-digit format pads k, so k
        // = 3 names buttonB_03.png.
        for (int k = 1; k <= 8; ++k) f[name("buttonB_%02d.png", k)] = {200, 46};
        addFrames(f);
        keys::set(keys::ownerNo, 1);
        keys::set(keys::isSound, true);
        // soundOnDisk() reloads the store from its file, so the starting values have to be in the
        // file before the first check.
        keys::flush();
        // audio() casts the installed engine to this type, and a different engine would make that
        // reference cast throw std::bad_cast.
        engine::AudioEngine::install(std::make_unique<engine::NullAudioEngine>());
        // Replies are handed over from inside a frame, which is why replyArrives() steps one after
        // the request has settled.
        engine::Director::getInstance()->setNetworkPoll([] { engine::HttpClient::getInstance().poll(); });
        MuteKey::install();
    }
    void TearDown() override {
        PlatformBridge::install(nullptr);
        online::shutdown();
        MenuFixture::TearDown();
    }
    static engine::NullAudioEngine& audio() { return dynamic_cast<engine::NullAudioEngine&>(engine::AudioEngine::get()); }
    // Returns the music calls since the last call and empties the record, so each check sees only
    // what happened in between. An entry is the call's name, followed by the file if there is one,
    // as in "stop" or "music BGM.mp3". Sound effects are left out of the result but are cleared
    // too.
    static std::vector<std::string> musicCalls() {
        std::vector<std::string> calls;
        for (const auto& c : audio().calls())
            if (c.what != "effect") calls.push_back(c.what + (c.file.empty() ? "" : " " + c.file));
        audio().clear();
        return calls;
    }
    void pressM() {
        engine::Director::getInstance()->injectKeyTap(engine::KeyCode::M);
        stepFrames(1);
    }
    // What the file holds, not what the store has in memory.
    static bool soundOnDisk() {
        engine::UserDefault::getInstance().reload();
        return keys::get(keys::isSound);
    }
    // Looks the notice up afresh on each call, so a null result is how the tests see that it has
    // closed.
    static NoticeLayer* notice() {
        auto* scene = engine::Director::getInstance()->getRunningScene();
        return scene ? scene->getChildByTag<NoticeLayer>(NoticeLayer::kTag) : nullptr;
    }
    // The notice's title: the first label of its panel.
    static std::string noticeTitle() {
        auto* panel = notice() ? notice()->getChildByTag(NoticeLayer::kPanel) : nullptr;
        if (!panel) return "<no notice>";
        // The message is a label of the same panel, so it is skipped by its tag. The bracketed
        // results cannot be mistaken for a real title, and the link test expects "<no notice>" as
        // an outcome.
        for (const auto& child : panel->getChildren())
            if (auto* l = dynamic_cast<engine::Label*>(child.get()); l && child->getTag() != NoticeLayer::kText)
                return l->getString();
        return "<no title>";
    }
    static std::string noticeText() {
        auto* panel = notice() ? notice()->getChildByTag(NoticeLayer::kPanel) : nullptr;
        return text(panel, NoticeLayer::kText);
    }
    // A negative itemTag presses the menu's first item. The assertion leaves only this helper, so
    // the calling test goes on after a failure here.
    void pressNotice(int menuTag, int itemTag = -1) {
        auto* panel = notice() ? notice()->getChildByTag(NoticeLayer::kPanel) : nullptr;
        auto* menu = panel ? panel->getChildByTag(menuTag) : nullptr;
        ASSERT_NE(menu, nullptr);
        auto* item = itemTag < 0 ? menu->getChildren().front().get() : menu->getChildByTag(itemTag);
        press(dynamic_cast<engine::MenuItem*>(item));
    }
    // The reply over loopback: driven to its end, then delivered by a frame.
    void replyArrives() {
        engine::HttpClient::getInstance().settle(10);
        stepFrames(1);
    }
};

// A PATH with no program in it: xdg-open, and so any browser, is missing.
class NoBrowser {
public:
    // The process id in the name keeps test processes running side by side out of each other's
    // directory.
    NoBrowser() : dir_(std::filesystem::temp_directory_path() / ("qb-no-browser-" + std::to_string(::getpid()))) {
        std::filesystem::create_directories(dir_);
        // The value is copied before PATH is overwritten, because the pointer from getenv may not
        // stay valid after setenv.
        if (const char* p = std::getenv("PATH")) old_ = p;
        ::setenv("PATH", dir_.c_str(), 1);
    }
    ~NoBrowser() {
        ::setenv("PATH", old_.c_str(), 1);
        std::filesystem::remove_all(dir_);
    }

private:
    std::filesystem::path dir_;
    std::string old_;
};

} // namespace

TEST_F(Desktop, MSwitchesTheSoundUnlessATextBoxHasTheFocus) {
    openYard();
    // Drops the calls made while the yard opened, so the next comparison holds only what M caused.
    musicCalls();
    pressM();
    EXPECT_FALSE(soundOnDisk());
    EXPECT_EQ(musicCalls(), std::vector<std::string>{"stop"});
    pressM();
    EXPECT_TRUE(soundOnDisk());
    EXPECT_EQ(musicCalls(), std::vector<std::string>{"music BGM.mp3"}) << "the music starts again from its beginning";

    // The settings screen: its switch shows what M did.
    pressMenu(GameLayer::kMenuOptions);
    auto* options = yard_->getChildByTag<OptionLayer>(GameLayer::kOptions);
    ASSERT_NE(options, nullptr);
    press(button(options, OptionLayer::kOptionMenu, 2063));
    auto* settings = options->getChildByTag<SettingsLayer>(OptionLayer::kSubScreen);
    ASSERT_NE(settings, nullptr);
    auto* sw = settings->getChildByTag(SettingsLayer::kSoundSwitch);
    ASSERT_NE(sw, nullptr);
    pressM();
    EXPECT_FALSE(soundOnDisk());
    // The switch is already on screen when M is pressed, so its picture has to follow the key:
    // sound02.png while muted, sound01.png with sound.
    EXPECT_EQ(engine::describeNode(sw).picture, "sound02.png");

    // Typing an M into the owner's name changes nothing else.
    auto* box = settings->nameBox();
    ASSERT_NE(box, nullptr);
    box->openKeyboard();
    stepFrames(1);
    // The M pressed on the settings screen left its own music call; without this the emptiness
    // check below would fail.
    musicCalls();
    pressM();
    EXPECT_FALSE(soundOnDisk());
    EXPECT_TRUE(musicCalls().empty());
    EXPECT_EQ(engine::describeNode(sw).picture, "sound02.png");
    box->closeKeyboard();
    // With the keyboard closed M mutes and unmutes again, so the sound turns from off to on.
    pressM();
    EXPECT_TRUE(soundOnDisk());
    EXPECT_EQ(engine::describeNode(sw).picture, "sound01.png");
}

TEST_F(Desktop, ALinkNoBrowserOpensShowsThePageOrItsAddress) {
    // Lives to the end of the test, so that no case in the loop can find a browser.
    NoBrowser noBrowser;
    DesktopPlatform::Hooks hooks;
    hooks.showPageInGame = PageViewer::show;
    PlatformBridge::install(std::make_shared<DesktopPlatform>(hooks));
    openYard();
    online::Settings embedded = online::buildSettings();
    embedded.gameServer = "embedded";
    ASSERT_TRUE(online::configure(embedded));
    const std::string down = "http://127.0.0.1:" + std::to_string(LoopbackPeer::closedPort()) + "/";

    struct Case {
        const char* name;
        std::string server;  // the game server the link belongs to ("" = the embedded one)
        std::string url;     // empty: the server's support page
        bool closedBeforeTheReply;
        std::string title, textHas;
    };
    const Case cases[] = {
        {"a page of the server", "", "", false, "支持", "联系我们"},
        {"the server is down", down, "", false, "无法打开网页", "support.php"},
        {"not a page of the server", "", "https://example.invalid/store", false, "无法打开网页",
         "https://example.invalid/store"},
        {"closed while it was read", "", "", true, "<no notice>", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (!c.server.empty()) online::configure({c.server, c.server, "", "k"});
        // An empty url is resolved against the server configured at this moment, so the case's
        // server has to be set first.
        const std::string url = c.url.empty() ? online::pageUrl("support.php") : c.url;
        engine::messageBox("notice_url", url);
        ASSERT_NE(notice(), nullptr) << "the player sees something at once";
        // Closing the notice before the reply arrives checks that a late reply does not bring it
        // back.
        if (c.closedBeforeTheReply) pressNotice(NoticeLayer::kOkMenu);
        replyArrives();
        EXPECT_EQ(noticeTitle(), c.title);
        // An empty textHas is found at position 0 of whatever text there is, so the closed case
        // passes here and is decided by its title.
        EXPECT_NE(noticeText().find(c.textHas), std::string::npos) << noticeText();
        if (notice()) {
            pressNotice(NoticeLayer::kOkMenu);
            EXPECT_EQ(notice(), nullptr) << "OK closes it";
        }
        if (!c.server.empty()) {
            // The later cases leave server empty to mean the embedded one, so the unreachable
            // server must not stay configured.
            ASSERT_TRUE(online::configure(embedded));
        }
    }
}

TEST(PageText, TheServersMarkupBecomesParagraphsAndListItems) {
    const std::string html =
        "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>支持</title>\n"
        "<style>body{font-family:sans-serif}</style></head>\n<body>\n<h1>支持</h1>\n"
        "<p>感谢您游玩。</p>\n<h2>常见问题</h2>\n<p><b>怎么办？</b><br>请按&ldquo;OK&rdquo;&amp;等待&#12290;</p>\n"
        "<ul>\n<li>SQLite（公有领域）</li>\n<li>SDL2 &lt;zlib&gt;</li>\n</ul>\n<p>再见&#x3002;</p>\n</body></html>\n";
    const PageViewer::PageText page = PageViewer::textOf(html);
    EXPECT_EQ(page.title, "支持");
    // The style block and the h1, which equals the title, are absent. &amp;, &lt; and &gt; are
    // decoded, and &#12290; and &#x3002; are the same character in decimal and hex, while &ldquo;
    // stays as written. List items gain a leading dot.
    EXPECT_EQ(page.text,
              "感谢您游玩。\n\n常见问题\n怎么办？\n请按&ldquo;OK&rdquo;&等待。\n\n・SQLite（公有领域）\n・SDL2 <zlib>\n\n再见。");
    EXPECT_EQ(PageViewer::textOf("").text, "");
    EXPECT_EQ(PageViewer::textOf("<p>cut off <b").text, "cut off") << "a tag never closed ends the text";
}

TEST_F(Desktop, ALongNoticeShowsItsTextAPageAtATime) {
    openYard();
    std::string message;
    std::vector<std::string> lines;
    for (int i = 1; i <= 60; ++i) lines.push_back("第" + std::to_string(i) + "行");
    for (const auto& l : lines) message += (message.empty() ? "" : "\n") + l;
    NoticeLayer::showOverRunningScene("长文", message);
    ASSERT_NE(notice(), nullptr);
    const int pages = notice()->pageCount();
    ASSERT_GE(pages, 2);
    auto* panel = notice()->getChildByTag(NoticeLayer::kPanel);
    EXPECT_EQ(text(panel, NoticeLayer::kPageLabel), "1/" + std::to_string(pages));
    EXPECT_EQ(noticeText().rfind("第1行\n", 0), 0u);

    // Every line on exactly one page, in order; the arrows stop at the ends.
    pressNotice(NoticeLayer::kPageMenu, NoticeLayer::kPreviousPage);
    // Pressing the previous arrow on the first page leaves the page at 0.
    EXPECT_EQ(notice()->page(), 0);
    std::string all;
    for (int p = 0; p < pages; ++p) {
        EXPECT_EQ(text(panel, NoticeLayer::kPageLabel), std::to_string(p + 1) + "/" + std::to_string(pages));
        // Pages break between lines, so joining them with a newline must give back the message
        // exactly; a lost, repeated or reordered line would show.
        all += (all.empty() ? "" : "\n") + noticeText();
        pressNotice(NoticeLayer::kPageMenu, NoticeLayer::kNextPage);
    }
    // The loop presses next once per page, the last page included. With 3 pages that is 3 presses
    // from page 0, yet the page must stop at 2.
    EXPECT_EQ(notice()->page(), pages - 1);
    EXPECT_EQ(all, message);
    // The text stays above the page row.
    auto* label = panel->getChildByTag(NoticeLayer::kText);
    auto* arrow = panel->getChildByTag(NoticeLayer::kPageMenu)->getChildByTag(NoticeLayer::kNextPage);
    // The y axis points up, so the label's lower edge has to lie above the arrow's upper edge.
    EXPECT_GT(engine::describeNode(label).worldBox.getMinY(), engine::describeNode(arrow).worldBox.getMaxY());

    // A short message keeps the small box.
    NoticeLayer::showOverRunningScene("截屏", "已经保存至相册中。");
    ASSERT_NE(notice(), nullptr);
    // A count of 0 stands for a notice without paging, as opposed to one with a single page.
    EXPECT_EQ(notice()->pageCount(), 0);
    // The panel is looked up again because the earlier pointer belongs to the long notice.
    EXPECT_EQ(notice()->getChildByTag(NoticeLayer::kPanel)->getContentSize().height, 140);
    EXPECT_EQ(noticeText(), "已经保存至相册中。");
}
