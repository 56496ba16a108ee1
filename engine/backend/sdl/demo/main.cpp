// The SDL backend's demo: the demo scene in a window, or headless with a
// frame and an offscreen capture written as PNG.
//   qb_sdl_demo                         window (close it or press Escape)
//   qb_sdl_demo --headless DIR [FRAMES] frame.png and capture.png in DIR
//   qb_sdl_demo --window-shot FILE [FRAMES [W H]]  window frame FRAMES (window
//                                        W × H pixels) as PNG, then quit
#include "DemoScene.h"

#include "engine/AudioEngine.h"
#include "engine/Director.h"
#include "engine/Event.h"
#include "engine/RenderTexture.h"
#include "engine/sdl/SdlApp.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

using namespace engine;

int main(int argc, char** argv) {
    const bool headless = argc >= 3 && std::string(argv[1]) == "--headless";
    const std::string dir = headless ? argv[2] : (std::filesystem::temp_directory_path() / "qb_sdl_demo").string();
    std::filesystem::create_directories(dir);
    if (!qbdemo::writeDemoPictures(dir)) {
        std::fprintf(stderr, "cannot write the demo pictures into %s\n", dir.c_str());
        return 1;
    }
    Director* d = Director::getInstance();
    if (headless) {
        const int frames = argc >= 4 ? std::atoi(argv[3]) : 30;
        sdl::HeadlessApp app(640, 1136);
        d->runWithScene(qbdemo::createDemoScene(dir));
        for (int i = 0; i < frames; ++i) app.step(1.0f / 60);
        const bool frameOk = app.saveFrame(dir + "/frame.png");
        // The yard node alone through an offscreen render target.
        RenderTexture* rt = RenderTexture::create(320, 568);
        Node* yard = d->getRunningScene()->getChildren().front()->getChildByTag(10000);
        const bool captureOk = rt != nullptr && yard != nullptr && rt->captureToFile(d->getRunningScene(), dir + "/capture.png");
        std::printf("frame %s, capture %s\n", frameOk ? "written" : "FAILED", captureOk ? "written" : "FAILED");
        d->reset();
        return frameOk && captureOk ? 0 : 1;
    }
    const bool shot = argc >= 3 && std::string(argv[1]) == "--window-shot";
    sdl::SdlWindow::Options options;
    if (shot && argc >= 6) {
        options.width = std::atoi(argv[4]);
        options.height = std::atoi(argv[5]);
    }
    auto window = sdl::SdlWindow::open(options);
    if (!window) {
        std::fprintf(stderr, "no display; try --headless DIR\n");
        return 1;
    }
    sdl::installSdlBackend(window->sharedCanvas()); // before any picture is loaded
    d->runWithScene(qbdemo::createDemoScene(dir));
    auto* backKey = EventListenerKeyboard::create();
    backKey->onKeyReleased = [d](KeyCode k, Event*) {
        if (k == KeyCode::Back) d->end();
    };
    d->getEventDispatcher()->addEventListenerWithFixedPriority(backKey, 1);
    bool shotOk = !shot;
    if (shot) {
        const int frames = argc >= 4 ? std::atoi(argv[3]) : 30;
        const std::string file = argv[2];
        d->getRunningScene()->scheduleOnce(
            [d, file, &shotOk](float) {
                auto& r = static_cast<sdl::SdlRenderer&>(d->getRenderer());
                r.captureNextFrame(file, [d, &shotOk](bool ok) {
                    shotOk = ok;
                    d->end();
                });
            },
            static_cast<float>(frames) / 60.0f, "shot");
    }
    const int rc = sdl::runMainLoop(*window);
    if (shot) std::printf("window frame %s\n", shotOk ? "written" : "FAILED");
    d->reset();
    return rc;
}
