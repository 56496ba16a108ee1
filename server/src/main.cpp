// quillbrook-server: the game server on its own.
//   quillbrook-server --port N --db PATH|postgresql://... [--host ADDR] [--threads N]
//                     [--db-connections N] [--idle-seconds N] [--request-seconds N]
//                     [--max-connections N] [--max-connections-per-address N]
//                     [--trusted-proxy ADDR]... [--metrics-port N] [--metrics-host ADDR]
//                     [--applist FILE] [--weather 1..4] [--maintenance]
//                     [--allow-default-key] [--quiet]
// The access key of the app list comes from QUILLBROOK_ACCESS_KEY (never
// from the command line, where every user of the machine could read it);
// the database may also come from QUILLBROOK_DB, for the same reason.
#include <arpa/inet.h>
#include <malloc.h>
#include <netinet/in.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <iostream>
#include <mutex>
#include <sstream>
#include <string>

#include "Validation.h"
#include "qbserver/GameServer.h"

namespace {

void usage() {
    std::fprintf(stderr,
                 "usage: quillbrook-server --port N --db PATH|postgresql://... [--host ADDR] [--threads N]\n"
                 "                         [--db-connections N] [--idle-seconds N] [--request-seconds N]\n"
                 "                         [--max-connections N] [--max-connections-per-address N]\n"
                 "                         [--trusted-proxy ADDR]... [--metrics-port N] [--metrics-host ADDR]\n"
                 "                         [--applist FILE] [--weather 1-4] [--maintenance]\n"
                 "                         [--allow-default-key] [--quiet]\n"
                 "  --host and --metrics-host default to 127.0.0.1 (loopback); the access key is read from\n"
                 "  QUILLBROOK_ACCESS_KEY; --db may be left out when QUILLBROOK_DB names the database.\n");
}

std::mutex g_logMutex;

void logLine(const std::string& line) {
    std::time_t t = std::time(nullptr);
    std::tm tm{};
    gmtime_r(&t, &tm);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y-%m-%dT%H:%M:%SZ", &tm);
    std::lock_guard<std::mutex> lock(g_logMutex);
    std::fprintf(stderr, "%s %s\n", stamp, line.c_str());
}

// Loopback and the private ranges are reached from this machine or its own
// network only; anything else (the wildcard addresses included) may be
// reached from anywhere.
bool isPrivateAddress(const std::string& host) {
    in_addr v4{};
    if (inet_pton(AF_INET, host.c_str(), &v4) == 1) {
        const std::uint32_t a = ntohl(v4.s_addr);
        return (a >> 24) == 127 || (a >> 24) == 10 || (a >> 20) == 0xAC1 || (a >> 16) == 0xC0A8 ||
               (a >> 16) == 0xA9FE;
    }
    in6_addr v6{};
    if (inet_pton(AF_INET6, host.c_str(), &v6) == 1)
        return IN6_IS_ADDR_LOOPBACK(&v6) || IN6_IS_ADDR_LINKLOCAL(&v6) || (v6.s6_addr[0] & 0xFE) == 0xFC;
    return false;
}

// As many descriptors as the system lets this process have: the default
// connection limit follows from them.
void raiseOpenFileLimit() {
    rlimit files{};
    if (::getrlimit(RLIMIT_NOFILE, &files) != 0 || files.rlim_cur >= files.rlim_max) return;
    files.rlim_cur = std::min<rlim_t>(files.rlim_max, 1 << 20);
    ::setrlimit(RLIMIT_NOFILE, &files);
}

} // namespace

int main(int argc, char** argv) {
    // The threads' heaps would otherwise be handed back to the system after
    // nearly every batch of requests, each time at the cost of a TLB flush on
    // every core: keep up to 64 MiB of free heap instead.
    mallopt(M_TRIM_THRESHOLD, 64 << 20);
    qbserver::ServerSettings s;
    s.port = -1;
    bool quiet = false;
    bool allowDefaultKey = false;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        auto value = [&]() -> const char* {
            if (i + 1 >= argc) {
                usage();
                std::exit(2);
            }
            return argv[++i];
        };
        if (a == "--port") {
            auto v = qbserver::parseNumber(value(), 0, 65535);
            if (!v) { usage(); return 2; }
            s.port = static_cast<int>(*v);
        } else if (a == "--db") {
            s.dbPath = value();
        } else if (a == "--host") {
            s.host = value();
        } else if (a == "--threads" || a == "--db-connections" || a == "--idle-seconds" ||
                   a == "--request-seconds" || a == "--max-connections" || a == "--max-connections-per-address") {
            const bool connections = a == "--max-connections" || a == "--max-connections-per-address";
            auto v = qbserver::parseNumber(value(), a == "--max-connections-per-address" ? 0 : 1,
                                           connections ? 1000000 : 1024);
            if (!v) { usage(); return 2; }
            int n = static_cast<int>(*v);
            if (a == "--threads") s.threads = n;
            else if (a == "--db-connections") s.dbConnections = n;
            else if (a == "--idle-seconds") s.keepAliveSeconds = n;
            else if (a == "--request-seconds") s.requestSeconds = n;
            else if (a == "--max-connections") s.maxConnections = n;
            else s.maxConnectionsPerAddress = n;
        } else if (a == "--trusted-proxy") {
            s.trustedProxies.push_back(value());
        } else if (a == "--metrics-port") {
            auto v = qbserver::parseNumber(value(), 0, 65535);
            if (!v) { usage(); return 2; }
            s.metricsPort = static_cast<int>(*v);
        } else if (a == "--metrics-host") {
            s.metricsHost = value();
        } else if (a == "--weather") {
            auto v = qbserver::parseNumber(value(), 1, 4);
            if (!v) { usage(); return 2; }
            s.fixedWeather = static_cast<int>(*v);
        } else if (a == "--applist") {
            std::ifstream in(value(), std::ios::binary);
            std::stringstream text;
            text << in.rdbuf();
            std::string error;
            if (!in || !qbserver::parseAppList(text.str(), s.appList, &error)) {
                std::fprintf(stderr, "quillbrook-server: bad app list file: %s\n", error.c_str());
                return 2;
            }
        } else if (a == "--maintenance") {
            s.maintenance = true;
        } else if (a == "--quiet") {
            quiet = true;
        } else if (a == "--allow-default-key") {
            allowDefaultKey = true;
        } else {
            usage();
            return 2;
        }
    }
    if (const char* db = std::getenv("QUILLBROOK_DB"); s.dbPath.empty() && db && *db) s.dbPath = db;
    if (s.port < 0 || s.dbPath.empty()) {
        usage();
        return 2;
    }
    if (const char* key = std::getenv("QUILLBROOK_ACCESS_KEY"); key && *key) s.accessKey = key;
    // The default key is printed in the README: anyone could read the list.
    if (s.accessKey == qbserver::kDefaultAccessKey && !allowDefaultKey) {
        s.accessKey.clear();
        logLine("the app list is off: QUILLBROOK_ACCESS_KEY is not set and the default key is published; "
                "set the variable, or pass --allow-default-key to serve it with the default key");
    }
    if (!quiet) s.requestLog = logLine;
    s.warningLog = logLine;
    if (::geteuid() == 0)
        logLine("warning: running as root: a fault in the server would have the whole machine; run it as a user of "
                "its own (User= in the systemd unit)");
    if (!isPrivateAddress(s.host))
        logLine("warning: serving on " + s.host +
                ", which other networks may reach: put the server behind a proxy (TLS, limits per client) and "
                "listen on loopback or a private address");
    raiseOpenFileLimit();

    // Threads started from here on inherit the blocked signals; the main
    // thread alone waits for them.
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);

    qbserver::GameServer server(s);
    std::string error;
    if (!server.start(&error)) {
        std::fprintf(stderr, "quillbrook-server: cannot start: %s\n", error.c_str());
        return 1;
    }
    logLine("listening on " + s.host + ":" + std::to_string(server.port()));
    if (server.metricsPort() > 0) logLine("metrics on " + s.metricsHost + ":" + std::to_string(server.metricsPort()));
    int sig = 0;
    sigwait(&signals, &sig);
    logLine("stopping");
    server.stop();
    return 0;
}
