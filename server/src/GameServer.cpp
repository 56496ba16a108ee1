#include "qbserver/GameServer.h"

#include <httplib.h>

#include <nlohmann/json.hpp>

#include <sys/socket.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <mutex>
#include <thread>

#include "Pages.h"
#include "Store.h"
#include "Validation.h"

namespace qbserver {
namespace {

constexpr const char* kRefusal = "-9999";
constexpr int kOwnerRankingSize = 100;  // ten pages of ten
constexpr int kKindRankingSize = 70;    // ten pages of seven
constexpr std::int64_t kMaxInt = 2147483647;

std::string utcText(std::time_t t, bool dateOnly = false) {
    std::tm tm{};
    gmtime_r(&t, &tm);
    char buf[64];
    if (dateOnly)
        std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday);
    else
        std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d", tm.tm_year + 1900, tm.tm_mon + 1,
                      tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec);
    return buf;
}

std::string appListJson(const std::vector<AppEntry>& apps) {
    nlohmann::json list = nlohmann::json::array();
    for (const auto& a : apps) list.push_back({{"packagename", a.packagename}, {"appId", a.appId}});
    return list.dump();
}

// The handler time of the request this worker thread is serving, read by the
// request log right after the handler returns.
thread_local double t_handlerMs = -1;

const char* const kEndpoints[] = {"owners.php",  "ntimer_2016.php", "bye.php",     "owner_name.php",
                                  "ranking.php", "ranking_2.php",   "ranking_3.php", "getlist.php"};
const char* const kPages[] = {"rule.php", "policy.php", "support.php", "credit.php"};

// The library's listening socket has a backlog of 5: a burst of players
// connecting at once would see connections dropped before they are accepted.
// Linux lets listen() be called again on a listening socket to raise it.
class HttpServer : public httplib::Server {
public:
    void raiseBacklog() {
        socket_t s = svr_sock_;
        if (s != INVALID_SOCKET) ::listen(s, SOMAXCONN);
    }
};

// Compares without an early exit, so the time taken says nothing about how
// much of a guessed key was right.
bool sameKey(const std::string& given, const std::string& key) {
    unsigned diff = given.size() == key.size() ? 0u : 1u;
    for (std::size_t i = 0; i < given.size(); ++i)
        diff |= static_cast<unsigned char>(given[i]) ^ static_cast<unsigned char>(key[i % key.size()]);
    return diff == 0;
}

} // namespace

int weatherForDate(const std::string& date) {
    // FNV-1a of the date text: the same date always gives the same weather,
    // on every server, without storing anything.
    std::uint32_t h = 2166136261u;
    for (unsigned char c : date) {
        h ^= c;
        h *= 16777619u;
    }
    h ^= h >> 15;
    h *= 0x2c1b3c6dU;
    h ^= h >> 12;
    unsigned r = h % 100;
    if (r < 40) return 1;
    if (r < 70) return 2;
    if (r < 90) return 3;
    return 4;
}

bool parseAppList(const std::string& text, std::vector<AppEntry>& out, std::string* error) {
    out.clear();
    auto json = nlohmann::json::parse(text, nullptr, false);
    if (json.is_discarded() || !json.is_array()) {
        if (error) *error = "not a JSON array";
        return false;
    }
    for (const auto& e : json) {
        if (!e.is_object() || !e.contains("packagename") || !e["packagename"].is_string() ||
            !e.contains("appId") || !e["appId"].is_string()) {
            if (error) *error = "every element needs the string members packagename and appId";
            out.clear();
            return false;
        }
        out.push_back({e["packagename"].get<std::string>(), e["appId"].get<std::string>()});
    }
    return true;
}

struct GameServer::Impl {
    ServerSettings settings;
    HttpServer http;
    Store store;
    std::thread listener;
    std::atomic<bool> running{false};
    std::atomic<bool> listenerExited{true};
    std::atomic<bool> maintenance{false};
    std::atomic<int> fixedWeather{0};
    std::mutex appMutex;
    std::string appList = "[]";
    int boundPort = 0;

    std::time_t now() const { return settings.clock ? settings.clock() : std::time(nullptr); }

    // Every game endpoint: maintenance and form decoding first, then the
    // endpoint's own checks. Anything not understood is refused.
    using Endpoint = Outcome (Impl::*)(const FormFields&);
    void serve(Endpoint endpoint, const httplib::Request& req, httplib::Response& res) {
        auto start = std::chrono::steady_clock::now();
        Outcome o = Outcome::refused();
        FormFields form;
        if (!maintenance.load() && decodeForm(req.body, form)) o = (this->*endpoint)(form);
        switch (o.kind) {
            case Outcome::Kind::Reply:
                res.set_content(o.text, "text/plain; charset=utf-8");
                break;
            case Outcome::Kind::Refused:
                res.set_content(kRefusal, "text/plain; charset=utf-8");
                break;
            case Outcome::Kind::Failed:
                res.status = 500;
                res.set_content("", "text/plain; charset=utf-8");
                break;
        }
        t_handlerMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    }

    static const std::string* field(const FormFields& f, const char* key) {
        auto it = f.find(key);
        return it == f.end() ? nullptr : &it->second;
    }
    static std::optional<std::int64_t> number(const FormFields& f, const char* key, std::int64_t min,
                                              std::int64_t max) {
        auto v = field(f, key);
        if (!v) return std::nullopt;
        return parseNumber(*v, min, max);
    }
    // An owner number that names a registered owner.
    std::optional<std::int64_t> knownOwner(const FormFields& f, const char* key, bool* dbFailed) {
        auto no = number(f, key, 1, kMaxInt);
        if (!no) return std::nullopt;
        auto exists = store.ownerExists(*no);
        if (!exists) {
            *dbFailed = true;
            return std::nullopt;
        }
        if (!*exists) return std::nullopt;
        return no;
    }

    Outcome owners(const FormFields& f) {
        auto name = field(f, "ownerName");
        auto uuid = field(f, "uuid");
        if (!name || !uuid || !isValidOwnerName(*name) || !isValidDeviceId(*uuid)) return Outcome::refused();
        // The device identifier is checked, not kept: every registration is a
        // new owner (a reinstalled game starts its visit numbers from 1 again).
        return store.registerOwner(*name, utcText(now()));
    }

    Outcome timeCheck(const FormFields& f) {
        auto status = field(f, "status");
        if (!status || !isValidWord(*status, 16)) return Outcome::refused();
        bool dbFailed = false;
        auto owner = knownOwner(f, "owner", &dbFailed);
        if (dbFailed) return Outcome::failed();
        if (!owner) return Outcome::refused();
        std::time_t t = now();
        int w = fixedWeather.load();
        if (w < 1 || w > 4) w = weatherForDate(utcText(t, true));
        return Outcome::reply(std::to_string(w) + "," + utcText(t));
    }

    Outcome bye(const FormFields& f) {
        Departure d;
        auto catNo = number(f, "cat_no", 1, kMaxInt);
        auto arrival = field(f, "arrival");
        auto kind = number(f, "type", 1, 99999);
        auto priceA = number(f, "priceA", 0, kMaxInt);
        auto priceB = number(f, "priceB", 0, kMaxInt);
        auto percent = number(f, "percent", 0, 1000000);
        auto owner = number(f, "ownerNo", 1, kMaxInt);
        if (!catNo || !arrival || !isValidDateTime(*arrival) || !kind || !priceA || !priceB || !percent || !owner)
            return Outcome::refused();
        d.ownerNo = *owner;
        d.catNo = *catNo;
        d.arrival = *arrival;
        d.kind = *kind;
        d.priceA = *priceA;
        d.priceB = *priceB;
        d.percent = *percent;
        // The owner is checked inside the write itself (unknown: refused).
        return store.recordDeparture(d, utcText(now()));
    }

    Outcome ownerName(const FormFields& f) {
        auto name = field(f, "owner");
        auto owner = number(f, "ownerNo", 1, kMaxInt);
        if (!name || !isValidOwnerName(*name) || !owner) return Outcome::refused();
        return store.renameOwner(*owner, *name);
    }

    Outcome ranking(const FormFields& f, int mode) {
        auto type = number(f, "type", 1, 2);
        if (!type) return Outcome::refused();
        bool dbFailed = false;
        auto owner = knownOwner(f, "ownerNo", &dbFailed);
        if (dbFailed) return Outcome::failed();
        if (!owner) return Outcome::refused();
        return store.ownerRanking(mode, static_cast<int>(*type), utcText(now()).substr(0, 7), kOwnerRankingSize);
    }
    Outcome ranking1(const FormFields& f) { return ranking(f, 1); }
    Outcome ranking3(const FormFields& f) { return ranking(f, 3); }

    Outcome ranking2(const FormFields& f) {
        auto kind = number(f, "type", 1, 99999);
        if (!kind) return Outcome::refused();
        bool dbFailed = false;
        auto owner = knownOwner(f, "ownerNo", &dbFailed);
        if (dbFailed) return Outcome::failed();
        if (!owner) return Outcome::refused();
        return store.kindRanking(*kind, kKindRankingSize);
    }

    Outcome getlist(const FormFields& f) {
        auto key = field(f, "k");
        if (!key || settings.accessKey.empty() || !sameKey(*key, settings.accessKey)) return Outcome::refused();
        std::lock_guard<std::mutex> lock(appMutex);
        return Outcome::reply(appList);
    }

    void logRequest(const httplib::Request& req, const httplib::Response& res) {
        if (!settings.requestLog) return;
        // Only the names we serve are logged; any other path is outside text
        // and could carry anything.
        std::string path = "(other)";
        for (const char* p : kEndpoints)
            if (req.path == std::string("/") + p) path = req.path;
        for (const char* p : kPages)
            if (req.path == std::string("/") + p) path = req.path;
        std::string method = (req.method == "GET" || req.method == "POST" || req.method == "HEAD") ? req.method
                                                                                                     : "(other)";
        char line[160];
        if (t_handlerMs >= 0)
            std::snprintf(line, sizeof line, "%s %s %d %.2fms", method.c_str(), path.c_str(), res.status,
                          t_handlerMs);
        else
            std::snprintf(line, sizeof line, "%s %s %d", method.c_str(), path.c_str(), res.status);
        t_handlerMs = -1;
        settings.requestLog(line);
    }

    void routes() {
        auto bind = [this](const char* path, Endpoint e) {
            http.Post(std::string("/") + path,
                      [this, e](const httplib::Request& req, httplib::Response& res) { serve(e, req, res); });
        };
        bind("owners.php", &Impl::owners);
        bind("ntimer_2016.php", &Impl::timeCheck);
        bind("bye.php", &Impl::bye);
        bind("owner_name.php", &Impl::ownerName);
        bind("ranking.php", &Impl::ranking1);
        bind("ranking_3.php", &Impl::ranking3);
        bind("ranking_2.php", &Impl::ranking2);
        bind("getlist.php", &Impl::getlist);
        for (const char* p : kPages) {
            std::string html = pageHtml(p);
            auto handler = [html](const httplib::Request&, httplib::Response& res) {
                auto start = std::chrono::steady_clock::now();
                res.set_content(html, "text/html; charset=utf-8");
                t_handlerMs =
                    std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
            };
            http.Get(std::string("/") + p, handler);
            http.Post(std::string("/") + p, handler);
        }
        http.set_exception_handler([](const httplib::Request&, httplib::Response& res, std::exception_ptr) {
            res.status = 500;
            res.set_content("", "text/plain; charset=utf-8");
        });
        http.set_logger([this](const httplib::Request& req, const httplib::Response& res) { logRequest(req, res); });
    }
};

GameServer::GameServer(ServerSettings settings) : impl_(std::make_unique<Impl>()) {
    impl_->settings = std::move(settings);
    impl_->maintenance = impl_->settings.maintenance;
    impl_->fixedWeather = impl_->settings.fixedWeather;
    impl_->appList = appListJson(impl_->settings.appList);
}

GameServer::~GameServer() { stop(); }

bool GameServer::start(std::string* error) {
    if (impl_->running) return true;
    Impl& m = *impl_;
    if (!m.store.open(m.settings.dbPath, error)) return false;
    int threads = m.settings.threads > 0 ? m.settings.threads : 1;
    m.http.new_task_queue = [threads] { return new httplib::ThreadPool(static_cast<size_t>(threads)); };
    // Without it every kept-alive reply waits for the peer's delayed ACK.
    m.http.set_tcp_nodelay(true);
    m.http.set_keep_alive_max_count(100000);
    m.http.set_keep_alive_timeout(m.settings.keepAliveSeconds > 0 ? m.settings.keepAliveSeconds : 1);
    m.http.set_read_timeout(5, 0);
    m.http.set_write_timeout(5, 0);
    m.http.set_payload_max_length(16 * 1024);
    m.routes();
    if (m.settings.port == 0) {
        m.boundPort = m.http.bind_to_any_port(m.settings.host);
        if (m.boundPort <= 0) {
            if (error) *error = "cannot bind " + m.settings.host;
            m.store.close();
            return false;
        }
    } else {
        if (!m.http.bind_to_port(m.settings.host, m.settings.port)) {
            if (error) *error = "cannot bind " + m.settings.host + ":" + std::to_string(m.settings.port);
            m.store.close();
            return false;
        }
        m.boundPort = m.settings.port;
    }
    m.http.raiseBacklog();
    m.running = true;
    m.listenerExited = false;
    m.listener = std::thread([&m] {
        m.http.listen_after_bind();
        m.listenerExited = true;
    });
    // The library's stop() does nothing until its loop runs: wait for it, so
    // that a stop() right after start() cannot be lost.
    while (!m.http.is_running() && !m.listenerExited) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    if (m.listenerExited) {
        m.listener.join();
        m.running = false;
        m.store.close();
        if (error) *error = "the server loop did not start";
        return false;
    }
    return true;
}

void GameServer::stop() {
    Impl& m = *impl_;
    if (!m.running.exchange(false)) return;
    // The listener returns once every worker is done; a worker holding an
    // idle kept-alive connection lets go within the keep-alive timeout.
    m.http.stop();
    if (m.listener.joinable()) m.listener.join();
    m.store.close();
}

bool GameServer::running() const { return impl_->running; }
int GameServer::port() const { return impl_->boundPort; }
void GameServer::setMaintenance(bool on) { impl_->maintenance = on; }
void GameServer::setFixedWeather(int weather) { impl_->fixedWeather = weather; }
void GameServer::setAppList(std::vector<AppEntry> apps) {
    std::string json = appListJson(apps);
    std::lock_guard<std::mutex> lock(impl_->appMutex);
    impl_->appList = std::move(json);
}

namespace {
std::mutex g_embeddedMutex;
std::unique_ptr<GameServer> g_embedded;
} // namespace

int startEmbeddedServer(const std::string& dbPath, const std::string& accessKey,
                        std::function<std::time_t()> clock, std::function<void(const std::string&)> requestLog) {
    std::lock_guard<std::mutex> lock(g_embeddedMutex);
    if (g_embedded && g_embedded->running()) return g_embedded->port();
    ServerSettings s;
    s.dbPath = dbPath;
    s.host = "127.0.0.1";
    s.port = 0;
    s.accessKey = accessKey;
    s.threads = 4;  // one player: a few connections at most
    s.clock = std::move(clock);
    s.requestLog = std::move(requestLog);
    auto server = std::make_unique<GameServer>(std::move(s));
    if (!server->start(nullptr)) return 0;
    g_embedded = std::move(server);
    return g_embedded->port();
}

void stopEmbeddedServer() {
    std::lock_guard<std::mutex> lock(g_embeddedMutex);
    if (g_embedded) g_embedded->stop();
    g_embedded.reset();
}

} // namespace qbserver
