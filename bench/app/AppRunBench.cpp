// The real game as whole processes, headless (each run on a fresh copy of a
// prepared data directory):
//   BM_StartAndQuit, a registered owner: boot_ms from the process start to
//     the boot screen's first frame, yard_ms (another start) to the first
//     yard frame (both taken when the frame is drawn, as its capture begins
//     to be written), quit_ms from the yard's capture to the process gone
//     (quit follows it), peak_MB the yard run's peak resident memory;
//   BM_FullYardAndShops: a yard with six cats of six kinds, every shop
//     opened once and each screen drawn: peak_MB.
// QB_BENCH_GAME=path runs another build of the game (to compare two builds
// on the same prepared data); QB_BENCH_KEEP=DIR keeps the captures and the
// prepared data directories there.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <poll.h>
#include <sys/inotify.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "data/Keys.h"
#include "data/Util.h"
#include "engine/FileUtils.h"
#include "engine/UserDefault.h"

#ifndef QB_GAME_BINARY
#define QB_GAME_BINARY ""
#endif

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

constexpr const char* kClock = "2027-03-10 09:30:00";

std::string game() {
    const char* other = std::getenv("QB_BENCH_GAME");
    return other && *other ? other : QB_GAME_BINARY;
}

const char* keptIn() {
    const char* keep = std::getenv("QB_BENCH_KEEP");
    return keep && *keep ? keep : nullptr;
}

fs::path workDir() {
    static const fs::path dir = keptIn() ? fs::path(keptIn()) / "work"
                                         : fs::temp_directory_path() / ("qb-bench-app-" + std::to_string(::getpid()));
    return dir;
}

struct Outcome {
    int exitCode = -1;
    double peakMB = 0;
    Clock::time_point start, exited;
    std::map<std::string, Clock::time_point> begun;  // capture name → its file first created
    std::map<std::string, Clock::time_point> done;   // capture name → moved into place
};

// Runs the game on dataDir with the script; captures go to outDir, whose
// files are watched as they appear.
Outcome run(const fs::path& dataDir, const std::string& script, const fs::path& outDir) {
    Outcome o;
    fs::create_directories(outDir);
    const fs::path scriptPath = outDir / "script.txt";
    std::ofstream(scriptPath) << script;
    const int watch = ::inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
    ::inotify_add_watch(watch, outDir.c_str(), IN_CREATE | IN_MOVED_TO);
    // Seeded: two builds that behave alike draw the same pictures.
    std::vector<std::string> args = {game(), "--data-dir", dataDir.string() + "/", "--headless", "--script",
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
                const std::string capture = name.substr(0, name.find(".png") + 4);
                if (name.find(".png") != std::string::npos) {
                    if (e->mask & IN_CREATE) o.begun.emplace(capture, now);
                    if (e->mask & IN_MOVED_TO) o.done.emplace(capture, now);
                }
                p += sizeof(inotify_event) + e->len;
            }
        if (fds[1].revents & POLLIN) {
            o.exited = now;
            break;
        }
    }
    int status = 0;
    rusage use{};
    ::wait4(pid, &status, 0, &use);
    o.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    o.peakMB = static_cast<double>(use.ru_maxrss) / 1024.0;
    ::close(exitFd);
    ::close(watch);
    return o;
}

double ms(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double, std::milli>(b - a).count(); }

// A registered owner who has been to the yard once (the catalogue update of
// the first return is behind it).
const fs::path& registeredOwner() {
    static const fs::path dir = [] {
        const fs::path d = workDir() / "owner";
        fs::create_directories(d);
        const std::string registration =
            "wait 1\ntap 205 195\nwait 0.5\ntap 284 249\nwait 0.3\ntap 284 249\nwait 0.3\ntap 284 249\nwait 0.3\n"
            "tap 160 312\ntype 店长\ntap 160 268\nwait 8\nquit\n";
        run(d, registration, workDir() / "prep");
        run(d, "wait 3.5\nquit\n", workDir() / "prep");
        return d;
    }();
    return dir;
}

// The registered owner with the guide behind them, the extension and both
// grades (six cats admitted) and six cats of six kinds, one from each cat
// sheet, staying since ten minutes ago.
const fs::path& fullYard() {
    static const fs::path dir = [] {
        const fs::path d = workDir() / "full";
        fs::copy(registeredOwner(), d, fs::copy_options::recursive);
        engine::FileUtils::getInstance().setWritablePath(d.string() + "/");
        engine::UserDefault::getInstance().reload();
        Util::updateFacility(5, true, false);
        keys::set(keys::isGradeB, true);
        keys::set(keys::isGradeA, true);
        keys::set(keys::step_no, 41);
        keys::set(keys::silverCoin, 5000);
        for (auto k : {keys::isFirstEat, keys::isFirstPlay, keys::isFirstStroke, keys::isFirstStrokeSuccess,
                       keys::isFirstTouch, keys::isFirstItem, keys::isFirstJob, keys::isFirstDepartureWaiting,
                       keys::isFirstPlayHateCat, keys::isFirstRain, keys::isCameraTutorial, keys::isCameraTutorial_})
            keys::set(k, true);
        keys::flush();
        for (int kind : {1, 12, 23, 34, 45, 56}) Util::insertCatRecord("2027-03-10 09:20:00", kind, 0, 1, 0);
        Util::closeDatabase();
        return d;
    }();
    return dir;
}

fs::path freshCopy(const fs::path& from, int n) {
    const fs::path to = workDir() / ("run-" + std::to_string(n));
    fs::remove_all(to);
    fs::copy(from, to, fs::copy_options::recursive);
    return to;
}

fs::path outDir(const std::string& bench) { return keptIn() ? fs::path(keptIn()) / bench : workDir() / ("out-" + bench); }

void BM_StartAndQuit(benchmark::State& state) {
    if (game().empty()) {
        state.SkipWithError("the game executable is not built");
        return;
    }
    const fs::path out = outDir("start");
    // Two starts: the boot screen's first frame, and the yard's (its wait
    // is the boot scene's 3 s of frames), so that neither waits for the
    // other's picture to be written.
    const std::string bootScript = "capture " + (out / "boot.png").string() + "\nquit\n";
    const std::string yardScript = "wait 3.05\ncapture " + (out / "yard.png").string() + "\nquit\n";
    int n = 0;
    double boot = 0, yard = 0, quit = 0, peak = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const fs::path first = freshCopy(registeredOwner(), n++), second = freshCopy(registeredOwner(), n++);
        state.ResumeTiming();
        const Outcome b = run(first, bootScript, out);
        const Outcome y = run(second, yardScript, out);
        state.PauseTiming();
        if (b.exitCode != 0 || y.exitCode != 0 || !b.begun.count("boot.png") || !y.begun.count("yard.png") ||
            !y.done.count("yard.png")) {
            state.SkipWithError("the run did not reach the yard");
            break;
        }
        boot = ms(b.start, b.begun.at("boot.png"));
        yard = ms(y.start, y.begun.at("yard.png"));
        quit = ms(y.done.at("yard.png"), y.exited);
        peak = y.peakMB;
        fs::remove_all(first);
        fs::remove_all(second);
        state.ResumeTiming();
    }
    // One run per iteration: the repetitions give the spread.
    state.counters["boot_ms"] = boot;
    state.counters["yard_ms"] = yard;
    state.counters["quit_ms"] = quit;
    state.counters["peak_MB"] = peak;
}

void BM_FullYardAndShops(benchmark::State& state) {
    if (game().empty()) {
        state.SkipWithError("the game executable is not built");
        return;
    }
    const fs::path out = outDir("shops");
    auto cap = [&](const std::string& name) { return "capture " + (out / name).string() + "\n"; };
    // Each screen opened from the menu bar (or the shop choice), drawn, and
    // closed with its close button.
    const std::string close = "tap 255 434\nwait 0.5\n";
    const std::string script = "wait 3.5\n" + cap("yard.png") +
                               "tap 32 96\nwait 0.5\n" + cap("food.png") + close +
                               "tap 96 96\nwait 0.3\ntap 160 350\nwait 0.5\n" + cap("item.png") + close +
                               "tap 96 96\nwait 0.3\ntap 160 278\nwait 0.5\n" + cap("facility.png") + close +
                               "tap 96 96\nwait 0.3\ntap 160 218\nwait 0.5\n" + cap("job.png") + close +
                               "tap 290 529\nwait 0.5\n" + cap("exchange.png") + "tap 255 459\nwait 0.5\n" +
                               cap("yard-again.png") + "quit\n";
    int n = 0;
    double peak = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const fs::path data = freshCopy(fullYard(), n++);
        state.ResumeTiming();
        const Outcome o = run(data, script, out);
        state.PauseTiming();
        if (o.exitCode != 0 || !o.done.count("yard-again.png")) {
            state.SkipWithError("the run did not go through the shops");
            break;
        }
        peak = o.peakMB;
        fs::remove_all(data);
        state.ResumeTiming();
    }
    state.counters["peak_MB"] = peak;
}

double least(const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); }
double most(const std::vector<double>& v) { return *std::max_element(v.begin(), v.end()); }

BENCHMARK(BM_StartAndQuit)
    ->Iterations(1)
    ->Repetitions(7)
    ->Unit(benchmark::kMillisecond)
    ->ComputeStatistics("min", least)
    ->ComputeStatistics("max", most);
BENCHMARK(BM_FullYardAndShops)
    ->Iterations(1)
    ->Repetitions(5)
    ->Unit(benchmark::kMillisecond)
    ->ComputeStatistics("min", least)
    ->ComputeStatistics("max", most);

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::error_code ec;
    if (!keptIn()) fs::remove_all(workDir(), ec);
    return 0;
}
