#pragma once
// A TCP proxy on 127.0.0.1 in front of a unix socket (a test PostgreSQL),
// whose network can freeze: while frozen it forwards nothing either way
// and answers nothing, keeping every connection open, as a network that
// stopped without closing anything. New connections wait the same way.
#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace qbtest {

class FreezingProxy {
public:
    explicit FreezingProxy(std::string unixSocketPath);
    ~FreezingProxy();
    FreezingProxy(const FreezingProxy&) = delete;
    FreezingProxy& operator=(const FreezingProxy&) = delete;

    // The port it listens on, or 0 when it could not start.
    int port() const { return port_; }
    void freeze(bool frozen) { frozen_ = frozen; }

private:
    void acceptLoop();
    void forward(int client);

    std::string target_;
    int listenFd_ = -1;
    int port_ = 0;
    std::atomic<bool> frozen_{false};
    std::atomic<bool> stopping_{false};
    std::mutex mutex_;
    std::vector<std::thread> threads_;
    std::thread acceptor_;
};

} // namespace qbtest
