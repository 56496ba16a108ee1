/*
 * Relays bytes between TCP clients on loopback and a unix socket, with one accepting thread and
 * one thread per connection. The threads share two atomic flags, frozen_ and stopping_, and look
 * at them between short polls, so a change takes effect without closing a socket to wake them.
 */
#include "FreezingProxy.h"

#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>

namespace qbtest {

FreezingProxy::FreezingProxy(std::string unixSocketPath) : target_(std::move(unixSocketPath)) {
    listenFd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    // The address leaves the port at 0, so the system picks a free one and getsockname reads it
    // back. On failure port_ stays 0 and no thread starts.
    if (listenFd_ < 0 || ::bind(listenFd_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 ||
        ::listen(listenFd_, 64) != 0 || ::getsockname(listenFd_, reinterpret_cast<sockaddr*>(&a), &len) != 0)
        return;
    port_ = ntohs(a.sin_port);
    acceptor_ = std::thread([this] { acceptLoop(); });
}

FreezingProxy::~FreezingProxy() {
    stopping_ = true;
    // The acceptor must end before the lock is taken: it needs mutex_ to add a thread, and once it
    // is gone threads_ can no longer grow.
    if (acceptor_.joinable()) acceptor_.join();
    if (listenFd_ >= 0) ::close(listenFd_);
    std::lock_guard<std::mutex> lock(mutex_);
    for (auto& t : threads_) t.join();
}

void FreezingProxy::acceptLoop() {
    while (!stopping_) {
        pollfd p{listenFd_, POLLIN, 0};
        // While frozen, the system still completes new connections in the listen backlog, but
        // nobody accepts them.
        if (frozen_ || ::poll(&p, 1, 50) <= 0) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            continue;
        }
        int client = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
        if (client < 0) continue;
        std::lock_guard<std::mutex> lock(mutex_);
        threads_.emplace_back([this, client] { forward(client); });
    }
}

void FreezingProxy::forward(int client) {
    int server = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un a{};
    a.sun_family = AF_UNIX;
    // One byte is left out of the copy, so the zeroed address keeps its terminator.
    target_.copy(a.sun_path, sizeof a.sun_path - 1);
    if (server < 0 || ::connect(server, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
        ::close(client);
        if (server >= 0) ::close(server);
        return;
    }
    char buf[16384];
    bool open = true;
    while (open && !stopping_) {
        if (frozen_) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            continue;
        }
        pollfd p[2] = {{client, POLLIN, 0}, {server, POLLIN, 0}};
        if (::poll(p, 2, 50) <= 0) continue;
        for (int i = 0; i < 2 && open; ++i) {
            // Checked again because a freeze may arrive during the poll; unread bytes then stay in
            // the socket until the thaw.
            if (!(p[i].revents & (POLLIN | POLLHUP | POLLERR)) || frozen_) continue;
            ssize_t n = ::recv(p[i].fd, buf, sizeof buf, 0);
            if (n <= 0 || ::send(p[1 - i].fd, buf, static_cast<std::size_t>(n), MSG_NOSIGNAL) != n) open = false;
        }
    }
    ::close(client);
    ::close(server);
}

} // namespace qbtest
