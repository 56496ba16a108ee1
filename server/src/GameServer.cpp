/*
 * Turns HTTP requests into game replies and controls the order in which the HTTP front and the
 * database store start and stop. A request arrives through the handler given to the front, which
 * serves a web page directly or picks an endpoint by path. The endpoint checks the form fields and
 * returns a plan: a finished outcome, or a task for the store. Both routes end in one reply and
 * one log line. Maintenance, weather and the app list can change while requests run, so they are
 * atomics or sit behind a mutex. The store opens before the front starts.
 */
#include "qbserver/GameServer.h"

#include <nlohmann/json.hpp>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <mutex>

#include "HttpFront.h"
#include "Pages.h"
#include "Records.h"
#include "Store.h"
#include "Validation.h"

namespace qbserver {
namespace {

constexpr const char* kRefusal = "-9999";
constexpr int kOwnerRankingSize = 100;  // ten pages of ten
constexpr int kKindRankingSize = 70;    // ten pages of seven
// The largest signed 32-bit value, the upper bound for owner, visit and price numbers although
// they are held in 64 bits here.
constexpr std::int64_t kMaxInt = 2147483647;

// The parts have fixed widths, so they can be cut out by position: 2024-03-05 07:08:09 has its
// month, 2024-03, in the first 7 characters, which the rankings rely on. gmtime_r fills a local
// struct, so several threads can format at once.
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

// Starting from an explicit array makes an empty list come out as [] rather than null. The JSON
// library turns each inner list of string-keyed pairs into one object.
std::string appListJson(const std::vector<AppEntry>& apps) {
    nlohmann::json list = nlohmann::json::array();
    for (const auto& a : apps) list.push_back({{"packagename", a.packagename}, {"appId", a.appId}});
    return list.dump();
}

const char* const kPages[] = {"rule.php", "policy.php", "support.php", "credit.php"};

// Compares without an early exit, so the time taken says nothing about how
// much of a guessed key was right.
bool sameKey(const std::string& given, const std::string& key) {
    // The key must not be empty, because its size is the divisor below. The size difference has to
    // count by itself: abab against the key ab wraps around and matches in every byte, and only
    // this starting 1 makes it fail.
    unsigned diff = given.size() == key.size() ? 0u : 1u;
    for (std::size_t i = 0; i < given.size(); ++i)
        diff |= static_cast<unsigned char>(given[i]) ^ static_cast<unsigned char>(key[i % key.size()]);
    return diff == 0;
}

// A refusal is an ordinary reply with the refusal code as its body; only a failed database task
// sets an error status.
HttpReply replyFor(const Outcome& o) {
    HttpReply r;
    switch (o.kind) {
        case Outcome::Kind::Reply: r.body = o.text; break;
        case Outcome::Kind::Refused: r.body = kRefusal; break;
        case Outcome::Kind::Failed: r.status = 500; break;
    }
    return r;
}

// What an endpoint does with a request: answer at once, or run a task on
// the database.
struct Plan {
    Outcome now = Outcome::refused();
    // An empty task means that the answer is in now. The request handler tests exactly this, so a
    // read or write plan needs a callable task.
    Store::Task task;
    bool write = false;
    std::int64_t owner = 0;  // whose rows a write changes
    static Plan answer(Outcome o) { return {std::move(o), {}, false, 0}; }
    static Plan read(Store::Task t) { return {{}, std::move(t), false, 0}; }
    static Plan write_(Store::Task t, std::int64_t owner) { return {{}, std::move(t), true, owner}; }
};

} // namespace

int weatherForDate(const std::string& date) {
    // FNV-1a of the date text: the same date always gives the same weather,
    // on every server, without storing anything.
    std::uint32_t h = 2166136261u;
    // The bytes are read as unsigned, so the result does not depend on the platform's char type.
    // Changing the date format or a constant would change the weather drawn for a date.
    for (unsigned char c : date) {
        h ^= c;
        h *= 16777619u;
    }
    // Neighbouring dates differ in few characters, so the bits are mixed once more before the
    // remainder is taken.
    h ^= h >> 15;
    h *= 0x2c1b3c6dU;
    h ^= h >> 12;
    // The limits are cumulative over 0 to 99: 0-39 gives 1, 40-69 gives 2, 70-89 gives 3 and 90-99
    // gives 4, in shares of about 40, 30, 20 and 10 percent. So 69 is still 2 and 70 is already 3.
    unsigned r = h % 100;
    if (r < 40) return 1;
    if (r < 70) return 2;
    if (r < 90) return 3;
    return 4;
}

// All or nothing: one bad element empties the result again, so a caller never sees half a list. An
// empty array is a valid list, and further members of an element are ignored.
bool parseAppList(const std::string& text, std::vector<AppEntry>& out, std::string* error) {
    out.clear();
    // The last argument switches exceptions off; broken text comes back as a discarded value
    // instead.
    auto json = nlohmann::json::parse(text, nullptr, false);
    if (json.is_discarded() || !json.is_array()) {
        if (error) *error = "not a JSON array";
        return false;
    }
    for (const auto& e : json) {
        // The order of these tests matters: indexing a constant JSON object with a key it lacks is
        // undefined, so contains comes before each access.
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
    // Written by the constructor only and then read by the request threads without a lock. Values
    // that change at run time have members of their own below.
    ServerSettings settings;
    HttpFront http;
    Store store;
    std::atomic<bool> running{false};
    std::atomic<bool> maintenance{false};
    std::atomic<int> fixedWeather{0};
    std::mutex appMutex;
    // Kept as finished JSON text, so a request converts nothing. Guarded by appMutex.
    std::string appList = "[]";

    // A clock from the settings can be called by several HTTP threads at once.
    std::time_t now() const { return settings.clock ? settings.clock() : std::time(nullptr); }

    // The result points into the form, which is gone once the request handler returns, so tasks
    // capture copies of the values and not this pointer.
    static const std::string* field(const FormFields& f, const char* key) {
        auto it = f.find(key);
        return it == f.end() ? nullptr : &it->second;
    }
    // A missing field and a value that parseNumber turns down both give nullopt, so callers need
    // one test for both.
    static std::optional<std::int64_t> number(const FormFields& f, const char* key, std::int64_t min,
                                              std::int64_t max) {
        auto v = field(f, key);
        if (!v) return std::nullopt;
        return parseNumber(*v, min, max);
    }

    Plan owners(const FormFields& f) {
        auto name = field(f, "ownerName");
        auto uuid = field(f, "uuid");
        if (!name || !uuid || !isValidOwnerName(*name) || !isValidDeviceId(*uuid)) return Plan::answer(Outcome::refused());
        // The device identifier is checked, not kept: every registration is a
        // new owner (a reinstalled game starts its visit numbers from 1 again).
        return Plan::write_([name = *name, at = utcText(now())](SqlConnection& c) { return registerOwner(c, name, at); },
                            0);
    }

    // The reply text is complete before the owner is looked up; the task only decides whether it
    // is sent or the outcome of checkOwner takes its place.
    Plan timeCheck(const FormFields& f) {
        auto status = field(f, "status");
        auto owner = number(f, "owner", 1, kMaxInt);
        if (!status || !isValidWord(*status, 16) || !owner) return Plan::answer(Outcome::refused());
        // Read once, so that the date behind the weather and the time sent agree even around
        // midnight.
        std::time_t t = now();
        int w = fixedWeather.load();
        // Any setting outside 1 to 4 falls back to the draw, so 7 acts like 0.
        if (w < 1 || w > 4) w = weatherForDate(utcText(t, true));
        std::string reply = std::to_string(w) + "," + utcText(t);
        return Plan::read([owner = *owner, reply](SqlConnection& c) {
            Outcome known = checkOwner(c, owner);
            return known.kind == Outcome::Kind::Reply ? Outcome::reply(reply) : known;
        });
    }

    // One missing or unacceptable field refuses the whole report before the database is involved.
    // Prices and the percentage may be 0, the identifying numbers may not.
    Plan bye(const FormFields& f) {
        auto catNo = number(f, "cat_no", 1, kMaxInt);
        auto arrival = field(f, "arrival");
        auto kind = number(f, "type", 1, 99999);
        auto priceA = number(f, "priceA", 0, kMaxInt);
        auto priceB = number(f, "priceB", 0, kMaxInt);
        auto percent = number(f, "percent", 0, 1000000);
        auto owner = number(f, "ownerNo", 1, kMaxInt);
        if (!catNo || !arrival || !isValidDateTime(*arrival) || !kind || !priceA || !priceB || !percent || !owner)
            return Plan::answer(Outcome::refused());
        Departure d{*owner, *catNo, *arrival, *kind, *priceA, *priceB, *percent};
        // The owner is checked inside the write itself (unknown: refused).
        return Plan::write_([d, at = utcText(now())](SqlConnection& c) { return recordDeparture(c, d, at); },
                            d.ownerNo);
    }

    // Here the new name comes in the field owner and the number in ownerNo, whereas a registration
    // sends the name as ownerName.
    Plan ownerName(const FormFields& f) {
        auto name = field(f, "owner");
        auto owner = number(f, "ownerNo", 1, kMaxInt);
        if (!name || !isValidOwnerName(*name) || !owner) return Plan::answer(Outcome::refused());
        return Plan::write_([owner = *owner, name = *name](SqlConnection& c) { return renameOwner(c, owner, name); },
                            *owner);
    }

    // The path chooses the measure and the field type the period: 1 is all time, 2 is the current
    // month. Type 2 with byGuests false therefore gives AverageMonth.
    Plan ranking(const FormFields& f, bool byGuests) {
        auto type = number(f, "type", 1, 2);
        auto owner = number(f, "ownerNo", 1, kMaxInt);
        if (!type || !owner) return Plan::answer(Outcome::refused());
        OwnerRanking which = byGuests ? (*type == 1 ? OwnerRanking::GuestsAllTime : OwnerRanking::GuestsMonth)
                                      : (*type == 1 ? OwnerRanking::AverageAllTime : OwnerRanking::AverageMonth);
        // The month is taken from the server's UTC clock and handed over for the all-time rankings
        // too.
        return Plan::read([owner = *owner, which, month = utcText(now()).substr(0, 7)](SqlConnection& c) {
            return ownerRanking(c, owner, which, month, kOwnerRankingSize);
        });
    }
    Plan ranking1(const FormFields& f) { return ranking(f, false); }
    Plan ranking3(const FormFields& f) { return ranking(f, true); }

    // In this ranking the field type is a kind number up to 99999, not a period.
    Plan ranking2(const FormFields& f) {
        auto kind = number(f, "type", 1, 99999);
        auto owner = number(f, "ownerNo", 1, kMaxInt);
        if (!kind || !owner) return Plan::answer(Outcome::refused());
        return Plan::read([owner = *owner, kind = *kind](SqlConnection& c) {
            return kindRanking(c, owner, kind, kKindRankingSize);
        });
    }

    Plan getlist(const FormFields& f) {
        auto key = field(f, "k");
        if (!key || settings.accessKey.empty() || !sameKey(*key, settings.accessKey))
            return Plan::answer(Outcome::refused());
        std::lock_guard<std::mutex> lock(appMutex);
        return Plan::answer(Outcome::reply(appList));
    }

    using Endpoint = Plan (Impl::*)(const FormFields&);
    // Matches the exact path, case included, and ignores the method, because the request log also
    // uses it to recognise paths.
    static Endpoint endpointFor(const std::string& path) {
        static const std::pair<const char*, Endpoint> endpoints[] = {
            {"/owners.php", &Impl::owners},    {"/ntimer_2016.php", &Impl::timeCheck},
            {"/bye.php", &Impl::bye},          {"/owner_name.php", &Impl::ownerName},
            {"/ranking.php", &Impl::ranking1}, {"/ranking_3.php", &Impl::ranking3},
            {"/ranking_2.php", &Impl::ranking2}, {"/getlist.php", &Impl::getlist},
        };
        for (const auto& [p, e] : endpoints)
            if (path == p) return e;
        return nullptr;
    }
    static const char* pageFor(const std::string& path) {
        for (const char* p : kPages)
            if (path == std::string("/") + p) return p;
        return nullptr;
    }

    // Every game endpoint: maintenance and form decoding first, then the
    // endpoint's own checks. Anything not understood is refused.
    void handle(const HttpRequest& req, HttpFront::Answer answer) {
        const auto start = std::chrono::steady_clock::now();
        // Each answer passes through here and is logged before it is handed on. The request is
        // copied because a database task may finish after this function has returned.
        auto respond = [this, req, start, answer = std::move(answer)](HttpReply reply, bool timed = true) {
            double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
            logRequest(req, reply.status, timed ? ms : -1);
            answer(std::move(reply));
        };
        // Pages come before the maintenance test and so stay reachable during maintenance. Another
        // method on a page path falls through to the 404 below.
        if (const char* page = pageFor(req.path); page && (req.method == "GET" || req.method == "POST" || req.method == "HEAD")) {
            HttpReply r;
            r.contentType = "text/html; charset=utf-8";
            r.body = pageHtml(page);
            respond(std::move(r));
            return;
        }
        // Game endpoints accept POST only; a GET on one of them ends as 404, logged without a
        // duration.
        Endpoint e = req.method == "POST" ? endpointFor(req.path) : nullptr;
        if (!e) {
            HttpReply r;
            r.status = 404;
            respond(std::move(r), false);
            return;
        }
        FormFields form;
        if (maintenance.load() || !decodeForm(req.body, form)) {
            respond(replyFor(Outcome::refused()));
            return;
        }
        Plan plan = (this->*e)(form);
        if (!plan.task) {
            respond(replyFor(plan.now));
            return;
        }
        auto done = [respond](Outcome o) mutable { respond(replyFor(o)); };
        if (plan.write) store.write(std::move(plan.task), std::move(done), plan.owner);
        else store.read(std::move(plan.task), std::move(done));
    }

    // A negative duration means that none was measured: -1 gives "POST /bye.php 413", while 1.5
    // gives "POST /bye.php 200 1.50ms". Requests the front refuses itself are logged through here
    // as well.
    void logRequest(const HttpRequest& req, int status, double ms) {
        if (!settings.requestLog) return;
        // Only the names we serve are logged; any other path is outside text
        // and could carry anything.
        std::string path = (endpointFor(req.path) || pageFor(req.path)) ? req.path : "(other)";
        std::string method = (req.method == "GET" || req.method == "POST" || req.method == "HEAD") ? req.method
                                                                                                     : "(other)";
        char line[160];
        if (ms >= 0)
            std::snprintf(line, sizeof line, "%s %s %d %.2fms", method.c_str(), path.c_str(), status, ms);
        else
            std::snprintf(line, sizeof line, "%s %s %d", method.c_str(), path.c_str(), status);
        settings.requestLog(line);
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
    Impl& m = *impl_;
    if (m.running) return true;
    StoreOptions options;
    options.postgresWriters = m.settings.dbConnections;
    options.readers = 2;
    options.warn = m.settings.warningLog;
    if (!m.store.open(m.settings.dbPath, options, error)) return false;
    HttpLimits limits;
    limits.threads = m.settings.threads;
    limits.idleSeconds = m.settings.keepAliveSeconds;
    limits.requestSeconds = m.settings.requestSeconds;
    limits.maxConnections = m.settings.maxConnections;
    // The callbacks keep a reference to the Impl, which stays at one address on the heap and is
    // stopped by the destructor before it is freed.
    auto handler = [&m](const HttpRequest& req, HttpFront::Answer answer) { m.handle(req, std::move(answer)); };
    auto refusedByFront = [&m](const HttpRequest& req, const HttpReply& reply) {
        m.logRequest(req, reply.status, -1);
    };
    if (!m.http.start(m.settings.host, m.settings.port, limits, handler, refusedByFront, error)) {
        // Closing the store again leaves nothing open after a failed start.
        m.store.close();
        return false;
    }
    m.running = true;
    return true;
}

void GameServer::stop() {
    Impl& m = *impl_;
    // The exchange lets one caller do the work; a repeated call, or the destructor after stop(),
    // returns here.
    if (!m.running.exchange(false)) return;
    m.http.stopAccepting();
    // Every queued task is answered before the store closes; the front then
    // sends those answers and closes the connections.
    m.store.close();
    m.http.stop();
}

bool GameServer::running() const { return impl_->running; }
int GameServer::port() const { return impl_->http.port(); }
void GameServer::setMaintenance(bool on) { impl_->maintenance = on; }
void GameServer::setFixedWeather(int weather) { impl_->fixedWeather = weather; }
// The text is built before the lock is taken, so requests wait for no more than a string move.
void GameServer::setAppList(std::vector<AppEntry> apps) {
    std::string json = appListJson(apps);
    std::lock_guard<std::mutex> lock(impl_->appMutex);
    impl_->appList = std::move(json);
}

namespace {
// Held for the whole of a start or stop, so two simultaneous first calls cannot end up with two
// servers.
std::mutex g_embeddedMutex;
std::unique_ptr<GameServer> g_embedded;
} // namespace

int startEmbeddedServer(const std::string& dbPath, const std::string& accessKey,
                        std::function<std::time_t()> clock, std::function<void(const std::string&)> requestLog) {
    std::lock_guard<std::mutex> lock(g_embeddedMutex);
    // While a server runs, the arguments of a further call are ignored.
    if (g_embedded && g_embedded->running()) return g_embedded->port();
    ServerSettings s;
    s.dbPath = dbPath;
    s.host = "127.0.0.1";
    s.port = 0;
    s.accessKey = accessKey;
    s.threads = 1;  // one player: a few connections at most
    s.clock = std::move(clock);
    // Copied here and moved on the next line, in that order, so that both logs reach the same
    // function.
    s.requestLog = requestLog;
    s.warningLog = std::move(requestLog);
    auto server = std::make_unique<GameServer>(std::move(s));
    if (!server->start(nullptr)) return 0;
    // Stored only after a successful start; a stopped server still held here is replaced.
    g_embedded = std::move(server);
    return g_embedded->port();
}

void stopEmbeddedServer() {
    std::lock_guard<std::mutex> lock(g_embeddedMutex);
    if (g_embedded) g_embedded->stop();
    g_embedded.reset();
}

} // namespace qbserver
