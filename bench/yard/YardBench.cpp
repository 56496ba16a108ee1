// One frame of a full yard under the null backend: six cats (the most the
// yard admits: both ranks and the extension), twelve bowls, forty items, and
// plays under way (bat, pounce, chase, ride, carry, sit) when timing starts.
// The cats keep searching, eating, playing and wandering as frames go by.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "app/App.h"
#include "data/Keys.h"
#include "data/Util.h"
#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "engine/GameClock.h"
#include "engine/Plist.h"
#include "engine/Sprite.h"
#include "engine/UserDefault.h"
#include "yard/Cat.h"
#include "yard/Food.h"
#include "yard/GameLayer.h"
#include "yard/Item.h"

namespace fs = std::filesystem;

namespace {

// A file that can't be opened gives an empty string, with no error reported.
std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// Writes the 8-byte signature and one IHDR chunk (4 length, 4 type, 13 data, 4 checksum), 33 bytes
// in all. There is no pixel data and the checksum stays zero, so the file serves only a reader
// that takes the size from the header.
void writePngHeader(const std::string& path, int w, int h) {
    unsigned char bytes[33] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0, 0, 0, 13, 'I', 'H', 'D', 'R'};
    // PNG stores numbers with the high byte first: a width of 1280 becomes 0, 0, 5, 0.
    auto be = [&](int at, std::uint32_t v) {
        for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<unsigned char>(v >> (24 - 8 * i));
    };
    be(16, static_cast<std::uint32_t>(w));
    be(20, static_cast<std::uint32_t>(h));
    bytes[24] = 8;
    bytes[25] = 6;
    // The temporary stream closes at the end of this statement, so the file is complete before the
    // atlas is loaded.
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes), sizeof bytes);
}

// One atlas of frames of the given point sizes (the null renderer reads only sizes).
void addFrames(const fs::path& hd, const std::map<std::string, std::pair<int, int>>& frames) {
    engine::ValueMap dict;
    int y = 0, widest = 1;
    for (const auto& [name, size] : frames) {
        // Two pixels for each point: a 64 by 64 cat frame takes 128 by 128 in the atlas.
        const int w = size.first * 2, h = size.second * 2;
        char rect[96], src[64], srcRect[96];
        // Frames are stacked in one column in the map's name order. bg01.png comes first at y 0
        // with 1280 by 1136 pixels, so cat001_01.png starts at y 1136. The atlas is as wide as its
        // widest frame and as high as the sum of them all.
        std::snprintf(rect, sizeof rect, "{{0,%d},{%d,%d}}", y, w, h);
        std::snprintf(src, sizeof src, "{%d,%d}", w, h);
        std::snprintf(srcRect, sizeof srcRect, "{{0,0},{%d,%d}}", w, h);
        dict[name] = engine::Value(engine::ValueMap{{"frame", rect}, {"offset", "{0,0}"}, {"rotated", false},
                                                    {"sourceColorRect", srcRect}, {"sourceSize", src}});
        y += h;
        widest = std::max(widest, w);
    }
    writePngHeader((hd / "bench.png").string(), widest, y);
    engine::ValueMap meta{{"format", 2}, {"textureFileName", "bench.png"}};
    engine::writePlistFile((hd / "bench.plist").string(),
                           engine::Value(engine::ValueMap{{"frames", engine::Value(dict)}, {"metadata", engine::Value(meta)}}));
    engine::Director::getInstance()->getSpriteFrameCache()->addSpriteFramesWithFile((hd / "bench.plist").string());
}

// fmt must take exactly one int; a result longer than 39 characters is cut.
std::string name(const char* fmt, int n) {
    char buf[40];
    std::snprintf(buf, sizeof buf, fmt, n);
    return buf;
}

// Holds the whole world of the benchmark: the constructor fills a private directory, the database
// and the scene, and the destructor takes them down. The engine objects are process-wide
// singletons, so two of these must not be alive at once. The layer is not deleted here, and its
// pointer must not be used after the director's reset.
struct Yard {
    fs::path dir;
    GameLayer* layer = nullptr;

    Yard() {
        dir = fs::temp_directory_path() / ("qb-bench-yard-" + std::to_string(::getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir / "res" / "hd");
        engine::FileUtils::getInstance().setWritablePath(dir.string() + "/");
        engine::FileUtils::getInstance().setResourceRoot((dir / "res").string() + "/");
        engine::UserDefault::getInstance().reload();
        engine::Director::getInstance()->reset();
        App::configureView();
        // A fixed start time, so records and timers don't depend on the day the benchmark runs.
        engine::GameClock::instance().set(1767225600.0 + 12 * 3600);

        std::map<std::string, std::pair<int, int>> f{{"bg01.png", {640, 568}}, {"door2_01.png", {54, 110}},
                                                     {"window01.png", {80, 70}}, {"tv1.png", {60, 50}}};
        for (int k = 1; k <= 6; ++k)
            for (int i = 1; i <= 14; ++i) f[name("cat%03d", k) + name("_%02d.png", i)] = {64, 64};
        for (int i = 1; i <= 8; ++i) f[name("itemB_%02d.png", i)] = f[name("itemB_%02d_2.png", i)] = {40, 30};
        for (int i = 1; i <= 7; ++i) f[name("manzoku%02d.png", i)] = {40, 36};
        // Three pictures for each of the 36 item types, 108 frames, so that any type placed below
        // has its frames.
        for (int i = 1; i <= 36; ++i)
            for (const char* s : {"", "_2", "_3"}) f[name("itemC_%02d", i) + s + ".png"] = {40, 36};
        addFrames(dir / "res" / "hd", f);

        Util::resetKindAndItemTables();
        for (auto which : {catalogue::Catalogue::CatKinds, catalogue::Catalogue::Catnip, catalogue::Catalogue::Food,
                           catalogue::Catalogue::Item, catalogue::Catalogue::Facility})
            Util::importCatalogueText(which, readFile(std::string(QB_BENCH_RESOURCES) + "/" + catalogue::info(which).fileName));
        Util::updateFacility(5, true, false);  // the extension: one more cat, twelve bowls
        keys::set(keys::isGradeB, true);
        keys::set(keys::isGradeA, true);
        keys::set(keys::step_no, 30);
        for (auto k : {keys::isFirstEat, keys::isFirstPlay, keys::isFirstStroke, keys::isFirstStrokeSuccess,
                       keys::isFirstTouch, keys::isFirstItem})
            keys::set(k, true);
        keys::flush();
        auto& clock = engine::GameClock::instance();
        // The clock goes back ten minutes only to produce the arrival text, then returns, so the
        // cats are recorded as having come 600 seconds before the first frame.
        clock.advance(-600);
        const std::string arrival = Util::nowText();
        clock.advance(600);
        for (int k = 1; k <= 6; ++k) Util::insertCatRecord(arrival, k, 0, 1, 0);
        // Two rows of six. Bowl b = 7 gets type 8 at x = 60 + 1 × 45 = 105, y = 170 + 1 × 180 =
        // 350; the types start again at 1 from the ninth bowl.
        for (int b = 0; b < 12; ++b) Util::addBowl(1 + b % 8, 60 + (b % 6) * 45, 170 + (b / 6) * 180);
        // Five rows of eight. Item i = 17 gets type 18 at x = 90, y = 260. Types 1 to 36 each
        // occur at least once, which the search for play items below relies on.
        for (int i = 0; i < 40; ++i) Util::addPlacedItem(1 + i % 36, 60 + (i % 8) * 30, 180 + (i / 8) * 40);

        auto* scene = engine::Scene::create();
        layer = GameLayer::create();
        scene->addChild(layer);
        engine::Director::getInstance()->runWithScene(scene);
        step(1);
        // Touches on the yard make the bowls ready for the cats.
        layer->objects().touchEnded();

        // Plays under way: each cat on an item of a different kind of play.
        const int kinds[] = {1, 2, 4, 5, 6, 8};
        // Runs parallel to kinds: the cat with tag t uses element t - 1 of both, so tag 3 starts
        // play 4 on an item of type 7. Change the two arrays together.
        const int types[] = {1, 2, 7, 8, 18, 24};
        for (int t = 1; t <= 6; ++t) {
            Cat* cat = layer->catByTag(t);
            Item* item = nullptr;
            // Takes the first item of the wanted type that has no player; player 0 means nobody,
            // which works because tags start at 1.
            for (int k = 0; k < layer->objects().itemCount() && !item; ++k)
                if (Item* it = layer->objects().itemAt(k); it && it->type == types[t - 1] && it->player == 0) item = it;
            // A missing cat or item is passed over without a message; a playingAtStart counter
            // below six can be the sign of it.
            if (!cat || !item) continue;
            cat->setPosition(item->getPosition());
            cat->occupied = true;
            item->player = t;
            item->inStorage = true;
            // Plays 4 and 5 both need the item marked as moving and its number stored in the cat;
            // play 4 also counts its chasers.
            if (kinds[t - 1] == 4) {
                item->moving = true;
                item->chasers = 1;
                cat->riddenItem = item->no;
            }
            if (kinds[t - 1] == 5) {
                item->moving = true;
                cat->riddenItem = item->no;
            }
            if (kinds[t - 1] == 6) item->carrier = t;
            // start receives only the tag and the kind, so the links between cat and item are put
            // in place before the call.
            layer->play().start(t, kinds[t - 1]);
        }
        // One second of game time lets the plays get going before anything is timed.
        step(60);
    }
    // The director lets go of the scene before the database closes, and the directory goes last,
    // when its files are no longer in use.
    ~Yard() {
        engine::Director::getInstance()->reset();
        Util::closeDatabase();
        fs::remove_all(dir);
    }
    static void step(int n) {
        for (int i = 0; i < n; ++i) engine::Director::getInstance()->step(1.0f / 60);
    }
};

// The library may call this several times with growing iteration counts, and each call builds a
// new yard outside the timed loop. Cats and engaged are counted before the loop, because the timed
// frames change what the cats are doing.
void BM_FullYardFrame(benchmark::State& state) {
    Yard yard;
    int cats = 0, engaged = 0;
    for (int t = 1; t <= 6; ++t)
        if (Cat* c = yard.layer->catByTag(t)) {
            ++cats;
            // A cat with several of these flags set still counts once.
            engaged += (c->playing || c->perched || c->pausing || c->running || c->treading) ? 1 : 0;
        }
    for (auto _ : state) engine::Director::getInstance()->step(1.0f / 60);
    state.counters["cats"] = cats;
    state.counters["playingAtStart"] = engaged;
    state.counters["bowls"] = static_cast<double>(yard.layer->objects().bowlSlots().size());
    state.counters["items"] = yard.layer->objects().itemCount();
    state.counters["maxCats"] = yard.layer->context().geometry().maxCats;
}
BENCHMARK(BM_FullYardFrame)->Unit(benchmark::kMicrosecond)->MinTime(3.0);

} // namespace

BENCHMARK_MAIN();
