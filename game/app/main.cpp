// quillbrook: the game. In a window by default; with --headless and
// --script it runs a play script without a display at a fixed 60 frames per
// second of frame time, the game clock advancing with frame time. Headless,
// only the frames a capture shows are drawn (--draw-all-frames draws every
// one, --draw-every N every Nth; the run is the same either way). With
// --control SOCKET a program drives the game with the same commands over a
// Unix socket (ControlChannel.h): headless, frames run only for its
// commands; in a window the game runs on at real speed and the commands run
// between its frames. In a window, F11 switches to the full screen and back,
// M mutes and unmutes, and the window's size and place are remembered in the
// data directory.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>

#include "app/App.h"
#include "app/ControlChannel.h"
#include "app/MuteKey.h"
#include "app/PageViewer.h"
#include "app/PlayScript.h"
#include "app/ScriptRunner.h"
#include "app/SignalDump.h"
#include "app/WindowMemory.h"
#include "boot/ErrorLayer.h"
#include "boot/IntroLayer.h"
#include "boot/SendAppInfoLayer.h"
#include "data/Util.h"
#include "engine/AudioEngine.h"
#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "engine/GameClock.h"
#include "engine/HttpClient.h"
#include "engine/sdl/PngWriter.h"
#include "engine/sdl/SdlApp.h"
#include "engine/sdl/SdlAudioEngine.h"
#include "engine/sdl/SdlWindow.h"
#include "online/Online.h"
#include "platform/DesktopPlatform.h"
#include "platform/NativeCallbacks.h"
#include "platform/PlatformBridge.h"
#include "screens/NoticeLayer.h"
#include "screens/ShareDialogLayer.h"
#include "screens/VideoStandInLayer.h"
#include "ui/SceneFlow.h"
#include "yard/GameLayer.h"

namespace {

struct Options {
    std::string dataDir, script, server, clock, dumpOnSignal, control;
    std::optional<std::uint32_t> seed;
    double timeScale = 1;
    bool headless = false;
    int drawEvery = 0;  // headless: draw every Nth frame too (0: only the frames a capture shows)
};

void usage(FILE* to) {
    std::fprintf(to,
                 "usage: quillbrook [--data-dir DIR] [--headless [--draw-all-frames | --draw-every N]] [--script FILE]\n"
                 "                  [--server embedded|URL] [--clock \"YYYY-MM-DD HH:MM:SS\"] [--time-scale N] [--seed N]\n"
                 "                  [--dump-on-signal FILE] [--control SOCKET]\n");
}

bool parseArgs(int argc, char** argv, Options& o) {
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        auto value = [&](std::string& out) {
            if (i + 1 >= argc) return false;
            out = argv[++i];
            return true;
        };
        std::string v;
        if (a == "--headless") o.headless = true;
        else if (a == "--draw-all-frames") o.drawEvery = 1;
        else if (a == "--draw-every") {
            if (!value(v)) return false;
            char* end = nullptr;
            const long n = std::strtol(v.c_str(), &end, 10);
            if (!end || *end || v.empty() || n < 1 || n > 1000000) return false;
            o.drawEvery = static_cast<int>(n);
        }
        else if (a == "--data-dir") { if (!value(o.dataDir)) return false; }
        else if (a == "--script") { if (!value(o.script)) return false; }
        else if (a == "--server") { if (!value(o.server)) return false; }
        else if (a == "--clock") { if (!value(o.clock)) return false; }
        else if (a == "--dump-on-signal") { if (!value(o.dumpOnSignal)) return false; }
        else if (a == "--control") { if (!value(o.control)) return false; }
        else if (a == "--time-scale") {
            if (!value(v)) return false;
            char* end = nullptr;
            o.timeScale = std::strtod(v.c_str(), &end);
            if (!end || *end || o.timeScale <= 0) return false;
        } else if (a == "--seed") {
            if (!value(v)) return false;
            char* end = nullptr;
            const unsigned long n = std::strtoul(v.c_str(), &end, 10);
            if (!end || *end || v.empty() || n > 0xFFFFFFFFul) return false;
            o.seed = static_cast<std::uint32_t>(n);
        } else if (a == "--help" || a == "-h") { usage(stdout); std::exit(0); }
        else return false;
    }
    return true;
}

class HeadlessDriver : public FrameDriver {
public:
    explicit HeadlessDriver(int drawEvery) : app_(640, 1136), drawEvery_(drawEvery) {}
    bool frame(float dt, bool shown) override {
        // Frames run as fast as the machine allows, so a request's reply and
        // a picture being written are waited for: each completes in the frame
        // after it began, whether the machine or the peer is fast or slow.
        engine::HttpClient::getInstance().settle(35);
        // Pictures are encoded off the frame; wait for them the same way.
        app_.renderer().pngWriter().waitIdle();
        const bool sampled = drawEvery_ > 0 && ++frames_ % drawEvery_ == 0;
        app_.step(dt, shown || sampled);
        return !engine::Director::getInstance()->isEndRequested();
    }
    bool capture(const std::string& path) override { return app_.saveFrame(path); }

private:
    engine::sdl::HeadlessApp app_;
    int drawEvery_;
    long long frames_ = 0;
};

// What the window shows, as PNG.
bool saveWindowFrame(engine::sdl::SdlWindow& window, const std::string& path) {
    SDL_Surface* s = window.canvas().readPixels();
    if (!s) return false;
    const bool ok = engine::sdl::savePng(s, path);
    SDL_FreeSurface(s);
    return ok;
}

// Runs a script in the window: frames at real speed, so a person can watch.
class WindowDriver : public FrameDriver {
public:
    explicit WindowDriver(engine::sdl::SdlWindow& w) : window_(w) {}
    bool frame(float dt, bool /*shown*/) override {  // a person watches every frame
        auto* d = engine::Director::getInstance();
        for (const auto& ev : window_.pollEvents())
            if (ev.type == engine::sdl::InputEvent::Type::Quit) d->end();
        const std::uint32_t start = SDL_GetTicks();
        d->step(dt);
        const std::uint32_t spent = SDL_GetTicks() - start;
        if (spent < 16) SDL_Delay(16 - spent);
        return !d->isEndRequested();
    }
    bool capture(const std::string& path) override { return saveWindowFrame(window_, path); }

private:
    engine::sdl::SdlWindow& window_;
};

// The window's own main loop (the player's input included) under the
// control channel: each frame a command asks for is a pass of the loop.
class LiveWindowDriver : public FrameDriver {
public:
    LiveWindowDriver(engine::sdl::MainLoop& loop, engine::sdl::SdlWindow& w) : loop_(loop), window_(w) {}
    bool frame(float /*dt*/, bool /*shown*/) override { return loop_.pass(); }
    bool capture(const std::string& path) override { return saveWindowFrame(window_, path); }

private:
    engine::sdl::MainLoop& loop_;
    engine::sdl::SdlWindow& window_;
};

void installGame(const Options& o) {
    auto& files = engine::FileUtils::getInstance();
    if (!o.dataDir.empty()) files.setWritablePath(o.dataDir);
    App::configureView();
    auto* director = engine::Director::getInstance();
    director->setNetworkPoll([] { engine::HttpClient::getInstance().poll(); });
    NativeCallbacks::setPoster([](NativeCallbacks::Task t) {
        engine::Director::getInstance()->runOnMainThread(std::move(t));
    });
    NativeCallbacks::setSaveFailureNotice([] {
        if (auto* scene = engine::Director::getInstance()->getRunningScene())
            ErrorLayer::show(scene, ErrorLayer::kStorageError, 0);
    });
    // The phone's system screens become small in-game dialogs.
    auto platform = std::make_shared<DesktopPlatform>();
    DesktopPlatform* raw = platform.get();
    DesktopPlatform::Hooks hooks;
    hooks.showShareSheet = ShareDialogLayer::showOverRunningScene;
    hooks.playVideoStandIn = [raw] { VideoStandInLayer::showOverRunningScene([raw] { raw->videoFinished(); }); };
    hooks.showMessage = NoticeLayer::showOverRunningScene;
    hooks.showPageInGame = PageViewer::show;
    platform->setHooks(std::move(hooks));
    PlatformBridge::install(platform);

    // The game server: the embedded one by default (its database in the data
    // directory), or the one --server or QUILLBROOK_SERVER names.
    online::Settings settings = online::buildSettings();
    if (!o.server.empty()) {
        settings.gameServer = o.server;
        if (o.server != "embedded" && o.server.back() != '/') settings.gameServer += '/';
    }
    if (!online::configure(settings)) std::fprintf(stderr, "quillbrook: the embedded game server did not start\n");

    // The boot scene loads the atlases every other scene draws from (loading
    // them again on a restart finds them cached).
    SceneFlow::setBootScene([] {
        App::loadAtlases();
        return IntroLayer::createScene();
    });
    SceneFlow::setAppListScene([] { return SendAppInfoLayer::createScene(); });
    SceneFlow::setYardScene([] { return GameLayer::createScene(); });
    MuteKey::install();
    if (!o.dumpOnSignal.empty() && !SignalDump::install(o.dumpOnSignal))
        std::fprintf(stderr, "quillbrook: cannot dump on a signal\n");
}

// The window as it was left last time (its size fitted to the display).
engine::sdl::SdlWindow::Options rememberedWindow() {
    engine::sdl::SdlWindow::Options options;
    if (const auto g = WindowMemory::load()) {
        options.width = g->width;
        options.height = g->height;
        options.positioned = g->positioned;
        options.x = g->x;
        options.y = g->y;
    }
    return options;
}

void rememberWindow(const engine::sdl::SdlWindow& window) {
    const auto p = window.placement();
    if (p.width <= 0 || p.height <= 0) return;
    if (!WindowMemory::save({p.width, p.height, true, p.x, p.y}))
        std::fprintf(stderr, "quillbrook: could not remember the window's size\n");
}

// The game's own connections are closed first: the embedded server would
// otherwise wait out their keep-alive before it stops.
void stopOnline() {
    engine::HttpClient::getInstance().closeConnections();
    online::shutdown();
}

bool setClock(const Options& o) {
    auto& clock = engine::GameClock::instance();
    if (!o.clock.empty()) {
        auto t = playscript::parseLocalDateTime(o.clock);
        if (!t) return false;
        clock.set(static_cast<double>(*t));
    } else if (o.headless) {
        clock.set(clock.nowPrecise());  // from now on it advances with frame time
    }
    clock.setTimeScale(o.timeScale);
    return true;
}

std::string readFile(const std::string& path, bool& ok) {
    std::ifstream in(path, std::ios::binary);
    ok = static_cast<bool>(in);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

} // namespace

int main(int argc, char** argv) {
    Options o;
    if (!parseArgs(argc, argv, o)) {
        usage(stderr);
        return 2;
    }
    std::vector<playscript::Command> commands;
    if (!o.script.empty()) {
        bool ok = false;
        const std::string text = readFile(o.script, ok);
        if (!ok) {
            std::fprintf(stderr, "quillbrook: cannot read the script %s\n", o.script.c_str());
            return 2;
        }
        auto parsed = playscript::parse(text);
        if (!parsed.ok) {
            std::fprintf(stderr, "quillbrook: %s: %s\n", o.script.c_str(), parsed.error.c_str());
            return 2;
        }
        commands = std::move(parsed.commands);
    } else if (o.headless && o.control.empty()) {
        std::fprintf(stderr, "quillbrook: --headless needs --script FILE or --control SOCKET\n");
        return 2;
    }
    if (!setClock(o)) {
        std::fprintf(stderr, "quillbrook: --clock needs \"YYYY-MM-DD HH:MM:SS\"\n");
        return 2;
    }
    std::unique_ptr<ControlChannel> channel;
    if (!o.control.empty()) {
        std::string error;
        channel = ControlChannel::listen(o.control, error);
        if (!channel) {
            std::fprintf(stderr, "quillbrook: --control: %s\n", error.c_str());
            return 2;
        }
    }
    installGame(o);
    // With a seed (and --clock) a headless script repeats exactly.
    if (o.seed) Util::setRandomSeed(*o.seed);

    if (o.headless) {
        engine::sdl::SdlAudioEngine::Options audio;
        audio.openDevice = false;
        audio.resolve = [](const std::string& f) { return engine::FileUtils::getInstance().fullPathForFilename(f); };
        engine::AudioEngine::install(std::make_unique<engine::sdl::SdlAudioEngine>(audio));
        HeadlessDriver driver(o.drawEvery);
        App::didFinishLaunching();
        ScriptRunner runner(driver);
        const bool ok = runner.run(commands);
        if (!ok) std::fprintf(stderr, "quillbrook: %s: %s\n", o.script.c_str(), runner.error().c_str());
        // Between its commands the game waits without running frames.
        if (ok && channel && !runner.ended())
            while (channel->serve(runner, true)) {
            }
        channel.reset();
        stopOnline();
        return ok ? 0 : 1;
    }

    auto window = engine::sdl::SdlWindow::open(rememberedWindow());
    if (!window) {
        std::fprintf(stderr, "quillbrook: no display to open a window on (use --headless --script FILE)\n");
        return 1;
    }
    engine::sdl::SdlAudioEngine::Options audio;
    audio.resolve = [](const std::string& f) { return engine::FileUtils::getInstance().fullPathForFilename(f); };
    engine::AudioEngine::install(std::make_unique<engine::sdl::SdlAudioEngine>(audio));
    engine::sdl::AppHooks hooks;
    hooks.didEnterBackground = App::didEnterBackground;
    hooks.willEnterForeground = App::willEnterForeground;
    if (channel) {
        engine::sdl::MainLoop loop(*window, hooks);
        engine::Director::getInstance()->runOnMainThread([] { App::didFinishLaunching(); });
        LiveWindowDriver driver(loop, *window);
        ScriptRunner runner(driver);
        bool ok = runner.run(commands);
        if (!ok) std::fprintf(stderr, "quillbrook: %s: %s\n", o.script.c_str(), runner.error().c_str());
        while (ok && !runner.ended() && loop.pass() && channel->serve(runner, false)) {
        }
        channel.reset();
        rememberWindow(*window);
        stopOnline();
        return ok ? 0 : 1;
    }
    if (!commands.empty()) {
        engine::sdl::installSdlBackend(window->sharedCanvas());
        App::didFinishLaunching();
        WindowDriver driver(*window);
        ScriptRunner runner(driver);
        bool ok = runner.run(commands);
        if (!ok) std::fprintf(stderr, "quillbrook: %s: %s\n", o.script.c_str(), runner.error().c_str());
        rememberWindow(*window);
        stopOnline();
        return ok ? 0 : 1;
    }
    // The backend is installed by the main loop; launch on its first frame.
    engine::Director::getInstance()->runOnMainThread([] { App::didFinishLaunching(); });
    const int rc = engine::sdl::runMainLoop(*window, hooks);
    rememberWindow(*window);
    stopOnline();
    return rc;
}
