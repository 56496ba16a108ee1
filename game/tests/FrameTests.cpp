// The app shell's resume rule, the common popups and the yard frame.
#include <gtest/gtest.h>

#include "GameFixture.h"
#include "app/App.h"
#include "boot/ErrorLayer.h"
#include "boot/LoadingLayer.h"
#include "boot/ModalLayer.h"
#include "data/Keys.h"
#include "data/Util.h"
#include "engine/Director.h"
#include "engine/GameClock.h"
#include "engine/Label.h"
#include "engine/Menu.h"
#include "engine/Sprite.h"
#include "engine/sdl/SdlRenderer.h"
#include "ui/SceneFlow.h"
#include "yard/GameLayer.h"

namespace {

// Replaces the boot scene with an empty one that counts its creations. A test can then tell that a
// restart was asked for without running the real boot.
class FrameTest : public GameFixture {
protected:
    // The base SetUp comes first: it creates the directory the frames are written to and resets
    // the director that holds their cache.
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

// The rule looks at the distance from lastLogin in both directions. 299 seconds are still a resume
// and 300 are a restart, and a clock set back by 300 seconds counts the same way.
TEST_F(FrameTest, ResumeRuleRestartsFromFiveMinutesAwayEitherWay) {
    struct Case { double away; bool restart; };
    for (Case c : {Case{299, false}, Case{300, true}, Case{-299, false}, Case{-300, true}, Case{0, false}}) {
        auto& clock = engine::GameClock::instance();
        // Stamped before the clock moves, so the distance is exactly c.away.
        keys::set(keys::lastLogin, Util::nowText());
        clock.advance(c.away);
        bootScenes = 0;
        EXPECT_EQ(App::applyResumeRule(), c.restart) << c.away;
        EXPECT_EQ(bootScenes, c.restart ? 1 : 0) << c.away;
        // Undoes the move, so the cases do not add up.
        clock.advance(-c.away);
    }
    keys::set(keys::lastLogin, "");
    EXPECT_TRUE(App::applyResumeRule()) << "never stamped: a fresh boot";
}

TEST_F(FrameTest, BackgroundStopsFramesAndForegroundAppliesTheRule) {
    runScene();
    keys::set(keys::lastLogin, Util::nowText());
    App::didEnterBackground();
    // step answers false while the app is in the background, which tells the caller that no frame
    // ran.
    EXPECT_FALSE(engine::Director::getInstance()->step(1.0f / 60));
    // 301 seconds lie past the limit of 300, so coming back must also ask for one boot scene.
    engine::GameClock::instance().advance(301);
    App::willEnterForeground();
    EXPECT_TRUE(engine::Director::getInstance()->step(1.0f / 60));
    EXPECT_EQ(bootScenes, 1);
}

// 42 stands for a code without a text of its own and gets the general message. The line breaks are
// part of the expected text, since they shape the layout.
TEST_F(FrameTest, ErrorCodesHaveTheirTexts) {
    const std::tuple<int, const char*, const char*> cases[] = {
        {1, "无法购买", "食物最多只能放6份，\n吃完后再来买吧。"},
        {2, "无法购买", "银小判不足。"},
        {3, "无法购买", "金小判不足。"},
        {4, "无法购买", "猫薄荷A需要20种猫满意而归，\n且平均满足度达到80%以上。"},
        {5, "无法购买", "成功招待10只猫以后，\n才能购买猫薄荷B。"},
        {6, "无法购买", "这个道具需要扩建后的庭院，\n请先在设施商店扩建庭院。"},
        {7, "小判不足", "银小判不够，\n请在持有的数量以内选择。"},
        {8, "小判不足", "金小判不够，\n请在持有的数量以内选择。"},
        {9, "现在还不能选", "请先按照前任店主的说明\n一步一步来吧。"},
        {80, "请输入主人名", "主人名请在20个字以内。"},
        {81, "主人名太长", "主人名请在20个字以内。"},
        {82, "无法使用这个名字", "名字里有不能使用的符号。"},
        {100, "连接失败", "请在网络通畅的地方\n再试一次。"},
        {101, "时间设置有误", "请检查设备的日期和时间\n设置是否正确。"},
        {102, "维护中", "非常抱歉，\n请等维护结束后再来。"},
        {42, "出错了", "如果问题没有解决，\n请联系客服。"},
    };
    for (auto [code, title, message] : cases) {
        auto texts = ErrorLayer::errorTexts(code);
        EXPECT_EQ(texts[0], title) << code;
        EXPECT_EQ(texts[1], message) << code;
    }
}

TEST_F(FrameTest, EveryErrorTextFitsBetweenItsTitleAndItsButton) {
    // Laid out with the fonts the window draws with, on the popup's pictures.
    auto* director = engine::Director::getInstance();
    // Real font measures are needed here, because the label boxes compared below depend on the
    // width and height of the drawn text.
    director->setFontMetrics(std::make_shared<engine::sdl::TtfFontMetrics>());
    // These sizes differ from the common frames (170 × 112 and 70 × 32), and the limits checked
    // below follow from the frame and the button.
    addFrames({{"popup002.png", {170, 124}}, {"buttonA_03.png", {80, 34}}});
    auto* scene = runScene();
    for (int code : {1, 2, 3, 4, 5, 6, 7, 8, 9, 80, 81, 82, 100, 101, 102, 103, 104, 105, 106, 107, 108, 42}) {
        auto* popup = ErrorLayer::show(scene, code, 0);
        ASSERT_NE(popup, nullptr);
        std::vector<engine::Rect> texts;
        // The labels come in the order in which they were added, title first and message second.
        // The count is checked before both are taken by index.
        for (const auto& c : popup->getChildren())
            if (dynamic_cast<engine::Label*>(c.get())) texts.push_back(c->getBoundingBox());
        ASSERT_EQ(texts.size(), 2u) << code;
        const engine::Rect title = texts[0], message = texts[1];
        const engine::Rect frame = popup->getChildByTag(700)->getBoundingBox();
        const engine::Rect ok = popup->getChildByTag(650)->getChildren().front()->getBoundingBox();
        // The item's box is measured inside its menu 650, so the menu's own height on the popup is
        // added. Half the item's height above that point is the top of the button.
        const float okTop = popup->getChildByTag(650)->getPositionY() + ok.size.height / 2;
        // Y grows upwards: the title's lower edge must lie at least 4 points above the message's
        // upper edge, and the message in turn 4 above the button.
        EXPECT_GE(title.getMinY() - message.getMaxY(), 4) << code << ": the title sits on the text";
        EXPECT_GE(message.getMinY() - okTop, 4) << code << ": the text runs into OK";
        EXPECT_GE(message.getMinX(), frame.getMinX() + 10) << code;
        EXPECT_LE(message.getMaxX(), frame.getMaxX() - 10) << code;
        // Removed before the next code, so each popup is measured without an earlier one in the
        // scene.
        popup->removeFromParent();
    }
}

TEST_F(FrameTest, ErrorPopupSwallowsTouchesAndRestartsOnlyWithItsFlag) {
    for (int flag : {0, 1}) {
        auto* scene = runScene();
        int below = 0;
        // This menu lies at order 1, below the popup at 40000. Its listener accepts any touch that
        // gets through, so below would count a touch the popup let pass.
        auto* under = engine::Menu::create();
        scene->addChild(under, 1);
        auto* listener = engine::EventListenerTouchOneByOne::create();
        listener->onTouchBegan = [&](engine::Touch*, engine::Event*) { ++below; return true; };
        engine::Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, under);
        auto* popup = ErrorLayer::show(scene, 100, flag, 40000, 40000);
        ASSERT_NE(popup, nullptr);
        auto* title = dynamic_cast<engine::Label*>(popup->getChildByTag(750));
        ASSERT_NE(title, nullptr);
        EXPECT_EQ(title->getString(), "连接失败");

        auto* director = engine::Director::getInstance();
        director->injectTouchBegan(0, engine::Vec2(20, 20));  // far from the button
        director->injectTouchEnded(0, engine::Vec2(20, 20));
        stepFrames(1);
        EXPECT_EQ(below, 0) << "the popup swallows what lies outside its button";
        ASSERT_NE(scene->getChildByTag(40000), nullptr);

        // Set back here so that the count covers the press on OK alone.
        bootScenes = 0;
        // OK lies on the middle line, 30 points below y 284, so the touch goes to (160, 254).
        const engine::Vec2 ok(160, 284 - 30);
        director->injectTouchBegan(0, ok);
        director->injectTouchEnded(0, ok);
        stepFrames(1);
        EXPECT_EQ(scene->getChildByTag(40000), nullptr) << "OK closes it";
        // The flag doubles as the expected count: 0 means no boot scene, 1 means exactly one.
        EXPECT_EQ(bootScenes, flag) << "restart only with a non-zero button tag";
    }
}

TEST_F(FrameTest, LoadingDotsCycleEverySecond) {
    auto* scene = runScene();
    auto* loading = LoadingLayer::create();
    scene->addChild(loading, 900, LoadingLayer::kTag);
    loading->showPopup();
    auto shown = [&] {
        return std::string(loading->getChildByTag(1)->isVisible() ? "1" : "-") +
               (loading->getChildByTag(2)->isVisible() ? "2" : "-") + (loading->getChildByTag(3)->isVisible() ? "3" : "-");
    };
    // The first entry is taken before any time has passed: one dot is shown at once, not after a
    // second.
    std::vector<std::string> seen{shown()};
    for (int s = 0; s < 4; ++s) {
        // 60 steps of 1/60 second make one second. Three states repeat, so the fourth entry equals
        // the first.
        stepFrames(60);
        seen.push_back(shown());
    }
    EXPECT_EQ(seen, (std::vector<std::string>{"1--", "12-", "123", "1--", "12-"}));
    LoadingLayer::closeIn(scene);
    EXPECT_EQ(scene->getChildByTag(LoadingLayer::kTag), nullptr);
}

class YardFrameTest : public FrameTest {
protected:
    // Resets the kind and item tables and then builds the yard, so saved keys and facility rows
    // have to be set before the call. The layer is the first child of its scene.
    GameLayer* makeYard() {
        Util::resetKindAndItemTables();
        auto* scene = GameLayer::createScene();
        engine::Director::getInstance()->runWithScene(scene);
        stepFrames(1);
        return dynamic_cast<GameLayer*>(scene->getChildren().front().get());
    }
};

TEST_F(YardFrameTest, CreationBuildsTheYardNodeSceneryAndWeather) {
    // Set before the yard is built, since the geometry takes the weather at creation.
    keys::set(keys::weather_no, 3);
    GameLayer* yard = makeYard();
    ASSERT_NE(yard, nullptr);
    auto* node = yard->yardNode();
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->getLocalZOrder(), -100);
    // The node is 640 wide and centred on x 320, so it spans x 0 to 640.
    EXPECT_FLOAT_EQ(node->getPositionX(), 320);
    EXPECT_FLOAT_EQ(node->getPositionY(), 284);
    EXPECT_FLOAT_EQ(node->getContentSize().width, 640);
    for (int tag : {GameLayer::kFarWeather, GameLayer::kNearWeather}) EXPECT_NE(node->getChildByTag(tag), nullptr) << tag;
    EXPECT_EQ(yard->context().geometry().weatherNo, 3);
    // 3 cats, with 300 as the rightmost x, are the values of a yard without the extension. The
    // extension test below starts from these.
    EXPECT_EQ(yard->context().geometry().maxCats, 3u);
    EXPECT_FLOAT_EQ(yard->context().geometry().lowestY, 150);
    EXPECT_FLOAT_EQ(yard->context().geometry().rightmostX, 300);
    EXPECT_FALSE(keys::get(keys::lastLogin).empty()) << "the arrival timer ran once at creation";
}

// Nothing is stored in a fresh game, so the key reads 0. The yard must turn that into 1, the first
// number the weather pictures have.
TEST_F(YardFrameTest, WeatherZeroReadsAsOne) {
    GameLayer* yard = makeYard();
    EXPECT_EQ(yard->context().geometry().weatherNo, 1);
}

TEST_F(YardFrameTest, FlagBusHandlesEveryRaisedFlagOnceInOrder) {
    GameLayer* yard = makeYard();
    keys::set(keys::step_no, 12);  // a step whose tutorial flag shows nothing
    // With the whole list raised before a single frame, the record of that frame shows both the
    // order and that no flag was left for later.
    for (auto key : keys::flagBusOrder) keys::set(key, true);
    keys::set(keys::isFirstItem, true);
    keys::flush();
    stepFrames(1);
    std::vector<std::string> expected;
    for (auto key : keys::flagBusOrder) expected.emplace_back(key.name);
    EXPECT_EQ(yard->lastFlagsHandled(), expected);
    for (auto key : keys::flagBusOrder) EXPECT_FALSE(keys::get(key)) << key.name;
    // The second frame finds nothing, so handling one flag has not raised another one of the list.
    stepFrames(1);
    EXPECT_TRUE(yard->lastFlagsHandled().empty());
}

TEST_F(YardFrameTest, ExtensionAndRankingsRaiseTheCatLimit) {
    keys::set(keys::isGradeB, true);
    keys::set(keys::isGradeA, true);
    Util::resetKindAndItemTables();
    // Rows are separated by \r and the first one is a header. The import gives the facility table
    // five short rows, where 1 to 4 are televisions and 5 is the extension.
    Util::importCatalogueText(catalogue::Catalogue::Facility,
                              "h\r1,,tv1,100,0,a\r2,,tv2,100,0,a\r3,,tv3,100,0,a\r4,,tv4,100,0,a\r5,,ext,100,0,a");
    // Owned but not in use: owning the extension is enough for extensionOwned below.
    Util::updateFacility(5, true, false);
    Util::updateFacility(2, true, true);
    // Written past the shop, which would have released 2. With both in use the later row decides,
    // so the model is 3.
    Util::updateFacility(3, true, true);
    // makeYard resets the kind and item tables once more, and the facility rows set above have to
    // outlive that.
    GameLayer* yard = makeYard();
    // The limit rises from 3 to 6 with the extension and both grade keys set.
    EXPECT_EQ(yard->context().geometry().maxCats, 6u);
    EXPECT_TRUE(yard->context().geometry().extensionOwned);
    EXPECT_EQ(yard->context().geometry().foodSlotCount, 12);
    EXPECT_FLOAT_EQ(yard->context().geometry().rightmostX, 600);
    EXPECT_EQ(yard->context().geometry().tvModel, 3) << "the last television in use wins";
}

} // namespace
