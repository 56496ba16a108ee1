// The standalone program: arguments, serving, a clean stop on SIGTERM, no
// answered write lost when it is killed, a database it cannot write, and the
// published key; on a real SQLite file and on a real PostgreSQL.
#include <gtest/gtest.h>
#include <httplib.h>
#include <poll.h>
#include <pwd.h>
#include <signal.h>
#include <sys/stat.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <thread>
#include <string>
#include <vector>

#include "TestBackend.h"

namespace fs = std::filesystem;
using qbtest::Backend;

namespace {

struct Child {
    pid_t pid = -1;
    int err = -1;  // read end of its stderr
};

// runAs: a user the child runs as (the tests may run as root, who can write
// any file).
Child spawn(std::vector<std::string> args, const char* accessKey = nullptr, const passwd* runAs = nullptr) {
    // Everything the child needs is built before the fork.
    std::string exe = QB_SERVER_EXE;
    std::vector<char*> argv{exe.data()};
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    std::string key = std::string("QUILLBROOK_ACCESS_KEY=") + (accessKey ? accessKey : "");
    std::vector<char*> envp;
    for (char** e = environ; *e; ++e)
        if (std::string(*e).rfind("QUILLBROOK_ACCESS_KEY=", 0) != 0) envp.push_back(*e);
    if (accessKey) envp.push_back(key.data());
    envp.push_back(nullptr);
    int pipefd[2];
    if (::pipe(pipefd) != 0) return {};
    pid_t pid = ::fork();
    if (pid == 0) {
        if (runAs && (::setgid(runAs->pw_gid) != 0 || ::setuid(runAs->pw_uid) != 0)) ::_exit(126);
        ::dup2(pipefd[1], 2);
        ::close(pipefd[0]);
        ::close(pipefd[1]);
        ::execve(exe.c_str(), argv.data(), envp.data());
        ::_exit(127);
    }
    ::close(pipefd[1]);
    return {pid, pipefd[0]};
}

// Reads the child's stderr until `what` arrives, or its end when `what` is
// empty (bounded).
std::string readUntil(int fd, const std::string& what) {
    std::string text;
    char buf[512];
    for (int i = 0; i < 500 && (what.empty() || text.find(what) == std::string::npos); ++i) {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, 10) <= 0) continue;
        ssize_t n = ::read(fd, buf, sizeof buf);
        if (n <= 0) break;
        text.append(buf, static_cast<std::size_t>(n));
    }
    return text;
}

// Reads the child's stderr up to its "listening on ADDR:PORT" line; the
// port, or 0. Everything read is appended to *out.
int listeningPort(int fd, std::string* out) {
    *out += readUntil(fd, "listening on ");
    auto at = out->find("listening on ");
    if (at == std::string::npos) return 0;
    while (out->find('\n', at) == std::string::npos) {
        std::string more = readUntil(fd, "\n");
        if (more.empty()) return 0;
        *out += more;
    }
    auto colon = out->find(':', at + 13);
    return colon == std::string::npos ? 0 : std::atoi(out->c_str() + colon + 1);
}

int waitExit(pid_t pid) {
    int status = 0;
    for (int i = 0; i < 500; ++i) {
        if (::waitpid(pid, &status, WNOHANG) == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        ::usleep(10000);
    }
    ::kill(pid, SIGKILL);
    ::waitpid(pid, &status, 0);
    return -2;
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
    EXPECT_EQ(reg->body, "1");
    // The key comes from the environment.
    auto list = client.Post("/getlist.php", "&k=abcdefghijk", "application/x-www-form-urlencoded");
    ASSERT_TRUE(list);
    EXPECT_EQ(list->body, "[]");

    ::kill(c.pid, SIGTERM);
    std::string log = out + readUntil(c.err, "");
    EXPECT_NE(log.find("stopping"), std::string::npos) << log;
    EXPECT_EQ(waitExit(c.pid), 0);
    EXPECT_NE(log.find("POST /owners.php 200"), std::string::npos) << log;
    EXPECT_EQ(log.find("dev-secret-1"), std::string::npos);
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
            for (int cat = 1; cat <= 50; ++cat) {
                auto res = client.Post("/bye.php",
                                       "&cat_no=" + std::to_string(cat) +
                                           "&arrival=2026-12-22%2001:02:03&type=1&priceA=1&priceB=0&percent=100"
                                           "&ownerNo=" + reg->body,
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
