// The server under abuse, measured against a standalone server process
// (ours, or any other build of quillbrook-server given on the command line):
//   1. chunked uploads that never end, 2. endless header lines — the
//      server's memory (VmRSS) before and at its peak;
//   3. a normal client's answer time beside 40 clients sending a byte a
//      second, 4. beside 1,000 idle kept-alive connections;
//   5. memory at the connection limit: 4,096 kept-alive connections (from
//      16 addresses) that each made one request, and after they close;
//   6. a normal client's answer time while one address holds every
//      connection it may (it tries 4,200);
//   7. PostgreSQL behind a network that freezes: the time a request takes to
//      be answered, and a SIGTERM to end the server, while it is frozen.
// Loopback only; every phase stops by itself. Figures are min / median / max.
//   qb_server_abuse [SERVER_BINARY]
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "FreezingProxy.h"
#include "LoopbackSocket.h"
#include "ServerProcess.h"
#include "TestPostgres.h"

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

namespace {

// Reads one reply (headers and a Content-Length body); false on close or timeout.
bool readReply(int fd, std::chrono::milliseconds limit, std::string* status = nullptr) {
    std::string text;
    char buf[4096];
    auto until = Clock::now() + limit;
    while (Clock::now() < until) {
        pollfd p{fd, POLLIN, 0};
        int left = static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now()).count());
        if (::poll(&p, 1, std::max(1, left)) <= 0) continue;
        ssize_t n = ::recv(fd, buf, sizeof buf, 0);
        if (n <= 0) return false;
        text.append(buf, static_cast<std::size_t>(n));
        auto end = text.find("\r\n\r\n");
        if (end == std::string::npos) continue;
        auto cl = text.find("Content-Length: ");
        std::size_t length = cl == std::string::npos ? 0 : std::strtoul(text.c_str() + cl + 16, nullptr, 10);
        if (text.size() >= end + 4 + length) {
            if (status) *status = text.substr(9, 3);
            return true;
        }
    }
    return false;
}

// Content-Length must equal the body's size: "&ownerName=a&uuid=d" is 19 bytes.
const std::string kRegister =
    "POST /owners.php HTTP/1.1\r\nHost: x\r\nContent-Type: application/x-www-form-urlencoded\r\n"
    "Content-Length: 19\r\n\r\n&ownerName=a&uuid=d";

// A normal player: a fresh connection, one registration; the time to its
// answer (negative: none within the limit). *status gets the HTTP status.
double normalRequestMs(int port, std::chrono::milliseconds limit, std::string* status = nullptr,
                       const std::string& request = kRegister) {
    auto t0 = Clock::now();
    int fd = qbtest::connectLoopback(port);
    bool ok = fd >= 0 && qbtest::sendAll(fd, request) && readReply(fd, limit, status);
    if (fd >= 0) ::close(fd);
    double ms = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
    return ok ? ms : -ms;
}

void printTimes(const char* what, std::vector<double> ms) {
    if (ms.empty()) return;
    std::sort(ms.begin(), ms.end(), [](double a, double b) { return std::abs(a) < std::abs(b); });
    int failed = 0;
    for (double m : ms) failed += m < 0;
    auto at = [&](std::size_t i) { return std::abs(ms[i]); };
    std::printf("%s: min %.1f ms, median %.1f ms, max %.1f ms (%zu requests, %d unanswered)\n", what, at(0),
                at(ms.size() / 2), at(ms.size() - 1), ms.size(), failed);
}

std::string minMedMax(std::vector<double> v, const char* unit) {
    std::sort(v.begin(), v.end());
    char buf[128];
    std::snprintf(buf, sizeof buf, "%.1f / %.1f / %.1f %s", v.front(), v[v.size() / 2], v.back(), unit);
    return buf;
}

// Floods from `clients` connections for at most `seconds`; the peak VmRSS.
long flood(pid_t server, int port, int clients, double seconds, const std::string& head, const std::string& piece) {
    std::atomic<bool> stop{false};
    std::vector<std::thread> threads;
    std::atomic<long long> connections{0};
    for (int i = 0; i < clients; ++i)
        threads.emplace_back([&] {
            // Cut off, it comes back at once with a new connection.
            while (!stop) {
                int fd = qbtest::connectLoopback(port);
                if (fd < 0) return;
                ++connections;
                timeval tv{0, 200000};
                ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);
                if (qbtest::sendAll(fd, head))
                    while (!stop) {
                        ssize_t n = ::send(fd, piece.data(), piece.size(), MSG_NOSIGNAL);
                        if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK) break;
                        if (n == 0) break;
                    }
                ::close(fd);
            }
        });
    long peak = qbtest::residentKiB(server);
    auto until = Clock::now() + std::chrono::duration<double>(seconds);
    while (Clock::now() < until) {
        std::this_thread::sleep_for(50ms);
        peak = std::max(peak, qbtest::residentKiB(server));
    }
    stop = true;
    for (auto& t : threads) t.join();
    std::printf("  (%lld flood connections: each one is cut off and comes back)\n", connections.load());
    return peak;
}

struct Server {
    qbtest::ServerProcess process;
    int port = 0;
    std::string log;
};

Server startServer(const std::string& exe, std::vector<std::string> args) {
    Server s;
    s.process = qbtest::spawnServer(exe, std::move(args));
    s.port = qbtest::listeningPort(s.process.err, &s.log);
    return s;
}

// Stops it; the seconds from SIGTERM to its exit (negative: killed after 30 s).
double stopServer(Server& s) {
    const auto t0 = Clock::now();
    ::kill(s.process.pid, SIGTERM);
    int status = 0;
    bool exited = false;
    while (!exited && Clock::now() - t0 < 30s) {
        exited = ::waitpid(s.process.pid, &status, WNOHANG) == s.process.pid;
        if (!exited) std::this_thread::sleep_for(5ms);
    }
    const double seconds = std::chrono::duration<double>(Clock::now() - t0).count();
    if (!exited) {
        ::kill(s.process.pid, SIGKILL);
        ::waitpid(s.process.pid, &status, 0);
    }
    ::close(s.process.err);
    return exited ? seconds : -seconds;
}

void floodsAndSlowClients(const std::string& exe, const std::string& dir) {
    Server s = startServer(exe, {"--port", "0", "--db", dir + "/s.db", "--quiet"});
    const int port = s.port;
    const pid_t server = s.process.pid;
    if (normalRequestMs(port, 5000ms) < 0) std::printf("the server does not answer\n");
    const std::string post = "POST /owners.php HTTP/1.1\r\nHost: x\r\nContent-Type: application/x-www-form-urlencoded\r\n";
    long base = qbtest::residentKiB(server);
    std::string mib(1 << 20, 'a');
    char size[16];
    std::snprintf(size, sizeof size, "%zx\r\n", mib.size());
    long peak = flood(server, port, 4, 8.0, post + "Transfer-Encoding: chunked\r\n\r\n", size + mib + "\r\n");
    std::printf("chunked flood (4 connections, 8 s): VmRSS %.1f MiB before, peak %.1f MiB, growth %.1f MiB\n",
                base / 1024.0, peak / 1024.0, (peak - base) / 1024.0);
    std::this_thread::sleep_for(1s);
    base = qbtest::residentKiB(server);
    peak = flood(server, port, 4, 8.0, post + "X-Flood: ", mib);
    std::printf("header flood (4 connections, 8 s): VmRSS %.1f MiB before, peak %.1f MiB, growth %.1f MiB\n",
                base / 1024.0, peak / 1024.0, (peak - base) / 1024.0);
    std::this_thread::sleep_for(1s);
    {
        // 40 clients each sending a header byte a second, for 10 s.
        std::vector<int> slow;
        for (int i = 0; i < 40; ++i) {
            int fd = qbtest::connectLoopback(port);
            if (fd >= 0 && qbtest::sendAll(fd, post + "X-Slow: ")) slow.push_back(fd);
        }
        std::atomic<bool> stop{false};
        std::thread drip([&] {
            while (!stop) {
                for (int fd : slow) ::send(fd, "a", 1, MSG_NOSIGNAL | MSG_DONTWAIT);
                for (int i = 0; i < 10 && !stop; ++i) std::this_thread::sleep_for(100ms);
            }
        });
        std::this_thread::sleep_for(1s);
        std::vector<double> times;
        auto until = Clock::now() + 10s;
        while (Clock::now() < until && times.size() < 20) {
            times.push_back(normalRequestMs(port, 30000ms));
            std::this_thread::sleep_for(400ms);
        }
        stop = true;
        drip.join();
        for (int fd : slow) ::close(fd);
        printTimes("a registration beside 40 slow clients (a byte a second)", times);
    }
    std::this_thread::sleep_for(1s);
    {
        // 1,000 connections that each made one request and stay open, idle.
        std::vector<int> idle;
        for (int i = 0; i < 1000; ++i) {
            int fd = qbtest::connectLoopback(port, ("127.0.0." + std::to_string(2 + i % 8)).c_str());
            if (fd < 0) break;
            qbtest::sendAll(fd, kRegister);
            idle.push_back(fd);
        }
        std::vector<double> times;
        auto until = Clock::now() + 20s;
        while (Clock::now() < until && times.size() < 10) times.push_back(normalRequestMs(port, 30000ms));
        for (int fd : idle) ::close(fd);
        printTimes("a registration beside 1000 idle kept-alive connections", times);
    }
    stopServer(s);
}

// 4,096 kept-alive connections from 16 addresses (256 each), every one
// having made a registration and read its answer.
void memoryAtTheLimit(const std::string& exe, const std::string& dir) {
    std::vector<double> growth, left;
    for (int round = 0; round < 3; ++round) {
        const std::string db = dir + "/limit" + std::to_string(round) + ".db";
        Server s = startServer(exe, {"--port", "0", "--db", db, "--quiet", "--max-connections", "4096"});
        if (s.port <= 0) {
            std::printf("the server did not start: %s\n", s.log.c_str());
            return;
        }
        normalRequestMs(s.port, 5000ms);
        std::this_thread::sleep_for(500ms);
        const long before = qbtest::residentKiB(s.process.pid);
        std::vector<int> fds;
        for (int i = 0; i < 4096; ++i) {
            int fd = qbtest::connectLoopback(s.port, ("127.0.0." + std::to_string(2 + i % 16)).c_str());
            if (fd < 0) break;
            qbtest::sendAll(fd, kRegister);
            fds.push_back(fd);
        }
        int answered = 0;
        for (int fd : fds) answered += readReply(fd, 10000ms);
        std::this_thread::sleep_for(500ms);
        const long held = qbtest::residentKiB(s.process.pid);
        for (int fd : fds) ::close(fd);
        std::this_thread::sleep_for(2500ms);
        const long after = qbtest::residentKiB(s.process.pid);
        std::printf("  round %d: %d connections answered and kept; VmRSS %.1f → %.1f MiB, %.1f MiB after they closed\n",
                    round + 1, answered, before / 1024.0, held / 1024.0, after / 1024.0);
        growth.push_back((held - before) / 1024.0);
        left.push_back((after - before) / 1024.0);
        stopServer(s);
    }
    std::printf("memory at the connection limit (4096 kept-alive): growth %s, still held after they closed %s\n",
                minMedMax(growth, "MiB").c_str(), minMedMax(left, "MiB").c_str());
}

// Connections of the list the server has not closed.
int stillOpen(const std::vector<int>& fds) {
    std::vector<pollfd> p;
    for (int fd : fds) p.push_back({fd, POLLIN | POLLRDHUP, 0});
    ::poll(p.data(), p.size(), 0);
    int open = 0;
    for (const auto& e : p) open += e.revents == 0;
    return open;
}

// One address opens 4,200 connections and sends nothing; the server keeps
// idle ones for a minute here, so that it holds all it is given meanwhile.
void greedyAddress(const std::string& exe, const std::string& dir) {
    Server s = startServer(exe, {"--port", "0", "--db", dir + "/greedy.db", "--quiet", "--max-connections", "4096",
                                 "--idle-seconds", "60"});
    std::vector<int> greedy;
    for (int i = 0; i < 4200; ++i) {
        int fd = qbtest::connectLoopback(s.port, "127.0.0.2");
        if (fd >= 0) greedy.push_back(fd);
    }
    std::this_thread::sleep_for(200ms);
    const int kept = stillOpen(greedy);
    std::vector<double> times;
    int unanswered = 0;
    for (int i = 0; i < 20 && unanswered < 3; ++i) {
        times.push_back(normalRequestMs(s.port, 30000ms));
        unanswered = times.back() < 0 ? unanswered + 1 : 0;
    }
    std::printf("one address opened %zu connections and holds %d (then %d):\n", greedy.size(), kept, stillOpen(greedy));
    printTimes("  a registration from another address", times);
    for (int fd : greedy) ::close(fd);
    stopServer(s);
}

void frozenDatabase(const std::string& exe) {
    qbtest::PostgresCluster cluster;
    std::string error;
    if (!cluster.start(false, &error) || !cluster.createSchema("abuse", &error)) {
        std::printf("frozen database: no PostgreSQL (%s)\n", error.c_str());
        return;
    }
    std::smatch host;
    const std::string conninfo = cluster.conninfo();
    std::regex_search(conninfo, host, std::regex("host=([^ ]+)"));
    qbtest::FreezingProxy proxy(host[1].str() + "/.s.PGSQL.5432");
    const std::string db = "host=127.0.0.1 port=" + std::to_string(proxy.port()) +
                           " user=qb dbname=postgres options=-csearch_path=abuse";
    const std::string ranking = "POST /ranking.php HTTP/1.1\r\nHost: x\r\nContent-Length: 17\r\n\r\n&type=1&ownerNo=1";
    std::vector<double> answers, stops;
    std::string statuses;
    for (int round = 0; round < 5; ++round) {
        Server s = startServer(exe, {"--port", "0", "--db", db, "--quiet", "--db-connections", "4"});
        if (s.port <= 0 || normalRequestMs(s.port, 10000ms) < 0) {
            std::printf("frozen database: the server did not start: %s\n", s.log.c_str());
            proxy.freeze(false);
            return;
        }
        proxy.freeze(true);
        // A registration (a write) and a ranking (a read), twice each.
        for (int i = 0; i < 4; ++i) {
            std::string status;
            const double ms = normalRequestMs(s.port, 30000ms, &status, i % 2 ? ranking : kRegister);
            answers.push_back(ms < 0 ? -ms : ms);
            statuses += ms < 0 ? "(none) " : status + " ";
        }
        std::thread pending([&] { normalRequestMs(s.port, 30000ms); });
        std::this_thread::sleep_for(100ms);
        stops.push_back(stopServer(s));
        pending.join();
        proxy.freeze(false);
        // A server that answers none of them is measured once: each round
        // would take minutes.
        if (std::all_of(statuses.begin(), statuses.end(), [](char c) { return c != '5' && c != '2'; })) break;
    }
    std::printf("frozen database: a request answered in %s (statuses: %s)\n", minMedMax(answers, "ms").c_str(),
                statuses.c_str());
    std::printf("frozen database: SIGTERM to exit %s (negative: killed after 30 s)\n", minMedMax(stops, "s").c_str());
}

} // namespace

int main(int argc, char** argv) {
    rlimit lim{};
    ::getrlimit(RLIMIT_NOFILE, &lim);
    lim.rlim_cur = std::min<rlim_t>(lim.rlim_max, 16384);
    ::setrlimit(RLIMIT_NOFILE, &lim);

    std::string exe = argc > 1 ? argv[1] : QB_SERVER_EXE;
    char dir[] = "/tmp/qb_abuse_XXXXXX";
    if (!::mkdtemp(dir)) return 1;
    std::printf("server: %s\n", exe.c_str());
    floodsAndSlowClients(exe, dir);
    memoryAtTheLimit(exe, dir);
    greedyAddress(exe, dir);
    frozenDatabase(exe);
    std::system((std::string("rm -rf ") + dir).c_str());
    return 0;
}
