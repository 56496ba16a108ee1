// The standalone program: arguments, serving, a clean stop on SIGTERM, and
// no answered write lost when it is killed.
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

namespace fs = std::filesystem;

namespace {

// A started server process. The caller has to wait for pid and close err; pid stays -1 when the
// pipe or the fork fails, which is why tests check it.
struct Child {
    pid_t pid = -1;
    int err = -1;  // read end of its stderr
};

// runAs: a user the child runs as (the tests may run as root, who can write
// any file).
Child spawn(std::vector<std::string> args, const char* accessKey = nullptr, const passwd* runAs = nullptr) {
    // Everything the child needs is built before the fork.
    std::string exe = QB_SERVER_EXE;
    // These pointers borrow from exe and args, so neither may change before execve. The closing
    // null marks the end of the list.
    std::vector<char*> argv{exe.data()};
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    std::string key = std::string("QUILLBROOK_ACCESS_KEY=") + (accessKey ? accessKey : "");
    std::vector<char*> envp;
    // A key set in the shell that runs the tests is left out, so the child sees the given
    // accessKey or no such variable at all.
    for (char** e = environ; *e; ++e)
        if (std::string(*e).rfind("QUILLBROOK_ACCESS_KEY=", 0) != 0) envp.push_back(*e);
    if (accessKey) envp.push_back(key.data());
    envp.push_back(nullptr);
    int pipefd[2];
    if (::pipe(pipefd) != 0) return {};
    pid_t pid = ::fork();
    if (pid == 0) {
        // The group has to change first, since after setuid the process may no longer do it. _exit
        // skips the exit handlers and buffered output copied from the parent; 126 means the user
        // change failed, 127 that the program could not be run.
        if (runAs && (::setgid(runAs->pw_gid) != 0 || ::setuid(runAs->pw_uid) != 0)) ::_exit(126);
        ::dup2(pipefd[1], 2);
        ::close(pipefd[0]);
        ::close(pipefd[1]);
        ::execve(exe.c_str(), argv.data(), envp.data());
        ::_exit(127);
    }
    ::close(pipefd[1]);
    // The parent's write end is closed by now. Left open, it would keep readers from seeing the
    // end of stderr after the child exits.
    return {pid, pipefd[0]};
}

// Reads the child's stderr until `what` arrives, or its end when `what` is
// empty (bounded).
std::string readUntil(int fd, const std::string& what) {
    std::string text;
    char buf[512];
    // A silent child costs 500 polls of 10 ms, so about five seconds at most. The text can run
    // past `what`, because a read takes whatever has arrived.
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
    // The line can arrive in pieces, and a port read before its newline could be cut short.
    while (out->find('\n', at) == std::string::npos) {
        std::string more = readUntil(fd, "\n");
        // Nothing more came before the end or the time limit; going on would loop for ever.
        if (more.empty()) return 0;
        *out += more;
    }
    auto colon = out->find(':', at + 13);
    return colon == std::string::npos ? 0 : std::atoi(out->c_str() + colon + 1);
}

// Gives the exit code, -1 when a signal ended the child, or -2 when it was still running after
// about five seconds and had to be killed here. The child is reaped in each of these cases.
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
    // In order: no arguments, a port that is not a number, no port, no database, and an unknown
    // option.
    for (std::vector<std::string> args : {std::vector<std::string>{}, {"--port", "x", "--db", "a.db"},
                                          {"--db", "a.db"}, {"--port", "0"}, {"--port", "0", "--db", "a", "--what"}}) {
        Child c = spawn(args);
        ASSERT_GT(c.pid, 0);
        EXPECT_NE(readUntil(c.err, "usage:").find("usage:"), std::string::npos);
        EXPECT_EQ(waitExit(c.pid), 2);
        ::close(c.err);
    }
}

TEST(StandaloneServer, ServesAndStopsCleanlyOnSigterm) {
    auto dir = fs::temp_directory_path() / ("qb_cli_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    // Port 0 lets the system pick a free one, so the real port has to be read from the log.
    Child c = spawn({"--port", "0", "--db", (dir / "s.db").string()}, "abcdefghijk");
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
    // Reading to the end lasts until the server closes its stderr. What listeningPort already took
    // from the pipe will not come again, so it is put in front.
    std::string log = out + readUntil(c.err, "");
    EXPECT_NE(log.find("stopping"), std::string::npos) << log;
    EXPECT_EQ(waitExit(c.pid), 0);
    EXPECT_NE(log.find("POST /owners.php 200"), std::string::npos) << log;
    // Both the uuid and the key were sent in requests above, so this shows that logging a request
    // leaves them out.
    EXPECT_EQ(log.find("dev-secret-1"), std::string::npos);
    EXPECT_EQ(log.find("abcdefghijk"), std::string::npos);
    ::close(c.err);
    fs::remove_all(dir);
}

TEST(StandaloneServer, EveryAnsweredDepartureSurvivesAKill) {
    auto dir = fs::temp_directory_path() / ("qb_cli_kill_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    Child c = spawn({"--port", "0", "--db", (dir / "s.db").string(), "--quiet"});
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
            auto reg = client.Post("/owners.php", "&ownerName=p" + std::to_string(p) + "&uuid=d",
                                   "application/x-www-form-urlencoded");
            // A player that cannot register adds nothing to answered, and the count after the join
            // then fails the test.
            if (!reg || reg->status != 200) return;
            for (int cat = 1; cat <= 50; ++cat) {
                auto res = client.Post("/bye.php",
                                       "&cat_no=" + std::to_string(cat) +
                                           "&arrival=2026-12-22%2001:02:03&type=1&priceA=1&priceB=0&percent=100"
                                           "&ownerNo=" + reg->body,
                                       "application/x-www-form-urlencoded");
                // The reply is the owner's average, which stays 100 because every departure has
                // percent 100. Any other body is not counted.
                if (res && res->status == 200 && res->body == "100") ++answered;
            }
        });
    for (auto& t : players) t.join();
    ::kill(c.pid, SIGKILL);
    // SIGKILL cannot be caught, so the server gets no chance to flush or close anything; -1
    // confirms that a signal ended it.
    EXPECT_EQ(waitExit(c.pid), -1);
    ::close(c.err);
    // 4 players with 50 departures each. The test stops here if one is missing, as the stored
    // counts below are compared with the same 200.
    ASSERT_EQ(answered, 200);

    sqlite3* db = nullptr;
    // The file is opened for writing, which lets SQLite recover what the killed process left in
    // its journal before the counts are read.
    ASSERT_EQ(sqlite3_open((dir / "s.db").c_str(), &db), SQLITE_OK);
    sqlite3_stmt* s = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db, "SELECT count(*), (SELECT sum(guests) FROM owners) FROM departures", -1, &s,
                                 nullptr),
              SQLITE_OK);
    ASSERT_EQ(sqlite3_step(s), SQLITE_ROW);
    // The departures and the owners' running totals must agree; a difference would mean that only
    // half of a write survived.
    EXPECT_EQ(sqlite3_column_int(s, 0), 200);
    EXPECT_EQ(sqlite3_column_int(s, 1), 200);
    sqlite3_finalize(s);
    sqlite3_close(db);
    fs::remove_all(dir);
}

TEST(StandaloneServer, ADatabaseThatCannotBeWrittenIsSaidAtStartAndEndsIt) {
    auto dir = fs::temp_directory_path() / ("qb_cli_ro_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const std::string db = (dir / "s.db").string();
    {
        // A database made by an earlier run, now read-only.
        Child first = spawn({"--port", "0", "--db", db, "--quiet"});
        std::string out;
        // Listening shows that the database has been made, and the exit below that it is closed
        // before its mode changes.
        ASSERT_GT(listeningPort(first.err, &out), 0) << out;
        ::kill(first.pid, SIGTERM);
        EXPECT_EQ(waitExit(first.pid), 0);
        ::close(first.err);
    }
    ASSERT_EQ(::chmod(db.c_str(), 0444), 0);
    ::chmod(dir.c_str(), 0755);
    // Root writes read-only files anyway: as root, run the server as nobody.
    const passwd* nobody = ::geteuid() == 0 ? ::getpwnam("nobody") : nullptr;
    // As root without a nobody account the child could still write the file, so the test would
    // prove nothing.
    ASSERT_TRUE(::geteuid() != 0 || nobody);
    Child c = spawn({"--port", "0", "--db", db}, nullptr, nobody);
    // The server is expected to end by itself, so its stderr is read to the end without any
    // signal.
    std::string log = readUntil(c.err, "");
    // 1 is a failed start, unlike the 2 given for bad arguments.
    EXPECT_EQ(waitExit(c.pid), 1) << log;
    EXPECT_NE(log.find("cannot start"), std::string::npos) << log;
    EXPECT_NE(log.find("read-only"), std::string::npos) << log;
    EXPECT_EQ(log.find("listening"), std::string::npos) << log;
    ::close(c.err);
    fs::remove_all(dir);
}

TEST(StandaloneServer, ThePublishedKeyServesNoAppListUnlessAllowed) {
    auto dir = fs::temp_directory_path() / ("qb_cli_key_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    // No key is passed to spawn, so both rounds run with the built-in one. The second round
    // reopens the database the first one made.
    for (bool allowed : {false, true}) {
        std::vector<std::string> args{"--port", "0", "--db", (dir / "s.db").string(), "--quiet"};
        if (allowed) args.push_back("--allow-default-key");
        Child c = spawn(args);
        std::string out;
        int port = listeningPort(c.err, &out);
        ASSERT_GT(port, 0) << out;
        // Comparing two booleans checks both rounds: the notice must appear without the option and
        // be absent with it. It has to come before the listening line or together with it, since
        // out ends there.
        EXPECT_EQ(out.find("app list is off") != std::string::npos, !allowed) << out;
        httplib::Client client("127.0.0.1", port);
        auto list = client.Post("/getlist.php", "&k=58730462xvq", "application/x-www-form-urlencoded");
        ASSERT_TRUE(list);
        // An allowed list is empty because no owner was registered; -9999 is the refusal.
        EXPECT_EQ(list->body, allowed ? "[]" : "-9999");
        ::kill(c.pid, SIGTERM);
        EXPECT_EQ(waitExit(c.pid), 0);
        ::close(c.err);
    }
    fs::remove_all(dir);
}
