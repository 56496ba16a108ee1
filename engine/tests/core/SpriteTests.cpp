/*
 * Checks how pictures become sprites and how sprites reach the renderer. Tests write small PNGs
 * and property lists into a temporary folder, load them through the frame, animation and texture
 * caches, and look at the resulting sizes, names and textures. What is drawn or read is seen
 * through renderers that record it: the director owns the renderer, while the test keeps a raw
 * pointer and reads the record after step(). Sizes come out at two pixels per point, so a 120 × 80
 * pixel frame measures 60 × 40.
 */
#include <string>
#include <vector>

#include "CoreFixture.h"
#include "engine/Action.h"
#include "engine/Animation.h"
#include "engine/NodeInfo.h"
#include "engine/Sprite.h"
#include "engine/Texture.h"

using namespace engine;
using qbtest::CoreTest;

namespace {
// Remembers the quads it was asked to draw.
class RecordingRenderer : public NullRenderer {
public:
    void drawQuad(const QuadDraw& q) override {
        NullRenderer::drawQuad(q);
        quads.push_back(q);
    }
    // Grows over frames and is emptied only by a test, so with one sprite quads[1] belongs to the
    // second drawn frame.
    std::vector<QuadDraw> quads;
};

// Builds one entry of the frames dictionary. Rects and offsets are passed as ready "{{x,y},{w,h}}"
// and "{x,y}" strings, which lets a test write a malformed one; nothing is escaped, so names must
// not contain characters that XML reserves, such as &.
std::string frameXml(const std::string& name, const std::string& frame, const std::string& offset, bool rotated,
                     const std::string& colorRect, const std::string& sourceSize) {
    return "<key>" + name + "</key><dict>"
           "<key>frame</key><string>" + frame + "</string>"
           "<key>offset</key><string>" + offset + "</string>"
           "<key>rotated</key><" + (rotated ? "true" : "false") + "/>"
           "<key>sourceColorRect</key><string>" + colorRect + "</string>"
           "<key>sourceSize</key><string>" + sourceSize + "</string></dict>";
}

// Wraps entries joined from frameXml() in a whole property list. The declared size is fixed at 256
// × 256, that of cats.png; texture names the sheet for frames that have no textureFileName of
// their own.
std::string atlasXml(const std::string& frames, const std::string& texture) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" \"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
           "<plist version=\"1.0\"><dict><key>frames</key><dict>" + frames +
           "</dict><key>metadata</key><dict><key>format</key><integer>2</integer>"
           "<key>size</key><string>{256,256}</string>"
           "<key>textureFileName</key><string>" + texture + "</string></dict></dict></plist>\n";
}
} // namespace

class Sprites : public CoreTest {
protected:
    // Resource lookup is pointed at the folder that png() and write() fill, so tests can load by
    // bare file name. Of the three frames one is plain, one trimmed from 120 × 100 to 60 × 40, and
    // one stored rotated.
    void SetUp() override {
        CoreTest::SetUp();
        useTempDirForResources();
        png("cats.png", 256, 256);
        std::string frames =
            frameXml("cat001_01.png", "{{0,0},{120,80}}", "{0,0}", false, "{{0,0},{120,80}}", "{120,80}") +
            frameXml("cat001_02.png", "{{0,100},{60,40}}", "{10,-5}", false, "{{40,35},{60,40}}", "{120,100}") +
            frameXml("cat001_03.png", "{{130,0},{50,90}}", "{0,0}", true, "{{0,0},{50,90}}", "{50,90}");
        write("cats.plist", atlasXml(frames, "cats.png"));
    }
};

TEST_F(Sprites, AtlasFramesHaveTheirSizesInPoints) {
    ASSERT_TRUE(SpriteFrameCache::getInstance()->addSpriteFramesWithFile("cats.plist"));
    EXPECT_EQ(SpriteFrameCache::getInstance()->count(), 3u);
    struct Case {
        const char* frame;
        Size content;
    };
    const Case cases[] = {
        {"cat001_01.png", {60, 40}},
        {"cat001_02.png", {60, 50}},  // trimmed: the untrimmed size counts
        {"cat001_03.png", {25, 45}},  // rotated in the atlas, shown upright
    };
    for (const Case& c : cases) {
        Sprite* s = Sprite::createWithSpriteFrameName(c.frame);
        ASSERT_NE(s, nullptr) << c.frame;
        EXPECT_EQ(s->getContentSize(), c.content) << c.frame;
        EXPECT_EQ(s->getPictureName(), c.frame);
    }
    SpriteFrame* rotated = SpriteFrameCache::getInstance()->getSpriteFrameByName("cat001_03.png");
    EXPECT_TRUE(rotated->isRotated());
    // The rect stays in sheet pixels and keeps its upright width and height, though the pixels are
    // stored turned.
    EXPECT_EQ(rotated->getRectInPixels(), Rect(130, 0, 50, 90));
}

TEST_F(Sprites, TrimmedAndFlippedFramesAreDrawnWhereTheirPixelsBelong) {
    auto rec = std::make_unique<RecordingRenderer>();
    RecordingRenderer* r = rec.get();
    // Ownership moves to the director, so r is valid only while this renderer stays installed. It
    // goes in before the atlas is loaded, so that the textures are made under it.
    director()->setRenderer(std::move(rec));
    ASSERT_TRUE(SpriteFrameCache::getInstance()->addSpriteFramesWithFile("cats.plist"));
    Sprite* s = Sprite::createWithSpriteFrameName("cat001_02.png");
    s->setPosition(100, 100);
    scene->addChild(s);
    step();
    ASSERT_EQ(r->quads.size(), 1u);
    // 120 × 100 source, 60 × 40 trimmed picture, offset (10, −5) from the centre:
    // the picture starts at ((120 − 60)/2 + 10, (100 − 40)/2 − 5) px = (40, 25) px.
    EXPECT_EQ(r->quads[0].dest, Rect(20, 12.5f, 30, 20));
    // source is in sheet pixels, dest in points from the content's origin. sourceColorRect agrees
    // with dest: with 35 px above the 40 px picture, 100 − 35 − 40 = 25 px remain below it, or
    // 12.5 points.
    EXPECT_EQ(r->quads[0].source, Rect(0, 100, 60, 40));
    EXPECT_FALSE(r->quads[0].flipX);
    s->setFlippedX(true);
    s->setFlippedY(true);
    step();
    ASSERT_EQ(r->quads.size(), 2u);
    // Flipping mirrors the trimmed rect inside the whole content: x = 60 − 20 − 30 = 10 and y = 50
    // − 12.5 − 20 = 17.5.
    EXPECT_EQ(r->quads[1].dest, Rect(60 - 20 - 30, 50 - 12.5f - 20, 30, 20));
    EXPECT_TRUE(r->quads[1].flipX);
    EXPECT_TRUE(r->quads[1].flipY);
    // Flipping changes neither the content size nor the bounding box.
    EXPECT_EQ(s->getContentSize(), Size(60, 50));
    EXPECT_EQ(s->getBoundingBox(), Rect(70, 75, 60, 50));
    // The world transform puts the content's origin at position − anchor.
    Vec2 origin = r->quads[1].transform.apply(Vec2(0, 0));
    EXPECT_EQ(origin, Vec2(70, 75));
    // Tint and opacity travel with the quad.
    s->setColor(Color3B(0, 0, 0));
    s->setOpacity(150);
    step();
    EXPECT_EQ(r->quads[2].color, Color4B(0, 0, 0, 150));
}

TEST_F(Sprites, ImageFilesKeepTheirRealSizeHeadless) {
    png("bg01.png", 1280, 1136);
    Sprite* bg = Sprite::create("bg01.png");
    ASSERT_NE(bg, nullptr);
    EXPECT_EQ(bg->getContentSize(), Size(640, 568));
    EXPECT_EQ(bg->getTexture()->pixelsWide(), 1280);
    EXPECT_EQ(bg->getPictureName(), "bg01.png");
    // The same file shares one texture.
    Sprite* again = Sprite::create("bg01.png");
    EXPECT_EQ(again->getTexture(), bg->getTexture());
    // Part of the texture.
    bg->setTextureRect(Rect(10, 20, 100, 50));
    // The rect is taken in points, so its size becomes the content size without halving.
    EXPECT_EQ(bg->getContentSize(), Size(100, 50));
    EXPECT_EQ(bg->getTextureRect(), Rect(10, 20, 100, 50));
}

TEST_F(Sprites, MissingPicturesGiveNoSpriteAndLeaveFramesUnchanged) {
    EXPECT_EQ(Sprite::create("nothing.png"), nullptr);
    EXPECT_EQ(Sprite::createWithSpriteFrameName("nothing.png"), nullptr);
    write("broken.png", "not a png");
    EXPECT_EQ(Sprite::create("broken.png"), nullptr);
    ASSERT_TRUE(SpriteFrameCache::getInstance()->addSpriteFramesWithFile("cats.plist"));
    Sprite* s = Sprite::createWithSpriteFrameName("cat001_01.png");
    EXPECT_FALSE(s->setSpriteFrame("cat999_01.png"));
    EXPECT_EQ(s->getPictureName(), "cat001_01.png");
    EXPECT_TRUE(s->setSpriteFrame("cat001_03.png"));
    EXPECT_EQ(s->getContentSize(), Size(25, 45));
}

TEST_F(Sprites, BadAtlasesAreRefused) {
    struct Case {
        const char* what;
        std::string text;
    };
    const Case cases[] = {
        {"not xml", "garbage <<<"},
        {"no frames", "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>metadata</key><dict/></dict></plist>"},
        {"texture missing", atlasXml(frameXml("x.png", "{{0,0},{1,1}}", "{0,0}", false, "{{0,0},{1,1}}", "{1,1}"), "none.png")},
    };
    for (const Case& c : cases) {
        write("bad.plist", c.text);
        EXPECT_FALSE(SpriteFrameCache::getInstance()->addSpriteFramesWithFile("bad.plist")) << c.what;
    }
    EXPECT_FALSE(SpriteFrameCache::getInstance()->addSpriteFramesWithFile("absent.plist"));
    // A malformed frame is skipped, the others load.
    write("partly.plist", atlasXml(frameXml("ok.png", "{{0,0},{10,10}}", "{0,0}", false, "{{0,0},{10,10}}", "{10,10}") +
                                       frameXml("bad.png", "{{0,0}}", "{0,0}", false, "{{0,0},{10,10}}", "{10,10}"),
                                   "cats.png"));
    // bad.png has a rect without a size, "{{0,0}}"; the load still succeeds with the remaining
    // frame.
    EXPECT_TRUE(SpriteFrameCache::getInstance()->addSpriteFramesWithFile("partly.plist"));
    EXPECT_TRUE(SpriteFrameCache::getInstance()->hasSpriteFrame("ok.png"));
    EXPECT_FALSE(SpriteFrameCache::getInstance()->hasSpriteFrame("bad.png"));
}

TEST_F(Sprites, AnimationsFromTheCachePlayFramesWithDelayAndLoops) {
    ASSERT_TRUE(SpriteFrameCache::getInstance()->addSpriteFramesWithFile("cats.plist"));
    Animation* anim = Animation::create();
    ASSERT_TRUE(anim->addSpriteFrameWithName("cat001_02.png"));
    ASSERT_TRUE(anim->addSpriteFrameWithName("cat001_03.png"));
    EXPECT_FALSE(anim->addSpriteFrameWithName("missing.png"));
    anim->setDelayPerUnit(0.5f);
    anim->setLoops(2);
    // 2 frames × 0.5 s × 2 loops; had the missing frame been added, it would be 3 s.
    EXPECT_FLOAT_EQ(anim->getDuration(), 2.0f);
    AnimationCache::getInstance()->addAnimation(anim, "cat_001_move");
    Sprite* s = Sprite::createWithSpriteFrameName("cat001_01.png");
    scene->addChild(s);
    Action* a = s->runAction(Animate::create(AnimationCache::getInstance()->getAnimation("cat_001_move")));
    a->setTag(1);
    std::vector<std::string> shown;
    for (int i = 0; i < 4; ++i) {
        // Samples fall at 0.49, 0.99, 1.49 and 1.99 s, clear of the changes at each half second,
        // where rounding could pick either frame. The last short step reaches 2.0 s, so the action
        // has finished and is gone.
        step(0.5f - 0.01f);  // just before each frame change
        shown.push_back(s->getPictureName());
        step(0.01f);
    }
    EXPECT_EQ(shown, (std::vector<std::string>{"cat001_02.png", "cat001_03.png", "cat001_02.png", "cat001_03.png"}));
    EXPECT_EQ(s->getNumberOfRunningActions(), 0u);
    EXPECT_EQ(AnimationCache::getInstance()->getAnimation("unknown"), nullptr);
    // Forever, stopped by tag.
    s->runAction(RepeatForever::create(Animate::create(anim)))->setTag(7);
    step(10.0f);
    EXPECT_EQ(s->getNumberOfRunningActions(), 1u);
    s->stopActionByTag(7);
    EXPECT_EQ(s->getNumberOfRunningActions(), 0u);
}

TEST_F(Sprites, UnusedTexturesCanBeRemovedFromTheCache) {
    png("a.png", 4, 4);
    png("b.png", 8, 8);
    Sprite* keep = Sprite::create("a.png");
    scene->addChild(keep);
    // Never given a parent, so nothing keeps it beyond the frame; its texture stays in the cache,
    // which is why the count is still 2 after the step.
    Sprite::create("b.png");
    step();  // the b sprite is gone
    EXPECT_EQ(director()->getTextureCache()->count(), 2u);
    director()->getTextureCache()->removeUnusedTextures();
    EXPECT_EQ(director()->getTextureCache()->count(), 1u);
    EXPECT_NE(director()->getTextureCache()->getTextureForKey("a.png"), nullptr);
}

TEST_F(Sprites, DrawOrderHidesInvisibleSubtreesAndCascadesMenuOpacity) {
    auto rec = std::make_unique<RecordingRenderer>();
    RecordingRenderer* r = rec.get();
    director()->setRenderer(std::move(rec));
    png("p.png", 20, 20);
    // The sprites differ in x, which lets the test tell their quads apart. At 20 px each is 10
    // points wide, with its origin 5 points left of its position.
    auto sprite = [&](float x) {
        Sprite* s = Sprite::create("p.png");
        s->setPosition(x, 0);
        return s;
    };
    Sprite* parent = sprite(0);
    scene->addChild(parent);
    parent->addChild(sprite(3), 1);
    parent->addChild(sprite(1), -1);
    parent->addChild(sprite(4), 1);
    parent->addChild(sprite(2), 0);
    Sprite* hidden = sprite(99);
    hidden->addChild(sprite(98));
    hidden->setVisible(false);
    parent->addChild(hidden, 5);
    step();
    // Origins in world x (content origin = position − 5 points, plus the
    // parent's own origin offset of −5).
    std::vector<float> xs;
    for (const QuadDraw& q : r->quads) xs.push_back(q.transform.apply(Vec2(0, 0)).x);
    // Children with a negative z come before the parent, the rest after it by z, equal z in order
    // of adding. The child at x = 1 gives −5 + 1 − 5 = −9, then comes the parent's −5, then x = 2,
    // 3 and 4.
    EXPECT_EQ(xs, (std::vector<float>{-9, -5, -8, -7, -6}));

    // Opacity multiplies down from nodes that cascade it (menus and items).
    r->quads.clear();
    parent->removeFromParent();
    Node* box = Node::create();
    box->setCascadeOpacityEnabled(true);
    box->setOpacity(128);
    scene->addChild(box);
    Sprite* child = sprite(0);
    child->setOpacity(150);
    box->addChild(child);
    Node* plain = Node::create();
    plain->setOpacity(10);  // does not cascade
    scene->addChild(plain);
    plain->addChild(sprite(0));
    step();
    ASSERT_EQ(r->quads.size(), 2u);
    // Adding 127, about half of 255, rounds to nearest: (19200 + 127) / 255 = 75. The second child
    // keeps 255, as its parent's opacity of 10 is not passed on.
    EXPECT_EQ(r->quads[0].color.a, (150 * 128 + 127) / 255);
    EXPECT_EQ(r->quads[1].color.a, 255);
}

namespace {
// Counts what it is asked to load, and in how many batches.
class LoadCountingRenderer : public NullRenderer {
public:
    bool loadTexture(const std::string& path, TextureInfo& out) override {
        loaded.push_back(path);
        return NullRenderer::loadTexture(path, out);
    }
    // Calls Renderer's own version, which goes through loadTexture() for each picture; that is how
    // one batch fills loaded with several paths.
    std::vector<TextureInfo> loadTextures(const std::vector<std::string>& paths) override {
        ++batches;
        return Renderer::loadTextures(paths);
    }
    std::vector<std::string> loaded;
    int batches = 0;
};
} // namespace

// Follows a picture from header to pixels: creating a sprite needs only its size, step(dt, false)
// advances without drawing, and the first drawn frame loads the pictures the scene shows in one
// call.
TEST_F(Sprites, PicturesAreReadInOneBatchByTheFirstFrameThatIsDrawn) {
    auto owned = std::make_unique<LoadCountingRenderer>();
    LoadCountingRenderer* r = owned.get();
    Director::getInstance()->setRenderer(std::move(owned));
    png("a.png", 20, 10);
    png("b.png", 8, 8);
    png("unused.png", 4, 4);
    Scene* scene = Scene::create();
    Director::getInstance()->runWithScene(scene);
    Sprite* a = Sprite::create("a.png");
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->getContentSize(), Size(10, 5)) << "the size comes from the header";
    scene->addChild(a);
    scene->addChild(Sprite::create("b.png"));
    ASSERT_NE(Director::getInstance()->getTextureCache()->addImage("unused.png"), nullptr);
    EXPECT_TRUE(r->loaded.empty()) << "nothing is read while building";
    Director::getInstance()->step(1.0f / 60, false);
    EXPECT_TRUE(r->loaded.empty()) << "a frame nobody draws reads nothing";
    Director::getInstance()->step(1.0f / 60);
    EXPECT_EQ(r->batches, 1);
    ASSERT_EQ(r->loaded.size(), 2u) << "the two shown, not the one no sprite shows";
    EXPECT_TRUE(a->getTexture()->isLoaded());
    // addImage() on a known file returns the cached texture and does not trigger a read.
    EXPECT_FALSE(Director::getInstance()->getTextureCache()->addImage("unused.png")->isLoaded());
    Director::getInstance()->step(1.0f / 60);
    EXPECT_EQ(r->loaded.size(), 2u) << "read once";
    // A texture drawn without a request is read when drawn.
    Texture* unused = Director::getInstance()->getTextureCache()->addImage("unused.png");
    // Asking for the handle is what makes the texture load, the third path recorded.
    EXPECT_NE(unused->handle(), 0u);
    EXPECT_EQ(r->loaded.size(), 3u);
}

TEST_F(Sprites, AFrameOnAnotherSheetOfTheAtlasShowsThatSheet) {
    png("paged-b.png", 64, 32);
    std::string frames = frameXml("a.png", "{{0,0},{20,20}}", "{0,0}", false, "{{0,0},{20,20}}", "{20,20}");
    std::string onB = frameXml("b.png", "{{2,2},{30,10}}", "{0,0}", false, "{{0,0},{30,10}}", "{30,10}");
    // rfind() finds the frame's own closing tag, the last in the string, so the key lands inside
    // that frame's dictionary and overrides the sheet named in the metadata.
    onB.insert(onB.rfind("</dict>"), "<key>textureFileName</key><string>paged-b.png</string>");
    write("paged.plist", atlasXml(frames + onB, "cats.png"));
    ASSERT_TRUE(SpriteFrameCache::getInstance()->addSpriteFramesWithFile("paged.plist"));
    SpriteFrame* a = SpriteFrameCache::getInstance()->getSpriteFrameByName("a.png");
    SpriteFrame* b = SpriteFrameCache::getInstance()->getSpriteFrameByName("b.png");
    ASSERT_TRUE(a && b);
    EXPECT_EQ(a->getTexture()->pixelsWide(), 256) << "the metadata's sheet";
    EXPECT_EQ(b->getTexture()->pixelsWide(), 64);
    EXPECT_NE(b->getTexture()->path().find("paged-b.png"), std::string::npos);
    EXPECT_EQ(b->getRectInPixels(), Rect(2, 2, 30, 10));

    // A frame whose sheet is missing is left out; the others load.
    std::string lost = frameXml("c.png", "{{0,0},{4,4}}", "{0,0}", false, "{{0,0},{4,4}}", "{4,4}");
    lost.insert(lost.rfind("</dict>"), "<key>textureFileName</key><string>absent.png</string>");
    write("partial.plist", atlasXml(frames + lost, "cats.png"));
    EXPECT_TRUE(SpriteFrameCache::getInstance()->addSpriteFramesWithFile("partial.plist"));
    EXPECT_FALSE(SpriteFrameCache::getInstance()->hasSpriteFrame("c.png"));
}
