// Load test: concurrent simulated players register and report departures to
// a real server over loopback HTTP for a bounded time (one request in 25 is a
// ranking read; every 20th report repeats the previous visit). Every request
// after the registration carries the owner's secret (a server that gives
// none ignores it). The players connect from 32 loopback addresses, as
// players do from many. Reports departures per second and the p50/p99
// latency of a report, then checks the database: every accepted departure
// is there exactly once and nothing else is.
//
//   QB_LOAD_SECONDS  duration of the run (default 10, at most 30)
//   QB_LOAD_PLAYERS  concurrent players (default 32, at most 1024)
//   QB_LOAD_DB_DIR   directory for the database of the in-process server (default: the temp dir)
//   QB_LOAD_LOG      set: print the in-process server's request log (departures left out)
//   QB_LOAD_PORTS    ports of servers already running on 127.0.0.1, comma-separated: the
//                    players are spread over them instead of an in-process server
//   QB_LOAD_DB       with QB_LOAD_PORTS: their database (SQLite path or PostgreSQL conninfo)
//   QB_LOAD_LEGACY   set: the players are owners registered before secrets (written
//                    straight into the database) and send none, which measures what
//                    the secret check costs
// Run it on two cores with: taskset -c 0,1 ./qb_server_load; bench/server/load.sh runs
// the servers as their own processes on cores of their own.
#include <benchmark/benchmark.h>
#include <arpa/inet.h>
#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "PostgresConnection.h"
#include "SqliteConnection.h"
#include "qbserver/GameServer.h"

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

int envInt(const char* name, int fallback, int lo, int hi) {
    const char* v = std::getenv(name);
    if (!v || !*v) return fallback;
    int n = std::atoi(v);
    return std::clamp(n, lo, hi);
}

struct PlayerResult {
    long long owner = 0;
    std::vector<long long> acceptedCats;  // distinct cat numbers the server accepted
    std::vector<double> latenciesUs;
    long long retries = 0;
    long long reads = 0;  // rankings looked at in between
    long long failures = 0;
};

// owner: an owner already in the database (and without a secret), or 0 to register one.
void playerLoop(int port, int index, long long owner, Clock::time_point end, PlayerResult& r) {
    httplib::Client c("127.0.0.1", port);
    c.set_keep_alive(true);
    c.set_tcp_nodelay(true);
    c.set_read_timeout(10, 0);
    // From 127.0.0.2 .. 127.0.0.33: no one address holds more than its share.
    c.set_socket_options([index](int sock) {
        sockaddr_in from{};
        from.sin_family = AF_INET;
        from.sin_addr.s_addr = htonl(INADDR_LOOPBACK + 1 + static_cast<unsigned>(index % 32));
        ::bind(sock, reinterpret_cast<sockaddr*>(&from), sizeof from);
    });
    const char* form = "application/x-www-form-urlencoded";
    std::string signature = "&ownerNo=" + std::to_string(owner);
    r.owner = owner;
    if (owner == 0) {
        auto reg = c.Post("/owners.php", "&ownerName=player%20" + std::to_string(::gettid()) + "&uuid=load-test", form);
        if (!reg || reg->status != 200 || reg->body == "-9999") {
            std::fprintf(stderr, "registration failed: %s\n",
                         reg ? ("status " + std::to_string(reg->status)).c_str() : httplib::to_string(reg.error()).c_str());
            ++r.failures;
            return;
        }
        r.owner = std::atoll(reg->body.c_str());
        const auto comma = reg->body.find(',');
        signature = "&ownerNo=" + std::to_string(r.owner) +
                    "&secret=" + (comma == std::string::npos ? "" : reg->body.substr(comma + 1));
    }
    long long cat = 0;
    long long step = 0;
    while (Clock::now() < end) {
        // Now and then a player looks at a ranking, as players do between visits.
        if (++step % 25 == 0) {
            auto rank = c.Post("/ranking_3.php", "&type=1" + signature, form);
            if (!rank || rank->status != 200 || rank->body == "-9999") ++r.failures;
            else ++r.reads;
            continue;
        }
        // Every 20th report repeats the previous visit, as a game does that
        // lost a reply and reports again after its restart.
        bool retry = cat > 0 && cat % 20 == 0 && r.retries * 20 < cat;
        long long no = retry ? cat : cat + 1;
        std::string body = "&cat_no=" + std::to_string(no) +
                           "&arrival=2026-12-22%2006:10:00&type=" + std::to_string(1 + no % 60) +
                           "&priceA=40&priceB=3&percent=" + std::to_string(50 + no % 80) + signature;
        auto t0 = Clock::now();
        auto res = c.Post("/bye.php", body, form);
        auto us = std::chrono::duration<double, std::micro>(Clock::now() - t0).count();
        if (!res || res->status != 200 || res->body == "-9999" || res->body.empty()) {
            std::fprintf(stderr, "report failed: %s\n",
                         res ? ("status " + std::to_string(res->status) + " " + res->body).c_str()
                             : httplib::to_string(res.error()).c_str());
            ++r.failures;
            continue;
        }
        r.latenciesUs.push_back(us);
        if (retry) {
            ++r.retries;
        } else {
            cat = no;
            r.acceptedCats.push_back(no);
        }
    }
}

std::unique_ptr<qbserver::SqlConnection> openDatabase(const std::string& target, std::string* error) {
    if (qbserver::isPostgresTarget(target)) return qbserver::PostgresConnection::open(target, error);
    return qbserver::SqliteConnection::open(target, true, error);
}

// Owners as a server without secrets made them; their numbers, or empty.
std::vector<long long> legacyOwners(const std::string& target, int n) {
    std::string error;
    auto db = openDatabase(target, &error);
    std::vector<long long> owners;
    if (!db) return owners;
    for (int i = 0; i < n; ++i) {
        auto r = db->query("INSERT INTO owners (name, registered_at) VALUES ($1, '2026-12-22 06:00:00') RETURNING owner_no",
                           {"legacy " + std::to_string(i)});
        if (!r.ok || r.rows.empty()) return {};
        owners.push_back(std::atoll(r.rows[0][0].c_str()));
    }
    return owners;
}

// Returns an error text, empty when the database holds exactly the accepted departures.
std::string checkDatabase(const std::string& target, const std::vector<PlayerResult>& players) {
    std::string error;
    std::unique_ptr<qbserver::SqlConnection> db = openDatabase(target, &error);
    if (!db) return "cannot open the database: " + error;
    std::set<std::pair<long long, long long>> stored;
    auto rowsResult = db->query("SELECT owner_no, cat_no FROM departures", {});
    for (const auto& row : rowsResult.rows) stored.emplace(std::atoll(row[0].c_str()), std::atoll(row[1].c_str()));
    const long long rows = static_cast<long long>(rowsResult.rows.size());
    auto sum = db->query("SELECT sum(guests) FROM owners", {});
    long long guestSum = sum.ok && !sum.rows.empty() ? std::atoll(sum.rows[0][0].c_str()) : -1;

    std::set<std::pair<long long, long long>> accepted;
    for (const auto& p : players)
        for (long long cat : p.acceptedCats)
            if (!accepted.emplace(p.owner, cat).second) return "a departure was accepted twice by the test";
    if (rows != static_cast<long long>(stored.size())) return "duplicate departure rows";
    if (stored != accepted)
        return "stored departures (" + std::to_string(stored.size()) + ") differ from accepted ones (" +
               std::to_string(accepted.size()) + ")";
    if (guestSum != static_cast<long long>(accepted.size())) return "owner guest counts differ from the departures";
    return {};
}

void BM_DepartureLoad(benchmark::State& state) {
    const int seconds = envInt("QB_LOAD_SECONDS", 10, 1, 30);
    const int players = envInt("QB_LOAD_PLAYERS", 32, 1, 1024);
    std::vector<int> ports;
    if (const char* list = std::getenv("QB_LOAD_PORTS"))
        for (const char* p = list; *p;) {
            ports.push_back(std::atoi(p));
            while (*p && *p != ',') ++p;
            if (*p == ',') ++p;
        }
    const char* externalDb = std::getenv("QB_LOAD_DB");
    if (!ports.empty() && !externalDb) {
        state.SkipWithError("QB_LOAD_PORTS needs QB_LOAD_DB");
        return;
    }
    fs::path dir = std::getenv("QB_LOAD_DB_DIR") ? fs::path(std::getenv("QB_LOAD_DB_DIR")) : fs::temp_directory_path();
    fs::path db = dir / ("qb_server_load_" + std::to_string(::getpid()) + ".db");

    for (auto _ : state) {
        fs::remove(db);
        fs::remove(db.string() + "-wal");
        fs::remove(db.string() + "-shm");
        std::unique_ptr<qbserver::GameServer> server;
        if (ports.empty()) {
            qbserver::ServerSettings settings;
            settings.dbPath = db.string();
            if (std::getenv("QB_LOAD_LOG"))  // the server's request log, without the departures
                settings.requestLog = [](const std::string& line) {
                    if (line.find("bye.php") == std::string::npos) std::fprintf(stderr, "%s\n", line.c_str());
                };
            server = std::make_unique<qbserver::GameServer>(settings);
            std::string error;
            if (!server->start(&error)) {
                state.SkipWithError(error.c_str());
                return;
            }
            ports.push_back(server->port());
        }
        std::vector<PlayerResult> results(static_cast<std::size_t>(players));
        std::vector<long long> owners(static_cast<std::size_t>(players), 0);
        if (std::getenv("QB_LOAD_LEGACY")) {
            owners = legacyOwners(server ? db.string() : std::string(externalDb), players);
            if (owners.size() != static_cast<std::size_t>(players)) {
                state.SkipWithError("cannot write the owners without secrets");
                return;
            }
        }
        auto begin = Clock::now();
        auto end = begin + std::chrono::seconds(seconds);
        std::vector<std::thread> threads;
        for (int i = 0; i < players; ++i)
            threads.emplace_back(playerLoop, ports[static_cast<std::size_t>(i) % ports.size()], i,
                                 owners[static_cast<std::size_t>(i)], end, std::ref(results[static_cast<std::size_t>(i)]));
        for (auto& t : threads) t.join();
        double elapsed = std::chrono::duration<double>(Clock::now() - begin).count();
        if (server) server->stop();

        std::vector<double> lat;
        long long reports = 0, distinct = 0, failures = 0, reads = 0;
        for (const auto& r : results) {
            lat.insert(lat.end(), r.latenciesUs.begin(), r.latenciesUs.end());
            reports += static_cast<long long>(r.latenciesUs.size());
            distinct += static_cast<long long>(r.acceptedCats.size());
            failures += r.failures;
            reads += r.reads;
        }
        std::sort(lat.begin(), lat.end());
        auto pct = [&](double p) {
            return lat.empty() ? 0.0 : lat[std::min(lat.size() - 1, static_cast<std::size_t>(p * lat.size()))];
        };
        state.counters["players"] = players;
        state.counters["servers"] = static_cast<double>(ports.size());
        state.counters["departures_per_s"] = static_cast<double>(reports) / elapsed;
        state.counters["distinct_departures"] = static_cast<double>(distinct);
        state.counters["p50_ms"] = pct(0.50) / 1000.0;
        state.counters["p99_ms"] = pct(0.99) / 1000.0;
        state.counters["failures"] = static_cast<double>(failures);
        state.counters["ranking_reads"] = static_cast<double>(reads);
        std::string problem = checkDatabase(server ? db.string() : std::string(externalDb), results);
        if (failures > 0 && problem.empty()) problem = std::to_string(failures) + " requests failed";
        if (!problem.empty()) state.SkipWithError(problem.c_str());
    }
    fs::remove(db);
    fs::remove(db.string() + "-wal");
    fs::remove(db.string() + "-shm");
}

} // namespace

BENCHMARK(BM_DepartureLoad)->Iterations(1)->UseRealTime()->Unit(benchmark::kSecond);
BENCHMARK_MAIN();
