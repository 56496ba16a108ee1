/*
 * Runs an HTTP server on libmicrohttpd and passes each complete request to a handler that may
 * answer from another thread. The library's callbacks drive a small state machine per request:
 * headers are checked, the body is collected up to a cap, the connection is suspended, and the
 * answer resumes it to send the reply. A sweeper thread shuts down connections that exceed their
 * idle or request time. Stopping first ends accepting, then waits for requests in flight, then
 * bars late answers before the library is shut down.
 */
#include "HttpFront.h"

#include <arpa/inet.h>
#include <microhttpd.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <shared_mutex>
#include <strings.h>
#include <thread>
#include <unordered_set>

namespace qbserver {
namespace {

using Clock = std::chrono::steady_clock;

// One open connection, as the deadline sweeper sees it.
struct Tracked {
    int fd = -1;
    Clock::time_point since;  // start of the current request, or of the idle time
    bool inRequest = false;
};

// One request from its first line to its answer.
struct Exchange {
    enum class Stage { Headers, Body, Waiting, Answered } stage = Stage::Headers;
    HttpRequest request;
    MHD_Connection* connection = nullptr;
    // Set together with the inFlight count, so that completion takes back only what was counted; a
    // request refused early never was.
    bool dispatched = false;
    std::mutex mutex;  // the reply, written by the answering thread
    HttpReply reply;
};

struct HeaderCount {
    int all = 0, contentLength = 0, transferEncoding = 0;
};

// Called by the library once per header; returning MHD_YES continues the walk. Names are compared
// without regard to case, as HTTP requires, and repeats are counted because a plain lookup would
// show just one value.
MHD_Result countHeader(void* cls, MHD_ValueKind, const char* key, const char*) {
    auto* n = static_cast<HeaderCount*>(cls);
    ++n->all;
    if (strcasecmp(key, MHD_HTTP_HEADER_CONTENT_LENGTH) == 0) ++n->contentLength;
    if (strcasecmp(key, MHD_HTTP_HEADER_TRANSFER_ENCODING) == 0) ++n->transferEncoding;
    return MHD_YES;
}

// The library copies the body, since the reply may be a local variable of the caller. Destroying
// the response afterwards gives up only this function's reference; a queued response stays alive
// until it is sent. MHD_NO makes the library close the connection.
MHD_Result queue(MHD_Connection* c, const HttpReply& r) {
    MHD_Response* response =
        MHD_create_response_from_buffer(r.body.size(), const_cast<char*>(r.body.data()), MHD_RESPMEM_MUST_COPY);
    if (!response) return MHD_NO;
    MHD_add_response_header(response, MHD_HTTP_HEADER_CONTENT_TYPE, r.contentType.c_str());
    MHD_Result ok = MHD_queue_response(c, static_cast<unsigned>(r.status), response);
    MHD_destroy_response(response);
    return ok;
}

} // namespace

struct HttpFront::Impl {
    MHD_Daemon* daemon = nullptr;
    int boundPort = 0;
    int quiescedSocket = -1;
    HttpLimits limits;
    Handler handler;
    Log log;

    // Held shared by answers that resume a connection, exclusively by stop():
    // after it no answer touches the library's connections.
    std::shared_mutex stopMutex;
    bool stopped = false;
    // Requests handed to the handler and not yet completed by the library. It falls after the
    // reply is sent or the connection fails, not when the answer arrives, so stop() can wait for
    // the sending too.
    std::atomic<int> inFlight{0};

    std::mutex trackMutex;
    std::unordered_set<Tracked*> open;
    std::thread sweeper;
    std::condition_variable sweepWake;
    bool sweeping = false;

    // Looks at every open connection about ten times a second, holding trackMutex except while
    // waiting, so an entry cannot be freed during a pass. An early wake-up only causes an extra
    // pass.
    void sweep() {
        std::unique_lock<std::mutex> lock(trackMutex);
        while (sweeping) {
            sweepWake.wait_for(lock, std::chrono::milliseconds(100));
            const auto now = Clock::now();
            for (Tracked* t : open) {
                // The start time is not moved by arriving bytes, so a client that sends slowly
                // gains nothing: with requestSeconds at 10, a request begun at 0 s is cut off by
                // the first pass after 10 s, time spent in the handler included.
                auto limit = std::chrono::seconds(t->inRequest ? limits.requestSeconds : limits.idleSeconds);
                // Shutting the socket down (never closing it: the library
                // owns it) makes the library close the connection itself.
                if (now - t->since > limit) ::shutdown(t->fd, SHUT_RDWR);
            }
        }
    }

    // Refuses a request that the handler will never see, which is why it is logged here. The stage
    // is set first, so that further body data ends the connection.
    MHD_Result answerNow(MHD_Connection* c, Exchange& ex, int status) {
        ex.stage = Exchange::Stage::Answered;
        HttpReply r;
        r.status = status;
        if (log) log(ex.request, r);
        return queue(c, r);
    }

    // The library calls this several times per request: once with the headers, once for each piece
    // of body, once with no data at the end of the body, and again after a resume. The stage tells
    // these calls apart.
    MHD_Result access(MHD_Connection* c, const char* url, const char* method, const char* upload,
                      std::size_t* uploadSize, const std::shared_ptr<Exchange>& self) {
        Exchange& ex = *self;
        switch (ex.stage) {
            case Exchange::Stage::Headers: {
                ex.request.method = method;
                ex.request.path = url;
                ex.stage = Exchange::Stage::Body;
                HeaderCount n;
                MHD_get_connection_values(c, MHD_HEADER_KIND, countHeader, &n);
                if (n.all > limits.maxHeaders) return answerNow(c, ex, 431);
                // Two lengths, or a length beside a chunked body, could be
                // read one way here and another way by a proxy in front.
                if (n.contentLength > 1 || n.transferEncoding > 1 || (n.contentLength && n.transferEncoding))
                    return answerNow(c, ex, 400);
                // An announced length over the cap is refused before any body is read. Text such
                // as 12x leaves end at the x and gives 400; a number too large for the type
                // becomes its maximum and gives 413.
                if (const char* length = MHD_lookup_connection_value(c, MHD_HEADER_KIND, MHD_HTTP_HEADER_CONTENT_LENGTH)) {
                    char* end = nullptr;
                    unsigned long long v = std::strtoull(length, &end, 10);
                    if (end == length || *end != '\0') return answerNow(c, ex, 400);
                    if (v > limits.maxBody) return answerNow(c, ex, 413);
                }
                return MHD_YES;
            }
            case Exchange::Stage::Body:
                // With a cap of 100, pieces of 60 and 50 bytes keep the first and refuse the
                // second, since 110 exceeds the cap.
                if (*uploadSize > 0) {
                    // However the body comes (chunked too), no more than the cap is kept.
                    if (ex.request.body.size() + *uploadSize > limits.maxBody) {
                        *uploadSize = 0;
                        return answerNow(c, ex, 413);
                    }
                    // Setting the size to 0 below tells the library that the piece was used up;
                    // bytes left over would be offered again.
                    ex.request.body.append(upload, *uploadSize);
                    *uploadSize = 0;
                    return MHD_YES;
                }
                // No data in this stage means that the body is complete, or that there was none.
                return dispatch(c, self);
            // Reached once the answer has resumed the connection. The mutex pairs with the one the
            // answering thread held while storing the reply.
            case Exchange::Stage::Waiting: {
                ex.stage = Exchange::Stage::Answered;
                std::lock_guard<std::mutex> lock(ex.mutex);
                return queue(c, ex.reply);
            }
            case Exchange::Stage::Answered:
                // More of a refused body: the library would read and drop it
                // for as long as the client sends, so the connection ends.
                if (*uploadSize > 0) return MHD_NO;
                return MHD_YES;
        }
        return MHD_NO;
    }

    // The handler may answer at once or later from another thread; the
    // connection waits suspended either way and is resumed by the answer.
    MHD_Result dispatch(MHD_Connection* c, const std::shared_ptr<Exchange>& self);

    // The library's callbacks; cls is the Impl.
    static void* onUri(void* cls, const char*, MHD_Connection* c);
    static void onCompleted(void* cls, MHD_Connection* c, void** conCls, MHD_RequestTerminationCode);
    static void onConnection(void* cls, MHD_Connection* c, void** socketContext, MHD_ConnectionNotificationCode code);
    static MHD_Result onAccess(void* cls, MHD_Connection* c, const char* url, const char* method, const char*,
                               const char* upload, std::size_t* uploadSize, void** conCls);
};

// Runs as soon as the request line is read, so the request time covers the headers as well. The
// returned pointer becomes conCls in the later callbacks; it is a heap-allocated shared pointer
// because the library can only carry a raw one, and onCompleted deletes it.
void* HttpFront::Impl::onUri(void* cls, const char*, MHD_Connection* c) {
    auto* holder = new std::shared_ptr<Exchange>(std::make_shared<Exchange>());
    const MHD_ConnectionInfo* info = MHD_get_connection_info(c, MHD_CONNECTION_INFO_SOCKET_CONTEXT);
    auto* impl = static_cast<Impl*>(cls);
    if (info && info->socket_context) {
        auto* t = static_cast<Tracked*>(info->socket_context);
        std::lock_guard<std::mutex> lock(impl->trackMutex);
        t->inRequest = true;
        t->since = Clock::now();
    }
    return holder;
}

void HttpFront::Impl::onCompleted(void* cls, MHD_Connection* c, void** conCls, MHD_RequestTerminationCode) {
    auto* impl = static_cast<Impl*>(cls);
    auto* holder = static_cast<std::shared_ptr<Exchange>*>(*conCls);
    if (!holder) return;
    Exchange& ex = **holder;
    // Looked up again: the connection may already be closed and untracked.
    const MHD_ConnectionInfo* info = MHD_get_connection_info(c, MHD_CONNECTION_INFO_SOCKET_CONTEXT);
    if (info && info->socket_context) {
        auto* t = static_cast<Tracked*>(info->socket_context);
        std::lock_guard<std::mutex> lock(impl->trackMutex);
        // A kept-alive connection starts its idle time here, measured from the end of this
        // request.
        t->inRequest = false;
        t->since = Clock::now();
    }
    if (ex.dispatched) --impl->inFlight;
    delete holder;
    *conCls = nullptr;
}

void HttpFront::Impl::onConnection(void* cls, MHD_Connection* c, void** socketContext, MHD_ConnectionNotificationCode code) {
    auto* impl = static_cast<Impl*>(cls);
    // A new connection counts as idle until its first request line, so one that sends nothing
    // falls under the idle limit.
    if (code == MHD_CONNECTION_NOTIFY_STARTED) {
        const MHD_ConnectionInfo* info = MHD_get_connection_info(c, MHD_CONNECTION_INFO_CONNECTION_FD);
        auto* t = new Tracked{info ? info->connect_fd : -1, Clock::now(), false};
        std::lock_guard<std::mutex> lock(impl->trackMutex);
        impl->open.insert(t);
        *socketContext = t;
    } else if (auto* t = static_cast<Tracked*>(*socketContext)) {
        // Called before the library closes the socket, so the sweeper never
        // shuts down a number that was given to another file meanwhile.
        std::lock_guard<std::mutex> lock(impl->trackMutex);
        impl->open.erase(t);
        delete t;
        *socketContext = nullptr;
    }
}

MHD_Result HttpFront::Impl::onAccess(void* cls, MHD_Connection* c, const char* url, const char* method, const char*,
                    const char* upload, std::size_t* uploadSize, void** conCls) {
    auto* impl = static_cast<Impl*>(cls);
    auto* holder = static_cast<std::shared_ptr<Exchange>*>(*conCls);
    if (!holder) return MHD_NO;
    return impl->access(c, url, method, upload, uploadSize, *holder);
}

// The stage, the connection and the suspension must all be in place before the handler runs,
// because it may answer before it returns. A handler that never answers leaves the connection
// suspended and counted in inFlight.
MHD_Result HttpFront::Impl::dispatch(MHD_Connection* c, const std::shared_ptr<Exchange>& self) {
    Exchange& ex = *self;
    ex.stage = Exchange::Stage::Waiting;
    ex.connection = c;
    ex.dispatched = true;
    ++inFlight;
    MHD_suspend_connection(c);
    handler(ex.request, [this, self](HttpReply reply) {
        // Answers share this lock and do not hold each other up, while stop() takes it
        // exclusively. Once stopped is set, an answer is dropped without touching the connection.
        std::shared_lock<std::shared_mutex> lock(stopMutex);
        if (stopped) return;
        {
            std::lock_guard<std::mutex> l(self->mutex);
            self->reply = std::move(reply);
        }
        // Comes after the reply is stored, since a library thread may pick it up at once.
        MHD_resume_connection(self->connection);
    });
    return MHD_YES;
}

HttpFront::HttpFront() : impl_(std::make_unique<Impl>()) {}
HttpFront::~HttpFront() { stop(std::chrono::milliseconds(0)); }

bool HttpFront::start(const std::string& host, int port, const HttpLimits& limits, Handler handler, Log log,
                      std::string* error) {
    Impl& m = *impl_;
    // A second start while running changes nothing and reports success, even with other arguments.
    if (m.daemon) return true;
    m.limits = limits;
    m.handler = std::move(handler);
    m.log = std::move(log);
    m.stopped = false;

    sockaddr_storage addr{};
    socklen_t addrLen = 0;
    // Suspending connections has to be enabled here for dispatch to work, and the inter-thread
    // channel lets another thread wake a polling one.
    unsigned flags = MHD_USE_EPOLL_INTERNAL_THREAD | MHD_ALLOW_SUSPEND_RESUME | MHD_USE_ITC | MHD_USE_TURBO;
    auto* v4 = reinterpret_cast<sockaddr_in*>(&addr);
    auto* v6 = reinterpret_cast<sockaddr_in6*>(&addr);
    // Both pointers view the same storage, and the family that parses decides how it is filled.
    // Host names are not resolved, so localhost fails with the message below.
    if (inet_pton(AF_INET, host.c_str(), &v4->sin_addr) == 1) {
        v4->sin_family = AF_INET;
        v4->sin_port = htons(static_cast<uint16_t>(port));
        addrLen = sizeof *v4;
    } else if (inet_pton(AF_INET6, host.c_str(), &v6->sin6_addr) == 1) {
        v6->sin6_family = AF_INET6;
        v6->sin6_port = htons(static_cast<uint16_t>(port));
        addrLen = sizeof *v6;
        flags |= MHD_USE_IPv6;
    } else {
        if (error) *error = "not a numeric address: " + host;
        return false;
    }
    (void)addrLen;
    // The socket address takes precedence over the port argument. Limits are raised to at least 1;
    // a connection timeout of 0 would mean none to the library. The callbacks receive the Impl,
    // which has to outlive the daemon.
    m.daemon = MHD_start_daemon(
        flags, static_cast<uint16_t>(port), nullptr, nullptr, &Impl::onAccess, &m,
        MHD_OPTION_SOCK_ADDR, reinterpret_cast<sockaddr*>(&addr),
        MHD_OPTION_THREAD_POOL_SIZE, static_cast<unsigned>(std::max(1, limits.threads)),
        MHD_OPTION_CONNECTION_LIMIT, static_cast<unsigned>(std::max(1, limits.maxConnections)),
        MHD_OPTION_CONNECTION_TIMEOUT, static_cast<unsigned>(std::max(1, limits.idleSeconds)),
        MHD_OPTION_CONNECTION_MEMORY_LIMIT, limits.connectionMemory,
        MHD_OPTION_LISTEN_BACKLOG_SIZE, static_cast<unsigned>(SOMAXCONN),
        MHD_OPTION_STRICT_FOR_CLIENT, 1,
        MHD_OPTION_URI_LOG_CALLBACK, &Impl::onUri, &m,
        MHD_OPTION_NOTIFY_COMPLETED, &Impl::onCompleted, &m,
        MHD_OPTION_NOTIFY_CONNECTION, &Impl::onConnection, &m,
        MHD_OPTION_END);
    if (!m.daemon) {
        if (error) *error = "cannot listen on " + host + ":" + std::to_string(port);
        return false;
    }
    // With port 0 the system chooses, so the real number has to be asked for after binding.
    const MHD_DaemonInfo* info = MHD_get_daemon_info(m.daemon, MHD_DAEMON_INFO_BIND_PORT);
    m.boundPort = info ? info->port : port;
    // Set before the thread starts, or its loop could end at once.
    m.sweeping = true;
    m.sweeper = std::thread([&m] { m.sweep(); });
    return true;
}

int HttpFront::port() const { return impl_->boundPort; }

void HttpFront::stopAccepting() {
    Impl& m = *impl_;
    // Quiescing returns the listening socket, which the caller then owns, while open connections
    // are still served. The stored descriptor makes a second call harmless.
    if (m.daemon && m.quiescedSocket < 0) m.quiescedSocket = MHD_quiesce_daemon(m.daemon);
}

// Safe to repeat: without a daemon it returns at once. The grace limits the wait for requests in
// flight, and the destructor passes 0 and so does not wait for them.
void HttpFront::stop(std::chrono::milliseconds grace) {
    Impl& m = *impl_;
    if (!m.daemon) return;
    stopAccepting();
    const auto until = Clock::now() + grace;
    while (m.inFlight.load() > 0 && Clock::now() < until) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    {
        // Taking the lock exclusively waits for answers that are just resuming a connection; later
        // ones see the flag and leave.
        std::unique_lock<std::shared_mutex> lock(m.stopMutex);
        m.stopped = true;
    }
    MHD_stop_daemon(m.daemon);
    m.daemon = nullptr;
    // Closed only after the daemon has stopped, because its threads may use the socket until then.
    if (m.quiescedSocket >= 0) ::close(m.quiescedSocket);
    m.quiescedSocket = -1;
    {
        // The flag changes under the sweeper's mutex, so the wake-up cannot fall between its test
        // and its wait.
        std::lock_guard<std::mutex> lock(m.trackMutex);
        m.sweeping = false;
    }
    m.sweepWake.notify_all();
    if (m.sweeper.joinable()) m.sweeper.join();
}

} // namespace qbserver
