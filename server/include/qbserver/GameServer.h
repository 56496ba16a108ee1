#pragma once
// The game server: owner registration, server time and weather, departure
// reports, owner names, the three rankings, the promoted-app list and the
// four web pages, over HTTP, with an SQLite file or a PostgreSQL database.
//
// The same code runs standalone (quillbrook-server) and inside the game
// process (startEmbeddedServer), where it listens on 127.0.0.1 on a port the
// system picks. A server keeps nothing of its own between requests: any
// number of them can share one PostgreSQL database. It never throws across
// this interface.
#include <ctime>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace qbserver {

// The access key the game ships with unless its build says otherwise.
inline constexpr const char* kDefaultAccessKey = "58730462xvq";

struct AppEntry {
    std::string packagename;
    std::string appId;
};

struct ServerSettings {
    // An SQLite file (created when missing), or a PostgreSQL database:
    // "postgresql://user@host/db" or a "host=... dbname=..." conninfo text.
    std::string dbPath;
    std::string host = "127.0.0.1";
    int port = 0;                       // 0: any free port
    std::string accessKey = kDefaultAccessKey;  // empty: the app list is refused
    std::vector<AppEntry> appList;      // promoted apps; empty by default
    bool maintenance = false;           // every game request answers "-9999"
    int fixedWeather = 0;               // 1..4 fixes the weather; 0 draws it per date
    int threads = 2;                    // HTTP threads, each serving many connections
    int keepAliveSeconds = 5;           // an idle kept-alive connection is closed after this
    int requestSeconds = 10;            // a request must be received and answered within this
    // Open connections at most; more wait to be accepted. 0: as many as the
    // open-file limit allows (defaultConnectionLimit).
    int maxConnections = 0;
    // Connections one client address may hold; more are closed at once. -1:
    // a sixteenth of maxConnections (at least 8); 0: no cap.
    int maxConnectionsPerAddress = -1;
    // Proxies in front (numeric addresses) whose X-Real-IP or X-Forwarded-For
    // names the client, in the request log; they are not held to the
    // per-address cap.
    std::vector<std::string> trustedProxies;
    int dbConnections = 16;             // PostgreSQL writer connections of this server
    // PostgreSQL: how long a request's statement may take before the database
    // counts as unreachable (its requests are then answered 503).
    int dbTimeoutMs = 1200;
    // Metrics (Prometheus text, GET /metrics) and a health check (GET
    // /health) on an address of their own: metricsPort -1 is none, 0 any
    // free port.
    std::string metricsHost = "127.0.0.1";
    int metricsPort = -1;
    // Warnings of the running server (database writes failing and working
    // again, the database unreachable and back, a client address over its
    // cap, a low open-file limit). Empty: none.
    std::function<void(const std::string&)> warningLog;
    // Current time (UTC seconds); the system clock when empty.
    std::function<std::time_t()> clock;
    // One line per request: the client's address, method, path, status,
    // "taken" or "refused" / "failed" with the reason, and the time taken;
    // never bodies, names, identifiers, keys or secrets. Empty: no request log.
    std::function<void(const std::string&)> requestLog;
};

class GameServer {
public:
    explicit GameServer(ServerSettings settings);
    ~GameServer();
    GameServer(const GameServer&) = delete;
    GameServer& operator=(const GameServer&) = delete;

    // Opens the database (bringing its schema up to date and checking that
    // it takes writes), binds and starts serving on threads of its own.
    // False (with a reason in *error) when the database or the port fails.
    bool start(std::string* error = nullptr);
    // Stops accepting, answers the requests in flight, closes every
    // connection (idle ones at once) and the database.
    void stop();
    bool running() const;
    int port() const;
    int metricsPort() const;  // 0 when there is no metrics listener

    void setMaintenance(bool on);
    void setFixedWeather(int weather);
    void setAppList(std::vector<AppEntry> apps);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// The connection limit the open-file limit leaves room for, beside the
// descriptors the server needs of its own (database, threads, listeners).
int defaultConnectionLimit(int dbConnections, int threads);

// The weather of a UTC date ("YYYY-MM-DD"): a fixed draw from the date, 1..4.
int weatherForDate(const std::string& date);

// Parses a JSON array of {"packagename": ..., "appId": ...} objects (the
// standalone server's --applist file). False when the text is not such a list.
bool parseAppList(const std::string& json, std::vector<AppEntry>& out, std::string* error = nullptr);

// One server per process, on 127.0.0.1 and a free port, for the game itself.
// Returns the port, or 0 when it could not start. A second call returns the
// running server's port.
int startEmbeddedServer(const std::string& dbPath, const std::string& accessKey = kDefaultAccessKey,
                        std::function<std::time_t()> clock = {},
                        std::function<void(const std::string&)> requestLog = {});
void stopEmbeddedServer();

} // namespace qbserver
