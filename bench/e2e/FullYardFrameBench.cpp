// One frame of a full yard as a player sees it: the update of every timer
// and action plus the software draw into the 640 × 1136 headless canvas of
// the SDL backend, with the real pictures and catalogue. The yard holds the
// most cats it admits (both grades and the extension: six), twelve bowls,
// forty items, and a play under way for each cat when timing starts; the
// cats go on searching, eating, playing and wandering as frames go by.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "app/App.h"
#include "data/Keys.h"
#include "data/Util.h"
#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "engine/GameClock.h"
#include "engine/UserDefault.h"
#include "engine/sdl/SdlApp.h"
#include "yard/Cat.h"
#include "yard/GameLayer.h"
#include "yard/Item.h"

namespace fs = std::filesystem;

namespace {

struct FullYard {
    fs::path dir;
    engine::sdl::HeadlessApp app{640, 1136};
    GameLayer* layer = nullptr;

    FullYard() {
        dir = fs::temp_directory_path() / ("qb-bench-e2e-" + std::to_string(::getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir);
        engine::FileUtils::getInstance().setWritablePath(dir.string() + "/");
        engine::UserDefault::getInstance().reload();
        App::configureView();
        App::loadAtlases();
        engine::GameClock::instance().set(1767225600.0 + 12 * 3600);

        Util::resetKindAndItemTables();
        for (auto which : {catalogue::Catalogue::CatKinds, catalogue::Catalogue::Catnip, catalogue::Catalogue::Food,
                           catalogue::Catalogue::Item, catalogue::Catalogue::Facility, catalogue::Catalogue::Job})
            Util::importCatalogueFile(which);
        Util::updateFacility(5, true, false);  // the extension: one more cat, twelve bowls
        keys::set(keys::ownerNo, 1);
        keys::set(keys::silverCoin, 123456);
        keys::set(keys::goldCoin, 789);
        keys::set(keys::isGradeB, true);
        keys::set(keys::isGradeA, true);
        keys::set(keys::step_no, 40);
        for (auto k : {keys::isFirstEat, keys::isFirstPlay, keys::isFirstStroke, keys::isFirstStrokeSuccess,
                       keys::isFirstTouch, keys::isFirstItem, keys::isFirstDepartureWaiting, keys::isFirstPlayHateCat,
                       keys::isFirstRain, keys::isCameraTutorial, keys::isCameraTutorial_})
            keys::set(k, true);
        keys::flush();
        auto& clock = engine::GameClock::instance();
        clock.advance(-600);
        const std::string arrival = Util::nowText();
        clock.advance(600);
        for (int k = 1; k <= 6; ++k) Util::insertCatRecord(arrival, k, 0, 1, 0);
        for (int b = 0; b < 12; ++b) Util::addBowl(1 + b % 8, 60 + (b % 6) * 45, 170 + (b / 6) * 180);
        for (int i = 0; i < 40; ++i) Util::addPlacedItem(1 + i % 36, 60 + (i % 8) * 30, 180 + (i / 8) * 40);

        auto* scene = engine::Scene::create();
        layer = GameLayer::create();
        scene->addChild(layer);
        engine::Director::getInstance()->runWithScene(scene);
        step(1);
        layer->objects().touchEnded();  // the bowls become ready for the cats

        // A play under way for each cat, one of each kind of play.
        const int kinds[] = {1, 2, 4, 5, 6, 8};
        const int types[] = {1, 2, 7, 8, 18, 24};
        for (int t = 1; t <= 6; ++t) {
            Cat* cat = layer->catByTag(t);
            Item* item = nullptr;
            for (int k = 0; k < layer->objects().itemCount() && !item; ++k)
                if (Item* it = layer->objects().itemAt(k); it && it->type == types[t - 1] && it->player == 0) item = it;
            if (!cat || !item) continue;
            cat->setPosition(item->getPosition());
            cat->occupied = true;
            item->player = t;
            item->inStorage = true;
            if (kinds[t - 1] == 4 || kinds[t - 1] == 5) {
                item->moving = true;
                if (kinds[t - 1] == 4) item->chasers = 1;
                cat->riddenItem = item->no;
            }
            if (kinds[t - 1] == 6) item->carrier = t;
            layer->play().start(t, kinds[t - 1]);
        }
        step(60);
    }
    ~FullYard() {
        engine::Director::getInstance()->reset();
        Util::closeDatabase();
        fs::remove_all(dir);
    }
    void step(int n) {
        for (int i = 0; i < n; ++i) app.step(1.0f / 60);
    }
};

void BM_FullYardFrameDrawn(benchmark::State& state) {
    FullYard yard;
    int cats = 0;
    for (int t = 1; t <= 6; ++t) cats += yard.layer->catByTag(t) ? 1 : 0;
    for (auto _ : state) yard.app.step(1.0f / 60);
    // QB_BENCH_FRAME=FILE.png keeps the last frame drawn, to see what was timed.
    if (const char* keep = std::getenv("QB_BENCH_FRAME"); keep && *keep) yard.app.saveFrame(keep);
    state.counters["cats"] = cats;
    state.counters["bowls"] = static_cast<double>(yard.layer->objects().bowlSlots().size());
    state.counters["items"] = yard.layer->objects().itemCount();
    state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_FullYardFrameDrawn)->Unit(benchmark::kMillisecond)->MinTime(3.0);

} // namespace

BENCHMARK_MAIN();
