// Exchanges over real loopback HTTP through the engine's HTTP client: against
// the real server, against the embedded default, and against small peers that
// answer badly.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sqlite3.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <optional>
#include <thread>

#include "engine/FileUtils.h"
#include "engine/GameClock.h"
#include "online/Online.h"
#include "qbserver/GameServer.h"

using namespace online;
namespace fs = std::filesystem;

namespace {

// Polls the client until the result arrives; bounded.
template <class Result>
std::optional<Result> await(std::optional<Result>& slot) {
    // Callbacks run inside poll(), on this thread, so the slot needs no lock. With a sleep of at
    // least 1 ms per round, giving up takes about five seconds or more.
    for (int i = 0; i < 5000 && !slot; ++i) {
        engine::HttpClient::getInstance().poll();
        if (!slot) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return slot;
}

// Makes an asynchronous exchange look like a plain call: send receives the callback to pass on,
// and the result it delivers is returned. Result has to be named by the caller, as it cannot be
// deduced from the lambda.
template <class Result, class Send>
Result exchange(Send send) {
    std::optional<Result> got;
    send([&](const Result& r) { got = r; });
    auto r = await(got);
    // Needed because the fallback below is a default Result, whose outcome is TransportFailure.
    // Without this check, a reply that did not come would satisfy the tests that expect that
    // outcome.
    EXPECT_TRUE(r.has_value()) << "no reply within the bound";
    return r.value_or(Result{});
}

fs::path tempDir(const std::string& name) {
    // The process id keeps test runs that go on at the same time out of each other's directories;
    // whatever an earlier run left under the same name is removed first.
    auto d = fs::temp_directory_path() / ("qb_online_" + std::to_string(::getpid()) + "_" + name);
    fs::remove_all(d);
    fs::create_directories(d);
    return d;
}

// Reads the first column of the first row through a connection of its own. Any failure (no file,
// bad SQL, no row) gives -1, which no count(*) can return, so a failed query cannot pass for zero
// rows.
long long queryInt(const fs::path& db, const std::string& sql) {
    sqlite3* h = nullptr;
    long long v = -1;
    // Read-only mode also keeps SQLite from creating the file when it is missing.
    if (sqlite3_open_v2(db.c_str(), &h, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* s = nullptr;
        if (sqlite3_prepare_v2(h, sql.c_str(), -1, &s, nullptr) == SQLITE_OK && sqlite3_step(s) == SQLITE_ROW)
            v = sqlite3_column_int64(s, 0);
        sqlite3_finalize(s);
    }
    // Outside the if, because SQLite can hand back a handle that must be closed even when opening
    // fails. Closing or finalizing a null pointer does nothing.
    sqlite3_close(h);
    return v;
}

// Settings that send both kinds of request to one loopback port. The base has no closing '/', so
// configure() has to add it.
Settings at(int port) {
    std::string base = "http://127.0.0.1:" + std::to_string(port);
    return {base, base, "https://store.example/quillbrook", "58730462xvq"};
}

// The real server on a temp database, and the client pointed at it.
class AgainstServer : public ::testing::Test {
protected:
    void SetUp() override {
        // Named after the running test, so each test of the fixture starts on a database of its
        // own.
        dir_ = tempDir(::testing::UnitTest::GetInstance()->current_test_info()->name());
        qbserver::ServerSettings s;
        s.dbPath = (dir_ / "server.db").string();
        // Weather and clock are pinned so that the time check's reply can be compared exactly.
        s.fixedWeather = 2;
        s.clock = [] { return std::time_t{1797919800}; };  // 2026-12-22 06:10:00 UTC
        s.appList = {{"com.example.one", "one"}, {"com.example.two", "two"}};
        server_ = std::make_unique<qbserver::GameServer>(s);
        ASSERT_TRUE(server_->start());
        // The port is asked for only after start(), and the client is pointed at whatever port the
        // server reports.
        ASSERT_TRUE(configure(at(server_->port())));
    }
    void TearDown() override {
        // This clears the client's addresses and stops an embedded server, but not server_, which
        // belongs to the fixture. That one goes next, before the directory holding its database is
        // deleted.
        shutdown();
        server_.reset();
        fs::remove_all(dir_);
    }
    // Gives 0 when registration fails, as ownerNo then keeps its default.
    int registerOwner(const std::string& name) {
        return exchange<RegistrationResult>([&](auto cb) { sendRegistration(name, "device-1", cb); }).ownerNo;
    }
    fs::path db() const { return dir_ / "server.db"; }

    fs::path dir_;
    std::unique_ptr<qbserver::GameServer> server_;
};

} // namespace

// The steps build on one another and must stay in order: the owner registered first sends two
// departures and is renamed, and the rankings then show the results of all that.
TEST_F(AgainstServer, EveryExchangeOnItsHappyPath) {
    // A name with a space and form-special characters arrives exactly as typed.
    auto reg = exchange<RegistrationResult>([](auto cb) { sendRegistration("tama chan+1=", "device-1", cb); });
    ASSERT_EQ(reg.outcome, Outcome::Ok);
    EXPECT_EQ(reg.ownerNo, 1);
    EXPECT_EQ(queryInt(db(), "SELECT count(*) FROM owners WHERE name = 'tama chan+1='"), 1);

    auto time = exchange<TimeCheckResult>([](auto cb) { sendTimeCheck(1, cb); });
    EXPECT_EQ(time.outcome, Outcome::Ok);
    EXPECT_EQ(time.weather, 2);
    EXPECT_EQ(time.serverTime, "2026-12-22 06:10:00");

    // Positional: record 1, arrival, kind 5, 42 silver, 3 gold, 105 percent.
    DepartureReport d{1, "2026-12-22 01:02:03", 5, 42, 3, 105};
    auto bye = exchange<DepartureResult>([&](auto cb) { sendDeparture(d, 1, cb); });
    EXPECT_EQ(bye.outcome, Outcome::Ok);
    EXPECT_EQ(bye.totalSatisfaction, 105);
    d.catNo = 2;
    d.percent = 55;
    // 80 is the mean of the two percentages sent: (105 + 55) / 2.
    EXPECT_EQ(exchange<DepartureResult>([&](auto cb) { sendDeparture(d, 1, cb); }).totalSatisfaction, 80);
    EXPECT_EQ(queryInt(db(), "SELECT count(*) FROM departures WHERE arrival = '2026-12-22 01:02:03'"), 2);

    auto name = exchange<NameChangeResult>([](auto cb) { sendNameChange("new name", 1, cb); });
    EXPECT_EQ(name.outcome, Outcome::Ok);
    EXPECT_EQ(queryInt(db(), "SELECT count(*) FROM owners WHERE name = 'new name'"), 1);

    // Mode 3 goes to "ranking_3.php", where the score matches the number of departures sent, 2.
    // The entry carries the new name, not the registered one.
    auto cats = exchange<OwnerRankingResult>([](auto cb) { sendOwnerRanking(1, 3, 1, cb); });
    ASSERT_EQ(cats.outcome, Outcome::Ok);
    ASSERT_EQ(cats.entries.size(), 1u);
    EXPECT_EQ(cats.entries[0].ownerNo, 1);
    EXPECT_EQ(cats.entries[0].score, 2);
    EXPECT_EQ(cats.entries[0].name, "new name");
    EXPECT_EQ(cats.entries[0].rank, 1);
    // Mode 1 counts owners with more than ten guests only.
    auto satisfied = exchange<OwnerRankingResult>([](auto cb) { sendOwnerRanking(1, 1, 1, cb); });
    EXPECT_EQ(satisfied.outcome, Outcome::Ok);
    EXPECT_TRUE(satisfied.entries.empty());

    auto kind = exchange<KindRankingResult>([](auto cb) { sendKindRanking(5, 1, cb); });
    ASSERT_EQ(kind.entries.size(), 1u);
    // Both departures were of kind 5; the score expected is the higher percentage, 105 rather than
    // 55.
    EXPECT_EQ(kind.entries[0].score, 105);
    EXPECT_EQ(kind.entries[0].ownerNo, 1);

    auto apps = exchange<AppListResult>([](auto cb) { sendAppList(cb); });
    EXPECT_EQ(apps.outcome, Outcome::Ok);
    EXPECT_FALSE(apps.skip);
    ASSERT_EQ(apps.apps.size(), 2u);
    EXPECT_EQ(apps.apps[1].appId, "two");

    EXPECT_EQ(pageUrl("rule.php"), "http://127.0.0.1:" + std::to_string(server_->port()) + "/rule.php");
    EXPECT_EQ(storeUrl(), "https://store.example/quillbrook");
}

TEST_F(AgainstServer, RefusalsArriveAsRefused) {
    // Owner 1 is the only one registered, so the numbers 2 and 9 used below are unknown to the
    // server.
    ASSERT_EQ(registerOwner("a"), 1);
    EXPECT_EQ(exchange<TimeCheckResult>([](auto cb) { sendTimeCheck(2, cb); }).outcome, Outcome::Refused);
    DepartureReport d{1, "2026-12-22 01:02:03", 5, 42, 3, 105};
    EXPECT_EQ(exchange<DepartureResult>([&](auto cb) { sendDeparture(d, 9, cb); }).outcome, Outcome::Refused);
    EXPECT_EQ(exchange<NameChangeResult>([](auto cb) { sendNameChange("x", 9, cb); }).outcome, Outcome::Refused);
    EXPECT_EQ(exchange<OwnerRankingResult>([](auto cb) { sendOwnerRanking(1, 1, 9, cb); }).outcome,
              Outcome::Refused);
    EXPECT_EQ(exchange<KindRankingResult>([](auto cb) { sendKindRanking(5, 9, cb); }).outcome, Outcome::Refused);

    server_->setMaintenance(true);
    EXPECT_EQ(exchange<RegistrationResult>([](auto cb) { sendRegistration("b", "d", cb); }).outcome,
              Outcome::Refused);
    // Owner 1 is known, so this refusal and the next can only come from maintenance.
    EXPECT_EQ(exchange<TimeCheckResult>([](auto cb) { sendTimeCheck(1, cb); }).outcome, Outcome::Refused);
    EXPECT_EQ(exchange<DepartureResult>([&](auto cb) { sendDeparture(d, 1, cb); }).outcome, Outcome::Refused);
    // The app list does not check for the refusal: it is simply not a list.
    auto apps = exchange<AppListResult>([](auto cb) { sendAppList(cb); });
    EXPECT_EQ(apps.outcome, Outcome::Ok);
    EXPECT_TRUE(apps.skip);
    // Checked in the database itself: neither the unknown owner's departure nor the one sent
    // during maintenance left a row.
    EXPECT_EQ(queryInt(db(), "SELECT count(*) FROM departures"), 0);
}

// Only the key differs from the fixture's settings, and the exchange itself still succeeds: the
// client sees a reply that is not a list to work through, hence skip rather than a failure.
TEST_F(AgainstServer, AWrongAccessKeyGetsNoList) {
    Settings s = at(server_->port());
    s.accessKey = "00000000000";
    ASSERT_TRUE(configure(s));
    auto apps = exchange<AppListResult>([](auto cb) { sendAppList(cb); });
    EXPECT_TRUE(apps.skip);
    EXPECT_TRUE(apps.apps.empty());
}

TEST_F(AgainstServer, AReplyForAScreenThatIsGoneIsNotDelivered) {
    auto screen = std::make_shared<int>(0);
    bool called = false;
    // The last argument is held as a weak_ptr, so the request does not keep the screen alive.
    sendTimeCheck(1, [&](const TimeCheckResult&) { called = true; }, screen);
    // Gone before the first poll(), the only place replies are delivered, so the callback cannot
    // have run earlier.
    screen.reset();
    // await() is of no use here, as no callback is expected. The request counts as finished once
    // pending() drops to 0.
    for (int i = 0; i < 2000 && engine::HttpClient::getInstance().pending() > 0; ++i) {
        engine::HttpClient::getInstance().poll();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_EQ(engine::HttpClient::getInstance().pending(), 0u);
    EXPECT_FALSE(called);
}

TEST(Settings, DefaultsAndEnvironmentOverrides) {
    // Variables set in the shell that runs the tests would otherwise replace the defaults checked
    // next.
    for (const char* v : {"QUILLBROOK_SERVER", "QUILLBROOK_APPLIST_SERVER", "QUILLBROOK_STORE_URL",
                          "QUILLBROOK_ACCESS_KEY"})
        ::unsetenv(v);
    Settings d = buildSettings();
    EXPECT_EQ(d.gameServer, "embedded");
    EXPECT_EQ(d.appListServer, "embedded");
    EXPECT_EQ(d.accessKey, "58730462xvq");
    EXPECT_FALSE(d.storeUrl.empty());

    ::setenv("QUILLBROOK_SERVER", "https://game.example/api", 1);
    ::setenv("QUILLBROOK_APPLIST_SERVER", "http://list.example/", 1);
    ::setenv("QUILLBROOK_STORE_URL", "https://store.example/x", 1);
    ::setenv("QUILLBROOK_ACCESS_KEY", "abcdefghijk", 1);
    Settings e = buildSettings();
    EXPECT_EQ(e.gameServer, "https://game.example/api");
    EXPECT_EQ(e.storeUrl, "https://store.example/x");
    EXPECT_EQ(e.accessKey, "abcdefghijk");
    // configure() only resolves addresses and sends nothing, so these hosts need not exist.
    EXPECT_TRUE(configure(e));
    // The '/' is added where it was missing; the app-list address already had one and stays as it
    // was.
    EXPECT_EQ(current().gameServer, "https://game.example/api/");
    EXPECT_EQ(current().appListServer, "http://list.example/");
    EXPECT_EQ(pageUrl("policy.php"), "https://game.example/api/policy.php");
    for (const char* v : {"QUILLBROOK_SERVER", "QUILLBROOK_APPLIST_SERVER", "QUILLBROOK_STORE_URL",
                          "QUILLBROOK_ACCESS_KEY"})
        ::unsetenv(v);
    // Also drops the example addresses, so that a later test which forgets to configure does not
    // send requests to them.
    shutdown();
}

TEST(Settings, AnUnusableAddressFailsAsATransportFailure) {
    Settings s = at(1);
    s.gameServer = "ftp://game.example/";
    // One unusable address is enough for false; the app-list address from at(1) still resolves.
    EXPECT_FALSE(configure(s));
    // The request is sent all the same, with an empty URL, and its failure arrives through poll()
    // like any other.
    EXPECT_EQ(exchange<TimeCheckResult>([](auto cb) { sendTimeCheck(1, cb); }).outcome, Outcome::TransportFailure);
    shutdown();
}

TEST(Embedded, TheDefaultRunsTheServerInProcessOnTheGameClock) {
    auto dir = tempDir("embedded");
    // Must come before configure(), which builds the database path from the writable directory as
    // it starts the server.
    engine::FileUtils::getInstance().setWritablePath(dir.string());
    // 900 seconds is 15 minutes, so the time check below must answer 06:25:00. A server on the
    // device's clock would give another time.
    engine::GameClock::instance().set(1797919800.0 + 900);  // 2026-12-22 06:25:00 UTC
    Settings s = buildSettings();
    // Set explicitly, since a build may be compiled with other default addresses.
    s.gameServer = "embedded";
    s.appListServer = "embedded";
    ASSERT_TRUE(configure(s));
    EXPECT_EQ(current().gameServer.rfind("http://127.0.0.1:", 0), 0u) << current().gameServer;
    // Each setting is resolved on its own, yet both must end at the same port: the second start
    // finds the server already running.
    EXPECT_EQ(current().gameServer, current().appListServer);

    auto reg = exchange<RegistrationResult>([](auto cb) { sendRegistration("tama", "device-1", cb); });
    ASSERT_EQ(reg.outcome, Outcome::Ok);
    auto time = exchange<TimeCheckResult>([&](auto cb) { sendTimeCheck(reg.ownerNo, cb); });
    EXPECT_EQ(time.serverTime, "2026-12-22 06:25:00");
    // The embedded list is empty by default: an empty array, not a skip.
    auto apps = exchange<AppListResult>([](auto cb) { sendAppList(cb); });
    EXPECT_FALSE(apps.skip);
    EXPECT_TRUE(apps.apps.empty());
    shutdown();
    // After shutdown() the settings still count as configured, so this request does not start the
    // server again; it goes out without an address and fails.
    EXPECT_EQ(exchange<TimeCheckResult>([&](auto cb) { sendTimeCheck(reg.ownerNo, cb); }).outcome,
              Outcome::TransportFailure);
    // The clock is one instance for the whole process, so a time left set would reach later tests.
    engine::GameClock::instance().useSystemTime();
    // Read from the file after the server has stopped, which shows that the owner was stored in
    // the writable directory.
    EXPECT_GE(queryInt(dir / "server.db", "SELECT count(*) FROM owners WHERE name = 'tama'"), 1);
    fs::remove_all(dir);
}

namespace {

// A peer that answers every request with fixed raw bytes, optionally after a
// delay, and then closes the connection.
class BadPeer {
public:
    // Listens on a loopback port of the system's choosing. The socket is already listening when
    // the thread starts, so a client that connects at once waits in the queue instead of being
    // turned away.
    BadPeer(std::string raw, int delayMs = 0) : raw_(std::move(raw)), delayMs_(delayMs) {
        fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        // Zero-initialised, so the port is 0 and bind() picks a free one; getsockname() below
        // reads back which.
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        int one = 1;
        ::setsockopt(fd_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
        ::bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a);
        ::listen(fd_, 8);
        socklen_t len = sizeof a;
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &len);
        port_ = ntohs(a.sin_port);
        thread_ = std::thread([this] { run(); });
    }
    // The thread must have ended before the socket is closed, as it polls and accepts on it.
    ~BadPeer() {
        {
            std::lock_guard<std::mutex> lock(m_);
            // Set under the lock so that run() cannot test the flag, miss the notification and
            // sleep out its whole delay.
            stop_ = true;
        }
        cv_.notify_all();
        thread_.join();
        ::close(fd_);
    }
    int port() const { return port_; }
    // The body of the latest request. It is stored before the answer is sent, so a test that has
    // its reply finds that request here.
    std::string lastBody() {
        std::lock_guard<std::mutex> lock(m_);
        return body_;
    }

private:
    // Serves one connection at a time until stop_ is set.
    void run() {
        for (;;) {
            {
                std::lock_guard<std::mutex> lock(m_);
                if (stop_) return;
            }
            pollfd p{fd_, POLLIN, 0};
            // The 20 ms limit brings the loop back to the stop_ check even when nobody connects.
            if (::poll(&p, 1, 20) <= 0) continue;
            int c = ::accept(fd_, nullptr, nullptr);
            if (c < 0) continue;
            std::string req = readRequest(c);
            {
                // A unique_lock because wait_for releases it while stalling, so lastBody() and the
                // destructor are not held up. With a delay of 0 it returns at once.
                std::unique_lock<std::mutex> lock(m_);
                auto at = req.find("\r\n\r\n");
                body_ = at == std::string::npos ? std::string() : req.substr(at + 4);
                // Stalls until the delay passes or the test ends (bounded).
                cv_.wait_for(lock, std::chrono::milliseconds(delayMs_), [this] { return stop_; });
            }
            ::send(c, raw_.data(), raw_.size(), MSG_NOSIGNAL);
            ::close(c);
        }
    }
    // Reads until the headers and the announced body are complete, the client closes, or 200
    // rounds have passed; silent rounds last 10 ms each, so an idle client is dropped after about
    // two seconds.
    static std::string readRequest(int c) {
        std::string req;
        char buf[4096];
        // Total length of the request in bytes; npos until the end of the headers has been seen.
        std::size_t need = std::string::npos;
        for (int i = 0; i < 200; ++i) {
            pollfd p{c, POLLIN, 0};
            if (::poll(&p, 1, 10) <= 0) continue;
            ssize_t n = ::recv(c, buf, sizeof buf, 0);
            if (n <= 0) break;
            req.append(buf, static_cast<std::size_t>(n));
            auto end = req.find("\r\n\r\n");
            if (end != std::string::npos && need == std::string::npos) {
                auto cl = req.find("Content-Length: ");
                // 16 is the length of "Content-Length: ". Without that header the body counts as
                // empty.
                std::size_t len = cl == std::string::npos ? 0 : std::strtoul(req.c_str() + cl + 16, nullptr, 10);
                // The 4 is the blank line's "\r\n\r\n". With the headers ending at 120 and a
                // 17-byte body, reading goes on to 141 bytes.
                need = end + 4 + len;
            }
            if (need != std::string::npos && req.size() >= need) break;
        }
        return req;
    }

    // This and delayMs_ are set before the thread starts and not changed afterwards, so they are
    // read without the lock.
    std::string raw_;
    int delayMs_;
    int fd_ = -1;
    int port_ = 0;
    std::thread thread_;
    // Guards stop_ and body_, which the test's thread and the peer's thread share.
    std::mutex m_;
    std::condition_variable cv_;
    bool stop_ = false;
    std::string body_;
};

// A well-formed reply with the true length, so that only the content can be at fault.
std::string http200(const std::string& body) {
    return "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nContent-Length: " + std::to_string(body.size()) +
           "\r\nConnection: close\r\n\r\n" + body;
}

} // namespace

TEST(BadPeers, MalformedRepliesAreReadSafely) {
    struct Case {
        // Printed when the case fails, since all cases share one EXPECT line.
        const char* what;
        std::string raw;
        std::function<Outcome()> run;
        Outcome want;
    };
    auto time = [] { return exchange<TimeCheckResult>([](auto cb) { sendTimeCheck(1, cb); }).outcome; };
    auto bye = [] {
        return exchange<DepartureResult>([](auto cb) { sendDeparture({1, "2026-12-22 01:02:03", 5, 1, 0, 90}, 1, cb); })
            .outcome;
    };
    auto reg = [] { return exchange<RegistrationResult>([](auto cb) { sendRegistration("a", "d", cb); }).outcome; };
    // Several replies would pass if one check were dropped. The row of 2s is longer than 19
    // characters and fails only for want of a second field; "123" behind status 500 and the "12"
    // cut off from 100 announced bytes would both read as satisfaction totals.
    const Case cases[] = {
        {"byte-order mark before the refusal", http200("\xEF\xBB\xBF-9999"), time, Outcome::Refused},
        {"short time reply", http200("2,2026-12-22"), time, Outcome::Malformed},
        {"time reply without a comma", http200("22222222222222222222222"), time, Outcome::Malformed},
        {"garbage departure reply", http200("<html>oops</html>"), bye, Outcome::Malformed},
        {"departure reply without a digit", http200(" - "), bye, Outcome::Malformed},
        {"garbage owner number", http200("welcome"), reg, Outcome::Malformed},
        {"server error page", "HTTP/1.1 500 Internal Server Error\r\nContent-Length: 3\r\n\r\n123", bye,
         Outcome::TransportFailure},
        {"connection closed mid-body",
         "HTTP/1.1 200 OK\r\nContent-Length: 100\r\nConnection: close\r\n\r\n12", bye, Outcome::TransportFailure},
        {"no HTTP at all", "hello", bye, Outcome::TransportFailure},
    };
    for (const auto& c : cases) {
        // Each case has a fresh peer on a port of its own, so the client has to be configured
        // again every time.
        BadPeer peer(c.raw);
        ASSERT_TRUE(configure(at(peer.port())));
        EXPECT_EQ(c.run(), c.want) << c.what;
    }
    shutdown();
}

TEST(BadPeers, HugeEntryCountsAreClamped) {
    // Eight fields: the count and seven more. Read in fours that is one whole entry (owner 1,
    // score 50, "tama", rank 1) with "2,40,mike" left over; read in threes it is two entries.
    BadPeer peer(http200("2147483647,1,50,tama,1,2,40,mike"));
    ASSERT_TRUE(configure(at(peer.port())));
    auto r = exchange<OwnerRankingResult>([](auto cb) { sendOwnerRanking(1, 1, 1, cb); });
    EXPECT_EQ(r.outcome, Outcome::Ok);
    ASSERT_EQ(r.entries.size(), 1u);
    EXPECT_EQ(r.entries[0].name, "tama");
    auto k = exchange<KindRankingResult>([](auto cb) { sendKindRanking(3, 1, cb); });
    // The peer repeats the same text whatever it is asked, so this call reads it by the kind
    // ranking's layout.
    EXPECT_EQ(k.entries.size(), 2u);
    // What went over the wire: the kind ranking's body, values as numbers.
    EXPECT_EQ(peer.lastBody(), "&type=3&ownerNo=1");
    shutdown();
}

TEST(BadPeers, APeerSlowerThanTheTimeoutIsATransportFailure) {
    // "5" is a valid total, so the outcome would be Ok if the client waited the 5000 ms.
    BadPeer peer(http200("5"), 5000);
    ASSERT_TRUE(configure(at(peer.port())));
    engine::HttpClient::getInstance().setTimeouts(1.0, 0.3);
    auto r = exchange<DepartureResult>([](auto cb) { sendDeparture({1, "2026-12-22 01:02:03", 5, 1, 0, 90}, 1, cb); });
    // The client is one shared instance: limits this short would carry over into later tests.
    engine::HttpClient::getInstance().setTimeouts(10.0, 30.0);
    EXPECT_EQ(r.outcome, Outcome::TransportFailure);
    // When peer then goes out of scope, its destructor wakes the stalled thread, so the test does
    // not have to sit through the rest of the delay.
    shutdown();
}
