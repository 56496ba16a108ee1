/*
 * Listens on a loopback port the system picks and serves it from one background thread, so a test
 * can point the client at url() and then look at what arrived. Connections are taken one at a
 * time: the request is read, its path and body are recorded, the route is asked for a reply, and
 * the connection is closed. The test thread reads the records through requests() and lastBody()
 * while the server runs. The route is called on the server thread, so whatever it refers to must
 * outlive the peer.
 */
#pragma once
// A game server stand-in on 127.0.0.1 for the departure tests: every request
// is answered by a function of its path (an empty optional closes the
// connection without a reply, as a server going down mid-request would).
// Requests are counted per path and the last body is kept.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

class LoopbackPeer {
public:
    using Route = std::function<std::optional<std::string>(const std::string& path)>;
    // The text is copied into the function, so the caller's string need not live on.
    static Route always(std::string body) {
        return [body](const std::string&) { return std::optional<std::string>(body); };
    }

    explicit LoopbackPeer(Route route) : route_(std::move(route)) {
        fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        int on = 1;
        ::setsockopt(fd_, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
        // Port 0 lets the system choose a free port; getsockname() then tells which one it was.
        sockaddr_in a = loopback(0);
        ::bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a);
        ::listen(fd_, 8);
        socklen_t len = sizeof a;
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &len);
        port_ = ntohs(a.sin_port);
        // The thread starts last, when the socket is listening and the port is known.
        thread_ = std::thread([this] { serve(); });
    }
    ~LoopbackPeer() {
        // serve() looks at the flag between polls of 20 ms, so an idle thread ends quickly.
        // Joining comes before closing because the thread still uses the socket.
        stop_ = true;
        thread_.join();
        ::close(fd_);
    }
    int port() const { return port_; }
    std::string url() const { return "http://127.0.0.1:" + std::to_string(port_) + "/"; }
    int requests() const { return requests_; }
    int requests(const std::string& path) const {
        std::lock_guard<std::mutex> lock(m_);
        auto it = perPath_.find(path);
        return it == perPath_.end() ? 0 : it->second;
    }
    std::string lastBody() const {
        std::lock_guard<std::mutex> lock(m_);
        return body_;
    }
    // A port with nobody listening.
    static int closedPort() {
        // The port is bound to learn a free number and closed without ever listening, so a
        // connection to it is refused unless another program takes it.
        int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a = loopback(0);
        ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
        socklen_t len = sizeof a;
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
        ::close(fd);
        return ntohs(a.sin_port);
    }

private:
    static sockaddr_in loopback(int port) {
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        a.sin_port = htons(static_cast<std::uint16_t>(port));
        return a;
    }
    // Reads one request (headers, then Content-Length bytes), bounded in time.
    static std::string readRequest(int c) {
        std::string in;
        char buf[4096];
        std::size_t need = std::string::npos;
        // With at most 20 ms of waiting per round, a silent client holds the thread for about 4
        // seconds at most.
        for (int rounds = 0; rounds < 200; ++rounds) {
            pollfd q{c, POLLIN, 0};
            if (::poll(&q, 1, 20) <= 0) continue;
            const ssize_t n = ::recv(c, buf, sizeof buf, 0);
            if (n <= 0) break;
            in.append(buf, static_cast<std::size_t>(n));
            const auto head = in.find("\r\n\r\n");
            // The wanted size is worked out once, when the headers are complete. With the blank
            // line found at 50 and a Content-Length of 12 it is 50 + 4 + 12 = 66 bytes; without
            // that header the request ends at 54.
            if (head != std::string::npos && need == std::string::npos) {
                std::size_t length = 0;
                for (const char* key : {"Content-Length:", "content-length:"})
                    if (auto at = in.find(key); at != std::string::npos && at < head)
                        length = std::stoul(in.substr(at + std::strlen(key)));
                need = head + 4 + length;
            }
            if (need != std::string::npos && in.size() >= need) break;
        }
        return in;
    }
    void serve() {
        while (!stop_) {
            pollfd p{fd_, POLLIN, 0};
            if (::poll(&p, 1, 20) <= 0) continue;
            const int c = ::accept(fd_, nullptr, nullptr);
            if (c < 0) continue;
            const std::string in = readRequest(c);
            // "POST /bye.php HTTP/1.1": the path without its slash.
            std::string path;
            if (auto sp = in.find(' '); sp != std::string::npos)
                path = in.substr(sp + 1, in.find(' ', sp + 1) - sp - 1);
            if (!path.empty() && path[0] == '/') path.erase(0, 1);
            {
                std::lock_guard<std::mutex> lock(m_);
                const auto head = in.find("\r\n\r\n");
                body_ = head == std::string::npos ? std::string() : in.substr(head + 4);
                ++perPath_[path];
            }
            // Counted before the reply goes out, so a client that has its answer finds its request
            // already counted.
            ++requests_;
            if (const auto reply = route_(path)) {
                const std::string out = "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nContent-Length: " +
                                        std::to_string(reply->size()) + "\r\nConnection: close\r\n\r\n" + *reply;
                ::send(c, out.data(), out.size(), MSG_NOSIGNAL);
            }
            ::close(c);
        }
    }
    Route route_;
    int fd_ = -1;
    int port_ = 0;
    std::atomic<bool> stop_{false};
    std::atomic<int> requests_{0};
    // Guards perPath_ and body_, which both threads touch; mutable so that the const readers can
    // lock it.
    mutable std::mutex m_;
    std::map<std::string, int> perPath_;
    std::string body_;
    std::thread thread_;
};
