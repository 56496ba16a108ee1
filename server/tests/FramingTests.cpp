// Strict HTTP/1.1 framing, over raw loopback sockets, on both databases.
// Every request whose header block or body a proxy in front could read
// another way is refused and its connection closed, so that no byte of it
// ever runs as a request of its own. Each refused case carries a hidden
// registration after the bytes a lenient reader would take as its end; the
// owners table must stay empty.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "LoopbackSocket.h"
#include "TestBackend.h"
#include "qbserver/GameServer.h"

using namespace qbserver;
namespace fs = std::filesystem;
using namespace std::chrono_literals;
using qbtest::Backend;

namespace {

const std::string kHidden =
    "POST /owners.php HTTP/1.1\r\nHost: x\r\nContent-Length: 26\r\n\r\n&ownerName=hidden&uuid=dev";
const std::string kBody = "&owner=1&status=test";  // 20 bytes: a time check, which writes nothing

std::string request(const std::string& headers, const std::string& body,
                    const std::string& line = "POST /ntimer_2016.php HTTP/1.1\r\nHost: x\r\n") {
    return line + headers + "\r\n" + body;
}

std::string chunk(const std::string& data) {
    char size[16];
    std::snprintf(size, sizeof size, "%zx\r\n", data.size());
    return size + data + "\r\n";
}

struct Case {
    const char* what;
    std::string bytes;
    const char* status;
};

std::vector<Case> refusedCases() {
    const std::string te = "Transfer-Encoding: chunked\r\n";
    const std::string chunked = chunk(kBody) + "0\r\n\r\n";
    std::string overCap;
    for (int i = 0; i < 17; ++i) overCap += chunk(std::string(1024, 'a'));
    return {
        // Lines that are not plain "name: value" lines.
        {"a Content-Length folded onto a second line", request("Content-Length:\r\n 20\r\n", kBody), "400"},
        {"a folded line before Content-Length", request("X-A: a\r\n b\r\nContent-Length: 20\r\n", kBody), "400"},
        {"a line folded with a tab", request("X-A: a\r\n\tb\r\nContent-Length: 20\r\n", kBody), "400"},
        {"a space before the colon of Transfer-Encoding",
         request("Transfer-Encoding : chunked\r\nContent-Length: 20\r\n", kBody), "400"},
        {"a tab before the colon of Content-Length", request("Content-Length\t: 20\r\n", kBody), "400"},
        {"a space inside a header name", request("X A: b\r\nContent-Length: 20\r\n", kBody), "400"},
        {"an empty header name", request(": b\r\nContent-Length: 20\r\n", kBody), "400"},
        {"a NUL in a header value", request(std::string("X-A: a\0b\r\n", 10) + "Content-Length: 20\r\n", kBody),
         "400"},
        {"a control character in a header value", request("X-A: a\x01" "b\r\nContent-Length: 20\r\n", kBody), "400"},
        {"DEL in a header value", request("X-A: a\x7f\r\nContent-Length: 20\r\n", kBody), "400"},
        {"a bare CR inside a header value", request("X-A: a\rContent-Length: 20\r\n", kBody), "400"},
        {"a header line ended by LF alone", request("X-A: a\nContent-Length: 20\r\n", kBody), "400"},
        // Transfer codings other than exactly chunked.
        {"Transfer-Encoding xchunked", request("Transfer-Encoding: xchunked\r\n", chunked), "501"},
        {"Transfer-Encoding chunked, identity", request("Transfer-Encoding: chunked, identity\r\n", chunked), "501"},
        {"Transfer-Encoding identity", request("Transfer-Encoding: identity\r\n", chunked), "501"},
        {"Transfer-Encoding gzip, chunked", request("Transfer-Encoding: gzip, chunked\r\n", chunked), "501"},
        // Two ways of telling the length.
        {"two Transfer-Encoding headers", request(te + "Transfer-Encoding: chunked\r\n", chunked), "400"},
        {"chunked beside an obfuscated second Transfer-Encoding", request(te + "Transfer-encoding: x\r\n", chunked),
         "400"},
        {"two equal Content-Lengths", request("Content-Length: 20\r\nContent-Length: 20\r\n", kBody), "400"},
        {"two different Content-Lengths", request("Content-Length: 0\r\nContent-Length: 20\r\n", kBody), "400"},
        {"a Content-Length list", request("Content-Length: 20, 20\r\n", kBody), "400"},
        {"a signed Content-Length", request("Content-Length: +20\r\n", kBody), "400"},
        {"Content-Length before Transfer-Encoding (CL.TE)", request("Content-Length: 5\r\n" + te, "0\r\n\r\n"), "400"},
        {"Transfer-Encoding before Content-Length (TE.CL)", request(te + "Content-Length: 4\r\n", "14\r\n" + kBody),
         "400"},
        // Chunks that are not chunks.
        {"a chunk size that is not hexadecimal", request(te, "zz\r\n" + kBody + "\r\n0\r\n\r\n"), "400"},
        {"a chunk size written with 0x", request(te, "0x14\r\n" + kBody + "\r\n0\r\n\r\n"), "400"},
        {"a chunk not followed by CRLF", request(te, "14\r\n" + kBody + "XX0\r\n\r\n"), "400"},
        {"a trailer line folded", request(te, chunk(kBody) + "0\r\nX-T: a\r\n b\r\n\r\n"), "400"},
        // Request lines.
        {"HTTP/1.1 without Host", "POST /ntimer_2016.php HTTP/1.1\r\nContent-Length: 20\r\n\r\n" + kBody, "400"},
        {"two Host headers", request("Host: y\r\nContent-Length: 20\r\n", kBody), "400"},
        {"two spaces in the request line",
         request("Content-Length: 20\r\n", kBody, "POST  /ntimer_2016.php HTTP/1.1\r\nHost: x\r\n"), "400"},
        {"an unknown HTTP version",
         request("Content-Length: 20\r\n", kBody, "POST /ntimer_2016.php HTTP/1.7\r\nHost: x\r\n"), "505"},
        {"Transfer-Encoding in HTTP/1.0",
         request(te, chunked, "POST /ntimer_2016.php HTTP/1.0\r\nHost: x\r\n"), "400"},
        // Bodies over the cap, however they are sent.
        {"a body over the cap by Content-Length",
         request("Content-Length: 16385\r\n", kBody + std::string(16385 - kBody.size(), 'a')), "413"},
        {"a body over the cap in chunks", request(te, overCap + "0\r\n\r\n"), "413"},
    };
}

class FramingTest : public ::testing::TestWithParam<Backend> {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() / ("qb_framing_" + std::to_string(::getpid()) + "_" +
                                            std::to_string(static_cast<int>(GetParam())));
        fs::create_directories(dir_);
        std::string error;
        db_ = qbtest::databaseFor(GetParam(), dir_.string(), &error);
        ASSERT_FALSE(db_.empty()) << error;
        ServerSettings s;
        s.dbPath = db_;
        s.dbConnections = 2;
        server_ = std::make_unique<GameServer>(s);
        ASSERT_TRUE(server_->start(&error)) << error;
    }
    void TearDown() override {
        server_.reset();
        fs::remove_all(dir_);
    }
    long long owners() {
        auto c = qbtest::inspect(GetParam(), db_);
        auto r = c ? c->query("SELECT count(*) FROM owners", {}) : SqlResult{};
        return r.ok && !r.rows.empty() ? std::atoll(r.rows[0][0].c_str()) : -1;
    }

    fs::path dir_;
    std::string db_;
    std::unique_ptr<GameServer> server_;
};

// How many responses a reply text holds (status lines at the start or after a body).
int responses(const std::string& text) {
    int n = 0;
    for (std::size_t at = text.find("HTTP/1."); at != std::string::npos; at = text.find("HTTP/1.", at + 1)) ++n;
    return n;
}

} // namespace

TEST_P(FramingTest, AmbiguousRequestsAreRefusedAndTheirConnectionClosed) {
    for (const auto& c : refusedCases()) {
        int fd = qbtest::connectLoopback(server_->port());
        ASSERT_GE(fd, 0);
        qbtest::sendAll(fd, c.bytes + kHidden);
        const std::string reply = qbtest::readUntilQuiet(fd, 1500ms);
        EXPECT_EQ(reply.substr(0, 12), std::string("HTTP/1.1 ") + c.status) << c.what << ": " << reply.substr(0, 60);
        EXPECT_EQ(responses(reply), 1) << c.what << ": " << reply;
        EXPECT_NE(reply.find("Connection: close"), std::string::npos) << c.what;
        EXPECT_TRUE(qbtest::closedWithin(fd, 1000ms)) << c.what << ": the connection stayed open";
        ::close(fd);
    }
    EXPECT_EQ(owners(), 0) << "a hidden request ran";
}

// What the strict reading still takes: optional white space around values,
// codings and names in any case, chunk extensions and trailers, and
// several requests on one connection, answered in order.
TEST_P(FramingTest, WellFormedRequestsAreServed) {
    const std::string registration = "&ownerName=a&uuid=d";
    const std::string post = "POST /owners.php HTTP/1.1\r\nhost: x\r\n";
    const std::string pipelined =
        post + "Content-Length:19 \r\n\r\n" + registration +                                  // no space after the colon
        post + "transfer-encoding:\tChunked\r\n\r\n" + "a;ext=1\r\n" + registration.substr(0, 10) + "\r\n" +
        chunk(registration.substr(10)) + "0\r\nX-Trailer: t\r\n\r\n" +                        // extension, trailer
        "\r\n" + post + "Content-Length: 19\r\nConnection: close\r\n\r\n" + registration;     // a stray CRLF first
    int fd = qbtest::connectLoopback(server_->port());
    ASSERT_GE(fd, 0);
    ASSERT_TRUE(qbtest::sendAll(fd, pipelined));
    const std::string reply = qbtest::readUntilQuiet(fd, 3000ms);
    ::close(fd);
    EXPECT_EQ(responses(reply), 3) << reply;
    for (const char* owner : {"\r\n\r\n1", "\r\n\r\n2", "\r\n\r\n3"}) EXPECT_NE(reply.find(owner), std::string::npos) << reply;
    EXPECT_EQ(owners(), 3);
}

INSTANTIATE_TEST_SUITE_P(Sqlite, FramingTest, ::testing::Values(Backend::Sqlite), qbtest::backendName);
INSTANTIATE_TEST_SUITE_P(Postgres, FramingTest, ::testing::Values(Backend::Postgres), qbtest::backendName);
