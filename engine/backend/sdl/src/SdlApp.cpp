#include "engine/sdl/SdlApp.h"

#include "engine/AudioEngine.h"
#include "engine/Director.h"
#include "engine/EditBox.h"
#include "engine/Log.h"

#include <algorithm>

namespace engine::sdl {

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

void shutDown() {
    Director* d = Director::getInstance();
    d->setRenderer(std::make_unique<NullRenderer>());
    d->setFontMetrics(std::make_shared<ApproxFontMetrics>());
}

} // namespace

int runMainLoop(SdlWindow& window, const AppHooks& hooks) {
    Director* d = Director::getInstance();
    // Keep the renderer the app installed (its textures are loaded already).
    auto* renderer = dynamic_cast<SdlRenderer*>(&d->getRenderer());
    if (renderer == nullptr || renderer->sharedCanvas() != window.sharedCanvas())
        renderer = installSdlBackend(window.sharedCanvas());
    renderer->setTextInputHandler([&window, d](bool on) {
        if (!on) {
            window.stopTextInput();
            return;
        }
        // The IME's own composition and candidate window opens next to the
        // edit box being edited; committed text arrives as text input.
        RectF area{0, 0, d->getDesignResolutionSize().width, 40};
        if (Node* box = static_cast<Node*>(d->getTextInputTarget())) {
            const Rect r = box->getNodeToWorldTransform().apply(Rect(Vec2(), box->getContentSize()));
            area = {r.origin.x, r.origin.y, r.size.width, r.size.height};
        }
        window.startTextInput(area);
    });
    auto background = [&] {
        if (hooks.didEnterBackground) {
            hooks.didEnterBackground();
        } else {
            d->stopAnimation();
            AudioEngine::get().pauseBackgroundMusic();
        }
    };
    auto foreground = [&] {
        if (hooks.willEnterForeground) {
            hooks.willEnterForeground();
        } else {
            d->startAnimation();
            AudioEngine::get().resumeBackgroundMusic();
        }
    };

    Uint64 last = SDL_GetPerformanceCounter();
    const double freq = static_cast<double>(SDL_GetPerformanceFrequency());
    bool wasRunning = true;
    while (!d->isEndRequested()) {
        for (const InputEvent& ev : window.pollEvents()) {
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
                renderer->redrawNextFrame();
                foreground();
                break;
            case InputEvent::Type::Resized: {
                const Viewport vp = window.canvas().viewport();
                d->setFrameSize(static_cast<float>(vp.outputW), static_cast<float>(vp.outputH));
                renderer->redrawNextFrame();
                break;
            }
            case InputEvent::Type::ToggleFullscreen: break; // the window switches itself
            case InputEvent::Type::Quit: d->end(); break;
            }
        }
        if (d->isEndRequested()) break;
        if (!d->isAnimationRunning()) {
            wasRunning = false;
            SDL_WaitEventTimeout(nullptr, 100);
            continue;
        }
        const Uint64 now = SDL_GetPerformanceCounter();
        double dt = static_cast<double>(now - last) / freq;
        if (!wasRunning) dt = d->getAnimationInterval(); // no jump over the time spent away
        wasRunning = true;
        last = now;
        d->step(static_cast<float>(std::min(dt, 0.25)));
        const double spent = static_cast<double>(SDL_GetPerformanceCounter() - now) / freq;
        const double rest = d->getAnimationInterval() - spent;
        if (rest > 0.001) SDL_Delay(static_cast<Uint32>(rest * 1000));
    }
    QB_LOGD("window frames: %llu drawn (%llu of them only where they changed), %llu unchanged and left out",
            static_cast<unsigned long long>(renderer->framesDrawn()),
            static_cast<unsigned long long>(renderer->framesDrawnInPart()),
            static_cast<unsigned long long>(renderer->framesKept()));
    shutDown();
    return 0;
}

HeadlessApp::HeadlessApp(int widthPx, int heightPx) {
    canvas_ = std::shared_ptr<Canvas>(Canvas::headless(widthPx, heightPx));
    if (canvas_) renderer_ = installSdlBackend(canvas_);
}

HeadlessApp::~HeadlessApp() {
    if (renderer_ != nullptr) {
        Director* d = Director::getInstance();
        d->setRenderer(std::make_unique<NullRenderer>());
        d->setFontMetrics(std::make_shared<ApproxFontMetrics>());
    }
}

bool HeadlessApp::step(float dt, bool draw) { return renderer_ != nullptr && Director::getInstance()->step(dt, draw); }

SDL_Surface* HeadlessApp::readFrame() { return canvas_ ? canvas_->readPixels() : nullptr; }

bool HeadlessApp::saveFrame(const std::string& pngPath) {
    SDL_Surface* s = readFrame();
    if (s == nullptr) return false;
    const bool ok = savePng(s, pngPath, PngCompression::Fast);
    SDL_FreeSurface(s);
    return ok;
}

} // namespace engine::sdl
