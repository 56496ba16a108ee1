// Crash safety of the saved game: the real executable plays a new owner's
// first hours and is killed with SIGKILL at random moments of the run; after
// each kill, and again after the game was started on the same directory,
// the balances, records and keys must agree with each other: every closed
// visit paid exactly once at its stored percentage, nothing paid for an open
// one, every catalogue empty or complete, and the game starts where the saved
// state says (the yard for a registered owner, the boot scene otherwise).
//
// Two playthroughs take turns: a fresh directory from the terms to the first
// cat (registration, catalogue import, the catnip bought, the first arrival),
// and a yard of three cats whose stays are over leaving one by one through
// the door (departure reports, records closed, koban paid). Each kill moment
// is drawn within the wall time an uninterrupted run of that playthrough took.
//
// QB_CRASH_RUNS (default 50) sets the number of killed runs, QB_CRASH_SEED
// the seed of the kill moments (printed by every run, to replay one),
// QB_CRASH_WORKERS how many run at once (default: half the usable CPUs, at
// least two).
#include <gtest/gtest.h>
#include <sched.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <mutex>
#include <random>
#include <sstream>
#include <thread>

#include "E2eGame.h"
#include "E2eScripts.h"
#include "ScriptHarness.h"
#include "data/Util.h"
#include "engine/FileUtils.h"
#include "engine/UserDefault.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

int envInt(const char* name, int fallback) {
    const char* v = std::getenv(name);
    return v && *v ? std::atoi(v) : fallback;
}

int countClass(const json& node, const std::string& cls) {
    if (!node.is_object()) return 0;
    int n = node.value("class", std::string()) == cls ? 1 : 0;
    if (auto it = node.find("children"); it != node.end())
        for (const auto& c : *it) n += countClass(c, cls);
    return n;
}
bool hasClass(const json& node, const std::string& cls) { return countClass(node, cls) > 0; }

struct Playthrough {
    std::string name;
    std::string script;      // the killed run
    std::string clock;       // its start
    std::string restartClock;
    fs::path templateDir;    // copied before each run; empty: a fresh directory
    e2e::Ledger base;
    double seconds = 0;      // wall time of an uninterrupted run
};

struct Outcome {
    int run = 0;
    std::string playthrough;
    double killAt = 0;
    bool killed = false;
    std::vector<std::string> faults;
    std::string stage;  // where the kill landed, read from the saved state
};

class CrashTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        if (!gameBinaryAvailable()) return;
        cpu_set_t set;
        const int cpus = ::sched_getaffinity(0, sizeof set, &set) == 0 ? CPU_COUNT(&set) : 2;
        workers_ = static_cast<unsigned>(std::max(1, envInt("QB_CRASH_WORKERS", std::max(2, cpus / 2))));
        root_ = fs::temp_directory_path() / ("qb-crash-" + std::to_string(::getpid()));
        fs::remove_all(root_);
        fs::create_directories(root_);

        // The first playthrough, once without a kill: its time bounds the
        // kill moments, and it shows what a complete catalogue holds.
        auto& fresh = plays_[0];
        fresh.name = "fresh owner";
        fresh.script = e2e::registration("店长") + e2e::buyBasicCatnip() + e2e::firstCat() + "wait 1\nquit\n";
        fresh.clock = e2e::kMorning;
        fresh.restartClock = "2027-03-10 09:30:00";
        fresh.base.registersInRun = true;
        const fs::path first = root_ / "reference-fresh" / "data";
        fresh.seconds = timedRun(first, fresh);
        const e2e::Saved s = e2e::readSaved(first.string());
        for (const auto& t : e2e::kCatalogueTables) full_[t] = s.rows.count(t) ? s.rows.at(t) : -1;
        if (s.ownerNo <= 0 || s.visits.size() != 1) {
            setupError_ = "the uninterrupted first playthrough did not register and receive a cat";
            return;
        }

        // The second: the same owner a few hours on, with the first cat well
        // looked after, a second that got nothing and a third somewhat
        // pampered, all three past their stays.
        auto& leave = plays_[1];
        leave.name = "departures";
        leave.templateDir = root_ / "template-departures";
        fs::copy(first, leave.templateDir, fs::copy_options::recursive);
        {
            Util::closeDatabase();
            engine::FileUtils::getInstance().setWritablePath(leave.templateDir.string() + "/");
            engine::UserDefault::getInstance().reload();
            Util::recordStroke(s.visits[0].no, 30);
            Util::insertCatRecord("2027-03-10 09:05:00", 2, 0, 1, 0);
            Util::insertCatRecord("2027-03-10 09:10:00", 3, 0, 1, 45);
            Util::closeDatabase();
        }
        std::string script = "wait 4\n";  // the yard is up after 3.1 s
        for (int i = 0; i < 3; ++i) script += e2e::departure();
        leave.script = script + "quit\n";
        leave.clock = e2e::kAfternoon;
        leave.restartClock = "2027-03-10 13:30:00";
        const e2e::Saved t = e2e::readSaved(leave.templateDir.string());
        leave.base.silver = t.silver;
        leave.base.gold = t.gold;
        for (const auto& v : t.visits)
            if (v.isAlive == 0) leave.base.closedBefore.push_back(v.no);
        for (const auto& row : t.catnip) leave.base.catnipCharge[std::atoi(row.at("no").c_str())] = std::atoi(row.at("charge").c_str());

        const fs::path second = root_ / "reference-departures" / "data";
        fs::create_directories(second.parent_path());
        fs::copy(leave.templateDir, second, fs::copy_options::recursive);
        leave.seconds = timedRun(second, leave);
        const e2e::Saved d = e2e::readSaved(second.string());
        int closed = 0;
        for (const auto& v : d.visits) closed += v.isAlive == 0;
        if (closed != 3) setupError_ = "the uninterrupted departures closed " + std::to_string(closed) + " of 3 visits";
    }
    static void TearDownTestSuite() {
        if (!root_.empty() && !std::getenv("QB_CRASH_KEEP")) fs::remove_all(root_);
    }
    void SetUp() override {
        if (!gameBinaryAvailable()) GTEST_SKIP() << "the game executable is not built";
        ASSERT_TRUE(setupError_.empty()) << setupError_;
    }

    // The timed and the killed runs draw every frame, as a window does, so
    // that wall time follows the frames and the kill moments spread over the
    // playthrough's stages as they would over a player's game (a headless
    // run drawing only its captures spends most of its time starting up).
    static constexpr const char* kDrawn = "--draw-all-frames";

    // The playthrough run uninterrupted in data, as many copies at once as
    // the killed runs will run (the others in folders beside it), so that its
    // time, which bounds the kill moments, is taken under the same load.
    static double timedRun(const fs::path& data, const Playthrough& p) {
        std::vector<double> seconds(workers_);
        std::vector<std::thread> runs;
        for (unsigned w = 0; w < workers_; ++w)
            runs.emplace_back([&, w] {
                const fs::path d = w == 0 ? data : fs::path(data.string() + "-" + std::to_string(w));
                if (w > 0 && !p.templateDir.empty()) fs::copy(p.templateDir, d, fs::copy_options::recursive);
                const std::string script = d.string() + "-play.txt";
                e2e::writeText(script, p.script);
                const e2e::Run r = e2e::runGame(d.string(), script, {"--clock", p.clock, kDrawn});
                if (r.exitCode != 0) setupError_ = p.name + ": the uninterrupted run failed: " + r.output;
                seconds[w] = r.seconds;
            });
        for (auto& t : runs) t.join();
        return *std::max_element(seconds.begin(), seconds.end());
    }

    // Where the saved state says the kill landed.
    static std::string stageOf(const e2e::Saved& s) {
        if (s.ownerNo == 0) return "before registration";
        int open = 0, closed = 0;
        for (const auto& v : s.visits) (v.isAlive ? open : closed)++;
        std::ostringstream o;
        o << "registered, " << open << " staying, " << closed << " gone";
        return o.str();
    }

    static Outcome killedRun(int n, const Playthrough& p, double killAt, std::mutex& checks) {
        Outcome out;
        out.run = n;
        out.playthrough = p.name;
        out.killAt = killAt;
        const fs::path dir = root_ / ("run-" + std::to_string(n));
        const fs::path data = dir / "data";
        const std::string script = (dir / "play.txt").string();
        auto run = [&](double at) {
            fs::remove_all(dir);
            fs::create_directories(dir);
            if (!p.templateDir.empty()) fs::copy(p.templateDir, data, fs::copy_options::recursive);
            e2e::writeText(script, p.script);
            return e2e::runGame(data.string(), script, {"--clock", p.clock, kDrawn}, at);
        };
        e2e::Run killed = run(killAt);
        // A run that met less load than the timed ones (the machine's other
        // work ended meanwhile) may end before its kill moment: it runs again,
        // killed at the same share of the time it took.
        for (int again = 0; again < 2 && !killed.killed && killed.exitCode == 0; ++again) {
            out.killAt = killAt = killAt / p.seconds * killed.seconds;
            killed = run(killAt);
        }
        out.killed = killed.killed;
        if (!killed.killed && killed.exitCode != 0) out.faults.push_back("the run failed by itself: " + killed.output);

        auto check = [&](const char* when, bool complete) {
            std::lock_guard<std::mutex> lock(checks);
            const e2e::Saved s = e2e::readSaved(data.string());
            if (out.stage.empty()) out.stage = stageOf(s);
            for (const auto& f : e2e::checkConsistent(s, full_, p.base)) out.faults.push_back(std::string(when) + ": " + f);
            if (complete && s.ownerNo > 0)
                for (const auto& t : e2e::kCatalogueTables)
                    if (s.rows.count(t) == 0 || s.rows.at(t) != full_[t])
                        out.faults.push_back(std::string(when) + ": " + t + " incomplete for a registered owner");
            return s;
        };
        check("after the kill", false);

        // The game on the same directory: it starts, and shows the yard when
        // an owner is registered.
        const std::string dump = (dir / "restart.json").string();
        const std::string restart = (dir / "restart.txt").string();
        // The yard is up 3.1 s of frame time after the start (the boot's fixed
        // 3 s delay); an unregistered owner sees the terms after 1 s.
        e2e::writeText(restart, "wait 4.5\ndump " + dump + "\nquit\n");
        const e2e::Run again = e2e::runGame(data.string(), restart, {"--clock", p.restartClock});
        if (again.exitCode != 0) {
            out.faults.push_back("the restart failed: " + again.output);
            return out;
        }
        const e2e::Saved s = check("after the restart", true);
        const json tree = loadDump(dump);
        if (s.ownerNo > 0) {
            const json* yard = findByTag(tree, 10000);
            if (!hasClass(tree, "GameLayer") || !yard) {
                out.faults.push_back("after the restart: a registered owner is not shown the yard");
            } else {
                int staying = 0;
                for (const auto& v : s.visits) staying += v.isAlive != 0;
                const int shown = countClass(*yard, "Cat");
                if (shown != staying)
                    out.faults.push_back("after the restart: " + std::to_string(shown) + " cats in the yard, " +
                                         std::to_string(staying) + " staying in the records");
            }
        } else if (!hasClass(tree, "IntroLayer")) {
            out.faults.push_back("after the restart: an unregistered owner is not at the boot scene");
        }
        return out;
    }

    static inline fs::path root_;
    static inline Playthrough plays_[2];
    static inline std::map<std::string, int> full_;
    static inline std::string setupError_;
    static inline unsigned workers_ = 2;
};

TEST_F(CrashTest, KilledAtRandomMomentsTheSavedGameStaysConsistentAndStarts) {
    const int runs = std::max(1, envInt("QB_CRASH_RUNS", 50));
    const unsigned seed = static_cast<unsigned>(envInt("QB_CRASH_SEED", static_cast<int>(std::random_device{}() >> 1)));
    const unsigned workers = workers_;
    std::printf("crash runs: %d, seed %u, %u at a time; uninterrupted runs %.1f s and %.1f s\n", runs, seed, workers,
                plays_[0].seconds, plays_[1].seconds);

    std::vector<double> killAt(static_cast<std::size_t>(runs));
    std::mt19937 draw(seed);
    for (int i = 0; i < runs; ++i) {
        // Within the first 80 % of the timed run: a run that meets less load
        // than the timed one ends sooner, and would end before its kill.
        std::uniform_real_distribution<double> moment(0.05, 0.8 * plays_[i % 2].seconds);
        killAt[static_cast<std::size_t>(i)] = moment(draw);
    }

    std::vector<Outcome> outcomes(static_cast<std::size_t>(runs));
    std::atomic<int> next{0};
    std::mutex checks;
    std::vector<std::thread> pool;
    for (unsigned w = 0; w < workers; ++w)
        pool.emplace_back([&] {
            for (int i; (i = next++) < runs;)
                outcomes[static_cast<std::size_t>(i)] =
                    killedRun(i, plays_[i % 2], killAt[static_cast<std::size_t>(i)], checks);
        });
    for (auto& t : pool) t.join();

    std::map<std::string, int> stages;
    int killed = 0;
    for (const auto& o : outcomes) {
        killed += o.killed;
        ++stages[o.playthrough + ": " + o.stage];
        for (const auto& f : o.faults)
            ADD_FAILURE() << "run " << o.run << " (" << o.playthrough << ", killed at " << o.killAt << " s, seed "
                          << seed << "): " << f;
    }
    for (const auto& [stage, n] : stages) std::printf("  %3d killed runs left: %s\n", n, stage.c_str());
    // A run that ends before its kill moment is run again at the same share
    // of its own time: most must be killed.
    EXPECT_GE(killed, runs / 2) << "most runs are killed before they end by themselves";
    if (runs >= 20) {
        EXPECT_GE(stages.size(), 4u) << "the kill moments spread over the playthroughs' stages";
    }
}

} // namespace

namespace {

// The checker itself, on saved states made up to show each fault it exists
// to catch: the runs above only pass if it can fail.
TEST(CrashChecker, FlagsEachKindOfInconsistency) {
    const std::map<std::string, int> full = {{"cat_about", 63}, {"matatabi_data", 4}, {"food_about", 8},
                                             {"item_about", 39}, {"facility_data", 10}, {"byte_data", 4}};
    // A registered owner, the basic catnip bought (100 silver), kind 1
    // (target 20, pays 100 silver) left at 102 % and paid 102 silver.
    auto good = [&] {
        e2e::Saved s;
        s.ownerNo = 1;
        s.rows = full;
        s.kinds[1] = e2e::Kind{20, 100, 0, "", 1};
        s.kinds[2] = e2e::Kind{20, 110, 3, "1", 2};
        s.visits.push_back(e2e::Visit{1, "2027-03-10 09:00:17", "2027-03-10 13:00:08", "", 1, 0, 30, 102, "", "", ""});
        s.visits.push_back(e2e::Visit{2, "2027-03-10 09:05:00", "", "", 2, 1, 0, 0, "", "", ""});
        s.catnip.push_back({{"no", "3"}, {"priceA", "100"}, {"priceB", "0"}, {"charge", "4"}, {"isUse", "1"}});
        s.silver = 2000 - 100 + 102;
        return s;
    };
    e2e::Ledger fresh;
    fresh.registersInRun = true;
    EXPECT_TRUE(e2e::checkConsistent(good(), full, fresh).empty());

    struct Case {
        const char* fault;
        std::function<void(e2e::Saved&)> change;
    } cases[] = {
        {"paid twice", [](e2e::Saved& s) { s.silver += 102; }},
        {"payment lost for a closed visit", [](e2e::Saved& s) { s.silver -= 102; }},
        {"paid for a visit still open", [](e2e::Saved& s) { s.visits[0].isAlive = 1; }},
        {"stored percentage not the record's", [](e2e::Saved& s) { s.visits[0].percent = 110; }},
        {"closed without a departure time", [](e2e::Saved& s) { s.visits[0].shipment.clear(); }},
        {"half-imported catalogue", [](e2e::Saved& s) { s.rows["cat_about"] = 30; }},
        {"catnip charged but not paid for", [](e2e::Saved& s) { s.silver += 100; }},
        {"records without an owner", [](e2e::Saved& s) { s.ownerNo = 0; }},
        {"gold paid that the kind never pays", [](e2e::Saved& s) { s.gold = 3; }},
    };
    for (const auto& c : cases) {
        e2e::Saved s = good();
        c.change(s);
        EXPECT_FALSE(e2e::checkConsistent(s, full, fresh).empty()) << c.fault;
    }

    // A visit closed before the run is not paid again by it.
    e2e::Ledger later;
    later.silver = 2002;
    later.closedBefore = {1};
    later.catnipCharge = {{3, 4}};
    e2e::Saved s = good();
    EXPECT_TRUE(e2e::checkConsistent(s, full, later).empty());
    s.silver += 102;
    EXPECT_FALSE(e2e::checkConsistent(s, full, later).empty()) << "an old visit paid a second time";
}

} // namespace
