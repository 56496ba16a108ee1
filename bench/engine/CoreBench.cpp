// One frame of 10,000 sprites, each running a repeat-forever sequence, under
// the null backend: scheduler, actions, drawing (transforms and one quad per
// sprite). "time_per_node" is the time per sprite per frame. And building a
// scene of up to 100,000 sprites in mixed z (its growth is fitted: BigO),
// the picture named by path or, as the game names it, as a resource.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/Action.h"
#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "engine/Renderer.h"
#include "engine/Sprite.h"

using namespace engine;

namespace {
std::string tempPng() {
    auto p = std::filesystem::temp_directory_path() / "qb_bench_sprite.png";
    std::vector<std::uint8_t> px(32 * 32 * 4, 255);
    writePngRgba(p.string(), 32, 32, px.data());
    return p.string();
}

// A running scene whose one node holds n sprites spread over the design area
// in seven z layers (so most arrive between others); returns them in order
// of arrival.
std::vector<Sprite*> runSpritesScene(const std::string& png, int n) {
    Scene* scene = Scene::create();
    Director::getInstance()->runWithScene(scene);
    Node* yard = Node::create();
    scene->addChild(yard);
    std::vector<Sprite*> sprites;
    sprites.reserve(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) {
        Sprite* s = Sprite::create(png);
        s->setPosition(static_cast<float>(i % 320), static_cast<float>(i % 568));
        yard->addChild(s, i % 7);
        sprites.push_back(s);
    }
    return sprites;
}

void BM_SpritesRepeatForeverSequence(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    Director* d = Director::getInstance();
    d->reset();
    std::string png = tempPng();
    for (Sprite* s : runSpritesScene(png, n))
        s->runAction(RepeatForever::create(Sequence::create(MoveBy::create(0.5f, Vec2(10, 0)),
                                                            MoveBy::create(0.5f, Vec2(-10, 0)), nullptr)));
    d->step(1.0f / 60);  // warm up
    for (auto _ : state) d->step(1.0f / 60);
    // Seconds per sprite per frame (printed with an SI prefix, e.g. "60n" = 60 ns).
    state.counters["time_per_node"] = benchmark::Counter(
        static_cast<double>(n), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.SetItemsProcessed(state.iterations() * n);
    d->reset();
    std::filesystem::remove(png);
}
BENCHMARK(BM_SpritesRepeatForeverSequence)->Arg(10000)->Unit(benchmark::kMicrosecond);

// Building a scene of n sprites, then one frame drawn, which puts them in
// draw order.
// Builds the scene of state.range(0) sprites of the picture, once per
// iteration, and draws it once.
void buildScenes(benchmark::State& state, const std::string& picture) {
    const int n = static_cast<int>(state.range(0));
    Director* d = Director::getInstance();
    for (auto _ : state) {
        runSpritesScene(picture, n);
        d->step(1.0f / 60);
        state.PauseTiming();
        d->reset();
        state.ResumeTiming();
    }
    state.SetComplexityN(n);
    state.SetItemsProcessed(state.iterations() * n);
}

void BM_BuildSceneOfSprites(benchmark::State& state) {
    Director::getInstance()->reset();
    const std::string png = tempPng();
    buildScenes(state, png);
    std::filesystem::remove(png);
}
BENCHMARK(BM_BuildSceneOfSprites)
    ->RangeMultiplier(10)
    ->Range(1000, 100000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity();

// The same, the picture named as the game names its resources: a bare name
// resolved by FileUtils through the resource root and its "hd" folder.
void BM_BuildSceneOfSpritesFromResources(benchmark::State& state) {
    Director* d = Director::getInstance();
    d->reset();
    const auto root = std::filesystem::temp_directory_path() / ("qb_bench_resources_" + std::to_string(::getpid()));
    std::filesystem::create_directories(root / "hd");
    std::filesystem::copy_file(tempPng(), root / "hd" / "sprite.png", std::filesystem::copy_options::overwrite_existing);
    FileUtils& files = FileUtils::getInstance();
    files.setResourceRoot(root.string());
    files.setSearchPaths({"hd"});
    d->setFileLocator([](const std::string& name) { return FileUtils::getInstance().fullPathForFilename(name); });
    buildScenes(state, "sprite.png");
    d->setFileLocator({});
    std::filesystem::remove_all(root);
}
BENCHMARK(BM_BuildSceneOfSpritesFromResources)
    ->RangeMultiplier(10)
    ->Range(1000, 100000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity();
} // namespace

BENCHMARK_MAIN();
