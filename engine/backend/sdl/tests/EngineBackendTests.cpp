// The SDL backend under the engine: the demo scene captured headless, real
// texture sizes, offscreen captures (now and on the worker thread) and the
// window's main loop on the dummy video driver.
#include "DemoScene.h"
#include "TestPictures.h"
#include "engine/AudioEngine.h"
#include "engine/Director.h"
#include "engine/Label.h"
#include "engine/RenderTexture.h"
#include "engine/Sprite.h"
#include "engine/sdl/SdlApp.h"
#include "engine/sdl/SdlAudioEngine.h"

#include <gtest/gtest.h>

#include <SDL_image.h>

#include <filesystem>

using namespace engine;
using namespace testpics;
namespace fs = std::filesystem;

namespace {

// The demo pictures are written once and shared by the tests here, which put their own output in
// the same folder under different names.
class Backend : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // The process id keeps test processes that run side by side out of each other's folder,
        // which the first one to finish would otherwise delete.
        dir = (fs::temp_directory_path() / ("qb_sdl_backend_" + std::to_string(::getpid()))).string();
        fs::create_directories(dir);
        ASSERT_TRUE(qbdemo::writeDemoPictures(dir));
    }
    static void TearDownTestSuite() {
        std::error_code ec;
        // The overload with an error code does not throw, so a folder that cannot be removed does
        // not fail the suite.
        fs::remove_all(dir, ec);
    }
    // The Director is one instance for the whole process. Resetting it on both sides keeps scenes
    // and listeners of one test out of the next, even after an early exit.
    void SetUp() override { Director::getInstance()->reset(); }
    void TearDown() override { Director::getInstance()->reset(); }
    static std::string dir;
};
std::string Backend::dir;

void expectNear(Px p, int r, int g, int b, int tol = 4) {
    EXPECT_NEAR(p.r, r, tol);
    EXPECT_NEAR(p.g, g, tol);
    EXPECT_NEAR(p.b, b, tol);
}

// Pixels in a world rectangle of a 640 × 1136 frame darker than `level`.
int darkPixels(SDL_Surface* f, const Rect& world, int level) {
    int n = 0;
    // World y grows upwards, so the rectangle's top edge gives the first row. A box from y 300 to
    // 340 covers rows 456 up to, but not including, 536.
    for (int y = static_cast<int>((568 - world.getMaxY()) * 2); y < static_cast<int>((568 - world.getMinY()) * 2); ++y)
        for (int x = static_cast<int>(world.getMinX() * 2); x < static_cast<int>(world.getMaxX() * 2); ++x) {
            const Px p = pixel(f, x, y);
            // Compares the mean of the three channels with level, without a division.
            if (p.r + p.g + p.b < level * 3) ++n;
        }
    return n;
}

} // namespace

TEST_F(Backend, DemoSceneCapturedHeadless) {
    sdl::HeadlessApp app(640, 1136);
    Director* d = Director::getInstance();
    d->runWithScene(qbdemo::createDemoScene(dir));
    for (int i = 0; i < 10; ++i) ASSERT_TRUE(app.step());
    // The frame goes through a PNG on disk and back, so the checks cover the written file as well
    // as the drawing.
    const std::string png = dir + "/demo_frame.png";
    ASSERT_TRUE(app.saveFrame(png));
    SDL_Surface* f = IMG_Load(png.c_str());
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->w, 640);
    EXPECT_EQ(f->h, 1136);
    // Heads-up bar: brown at alpha 230 over the wall.
    expectNear(pixel(f, 620, 10), 106, 77, 57);
    // The wall, and the floor under the dimming layer (black, alpha 100).
    expectNear(pixel(f, 20, 300), 250, 236, 210);
    // Black at alpha 100 leaves 155/255, about 0.61, of the floor's red. The limit of 0.7 gives
    // some room and still fails if the layer is missing.
    const Px floor = pixel(f, 4, 700), dimmed = pixel(f, 4, 1100);
    EXPECT_LT(dimmed.r, floor.r * 0.7);
    // The loading label is drawn where its node is, in the real font's size.
    Node* layer = d->getRunningScene()->getChildren().front().get();
    // The label is found by its text among the layer's direct children, so changing that text in
    // the demo scene breaks this test.
    Label* loading = nullptr;
    for (const auto& c : layer->getChildren())
        if (auto* l = dynamic_cast<Label*>(c.get()); l && l->getString() == "读取中…") loading = l;
    ASSERT_NE(loading, nullptr);
    const Rect box = loading->getBoundingBox();
    // The box has to agree with the installed font metrics, so a label laid out with other
    // measurements than the drawn font's would show up here.
    EXPECT_NEAR(box.size.width, d->getFontMetrics().layout("读取中…", "Helvetica", 20, 0).size.width, 0.01);
    EXPECT_GT(box.size.width, 60); // three CJK glyphs and an ellipsis at 20 points
    EXPECT_GT(darkPixels(f, box, 140), 200);
    // A strip 30 points wide, starting 4 points right of the box, holds no dark pixel: the drawn
    // text is not wider than its node.
    EXPECT_EQ(darkPixels(f, Rect(box.getMaxX() + 4, box.getMinY(), 30, box.size.height), 140), 0);
    SDL_FreeSurface(f);
}

TEST_F(Backend, PicturesKeepTheirRealSizeAndAtlasFramesDrawUpright) {
    sdl::HeadlessApp app(640, 1136);
    Director* d = Director::getInstance();
    Scene* scene = qbdemo::createLoadScene(dir, 0, 0);
    d->runWithScene(scene);
    Sprite* cat = Sprite::create(dir + "/cat.png");
    ASSERT_NE(cat, nullptr);
    EXPECT_EQ(cat->getContentSize(), Size(48, 48)); // 96 px at content scale 2
    // The grey cat upright in the atlas and the black one stored turned
    // show the same silhouette.
    Sprite* grey = Sprite::createWithSpriteFrameName("demo_cat_grey.png");
    Sprite* black = Sprite::createWithSpriteFrameName("demo_cat_black.png");
    ASSERT_TRUE(grey && black);
    EXPECT_EQ(black->getContentSize(), Size(48, 48));
    // Both cats are 48 points wide and placed by their centres. The grey one starts at x 80 - 24 =
    // 56, pixel 112, the black one at 240 - 24 = 216, pixel 432, and both reach up to y 324. The
    // loop below uses these numbers.
    grey->setPosition(80, 300);
    black->setPosition(240, 300);
    scene->addChild(grey, 20);
    scene->addChild(black, 20);
    app.step();
    SDL_Surface* f = app.readFrame();
    ASSERT_NE(f, nullptr);
    int same = 0, cat_px = 0;
    // Walks both 96 × 96 px squares in step and compares the pixels at the same offset from each
    // cat's upper left corner.
    for (int y = 0; y < 96; ++y)
        for (int x = 0; x < 96; ++x) {
            const Px g = pixel(f, 112 + x, (568 - 324) * 2 + y), b = pixel(f, 432 + x, (568 - 324) * 2 + y);
            // The two ranges take in the body colours only. Smoothed edges and background fall
            // outside them, so the counts describe the silhouettes.
            const bool greyHere = std::abs(g.r - 150) < 8 && std::abs(g.b - 160) < 8;
            const bool blackHere = b.r < 70 && b.b < 80 && std::abs(b.r - 50) < 12;
            if (greyHere) ++cat_px;
            if (greyHere && blackHere) ++same;
        }
    SDL_FreeSurface(f);
    EXPECT_GT(cat_px, 2000);
    // Nine tenths allows for edge pixels that differ between the two frames. A frame drawn turned
    // or mirrored would put the body elsewhere and fall short.
    EXPECT_GT(same, cat_px * 9 / 10);
}

TEST_F(Backend, RenderTextureWritesANodeTreeAsPng) {
    sdl::HeadlessApp app(640, 1136);
    Director* d = Director::getInstance();
    Scene* scene = Scene::create();
    d->runWithScene(scene);
    Node* group = Node::create();
    Sprite* cat = Sprite::create(dir + "/cat.png");
    // Positions in the group are points from the picture's lower left corner. The cat fills 26..74
    // in both directions, with the name below it around y 10.
    cat->setPosition(50, 50);
    group->addChild(cat);
    Label* name = Label::createWithSystemFont("三花", "Helvetica-Bold", 12);
    name->setPosition(50, 10);
    name->setTextColor(Color4B(0, 0, 0, 255));
    group->addChild(name);
    scene->addChild(group);
    app.step();

    const std::string png = dir + "/lanternken.png";
    RenderTexture* rt = RenderTexture::create(100, 100);
    // Without a callback the file is complete when the call returns, so it can be loaded at once.
    ASSERT_TRUE(rt->captureToFile(group, png));
    SDL_Surface* pic = IMG_Load(png.c_str());
    ASSERT_NE(pic, nullptr);
    EXPECT_EQ(pic->w, 200);
    EXPECT_EQ(pic->h, 200);
    // Pixel (70, 130) is 35 points from the left and (200 - 130) / 2 = 35 from the bottom, inside
    // the cat.
    expectNear(pixel(pic, 70, 130), 240, 160, 70); // the cat's body
    EXPECT_EQ(pixel(pic, 2, 2).a, 0);               // cleared transparent
    int dark = 0;
    // Rows 160..200 are the lowest 20 points and columns 60..140 are x 30..70, the area around the
    // name.
    for (int y = 160; y < 200; ++y)
        for (int x = 60; x < 140; ++x) {
            const Px p = pixel(pic, x, y);
            // The alpha test is needed because a cleared pixel may have a low red value too and
            // would otherwise count as text.
            if (p.a > 200 && p.r < 60) ++dark;
        }
    EXPECT_GT(dark, 20); // the name under the cat
    SDL_FreeSurface(pic);
    // A failed write is reported as a failure.
    EXPECT_FALSE(rt->captureToFile(group, dir + "/no-such-dir/1.png"));
}

// The steps in order: the capture is accepted, the worker writes the file, and the next frame
// calls back. The counter is checked after each one, so a callback that comes too early is caught.
TEST_F(Backend, RenderTextureSavesOffTheFrameAndReportsOnTheMainThread) {
    sdl::HeadlessApp app(640, 1136);
    Director* d = Director::getInstance();
    Scene* scene = Scene::create();
    d->runWithScene(scene);
    Sprite* cat = Sprite::create(dir + "/cat.png");
    cat->setPosition(50, 50);
    scene->addChild(cat);
    app.step();

    const std::string png = dir + "/album1.png";
    int calls = 0;
    bool ok = false;
    RenderTexture* rt = RenderTexture::create(100, 100);
    // The callback holds calls and ok by reference, so both must live until the frame that
    // delivers it.
    ASSERT_TRUE(rt->captureToFile(cat, png, [&](bool written) {
        ++calls;
        ok = written;
    }));
    EXPECT_EQ(calls, 0) << "the file is written off the frame";
    // Blocks until the worker has nothing left to write. The file is there by then, but the
    // callback still waits in the main thread's queue.
    app.renderer().pngWriter().waitIdle();
    EXPECT_EQ(calls, 0) << "completion waits for the main thread";
    app.step();
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(ok);
    SDL_Surface* pic = IMG_Load(png.c_str());
    ASSERT_NE(pic, nullptr);
    EXPECT_EQ(pic->w, 200);
    SDL_FreeSurface(pic);
}

TEST_F(Backend, AsyncCaptureReportsOnTheMainThreadQueue) {
    sdl::HeadlessApp app(640, 1136);
    Director* d = Director::getInstance();
    d->runWithScene(Scene::create());
    auto& r = app.renderer();
    // Nothing is drawn between begin and end, so each picture is just its clear colour. The size
    // is in pixels here: 64 gives a picture 64 wide, while a RenderTexture of 100 points gives
    // 200.
    ASSERT_TRUE(r.beginCapture(64, 64, Color4B(255, 0, 0, 255)));
    std::vector<bool> done;
    ASSERT_TRUE(r.endCaptureAsync(dir + "/1.png", [&](bool ok) { done.push_back(ok); }));
    ASSERT_TRUE(r.beginCapture(64, 64, Color4B(0, 0, 255, 255)));
    // The folder does not exist, so the write fails on the worker. Handing the picture over still
    // succeeds; the failure arrives only through the callback.
    ASSERT_TRUE(r.endCaptureAsync(dir + "/missing/2.png", [&](bool ok) { done.push_back(ok); }));
    r.pngWriter().waitIdle();
    EXPECT_TRUE(done.empty()); // only a frame delivers the result
    app.step();
    // One frame delivers both results, in the order in which the captures were handed over.
    EXPECT_EQ(done, (std::vector<bool>{true, false}));
    SDL_Surface* pic = IMG_Load((dir + "/1.png").c_str());
    ASSERT_NE(pic, nullptr);
    EXPECT_EQ(pic->w, 64);
    expectNear(pixel(pic, 10, 10), 255, 0, 0);
    SDL_FreeSurface(pic);
}

TEST_F(Backend, TheNextFrameCanBeWrittenAsItIsShown) {
    sdl::HeadlessApp app(320, 568); // a small window: show-all at scale 1
    Director* d = Director::getInstance();
    Scene* scene = Scene::create();
    scene->addChild(LayerColor::create(Color4B(0, 128, 255, 255)));
    d->runWithScene(scene);
    bool written = false;
    // The request is made before the frame it is meant for. One step later the file is written and
    // the callback has run, with no wait for the worker.
    app.renderer().captureNextFrame(dir + "/shot.png", [&](bool ok) { written = ok; });
    app.step();
    ASSERT_TRUE(written);
    SDL_Surface* pic = IMG_Load((dir + "/shot.png").c_str());
    ASSERT_NE(pic, nullptr);
    EXPECT_EQ(pic->w, 320);
    EXPECT_EQ(pic->h, 568);
    // The middle of the window. The layer is made without a size and has to cover it.
    expectNear(pixel(pic, 160, 284), 0, 128, 255);
    SDL_FreeSurface(pic);
}

TEST_F(Backend, MainLoopTurnsWindowEventsIntoTheAppsLife) {
    sdl::SdlWindow::Options o;
    o.fitToDisplay = false;
    auto window = sdl::SdlWindow::open(o);
    if (!window) GTEST_SKIP() << "no video driver";
    Director* d = Director::getInstance();
    // No resolver and no device: the engine only records calls and keeps the music state, which is
    // all this test reads.
    auto* audio = new sdl::SdlAudioEngine(sdl::SdlAudioEngine::Options{{}, false});
    // The engine is now owned by AudioEngine. The plain pointer stays usable until another engine
    // is installed at the end of the test.
    AudioEngine::install(std::unique_ptr<AudioEngine>(audio));
    audio->playBackgroundMusic("BGM.mp3", true);

    Scene* scene = Scene::create();
    d->runWithScene(scene);
    std::vector<std::string> seen;
    auto* touches = EventListenerTouchOneByOne::create();
    touches->onTouchBegan = [&](Touch* t, Event*) {
        seen.push_back("began " + std::to_string(static_cast<int>(t->getLocation().x)));
        return true;
    };
    touches->onTouchEnded = [&](Touch*, Event*) { seen.push_back("ended"); };
    d->getEventDispatcher()->addEventListenerWithSceneGraphPriority(touches, scene);
    auto* keys = EventListenerKeyboard::create();
    // Escape arrives as KeyCode::Back. The listener acts on the release, so the key press pushed
    // before it adds nothing to seen.
    keys->onKeyReleased = [&](KeyCode k, Event*) {
        if (k == KeyCode::Back) {
            seen.push_back("back");
            // Lets runMainLoop return. Without it the loop would go on waiting for events after
            // the queue is empty.
            d->end(); // the game's way out
        }
    };
    d->getEventDispatcher()->addEventListenerWithFixedPriority(keys, 1);

    // Twice as wide: bars of 320 pixels left and right.
    SDL_SetWindowSize(window->sdl(), 1280, 1136);
    // SDL copies an event when it is pushed, so one variable can be altered and pushed again. The
    // whole script is queued before the loop starts and handled in this order.
    auto push = [](SDL_Event e) { SDL_PushEvent(&e); };
    SDL_Event e{};
    e.type = SDL_MOUSEBUTTONDOWN;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.x = 320 + 200; // window pixel → 100 points
    e.button.y = 500;
    push(e);
    // Button and position are kept from the press, so the release ends the touch where it began.
    e.type = SDL_MOUSEBUTTONUP;
    push(e);
    SDL_Event w{};
    w.type = SDL_WINDOWEVENT;
    // Minimizing must pause the music and restoring must resume it. Those two entries follow the
    // music start in the recorded calls checked below.
    w.window.event = SDL_WINDOWEVENT_MINIMIZED;
    push(w);
    w.window.event = SDL_WINDOWEVENT_RESTORED;
    push(w);
    SDL_Event k{};
    k.type = SDL_KEYDOWN;
    k.key.keysym.sym = SDLK_ESCAPE;
    push(k);
    k.type = SDL_KEYUP;
    push(k);

    // The queued Escape ends the loop, which reports a normal end with 0.
    EXPECT_EQ(sdl::runMainLoop(*window), 0);
    EXPECT_EQ(seen, (std::vector<std::string>{"began 100", "ended", "back"}));
    std::vector<std::string> calls;
    for (const auto& c : audio->calls()) calls.push_back(c.what);
    EXPECT_EQ(calls, (std::vector<std::string>{"music", "pause", "resume"}));
    // Being minimized also stops the animation, so this shows that restoring the window started it
    // again.
    EXPECT_TRUE(d->isAnimationRunning());
    // The Director follows the new window size, while the touch above was still given in design
    // points.
    EXPECT_EQ(d->getFrameSize(), Size(1280, 1136));
    // Destroys the recording engine and with it what audio points to, so its calls are read before
    // this line.
    AudioEngine::install(std::make_unique<NullAudioEngine>());
}

TEST_F(Backend, AWindowFrameThatShowsNothingNewIsNotDrawnAgain) {
    sdl::SdlWindow::Options o;
    o.fitToDisplay = false;
    auto window = sdl::SdlWindow::open(o);
    if (!window) GTEST_SKIP() << "no video driver";
    // The plain pointer belongs to the installed renderer and is valid until the Director gets
    // another one at the end of the test.
    sdl::SdlRenderer* renderer = sdl::installSdlBackend(window->sharedCanvas());
    Director* d = Director::getInstance();
    Scene* scene = Scene::create();
    d->runWithScene(scene);
    auto* box = LayerColor::create(Color4B(255, 0, 0, 255), 40, 40);
    scene->addChild(box);
    auto centre = [&] {
        // Reads the window's current picture without drawing a frame, so the counters checked
        // below do not move.
        SDL_Surface* s = window->canvas().readPixels();
        const testpics::Px p = pixel(s, 40, 1136 - 40);  // 20 points in from the bottom left
        SDL_FreeSurface(s);
        return p;
    };
    d->step(1.0f / 60);
    EXPECT_EQ(renderer->framesDrawn(), 1u);
    expectNear(centre(), 255, 0, 0);
    for (int i = 0; i < 3; ++i) d->step(1.0f / 60);
    EXPECT_EQ(renderer->framesDrawn(), 1u) << "the same commands: the window keeps its picture";
    // Each step counts either as drawn or as kept: after four equal frames, one is drawn and three
    // are kept.
    EXPECT_EQ(renderer->framesKept(), 3u);
    expectNear(centre(), 255, 0, 0);

    // Same node, same place, new colour. Comparing positions alone would miss this change and
    // leave the box red.
    box->setColor(Color3B(0, 0, 255));
    d->step(1.0f / 60);
    EXPECT_EQ(renderer->framesDrawn(), 2u) << "a change is drawn";
    expectNear(centre(), 0, 0, 255);
    renderer->redrawNextFrame();  // exposed: drawn although nothing changed
    d->step(1.0f / 60);
    EXPECT_EQ(renderer->framesDrawn(), 3u);
    // A frame to be written as a picture is drawn in any case.
    bool written = false;
    const std::string shot = ::testing::TempDir() + "kept_" + std::to_string(::getpid()) + ".png";
    renderer->captureNextFrame(shot, [&](bool ok) { written = ok; });
    // Nothing has changed since the last frame. Were this one kept as the others were, there would
    // be no drawing to write and the callback would not report a file.
    d->step(1.0f / 60);
    EXPECT_TRUE(written);
    EXPECT_EQ(renderer->framesDrawn(), 4u);
    std::remove(shot.c_str());
    // Takes the SDL renderer out before the window goes out of scope, so the Director does not
    // hold on to a renderer for a closed window.
    d->setRenderer(std::make_unique<NullRenderer>());
}

namespace {

// The window's pixels after each of `frames` frames of the demo scene, with
// a few changes of the test's own on top: a cat that walks a fraction of a
// pixel each frame and blinks, a label whose text changes and a layer that
// fades. The actions of the scene move a scaled cat and turn another.
std::vector<std::vector<Uint8>> demoWindowFrames(const std::string& dir, bool partial, int frames,
                                                 std::uint64_t* drawnInPart) {
    sdl::SdlWindow::Options o;
    o.fitToDisplay = false;
    auto window = sdl::SdlWindow::open(o);
    // An empty result tells the caller that there is no video driver. drawnInPart is left as it
    // was.
    if (!window) return {};
    sdl::SdlRenderer* renderer = sdl::installSdlBackend(window->sharedCanvas());
    // Set before the first step, so the whole run uses one way of drawing.
    renderer->setPartialRedraw(partial);
    Director* d = Director::getInstance();
    Scene* scene = qbdemo::createDemoScene(dir);
    d->runWithScene(scene);
    Node* layer = scene->getChildren().front().get();
    auto* walker = Sprite::create(dir + "/cat.png");
    walker->setPosition(40, 260);
    layer->addChild(walker, 2);
    auto* counter = Label::createWithSystemFont("0", "Helvetica", 14);
    counter->setPosition(150, 430); // over the corner of a scaled cat that stays put
    layer->addChild(counter, 3);
    auto* shade = LayerColor::create(Color4B(20, 40, 200, 0), 120, 60);
    shade->setPosition(150, 240);
    layer->addChild(shade, 4);
    std::vector<std::vector<Uint8>> out;
    // Every change depends on i alone and every step is 1/60 s, so two runs show the same
    // sequence. Anything taken from the clock or from chance would make them differ for reasons
    // other than drawing.
    for (int i = 0; i < frames; ++i) {
        // 0.37 points is 0.74 pixels, so the cat's edges fall on a new fraction of a pixel from
        // frame to frame and the area to redraw has to be rounded outwards.
        walker->setPositionX(40 + 0.37f * static_cast<float>(i));
        // Hidden in frames 4, 13, 22 and 31 of 40. The place it leaves must be redrawn although
        // nothing is drawn there any more.
        walker->setVisible(i % 9 != 4);
        // The text goes 0, 28, 56 and on to three digits at frame 16 (112). Its box changes size,
        // so both the old and the new one need redrawing.
        if (i % 4 == 0) counter->setString(std::to_string(i * 7));
        // The opacity climbs by 11 a frame and wraps: 253 in frame 23, then 264 % 256 = 8 in frame
        // 24, a sudden change after many small ones.
        shade->setOpacity(static_cast<std::uint8_t>((i * 11) % 256));
        d->step(1.0f / 60);
        SDL_Surface* s = window->canvas().readPixels();
        const auto* p = static_cast<const Uint8*>(s->pixels);
        // The bytes are copied because the surface is freed right after. Whole rows are taken,
        // pitch times height, so two runs can be compared byte by byte.
        out.emplace_back(p, p + static_cast<std::size_t>(s->pitch) * static_cast<std::size_t>(s->h));
        SDL_FreeSurface(s);
    }
    *drawnInPart = renderer->framesDrawnInPart();
    // Ends the life of what renderer points to, which is why its counter is read before this.
    d->setRenderer(std::make_unique<NullRenderer>());
    // The caller runs this function twice within one test, and TearDown comes only after both. The
    // second run needs a fresh Director to start from the same state.
    d->reset();
    return out;
}

} // namespace

TEST_F(Backend, AWindowFrameDrawnOnlyWhereItChangedShowsTheSamePixelsAsOneDrawnWhole) {
    std::uint64_t inPart = 0, inPartWhenOff = 0;
    const auto partial = demoWindowFrames(dir, true, 40, &inPart);
    if (partial.empty()) GTEST_SKIP() << "no video driver";
    // The reference run, with each frame drawn whole. It must use the same number of frames as the
    // run above, since they are compared by index.
    const auto whole = demoWindowFrames(dir, false, 40, &inPartWhenOff);
    ASSERT_EQ(partial.size(), whole.size());
    // Guards the comparison below: if partial drawing never took place, both runs would be drawn
    // whole and match without proving anything.
    EXPECT_GT(inPart, 30u) << "most frames change only a part of the window";
    EXPECT_EQ(inPartWhenOff, 0u);
    // The buffers are compared inside EXPECT_TRUE, so a failure prints the frame number instead of
    // the contents of two whole frames.
    for (std::size_t i = 0; i < whole.size(); ++i) EXPECT_TRUE(partial[i] == whole[i]) << "frame " << i;
}
