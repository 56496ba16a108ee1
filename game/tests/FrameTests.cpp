// The app shell's resume rule, the common popups and the yard frame.
#include <gtest/gtest.h>

#include "App.h"
#include "GameFixture.h"
#include "GameLayer.h"
#include "Keys.h"
#include "LoadingLayer.h"
#include "ModalLayer.h"
#include "MyErrorLayer.h"
#include "SceneFlow.h"
#include "Util.h"
#include "engine/Director.h"
#include "engine/GameClock.h"
#include "engine/Label.h"
#include "engine/Menu.h"
#include "engine/Sprite.h"

namespace {

class FrameTest : public GameFixture {
protected:
    void SetUp() override {
        GameFixture::SetUp();
        addCommonFrames();
        bootScenes = 0;
        SceneFlow::setBootScene([this] {
            ++bootScenes;
            return engine::Scene::create();
        });
    }
    engine::Scene* runScene() {
        auto* scene = engine::Scene::create();
        engine::Director::getInstance()->runWithScene(scene);
        stepFrames(1);
        return scene;
    }
    int bootScenes = 0;
};

TEST_F(FrameTest, ResumeRuleRestartsFromFiveMinutesAwayEitherWay) {
    struct Case { double away; bool restart; };
    for (Case c : {Case{299, false}, Case{300, true}, Case{-299, false}, Case{-300, true}, Case{0, false}}) {
        auto& clock = engine::GameClock::instance();
        keys::set(keys::lastLogin, Util::nowDateStr());
        clock.advance(c.away);
        bootScenes = 0;
        EXPECT_EQ(App::applyResumeRule(), c.restart) << c.away;
        EXPECT_EQ(bootScenes, c.restart ? 1 : 0) << c.away;
        clock.advance(-c.away);
    }
    keys::set(keys::lastLogin, "");
    EXPECT_TRUE(App::applyResumeRule()) << "never stamped: a fresh boot";
}

TEST_F(FrameTest, BackgroundStopsFramesAndForegroundAppliesTheRule) {
    runScene();
    keys::set(keys::lastLogin, Util::nowDateStr());
    App::didEnterBackground();
    EXPECT_FALSE(engine::Director::getInstance()->step(1.0f / 60));
    engine::GameClock::instance().advance(301);
    App::willEnterForeground();
    EXPECT_TRUE(engine::Director::getInstance()->step(1.0f / 60));
    EXPECT_EQ(bootScenes, 1);
}

TEST_F(FrameTest, ErrorCodesHaveTheirTexts) {
    const std::tuple<int, const char*, const char*> cases[] = {
        {1, "无法购入", "最多可设置6个食物\n消耗后请再购入"},
        {2, "无法购入", "银小判不足"},
        {3, "无法购入", "金小判不足"},
        {4, "无法购入", "A级木天蓼需要「２０种回头客」\n「平均满足度８０%以上」的\n利用"},
        {5, "无法购入", "B级木天蓼需要\n招待１０次成功就可解放"},
        {6, "无法使用", "扩张设施必需道具\n扩张结束后可使用"},
        {7, "无法使用", "银小判不足\n请设定所持小判内数额"},
        {8, "无法使用", "金小判不足\n请设定所持小判内数额"},
        {9, "无法选择", "教程中。\n请听从主人的指导。"},
        {80, "请输入主人名", "请设定在10文字以内"},
        {81, "主人名过长", "请设定在10文字以内"},
        {82, "主人名无法使用", "包含不能使用的文字"},
        {100, "通信失败", "请在信号好的地方\n重新尝试"},
        {101, "设定时间错误", "请修改手机的\n时间设定"},
        {102, "维护中", "非常抱歉，\n请等待结束。"},
        {42, "发生错误", "如果没有解决\n请进行咨询。"},
    };
    for (auto [code, title, message] : cases) {
        auto texts = MyErrorLayer::ReErrorArr(code);
        EXPECT_EQ(texts[0], title) << code;
        EXPECT_EQ(texts[1], message) << code;
    }
}

TEST_F(FrameTest, ErrorPopupSwallowsTouchesAndRestartsOnlyWithItsFlag) {
    for (int flag : {0, 1}) {
        auto* scene = runScene();
        int below = 0;
        auto* under = engine::Menu::create();
        scene->addChild(under, 1);
        auto* listener = engine::EventListenerTouchOneByOne::create();
        listener->onTouchBegan = [&](engine::Touch*, engine::Event*) { ++below; return true; };
        engine::Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, under);
        auto* popup = MyErrorLayer::show(scene, 100, flag, 40000, 40000);
        ASSERT_NE(popup, nullptr);
        auto* title = dynamic_cast<engine::Label*>(popup->getChildByTag(750));
        ASSERT_NE(title, nullptr);
        EXPECT_EQ(title->getString(), "通信失败");

        auto* director = engine::Director::getInstance();
        director->injectTouchBegan(0, engine::Vec2(20, 20));  // far from the button
        director->injectTouchEnded(0, engine::Vec2(20, 20));
        stepFrames(1);
        EXPECT_EQ(below, 0) << "the popup swallows what lies outside its button";
        ASSERT_NE(scene->getChildByTag(40000), nullptr);

        bootScenes = 0;
        const engine::Vec2 ok(160, 284 - 30);
        director->injectTouchBegan(0, ok);
        director->injectTouchEnded(0, ok);
        stepFrames(1);
        EXPECT_EQ(scene->getChildByTag(40000), nullptr) << "OK closes it";
        EXPECT_EQ(bootScenes, flag) << "restart only with a non-zero button tag";
    }
}

TEST_F(FrameTest, LoadingDotsCycleEverySecond) {
    auto* scene = runScene();
    auto* loading = LoadingLayer::create();
    scene->addChild(loading, 900, LoadingLayer::kTag);
    loading->viewPopup();
    auto shown = [&] {
        return std::string(loading->getChildByTag(1)->isVisible() ? "1" : "-") +
               (loading->getChildByTag(2)->isVisible() ? "2" : "-") + (loading->getChildByTag(3)->isVisible() ? "3" : "-");
    };
    std::vector<std::string> seen{shown()};
    for (int s = 0; s < 4; ++s) {
        stepFrames(60);
        seen.push_back(shown());
    }
    EXPECT_EQ(seen, (std::vector<std::string>{"1--", "12-", "123", "1--", "12-"}));
    LoadingLayer::closeIn(scene);
    EXPECT_EQ(scene->getChildByTag(LoadingLayer::kTag), nullptr);
}

class YardFrameTest : public FrameTest {
protected:
    GameLayer* makeYard() {
        Util::init_app();
        auto* scene = GameLayer::createScene();
        engine::Director::getInstance()->runWithScene(scene);
        stepFrames(1);
        return dynamic_cast<GameLayer*>(scene->getChildren().front().get());
    }
};

TEST_F(YardFrameTest, CreationBuildsTheYardNodeSceneryAndWeather) {
    keys::set(keys::weather_no, 3);
    GameLayer* yard = makeYard();
    ASSERT_NE(yard, nullptr);
    auto* node = yard->yardNode();
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->getLocalZOrder(), -100);
    EXPECT_FLOAT_EQ(node->getPositionX(), 320);
    EXPECT_FLOAT_EQ(node->getPositionY(), 284);
    EXPECT_FLOAT_EQ(node->getContentSize().width, 640);
    for (int tag : {GameLayer::kFarWeather, GameLayer::kNearWeather}) EXPECT_NE(node->getChildByTag(tag), nullptr) << tag;
    EXPECT_EQ(yard->context().geometry().weatherNo, 3);
    EXPECT_EQ(yard->context().geometry().maxCats, 3u);
    EXPECT_FLOAT_EQ(yard->context().geometry().lowestY, 150);
    EXPECT_FLOAT_EQ(yard->context().geometry().rightmostX, 300);
    EXPECT_FALSE(keys::get(keys::lastLogin).empty()) << "the arrival timer ran once at creation";
}

TEST_F(YardFrameTest, WeatherZeroReadsAsOne) {
    GameLayer* yard = makeYard();
    EXPECT_EQ(yard->context().geometry().weatherNo, 1);
}

TEST_F(YardFrameTest, FlagBusHandlesEveryRaisedFlagOnceInOrder) {
    GameLayer* yard = makeYard();
    keys::set(keys::step_no, 12);  // a step whose tutorial flag shows nothing
    for (auto key : keys::flagBusOrder) keys::set(key, true);
    keys::set(keys::isFirstItem, true);
    keys::flush();
    stepFrames(1);
    std::vector<std::string> expected;
    for (auto key : keys::flagBusOrder) expected.emplace_back(key.name);
    EXPECT_EQ(yard->lastFlagsHandled(), expected);
    for (auto key : keys::flagBusOrder) EXPECT_FALSE(keys::get(key)) << key.name;
    stepFrames(1);
    EXPECT_TRUE(yard->lastFlagsHandled().empty());
}

TEST_F(YardFrameTest, ExtensionAndRankingsRaiseTheCatLimit) {
    keys::set(keys::isBrank, true);
    keys::set(keys::isArank, true);
    Util::init_app();
    Util::importCatalogueText(catalogue::Catalogue::Facility,
                              "h\r1,,tv1,100,0,a\r2,,tv2,100,0,a\r3,,tv3,100,0,a\r4,,tv4,100,0,a\r5,,ext,100,0,a");
    Util::updateFacilityData(5, true, false);
    Util::updateFacilityData(2, true, true);
    Util::updateFacilityData(3, true, true);
    GameLayer* yard = makeYard();
    EXPECT_EQ(yard->context().geometry().maxCats, 6u);
    EXPECT_TRUE(yard->context().geometry().extensionOwned);
    EXPECT_EQ(yard->context().geometry().foodSlotCount, 12);
    EXPECT_FLOAT_EQ(yard->context().geometry().rightmostX, 600);
    EXPECT_EQ(yard->context().geometry().tvModel, 3) << "the last television in use wins";
}

} // namespace
