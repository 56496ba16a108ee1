// The HTTP front under abuse, over raw loopback sockets: capped bodies and
// headers, ambiguous lengths refused, a deadline per request, idle
// connections closed, and a normal client answered beside slow and idle ones;
// on each database, as the front answers only once the store has.
#include <gtest/gtest.h>
#include <httplib.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "LoopbackSocket.h"
#include "TestBackend.h"

#include "qbserver/GameServer.h"

using namespace qbserver;
namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using qbtest::Backend;

namespace {

// What the server sent until it closed or went quiet for `quiet`.
std::string readReply(int fd, std::chrono::milliseconds quiet = std::chrono::milliseconds(3000)) {
    std::string text;
    char buf[4096];
    for (;;) {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, static_cast<int>(quiet.count())) <= 0) break;
        ssize_t n = ::recv(fd, buf, sizeof buf, 0);
        if (n <= 0) break;
        text.append(buf, static_cast<std::size_t>(n));
        if (text.find("\r\n\r\n") != std::string::npos && text.find("Content-Length: 0") == std::string::npos &&
            text.size() > text.find("\r\n\r\n") + 4)
            break;
    }
    return text;
}

// True once the server has closed the connection (read end or reset).
bool closedWithin(int fd, std::chrono::milliseconds limit) {
    char buf[256];
    auto until = Clock::now() + limit;
    while (Clock::now() < until) {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, 50) > 0) {
            ssize_t n = ::recv(fd, buf, sizeof buf, 0);
            if (n <= 0) return true;
        }
    }
    return false;
}

class HttpFrontTest : public ::testing::TestWithParam<Backend> {
protected:
    void SetUp() override {
        std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        for (char& c : name)
            if (c == '/') c = '_';
        dir_ = fs::temp_directory_path() / ("qb_http_" + std::to_string(::getpid()) + "_" + name);
        fs::create_directories(dir_);
        std::string error;
        db_ = qbtest::databaseFor(GetParam(), dir_.string(), &error);
        ASSERT_FALSE(db_.empty()) << error;
    }
    void TearDown() override {
        server_.reset();
        fs::remove_all(dir_);
    }
    void start(int requestSeconds = 10, int idleSeconds = 5) {
        ServerSettings s;
        s.dbPath = db_;
        s.dbConnections = 4;
        s.requestSeconds = requestSeconds;
        s.keepAliveSeconds = idleSeconds;
        server_ = std::make_unique<GameServer>(s);
        std::string error;
        ASSERT_TRUE(server_->start(&error)) << error;
    }
    std::string exchange(const std::string& request) {
        int fd = qbtest::connectLoopback(server_->port());
        if (fd < 0) return "<no connection>";
        qbtest::sendAll(fd, request);
        std::string reply = readReply(fd);
        ::close(fd);
        return reply;
    }
    bool registers() {
        httplib::Client c("127.0.0.1", server_->port());
        c.set_read_timeout(5, 0);
        auto r = c.Post("/owners.php", "&ownerName=a&uuid=d", "application/x-www-form-urlencoded");
        return r && r->status == 200 && r->body != "-9999";
    }

    fs::path dir_;
    std::string db_;
    std::unique_ptr<GameServer> server_;
};

std::string chunked(const std::string& body) {
    char size[16];
    std::snprintf(size, sizeof size, "%zx", body.size());
    return std::string(size) + "\r\n" + body + "\r\n0\r\n\r\n";
}

const std::string kPost = "POST /owners.php HTTP/1.1\r\nHost: x\r\nContent-Type: application/x-www-form-urlencoded\r\n";

} // namespace

TEST_P(HttpFrontTest, ChunkedBodiesAreReadAndCappedLikeOthers) {
    start();
    EXPECT_NE(exchange(kPost + "Transfer-Encoding: chunked\r\n\r\n" + chunked("&ownerName=a&uuid=d")).find("\r\n\r\n1"),
              std::string::npos);
    // A chunked upload far over the cap is cut off at the cap, not kept.
    int fd = qbtest::connectLoopback(server_->port());
    ASSERT_GE(fd, 0);
    ASSERT_TRUE(qbtest::sendAll(fd, kPost + "Transfer-Encoding: chunked\r\n\r\n"));
    const std::string chunk = "1000\r\n" + std::string(4096, 'a') + "\r\n";
    int sent = 0;
    while (sent < 4096 && qbtest::sendAll(fd, chunk)) ++sent;  // at most 16 MiB
    std::string reply = readReply(fd);
    EXPECT_TRUE(reply.empty() || reply.rfind("HTTP/1.1 413", 0) == 0) << reply.substr(0, 80);
    EXPECT_LT(sent, 4096) << "the server kept reading an oversized body";
    ::close(fd);
    EXPECT_TRUE(registers());
}

// The cap is the same whichever way the length is told: a body of exactly
// 16 KiB is taken, one byte more is refused.
TEST_P(HttpFrontTest, ABodyOfExactlyTheCapIsTakenAndOneByteMoreIsNot) {
    start();
    const std::string form = "&ownerName=a&uuid=d&pad=";
    for (bool isChunked : {false, true})
        for (std::size_t size : {std::size_t{16 * 1024}, std::size_t{16 * 1024 + 1}}) {
            const std::string body = form + std::string(size - form.size(), 'a');
            const std::string request = isChunked ? kPost + "Transfer-Encoding: chunked\r\n\r\n" + chunked(body)
                                                  : kPost + "Content-Length: " + std::to_string(size) + "\r\n\r\n" + body;
            const std::string reply = exchange(request);
            const bool taken = reply.rfind("HTTP/1.1 200", 0) == 0 && reply.find("\r\n\r\n-9999") == std::string::npos;
            EXPECT_EQ(taken, size == 16 * 1024) << (isChunked ? "chunked, " : "Content-Length, ") << size << " bytes: "
                                                << reply.substr(0, 40);
            if (size > 16 * 1024 && !reply.empty()) {
                EXPECT_EQ(reply.substr(0, 12), "HTTP/1.1 413");
            }
        }
}

TEST_P(HttpFrontTest, HeaderBlocksAreCappedInSizeAndCount) {
    start();
    struct Case {
        std::string headers;
        const char* status;
    };
    std::string many;
    for (int i = 0; i < 100; ++i) many += "X-" + std::to_string(i) + ": a\r\n";
    const Case cases[] = {
        {"X-Big: " + std::string(1 << 20, 'a') + "\r\n", "431"},
        {many, "431"},
        {"Content-Length: 19\r\nContent-Length: 19\r\n", "400"},
        {"Content-Length: 19\r\nTransfer-Encoding: chunked\r\n", "400"},
        {"Content-Length: 99999\r\n", "413"},
    };
    for (const auto& c : cases) {
        int fd = qbtest::connectLoopback(server_->port());
        ASSERT_GE(fd, 0);
        qbtest::sendAll(fd, kPost + c.headers + "\r\n&ownerName=a&uuid=d");
        std::string reply = readReply(fd);
        ::close(fd);
        EXPECT_EQ(reply.substr(0, 12), std::string("HTTP/1.1 ") + c.status) << c.headers.substr(0, 60);
    }
    EXPECT_TRUE(registers());
}

TEST_P(HttpFrontTest, ARequestHasADeadlineThatBytesDoNotRenew) {
    start(/*requestSeconds=*/1, /*idleSeconds=*/5);
    int fd = qbtest::connectLoopback(server_->port());
    ASSERT_GE(fd, 0);
    ASSERT_TRUE(qbtest::sendAll(fd, "POST /owners.php HTTP/1.1\r\nHost: x\r\nX-Slow: "));
    // One byte every 100 ms would keep a per-byte timeout from ever firing.
    bool closed = false;
    auto begin = Clock::now();
    while (!closed && Clock::now() - begin < std::chrono::seconds(6)) {
        if (!qbtest::sendAll(fd, "a")) closed = true;
        else closed = closedWithin(fd, std::chrono::milliseconds(100));
    }
    EXPECT_TRUE(closed);
    ::close(fd);
}

TEST_P(HttpFrontTest, IdleKeptAliveConnectionsAreClosed) {
    start(10, /*idleSeconds=*/1);
    int fd = qbtest::connectLoopback(server_->port());
    ASSERT_GE(fd, 0);
    qbtest::sendAll(fd, kPost + "Content-Length: 19\r\n\r\n&ownerName=a&uuid=d");
    EXPECT_NE(readReply(fd, std::chrono::milliseconds(2000)).find("200 OK"), std::string::npos);
    EXPECT_TRUE(closedWithin(fd, std::chrono::milliseconds(4000)));
    ::close(fd);
}

TEST_P(HttpFrontTest, ANormalClientIsAnsweredBesideSlowAndIdleConnections) {
    rlimit lim{};
    ::getrlimit(RLIMIT_NOFILE, &lim);
    if (lim.rlim_cur < 4096 && lim.rlim_max >= 4096) {
        lim.rlim_cur = 4096;
        ::setrlimit(RLIMIT_NOFILE, &lim);
    }
    start();
    std::vector<int> idle, slow;
    for (int i = 0; i < 1000; ++i) {
        int fd = qbtest::connectLoopback(server_->port());
        ASSERT_GE(fd, 0) << i;
        idle.push_back(fd);
    }
    for (int i = 0; i < 40; ++i) {
        int fd = qbtest::connectLoopback(server_->port());
        ASSERT_GE(fd, 0);
        qbtest::sendAll(fd, "POST /bye.php HTTP/1.1\r\nHost: x\r\nX-Slow: a");
        slow.push_back(fd);
    }
    for (int fd : slow) qbtest::sendAll(fd, "a");
    EXPECT_TRUE(registers());
    for (int fd : slow) qbtest::sendAll(fd, "a");
    EXPECT_TRUE(registers());
    for (int fd : idle) ::close(fd);
    for (int fd : slow) ::close(fd);
}

INSTANTIATE_TEST_SUITE_P(Sqlite, HttpFrontTest, ::testing::Values(Backend::Sqlite), qbtest::backendName);
INSTANTIATE_TEST_SUITE_P(Postgres, HttpFrontTest, ::testing::Values(Backend::Postgres), qbtest::backendName);
