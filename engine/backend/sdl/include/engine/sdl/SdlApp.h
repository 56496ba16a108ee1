#pragma once
// Running the engine on SDL: the window's main loop and the headless
// capture path.
//
// Main loop, once per pass:
//   1. window events → Director input (touches in design points, the back
//      key, typed text), background/foreground, resize, quit;
//   2. while the frame loop runs: Director::step(dt) with the real time since
//      the previous frame (at most 0.25 s, so a stall does not jump the
//      scene), then wait out the rest of the frame interval (1/60 s);
//   3. while it is stopped (in the background): sleep on the event queue.
// The loop ends when the window is closed or Director::end() is called;
// the installed renderer is replaced by the null one on the way out, so the
// window closes before SDL stops. The audio engine belongs to the app.
#include "engine/sdl/SdlRenderer.h"
#include "engine/sdl/SdlWindow.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace engine::sdl {

struct AppHooks {
    // The app goes to the background / returns to the foreground. Default:
    // stop (start) the frame loop and pause (resume) the background music.
    std::function<void()> didEnterBackground;
    std::function<void()> willEnterForeground;
};

// Installs an SdlRenderer on the canvas and the TrueType metrics of the
// canvas's fonts on the director. Returns the renderer (owned by the director).
SdlRenderer* installSdlBackend(const std::shared_ptr<Canvas>& canvas);

// Runs until quit; returns the process exit code (0). Install the backend
// on the window's canvas (installSdlBackend) before loading any picture;
// runMainLoop installs it only when that was not done.
int runMainLoop(SdlWindow& window, const AppHooks& hooks = {});

// The same loop a pass at a time, for an app that does work of its own
// between frames (and may run frames of its own through pass()).
class MainLoop {
public:
    MainLoop(SdlWindow& window, AppHooks hooks);
    // Puts the null renderer back, so the window closes before SDL stops.
    ~MainLoop();
    MainLoop(const MainLoop&) = delete;
    MainLoop& operator=(const MainLoop&) = delete;
    // One pass (1 to 3 above); false once the loop is to end.
    bool pass();

private:
    void background();
    void foreground();

    SdlWindow& window_;
    AppHooks hooks_;
    SdlRenderer* renderer_ = nullptr;
    std::uint64_t last_ = 0;
    double frequency_ = 1;
    bool wasRunning_ = true;
};

// The same engine with no display: a software canvas of the window's pixel
// size, installed as the director's renderer.
class HeadlessApp {
public:
    explicit HeadlessApp(int widthPx = 640, int heightPx = 1136);
    ~HeadlessApp();
    // Runs one frame of dt seconds (drawn into the canvas unless draw is
    // false); false when the frame loop is stopped.
    bool step(float dt = 1.0f / 60, bool draw = true);
    // The last drawn frame as RGBA (caller frees) or as a PNG file.
    SDL_Surface* readFrame();
    bool saveFrame(const std::string& pngPath);
    Canvas& canvas() { return *canvas_; }
    SdlRenderer& renderer() { return *renderer_; }

private:
    std::shared_ptr<Canvas> canvas_;
    SdlRenderer* renderer_ = nullptr;
};

} // namespace engine::sdl
