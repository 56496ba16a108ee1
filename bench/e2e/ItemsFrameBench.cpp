// One frame of a full yard with many items, against its floor.
//
// BM_ItemsFrame/N: the yard of six cats at play and twelve bowls with N
// items on the floor (40, 640, 2,560: the item shop sells without limit),
// one frame as the player gets it: the update of every timer and action and
// the software draw into the 640 × 1136 headless canvas.
// BM_ItemsFrameFloor/N: the floor of that frame, SDL's software renderer
// alone replaying the very calls (copies, triangles, fills, clips, colour
// and blend settings) one frame of that yard made, recorded as it was drawn.
// The frame's counters say how many copies and triangles it drew.
//
// The SDL calls are seen through the linker (--wrap): each wrapper passes
// the call on, and while recording keeps a copy of it.
#include <benchmark/benchmark.h>

#include <SDL.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "E2eOwner.h"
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

// ---- the recorder ---------------------------------------------------------

namespace {

struct Recorder {
    bool on = false;
    std::vector<std::function<void()>> calls;
    int copies = 0, triangles = 0;
};
Recorder& recorder() {
    static Recorder r;
    return r;
}
template <class F>
void keep(F f) {
    if (recorder().on) recorder().calls.emplace_back(std::move(f));
}
template <class T>
std::optional<T> copyOf(const T* p) {
    return p ? std::optional<T>(*p) : std::nullopt;
}
template <class T>
const T* ptr(const std::optional<T>& o) {
    return o ? &*o : nullptr;
}

} // namespace

extern "C" {
int __real_SDL_RenderCopyF(SDL_Renderer*, SDL_Texture*, const SDL_Rect*, const SDL_FRect*);
int __real_SDL_RenderGeometry(SDL_Renderer*, SDL_Texture*, const SDL_Vertex*, int, const int*, int);
int __real_SDL_RenderFillRect(SDL_Renderer*, const SDL_Rect*);
int __real_SDL_RenderFillRectF(SDL_Renderer*, const SDL_FRect*);
int __real_SDL_RenderClear(SDL_Renderer*);
int __real_SDL_RenderSetClipRect(SDL_Renderer*, const SDL_Rect*);
int __real_SDL_SetRenderDrawColor(SDL_Renderer*, Uint8, Uint8, Uint8, Uint8);
int __real_SDL_SetRenderDrawBlendMode(SDL_Renderer*, SDL_BlendMode);
int __real_SDL_SetTextureColorMod(SDL_Texture*, Uint8, Uint8, Uint8);
int __real_SDL_SetTextureAlphaMod(SDL_Texture*, Uint8);
int __real_SDL_SetTextureBlendMode(SDL_Texture*, SDL_BlendMode);
int __real_SDL_SetRenderTarget(SDL_Renderer*, SDL_Texture*);
void __real_SDL_RenderPresent(SDL_Renderer*);
int __real_SDL_RenderFlush(SDL_Renderer*);

int __wrap_SDL_RenderCopyF(SDL_Renderer* r, SDL_Texture* t, const SDL_Rect* s, const SDL_FRect* d) {
    if (recorder().on) ++recorder().copies;
    keep([r, t, s = copyOf(s), d = copyOf(d)] { __real_SDL_RenderCopyF(r, t, ptr(s), ptr(d)); });
    return __real_SDL_RenderCopyF(r, t, s, d);
}
int __wrap_SDL_RenderGeometry(SDL_Renderer* r, SDL_Texture* t, const SDL_Vertex* v, int nv, const int* idx, int ni) {
    if (recorder().on) ++recorder().triangles;
    std::vector<SDL_Vertex> vs(v, v + nv);
    std::vector<int> is = idx ? std::vector<int>(idx, idx + ni) : std::vector<int>();
    const bool indexed = idx != nullptr;
    keep([r, t, vs, is, indexed] {
        __real_SDL_RenderGeometry(r, t, vs.data(), static_cast<int>(vs.size()), indexed ? is.data() : nullptr,
                                  static_cast<int>(is.size()));
    });
    return __real_SDL_RenderGeometry(r, t, v, nv, idx, ni);
}
int __wrap_SDL_RenderFillRect(SDL_Renderer* r, const SDL_Rect* x) {
    keep([r, x = copyOf(x)] { __real_SDL_RenderFillRect(r, ptr(x)); });
    return __real_SDL_RenderFillRect(r, x);
}
int __wrap_SDL_RenderFillRectF(SDL_Renderer* r, const SDL_FRect* x) {
    keep([r, x = copyOf(x)] { __real_SDL_RenderFillRectF(r, ptr(x)); });
    return __real_SDL_RenderFillRectF(r, x);
}
int __wrap_SDL_RenderClear(SDL_Renderer* r) {
    keep([r] { __real_SDL_RenderClear(r); });
    return __real_SDL_RenderClear(r);
}
int __wrap_SDL_RenderSetClipRect(SDL_Renderer* r, const SDL_Rect* x) {
    keep([r, x = copyOf(x)] { __real_SDL_RenderSetClipRect(r, ptr(x)); });
    return __real_SDL_RenderSetClipRect(r, x);
}
int __wrap_SDL_SetRenderDrawColor(SDL_Renderer* r, Uint8 cr, Uint8 cg, Uint8 cb, Uint8 ca) {
    keep([=] { __real_SDL_SetRenderDrawColor(r, cr, cg, cb, ca); });
    return __real_SDL_SetRenderDrawColor(r, cr, cg, cb, ca);
}
int __wrap_SDL_SetRenderDrawBlendMode(SDL_Renderer* r, SDL_BlendMode m) {
    keep([=] { __real_SDL_SetRenderDrawBlendMode(r, m); });
    return __real_SDL_SetRenderDrawBlendMode(r, m);
}
int __wrap_SDL_SetTextureColorMod(SDL_Texture* t, Uint8 cr, Uint8 cg, Uint8 cb) {
    keep([=] { __real_SDL_SetTextureColorMod(t, cr, cg, cb); });
    return __real_SDL_SetTextureColorMod(t, cr, cg, cb);
}
int __wrap_SDL_SetTextureAlphaMod(SDL_Texture* t, Uint8 a) {
    keep([=] { __real_SDL_SetTextureAlphaMod(t, a); });
    return __real_SDL_SetTextureAlphaMod(t, a);
}
int __wrap_SDL_SetTextureBlendMode(SDL_Texture* t, SDL_BlendMode m) {
    keep([=] { __real_SDL_SetTextureBlendMode(t, m); });
    return __real_SDL_SetTextureBlendMode(t, m);
}
int __wrap_SDL_SetRenderTarget(SDL_Renderer* r, SDL_Texture* t) {
    keep([=] { __real_SDL_SetRenderTarget(r, t); });
    return __real_SDL_SetRenderTarget(r, t);
}
void __wrap_SDL_RenderPresent(SDL_Renderer* r) {
    keep([=] { __real_SDL_RenderPresent(r); });
    __real_SDL_RenderPresent(r);
}
int __wrap_SDL_RenderFlush(SDL_Renderer* r) {
    keep([=] { __real_SDL_RenderFlush(r); });
    return __real_SDL_RenderFlush(r);
}
}

namespace {

// ---- the yard ---------------------------------------------------------------

struct ItemsYard {
    fs::path dir;
    engine::sdl::HeadlessApp app{640, 1136};
    GameLayer* layer = nullptr;

    explicit ItemsYard(int items) {
        dir = e2ebench::prepareOwner("qb-bench-items");
        auto& clock = engine::GameClock::instance();
        clock.advance(-600);
        const std::string arrival = Util::nowText();
        clock.advance(600);
        for (int k = 1; k <= 6; ++k) Util::insertCatRecord(arrival, k, 0, 1, 0);
        for (int b = 0; b < 12; ++b) Util::addBowl(1 + b % 8, 60 + (b % 6) * 45, 170 + (b / 6) * 180);
        // Rows of eight, 30 points apart, filling the floor and then
        // piling up again from its bottom: many items stand on others.
        for (int i = 0; i < items; ++i)
            Util::addPlacedItem(1 + i % 36, 60 + (i % 8) * 30, 180 + ((i / 8) % 12) * 30 + (i / 96) % 7);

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
    ~ItemsYard() {
        engine::Director::getInstance()->reset();
        Util::closeDatabase();
        fs::remove_all(dir);
    }
    void step(int n) {
        for (int i = 0; i < n; ++i) app.step(1.0f / 60);
    }
};

void BM_ItemsFrame(benchmark::State& state) {
    ItemsYard yard(static_cast<int>(state.range(0)));
    for (auto _ : state) yard.app.step(1.0f / 60);
    state.counters["items"] = yard.layer->objects().itemCount();
}

void BM_ItemsFrameFloor(benchmark::State& state) {
    ItemsYard yard(static_cast<int>(state.range(0)));
    Recorder& r = recorder();
    r = Recorder{};
    r.on = true;
    yard.app.step(1.0f / 60);
    r.on = false;
    for (auto _ : state)
        for (const auto& call : r.calls) call();
    state.counters["calls"] = static_cast<double>(r.calls.size());
    state.counters["copies"] = r.copies;
    state.counters["triangles"] = r.triangles;
    r = Recorder{};
}

double least(const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); }
double most(const std::vector<double>& v) { return *std::max_element(v.begin(), v.end()); }

BENCHMARK(BM_ItemsFrame)
    ->Arg(40)
    ->Arg(640)
    ->Arg(2560)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(2.0)
    ->ComputeStatistics("min", least)
    ->ComputeStatistics("max", most);
BENCHMARK(BM_ItemsFrameFloor)
    ->Arg(40)
    ->Arg(640)
    ->Arg(2560)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(2.0)
    ->ComputeStatistics("min", least)
    ->ComputeStatistics("max", most);

} // namespace

BENCHMARK_MAIN();
