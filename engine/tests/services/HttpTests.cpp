/*
 * Tests HttpClient against real sockets on the loopback address. post() starts a transfer, and its
 * callback runs only from a later poll(), so the tests stand in for the game loop by polling in
 * small steps. LoopbackServer answers on its own threads, and its gate lets a test hold a reply
 * back and so fix the order of events without relying on timing. The client is one shared
 * instance, so the fixture cancels leftover requests and resets its settings after each test.
 */
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <fstream>
#include <httplib.h>
#include <mutex>
#include <netinet/in.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

#include "engine/HttpClient.h"

using engine::HttpClient;
using engine::HttpResponse;

namespace {

// A small server on 127.0.0.1 with a route for each way a reply can go.
// "/gate" holds its reply until the test opens the gate.
template <class ServerT>
class LoopbackServer {
public:
    // The arguments go straight to the server type, so the same class serves plain HTTP with none
    // and HTTPS with a certificate and key.
    template <class... Args>
    explicit LoopbackServer(Args&&... args) : server_(std::forward<Args>(args)...) {
        server_.set_tcp_nodelay(true);
        // One request per connection, so stopping never waits on an idle keep-alive.
        server_.set_keep_alive_max_count(1);
        // Returns the body together with the content type, so one comparison checks both as they
        // arrived.
        server_.Post("/echo", [](const httplib::Request& req, httplib::Response& res) {
            res.set_content("echo:" + req.body + "|" + req.get_header_value("Content-Type"), "text/plain");
        });
        server_.Post("/error", [](const httplib::Request&, httplib::Response& res) {
            res.status = 500;
            res.set_content("oops", "text/plain");
        });
        server_.Post("/gate", [this](const httplib::Request& req, httplib::Response& res) {
            std::unique_lock<std::mutex> lock(m_);
            // Wakes for the gate or for shutdown, so a test that never opens the gate can still
            // destroy the server. The reply is sent whichever ended the wait, the 20 seconds
            // included.
            cv_.wait_for(lock, std::chrono::seconds(20), [this] { return gateOpen_ || stopping_; });
            res.set_content("gated:" + req.body, "text/plain");
        });
        server_.Post("/cut", [](const httplib::Request&, httplib::Response& res) {
            // Promises 1000 bytes, sends 10, then drops the connection.
            res.set_content_provider(1000, "text/plain", [](std::size_t, std::size_t, httplib::DataSink& sink) {
                sink.write("0123456789", 10);
                return false;
            });
        });
        // A body of exactly the length asked for ("n=<bytes>").
        server_.Post("/sized", [](const httplib::Request& req, httplib::Response& res) {
            res.set_content(std::string(std::stoul(req.get_param_value("n")), 'x'), "text/plain");
        });
        // A body that never ends, as a broken peer sends it. The peer stops
        // making more after kEndlessLimit bytes (a bound for the test
        // machine, far beyond the client's cap) and keeps the reply open.
        server_.Post("/endless", [this](const httplib::Request&, httplib::Response& res) {
            res.set_chunked_content_provider("text/plain", [this](std::size_t, httplib::DataSink& sink) {
                static const std::string chunk(64 * 1024, 'y');
                // Only chunks the sink accepted are counted, so endlessSent_ tells how much was
                // handed over before the client hung up.
                if (endlessSent_ < kEndlessLimit) {
                    if (!sink.write(chunk.data(), chunk.size())) return false;  // the client hung up
                    endlessSent_ += chunk.size();
                    return true;
                }
                // Past the limit this returns true without writing, which keeps the reply open.
                // The short wait avoids a busy loop, and the checks end it on shutdown or when the
                // client has gone.
                std::unique_lock<std::mutex> lock(m_);
                cv_.wait_for(lock, std::chrono::milliseconds(20), [this] { return stopping_; });
                return !stopping_ && sink.is_writable();
            });
        });
        // Binding happens before the thread starts, so port_ is already set when the constructor
        // returns and url() can be used at once.
        port_ = server_.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { server_.listen_after_bind(); });
    }
    ~LoopbackServer() {
        {
            // The flag changes under the mutex. Otherwise a handler that had just tested it, but
            // was not yet waiting, could miss the notification and sleep until its timeout.
            std::lock_guard<std::mutex> lock(m_);
            stopping_ = true;
        }
        cv_.notify_all();
        while (!server_.is_running()) std::this_thread::yield();
        // stop() has an effect only on a running server, hence the wait above it. A stop that came
        // too early would be lost, and join() would then wait forever.
        server_.stop();
        thread_.join();
    }
    void openGate() {
        {
            std::lock_guard<std::mutex> lock(m_);
            gateOpen_ = true;
        }
        cv_.notify_all();
    }
    std::string url(const std::string& path, const char* scheme = "http") const {
        return std::string(scheme) + "://127.0.0.1:" + std::to_string(port_) + path;
    }

    // 128 << 20 is 134217728 bytes, or 128 MiB, against a client cap of 1 MiB.
    static constexpr std::size_t kEndlessLimit = 128u << 20;
    std::size_t endlessSent() const { return endlessSent_; }

private:
    ServerT server_;
    // Atomic because a server thread adds to it while the test thread may read it.
    std::atomic<std::size_t> endlessSent_{0};
    std::thread thread_;
    int port_ = 0;
    // Guards gateOpen_ and stopping_, which the test thread sets and handler threads read through
    // cv_.
    std::mutex m_;
    std::condition_variable cv_;
    bool gateOpen_ = false;
    bool stopping_ = false;
};

using Server = LoopbackServer<httplib::Server>;

HttpClient& http() { return HttpClient::getInstance(); }

// Runs "frames" (one poll each) until done() or a generous safety limit; the
// limit only keeps a broken build from hanging, it is not a speed check.
bool runFramesUntil(const std::function<bool()>& done) {
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    // The condition is tested before polling, so nothing more is delivered once it holds.
    while (!done()) {
        if (std::chrono::steady_clock::now() > limit) return false;
        http().poll();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

// For tests that must show nothing further happens, or that need to give requests time to reach
// the server.
void runFrames(int n) {
    for (int i = 0; i < n; ++i) {
        http().poll();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

// Binding to port 0 makes the kernel pick a free port, which getsockname() reads back. The socket
// never listens and is closed again, so a connection to that port is refused.
int unusedPort() {
    int s = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a);
    socklen_t len = sizeof a;
    ::getsockname(s, reinterpret_cast<sockaddr*>(&a), &len);
    ::close(s);
    return ntohs(a.sin_port);
}

struct Replies {
    std::vector<HttpResponse> got;
    // The callback holds a pointer to this object, so a Replies must stay where it is until its
    // requests have ended or been cancelled.
    HttpClient::Callback callback() {
        return [this](const HttpResponse& r) { got.push_back(r); };
    }
};

class HttpTest : public ::testing::Test {
protected:
    // Runs after the test's local variables are gone. Requests left by a failed assertion may
    // still point at them, so these are cancelled before another test polls.
    void TearDown() override {
        http().cancelAll();
        http().setTimeouts(10, 30);
        http().setCaFile("");
    }
};

} // namespace

TEST_F(HttpTest, PostsTheBodyAsIsAndDeliversTheReplyOnlyInsidePoll) {
    Server server;
    Replies replies;
    // Bodies go over the wire literally, spaces and all.
    http().post(server.url("/echo"), "&ownerName=\xE7\x8C\xAB cat&uuid=ab-12", "owner regist", replies.callback());
    // A request counts as pending until its reply is delivered, not just until the transfer ends.
    EXPECT_EQ(http().pending(), 1u);
    EXPECT_TRUE(replies.got.empty()) << "no reply before the next poll";
    ASSERT_TRUE(runFramesUntil([&] { return !replies.got.empty(); }));
    const HttpResponse& r = replies.got[0];
    EXPECT_TRUE(r.succeeded) << r.error;
    EXPECT_EQ(r.status, 200);
    // The body comes back unescaped although the client labels it as a URL-encoded form.
    EXPECT_EQ(r.body, "echo:&ownerName=\xE7\x8C\xAB cat&uuid=ab-12|application/x-www-form-urlencoded");
    EXPECT_EQ(r.tag, "owner regist");
    EXPECT_EQ(http().pending(), 0u);
    // Further polls would bring out a second delivery of the same reply.
    runFrames(5);
    EXPECT_EQ(replies.got.size(), 1u) << "each reply is delivered once";
}

TEST_F(HttpTest, SettleFinishesTransfersButOnlyPollDelivers) {
    Server server;
    Replies replies;
    http().post(server.url("/echo"), "a", "one", replies.callback());
    http().post(server.url("/error"), "b", "two", replies.callback());
    http().settle(10);
    EXPECT_TRUE(replies.got.empty()) << "settling delivers nothing";
    // Both transfers have ended, yet both still count because no poll has run since.
    EXPECT_EQ(http().pending(), 2u);
    http().poll();  // one poll delivers both, whatever the timing
    ASSERT_EQ(replies.got.size(), 2u);
    EXPECT_EQ(http().pending(), 0u);
    http().settle(10);  // nothing in flight: returns at once
}

TEST_F(HttpTest, AfterASettleEveryReplyWaitsForTheNextFrameHoweverFastItCame) {
    // A headless frame settles, then runs the game, which may post, then
    // polls. Requests that end within that very poll (a malformed address, a
    // refused connection, a quick peer) still reach the game one frame later,
    // like every other reply.
    Server server;
    Replies fast, slow;
    http().post(server.url("/echo"), "a", "posted last frame", slow.callback());
    // Finishes the first request before the frame begins, which is what entitles it to delivery in
    // the coming poll. The two posted after it have to wait, however quickly they fail.
    http().settle(10);
    http().post("http://[::1/nope", "", "malformed", fast.callback());
    http().post("http://127.0.0.1:" + std::to_string(unusedPort()) + "/x", "", "refused", fast.callback());
    http().poll();
    EXPECT_EQ(slow.got.size(), 1u) << "settled before the frame: delivered in it";
    EXPECT_TRUE(fast.got.empty()) << "posted in this frame: delivered in the next";
    EXPECT_EQ(http().pending(), 2u);
    http().settle(10);
    http().poll();
    EXPECT_EQ(fast.got.size(), 2u);
    EXPECT_EQ(http().pending(), 0u);
}

TEST_F(HttpTest, HowEachKindOfReplyEnds) {
    Server server;
    // The total timeout of 0.3 seconds makes the gated request fail quickly, well before the
    // gate's own 20 seconds.
    http().setTimeouts(2, 0.3);
    struct Case {
        const char* name;
        std::string url;
        bool succeeded;
        long status;
        std::string body;
    };
    // succeeded means that a whole HTTP reply arrived, whatever its status. So a 500 counts as
    // success, while the reply cut off mid-body fails even though its status line already said
    // 200.
    const std::vector<Case> cases = {
        {"server error", server.url("/error"), true, 500, "oops"},
        {"connection refused", "http://127.0.0.1:" + std::to_string(unusedPort()) + "/x", false, 0, ""},
        {"no reply within the total timeout", server.url("/gate"), false, 0, ""},
        {"connection closed mid-body", server.url("/cut"), false, 200, ""},
        {"malformed address", "http://[::1/nope", false, 0, ""},
        {"scheme other than http(s)", "file:///etc/hostname", false, 0, ""},
    };
    // Sized once and never grown, because each callback points into this vector and a reallocation
    // would leave it dangling.
    std::vector<Replies> replies(cases.size());
    for (std::size_t i = 0; i < cases.size(); ++i) http().post(cases[i].url, "&a=1", cases[i].name, replies[i].callback());
    // Even an address that can be rejected on sight must not call back from within post().
    for (std::size_t i = 0; i < cases.size(); ++i) EXPECT_TRUE(replies[i].got.empty()) << "synchronous reply: " << cases[i].name;
    ASSERT_TRUE(runFramesUntil([&] { return http().pending() == 0; }));
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const auto& c = cases[i];
        ASSERT_EQ(replies[i].got.size(), 1u) << c.name;
        const HttpResponse& r = replies[i].got[0];
        EXPECT_EQ(r.succeeded, c.succeeded) << c.name;
        EXPECT_EQ(r.status, c.status) << c.name;
        if (c.succeeded) {
            EXPECT_EQ(r.body, c.body) << c.name;
        } else {
            EXPECT_FALSE(r.error.empty()) << c.name;
        }
        EXPECT_EQ(r.tag, c.name);
    }
    // Index 2 is the gated request, so this ties the error text to the timeout.
    EXPECT_NE(replies[2].got[0].error.find("timed out"), std::string::npos) << replies[2].got[0].error;
    // Releases the handler that is still waiting, although its client gave up long ago.
    server.openGate();
}

// The process's peak resident memory in KiB (VmHWM).
long peakMemoryKiB() {
    std::ifstream status("/proc/self/status");
    std::string line;
    // For a line such as "VmHWM:   12345 kB", stol skips the spaces and stops at the unit, giving
    // 12345.
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0) return std::stol(line.substr(6));
    return 0;
}

TEST_F(HttpTest, RepliesAreCappedAndAnEndlessBodyIsCutOff) {
    Server server;
    http().setTimeouts(2, 5);
    const std::size_t cap = HttpClient::kMaxReplyBytes;
    // Pins the cap to 1048576 bytes, the number the error text below is checked for.
    ASSERT_EQ(cap, 1u << 20);
    // The peak only ever rises, so the difference taken at the end is the growth caused by these
    // three requests.
    const long peakBefore = peakMemoryKiB();
    Replies full, over, endless;
    http().post(server.url("/sized"), "n=" + std::to_string(cap), "full", full.callback());
    // One byte over the cap is enough to fail, while a body of exactly the cap is delivered whole.
    http().post(server.url("/sized"), "n=" + std::to_string(cap + 1), "over", over.callback());
    http().post(server.url("/endless"), "", "endless", endless.callback());
    ASSERT_TRUE(runFramesUntil([&] { return http().pending() == 0; }));

    ASSERT_EQ(full.got.size(), 1u);
    EXPECT_TRUE(full.got[0].succeeded) << full.got[0].error;
    EXPECT_EQ(full.got[0].body.size(), cap);
    for (const Replies* r : {&over, &endless}) {
        ASSERT_EQ(r->got.size(), 1u);
        const HttpResponse& reply = r->got[0];
        EXPECT_FALSE(reply.succeeded) << reply.tag;
        // What had arrived before the cut is dropped, so a caller never sees a truncated body.
        EXPECT_EQ(reply.body.size(), 0u) << reply.tag;
        EXPECT_NE(reply.error.find("longer than 1048576 bytes"), std::string::npos) << reply.tag << ": " << reply.error;
    }
    // Cut off at the cap: the peer saw the connection close long before its
    // own limit, and the client never held more than about the cap.
    EXPECT_LT(server.endlessSent(), Server::kEndlessLimit / 2);
    EXPECT_LT(peakMemoryKiB() - peakBefore, 48 * 1024);  // sanitizers included; without the cap, above 128 MiB
}

TEST_F(HttpTest, CancelledAndOrphanedRequestsAreNeverCalledBack) {
    Server server;
    Replies cancelled, orphaned, kept;
    auto id = http().post(server.url("/gate"), "", "cancelled", cancelled.callback());
    // These objects stand for whoever waits for a reply. If the client kept its owner alive, the
    // reset below could not end the orphaned request's claim to a callback.
    auto owner = std::make_shared<int>(1);
    auto alive = std::make_shared<int>(2);
    http().post(server.url("/gate"), "", "orphaned", orphaned.callback(), owner);
    http().post(server.url("/gate"), "", "kept", kept.callback(), alive);
    // Gives the requests time to get under way, so that the cancel hits one in progress.
    runFrames(20);
    http().cancel(id);
    http().cancel(id);  // twice is harmless
    // An id that matches no request is ignored.
    http().cancel(12345678);
    // The cancelled request leaves the count at once, while the orphaned and the kept one remain.
    EXPECT_EQ(http().pending(), 2u);
    owner.reset();  // the screen went away while waiting
    server.openGate();
    // The orphaned request must leave the count too, although nobody is called back for it.
    ASSERT_TRUE(runFramesUntil([&] { return http().pending() == 0; }));
    EXPECT_TRUE(cancelled.got.empty());
    EXPECT_TRUE(orphaned.got.empty());
    ASSERT_EQ(kept.got.size(), 1u);
    EXPECT_EQ(kept.got[0].body, "gated:");
}

TEST_F(HttpTest, RepliesArriveInCompletionOrderAndCallbacksMayUseTheClient) {
    Server server;
    std::vector<std::string> order;
    auto record = [&](const HttpResponse& r) { order.push_back(r.tag + ":" + r.body); };
    // Captured by reference and filled in only after the posts. The callback that reads it runs
    // inside poll(), on this same thread, so the id is set by then.
    HttpClient::RequestId victim = 0;
    http().post(server.url("/gate"), "first", "slow", record);
    http().post(server.url("/echo"), "second", "fast", [&](const HttpResponse& r) {
        record(r);
        // From inside a reply: start another request and cancel a third.
        http().post(server.url("/echo"), "third", "chained", record);
        http().cancel(victim);
    });
    victim = http().post(server.url("/gate"), "victim", "victim", record);
    // Both replies are in before the gate opens, which fixes the order: fast, chained, then slow,
    // although slow was posted first.
    ASSERT_TRUE(runFramesUntil([&] { return order.size() == 2; }));
    server.openGate();
    ASSERT_TRUE(runFramesUntil([&] { return http().pending() == 0; }));
    // No entry for victim: it was cancelled from inside the fast reply, before the gate could
    // release it.
    const std::vector<std::string> expected = {"fast:echo:second|application/x-www-form-urlencoded",
                                               "chained:echo:third|application/x-www-form-urlencoded",
                                               "slow:gated:first"};
    EXPECT_EQ(order, expected);
}

#ifdef QB_TEST_CERT
TEST_F(HttpTest, HttpsWhenTheUrlSaysSoWithCertificatesChecked) {
    LoopbackServer<httplib::SSLServer> server(QB_TEST_CERT, QB_TEST_KEY);
    Replies trusted, untrusted;
    // The system store does not know this certificate: refused.
    http().post(server.url("/echo", "https"), "x=1", "untrusted", untrusted.callback());
    ASSERT_TRUE(runFramesUntil([&] { return http().pending() == 0; }));
    ASSERT_EQ(untrusted.got.size(), 1u);
    EXPECT_FALSE(untrusted.got[0].succeeded);
    // The server's own certificate now serves as the trust file, so the same request to the same
    // server is accepted.
    http().setCaFile(QB_TEST_CERT);
    http().post(server.url("/echo", "https"), "x=1", "trusted", trusted.callback());
    ASSERT_TRUE(runFramesUntil([&] { return http().pending() == 0; }));
    ASSERT_EQ(trusted.got.size(), 1u);
    EXPECT_TRUE(trusted.got[0].succeeded) << trusted.got[0].error;
    EXPECT_EQ(trusted.got[0].body, "echo:x=1|application/x-www-form-urlencoded");
}
#endif

TEST_F(HttpTest, CloseConnectionsEndsTheKeptAliveConnectionAndTheClientGoesOn) {
    // A peer that answers one request and keeps the connection open, then
    // reports whether the client closed it (or the safety limit ran out).
    const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
    // The port is left at 0 for the kernel to choose. getsockname() then writes the chosen one
    // into a, from which the request's address is built.
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
    ASSERT_EQ(::listen(listener, 1), 0);
    socklen_t len = sizeof a;
    ::getsockname(listener, reinterpret_cast<sockaddr*>(&a), &len);
    // Written by the peer thread and read only after join(), so it needs no lock.
    bool closedByClient = false;
    std::thread peer([&] {
        const int c = ::accept(listener, nullptr, nullptr);
        if (c < 0) return;
        // Bounds each receive to 20 seconds, so the join() below still returns if the client never
        // closes.
        timeval limit{20, 0};
        ::setsockopt(c, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
        std::string request;
        char buf[4096];
        // The blank line ending the headers, followed by the one-byte body "x", marks a complete
        // request. Data is gathered across receives because it may arrive in pieces.
        while (request.find("\r\n\r\nx") == std::string::npos) {
            const ssize_t n = ::recv(c, buf, sizeof buf, 0);
            if (n <= 0) break;
            request.append(buf, static_cast<std::size_t>(n));
        }
        // The Content-Length lets the client finish the reply without waiting for the connection
        // to end, so it can keep it open.
        const std::string reply = "HTTP/1.1 200 OK\r\nContent-Length: 2\r\nConnection: keep-alive\r\n\r\nok";
        ::send(c, reply.data(), reply.size(), MSG_NOSIGNAL);
        // Receiving 0 bytes means that the other side closed in an orderly way. A timeout gives
        // -1, which leaves this false.
        closedByClient = ::recv(c, buf, sizeof buf, 0) == 0;
        ::close(c);
    });
    Replies replies;
    http().post("http://127.0.0.1:" + std::to_string(ntohs(a.sin_port)) + "/", "x", "kept", replies.callback());
    ASSERT_TRUE(runFramesUntil([&] { return !replies.got.empty(); }));
    EXPECT_EQ(replies.got[0].body, "ok");
    // Has to come before the join, because the peer is waiting for exactly this close.
    http().closeConnections();
    peer.join();
    ::close(listener);
    EXPECT_TRUE(closedByClient) << "the kept-alive connection is closed";

    // A new request to another server shows that only connections were dropped and the client
    // itself still works.
    Server server;
    Replies after;
    http().post(server.url("/echo"), "again", "after", after.callback());
    ASSERT_TRUE(runFramesUntil([&] { return !after.got.empty(); }));
    EXPECT_TRUE(after.got[0].succeeded) << after.got[0].error;
}
