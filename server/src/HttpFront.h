#pragma once
// The HTTP/1.1 side of the server (libmicrohttpd, event-driven): a few
// threads serve every connection, so idle and slow clients cost a connection
// slot and a little memory, never a thread.
//
// What a client can take is capped: the body (however it is sent, chunked
// included), the header block and the number of headers, the time a request
// may take from its first line to its answer (not renewed by each byte), the
// time a kept-alive connection may sit idle, and the number of connections.
// A request with two Content-Length headers, or with Content-Length and
// Transfer-Encoding together, is refused.
#include <chrono>
#include <functional>
#include <memory>
#include <string>

namespace qbserver {

struct HttpLimits {
    std::size_t maxBody = 16 * 1024;
    // The memory of one connection, which holds its request line and
    // headers: a larger header block is answered 431.
    std::size_t connectionMemory = 32 * 1024;
    int maxHeaders = 64;
    int requestSeconds = 10;
    int idleSeconds = 5;
    int maxConnections = 4096;
    int threads = 2;
};

struct HttpRequest {
    std::string method;
    std::string path;
    std::string body;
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
    using Handler = std::function<void(const HttpRequest&, Answer)>;
    // The requests the front refused itself (too large, malformed), which
    // never reach the handler.
    using Log = std::function<void(const HttpRequest&, const HttpReply&)>;

    HttpFront();
    ~HttpFront();
    HttpFront(const HttpFront&) = delete;
    HttpFront& operator=(const HttpFront&) = delete;

    // port 0: any free port. False with a reason when it cannot listen.
    bool start(const std::string& host, int port, const HttpLimits& limits, Handler handler, Log log,
               std::string* error);
    int port() const;
    // No new connections; the ones open still get their answers.
    void stopAccepting();
    // Waits (at most `grace`) for requests handed to the handler to be
    // answered and sent, then closes every connection, idle ones at once.
    void stop(std::chrono::milliseconds grace = std::chrono::milliseconds(2000));

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace qbserver
