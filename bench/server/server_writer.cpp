// The SQLite writer alone, without HTTP: batches of departures as the
// server's writer runs them at 512 players (512 owners, batches of 157, each
// owner once per batch), on the server's own writer connection, with the
// log checkpointed every INTERVAL pages. Reports the SQL and the commit time
// per departure and the time of a whole batch (p50, p99, max), min / median /
// max over the repetitions; the intervals run in turn in every repetition,
// so that a busy moment of the machine falls on all of them alike.
//   qb_server_writer [INTERVAL...]   (default: 1000 10000)
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "Records.h"
#include "SqliteConnection.h"

using namespace qbserver;
using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;

namespace {

constexpr int kOwners = 512;
constexpr int kBatch = 157;
// These batches run like the others but are left out of the figures: 100 × 157 = 15,700
// departures, about 30 for each owner, are in the database before the first one that counts.
constexpr int kWarmBatches = 100;
constexpr int kBatches = 600;
constexpr int kRepetitions = 5;
const std::string kNow = "2026-12-25 10:00:00";

struct Run {
    double sqlUs = 0, commitUs = 0;  // per departure
    double batchP50 = 0, batchP99 = 0, batchMax = 0;  // ms
};

// Does one complete measurement in an emptied directory, so no run inherits rows or a log from the
// one before. On failure it prints the reason, returns false and leaves out as it was.
bool runOnce(const fs::path& dir, int interval, Run& out) {
    fs::remove_all(dir);
    fs::create_directories(dir);
    std::string error;
    auto c = SqliteConnection::open((dir / "w.db").string(), true, &error);
    if (!c || !prepareDatabase(*c, &error)) {
        std::printf("cannot open the database: %s\n", error.c_str());
        return false;
    }
    auto fail = [&c](const char* what) {
        std::printf("%s failed: %s\n", what, c->lastError().c_str());
        return false;
    };
    // SQLite keeps this setting per connection, so it is set again in every run. Zero or a
    // negative number turns automatic checkpoints off.
    if (!c->exec(("PRAGMA wal_autocheckpoint=" + std::to_string(interval)).c_str())) return fail("the interval");
    // Registration stays outside the timing. The batches below address the owners as 1 to 512 and
    // do not read their numbers from these replies.
    for (int i = 0; i < kOwners; ++i)
        if (registerOwner(*c, "player " + std::to_string(i), kNow, "hash").kind != Outcome::Kind::Reply)
            return fail("a registration");
    // Indexed by owner number from 1, so element 0 stays unused.
    std::vector<std::int64_t> visits(kOwners + 1, 0);
    std::vector<double> batchMs;
    double sql = 0, commit = 0;
    int next = 0;
    for (int b = 0; b < kWarmBatches + kBatches; ++b) {
        const auto t0 = Clock::now();
        if (!c->beginWrite()) return fail("a batch's start");
        for (int j = 0; j < kBatch; ++j) {
            // Owners take turns across batches: the first batch serves 1 to 157, the fourth 472 to
            // 512 and then 1 to 116. An owner can't recur within a batch as long as kBatch is not
            // above kOwners.
            const std::int64_t owner = 1 + next++ % kOwners;
            const std::int64_t visit = ++visits[static_cast<std::size_t>(owner)];
            // The two products vary the values without random numbers, so all runs write the same
            // data. The first stays within 1 to 60 (visit 9 gives 1 + 63 % 60 = 4), the second
            // within 30 to 99 (visit 6 gives 30 + 78 % 70 = 38).
            Departure d{owner, visit, "2026-12-25 09:00:00", 1 + visit * 7 % 60, 10, 0, 30 + visit * 13 % 70};
            if (recordDeparture(*c, d, kNow).kind != Outcome::Kind::Reply) return fail("a departure");
        }
        const auto t1 = Clock::now();
        // An automatic checkpoint runs inside the commit that takes the log to the interval, so
        // its cost shows in the commit time and in the slowest batches.
        if (!c->exec("COMMIT")) return fail("a commit");
        const auto t2 = Clock::now();
        if (b < kWarmBatches) continue;
        sql += std::chrono::duration<double, std::micro>(t1 - t0).count();
        commit += std::chrono::duration<double, std::micro>(t2 - t1).count();
        batchMs.push_back(std::chrono::duration<double, std::milli>(t2 - t0).count());
    }
    std::sort(batchMs.begin(), batchMs.end());
    const double departures = double(kBatches) * kBatch;
    // With 600 sorted times the median is element 300, p99 is element 594 and the maximum is
    // element 599.
    out = {sql / departures, commit / departures, batchMs[batchMs.size() / 2], batchMs[batchMs.size() * 99 / 100],
           batchMs.back()};
    return true;
}

// Sorts its own copy, leaving the caller's order alone. The vector must not be empty, and format
// must take exactly one double.
std::string spread(std::vector<double> v, const char* format) {
    std::sort(v.begin(), v.end());
    char buf[96];
    std::string out;
    for (double x : {v.front(), v[v.size() / 2], v.back()}) {
        std::snprintf(buf, sizeof buf, format, x);
        out += (out.empty() ? "" : " / ") + std::string(buf);
    }
    return out;
}

} // namespace

int main(int argc, char** argv) {
    std::vector<int> intervals;
    for (int i = 1; i < argc; ++i) intervals.push_back(std::atoi(argv[i]));
    if (intervals.empty()) intervals = {1000, 10000};
    const fs::path dir = fs::temp_directory_path() / ("qb_writer_" + std::to_string(::getpid()));
    std::map<int, std::vector<Run>> runs;
    for (int r = 0; r < kRepetitions; ++r)
        for (int interval : intervals) {
            Run run;
            if (!runOnce(dir, interval, run)) {
                fs::remove_all(dir);
                return 1;
            }
            runs[interval].push_back(run);
        }
    fs::remove_all(dir);
    std::printf("%d owners, batches of %d, %d batches measured; min / median / max of %d runs\n", kOwners, kBatch,
                kBatches, kRepetitions);
    // Walks the argument list and not the map, so the lines come out in the order the intervals
    // were given.
    for (int interval : intervals) {
        std::vector<double> sql, commit, p50, p99, max;
        for (const Run& run : runs[interval]) {
            sql.push_back(run.sqlUs);
            commit.push_back(run.commitUs);
            p50.push_back(run.batchP50);
            p99.push_back(run.batchP99);
            max.push_back(run.batchMax);
        }
        std::printf("checkpoint every %5d pages: SQL %s us, commit %s us a departure; batch p50 %s ms, p99 %s ms, max %s ms\n",
                    interval, spread(sql, "%.1f").c_str(), spread(commit, "%.1f").c_str(), spread(p50, "%.2f").c_str(),
                    spread(p99, "%.2f").c_str(), spread(max, "%.1f").c_str());
    }
    return 0;
}
