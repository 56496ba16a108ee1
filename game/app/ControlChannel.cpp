/*
 * Lets a program of the same user drive the game over a Unix socket, with one command per line and
 * one JSON line in reply. listen() claims the path and creates the channel. serve() polls the
 * listener and the clients, receive() gathers bytes in a client's pending buffer, and answer()
 * parses and runs each whole line. All of it happens on the caller's thread, so a command is
 * finished and answered before the next one starts. An fd of -1 marks a client as dropped until
 * serve() removes it from the list.
 */
#include "app/ControlChannel.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <nlohmann/json.hpp>

#include "app/PlayScript.h"
#include "app/ScriptRunner.h"
#include "app/TreeDump.h"
#include "engine/Director.h"
#include "engine/GameClock.h"

namespace {

// A command is a short line; a client that sends more without a line break
// is not speaking the protocol.
constexpr std::size_t kLongestLine = 64 * 1024;
// A client that reads no answer for this long is dropped, so a stuck
// program cannot stop the game.
constexpr int kSendTimeoutSeconds = 30;

bool fillAddress(const std::string& path, sockaddr_un& address) {
    address = {};
    address.sun_family = AF_UNIX;
    // The closing NUL has to fit as well: with the 108 bytes that Linux gives sun_path, the
    // longest path has 107.
    if (path.empty() || path.size() >= sizeof(address.sun_path)) return false;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    return true;
}

// Somebody accepts connections at path.
bool someoneListens(const sockaddr_un& address) {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    // A socket file outlives the process that made it, so its presence proves nothing. Connecting
    // to a leftover one fails.
    const bool live = ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    ::close(fd);
    return live;
}

std::string header(bool ok, const std::string& error) {
    auto* director = engine::Director::getInstance();
    nlohmann::ordered_json j;
    j["ok"] = ok;
    j["clock"] = engine::GameClock::instance().nowPrecise();
    j["frame"] = director->getTotalFrames();
    if (!ok) j["error"] = error;
    // An error text may quote bytes from the client that are not valid UTF-8. They are replaced,
    // because dump() would throw on them by default.
    return j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

} // namespace

std::unique_ptr<ControlChannel> ControlChannel::listen(const std::string& path, std::string& error) {
    sockaddr_un address;
    if (!fillAddress(path, address)) {
        error = "the socket path must have 1 to " + std::to_string(sizeof(address.sun_path) - 1) + " bytes";
        return nullptr;
    }
    struct stat st {};
    // lstat looks at the path itself, so a symbolic link is refused even when it points to a
    // socket.
    if (::lstat(path.c_str(), &st) == 0) {
        if (!S_ISSOCK(st.st_mode)) {
            error = path + " exists and is not a socket";
            return nullptr;
        }
        if (someoneListens(address)) {
            error = "a game already listens at " + path;
            return nullptr;
        }
        ::unlink(path.c_str());  // left by a game that did not end cleanly
    }
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        error = std::string("no socket: ") + std::strerror(errno);
        return nullptr;
    }
    // Nobody can connect before listen(): the file is made private first.
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
        ::chmod(path.c_str(), 0600) != 0 || ::listen(fd, 8) != 0) {
        error = "cannot listen at " + path + ": " + std::strerror(errno);
        ::close(fd);
        ::unlink(path.c_str());
        return nullptr;
    }
    // From here on the channel owns both the descriptor and the socket file; its destructor closes
    // the one and removes the other.
    return std::unique_ptr<ControlChannel>(new ControlChannel(fd, path));
}

ControlChannel::ControlChannel(int listener, std::string path) : listener_(listener), path_(std::move(path)) {}

ControlChannel::~ControlChannel() {
    for (auto& c : clients_)
        if (c.fd >= 0) ::close(c.fd);
    ::close(listener_);
    ::unlink(path_.c_str());
}

void ControlChannel::accept() {
    const int fd = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) return;
    ucred peer{};
    socklen_t size = sizeof peer;
    // The kernel supplies these credentials, so the client cannot choose them.
    if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &size) != 0 || peer.uid != ::geteuid()) {
        ::close(fd);  // another user's program does not drive this game
        return;
    }
    timeval timeout{kSendTimeoutSeconds, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &timeout, sizeof timeout);
    clients_.push_back(Client{fd, {}, 0});
}

// Takes in what has arrived, without waiting for more. False means that the client has to be
// dropped; the caller then closes its descriptor.
bool ControlChannel::receive(Client& client) {
    char buffer[16 * 1024];
    for (;;) {
        const ssize_t n = ::recv(client.fd, buffer, sizeof buffer, MSG_DONTWAIT);
        if (n == 0) {  // the last line may lack its break
            // End of input is not a failure: the lines already received are still run, and a
            // client that closed only its sending side can still read the answers.
            client.hungUp = true;
            if (!client.pending.empty() && client.pending.back() != '\n') client.pending += '\n';
            return true;
        }
        if (n < 0) return errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR;
        client.pending.append(buffer, static_cast<std::size_t>(n));
        const std::size_t lastBreak = client.pending.rfind('\n');
        // Counts the bytes after the last line break: "ab\ncde" has its break at 2 and a size of
        // 6, which leaves 3.
        const std::size_t unbroken = lastBreak == std::string::npos ? client.pending.size()
                                                                     : client.pending.size() - lastBreak - 1;
        if (unbroken > kLongestLine) return refuseLongLine(client);
    }
}

bool ControlChannel::refuseLongLine(Client& client) {
    send(client, header(false, "a line longer than " + std::to_string(kLongestLine) + " bytes") + "\n");
    return false;
}

// Loops because the socket may take only part of a reply. On failure it closes the client and sets
// fd to -1 itself, so callers may ignore the result.
bool ControlChannel::send(Client& client, const std::string& reply) {
    std::size_t sent = 0;
    while (client.fd >= 0 && sent < reply.size()) {
        // Without MSG_NOSIGNAL, writing to a client that has gone would end the game with SIGPIPE.
        const ssize_t n = ::send(client.fd, reply.data() + sent, reply.size() - sent, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            ::close(client.fd);  // gone, or not reading: the game goes on without it
            client.fd = -1;
            return false;
        }
        sent += static_cast<std::size_t>(n);
    }
    return client.fd >= 0;
}

// Each line is counted and answered once, blank and faulty ones too, so a client can match replies
// to lines. Only the end of the run gives false; a failed command does not.
bool ControlChannel::answer(Client& client, const std::string& line, ScriptRunner& runner) {
    const int lineNo = ++client.lines;
    auto parsed = playscript::parse(line, playscript::Source::Channel);
    if (!parsed.ok) {
        // The parser counts the one line it saw; the connection counts them all.
        const std::string why = parsed.error.substr(parsed.error.find(": ") + 2);
        send(client, header(false, "line " + std::to_string(lineNo) + ": " + why) + "\n");
        return true;
    }
    if (parsed.commands.empty()) {  // a blank line or a comment
        send(client, header(true, {}) + "\n");
        return true;
    }
    playscript::Command command = parsed.commands.front();
    command.line = lineNo;
    if (command.op == playscript::Op::Dump && command.text.empty()) {
        std::string reply = header(true, {});
        reply.pop_back();  // the closing brace: the scene goes inside
        reply += ",\"scene\":" + TreeDump::toJson(engine::Director::getInstance()->getRunningScene(), -1) + "}\n";
        send(client, reply);
        return true;
    }
    const bool ok = runner.run({command});
    send(client, header(ok, runner.error()) + "\n");
    return command.op != playscript::Op::Quit && !runner.ended();
}

// With wait set, blocks until at least one line has been answered, then takes whatever else is
// ready and returns. Without it, poll does not block. False means that the run has ended, and
// later calls give false as well.
bool ControlChannel::serve(ScriptRunner& runner, bool wait) {
    if (ended_) return false;
    bool answered = false;
    for (;;) {
        std::vector<pollfd> fds{{listener_, POLLIN, 0}};
        for (const auto& c : clients_) fds.push_back({c.fd, static_cast<short>(c.hungUp ? 0 : POLLIN), 0});
        const int n = ::poll(fds.data(), fds.size(), wait && !answered ? -1 : 0);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return true;  // nothing more has come
        // Entry i belongs to clients_[i - 1], because the listener comes first. Clients are
        // removed and added only at the end of the round, so the positions agree until then.
        for (std::size_t i = 1; i < fds.size(); ++i)
            if ((fds[i].revents & (POLLIN | POLLHUP | POLLERR)) && !receive(clients_[i - 1])) {
                ::close(clients_[i - 1].fd);
                clients_[i - 1].fd = -1;
            }
        // Whole lines in arrival order per client; a client's later lines
        // wait for the answers to its earlier ones.
        for (auto& c : clients_) {
            std::size_t end;
            while (c.fd >= 0 && (end = c.pending.find('\n')) != std::string::npos) {
                // receive() measures only the part without a break, so a long line that arrived
                // together with its break is caught here.
                if (end > kLongestLine) {
                    refuseLongLine(c);
                    ::close(c.fd);
                    c.fd = -1;
                    break;
                }
                std::string line = c.pending.substr(0, end);
                c.pending.erase(0, end + 1);
                // Accepts lines that end in CR LF.
                if (!line.empty() && line.back() == '\r') line.pop_back();
                answered = true;
                if (!answer(c, line, runner)) {
                    ended_ = true;
                    return false;
                }
            }
        }
        // Clients that hung up are closed only now, after their remaining lines have been
        // answered.
        std::erase_if(clients_, [](const Client& c) {
            if (c.hungUp && c.fd >= 0) ::close(c.fd);
            return c.fd < 0 || c.hungUp;
        });
        if (fds[0].revents & POLLIN) accept();
    }
}
