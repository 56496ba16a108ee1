// The real game as whole processes, headless, over a history of 0, 10k,
// 100k and 300k past visits (departed cats of every kind, two in three
// satisfied) of a registered owner coming back the same day:
//   BM_YardStart/N: yard_ms from the process start to the first yard frame
//     (taken when the frame is drawn, as its capture begins to be written);
//   BM_History/N: the yard, then the options and the visit history: its
//     history_ms from the yard's frame to the history's (the taps, the fixed
//     waits between them and the history's first page), and the run's peak_MB;
// and for both, cpu_ms: the whole run's user and system time (which a busy
// machine stretches less than the time on the clock).
// QB_BENCH_BASE=path names another build's game: each repetition then runs
// both in turn on data each has prepared for itself the same way (the same
// owner, the same visits), and base_* and the ratio this / base, taken pair
// by pair, come beside. QB_BENCH_KEEP=DIR keeps the captures there.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <poll.h>
#include <sqlite3.h>
#include <sys/inotify.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "data/Keys.h"
#include "engine/FileUtils.h"
#include "engine/UserDefault.h"

#ifndef QB_GAME_BINARY
#define QB_GAME_BINARY ""
#endif

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

constexpr const char* kClock = "2027-03-10 09:30:00";

const char* env(const char* name) {
    const char* v = std::getenv(name);
    return v && *v ? v : nullptr;
}

fs::path workDir() {
    static const fs::path dir = env("QB_BENCH_KEEP") ? fs::path(env("QB_BENCH_KEEP")) / "work"
                                                     : fs::temp_directory_path() /
                                                           ("qb-bench-visits-" + std::to_string(::getpid()));
    return dir;
}

struct Outcome {
    int exitCode = -1;
    double peakMB = 0;
    double cpuMs = 0;  // user and system time of the whole run
    Clock::time_point start;
    std::map<std::string, Clock::time_point> begun;  // capture name → its file first created
};

// Runs `game` on dataDir with the script; captures go to outDir, whose
// files are watched as they appear.
Outcome run(const std::string& game, const fs::path& dataDir, const std::string& script, const fs::path& outDir) {
    Outcome o;
    fs::create_directories(outDir);
    const fs::path scriptPath = outDir / "script.txt";
    std::ofstream(scriptPath) << script;
    const int watch = ::inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
    ::inotify_add_watch(watch, outDir.c_str(), IN_CREATE);
    std::vector<std::string> args = {game, "--data-dir", dataDir.string() + "/", "--headless", "--script",
                                     scriptPath.string(), "--clock", kClock, "--seed", "7"};
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    o.start = Clock::now();
    const pid_t pid = ::fork();
    if (pid == 0) {
        const int null = ::open("/dev/null", O_WRONLY);
        ::dup2(null, 1);
        ::dup2(null, 2);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    const int exitFd = static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
    for (;;) {
        pollfd fds[2] = {{watch, POLLIN, 0}, {exitFd, POLLIN, 0}};
        ::poll(fds, 2, 1000);
        const auto now = Clock::now();
        alignas(inotify_event) char buf[4096];
        for (ssize_t n; (n = ::read(watch, buf, sizeof buf)) > 0;)
            for (char* p = buf; p < buf + n;) {
                auto* e = reinterpret_cast<inotify_event*>(p);
                const std::string name = e->len ? e->name : "";
                if (const auto at = name.find(".png"); at != std::string::npos) o.begun.emplace(name.substr(0, at + 4), now);
                p += sizeof(inotify_event) + e->len;
            }
        if (fds[1].revents & POLLIN) break;
    }
    int status = 0;
    rusage use{};
    ::wait4(pid, &status, 0, &use);
    o.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    o.peakMB = static_cast<double>(use.ru_maxrss) / 1024.0;
    auto msOf = [](const timeval& t) { return static_cast<double>(t.tv_sec) * 1000.0 + static_cast<double>(t.tv_usec) / 1000.0; };
    o.cpuMs = msOf(use.ru_utime) + msOf(use.ru_stime);
    ::close(exitFd);
    ::close(watch);
    return o;
}

double ms(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double, std::milli>(b - a).count(); }

// `visits` departed visits written straight into the owner's records: a
// visit every 20 minutes up to a day ago, kinds 1 to 60 in turn, two in
// three ending satisfied.
bool addVisits(const fs::path& db, int visits) {
    sqlite3* h = nullptr;
    if (sqlite3_open(db.c_str(), &h) != SQLITE_OK) return false;
    const std::string sql =
        "BEGIN; WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " + std::to_string(visits) +
        ") INSERT INTO cat_data (arrival, shipment, lastEat, type, age, food, isAlive, satisfaction, strokeDate, "
        "playDate, result_percent) SELECT datetime('2027-03-09 09:00:00', printf('-%d minutes', 20 * (" +
        std::to_string(visits) + " - i) + 90)), datetime('2027-03-09 09:00:00', printf('-%d minutes', 20 * (" +
        std::to_string(visits) + " - i))), NULL, 1 + i % 60, 0, '3 5', 0, 120, NULL, NULL, CASE WHEN i % 3 = 0 "
        "THEN 80 ELSE 100 + i % 50 END FROM n; COMMIT;";
    const bool ok = visits == 0 || sqlite3_exec(h, sql.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK;
    sqlite3_close(h);
    return ok;
}

struct Build {
    std::string game, label;
};

// A registered owner who has been to the yard today, with the visits, as
// `build` left it after one more start (an upgrade of the save is behind it).
const fs::path& prepared(const Build& build, int visits) {
    static std::map<std::pair<std::string, int>, fs::path> made;
    const auto key = std::make_pair(build.label, visits);
    if (auto it = made.find(key); it != made.end()) return it->second;
    const fs::path owner = workDir() / (build.label + "-owner");
    if (!fs::exists(owner)) {
        fs::create_directories(owner);
        const std::string registration =
            "wait 1\ntap 205 195\nwait 0.5\ntap 284 249\nwait 0.3\ntap 284 249\nwait 0.3\ntap 284 249\nwait 0.3\n"
            "tap 160 312\ntype 店长\ntap 160 268\nwait 8\nquit\n";
        run(build.game, owner, registration, workDir() / "prep");
        // The guide behind the owner, so that the menu bar answers.
        engine::FileUtils::getInstance().setWritablePath(owner.string() + "/");
        engine::UserDefault::getInstance().reload();
        keys::set(keys::step_no, 41);
        for (auto k : {keys::isFirstEat, keys::isFirstPlay, keys::isFirstStroke, keys::isFirstStrokeSuccess,
                       keys::isFirstTouch, keys::isFirstItem, keys::isFirstJob, keys::isFirstDepartureWaiting,
                       keys::isFirstPlayHateCat, keys::isFirstRain, keys::isCameraTutorial, keys::isCameraTutorial_})
            keys::set(k, true);
        keys::flush();
    }
    const fs::path d = workDir() / (build.label + "-visits-" + std::to_string(visits));
    fs::remove_all(d);
    fs::copy(owner, d, fs::copy_options::recursive);
    addVisits(d / "Quillbrook.db", visits);
    run(build.game, d, "wait 3.5\nquit\n", workDir() / "prep");
    return made.emplace(key, d).first->second;
}

fs::path freshCopy(const fs::path& from) {
    static int n = 0;
    const fs::path to = workDir() / ("run-" + std::to_string(n++));
    fs::remove_all(to);
    fs::copy(from, to, fs::copy_options::recursive);
    return to;
}

fs::path outDir(const std::string& bench) {
    return env("QB_BENCH_KEEP") ? fs::path(env("QB_BENCH_KEEP")) / bench : workDir() / ("out-" + bench);
}

std::vector<Build> builds() {
    std::vector<Build> b = {{QB_GAME_BINARY, "this"}};
    if (const char* base = env("QB_BENCH_BASE")) b.push_back({base, "base"});
    return b;
}

// One run of the script (made for the folder its captures go to) for each
// build in turn, and `measure` of it (< 0 when the run failed); the
// counters name, base_name and ratio.
template <class Script, class Measure>
void paired(benchmark::State& state, const char* name, const Script& script, const Measure& measure) {
    if (std::string(QB_GAME_BINARY).empty()) {
        state.SkipWithError("the game executable is not built");
        return;
    }
    const int visits = static_cast<int>(state.range(0));
    const std::vector<Build> all = builds();
    for (const Build& b : all) prepared(b, visits);
    std::map<std::string, double> figure, peak, cpu;
    for (auto _ : state) {
        for (const Build& b : all) {
            state.PauseTiming();
            const fs::path data = freshCopy(prepared(b, visits));
            const fs::path out = outDir(std::string(name) + "-" + b.label + "-" + std::to_string(visits));
            // A copy is another file to the save's check: one short run on
            // it first, so that the timed start follows a clean stop of
            // this very file, as a player's does.
            run(b.game, data, "wait 0.1\nquit\n", workDir() / "prep");
            state.ResumeTiming();
            const Outcome o = run(b.game, data, script(out), out);
            state.PauseTiming();
            const double f = o.exitCode == 0 ? measure(o) : -1;
            fs::remove_all(data);
            state.ResumeTiming();
            if (f < 0) {
                state.SkipWithError(("the " + b.label + " build's run did not get through").c_str());
                return;
            }
            figure[b.label] = f;
            peak[b.label] = o.peakMB;
            cpu[b.label] = o.cpuMs;
        }
    }
    state.counters[name] = figure["this"];
    state.counters["peak_MB"] = peak["this"];
    state.counters["cpu_ms"] = cpu["this"];
    if (all.size() > 1) {
        state.counters["base_cpu_ms"] = cpu["base"];
        state.counters["cpu_ratio"] = cpu["this"] / cpu["base"];
        state.counters[std::string("base_") + name] = figure["base"];
        state.counters["base_peak_MB"] = peak["base"];
        state.counters["ratio"] = figure["this"] / figure["base"];
        state.counters["peak_ratio"] = peak["this"] / peak["base"];
    }
}

void BM_YardStart(benchmark::State& state) {
    paired(
        state, "yard_ms", [](const fs::path& out) { return "wait 3.05\ncapture " + (out / "yard.png").string() + "\nquit\n"; },
        [](const Outcome& o) { return o.begun.count("yard.png") ? ms(o.start, o.begun.at("yard.png")) : -1; });
}

void BM_History(benchmark::State& state) {
    // The options from the menu bar, then their third button.
    const auto script = [](const fs::path& out) {
        return "wait 3.05\ncapture " + (out / "yard.png").string() + "\ntap 288 96\nwait 0.3\ntap 160 334\nwait 0.1\ncapture " +
               (out / "history.png").string() + "\nquit\n";
    };
    paired(state, "history_ms", script, [](const Outcome& o) {
        if (!o.begun.count("yard.png") || !o.begun.count("history.png")) return -1.0;
        return ms(o.begun.at("yard.png"), o.begun.at("history.png"));
    });
}

double least(const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); }
double most(const std::vector<double>& v) { return *std::max_element(v.begin(), v.end()); }

BENCHMARK(BM_YardStart)
    ->Arg(0)
    ->Arg(10000)
    ->Arg(100000)
    ->Arg(300000)
    ->Iterations(1)
    ->Repetitions(7)
    ->Unit(benchmark::kMillisecond)
    ->ComputeStatistics("min", least)
    ->ComputeStatistics("max", most);
BENCHMARK(BM_History)
    ->Arg(0)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->Arg(300000)
    ->Iterations(1)
    ->Repetitions(7)
    ->Unit(benchmark::kMillisecond)
    ->ComputeStatistics("min", least)
    ->ComputeStatistics("max", most);

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::error_code ec;
    if (!env("QB_BENCH_KEEP")) fs::remove_all(workDir(), ec);
    return 0;
}
