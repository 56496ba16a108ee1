#pragma once
// HTTP client: POST requests run in libcurl's multi interface, polled once per
// frame on the main thread; reply callbacks run on the main thread, between
// frames, in completion order. No threads of its own.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace engine {

struct HttpResponse {
    bool succeeded = false;  // transport-level success (a reply was received)
    long status = 0;         // HTTP status code, 0 when none
    std::string body;        // body bytes
    std::string tag;         // the request's tag (for logs only)
    std::string error;       // transport error text when !succeeded
};

class HttpClient {
public:
    using Callback = std::function<void(const HttpResponse&)>;
    using RequestId = std::uint64_t;

    // No reply the game expects comes near this size: a longer body is cut
    // off there, the transfer aborted and reported as a transport failure
    // (with an empty body), so a broken peer cannot fill the memory.
    static constexpr std::size_t kMaxReplyBytes = 1 << 20;

    static HttpClient& getInstance();

    // Sends body as application/x-www-form-urlencoded. When owner is given and
    // has expired by the time the reply arrives, the callback is not called.
    RequestId post(const std::string& url, const std::string& body, const std::string& tag,
                   Callback callback, std::weak_ptr<const void> owner = {});
    // The callback of a cancelled request is never called.
    void cancel(RequestId id);
    void cancelAll();
    // Cancels every request and closes the connections kept open for reuse,
    // so a server being stopped need not wait out their keep-alive.
    void closeConnections();

    // Drives transfers and delivers finished replies. Called once per frame.
    void poll();
    // Number of requests not yet delivered.
    std::size_t pending() const;
    // Drives the transfers in flight until each has finished (or maxSeconds
    // of real time passed) without delivering anything: the next poll()
    // delivers them, and holds back the replies of requests posted after
    // this call until the poll after the next settle. Headless runs call it
    // before every frame, so a reply always arrives in the frame after its
    // request, however slow or fast the machine or the peer.
    void settle(double maxSeconds);

    // Finite timeouts for every request (defaults 10 s connect, 30 s total).
    void setTimeouts(double connectSeconds, double totalSeconds);
    // Extra certificate authorities (PEM file) trusted for https, in place of
    // the system store; empty restores the system store. For self-hosted
    // servers and tests with their own certificate.
    void setCaFile(const std::string& pemPath);

    ~HttpClient();

private:
    HttpClient();
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace engine
