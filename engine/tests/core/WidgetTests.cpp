/*
 * Checks labels, menus, edit boxes and scene captures from the outside, through sizes, callbacks
 * and written files. Label sizes come from the font metrics installed in the director, so the
 * expected numbers can be worked out by hand. Touches, text and keys are injected into the
 * director and followed by a step() before the result is read. Captures are written to disk and
 * then looked up or measured there.
 */
#include <fstream>
#include <string>
#include <vector>

#include "CoreFixture.h"
#include "engine/EditBox.h"
#include "engine/Label.h"
#include "engine/Menu.h"
#include "engine/NodeInfo.h"
#include "engine/RenderTexture.h"
#include "engine/Sprite.h"

using namespace engine;
using qbtest::CoreTest;

using Labels = CoreTest;

TEST_F(Labels, ContentSizeComesFromTheInstalledFontMetrics) {
    struct Case {
        const char* what;
        std::string text;
        std::string font;
        float size;
        // Zero means free: a zero width does not wrap, and a zero height follows the text.
        Size dims;
        // Worked out from the metrics below: "120" at 12 is 3 × 0.55 × 12 = 19.8 wide and 1.2 × 12
        // = 14.4 high. The wrapped Chinese text would be 75.5 wide on one line; at 30 it takes
        // three lines of 12, so it is 36 high and reports the box width.
        Size expected;
        std::size_t lines;
    };
    // Approximate metrics: ASCII 0.55 × size (bold 0.6), space 0.3, others 1.0;
    // line height 1.2 × size.
    const Case cases[] = {
        {"digits", "120", "Helvetica", 12, {}, {3 * 6.6f, 14.4f}, 1},
        {"bold", "ab", "Helvetica-Bold", 10, {}, {12, 12}, 1},
        {"Chinese", "结束游戏", "Helvetica", 14, {}, {56, 16.8f}, 1},
        {"explicit line break", "确定么？\nok", "Helvetica", 10, {}, {40, 24}, 2},
        {"wrapped at the width", "喜欢的东西有3个", "Helvetica", 10, {30, 0}, {30, 36}, 3},
        {"wrapped at a space", "aa bb", "Helvetica", 10, {12, 0}, {12, 24}, 2},
        {"fixed box", "x", "Helvetica", 10, {100, 50}, {100, 50}, 1},
        {"empty", "", "Helvetica", 10, {}, {0, 0}, 0},
    };
    for (const Case& c : cases) {
        Label* l = Label::createWithSystemFont(c.text, c.font, c.size, c.dims);
        EXPECT_NEAR(l->getContentSize().width, c.expected.width, 1e-3) << c.what;
        EXPECT_NEAR(l->getContentSize().height, c.expected.height, 1e-3) << c.what;
        EXPECT_EQ(l->getStringNumLines(), c.lines) << c.what;
    }
}

TEST_F(Labels, OtherMetricsAndTextChangesRelayout) {
    // Each character is twice the size wide and a line is as high as the size. utf8Length() counts
    // characters, not bytes: 枚 has three bytes but measures 2 × 8 = 16.
    struct Wide : FontMetrics {
        TextLayout layout(const std::string& text, const std::string&, float size, float wrap) const override {
            return breakLines(text, wrap, size, size, [size](const std::string& s) { return size * 2 * utf8Length(s); });
        }
    };
    director()->setFontMetrics(std::make_shared<Wide>());
    Label* l = Label::createWithSystemFont("枚", "Helvetica", 8);
    EXPECT_EQ(l->getContentSize(), Size(16, 8));
    l->setString("%d");
    EXPECT_EQ(l->getContentSize(), Size(32, 8));
    l->setAnchorPoint(Vec2(1, 0.5f));
    l->setPosition(100, 100);
    // Anchor (1, 0.5) puts the right edge at 100, so x = 100 − 32 = 68 and y = 100 − 8/2 = 96.
    EXPECT_EQ(l->getBoundingBox(), Rect(68, 96, 32, 8));
    NodeInfo info = describeNode(l);
    EXPECT_EQ(info.text, "%d");
    EXPECT_EQ(info.font, "Helvetica");
    EXPECT_FLOAT_EQ(info.fontSize, 8);
}

class Menus : public CoreTest {
protected:
    void SetUp() override {
        CoreTest::SetUp();
        useTempDirForResources();
        png("buttonA_05.png", 120, 60);  // 60 × 30 points
    }
    // The callback records the sender's tag in pressedTags, so a test sees which item ran and how
    // often; the cast relies on the sender being a node, here the item itself.
    MenuItemSprite* button(int tag) {
        Sprite* normal = Sprite::create("buttonA_05.png");
        Sprite* pressed = Sprite::create("buttonA_05.png");
        pressed->setOpacity(150);
        auto* item = MenuItemSprite::create(normal, pressed, [this](Ref* sender) {
            pressedTags.push_back(static_cast<Node*>(sender)->getTag());
        });
        item->setTag(tag);
        return item;
    }
    // touch() and release() both use touch id 1, so a release ends the press begun before it.
    void touch(Vec2 p) {
        director()->injectTouchBegan(1, p);
        step();
    }
    void release(Vec2 p) {
        director()->injectTouchEnded(1, p);
        step();
    }
    std::vector<int> pressedTags;
};

TEST_F(Menus, TapRunsTheCallbackWithTheSenderAndShowsThePressedPicture) {
    MenuItemSprite* a = button(460);
    MenuItemSprite* b = button(2100);
    // The null pointer ends the variable argument list.
    Menu* menu = Menu::create(a, b, nullptr);
    menu->alignItemsHorizontallyWithPadding(10);
    menu->setPosition(160, 254);
    scene->addChild(menu, 51, 480);
    // Two 60-point items with 10 between: centres at −35 and +35.
    EXPECT_EQ(a->getPosition(), Vec2(-35, 0));
    EXPECT_EQ(b->getPosition(), Vec2(35, 0));
    // The menu stands at x = 160 and b at +35 inside it, so this hits b only.
    touch(Vec2(160 + 35, 254));
    EXPECT_TRUE(b->isSelected());
    EXPECT_TRUE(b->getSelectedImage()->isVisible());
    EXPECT_FALSE(b->getNormalImage()->isVisible());
    release(Vec2(160 + 35, 254));
    EXPECT_EQ(pressedTags, std::vector<int>{2100});
    EXPECT_FALSE(b->isSelected());
    EXPECT_TRUE(b->getNormalImage()->isVisible());
}

TEST_F(Menus, SlidingOffTheItemOrDisablingItCancelsThePress) {
    MenuItemSprite* a = button(1);
    Menu* menu = Menu::create(a, nullptr);
    scene->addChild(menu);
    // The menu is never positioned, so this relies on its default place, the middle of the scene.
    Vec2 centre(160, 284);
    touch(centre);
    director()->injectTouchMoved(1, Vec2(10, 10));
    step();
    EXPECT_FALSE(a->isSelected());
    release(Vec2(10, 10));
    EXPECT_TRUE(pressedTags.empty());
    // From here one switch is off at a time; each is turned back on before the next, so every
    // empty result has a single cause.
    a->setEnabled(false);
    touch(centre);
    release(centre);
    EXPECT_TRUE(pressedTags.empty());
    a->setEnabled(true);
    menu->setEnabled(false);
    touch(centre);
    release(centre);
    EXPECT_TRUE(pressedTags.empty());
    menu->setEnabled(true);
    menu->setVisible(false);
    touch(centre);
    release(centre);
    EXPECT_TRUE(pressedTags.empty());
}

TEST_F(Menus, VerticalAlignmentAndATopMenuSwallowingTheTouch) {
    MenuItemSprite* a = button(2063);
    MenuItemSprite* b = button(2064);
    MenuItemSprite* c = button(2065);
    Menu* menu = Menu::create(a, b, c, nullptr);
    menu->alignItemsVerticallyWithPadding(10);
    // 30 points of height plus 10 of padding put the centres 40 apart, the first item highest.
    EXPECT_EQ(a->getPosition(), Vec2(0, 40));
    EXPECT_EQ(b->getPosition(), Vec2(0, 0));
    EXPECT_EQ(c->getPosition(), Vec2(0, -40));
    scene->addChild(menu, 31);
    // A second menu over the first, at the same place: it gets the tap.
    Menu* top = Menu::create(button(9), nullptr);
    scene->addChild(top, 40);
    touch(Vec2(160, 284));
    release(Vec2(160, 284));
    // b lies under the same point, so without swallowing 2064 would be recorded as well.
    EXPECT_EQ(pressedTags, std::vector<int>{9});
}

TEST_F(Menus, CallbackRemovingItsOwnMenuIsSafe) {
    Node* popup = Node::create();
    scene->addChild(popup, 994, 994);
    // The callback removes the popup that holds the menu and the item being run, so they must
    // survive until the touch has been handled.
    auto* item = MenuItemSprite::create(Sprite::create("buttonA_05.png"), Sprite::create("buttonA_05.png"),
                                        [this](Ref*) { scene->removeChildByTag(994); });
    popup->addChild(Menu::create(item, nullptr));
    touch(Vec2(160, 284));
    release(Vec2(160, 284));
    EXPECT_EQ(scene->getChildByTag(994), nullptr);
    step();
    // The menu's touch listener must go with it, or later touches would still be sent to a removed
    // menu.
    EXPECT_EQ(director()->getEventDispatcher()->listenerCount(), 0u);
}

using EditBoxes = CoreTest;

TEST_F(EditBoxes, TypingIsCutAtTheMaximumLengthInCharacters) {
    EditBox* box = EditBox::create(Size(200, 30), "");
    box->setPosition(160, 300);
    box->setMaxLength(5);
    box->setPlaceHolder("名前");
    box->setFontSize(14);
    box->setReturnType(EditBox::KeyboardReturnType::Done);
    scene->addChild(box);
    struct D : EditBoxDelegate {
        int returns = 0, ends = 0;
        void editBoxReturn(EditBox*) override { ++returns; }
        void editBoxEditingDidEnd(EditBox*) override { ++ends; }
    } d;
    box->setDelegate(&d);
    // The placeholder is not reported as text.
    EXPECT_EQ(describeNode(box).text, "");
    // Tap to edit, then type.
    director()->injectTouchBegan(1, Vec2(160, 300));
    director()->injectTouchEnded(1, Vec2(160, 300));
    step();
    EXPECT_TRUE(box->isEditing());
    director()->injectText("ねこ");
    director()->injectText("cafe!");
    step();
    // ねこ uses two of the five characters, so only caf of cafe! fits; counted in bytes, ねこ alone
    // would take six.
    EXPECT_EQ(box->getText(), "ねこcaf");
    director()->injectKey(KeyCode::Backspace, true);
    step();
    EXPECT_EQ(box->getText(), "ねこca");
    director()->injectKey(KeyCode::Enter, true);
    step();
    EXPECT_FALSE(box->isEditing());
    EXPECT_EQ(d.returns, 1);
    EXPECT_EQ(d.ends, 1);
    // Not editing: typing goes nowhere. setText obeys the limit too.
    director()->injectText("x");
    step();
    EXPECT_EQ(box->getText(), "ねこca");
    box->setText("一二三四五六七");
    EXPECT_EQ(box->getText(), "一二三四五");
    // d dies with this test body while the box is still in the scene, so the pointer is cleared
    // first.
    box->setDelegate(nullptr);
}

TEST_F(EditBoxes, RemovedWhileEditingStopsTextInput) {
    EditBox* box = EditBox::create(Size(200, 30), "");
    scene->addChild(box);
    box->openKeyboard();
    EXPECT_EQ(director()->getTextInputTarget(), box);
    // Leaving the scene must clear the director's input target, or the text injected below would
    // go to a removed box.
    box->removeFromParent();
    EXPECT_EQ(director()->getTextInputTarget(), nullptr);
    director()->injectText("x");
    step();
}

TEST_F(EditBoxes, BackgroundIsDrawnAsANineSliceOfTheBoxSize) {
    useTempDirForResources();
    png("popup_edit.png", 30, 30);
    auto r = std::make_unique<NullRenderer>();
    NullRenderer* counts = r.get();
    director()->setRenderer(std::move(r));
    scene->addChild(EditBox::create(Size(200, 30), "popup_edit.png"));
    scene->addChild(EditBox::create(Size(200, 30), "missing.png"));  // no background, no failure
    step();
    EXPECT_EQ(counts->counts().nineSlices, 1u);
}

using Capture = CoreTest;

TEST_F(Capture, WithoutAnAsyncBackendTheSaveCompletesAtOnce) {
    RenderTexture* rt = RenderTexture::create(32, 16);
    Scene* scene = Scene::create();
    int calls = 0;
    ASSERT_TRUE(rt->captureToFile(scene, path("now.png"), [&](bool ok) {
        EXPECT_TRUE(ok);
        ++calls;
    }));
    // No step() was needed: the callback ran before captureToFile() returned.
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(std::filesystem::exists(path("now.png")));
}

TEST_F(Capture, RenderTextureWritesAPngOfThePointSizeTimesContentScale) {
    RenderTexture* rt = RenderTexture::create(320, 568);
    std::string file = path("lanternken.png");
    ASSERT_TRUE(rt->captureToFile(scene, file));
    int w = 0, h = 0;
    // 320 × 568 points at two pixels per point give 640 × 1136.
    ASSERT_TRUE(readPngSize(file, w, h));
    EXPECT_EQ(w, 640);
    EXPECT_EQ(h, 1136);
    EXPECT_FALSE(rt->captureToFile(scene, path("no/such/dir/x.png")));
    // An oversized texture can be created and fails only when captured, while a zero width is
    // refused at creation.
    EXPECT_FALSE(RenderTexture::create(100000, 10)->captureToFile(scene, path("huge.png")));
    EXPECT_EQ(RenderTexture::create(0, 10), nullptr);
}
