// The HTTP front under abuse, measured against a standalone server process
// (ours, or any other build of quillbrook-server given on the command line):
//   1. chunked uploads that never end, 2. endless header lines — the
//      server's memory (VmRSS) before and at its peak;
//   3. a normal client's answer time beside 40 clients sending a byte a
//      second, 4. beside 1,000 idle kept-alive connections.
// Loopback only; every phase stops by itself (at most ~40 s in all).
//   qb_server_abuse [SERVER_BINARY [EXTRA_ARGS...]]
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
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "LoopbackSocket.h"

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

namespace {

// Reads one reply (headers and a Content-Length body); false on close or timeout.
bool readReply(int fd, std::chrono::milliseconds limit, std::string* body = nullptr) {
    // The reply is collected across as many reads as it takes. A header end still missing, or a
    // body shorter than its stated length, sends the loop back for more until the limit passes.
    std::string text;
    char buf[4096];
    auto until = Clock::now() + limit;
    while (Clock::now() < until) {
        pollfd p{fd, POLLIN, 0};
        // The deadline can pass between the loop's check and this line. Keeping at least 1 ms
        // matters because a negative timeout would make poll wait without end.
        int left = static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now()).count());
        if (::poll(&p, 1, std::max(1, left)) <= 0) continue;
        ssize_t n = ::recv(fd, buf, sizeof buf, 0);
        if (n <= 0) return false;
        text.append(buf, static_cast<std::size_t>(n));
        auto end = text.find("\r\n\r\n");
        if (end == std::string::npos) continue;
        auto cl = text.find("Content-Length: ");
        // 16 is the length of "Content-Length: ". The match is case-sensitive, and without one the
        // reply counts as complete once its headers end.
        std::size_t length = cl == std::string::npos ? 0 : std::strtoul(text.c_str() + cl + 16, nullptr, 10);
        if (text.size() >= end + 4 + length) {
            if (body) *body = text.substr(end + 4, length);
            return true;
        }
    }
    return false;
}

// Content-Length must equal the body's size: "&ownerName=a&uuid=d" is 19 bytes.
const std::string kRegister =
    "POST /owners.php HTTP/1.1\r\nHost: x\r\nContent-Type: application/x-www-form-urlencoded\r\n"
    "Content-Length: 19\r\n\r\n&ownerName=a&uuid=d";

// Gives -1 when the process or its VmRSS line is gone. atol skips the padding and stops at the
// unit.
long rssKiB(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind("VmRSS:", 0) == 0) return std::atol(line.c_str() + 6);
    return -1;
}

// A normal player: a fresh connection, one registration; the time to its answer.
double normalRequestMs(int port, std::chrono::milliseconds limit) {
    // The clock starts before the connect, so time spent getting a connection counts too.
    auto t0 = Clock::now();
    int fd = qbtest::connectLoopback(port);
    bool ok = fd >= 0 && qbtest::sendAll(fd, kRegister) && readReply(fd, limit);
    if (fd >= 0) ::close(fd);
    double ms = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
    return ok ? ms : -ms;  // negative: no answer within the limit
}

// ms must not be empty, since the first and last entries are read unchecked.
void printTimes(const char* what, std::vector<double> ms) {
    // Sorting by size without sign keeps unanswered requests at the time they took: 5, -30000, 7
    // becomes 5, 7, -30000, so the median is 7 and the maximum 30000.
    std::sort(ms.begin(), ms.end(), [](double a, double b) { return std::abs(a) < std::abs(b); });
    int failed = 0;
    for (double m : ms) failed += m < 0;
    auto at = [&](std::size_t i) { return std::abs(ms[i]); };
    std::printf("%s: normal client answer time min %.1f ms, median %.1f ms, max %.1f ms (%zu requests, %d unanswered)\n",
                what, at(0), at(ms.size() / 2), at(ms.size() - 1), ms.size(), failed);
}

// Floods from `clients` connections for at most `seconds`; the peak VmRSS.
long flood(pid_t server, int port, int clients, double seconds, const std::string& head, const std::string& piece) {
    // The threads use these locals by reference, so all of them must be joined before the function
    // returns.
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
                // With a 200 ms send timeout, a thread whose server has stopped reading still gets
                // to look at stop; otherwise the join below could hang.
                timeval tv{0, 200000};
                ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);
                if (qbtest::sendAll(fd, head))
                    while (!stop) {
                        // MSG_NOSIGNAL turns a send on a closed connection into an error; the
                        // default SIGPIPE would end the whole benchmark.
                        ssize_t n = ::send(fd, piece.data(), piece.size(), MSG_NOSIGNAL);
                        // EAGAIN here only means the send timeout passed, so the connection is
                        // kept. Other errors lead to a new one.
                        if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK) break;
                        if (n == 0) break;
                    }
                ::close(fd);
            }
        });
    // Sampled every 50 ms, so a shorter spike can be missed. A reading of -1 from a vanished
    // process cannot lower the peak.
    long peak = rssKiB(server);
    auto until = Clock::now() + std::chrono::duration<double>(seconds);
    while (Clock::now() < until) {
        std::this_thread::sleep_for(50ms);
        peak = std::max(peak, rssKiB(server));
    }
    stop = true;
    for (auto& t : threads) t.join();
    std::printf("  (%lld flood connections: each one is cut off and comes back)\n", connections.load());
    return peak;
}

} // namespace

int main(int argc, char** argv) {
    // Raised before the fork, so the server inherits the limit as well: both ends need a
    // descriptor for each of the 1,000 idle connections.
    rlimit lim{};
    ::getrlimit(RLIMIT_NOFILE, &lim);
    lim.rlim_cur = std::min<rlim_t>(lim.rlim_max, 8192);
    ::setrlimit(RLIMIT_NOFILE, &lim);

    std::string exe = argc > 1 ? argv[1] : QB_SERVER_EXE;
    // A writable array, because mkdtemp replaces the X's in place.
    char dir[] = "/tmp/qb_abuse_XXXXXX";
    if (!::mkdtemp(dir)) return 1;
    // Between 20000 and 49999, so runs side by side seldom collide: pid 31234 gives 21234.
    const int port = 20000 + static_cast<int>(::getpid() % 30000);
    std::vector<std::string> args{exe, "--port", std::to_string(port), "--db", std::string(dir) + "/s.db", "--quiet"};
    for (int i = 2; i < argc; ++i) args.push_back(argv[i]);
    // These pointers lead into the strings of args, which must not change from here on. execv
    // needs the closing null.
    std::vector<char*> argvChild;
    for (auto& a : args) argvChild.push_back(a.data());
    argvChild.push_back(nullptr);
    pid_t server = ::fork();
    if (server == 0) {
        ::execv(exe.c_str(), argvChild.data());
        ::_exit(127);
    }
    // Waits up to about 4 s (200 tries, 20 ms apart) for the server to listen.
    for (int i = 0; i < 200; ++i) {
        int fd = qbtest::connectLoopback(port);
        if (fd >= 0) {
            ::close(fd);
            break;
        }
        std::this_thread::sleep_for(20ms);
    }
    std::printf("server: %s\n", exe.c_str());
    if (normalRequestMs(port, 5000ms) < 0) std::printf("the server does not answer\n");

    const std::string post = "POST /owners.php HTTP/1.1\r\nHost: x\r\nContent-Type: application/x-www-form-urlencoded\r\n";
    long base = rssKiB(server);
    std::string mib(1 << 20, 'a');
    char size[16];
    // The chunk size in hex: 1 MiB gives "100000". No zero-size chunk follows, so the upload never
    // ends.
    std::snprintf(size, sizeof size, "%zx\r\n", mib.size());
    long peak = flood(server, port, 4, 8.0, post + "Transfer-Encoding: chunked\r\n\r\n", size + mib + "\r\n");
    std::printf("chunked flood (4 connections, 8 s): VmRSS %.1f MiB before, peak %.1f MiB, growth %.1f MiB\n",
                base / 1024.0, peak / 1024.0, (peak - base) / 1024.0);
    std::this_thread::sleep_for(1s);
    // Measured afresh, so that memory kept from the chunked flood is not counted as growth here.
    base = rssKiB(server);
    // The piece holds no line break, so the X-Flood header never finishes.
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
                // MSG_DONTWAIT keeps one full socket from delaying the other clients' bytes.
                for (int fd : slow) ::send(fd, "a", 1, MSG_NOSIGNAL | MSG_DONTWAIT);
                // Ten short naps make up the second, so stop is noticed within about 100 ms.
                for (int i = 0; i < 10 && !stop; ++i) std::this_thread::sleep_for(100ms);
            }
        });
        std::this_thread::sleep_for(1s);
        std::vector<double> times;
        auto until = Clock::now() + 10s;
        // The naps alone take 8 s for 20 requests, so slow answers leave fewer samples. The
        // deadline is checked only between requests.
        while (Clock::now() < until && times.size() < 20) {
            times.push_back(normalRequestMs(port, 30000ms));
            std::this_thread::sleep_for(400ms);
        }
        stop = true;
        drip.join();
        // Closed only after the join, or drip could write to a closed or reused descriptor.
        for (int fd : slow) ::close(fd);
        printTimes("beside 40 slow clients (a byte a second)", times);
    }
    std::this_thread::sleep_for(1s);
    {
        // 1,000 connections that each made one request and stay open, idle.
        std::vector<int> idle;
        for (int i = 0; i < 1000; ++i) {
            int fd = qbtest::connectLoopback(port);
            if (fd < 0) break;
            // The reply is left unread; the connection just stays open until the timing is done.
            qbtest::sendAll(fd, kRegister);
            idle.push_back(fd);
        }
        std::vector<double> times;
        auto until = Clock::now() + 20s;
        while (Clock::now() < until && times.size() < 10) times.push_back(normalRequestMs(port, 30000ms));
        for (int fd : idle) ::close(fd);
        printTimes("beside 1000 idle kept-alive connections", times);
    }
    ::kill(server, SIGTERM);
    int status = 0;
    // waitpid gives 0 while the server still runs, so it has up to about 3 s to shut down.
    for (int i = 0; i < 300 && ::waitpid(server, &status, WNOHANG) == 0; ++i) std::this_thread::sleep_for(10ms);
    ::kill(server, SIGKILL);
    ::waitpid(server, &status, 0);
    std::system((std::string("rm -rf ") + dir).c_str());
    return 0;
}
