// The standalone program: arguments, serving, a clean stop on SIGTERM, no
// answered write lost when it is killed, a database it cannot write, and the
// published key; on a real SQLite file and on a real PostgreSQL.
#include <gtest/gtest.h>
#include <httplib.h>
#include <poll.h>
#include <pwd.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <regex>
#include <thread>
#include <string>
#include <vector>

#include "FreezingProxy.h"
#include "ServerProcess.h"
#include "LoopbackSocket.h"
#include "TestBackend.h"

namespace fs = std::filesystem;
using qbtest::Backend;

namespace {

using Child = qbtest::ServerProcess;
using qbtest::listeningPort;
using qbtest::readUntil;
using qbtest::waitExit;

Child spawn(std::vector<std::string> args, const char* accessKey = nullptr, const passwd* runAs = nullptr,
            rlim_t openFiles = 0) {
    return qbtest::spawnServer(QB_SERVER_EXE, std::move(args), accessKey, runAs, openFiles);
}

} // namespace

TEST(StandaloneServer, BadArgumentsGiveTheUsage) {
    for (std::vector<std::string> args : {std::vector<std::string>{}, {"--port", "x", "--db", "a.db"},
                                          {"--db", "a.db"}, {"--port", "0"}, {"--port", "0", "--db", "a", "--what"}}) {
        Child c = spawn(args);
        ASSERT_GT(c.pid, 0);
        EXPECT_NE(readUntil(c.err, "usage:").find("usage:"), std::string::npos);
        EXPECT_EQ(waitExit(c.pid), 2);
        ::close(c.err);
    }
}

class StandaloneServer : public ::testing::TestWithParam<Backend> {
protected:
    void SetUp() override {
        std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        for (char& c : name)
            if (c == '/') c = '_';
        dir_ = fs::temp_directory_path() / ("qb_cli_" + std::to_string(::getpid()) + "_" + name);
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        std::string error;
        db_ = qbtest::databaseFor(GetParam(), dir_.string(), &error);
        ASSERT_FALSE(db_.empty()) << error;
    }
    void TearDown() override { fs::remove_all(dir_); }

    fs::path dir_;
    std::string db_;
};

TEST_P(StandaloneServer, ServesAndStopsCleanlyOnSigterm) {
    Child c = spawn({"--port", "0", "--db", db_}, "abcdefghijk");
    ASSERT_GT(c.pid, 0);
    std::string out;
    int port = listeningPort(c.err, &out);
    ASSERT_GT(port, 0) << out;
    EXPECT_NE(out.find("listening on 127.0.0.1:"), std::string::npos) << out;

    httplib::Client client("127.0.0.1", port);
    auto reg = client.Post("/owners.php", "&ownerName=tama&uuid=dev-secret-1", "application/x-www-form-urlencoded");
    ASSERT_TRUE(reg);
    EXPECT_EQ(reg->body.substr(0, 2), "1,");
    // The key comes from the environment.
    auto list = client.Post("/getlist.php", "&k=abcdefghijk", "application/x-www-form-urlencoded");
    ASSERT_TRUE(list);
    EXPECT_EQ(list->body, "[]");

    ::kill(c.pid, SIGTERM);
    std::string log = out + readUntil(c.err, "");
    EXPECT_NE(log.find("stopping"), std::string::npos) << log;
    EXPECT_EQ(waitExit(c.pid), 0);
    EXPECT_NE(log.find("127.0.0.1 POST /owners.php 200 taken"), std::string::npos) << log;
    EXPECT_EQ(log.find("dev-secret-1"), std::string::npos);
    EXPECT_EQ(log.find(reg->body.substr(2)), std::string::npos);
    EXPECT_EQ(log.find("abcdefghijk"), std::string::npos);
    ::close(c.err);
}

TEST_P(StandaloneServer, EveryAnsweredDepartureSurvivesAKill) {
    Child c = spawn({"--port", "0", "--db", db_, "--quiet"});
    ASSERT_GT(c.pid, 0);
    std::string out;
    int port = listeningPort(c.err, &out);
    ASSERT_GT(port, 0) << out;

    // Several players at once, so that answers come out of shared commits.
    std::atomic<int> answered{0};
    std::vector<std::thread> players;
    for (int p = 0; p < 4; ++p)
        players.emplace_back([&, p] {
            httplib::Client client("127.0.0.1", port);
            client.set_keep_alive(true);
            client.set_tcp_nodelay(true);  // else each body waits for the ack of its headers
            auto reg = client.Post("/owners.php", "&ownerName=p" + std::to_string(p) + "&uuid=d",
                                   "application/x-www-form-urlencoded");
            if (!reg || reg->status != 200) return;
            const std::string owner = reg->body.substr(0, reg->body.find(','));
            const std::string secret = reg->body.substr(reg->body.find(',') + 1);
            for (int cat = 1; cat <= 50; ++cat) {
                auto res = client.Post("/bye.php",
                                       "&cat_no=" + std::to_string(cat) +
                                           "&arrival=2026-12-22%2001:02:03&type=1&priceA=1&priceB=0&percent=100"
                                           "&ownerNo=" + owner + "&secret=" + secret,
                                       "application/x-www-form-urlencoded");
                if (res && res->status == 200 && res->body == "100") ++answered;
            }
        });
    for (auto& t : players) t.join();
    ::kill(c.pid, SIGKILL);
    EXPECT_EQ(waitExit(c.pid), -1);
    ::close(c.err);
    ASSERT_EQ(answered, 200);

    auto db = qbtest::inspect(GetParam(), db_);
    ASSERT_TRUE(db);
    auto r = db->query("SELECT count(*), (SELECT sum(guests) FROM owners) FROM departures", {});
    ASSERT_TRUE(r.ok) << db->lastError();
    EXPECT_EQ(r.rows[0][0], "200");
    EXPECT_EQ(r.rows[0][1], "200");
}

TEST_P(StandaloneServer, ThePublishedKeyServesNoAppListUnlessAllowed) {
    for (bool allowed : {false, true}) {
        std::vector<std::string> args{"--port", "0", "--db", db_, "--quiet"};
        if (allowed) args.push_back("--allow-default-key");
        Child c = spawn(args);
        std::string out;
        int port = listeningPort(c.err, &out);
        ASSERT_GT(port, 0) << out;
        EXPECT_EQ(out.find("app list is off") != std::string::npos, !allowed) << out;
        httplib::Client client("127.0.0.1", port);
        auto list = client.Post("/getlist.php", "&k=58730462xvq", "application/x-www-form-urlencoded");
        ASSERT_TRUE(list);
        EXPECT_EQ(list->body, allowed ? "[]" : "-9999");
        ::kill(c.pid, SIGTERM);
        EXPECT_EQ(waitExit(c.pid), 0);
        ::close(c.err);
    }
}

INSTANTIATE_TEST_SUITE_P(Sqlite, StandaloneServer, ::testing::Values(Backend::Sqlite), qbtest::backendName);
INSTANTIATE_TEST_SUITE_P(Postgres, StandaloneServer, ::testing::Values(Backend::Postgres), qbtest::backendName);

namespace {

// Makes the database once, as an earlier run would, then stops.
void startAndStopOnce(const std::string& db) {
    Child first = spawn({"--port", "0", "--db", db, "--quiet"});
    std::string out;
    ASSERT_GT(listeningPort(first.err, &out), 0) << out;
    ::kill(first.pid, SIGTERM);
    EXPECT_EQ(waitExit(first.pid), 0);
    ::close(first.err);
}

// A start the database refuses every write to: told at once, exit 1, never
// listening.
void expectCannotStart(const std::string& db, const char* reason, const passwd* runAs = nullptr) {
    Child c = spawn({"--port", "0", "--db", db}, nullptr, runAs);
    ASSERT_GT(c.pid, 0);
    std::string log = readUntil(c.err, "");
    EXPECT_EQ(waitExit(c.pid), 1) << log;
    EXPECT_NE(log.find("cannot start"), std::string::npos) << log;
    EXPECT_NE(log.find(reason), std::string::npos) << log;
    EXPECT_EQ(log.find("listening"), std::string::npos) << log;
    ::close(c.err);
}

} // namespace

TEST(StandaloneServer, ASqliteFileThatCannotBeWrittenIsSaidAtStartAndEndsIt) {
    auto dir = fs::temp_directory_path() / ("qb_cli_ro_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const std::string db = (dir / "s.db").string();
    startAndStopOnce(db);
    ASSERT_EQ(::chmod(db.c_str(), 0444), 0);
    ::chmod(dir.c_str(), 0755);
    // Root writes read-only files anyway: as root, run the server as nobody.
    const passwd* nobody = ::geteuid() == 0 ? ::getpwnam("nobody") : nullptr;
    ASSERT_TRUE(::geteuid() != 0 || nobody);
    expectCannotStart(db, "read-only", nobody);
    fs::remove_all(dir);
}

// A role that may only read, and one whose transactions are read-only by
// default (as on a standby, or a database set so by its administrator).
TEST(PostgresStandaloneServer, ARoleThatCannotWriteIsSaidAtStartAndEndsIt) {
    std::string error;
    const std::string db = qbtest::databaseFor(Backend::Postgres, {}, &error);
    ASSERT_FALSE(db.empty()) << error;
    startAndStopOnce(db);
    auto admin = qbtest::inspect(Backend::Postgres, db);
    ASSERT_TRUE(admin);
    const std::string schema = admin->query("SELECT current_schema()", {}).rows.at(0).at(0);
    ASSERT_TRUE(admin->exec(("CREATE ROLE qb_reader LOGIN; GRANT USAGE ON SCHEMA " + schema +
                             " TO qb_reader; GRANT SELECT ON ALL TABLES IN SCHEMA " + schema + " TO qb_reader")
                                .c_str()))
        << admin->lastError();
    ASSERT_TRUE(admin->exec(("CREATE ROLE qb_standby LOGIN; GRANT ALL ON SCHEMA " + schema +
                             " TO qb_standby; GRANT ALL ON ALL TABLES IN SCHEMA " + schema +
                             " TO qb_standby; ALTER ROLE qb_standby SET default_transaction_read_only = on")
                                .c_str()))
        << admin->lastError();
    // A later keyword of a conninfo replaces an earlier one.
    expectCannotStart(db + " user=qb_reader", "permission denied");
    expectCannotStart(db + " user=qb_standby", "read-only transaction");
}

namespace {

const std::string kRegistration =
    "POST /owners.php HTTP/1.1\r\nHost: x\r\nContent-Length: 19\r\n\r\n&ownerName=a&uuid=d";

// A fresh directory and an SQLite server started in it with `args`; its
// port, or 0.
class StandaloneSqlite : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() /
               ("qb_cli_" + std::to_string(::getpid()) + "_" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override {
        if (child_.pid > 0) {
            ::kill(child_.pid, SIGKILL);
            waitExit(child_.pid);
            ::close(child_.err);
        }
        fs::remove_all(dir_);
    }
    int start(std::vector<std::string> args, rlim_t openFiles = 0) {
        args.insert(args.begin(), {"--port", "0", "--db", db()});
        child_ = spawn(args, nullptr, nullptr, openFiles);
        return listeningPort(child_.err, &log_);
    }
    // Stops the server; everything it wrote.
    std::string stop() {
        ::kill(child_.pid, SIGTERM);
        log_ += readUntil(child_.err, "");
        EXPECT_EQ(waitExit(child_.pid), 0);
        ::close(child_.err);
        child_.pid = -1;
        return log_;
    }
    std::string db() const { return (dir_ / "server.db").string(); }

    fs::path dir_;
    Child child_;
    std::string log_;
};

void raiseOpenFileLimit(rlim_t n) {
    rlimit lim{};
    ::getrlimit(RLIMIT_NOFILE, &lim);
    if (lim.rlim_cur >= n) return;
    lim.rlim_cur = std::min(n, lim.rlim_max);
    ::setrlimit(RLIMIT_NOFILE, &lim);
}

} // namespace

// Connections kept alive after a request hold a few hundred bytes each, not
// a request buffer, and what they held is given back once they close.
TEST_F(StandaloneSqlite, KeptAliveConnectionsCostLittleAndGiveTheirMemoryBack) {
    raiseOpenFileLimit(8192);
    // Long idle time: on a slow machine the first connections would
    // otherwise be closed before the last are open.
    const int port = start({"--quiet", "--idle-seconds", "120"}, 8192);
    ASSERT_GT(port, 0) << log_;
    // From eight client addresses, each under the cap one address may hold;
    // a hundred registrations at a time, so that none waits behind all the
    // others past its request deadline.
    auto openConnections = [port](int n, std::vector<int>& fds) {
        for (int wave = 0; wave < n; wave += 100) {
            const std::size_t first = fds.size();
            for (int i = wave; i < std::min(n, wave + 100); ++i) {
                const std::string from = "127.0.0." + std::to_string(2 + i % 8);
                int fd = qbtest::connectLoopback(port, from.c_str());
                if (fd < 0 || !qbtest::sendAll(fd, kRegistration)) return false;
                fds.push_back(fd);
            }
            for (std::size_t i = first; i < fds.size(); ++i) {
                pollfd answer{fds[i], POLLIN, 0};
                if (::poll(&answer, 1, 10000) != 1 ||
                    qbtest::readUntilQuiet(fds[i], std::chrono::milliseconds(1)).empty())
                    return false;
            }
        }
        return true;
    };
    std::vector<int> warmup;
    ASSERT_TRUE(openConnections(200, warmup));
    for (int fd : warmup) ::close(fd);
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    const long before = qbtest::residentKiB(child_.pid);
    std::vector<int> fds;
    ASSERT_TRUE(openConnections(2000, fds)) << "connection " << fds.size();
    const long held = qbtest::residentKiB(child_.pid);
    for (int fd : fds) ::close(fd);
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    const long after = qbtest::residentKiB(child_.pid);
#ifdef __SANITIZE_ADDRESS__
    // The sanitizer's allocator keeps what is freed in quarantine and its
    // shadow memory: the figures would be its own.
    GTEST_SKIP() << "memory is not measured under AddressSanitizer (" << before << " → " << held << " → " << after
                 << " KiB)";
#endif
    EXPECT_LT(held - before, 8 * 1024) << "KiB for 2000 kept-alive connections (" << before << " → " << held << ")";
    EXPECT_LT(after - before, 2 * 1024) << "KiB not given back (" << before << " → " << held << " → " << after << ")";
}

// One address holding every connection it may leaves room for everyone
// else: the connections over its cap are closed, and a normal client from
// another address is answered.
TEST_F(StandaloneSqlite, OneAddressCannotTakeEveryConnection) {
    const int port = start({"--max-connections", "200", "--idle-seconds", "30"});
    ASSERT_GT(port, 0) << log_;
    std::vector<int> greedy;
    for (int i = 0; i < 300; ++i) {
        int fd = qbtest::connectLoopback(port, "127.0.0.2");
        if (fd >= 0) greedy.push_back(fd);
    }
    int closedByServer = 0;
    for (int fd : greedy) closedByServer += qbtest::closedWithin(fd, std::chrono::milliseconds(20));
    EXPECT_GE(closedByServer, 200) << "of 300 connections from one address";
    httplib::Client normal("127.0.0.1", port);
    normal.set_connection_timeout(10, 0);
    normal.set_read_timeout(10, 0);
    auto reg = normal.Post("/owners.php", "&ownerName=a&uuid=d", "application/x-www-form-urlencoded");
    ASSERT_TRUE(reg) << httplib::to_string(reg.error());
    EXPECT_EQ(reg->status, 200);
    for (int fd : greedy) ::close(fd);
    EXPECT_NE(stop().find("127.0.0.2 holds"), std::string::npos) << log_;
}

// With no --max-connections, the open-file limit decides how many
// connections the server takes, and a low one is said at start.
TEST_F(StandaloneSqlite, ALowOpenFileLimitIsSaidAtStart) {
    ASSERT_GT(start({"--quiet"}, 256), 0) << log_;
    EXPECT_NE(log_.find("warning: the open-file limit (256)"), std::string::npos) << log_;
}

// Running as root, or on an address other machines reach, is said at start.
TEST_F(StandaloneSqlite, RootAndPublicAddressesAreWarnedAbout) {
    ASSERT_GT(start({"--quiet", "--host", "0.0.0.0"}), 0) << log_;
    EXPECT_NE(log_.find("warning: serving on 0.0.0.0"), std::string::npos) << log_;
    EXPECT_EQ(log_.find("warning: running as root") != std::string::npos, ::geteuid() == 0) << log_;
    stop();
    log_.clear();
    ASSERT_GT(start({"--quiet"}), 0) << log_;
    EXPECT_EQ(log_.find("warning: serving on"), std::string::npos) << log_;
}

// The database and its log are the server's alone.
TEST_F(StandaloneSqlite, TheDatabaseFilesAreCreatedPrivate) {
    const mode_t old = ::umask(022);
    ASSERT_GT(start({"--quiet"}), 0) << log_;
    ::umask(old);
    for (const std::string& file : {db(), db() + "-wal"}) {
        struct stat st {};
        ASSERT_EQ(::stat(file.c_str(), &st), 0) << file;
        EXPECT_EQ(st.st_mode & 0777, 0600u) << file;
    }
}

// Metrics in the Prometheus text format and a health check, on an address
// of their own (loopback unless told otherwise), never on the game's port.
TEST_F(StandaloneSqlite, MetricsAndHealthAreServedOnTheirOwnPort) {
    const int port = start({"--metrics-port", "0"});
    ASSERT_GT(port, 0) << log_;
    log_ += readUntil(child_.err, "metrics on 127.0.0.1:");
    std::smatch m;
    while (!std::regex_search(log_, m, std::regex("metrics on 127\\.0\\.0\\.1:([0-9]+)\n"))) {
        std::string more = readUntil(child_.err, "\n");
        ASSERT_FALSE(more.empty()) << log_;
        log_ += more;
    }
    const int metricsPort = std::stoi(m[1]);
    httplib::Client game("127.0.0.1", port), metrics("127.0.0.1", metricsPort);
    const char* form = "application/x-www-form-urlencoded";
    ASSERT_TRUE(game.Post("/owners.php", "&ownerName=a&uuid=d", form));
    ASSERT_TRUE(game.Post("/bye.php", "&cat_no=1&arrival=2026-12-22%2001:02:03&type=1&priceA=1&priceB=0&percent=9"
                                      "&ownerNo=1",
                          form));
    auto text = metrics.Get("/metrics");
    ASSERT_TRUE(text);
    EXPECT_EQ(text->status, 200);
    EXPECT_EQ(text->get_header_value("Content-Type"), "text/plain; version=0.0.4; charset=utf-8");
    for (const char* line : {"quillbrook_requests_total{endpoint=\"owners.php\",outcome=\"taken\"} 1\n",
                             "quillbrook_requests_total{endpoint=\"bye.php\",outcome=\"refused\"} 1\n",
                             "quillbrook_request_duration_seconds_count 2\n",
                             "quillbrook_request_duration_seconds_bucket{le=\"+Inf\"} 2\n",
                             "# TYPE quillbrook_open_connections gauge\n", "quillbrook_database_errors_total 0\n",
                             "quillbrook_database_reconnects_total 0\n", "quillbrook_database_up 1\n",
                             "# TYPE quillbrook_writer_batch_size histogram\n"})
        EXPECT_NE(text->body.find(line), std::string::npos) << line << "\n" << text->body;
    auto health = metrics.Get("/health");
    ASSERT_TRUE(health);
    EXPECT_EQ(health->status, 200);
    EXPECT_EQ(health->body, "ok\n");
    auto onGamePort = game.Get("/metrics");
    ASSERT_TRUE(onGamePort);
    EXPECT_EQ(onGamePort->status, 404);
}

// The proxy's forwarded address is logged only from a proxy the server was
// told to trust; anyone else could write any address there.
TEST_F(StandaloneSqlite, ForwardedAddressesAreBelievedOnlyFromATrustedProxy) {
    for (bool trusted : {false, true}) {
        std::vector<std::string> args;
        if (trusted) args = {"--trusted-proxy", "127.0.0.1"};
        const int port = start(args);
        ASSERT_GT(port, 0) << log_;
        httplib::Client c("127.0.0.1", port);
        auto r = c.Post("/owners.php", {{"X-Forwarded-For", "198.51.100.1, 203.0.113.9"}}, "&ownerName=a&uuid=d",
                        "application/x-www-form-urlencoded");
        ASSERT_TRUE(r);
        const std::string log = stop();
        EXPECT_NE(log.find((trusted ? "203.0.113.9" : "127.0.0.1") + std::string(" POST /owners.php 200 taken")),
                  std::string::npos)
            << log;
        log_.clear();
    }
}

// PostgreSQL behind a network that freezes: requests are answered 503 rather
// than left hanging, the loss and the return are said once each, and a stop
// does not wait for the database.
TEST(PostgresStandaloneServer, AFrozenDatabaseIsAnswered503AndDoesNotHoldUpAStop) {
    std::string error;
    const std::string db = qbtest::databaseFor(Backend::Postgres, {}, &error);
    ASSERT_FALSE(db.empty()) << error;
    std::smatch host, schema;
    ASSERT_TRUE(std::regex_search(db, host, std::regex("host=([^ ]+)")));
    ASSERT_TRUE(std::regex_search(db, schema, std::regex("options=([^ ]+)")));
    qbtest::FreezingProxy proxy(host[1].str() + "/.s.PGSQL.5432");
    ASSERT_GT(proxy.port(), 0);
    const std::string proxied = "host=127.0.0.1 port=" + std::to_string(proxy.port()) +
                                " user=qb dbname=postgres options=" + schema[1].str();
    Child c = spawn({"--port", "0", "--db", proxied, "--db-connections", "2"});
    std::string log;
    const int port = listeningPort(c.err, &log);
    ASSERT_GT(port, 0) << log;
    const char* form = "application/x-www-form-urlencoded";
    auto client = [port] {
        auto h = std::make_unique<httplib::Client>("127.0.0.1", port);
        h->set_read_timeout(15, 0);
        return h;
    };
    auto reg = client()->Post("/owners.php", "&ownerName=a&uuid=d", form);
    ASSERT_TRUE(reg && reg->status == 200);

    proxy.freeze(true);
    for (const char* path : {"/owners.php", "/ranking.php", "/owners.php"}) {
        auto r = client()->Post(path, "&ownerName=b&uuid=d&type=1&ownerNo=1", form);
        ASSERT_TRUE(r) << path << ": " << httplib::to_string(r.error());
        EXPECT_EQ(r->status, 503) << path;
    }
    log += readUntil(c.err, "database unreachable");
    proxy.freeze(false);
    bool back = false;
    for (int i = 0; i < 60 && !back; ++i) {
        auto r = client()->Post("/owners.php", "&ownerName=c&uuid=d", form);
        back = r && r->status == 200;
        if (!back) std::this_thread::sleep_for(std::chrono::milliseconds(250));
    }
    EXPECT_TRUE(back) << "the database did not come back";
    log += readUntil(c.err, "database reachable again");
    auto occurrences = [&log](const std::string& what) {
        int n = 0;
        for (auto at = log.find(what); at != std::string::npos; at = log.find(what, at + 1)) ++n;
        return n;
    };
    EXPECT_EQ(occurrences("database unreachable"), 1) << log;
    EXPECT_EQ(occurrences("database reachable again"), 1) << log;

    proxy.freeze(true);
    std::thread pending([&] { client()->Post("/owners.php", "&ownerName=d&uuid=d", form); });
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    ::kill(c.pid, SIGTERM);
    int status = 0;
    bool exited = false;
    for (int i = 0; i < 2000 && !exited; ++i) {
        exited = ::waitpid(c.pid, &status, WNOHANG) == c.pid;
        if (!exited) ::usleep(10000);
    }
    if (!exited) ::kill(c.pid, SIGKILL), ::waitpid(c.pid, &status, 0);
    EXPECT_TRUE(exited && WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the stop waited for the database";
    proxy.freeze(false);
    pending.join();
    ::close(c.err);
}
