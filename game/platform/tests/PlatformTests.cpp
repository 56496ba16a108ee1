/*
 * Checks the game's platform calls, the host callbacks and the desktop host, using real files in a
 * temporary folder. The fixture gives each test its own writable path and leaves no poster
 * installed, so callback work waits until the test calls drain() and can be checked before and
 * after. Recording bridges or desktop hooks stand where the real platform would be and note what
 * reached them. Settings, bridge and callback queue are global, which is why SetUp and TearDown
 * reset them.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <thread>

#include "QuietPlatform.h"
#include "engine/FileUtils.h"
#include "engine/GameClock.h"
#include "engine/MessageBox.h"
#include "engine/Plist.h"
#include "engine/UserDefault.h"
#include "platform/Analytics.h"
#include "platform/AppPlatform.h"
#include "platform/DesktopPlatform.h"
#include "platform/NativeCallbacks.h"
#include "platform/PlatformBridge.h"

namespace fs = std::filesystem;

namespace {

class PlatformTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id and the test name keep runs in parallel from sharing a folder.
        dir_ = fs::temp_directory_path() / ("qb-platform-" + std::to_string(::getpid()) + "-" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        engine::FileUtils::getInstance().setWritablePath(dir_.string() + "/");
        // The settings object outlives a test, so it is reloaded once the path points to the new
        // empty folder.
        engine::UserDefault::getInstance().reload();
        NativeCallbacks::setPoster(nullptr);
        // Runs whatever an earlier test left queued, so that later drain() counts belong to this
        // test alone.
        NativeCallbacks::drain();
    }
    void TearDown() override {
        // Releases a bridge whose hooks may refer to local variables of the finished test, before
        // anything can call them again.
        PlatformBridge::install(nullptr);
        fs::remove_all(dir_);
    }
    engine::UserDefault& ud() { return engine::UserDefault::getInstance(); }
    fs::path dir_;
};

// A bridge that records what the game asked of the platform.
struct RecordingBridge : QuietPlatform {
    // Stays false until a test switches it on, so one bridge can show both answers.
    bool videoReady = false;
    std::vector<std::string> boxes;
    std::string lastSns;
    std::string deviceId() override { return "uuid"; }
    bool saveToGallery(const std::string&) override { return true; }
    void shareToNetwork(const std::string&, const std::string& sns, const std::string&) override { lastSns = sns; }
    bool isVideoReady() override { return videoReady; }
    void messageBox(const std::string& title, const std::string&) override { boxes.push_back(title); }
};

TEST_F(PlatformTest, WithoutBridgeEveryCallIsEmpty) {
    EXPECT_EQ(AppPlatform::deviceId(), "");
    EXPECT_FALSE(AppPlatform::saveToGallery("/nope.png"));
    EXPECT_FALSE(AppPlatform::isVideoReady());
    EXPECT_FALSE(AppPlatform::isVideoWatched());
    EXPECT_FALSE(Analytics::isAppInstalled("a.b"));
}

TEST_F(PlatformTest, ShareTypesMapToNetworkNames) {
    auto bridge = std::make_shared<RecordingBridge>();
    PlatformBridge::install(bridge);
    // Types 0 and 9 lie outside the known 1 to 4 and must fall back to twitter.
    const std::pair<int, const char*> cases[] = {{1, "twitter"}, {2, "facebook"}, {3, "line"},
                                                 {4, "Instagram"}, {0, "twitter"}, {9, "twitter"}};
    for (auto [type, name] : cases) {
        AppPlatform::shareToNetwork("t", type, "");
        EXPECT_EQ(bridge->lastSns, name) << type;
    }
}

TEST_F(PlatformTest, ShowMovieSendsTheCommandOnlyWhenAVideoIsReady) {
    auto bridge = std::make_shared<RecordingBridge>();
    PlatformBridge::install(bridge);
    AppPlatform::showVideo();
    EXPECT_TRUE(bridge->boxes.empty());
    bridge->videoReady = true;
    AppPlatform::showVideo();
    // ASSERT stops the test here if the list is empty, since the next line indexes it. A size of
    // one also proves that the first showVideo() sent nothing.
    ASSERT_EQ(bridge->boxes.size(), 1u);
    EXPECT_EQ(bridge->boxes[0], "show_ad_movie");
}

TEST_F(PlatformTest, SetPointAddsOnlyForValidKindAndNumber) {
    struct Case { const char* kind; const char* points; int silver; int gold; bool flag; };
    // Starting from 250 silver and 5 gold, "150" gives 400 silver and "-1000" stops at 0. The
    // largest int added to 5 gold must end at that same int, so the balance is capped instead of
    // wrapping. Refused input must leave the flag alone as well as the balances.
    const Case cases[] = {
        {"s", "150", 400, 5, true},   {"g", "3", 250, 8, true},    {"x", "150", 250, 5, false},
        {"s", "12a", 250, 5, false},  {"s", "", 250, 5, false},    {"s", " 5", 250, 5, false},
        {"s", "-1000", 0, 5, true},   {"g", "2147483647", 250, 2147483647, true},
    };
    for (const auto& c : cases) {
        // All cases share one settings store, so balances and flag start afresh each time.
        ud().setIntegerForKey("silverCoin", 250);
        ud().setIntegerForKey("goldCoin", 5);
        ud().setBoolForKey("isCoinUpdate", false);
        NativeCallbacks::grantPoints(c.kind, c.points);
        EXPECT_EQ(ud().getIntegerForKey("silverCoin"), 250) << "queued, not yet applied";
        NativeCallbacks::drain();
        EXPECT_EQ(ud().getIntegerForKey("silverCoin"), c.silver) << c.kind << c.points;
        EXPECT_EQ(ud().getIntegerForKey("goldCoin"), c.gold) << c.kind << c.points;
        EXPECT_EQ(ud().getBoolForKey("isCoinUpdate"), c.flag) << c.kind << c.points;
    }
}

TEST_F(PlatformTest, CallbacksFromAnotherThreadRunOnlyWhenDrained) {
    ud().setIntegerForKey("silverCoin", 0);
    std::thread t([] {
        for (int i = 0; i < 100; ++i) NativeCallbacks::grantPoints("s", "1");
    });
    // Joining first means all 100 grants are queued before the checks; the balance of 0 then shows
    // that none ran on the other thread.
    t.join();
    EXPECT_EQ(ud().getIntegerForKey("silverCoin"), 0);
    EXPECT_EQ(NativeCallbacks::drain(), 100);
    EXPECT_EQ(ud().getIntegerForKey("silverCoin"), 100);
}

TEST_F(PlatformTest, ShareResultsDependOnSalesCatMode) {
    NativeCallbacks::shareCompleted();
    NativeCallbacks::drain();
    // Outside salesCatMode a finished share sets isSnsSuccess and leaves the two cat flags
    // untouched.
    EXPECT_TRUE(ud().getBoolForKey("isSnsSuccess"));
    EXPECT_FALSE(ud().getBoolForKey("isCatShareUpdate"));
    EXPECT_FALSE(ud().getBoolForKey("isShareSuccess"));

    ud().setBoolForKey("salesCatMode", true);
    NativeCallbacks::shareCompleted();
    NativeCallbacks::drain();
    EXPECT_TRUE(ud().getBoolForKey("isCatShareUpdate"));
    EXPECT_TRUE(ud().getBoolForKey("isShareSuccess"));

    // Cleared so that the cancel has to set it again. isShareSuccess is still true from the step
    // before, so the last check proves that a cancel resets it.
    ud().setBoolForKey("isCatShareUpdate", false);
    NativeCallbacks::shareCancelled();
    NativeCallbacks::drain();
    EXPECT_TRUE(ud().getBoolForKey("isCatShareUpdate"));
    EXPECT_FALSE(ud().getBoolForKey("isShareSuccess"));
}

TEST_F(PlatformTest, RewardInfoFileIsReplacedWhole) {
    const std::string path = dir_.string() + "/rewardInfo.svd";
    // Text that is no plist: the read below succeeds only if the old content is gone, not appended
    // to.
    std::ofstream(path) << "old junk";
    NativeCallbacks::storeRewardInfo("app1", "r", "10", "2027-01-01 00:00:00");
    NativeCallbacks::drain();
    auto result = engine::readPlistFile(path);
    ASSERT_TRUE(result.ok) << result.error;
    EXPECT_EQ(result.value["appId"].asString(), "app1");
    EXPECT_EQ(result.value["reward"].asString(), "r");
    EXPECT_EQ(result.value["value"].asString(), "10");
    EXPECT_EQ(result.value["limit"].asString(), "2027-01-01 00:00:00");
}

TEST_F(PlatformTest, DesktopIdentifierIsCreatedOnceAndKept) {
    DesktopPlatform p;
    std::string id = p.deviceId();
    EXPECT_EQ(id.size(), 36u);
    // A new object shares no members with p, so an equal identifier must have been stored outside
    // the object.
    EXPECT_EQ(DesktopPlatform().deviceId(), id);
}

TEST_F(PlatformTest, DesktopSaveToGalleryCopiesAndReportsFailure) {
    const std::string pics = dir_.string() + "/pictures";
    ::setenv("QUILLBROOK_PICTURES_DIR", pics.c_str(), 1);
    const std::string src = dir_.string() + "/shot.png";
    // The unnamed stream closes at the end of the statement, so the file is complete before it is
    // copied.
    std::ofstream(src, std::ios::binary) << "PNGDATA";
    DesktopPlatform p;
    EXPECT_TRUE(p.saveToGallery(src));
    int copies = 0;
    // Copies are found by listing the folder, so the test does not depend on the names they are
    // given.
    for (auto& e : fs::directory_iterator(pics)) {
        ++copies;
        std::ifstream in(e.path(), std::ios::binary);
        std::string body((std::istreambuf_iterator<char>(in)), {});
        EXPECT_EQ(body, "PNGDATA");
    }
    EXPECT_EQ(copies, 1);
    EXPECT_FALSE(p.saveToGallery(dir_.string() + "/missing.png"));

    // A second picture of the same name within the same second keeps the first.
    engine::GameClock::instance().set(1800000000);
    std::ofstream(src, std::ios::binary | std::ios::trunc) << "FIRST";
    EXPECT_TRUE(p.saveToGallery(src));
    std::ofstream(src, std::ios::binary | std::ios::trunc) << "SECOND";
    EXPECT_TRUE(p.saveToGallery(src));
    // Listing order is unspecified, so the contents are compared as a multiset; a lost,
    // overwritten or doubled picture still fails. "PNGDATA" is the copy from the first half of the
    // test.
    std::multiset<std::string> bodies;
    for (auto& e : fs::directory_iterator(pics)) {
        std::ifstream in(e.path(), std::ios::binary);
        bodies.insert(std::string((std::istreambuf_iterator<char>(in)), {}));
    }
    EXPECT_EQ(bodies, (std::multiset<std::string>{"PNGDATA", "FIRST", "SECOND"}));
    // The clock is shared by the whole process, so a fixed time would carry over into later tests.
    engine::GameClock::instance().useSystemTime();

    // A gallery folder that cannot be made (a file holds its parent's name).
    ::setenv("QUILLBROOK_PICTURES_DIR", (src + "/pictures").c_str(), 1);
    EXPECT_FALSE(p.saveToGallery(src));
    ::unsetenv("QUILLBROOK_PICTURES_DIR");
}

TEST_F(PlatformTest, DesktopShareWithoutDialogIsACancel) {
    // In this mode a cancel sets isCatShareUpdate, which tells it apart from no callback having
    // come at all.
    ud().setBoolForKey("salesCatMode", true);
    DesktopPlatform p;
    p.shareToNetwork("hello", "twitter", "");
    NativeCallbacks::drain();
    EXPECT_TRUE(ud().getBoolForKey("isCatShareUpdate"));
    EXPECT_FALSE(ud().getBoolForKey("isShareSuccess"));
}

TEST_F(PlatformTest, DesktopCommandsAndAnalytics) {
    std::vector<std::string> opened;
    DesktopPlatform::Hooks hooks;
    hooks.openUrl = [&](const std::string& url) { opened.push_back(url); return true; };
    // The test keeps its own pointer because pushEnabled() is not part of the bridge interface.
    auto p = std::make_shared<DesktopPlatform>(hooks);
    PlatformBridge::install(p);
    // Goes through the handler that install() set, so the route from the engine to the bridge is
    // covered too.
    engine::messageBox("notice_url", "http://127.0.0.1/rule.php");
    EXPECT_EQ(opened, std::vector<std::string>{"http://127.0.0.1/rule.php"});
    engine::messageBox("PushNotification", "OFF");
    EXPECT_FALSE(p->pushEnabled());
    // No playVideoStandIn hook is set, so the video must count as watched by the time the call
    // returns.
    AppPlatform::showVideo();  // no stand-in UI: completes at once
    EXPECT_TRUE(AppPlatform::isVideoWatched());
    Analytics::sendEventId("toppage");
    std::ifstream log(dir_.string() + "/analytics.log");
    std::string all((std::istreambuf_iterator<char>(log)), {});
    EXPECT_NE(all.find("event\ttoppage"), std::string::npos);
    EXPECT_FALSE(DesktopPlatform::openUrlWithXdgOpen("file:///etc/passwd"));
}

TEST_F(PlatformTest, APageNoBrowserOpenedIsShownInTheGame) {
    // With a browser the page must not appear in the game; without one the same address must reach
    // showPageInGame exactly once.
    for (const bool browser : {true, false}) {
        std::vector<std::string> shown;
        DesktopPlatform::Hooks hooks;
        hooks.openUrl = [browser](const std::string&) { return browser; };
        hooks.showPageInGame = [&](const std::string& url) { shown.push_back(url); };
        // Replaces the bridge of the previous pass, whose hook refers to a list that no longer
        // exists.
        PlatformBridge::install(std::make_shared<DesktopPlatform>(hooks));
        engine::messageBox("notice_url", "http://127.0.0.1/support.php");
        EXPECT_EQ(shown, browser ? std::vector<std::string>{} : std::vector<std::string>{"http://127.0.0.1/support.php"})
            << (browser ? "a browser opened it" : "no browser");
    }
}

TEST_F(PlatformTest, InstalledAppsComeFromTheSetting) {
    ::setenv("QUILLBROOK_INSTALLED_APPS", "a.b,c.d", 1);
    EXPECT_TRUE(DesktopPlatform::isListedInstalled("c.d"));
    // "c" is only the beginning of "c.d": whole names count, not prefixes.
    EXPECT_FALSE(DesktopPlatform::isListedInstalled("c"));
    EXPECT_FALSE(DesktopPlatform::isListedInstalled(""));
    ::unsetenv("QUILLBROOK_INSTALLED_APPS");
    // "a.b" was listed a moment ago, so the setting has to be read afresh on each call.
    EXPECT_FALSE(DesktopPlatform::isListedInstalled("a.b"));
}

} // namespace
