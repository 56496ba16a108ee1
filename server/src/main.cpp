// quillbrook-server: the game server on its own.
//   quillbrook-server --port N --db PATH|postgresql://... [--host ADDR] [--threads N]
//                     [--db-connections N] [--idle-seconds N] [--request-seconds N]
//                     [--max-connections N] [--applist FILE] [--weather 1..4]
//                     [--maintenance] [--allow-default-key] [--quiet]
// The access key of the app list comes from QUILLBROOK_ACCESS_KEY (never
// from the command line, where every user of the machine could read it);
// the database may also come from QUILLBROOK_DB, for the same reason.
#include <malloc.h>

#include <csignal>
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
                 "                         [--max-connections N] [--applist FILE] [--weather 1-4]\n"
                 "                         [--maintenance] [--allow-default-key] [--quiet]\n"
                 "  --host defaults to 127.0.0.1 (loopback); the access key is read from\n"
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
                   a == "--request-seconds" || a == "--max-connections") {
            auto v = qbserver::parseNumber(value(), 1, a == "--max-connections" ? 1000000 : 1024);
            if (!v) { usage(); return 2; }
            int n = static_cast<int>(*v);
            if (a == "--threads") s.threads = n;
            else if (a == "--db-connections") s.dbConnections = n;
            else if (a == "--idle-seconds") s.keepAliveSeconds = n;
            else if (a == "--request-seconds") s.requestSeconds = n;
            else s.maxConnections = n;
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
    int sig = 0;
    sigwait(&signals, &sig);
    logLine("stopping");
    server.stop();
    return 0;
}
