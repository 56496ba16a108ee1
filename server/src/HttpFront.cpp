/*
 * Runs an HTTP/1.1 server on one listening socket shared by several worker threads. A worker
 * accepts a client, keeps it in its own epoll set and map until it closes, feeds its bytes to the
 * parser and passes a complete request to the handler with a callback. The callback queues the
 * reply, locally or in the worker's mailbox, and the worker writes it, so a connection's state
 * stays on one thread. Counters, the per-address table and the warning time are shared through
 * atomics or mutexes. start opens the socket before the threads run; stop ends accepting, waits
 * for replies, then joins the threads.
 */
#include "HttpFront.h"

#include <arpa/inet.h>
#include <malloc.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>
#include <mutex>
#include <string_view>
#include <thread>
#include <unordered_map>
#include <unordered_set>

#include "RequestParser.h"

namespace qbserver {
namespace {

using Clock = std::chrono::steady_clock;
// Epoll events carry one 64-bit tag. These two values are reserved, and connection ids, which fill
// the same field, start above them at 2.
constexpr std::uint64_t kListenTag = 0, kWakeTag = 1;
constexpr std::size_t kReadSize = 16 * 1024;
constexpr auto kSweepEvery = std::chrono::milliseconds(100);
// After an error answer the connection reads (and drops) what the client
// still sends for a moment before it closes, so that the client reads the
// answer instead of a reset.
constexpr auto kLingerTime = std::chrono::seconds(1);
constexpr std::size_t kLingerBytes = 64 * 1024;
constexpr auto kWarnEvery = std::chrono::seconds(10);
constexpr int kTrimAfterClosed = 256;

// The handler may set a status that is not listed here; the line then says "Unknown" and the
// number alone carries the meaning.
const char* reasonPhrase(int status) {
    switch (status) {
        case 100: return "Continue";
        case 200: return "OK";
        case 400: return "Bad Request";
        case 404: return "Not Found";
        case 413: return "Content Too Large";
        case 417: return "Expectation Failed";
        case 431: return "Request Header Fields Too Large";
        case 500: return "Internal Server Error";
        case 501: return "Not Implemented";
        case 503: return "Service Unavailable";
        case 505: return "HTTP Version Not Supported";
        default: return "Unknown";
    }
}

// "Date: ..." for this second, made once a second per thread.
const std::string& dateHeader() {
    // Thread-local, so no lock is needed. The returned reference stays good until the next call on
    // the same thread, which may rewrite the line.
    thread_local std::time_t second = 0;
    thread_local std::string line;
    const std::time_t now = std::time(nullptr);
    if (now != second) {
        second = now;
        std::tm tm{};
        gmtime_r(&now, &tm);
        char buf[64];
        std::strftime(buf, sizeof buf, "Date: %a, %d %b %Y %H:%M:%S GMT\r\n", &tm);
        line = buf;
    }
    return line;
}

// A numeric address in its plain text form (an IPv4 address mapped into
// IPv6 as IPv4), or empty when the text is not one.
std::string numericAddress(const sockaddr* a) {
    char text[INET6_ADDRSTRLEN] = "";
    if (a->sa_family == AF_INET) {
        inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in*>(a)->sin_addr, text, sizeof text);
    } else if (a->sa_family == AF_INET6) {
        const in6_addr& v6 = reinterpret_cast<const sockaddr_in6*>(a)->sin6_addr;
        // In a mapped address the last four of the sixteen bytes, 12 to 15, are the IPv4 address.
        // Printing them as IPv4 gives a client the same text whether it came over an IPv4 or a
        // dual-stack socket.
        if (IN6_IS_ADDR_V4MAPPED(&v6)) inet_ntop(AF_INET, &v6.s6_addr[12], text, sizeof text);
        else inet_ntop(AF_INET6, &v6, text, sizeof text);
    }
    return text;
}

// Parses and prints again, so that different spellings of one address become the same string; the
// trusted set and the peer names are compared as strings. Text that is not exactly one address,
// such as a list or an address with a port, gives an empty result.
std::string normalizedAddress(const std::string& text) {
    sockaddr_storage a{};
    if (inet_pton(AF_INET, text.c_str(), &reinterpret_cast<sockaddr_in*>(&a)->sin_addr) == 1) {
        a.ss_family = AF_INET;
    } else if (inet_pton(AF_INET6, text.c_str(), &reinterpret_cast<sockaddr_in6*>(&a)->sin6_addr) == 1) {
        a.ss_family = AF_INET6;
    } else {
        return {};
    }
    return numericAddress(reinterpret_cast<sockaddr*>(&a));
}

// One client. The stage goes from Reading to Waiting in dispatch, to Writing in respond, and when
// the answer is out back to Reading, or to Draining after an error. One request is handled at a
// time, which keeps answers in request order.
struct Connection {
    enum class Stage { Reading, Waiting, Writing, Draining };
    explicit Connection(const ParserLimits& limits) : parser(limits) {}
    int fd = -1;
    std::uint64_t id = 0;
    std::string peer;
    bool trusted = false;   // a trusted proxy: its forwarded address is the client's
    bool counted = false;   // held against its address's cap
    RequestParser parser;
    std::string pending;    // bytes after a complete request (the next one's)
    std::string out;        // the answer, while the socket takes it in pieces
    std::size_t outSent = 0;
    Stage stage = Stage::Reading;
    // Epoll is edge-triggered here: bytes that arrive while an answer is being made are announced
    // once and not again. This flag remembers them until the connection reads again.
    bool mayHaveInput = true;  // the socket may hold bytes not yet read
    bool closeAfter = false;
    bool lingerAfter = false;  // an error answer: drain, then close
    bool head = false;         // a HEAD request: no body in the answer
    bool continued = false;    // "100 Continue" sent for this request
    // Marks the connection for removal. Code deep in a read or write sets this instead of erasing,
    // because its callers still hold the reference; finish does the erasing.
    bool closing = false;
    std::size_t drained = 0;
    Clock::time_point since;   // start of the request, of the idle time or of the lingering
};

// Answers posted from other threads, and the event that wakes the worker.
// Owned by the answers as much as by the worker, so that a late answer
// never writes to a closed descriptor.
struct Mailbox {
    std::mutex mutex;
    std::vector<std::pair<std::uint64_t, HttpReply>> answers;
    bool closed = false;
    int wakeFd = -1;
    ~Mailbox() {
        if (wakeFd >= 0) ::close(wakeFd);
    }
    void wake() const {
        const std::uint64_t one = 1;
        [[maybe_unused]] ssize_t n = ::write(wakeFd, &one, sizeof one);
    }
};

} // namespace

struct HttpFront::Impl {
    class Worker;

    HttpLimits limits;
    ParserLimits parserLimits;
    Handler handler;
    Refused refused;
    Warn warn;
    int listenFd = -1;
    int boundPort = 0;
    std::vector<std::unique_ptr<Worker>> workers;
    std::atomic<int> open{0};
    std::atomic<int> inFlight{0};
    std::atomic<bool> accepting{false};
    // Ids are not reused, unlike descriptors, so a late answer or a stale event for a closed
    // connection finds nothing instead of hitting a newer client.
    std::atomic<std::uint64_t> nextId{2};
    std::unordered_set<std::string> trusted;

    std::mutex addressMutex;
    std::unordered_map<std::string, int> perAddress;

    std::mutex warnMutex;
    Clock::time_point lastWarn{};

    // Connections closed since the heap was last trimmed: when many close
    // (a crowd leaving), their memory is handed back to the system, which
    // the allocator would otherwise keep for later.
    std::atomic<int> closedSinceTrim{0};
    std::atomic<long long> lastTrimMs{0};
    void trimAfterManyClosed() {
#ifdef __GLIBC__
        if (closedSinceTrim.load(std::memory_order_relaxed) < kTrimAfterClosed) return;
        const long long now =
            std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now().time_since_epoch()).count();
        // Several workers may get here in the same sweep. The exchange lets one of them through,
        // and the next trim has to wait at least 2000 ms.
        long long last = lastTrimMs.load();
        if (now - last < 2000 || !lastTrimMs.compare_exchange_strong(last, now)) return;
        closedSinceTrim = 0;
        ::malloc_trim(0);
#endif
    }

    // Called only when the cap is above zero. With a cap of 2, the first two calls for an address
    // raise its count to 1 and 2 and succeed, and the third fails and changes nothing. A success
    // must be paired with one giveAddress.
    bool takeAddress(const std::string& a) {
        std::lock_guard<std::mutex> lock(addressMutex);
        int& n = perAddress[a];
        if (n >= limits.maxConnectionsPerAddress) return false;
        ++n;
        return true;
    }
    void giveAddress(const std::string& a) {
        std::lock_guard<std::mutex> lock(addressMutex);
        auto it = perAddress.find(a);
        // An entry goes away with its last connection, so the table does not grow with the number
        // of addresses ever seen.
        if (it != perAddress.end() && --it->second <= 0) perAddress.erase(it);
    }
    void warnSometimes(const std::string& line) {
        if (!warn) return;
        {
            // The lock covers only the time check, and the callback runs outside it. Lines that
            // come within ten seconds of the last one are dropped, not kept for later.
            std::lock_guard<std::mutex> lock(warnMutex);
            const auto now = Clock::now();
            if (lastWarn != Clock::time_point{} && now - lastWarn < kWarnEvery) return;
            lastWarn = now;
        }
        warn(line);
    }
};

// One thread and its epoll set, serving the connections it accepted.
class HttpFront::Impl::Worker {
public:
    explicit Worker(Impl& front) : front_(front), mailbox_(std::make_shared<Mailbox>()), buffer_(kReadSize) {}
    ~Worker() {
        if (epollFd_ >= 0) ::close(epollFd_);
    }

    // Runs on the starting thread before the worker's own thread exists. On failure the
    // descriptors already made are closed by the destructors of the worker and the mailbox.
    bool init(std::string* error) {
        epollFd_ = ::epoll_create1(EPOLL_CLOEXEC);
        mailbox_->wakeFd = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
        epoll_event wake{};
        wake.events = EPOLLIN;
        wake.data.u64 = kWakeTag;
        if (epollFd_ < 0 || mailbox_->wakeFd < 0 || ::epoll_ctl(epollFd_, EPOLL_CTL_ADD, mailbox_->wakeFd, &wake) != 0) {
            if (error) *error = std::string("cannot set up the HTTP threads: ") + std::strerror(errno);
            return false;
        }
        addListen();
        return true;
    }
    void startThread() { thread_ = std::thread([this] { run(); }); }
    void stopListening() {
        stopListening_ = true;
        mailbox_->wake();
    }
    bool listenRemoved() const { return !listening_.load(); }
    // Must not be called from the worker's own thread, so not from inside the handler, since a
    // thread cannot join itself. The mailbox closes after the join, so that answers posted before
    // the worker's last takeMail can still go out.
    void stop() {
        stopping_ = true;
        mailbox_->wake();
        if (thread_.joinable()) thread_.join();
        std::lock_guard<std::mutex> lock(mailbox_->mutex);
        mailbox_->closed = true;
    }

private:
    void run();
    void addListen();
    void removeListen();
    void acceptSome();
    void onEvent(Connection& c, std::uint32_t events);
    void readSome(Connection& c);
    void feed(Connection& c, std::string_view data);
    void dispatch(Connection& c);
    void refuse(Connection& c);
    void respond(Connection& c, const HttpReply& reply);
    void flush(Connection& c);
    void takeMail();
    void deliver(std::uint64_t id, HttpReply reply);
    void runReady();
    void sweep();
    void destroy(Connection& c);
    // Queued work refers to connections by id and looks them up here, because a connection may be
    // destroyed between queueing and use.
    Connection* find(std::uint64_t id) {
        auto it = connections_.find(id);
        return it == connections_.end() ? nullptr : it->second.get();
    }
    // Has to be the last use of c in the caller, as the reference may dangle afterwards.
    void finish(Connection& c) {
        if (c.closing) destroy(c);
    }

    Impl& front_;
    std::shared_ptr<Mailbox> mailbox_;
    // One read buffer for all connections of this worker. feed has to consume or copy the bytes
    // before it returns, because the next recv overwrites them.
    std::vector<char> buffer_;
    int epollFd_ = -1;
    // Changed by addListen and removeListen, and read by stopAccepting on another thread to learn
    // when the worker has let go of the listening socket.
    std::atomic<bool> listening_{false};
    std::atomic<bool> stopListening_{false}, stopping_{false};
    std::unordered_map<std::uint64_t, std::unique_ptr<Connection>> connections_;
    // Answers given on this thread, and connections with bytes to read
    // again once their answer is out.
    std::vector<std::pair<std::uint64_t, HttpReply>> local_;
    std::vector<std::uint64_t> ready_;
    std::thread thread_;
    static thread_local Worker* current_;
};

thread_local HttpFront::Impl::Worker* HttpFront::Impl::Worker::current_ = nullptr;

void HttpFront::Impl::Worker::addListen() {
    // Calling this again while registered does nothing, so sweep and destroy may call it freely.
    // Once stopListening_ is set the socket is not added again.
    if (listening_ || stopListening_ || front_.listenFd < 0) return;
    epoll_event ev{};
    // EPOLLEXCLUSIVE keeps one new client from waking every worker. Without EPOLLET the event
    // repeats as long as clients wait, so acceptSome may leave some in the queue.
    ev.events = EPOLLIN | EPOLLEXCLUSIVE;
    ev.data.u64 = kListenTag;
    if (::epoll_ctl(epollFd_, EPOLL_CTL_ADD, front_.listenFd, &ev) == 0) listening_ = true;
}

void HttpFront::Impl::Worker::removeListen() {
    if (!listening_) return;
    ::epoll_ctl(epollFd_, EPOLL_CTL_DEL, front_.listenFd, nullptr);
    listening_ = false;
}

void HttpFront::Impl::Worker::run() {
    current_ = this;
    epoll_event events[256];
    auto nextSweep = Clock::now() + kSweepEvery;
    while (!stopping_) {
        const auto wait = std::chrono::duration_cast<std::chrono::milliseconds>(nextSweep - Clock::now()).count();
        // A negative timeout would make epoll_wait block without limit, so an overdue sweep is
        // clamped to 0. When a signal interrupts the wait, n is -1 and the event loop is skipped.
        const int n = ::epoll_wait(epollFd_, events, 256, static_cast<int>(std::max<long long>(0, wait)));
        for (int i = 0; i < n; ++i) {
            const std::uint64_t tag = events[i].data.u64;
            if (tag == kListenTag) {
                acceptSome();
            } else if (tag == kWakeTag) {
                std::uint64_t count;
                // The event is emptied before the mail is taken. The other way round, an answer
                // posted between the two steps would have its wake-up swallowed and would lie in
                // the box while the worker sleeps.
                while (::read(mailbox_->wakeFd, &count, sizeof count) > 0) {
                }
                takeMail();
            } else if (Connection* c = find(tag)) {
                onEvent(*c, events[i].events);
                finish(*c);
            }
            // Runs after each event, so that an answer the handler gave at once goes out before
            // the next client's event is looked at.
            runReady();
        }
        if (stopListening_) removeListen();
        if (Clock::now() >= nextSweep) {
            sweep();
            nextSweep = Clock::now() + kSweepEvery;
        }
    }
    // Stopping: what the sockets take of the answers goes out, then every
    // connection closes.
    takeMail();
    runReady();
    // Closes by hand instead of through destroy, which would erase from the map while this loop
    // walks it. The counts that destroy would give back are given back here.
    for (auto& [id, c] : connections_) {
        if (!c->out.empty()) flush(*c);
        ::close(c->fd);
        --front_.open;
        if (c->counted) front_.giveAddress(c->peer);
    }
    connections_.clear();
    removeListen();
    current_ = nullptr;
}

void HttpFront::Impl::Worker::acceptSome() {
    // At most 64 clients in one turn, so that a rush of new ones does not hold up the connections
    // already being served.
    for (int i = 0; i < 64; ++i) {
        if (!front_.accepting || front_.open.load() >= front_.limits.maxConnections) {
            // Further clients wait in the listen queue until one closes.
            removeListen();
            return;
        }
        sockaddr_storage addr{};
        socklen_t len = sizeof addr;
        const int fd = ::accept4(front_.listenFd, reinterpret_cast<sockaddr*>(&addr), &len, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd < 0) {
            if (errno == EINTR || errno == ECONNABORTED) continue;
            if (errno == EMFILE || errno == ENFILE) {
                front_.warnSometimes("no file descriptor left for a new connection (" + std::to_string(front_.open.load()) +
                                     " open): raise the open-file limit or lower --max-connections");
                // Left registered, the waiting client would keep the event ready and the loop
                // would spin without being able to accept it.
                removeListen();  // tried again at the next sweep
            }
            return;
        }
        auto c = std::make_unique<Connection>(front_.parserLimits);
        c->fd = fd;
        c->peer = numericAddress(reinterpret_cast<sockaddr*>(&addr));
        c->trusted = front_.trusted.count(c->peer) > 0;
        if (!c->trusted && front_.limits.maxConnectionsPerAddress > 0) {
            if (!front_.takeAddress(c->peer)) {
                ::close(fd);
                front_.warnSometimes(c->peer + " holds " + std::to_string(front_.limits.maxConnectionsPerAddress) +
                                     " connections, as many as one address may: its further ones are closed");
                continue;
            }
            c->counted = true;
        }
        // The check at the top reserves nothing, so the count is tested again as it is raised.
        // With a limit of 100 and 99 open, two workers can both pass the first check; here one
        // sees 99 and stays, the other sees 100, undoes its counts and closes.
        if (front_.open.fetch_add(1) >= front_.limits.maxConnections) {
            --front_.open;
            if (c->counted) front_.giveAddress(c->peer);
            ::close(fd);
            removeListen();
            return;
        }
        const int one = 1;
        ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        c->id = front_.nextId++;
        c->since = Clock::now();
        epoll_event ev{};
        // EPOLLOUT is registered from the start, which saves a call to change the events for each
        // answer that does not fit. Adding the socket also reports what is ready already, so bytes
        // that came before this are not missed.
        ev.events = EPOLLIN | EPOLLOUT | EPOLLRDHUP | EPOLLET;
        ev.data.u64 = c->id;
        if (::epoll_ctl(epollFd_, EPOLL_CTL_ADD, fd, &ev) != 0) {
            // c is not in the map yet: destroy closes the socket and gives back the counts, its
            // erase finds nothing, and the unique_ptr frees the object.
            destroy(*c);
            continue;
        }
        connections_.emplace(c->id, std::move(c));
    }
}

void HttpFront::Impl::Worker::onEvent(Connection& c, std::uint32_t events) {
    // Writing comes first: if this finishes the answer, the connection is back in Reading or
    // Draining and the input part below can read in the same event.
    if ((events & EPOLLOUT) && c.stage == Connection::Stage::Writing) flush(c);
    if (c.closing) return;
    if (events & (EPOLLIN | EPOLLRDHUP | EPOLLHUP | EPOLLERR)) {
        // A client that only shut down its sending side (EPOLLRDHUP) still gets the answer in
        // progress. The flag then leads to a read after the answer, which returns 0 and closes the
        // connection.
        c.mayHaveInput = true;
        if (c.stage == Connection::Stage::Reading || c.stage == Connection::Stage::Draining) readSome(c);
        else if (events & (EPOLLHUP | EPOLLERR)) c.closing = true;  // the client is gone; its answer will find nobody
    }
}

void HttpFront::Impl::Worker::readSome(Connection& c) {
    char* buf = buffer_.data();
    while (!c.closing && (c.stage == Connection::Stage::Reading || c.stage == Connection::Stage::Draining)) {
        const ssize_t n = ::recv(c.fd, buf, kReadSize, 0);
        if (n > 0) {
            // A full buffer may mean that more is waiting, and with edge-triggered events nobody
            // will say so again, hence another recv.
            const bool more = static_cast<std::size_t>(n) == kReadSize;
            if (c.stage == Connection::Stage::Draining) {
                c.drained += static_cast<std::size_t>(n);
                // The limit is 65536 bytes: four full reads of 16384 reach it without passing it,
                // and the next byte closes the connection.
                if (c.drained > kLingerBytes) c.closing = true;
            } else {
                feed(c, std::string_view(buf, static_cast<std::size_t>(n)));
            }
            if (!more) {
                // The socket was empty after this read; new bytes bring an event.
                c.mayHaveInput = false;
                return;
            }
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            c.mayHaveInput = false;
            return;
        }
        c.closing = true;  // closed by the client (a request cut short has nobody to answer), or failed
    }
}

// Called with new bytes from the socket, or with none from runReady to go on with what is pending.
// New bytes are appended behind the pending ones, so the parser sees the stream in order.
void HttpFront::Impl::Worker::feed(Connection& c, std::string_view data) {
    std::string_view in = data;
    if (!c.pending.empty()) {
        c.pending.append(data);
        in = c.pending;
    }
    // dispatch moves the stage to Waiting and so ends the loop after one request. If a single read
    // brings two requests, the second stays in pending until the first answer is out.
    while (!c.closing && c.stage == Connection::Stage::Reading && !in.empty()) {
        const bool started = c.parser.started();
        in.remove_prefix(c.parser.feed(in));
        // The request's time starts with its first bytes, not with the idle time before them.
        if (!started && c.parser.started()) c.since = Clock::now();
        if (c.parser.state() == RequestParser::State::Failed) {
            in = {};
            refuse(c);
            break;
        }
        if (c.parser.headDone() && c.parser.request().wantsContinue && !c.continued) {
            // A long body comes in over many calls; the flag keeps the interim answer to one per
            // request.
            c.continued = true;
            static constexpr std::string_view kContinue = "HTTP/1.1 100 Continue\r\n\r\n";
            [[maybe_unused]] ssize_t n = ::send(c.fd, kContinue.data(), kContinue.size(), MSG_NOSIGNAL);
        }
        if (c.parser.state() == RequestParser::State::Complete) dispatch(c);
    }
    // What is left is the next request's (several sent at once).
    std::string rest(in);
    c.pending.swap(rest);
}

void HttpFront::Impl::Worker::dispatch(Connection& c) {
    ParsedRequest p = c.parser.takeRequest();
    // The parser must be ready for the next request before any later bytes are fed to it.
    c.parser.reset();
    c.continued = false;
    c.closeAfter = p.close;
    c.head = p.method == "HEAD";
    HttpRequest request{std::move(p.method), std::move(p.path), std::move(p.body), c.peer};
    if (c.trusted) {
        // The forwarded address counts only when the peer is a trusted proxy, the real-IP value
        // before the forwarded-for one. If it does not parse, the peer's own address stays.
        std::string forwarded = normalizedAddress(!p.realIp.empty() ? p.realIp : p.forwardedFor);
        if (!forwarded.empty()) request.client = std::move(forwarded);
    }
    c.stage = Connection::Stage::Waiting;
    ++front_.inFlight;
    // self is only compared on foreign threads; it is dereferenced when the calling thread is that
    // worker, which is then alive. The shared mailbox keeps itself alive for answers that outlast
    // the worker.
    auto answer = [box = mailbox_, self = this, id = c.id](HttpReply reply) {
        if (current_ == self) {
            self->local_.emplace_back(id, std::move(reply));
            return;
        }
        bool wake;
        {
            std::lock_guard<std::mutex> lock(box->mutex);
            if (box->closed) return;
            // Only the answer that finds the box empty wakes the worker. If three are posted
            // before the worker looks, there is one write, and takeMail collects all three.
            wake = box->answers.empty();
            box->answers.emplace_back(id, std::move(reply));
        }
        if (wake) box->wake();
    };
    front_.handler(std::move(request), std::move(answer));
}

void HttpFront::Impl::Worker::refuse(Connection& c) {
    const ParsedRequest& p = c.parser.request();
    HttpReply reply;
    reply.status = c.parser.errorStatus();
    // An error answer has no body, so it is sent without a Content-Type and with "Content-Length:
    // 0".
    reply.contentType.clear();
    if (front_.refused) front_.refused(HttpRequest{p.method, p.path, {}, c.peer}, reply.status, c.parser.errorReason());
    // After a parse error it is unknown where the next request would begin, so the connection
    // cannot be reused.
    c.closeAfter = true;
    c.lingerAfter = true;
    c.head = false;
    respond(c, reply);
}

void HttpFront::Impl::Worker::respond(Connection& c, const HttpReply& reply) {
    const std::string& date = dateHeader();
    std::string& out = c.out;
    out.clear();
    out.reserve(128 + date.size() + reply.contentType.size() + reply.body.size());
    out += "HTTP/1.1 ";
    out += std::to_string(reply.status);
    out += ' ';
    out += reasonPhrase(reply.status);
    out += "\r\n";
    out += date;
    if (!reply.contentType.empty()) {
        out += "Content-Type: ";
        out += reply.contentType;
        out += "\r\n";
    }
    out += "Content-Length: ";
    // The length is that of the full body even for a HEAD request: a body of 120 bytes gives
    // "Content-Length: 120" with nothing after the headers.
    out += std::to_string(reply.body.size());
    out += "\r\n";
    if (c.closeAfter) out += "Connection: close\r\n";
    out += "\r\n";
    if (!c.head) out += reply.body;
    c.outSent = 0;
    c.stage = Connection::Stage::Writing;
    // Tries to send at once. Most of the time spent waiting for EPOLLOUT is avoided when the
    // socket buffer has room.
    flush(c);
}

void HttpFront::Impl::Worker::flush(Connection& c) {
    // Must go on until all is sent or the socket is full, because the next EPOLLOUT comes only
    // after the socket has been full. MSG_NOSIGNAL turns a write to a closed connection into an
    // error instead of a SIGPIPE.
    while (c.outSent < c.out.size()) {
        const ssize_t n = ::send(c.fd, c.out.data() + c.outSent, c.out.size() - c.outSent, MSG_NOSIGNAL);
        if (n > 0) {
            c.outSent += static_cast<std::size_t>(n);
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            return;  // the rest when the socket takes more
        } else {
            c.closing = true;
            return;
        }
    }
    // The swap frees the memory, which clear would keep for as long as the connection idles.
    std::string().swap(c.out);
    c.outSent = 0;
    c.since = Clock::now();
    // While stopping, the connection takes no further request; run closes it shortly after.
    if (stopping_) return;
    if (c.lingerAfter) {
        ::shutdown(c.fd, SHUT_WR);
        c.stage = Connection::Stage::Draining;
        c.drained = 0;
        ready_.push_back(c.id);
    } else if (c.closeAfter) {
        c.closing = true;
    } else {
        c.stage = Connection::Stage::Reading;
        if (c.pending.capacity() > 256 && c.pending.empty()) std::string().swap(c.pending);
        // Neither pending bytes nor input seen during the answer will bring a new event, so the
        // connection is queued for runReady.
        if (!c.pending.empty() || c.mayHaveInput) ready_.push_back(c.id);
    }
}

void HttpFront::Impl::Worker::takeMail() {
    std::vector<std::pair<std::uint64_t, HttpReply>> mail;
    {
        std::lock_guard<std::mutex> lock(mailbox_->mutex);
        // Swapping keeps the lock short, and posting threads do not wait while the answers are
        // written.
        mail.swap(mailbox_->answers);
    }
    for (auto& [id, reply] : mail) deliver(id, std::move(reply));
}

void HttpFront::Impl::Worker::deliver(std::uint64_t id, HttpReply reply) {
    // Counted down before the lookup, so that an answer for a connection already closed does not
    // keep stop waiting.
    --front_.inFlight;
    Connection* c = find(id);
    if (!c || c->closing || c->stage != Connection::Stage::Waiting) return;  // closed meanwhile
    respond(*c, reply);
    finish(*c);
}

// Answers given on this thread, then connections whose next request (or
// more of it) waits: in a loop rather than from inside an answer, so that
// many requests sent at once never nest.
void HttpFront::Impl::Worker::runReady() {
    while (!local_.empty() || !ready_.empty()) {
        std::vector<std::pair<std::uint64_t, HttpReply>> answers;
        // Both lists are swapped out before the walk, as delivering and feeding can add to them;
        // the outer loop picks up the additions.
        answers.swap(local_);
        for (auto& [id, reply] : answers) deliver(id, std::move(reply));
        std::vector<std::uint64_t> ids;
        ids.swap(ready_);
        for (std::uint64_t id : ids) {
            Connection* c = find(id);
            if (!c || c->closing) continue;
            // Pending bytes are older than those in the socket and go first. If they complete a
            // request, the stage is Waiting and the socket is left unread for now.
            if (c->stage == Connection::Stage::Reading && !c->pending.empty()) feed(*c, {});
            if ((c->stage == Connection::Stage::Reading || c->stage == Connection::Stage::Draining) && c->mayHaveInput)
                readSome(*c);
            finish(*c);
        }
    }
}

void HttpFront::Impl::Worker::sweep() {
    const auto now = Clock::now();
    // Nearly full: connections idle for a second (kept alive after a request,
    // or opened and never used) give their place.
    const bool crowded = front_.open.load() >= front_.limits.maxConnections - front_.limits.maxConnections / 10;
    const auto requestTime = std::chrono::seconds(front_.limits.requestSeconds);
    const auto idleTime = std::chrono::seconds(crowded ? std::min(1, front_.limits.idleSeconds) : front_.limits.idleSeconds);
    std::vector<Connection*> expired;
    for (auto& [id, c] : connections_) {
        // The request limit runs from the request's first bytes until its answer is sent, so the
        // handler's time counts too.
        Clock::duration limit = requestTime;
        if (c->stage == Connection::Stage::Draining) limit = kLingerTime;
        else if (c->stage == Connection::Stage::Reading && !c->parser.started()) limit = idleTime;
        if (now - c->since > limit) expired.push_back(c.get());
    }
    // Destroyed in a second pass, since destroy erases from the map the loop above walks.
    for (Connection* c : expired) destroy(*c);
    front_.trimAfterManyClosed();
    if (front_.accepting && front_.open.load() < front_.limits.maxConnections) addListen();
}

void HttpFront::Impl::Worker::destroy(Connection& c) {
    ::close(c.fd);
    --front_.open;
    front_.closedSinceTrim.fetch_add(1, std::memory_order_relaxed);
    if (c.counted) front_.giveAddress(c.peer);
    // Copied first, because erase frees the object that c.id lives in.
    const std::uint64_t id = c.id;
    connections_.erase(id);  // c is gone from here on
    // This closing may have made the room that a full server was waiting for, so accepting resumes
    // without waiting for the sweep.
    if (!listening_ && front_.accepting && front_.open.load() < front_.limits.maxConnections) addListen();
}

HttpFront::HttpFront() : impl_(std::make_unique<Impl>()) {}
HttpFront::~HttpFront() { stop(std::chrono::milliseconds(0)); }

// Does nothing and returns true when already listening. The settings are written before a worker
// thread exists, and the workers then read them without a lock.
bool HttpFront::start(const std::string& host, int port, const HttpLimits& limits, Handler handler, Refused refused,
                      Warn warn, std::string* error) {
    Impl& m = *impl_;
    if (m.listenFd >= 0) return true;
    m.limits = limits;
    m.limits.maxConnections = std::max(1, limits.maxConnections);
    m.parserLimits = ParserLimits{limits.maxBody, limits.maxHead, limits.maxHeaders};
    m.handler = std::move(handler);
    m.refused = std::move(refused);
    m.warn = std::move(warn);
    m.trusted.clear();
    for (const auto& a : limits.trustedProxies) {
        const std::string n = normalizedAddress(a);
        if (!n.empty()) m.trusted.insert(n);
    }

    sockaddr_storage addr{};
    socklen_t addrLen = 0;
    auto* v4 = reinterpret_cast<sockaddr_in*>(&addr);
    auto* v6 = reinterpret_cast<sockaddr_in6*>(&addr);
    if (inet_pton(AF_INET, host.c_str(), &v4->sin_addr) == 1) {
        v4->sin_family = AF_INET;
        v4->sin_port = htons(static_cast<uint16_t>(port));
        addrLen = sizeof *v4;
    } else if (inet_pton(AF_INET6, host.c_str(), &v6->sin6_addr) == 1) {
        v6->sin6_family = AF_INET6;
        v6->sin6_port = htons(static_cast<uint16_t>(port));
        addrLen = sizeof *v6;
    } else {
        if (error) *error = "not a numeric address: " + host;
        return false;
    }
    const int fd = ::socket(addr.ss_family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    const int one = 1;
    if (fd >= 0) ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&addr), addrLen) != 0 || ::listen(fd, SOMAXCONN) != 0) {
        // The message is built before close, which could change errno.
        if (error) *error = "cannot listen on " + host + ":" + std::to_string(port) + ": " + std::strerror(errno);
        if (fd >= 0) ::close(fd);
        return false;
    }
    // With port 0 the system picks a free port; asking the socket gives the real one for port().
    socklen_t len = sizeof addr;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
    m.boundPort = ntohs(addr.ss_family == AF_INET ? v4->sin_port : v6->sin6_port);
    m.listenFd = fd;
    m.accepting = true;
    for (int i = 0; i < std::max(1, limits.threads); ++i) {
        auto w = std::make_unique<Impl::Worker>(m);
        if (!w->init(error)) {
            m.workers.clear();
            ::close(m.listenFd);
            m.listenFd = -1;
            return false;
        }
        m.workers.push_back(std::move(w));
    }
    // Threads start only after all workers are set up, so a failure above can drop the workers
    // with no thread to end.
    for (auto& w : m.workers) w->startThread();
    return true;
}

int HttpFront::port() const { return impl_->boundPort; }
int HttpFront::openConnections() const { return impl_->open.load(); }

void HttpFront::stopAccepting() {
    Impl& m = *impl_;
    // The exchange lets only one caller go on to close the socket.
    if (m.listenFd < 0 || !m.accepting.exchange(false)) return;
    for (auto& w : m.workers) w->stopListening();
    // Workers let go of the socket in their own loops, and one may be busy in the handler. The two
    // seconds are shared by all of them.
    const auto until = Clock::now() + std::chrono::seconds(2);
    for (auto& w : m.workers)
        while (!w->listenRemoved() && Clock::now() < until) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ::close(m.listenFd);
    m.listenFd = -1;
}

void HttpFront::stop(std::chrono::milliseconds grace) {
    Impl& m = *impl_;
    if (m.workers.empty()) return;
    stopAccepting();
    // The workers still run during the grace time, so answers posted now are delivered as usual.
    // With a grace of 0, as from the destructor, there is no wait.
    const auto until = Clock::now() + grace;
    while (m.inFlight.load() > 0 && Clock::now() < until) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    for (auto& w : m.workers) w->stop();
    m.workers.clear();
    // Answers dropped by a closed mailbox never reach deliver and are not counted down, so the
    // count is reset for a later start.
    m.inFlight = 0;
}

} // namespace qbserver
