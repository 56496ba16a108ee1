// One software-rendered frame of a busy screen at 640 × 1136: a full-screen
// background, 300 cat sprites (image and atlas frames, some flipped, turned
// or translucent) and 40 Chinese labels, through the director's draw
// traversal and the SDL renderer. Also: first rendering of a text line, and
// encoding one screen as PNG.
#include "DemoScene.h"

#include "engine/Director.h"
#include "engine/sdl/PngWriter.h"
#include "engine/sdl/SdlApp.h"

#include <SDL_image.h>
#include <benchmark/benchmark.h>

#include <filesystem>

using namespace engine;

namespace {

std::string pictures() {
    static const std::string dir = [] {
        auto d = std::filesystem::temp_directory_path() / "qb_sdl_bench";
        std::filesystem::create_directories(d);
        qbdemo::writeDemoPictures(d.string());
        return d.string();
    }();
    return dir;
}

void BM_SoftwareFrame_300Sprites_40Labels(benchmark::State& state) {
    const std::string dir = pictures();
    sdl::HeadlessApp app(640, 1136);
    Director* d = Director::getInstance();
    d->runWithScene(qbdemo::createLoadScene(dir, 300, 40, state.range(0) == 1));
    app.step(); // first frame: textures and text lines are made once
    for (auto _ : state) app.step();
    state.counters["drawCalls"] = app.canvas().stats().drawCalls;
    state.counters["geometry"] = app.canvas().stats().geometryCalls;
    d->reset();
}
// Arg 0: mixed orientations (the figure to watch); 1: all upright.
BENCHMARK(BM_SoftwareFrame_300Sprites_40Labels)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_TextLineFirstRender(benchmark::State& state) {
    sdl::FontLibrary fonts(2.0f);
    int i = 0;
    for (auto _ : state) {
        SDL_Surface* s = fonts.renderLine("Helvetica", 14, "是否购入？" + std::to_string(i++));
        benchmark::DoNotOptimize(s);
        SDL_FreeSurface(s);
    }
}
BENCHMARK(BM_TextLineFirstRender)->Unit(benchmark::kMicrosecond);

void BM_EncodeScreenPng(benchmark::State& state) {
    const std::string dir = pictures();
    sdl::HeadlessApp app(640, 1136);
    Director* d = Director::getInstance();
    d->runWithScene(qbdemo::createDemoScene(dir));
    app.step();
    SDL_Surface* frame = app.readFrame();
    const std::string out = dir + "/bench_frame.png";
    const auto compression = state.range(0) == 0 ? sdl::PngCompression::Fast : sdl::PngCompression::Small;
    if (state.range(0) == 2)
        for (auto _ : state) benchmark::DoNotOptimize(IMG_SavePNG(frame, out.c_str()));
    else
        for (auto _ : state) benchmark::DoNotOptimize(sdl::savePng(frame, out, compression));
    state.counters["bytes"] = static_cast<double>(std::filesystem::file_size(out));
    SDL_FreeSurface(frame);
    d->reset();
}
// Arg 0: the fast compression of captures; 1: the small one of kept pictures;
// 2: SDL_image's writer (libpng at zlib's default level), the yardstick.
BENCHMARK(BM_EncodeScreenPng)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
