/*
 * Ties the engine's Director to an SDL canvas and drives its frames. installSdlBackend() gives the
 * Director a renderer and font metrics for a canvas. MainLoop then feeds it window events and
 * steps it by measured time, while HeadlessApp has no window: its caller chooses the time steps
 * and can read the picture back. The Director is one shared instance, so both put a null renderer
 * back when they go.
 */
#include "engine/sdl/SdlApp.h"

#include "engine/AudioEngine.h"
#include "engine/Director.h"
#include "engine/EditBox.h"
#include "engine/Log.h"

#include <algorithm>

namespace engine::sdl {

// The Director takes over the renderer; the pointer returned is only borrowed and must not be used
// once another renderer has been set.
SdlRenderer* installSdlBackend(const std::shared_ptr<Canvas>& canvas) {
    Director* d = Director::getInstance();
    canvas->setContentScale(d->getContentScaleFactor());
    const Size design = d->getDesignResolutionSize();
    canvas->setDesignSize(design.width, design.height);
    auto fonts = canvas->sharedFonts();
    auto renderer = std::make_unique<SdlRenderer>(canvas);
    SdlRenderer* raw = renderer.get();
    raw->setMainThreadPoster([](std::function<void()> fn) { Director::getInstance()->runOnMainThread(std::move(fn)); });
    d->setRenderer(std::move(renderer));
    d->setFontMetrics(std::make_shared<TtfFontMetrics>(fonts));
    const Viewport vp = canvas->viewport();
    d->setFrameSize(static_cast<float>(vp.outputW), static_cast<float>(vp.outputH));
    return raw;
}

namespace {

// Takes the SDL renderer and fonts out of the Director, which may go on being used after the
// window's loop has ended.
void shutDown() {
    Director* d = Director::getInstance();
    d->setRenderer(std::make_unique<NullRenderer>());
    d->setFontMetrics(std::make_shared<ApproxFontMetrics>());
}

} // namespace

int runMainLoop(SdlWindow& window, const AppHooks& hooks) {
    // Destroyed on return, so the Director is detached from the window by the time the caller goes
    // on.
    MainLoop loop(window, hooks);
    while (loop.pass()) {
    }
    return 0;
}

MainLoop::MainLoop(SdlWindow& window, AppHooks hooks) : window_(window), hooks_(std::move(hooks)) {
    Director* d = Director::getInstance();
    // Keep the renderer the app installed (its textures are loaded already).
    renderer_ = dynamic_cast<SdlRenderer*>(&d->getRenderer());
    // A renderer of another kind (the cast gives null) or one drawing to another canvas is
    // replaced.
    if (renderer_ == nullptr || renderer_->sharedCanvas() != window.sharedCanvas())
        renderer_ = installSdlBackend(window.sharedCanvas());
    // The handler holds the window by reference, so the window must outlive this loop.
    renderer_->setTextInputHandler([&window, d](bool on) {
        if (!on) {
            window.stopTextInput();
            return;
        }
        // The IME's own composition and candidate window opens next to the
        // edit box being edited; committed text arrives as text input.
        RectF area{0, 0, d->getDesignResolutionSize().width, 40};
        // The box's own rectangle is carried into world coordinates. Without a target the area
        // stays a strip 40 high across the design width.
        if (Node* box = static_cast<Node*>(d->getTextInputTarget())) {
            const Rect r = box->getNodeToWorldTransform().apply(Rect(Vec2(), box->getContentSize()));
            area = {r.origin.x, r.origin.y, r.size.width, r.size.height};
        }
        window.startTextInput(area);
    });
    last_ = SDL_GetPerformanceCounter();
    frequency_ = static_cast<double>(SDL_GetPerformanceFrequency());
}

MainLoop::~MainLoop() {
    // Read before shutDown(), which takes away the renderer that renderer_ points to.
    QB_LOGD("window frames: %llu drawn (%llu of them only where they changed), %llu unchanged and left out",
            static_cast<unsigned long long>(renderer_->framesDrawn()),
            static_cast<unsigned long long>(renderer_->framesDrawnInPart()),
            static_cast<unsigned long long>(renderer_->framesKept()));
    shutDown();
}

// A hook replaces the default rather than adding to it: an app that sets one must stop the
// animation and the music itself. foreground() works the same way, so the two hooks belong
// together.
void MainLoop::background() {
    if (hooks_.didEnterBackground) {
        hooks_.didEnterBackground();
    } else {
        Director::getInstance()->stopAnimation();
        AudioEngine::get().pauseBackgroundMusic();
    }
}

void MainLoop::foreground() {
    if (hooks_.willEnterForeground) {
        hooks_.willEnterForeground();
    } else {
        Director::getInstance()->startAnimation();
        AudioEngine::get().resumeBackgroundMusic();
    }
}

// One turn of the loop: events first, then either a short wait while the animation is stopped or
// one step and the rest of the frame's time. False means the loop is over.
bool MainLoop::pass() {
    Director* d = Director::getInstance();
    if (d->isEndRequested()) return false;
    for (const InputEvent& ev : window_.pollEvents()) {
        const Vec2 p(ev.x, ev.y);
        switch (ev.type) {
        case InputEvent::Type::TouchBegan: d->injectTouchBegan(ev.touchId, p); break;
        case InputEvent::Type::TouchMoved: d->injectTouchMoved(ev.touchId, p); break;
        case InputEvent::Type::TouchEnded: d->injectTouchEnded(ev.touchId, p); break;
        case InputEvent::Type::TouchCancelled: d->injectTouchCancelled(ev.touchId, p); break;
        case InputEvent::Type::Key: d->injectKey(ev.keyCode, ev.pressed); break;
        case InputEvent::Type::TextInput: d->injectText(ev.text); break;
        case InputEvent::Type::TextEditing: break; // shown by the system's IME window
        case InputEvent::Type::Background: background(); break;
        case InputEvent::Type::Foreground:  // shown, restored or exposed: the picture must be drawn again
            renderer_->redrawNextFrame();
            foreground();
            break;
        case InputEvent::Type::Resized: {
            const Viewport vp = window_.canvas().viewport();
            d->setFrameSize(static_cast<float>(vp.outputW), static_cast<float>(vp.outputH));
            renderer_->redrawNextFrame();
            break;
        }
        case InputEvent::Type::ToggleFullscreen: break; // the window switches itself
        // Does not leave the event loop: the remaining events of this batch are still delivered,
        // and the check after it ends the pass before a step.
        case InputEvent::Type::Quit: d->end(); break;
        }
    }
    if (d->isEndRequested()) return false;
    if (!d->isAnimationRunning()) {
        wasRunning_ = false;
        // Wakes early when an event comes. Given null, SDL leaves that event in the queue, so the
        // next pass still gets it.
        SDL_WaitEventTimeout(nullptr, 100);
        return true;
    }
    const Uint64 now = SDL_GetPerformanceCounter();
    double dt = static_cast<double>(now - last_) / frequency_;
    if (!wasRunning_) dt = d->getAnimationInterval(); // no jump over the time spent away
    wasRunning_ = true;
    last_ = now;
    // A long stall is cut to a quarter of a second: after 2 s the game moves on by 0.25 s, not in
    // one great jump.
    d->step(static_cast<float>(std::min(dt, 0.25)));
    const double spent = static_cast<double>(SDL_GetPerformanceCounter() - now) / frequency_;
    const double rest = d->getAnimationInterval() - spent;
    // Sleeps for what is left of the interval, rounded down to whole milliseconds: with 1/60 s and
    // 4 ms spent, 12 ms. A step that overran leaves a negative rest and no sleep.
    if (rest > 0.001) SDL_Delay(static_cast<Uint32>(rest * 1000));
    return !d->isEndRequested();
}

HeadlessApp::HeadlessApp(int widthPx, int heightPx) {
    canvas_ = std::shared_ptr<Canvas>(Canvas::headless(widthPx, heightPx));
    // Without a canvas no backend is installed; step(), readFrame() and saveFrame() then report
    // failure.
    if (canvas_) renderer_ = installSdlBackend(canvas_);
}

HeadlessApp::~HeadlessApp() {
    // Only undoes what the constructor installed; otherwise the Director keeps the renderer it
    // has.
    if (renderer_ != nullptr) {
        Director* d = Director::getInstance();
        d->setRenderer(std::make_unique<NullRenderer>());
        d->setFontMetrics(std::make_shared<ApproxFontMetrics>());
    }
}

// Time comes from dt alone, with no clock and no sleep, so frames can run as fast as they are
// made.
bool HeadlessApp::step(float dt, bool draw) { return renderer_ != nullptr && Director::getInstance()->step(dt, draw); }

// The caller has to free the surface, as saveFrame() does; null without a canvas.
SDL_Surface* HeadlessApp::readFrame() { return canvas_ ? canvas_->readPixels() : nullptr; }

bool HeadlessApp::saveFrame(const std::string& pngPath) {
    SDL_Surface* s = readFrame();
    if (s == nullptr) return false;
    const bool ok = savePng(s, pngPath);
    SDL_FreeSurface(s);
    return ok;
}

} // namespace engine::sdl
