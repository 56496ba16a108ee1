#pragma once
// The server's HTTP/1.1 front: a few threads, each waiting on its own epoll
// set, serve every connection, so an idle or slow client holds a connection
// slot and a few hundred bytes, never a thread or a request buffer. Requests
// are read strictly (RequestParser.h); one connection's requests are
// answered in order, one at a time. What one client can take is capped:
// the body and the header block, the time from a request's first byte to
// its answer, the idle time of a kept-alive connection, the open
// connections, and the connections one address may hold.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace qbserver {

struct HttpLimits {
    std::size_t maxBody = 16 * 1024;
    std::size_t maxHead = 8 * 1024;  // request line and headers: 431 above
    int maxHeaders = 64;
    int requestSeconds = 10;
    int idleSeconds = 5;
    int maxConnections = 4096;
    int maxConnectionsPerAddress = 0;  // 0: no cap
    int threads = 2;
    // Peers whose X-Real-IP or X-Forwarded-For names the client; they are
    // not held to the per-address cap either (they carry many clients).
    std::vector<std::string> trustedProxies;
};

struct HttpRequest {
    std::string method;
    std::string path;
    std::string body;
    std::string client;  // the client's address
};

struct HttpReply {
    int status = 200;
    std::string contentType = "text/plain; charset=utf-8";
    std::string body;
};

class HttpFront {
public:
    // Answers a request exactly once, from any thread.
    using Answer = std::function<void(HttpReply)>;
    using Handler = std::function<void(HttpRequest&&, Answer)>;
    // The requests the front refused itself (malformed, too large): never
    // seen by the handler. The request holds what was read of it.
    using Refused = std::function<void(const HttpRequest&, int status, const char* reason)>;
    // What an operator should know (an address over its cap, no file
    // descriptors left); at most one line every few seconds.
    using Warn = std::function<void(const std::string&)>;

    HttpFront();
    ~HttpFront();
    HttpFront(const HttpFront&) = delete;
    HttpFront& operator=(const HttpFront&) = delete;

    // host: a numeric IPv4 or IPv6 address; port 0: any free port. False
    // with a reason when it cannot listen.
    bool start(const std::string& host, int port, const HttpLimits& limits, Handler handler, Refused refused,
               Warn warn, std::string* error);
    int port() const;
    int openConnections() const;
    // No new connections; the ones open still get their answers.
    void stopAccepting();
    // Waits (at most `grace`) for the requests handed to the handler to be
    // answered, sends what it can, then closes every connection.
    void stop(std::chrono::milliseconds grace = std::chrono::milliseconds(2000));

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace qbserver
