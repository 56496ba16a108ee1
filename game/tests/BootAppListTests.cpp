// The app-list transit scene: which promoted apps are reported, what
// "applist.svd" keeps, when the install reward counts, and the way on.
#include <gtest/gtest.h>

#include <set>

#include "GameFixture.h"
#include "QuietPlatform.h"
#include "boot/ErrorLayer.h"
#include "boot/SendAppInfoLayer.h"
#include "data/Keys.h"
#include "data/Util.h"
#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "engine/HttpClient.h"
#include "engine/Label.h"
#include "engine/Plist.h"
#include "engine/WriteFaults.h"
#include "online/Online.h"
#include "platform/PlatformBridge.h"
#include "ui/SceneFlow.h"

namespace {

// A device with a given set of installed apps that records what is reported.
class TestDevice : public QuietPlatform {
public:
    // Stands in for the packages on the device. isAppInstalled looks names up here, so a test
    // changes the device simply by assigning a new set between replies.
    std::set<std::string> installed;
    std::vector<std::string> reported;
    std::string deviceId() override { return "test-device"; }
    bool isAppInstalled(const std::string& p) override { return installed.count(p) > 0; }
    void sendAppId(const std::string& id) override { reported.push_back(id); }
};

class AppListTest : public GameFixture {
protected:
    void SetUp() override {
        GameFixture::SetUp();
        addCommonFrames();
        device = std::make_shared<TestDevice>();
        PlatformBridge::install(device);
        yardScenes = bootScenes = 0;
        SceneFlow::setYardScene([this] { ++yardScenes; return engine::Scene::create(); });
        SceneFlow::setBootScene([this] { ++bootScenes; return engine::Scene::create(); });
        // Nothing listens here; the scene's own request is cancelled below and
        // the replies are handed in by the tests.
        online::configure({"http://127.0.0.1:9/", "http://127.0.0.1:9/", "", "k"});
    }
    // Requests are cancelled and the platform is uninstalled before the base fixture tears down,
    // the reverse of the order in SetUp.
    void TearDown() override {
        engine::HttpClient::getInstance().cancelAll();
        PlatformBridge::install(nullptr);
        GameFixture::TearDown();
    }
    std::string path(const char* file) { return (dir_ / file).string(); }
    std::vector<std::string> savedList() { return SendAppInfoLayer::knownApps(); }
    // Writes the stored list directly, under the same file name that knownApps reads back, so a
    // test can set up an earlier run without going through applyAppList.
    void saveList(const std::vector<std::string>& apps) {
        engine::ValueVector v(apps.begin(), apps.end());
        engine::writePlistFile(path("applist.svd"), engine::Value(engine::ValueMap{{"listArray", engine::Value(v)}}));
    }
    // All values go in as text, the amount included. Just the app id and the limit vary between
    // cases; the limit is a time text as Util::futureText makes it.
    void saveReward(const std::string& appId, const std::string& limit) {
        engine::writePlistFile(path("rewardInfo.svd"),
                               engine::Value(engine::ValueMap{{"appId", engine::Value(appId)},
                                                              {"reward", engine::Value("gold")},
                                                              {"value", engine::Value("5")},
                                                              {"limit", engine::Value(limit)}}));
    }
    // The request is cancelled before the first frame is stepped, so its own result cannot get in
    // ahead of the reply the test hands over. The layer is taken as the scene's first child; the
    // cast gives null if another type stands there.
    SendAppInfoLayer* runLayer() {
        auto* scene = SendAppInfoLayer::createScene();
        engine::Director::getInstance()->runWithScene(scene);
        engine::HttpClient::getInstance().cancelAll();
        stepFrames(1);
        return dynamic_cast<SendAppInfoLayer*>(scene->getChildren().front().get());
    }
    std::shared_ptr<TestDevice> device;
    int yardScenes = 0, bootScenes = 0;
};

TEST_F(AppListTest, InstalledAppsAreReportedOnceAndRemembered) {
    // jp.noid is installed but listed without an id, so it is neither reported nor stored. jp.c is
    // listed but not installed and stays out of the list too, which leaves it free to be reported
    // further down.
    device->installed = {"jp.a", "jp.b", "jp.noid"};
    const std::vector<online::PromotedApp> reply = {
        {"jp.a", "A"}, {"jp.b", "B"}, {"jp.c", "C"}, {"jp.noid", ""}, {"", "E"}};
    SendAppInfoLayer::applyAppList(reply);
    EXPECT_EQ(device->reported, (std::vector<std::string>{"A", "B"})) << "installed, with an id";
    EXPECT_EQ(savedList(), (std::vector<std::string>{"jp.a", "jp.b"}));
    EXPECT_FALSE(keys::get(keys::rewardcheck));

    // Known apps are never reported again; one no longer listed drops out,
    // one still listed stays even when it is gone from the device.
    device->reported.clear();
    device->installed = {"jp.a", "jp.c"};
    // The stored list is rebuilt in the order of the reply: a, b before, now b, a, c. jp.b stays
    // because it was known and is still listed, jp.c joins because it is now installed, and only
    // jp.c is new enough to be reported.
    SendAppInfoLayer::applyAppList({{"jp.b", "B"}, {"jp.a", "A"}, {"jp.c", "C"}});
    EXPECT_EQ(device->reported, std::vector<std::string>{"C"});
    EXPECT_EQ(savedList(), (std::vector<std::string>{"jp.b", "jp.a", "jp.c"}));
    // jp.a is still installed here, yet it drops out: being listed decides, not being on the
    // device.
    SendAppInfoLayer::applyAppList({{"jp.c", "C"}});
    EXPECT_EQ(savedList(), std::vector<std::string>{"jp.c"});

    SendAppInfoLayer::applyAppList({});
    EXPECT_TRUE(savedList().empty()) << "an empty list is written empty";
    // The file is checked as well as the list, because an empty reply has to leave a file behind
    // and not remove it.
    EXPECT_TRUE(engine::FileUtils::getInstance().isFileExist(path("applist.svd")));
}

TEST_F(AppListTest, TheRewardCountsOnlyForItsAppFoundBeforeItsLimit) {
    // limitIn is in seconds from now, negative for a limit already past. appId is matched against
    // the id in the reply ("R"), not the package name ("jp.r").
    struct Case { std::string appId; double limitIn; bool alreadyKnown; bool reward; };
    const Case cases[] = {{"R", 3600, false, true},
                          {"R", -60, false, false},   // limit passed
                          {"X", 3600, false, false},  // another app
                          {"R", 3600, true, false}};  // found on an earlier run
    // Each round writes both files anew, so no case depends on what the one before it stored.
    for (const Case& c : cases) {
        saveList(c.alreadyKnown ? std::vector<std::string>{"jp.r"} : std::vector<std::string>{});
        saveReward(c.appId, Util::futureText(c.limitIn));
        device->installed = {"jp.r"};
        // The flag starts as the opposite of what is expected, so a reply that leaves it alone
        // fails in every row: the first must turn false into true, the other three true into
        // false.
        keys::set(keys::rewardcheck, !c.reward);
        SendAppInfoLayer::applyAppList({{"jp.r", "R"}, {"jp.s", "S"}});
        EXPECT_EQ(keys::get(keys::rewardcheck), c.reward) << c.appId << " " << c.limitIn;
    }
}

TEST_F(AppListTest, ASingleAppReplyGoesOnWithoutTouchingAnything) {
    // Both seeds are values that ordinary handling of a reply without apps would change: the list
    // would be emptied and the flag cleared.
    saveList({"jp.old"});
    keys::set(keys::rewardcheck, true);
    auto* layer = runLayer();
    ASSERT_NE(layer->getChildByTag(SendAppInfoLayer::kLoading), nullptr);
    online::AppListResult one;
    one.outcome = online::Outcome::Ok;
    one.skip = true;
    layer->onAppList(one);
    EXPECT_EQ(savedList(), std::vector<std::string>{"jp.old"});
    EXPECT_TRUE(keys::get(keys::rewardcheck));
    // Brackets the delay at 60 frames a second: 175 frames are about 2.9 s, still too early, and
    // 181 are just past the 180 that make 3 s.
    stepFrames(175);
    EXPECT_EQ(yardScenes, 0);
    stepFrames(6);
    EXPECT_EQ(yardScenes, 1) << "3 s later";
}

TEST_F(AppListTest, NoReplyShowsTheNetworkErrorWithRestart) {
    auto* layer = runLayer();
    online::AppListResult failed;  // a transport failure
    layer->onAppList(failed);
    ErrorLayer* popup = nullptr;
    for (const auto& c : layer->getChildren())
        if (auto* e = dynamic_cast<ErrorLayer*>(c.get())) popup = e;
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->getLocalZOrder(), 40000);
    auto* menu = popup->getChildByTag(650);
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->getChildren().front()->getTag(), 1);
    // 200 frames are more than the 180 after which a good reply moves on, so a yard scene still to
    // come would have shown by now.
    stepFrames(200);
    EXPECT_EQ(yardScenes, 0);
    EXPECT_NE(layer->getChildByTag(SendAppInfoLayer::kLoading), nullptr) << "left under the error popup";
}

TEST_F(AppListTest, AListTheDeviceCannotStoreShowsTheStorageErrorWithRestart) {
    auto* layer = runLayer();
    // Armed after the scene is up and cleared straight after the reply, so that just the store
    // made by onAppList fails. Clearing comes before the assertions, since a failed ASSERT returns
    // at once and would leave the fault set.
    engine::WriteFaults::failWrites("applist.svd");  // a full device
    online::AppListResult list;
    list.outcome = online::Outcome::Ok;
    // jp.a is not installed in this test, so the list to store is empty; it is written all the
    // same, and that write is what fails.
    list.apps = {{"jp.a", "A"}};
    layer->onAppList(list);
    engine::WriteFaults::clear();
    ErrorLayer* popup = nullptr;
    for (const auto& c : layer->getChildren())
        if (auto* e = dynamic_cast<ErrorLayer*>(c.get())) popup = e;
    ASSERT_NE(popup, nullptr);
    std::vector<std::string> texts;
    for (const auto& c : popup->getChildren())
        if (auto* l = dynamic_cast<engine::Label*>(c.get())) texts.push_back(l->getString());
    // The title is the first label among the popup's children. at() throws when there are no
    // labels, which fails the test instead of reading past the end.
    EXPECT_EQ(texts.at(0), ErrorLayer::errorTexts(ErrorLayer::kStorageError)[0]);
    EXPECT_EQ(popup->getChildByTag(650)->getChildren().front()->getTag(), 1) << "restart";
    stepFrames(200);
    EXPECT_EQ(yardScenes, 0);
}

} // namespace
