// Memory over weeks of visits: the real yard, drawn in the SDL backend's
// headless canvas with the real pictures, sees every cat kind of the
// catalogue come and go, for the equivalent of 30 game days (twelve visits a
// day, about what a steady player gets: six cats leave, six new ones of the
// next kinds come in and the yard is shown for a second, twice a day). Prints
// a line a day: visits so far, kinds seen, resident memory now and its peak.
// A plain program (its figure is a table, not a time):
//   bench_e2e_kinds_seen [DAYS]
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <set>
#include <string>

#include "E2eOwner.h"
#include "yard/GameLayer.h"
#include "data/Util.h"
#include "engine/Director.h"
#include "engine/GameClock.h"
#include "engine/sdl/SdlApp.h"

namespace {

// VmRSS and VmHWM of this process, MiB.
std::pair<double, double> residentMiB() {
    std::ifstream status("/proc/self/status");
    double rss = 0, peak = 0;
    for (std::string line; std::getline(status, line);) {
        if (line.rfind("VmRSS:", 0) == 0) rss = std::atof(line.c_str() + 6) / 1024;
        if (line.rfind("VmHWM:", 0) == 0) peak = std::atof(line.c_str() + 6) / 1024;
    }
    return {rss, peak};
}

} // namespace

int main(int argc, char** argv) {
    const int days = argc > 1 ? std::atoi(argv[1]) : 30;
    engine::sdl::HeadlessApp app(640, 1136);  // first: installing the backend empties the caches
    const std::filesystem::path dir = e2ebench::prepareOwner("qb-bench-kinds");
    auto* director = engine::Director::getInstance();
    auto& clock = engine::GameClock::instance();
    clock.set(1773144000.0);  // 2026-03-10 12:00 UTC: no new-year gift over the yard
    const int kinds = static_cast<int>(Util::catalogueKinds().size());
    if (kinds == 0) {
        std::fprintf(stderr, "no cat kinds in the catalogue\n");
        return 1;
    }
    std::set<int> seen;
    int visits = 0, next = 0;
    std::printf("%4s %7s %6s %9s %10s\n", "day", "visits", "kinds", "RSS MiB", "peak MiB");
    for (int day = 1; day <= days; ++day) {
        for (int round = 0; round < 2; ++round) {
            for (const auto& cat : Util::catRecords(true)) Util::closeCatRecord(std::atoi(cat[0].c_str()), 100);
            clock.advance(-600);
            const std::string arrival = Util::nowText();
            clock.advance(600);
            for (int c = 0; c < 6; ++c, ++visits) {
                const int kind = 1 + next++ % kinds;
                seen.insert(kind);
                Util::insertCatRecord(arrival, kind, 0, 1, 0);
            }
            director->replaceScene(GameLayer::createScene());
            for (int f = 0; f < 60; ++f) app.step(1.0f / 60);
            clock.advance(12 * 3600.0 / 2);
        }
        const auto [rss, peak] = residentMiB();
        std::printf("%4d %7d %6zu %9.1f %10.1f\n", day, visits, seen.size(), rss, peak);
        std::fflush(stdout);
    }
    // QB_BENCH_FRAME=FILE.png keeps the last frame drawn, to see what ran.
    if (const char* keep = std::getenv("QB_BENCH_FRAME"); keep && *keep) app.saveFrame(keep);
    director->reset();
    Util::closeDatabase();
    std::filesystem::remove_all(dir);
    return 0;
}
