/*
 * Serves the game's form posts over HTTP. A request is matched to an endpoint by its path, the
 * endpoint checks the form and returns a plan, and the plan is either answered at once or queued
 * on the store as a read or a write. The outcome then becomes the reply, a count in the metrics
 * and an optional log line. One heap-held object carries the store, the two HTTP fronts, the
 * owners' remembered secret hashes and the switches that may change while serving. The store must
 * open before the fronts start and close before the game front fully stops, so that queued work is
 * still answered.
 */
#include "qbserver/GameServer.h"

#include <nlohmann/json.hpp>

#include <arpa/inet.h>
#include <sys/resource.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <limits>
#include <mutex>

#include "HttpFront.h"
#include "Metrics.h"
#include "OwnerSecret.h"
#include "OwnerSecrets.h"
#include "Pages.h"
#include "Records.h"
#include "Store.h"
#include "Validation.h"
#include "qbserver/DepartureLimits.h"

namespace qbserver {
namespace {

constexpr const char* kRefusal = "-9999";
constexpr int kOwnerRankingSize = 100;  // ten pages of ten
constexpr int kKindRankingSize = 70;    // ten pages of seven
// The largest signed 32-bit value, the first bound on numbers from a form. bye() then holds the
// percentage and prices to much tighter limits.
constexpr std::int64_t kMaxInt = 2147483647;
constexpr std::int64_t kMaxOwner = std::numeric_limits<std::int64_t>::max();

// The fields are zero-padded to a fixed width, and ranking() relies on it when it cuts the month
// out of the first seven characters. Time 0 gives "1970-01-01 00:00:00", or "1970-01-01" with
// dateOnly.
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

// Kept without the leading slash: isPage() matches the slash separately, and handle() strips it
// before asking for the page's HTML.
const char* const kPages[] = {"rule.php", "policy.php", "support.php", "credit.php"};

// Compares without an early exit, so the time taken says nothing about how
// much of a guessed key was right.
bool sameKey(const std::string& given, const std::string& key) {
    // A difference in length sets a bit that the loop can only add to, so it is never lost. The
    // index wraps so that a longer guess stays inside the key, which means the key must not be
    // empty; getlist() tests that before calling.
    unsigned diff = given.size() == key.size() ? 0u : 1u;
    for (std::size_t i = 0; i < given.size(); ++i)
        diff |= static_cast<unsigned char>(given[i]) ^ static_cast<unsigned char>(key[i % key.size()]);
    return diff == 0;
}

// A refusal differs from a reply only in its body, as both keep the default status. A failure
// changes the status and leaves the body alone, so it cannot be mistaken for a refusal.
HttpReply replyFor(const Outcome& o) {
    HttpReply r;
    switch (o.kind) {
        case Outcome::Kind::Reply: r.body = o.text; break;
        case Outcome::Kind::Refused: r.body = kRefusal; break;
        // The database failed or cannot be reached: nothing was done, and the
        // game reads it as a network failure.
        case Outcome::Kind::Failed: r.status = 503; break;
    }
    return r;
}

Metrics::Result resultOf(Outcome::Kind kind) {
    switch (kind) {
        case Outcome::Kind::Reply: return Metrics::Result::Taken;
        case Outcome::Kind::Refused: return Metrics::Result::Refused;
        case Outcome::Kind::Failed: break;
    }
    return Metrics::Result::Failed;
}

const char* wordFor(Outcome::Kind kind) {
    switch (kind) {
        case Outcome::Kind::Reply: return "taken";
        case Outcome::Kind::Refused: return "refused";
        case Outcome::Kind::Failed: break;
    }
    return "failed";
}

// What an endpoint does with a request: answer at once, or run a task on
// the database.
struct Plan {
    Outcome now = Outcome::refused("refused");
    // An empty task marks a plan that is answered at once with `now`. When a task is set, handle()
    // ignores `now` and sends what the task returns.
    Store::Task task;
    bool write = false;
    // Handed to the store along with the write. It is 0 for a registration, whose owner has no
    // number yet.
    std::int64_t owner = 0;  // whose rows a write changes
    // Given the reply of a task that succeeded, once it is committed.
    std::function<void(const std::string&)> learn;
    static Plan answer(Outcome o) { return {std::move(o), {}, false, 0, {}}; }
    // Pass a string literal: the reason travels as a bare pointer and is read again when the log
    // line is written.
    static Plan refuse(const char* why) { return answer(Outcome::refused(why)); }
    static Plan read(Store::Task t) { return {{}, std::move(t), false, 0, {}}; }
    static Plan write_(Store::Task t, std::int64_t owner) { return {{}, std::move(t), true, owner, {}}; }
};

// A served path's name for the log and the metrics; anything else is outside
// text that could carry anything.
bool isPage(const std::string& path) {
    // The length is compared first, so an empty path fails before its first character is read.
    // "/rule.php" has 9 characters, one more than "rule.php", and passes; "/rule.php/" does not.
    for (const char* p : kPages)
        if (path.size() == std::strlen(p) + 1 && path[0] == '/' && path.compare(1, std::string::npos, p) == 0)
            return true;
    return false;
}

} // namespace

int defaultConnectionLimit(int dbConnections, int threads) {
    rlimit files{};
    // With no limit to read, or none set, a fixed figure is used instead of one worked out from
    // the descriptors.
    if (::getrlimit(RLIMIT_NOFILE, &files) != 0 || files.rlim_cur == RLIM_INFINITY) return 4096;
    // The database's connections and files, the threads' epoll sets and
    // wake-ups, the listeners, the standard streams, with room to spare.
    const long long own = 64 + 3LL * std::max(1, dbConnections) + 2LL * std::max(1, threads);
    // With a limit of 1024, 16 database connections and 2 threads, the server's own share is 64 +
    // 48 + 4 = 116, which leaves 908 connections. The lower clamp matters when the share exceeds
    // the limit: a limit of 100 would give -16 and becomes 16.
    return static_cast<int>(std::clamp<long long>(static_cast<long long>(files.rlim_cur) - own, 16, 1 << 20));
}

int weatherForDate(const std::string& date) {
    // FNV-1a of the date text: the same date always gives the same weather,
    // on every server, without storing anything.
    std::uint32_t h = 2166136261u;
    for (unsigned char c : date) {
        h ^= c;
        h *= 16777619u;
    }
    // Folds high bits into the low ones before the remainder is taken. The unsigned arithmetic
    // wraps at 32 bits, so servers agree on the result; changing any constant here changes the
    // weather of past and future dates alike, and servers running different constants would
    // disagree.
    h ^= h >> 15;
    h *= 0x2c1b3c6dU;
    h ^= h >> 12;
    // The remainder runs from 0 to 99, so the bounds read as shares: 40 % for weather 1, 30 % for
    // 2, 20 % for 3 and 10 % for 4.
    unsigned r = h % 100;
    if (r < 40) return 1;
    if (r < 70) return 2;
    if (r < 90) return 3;
    return 4;
}

bool parseAppList(const std::string& text, std::vector<AppEntry>& out, std::string* error) {
    // All or nothing: whatever the caller had in `out` is dropped, and a bad element later empties
    // it again, so false always comes with an empty list. An empty array is a valid list and
    // returns true.
    out.clear();
    // The last argument turns exceptions off, so malformed text comes back as a discarded value,
    // which the next test catches.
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

// Handlers and queued tasks hold a plain pointer to this object, so it must outlive them; the
// server's destructor calls stop() for that reason. `settings` is written only by the constructor
// and read without a lock. What may change while serving is kept in the atomics, or in `appList`
// under `appMutex`.
struct GameServer::Impl {
    ServerSettings settings;
    Metrics metrics;
    HttpFront http;
    HttpFront metricsHttp;
    bool metricsServed = false;
    Store store;
    OwnerSecrets secrets;
    std::atomic<bool> running{false};
    std::atomic<bool> maintenance{false};
    std::atomic<int> fixedWeather{0};
    std::mutex appMutex;
    // Holds finished JSON text, so a request for the list does no serializing.
    std::string appList = "[]";

    std::time_t now() const { return settings.clock ? settings.clock() : std::time(nullptr); }

    // The pointer leads into the form, which is a local of handle() and is gone by the time a
    // queued task may run. Tasks must therefore capture copies of the values, as the endpoints
    // below do.
    static const std::string* field(const FormFields& f, const char* key) {
        auto it = f.find(key);
        return it == f.end() ? nullptr : &it->second;
    }
    static std::optional<std::int64_t> number(const FormFields& f, const char* key, std::int64_t min,
                                              std::int64_t max) {
        auto v = field(f, key);
        if (!v) return std::nullopt;
        // A missing field, a malformed number and one out of range all come back as nullopt, so
        // callers log a single reason for the three.
        return parseNumber(*v, min, max);
    }
    // The hash of the secret a request gave (empty when it gave none); false
    // when what it gave is not a secret.
    static bool presentedSecret(const FormFields& f, std::string& hash) {
        hash.clear();
        const std::string* secret = field(f, "secret");
        if (!secret) return true;
        if (!isValidOwnerSecret(*secret)) return false;
        hash = ownerSecretHash(*secret);
        // A failed hash is reported as a bad secret. An empty hash together with true therefore
        // means only that no secret was given, and authorize() decides what such a request may do.
        return !hash.empty();
    }

    Plan owners(const FormFields& f) {
        auto name = field(f, "ownerName");
        auto uuid = field(f, "uuid");
        if (!name || !isValidOwnerName(*name)) return Plan::refuse("bad-ownerName");
        if (!uuid || !isValidDeviceId(*uuid)) return Plan::refuse("bad-uuid");
        // The device identifier is checked, not kept: every registration is a
        // new owner (a reinstalled game starts its visit numbers from 1 again).
        // The secret is made here, once, so that a batch run again gives the
        // same one; only its hash reaches the database.
        std::string secret = newOwnerSecret(), hash = ownerSecretHash(secret);
        if (secret.empty() || hash.empty()) return Plan::answer(Outcome::failed("no-random-secret"));
        // The time is taken here, when the request is planned, so waiting in the queue does not
        // shift the recorded moment. The secret is moved into the task, while the hash is copied
        // because `learn` below needs it too.
        Plan plan = Plan::write_(
            [name = *name, at = utcText(now()), secret = std::move(secret), hash](SqlConnection& c) {
                Outcome o = registerOwner(c, name, at, hash);
                if (o.kind == Outcome::Kind::Reply) o.text += "," + secret;
                return o;
            },
            0);
        // The reply now reads like "42,<secret>". The conversion stops at the comma and yields 42,
        // so the owner number must stay first in the reply.
        plan.learn = [this, hash](const std::string& reply) {
            secrets.remember(std::strtoll(reply.c_str(), nullptr, 10), hash);
        };
        return plan;
    }

    // Owner numbers are checked for form only: the time check looks nothing
    // up, so it answers a free number as it answers a taken one.
    Plan timeCheck(const FormFields& f) {
        auto status = field(f, "status");
        if (!number(f, "owner", 1, kMaxOwner)) return Plan::refuse("bad-owner");
        if (!status || !isValidWord(*status, 16)) return Plan::refuse("bad-status");
        std::time_t t = now();
        int w = fixedWeather.load();
        // Anything outside 1 to 4 means the weather is not fixed, so setting 0 at run time returns
        // to the daily draw. The same `t` gives both the date and the time sent, so the two agree
        // even when midnight passes during the request.
        if (w < 1 || w > 4) w = weatherForDate(utcText(t, true));
        return Plan::answer(Outcome::reply(std::to_string(w) + "," + utcText(t)));
    }

    Plan bye(const FormFields& f) {
        auto catNo = number(f, "cat_no", 1, kMaxInt);
        auto arrival = field(f, "arrival");
        auto kind = number(f, "type", 1, 99999);
        auto priceA = number(f, "priceA", 0, kMaxInt);
        auto priceB = number(f, "priceB", 0, kMaxInt);
        auto percent = number(f, "percent", 0, kMaxInt);
        auto owner = number(f, "ownerNo", 1, kMaxOwner);
        std::string hash;
        // The checks run in turn and the first that fails gives the logged reason. The client gets
        // the same refusal text whichever it was.
        if (!catNo) return Plan::refuse("bad-cat_no");
        if (!arrival || !isValidDateTime(*arrival)) return Plan::refuse("bad-arrival");
        if (!kind) return Plan::refuse("bad-type");
        if (!priceA) return Plan::refuse("bad-priceA");
        if (!priceB) return Plan::refuse("bad-priceB");
        if (!percent) return Plan::refuse("bad-percent");
        if (!owner) return Plan::refuse("bad-ownerNo");
        if (!presentedSecret(f, hash)) return Plan::refuse("bad-secret");
        // Numbers no play can produce.
        if (*percent > kMaxResultPercent) return Plan::refuse("impossible-percent");
        // The percentage has already been capped, which keeps the product inside maxPayment()
        // small. At 99 % the limits are 1500 silver and 10 gold; at 150 % they are 2250 and 15.
        // Fractions round up, so 101 % allows 11 gold.
        if (*priceA > maxPayment(kMaxKindSilver, *percent) || *priceB > maxPayment(kMaxKindGold, *percent))
            return Plan::refuse("impossible-price");
        Departure d{*owner, *catNo, *arrival, *kind, *priceA, *priceB, *percent};
        return Plan::write_(
            [this, d, at = utcText(now()), hash = std::move(hash)](SqlConnection& c) {
                Outcome allowed = authorize(c, d.ownerNo, hash);
                return allowed.kind == Outcome::Kind::Reply ? recordDeparture(c, d, at) : allowed;
            },
            d.ownerNo);
    }

    // Whether a write may act for the owner: against the hash this server
    // knows, else against the database (learning the hash on the way). The
    // check runs in the write's own turn either way, so that a wrong secret
    // is answered no sooner than an unknown owner.
    Outcome authorize(SqlConnection& c, std::int64_t owner, const std::string& hash) {
        if (const auto known = secrets.find(owner)) return checkSecret(*known, hash);
        std::string stored;
        Outcome o = authorizeOwner(c, owner, hash, &stored);
        // The stored hash is kept even when the presented secret was wrong, since it is the
        // owner's true one either way. After a failure or for an unknown owner there is nothing
        // valid to keep. The reason is wrapped in a string_view so that the text is compared, not
        // the pointer.
        if (o.kind != Outcome::Kind::Failed && o.reason != std::string_view("unknown-owner")) secrets.remember(owner, stored);
        return o;
    }

    Plan ownerName(const FormFields& f) {
        // Here "owner" carries the new name and "ownerNo" the number, whereas in timeCheck()
        // "owner" is the number.
        auto name = field(f, "owner");
        auto owner = number(f, "ownerNo", 1, kMaxOwner);
        std::string hash;
        if (!name || !isValidOwnerName(*name)) return Plan::refuse("bad-owner");
        if (!owner) return Plan::refuse("bad-ownerNo");
        if (!presentedSecret(f, hash)) return Plan::refuse("bad-secret");
        return Plan::write_(
            [this, owner = *owner, name = *name, hash = std::move(hash)](SqlConnection& c) {
                Outcome allowed = authorize(c, owner, hash);
                return allowed.kind == Outcome::Kind::Reply ? renameOwner(c, owner, name) : allowed;
            },
            *owner);
    }

    // The rankings are everyone's: the asking owner's number is checked for
    // form and not looked up (so a ranking tells nothing of which numbers
    // are taken); the game marks its own rows itself.
    Plan ranking(const FormFields& f, bool byGuests) {
        auto type = number(f, "type", 1, 2);
        if (!type) return Plan::refuse("bad-type");
        if (!number(f, "ownerNo", 1, kMaxOwner)) return Plan::refuse("bad-ownerNo");
        OwnerRanking which = byGuests ? (*type == 1 ? OwnerRanking::GuestsAllTime : OwnerRanking::GuestsMonth)
                                      : (*type == 1 ? OwnerRanking::AverageAllTime : OwnerRanking::AverageMonth);
        // The first seven characters of the UTC time are the year and month, as in "1970-01". They
        // are fixed when the request arrives, so a read that waits past the end of a month still
        // ranks the month it was asked in.
        return Plan::read([which, month = utcText(now()).substr(0, 7)](SqlConnection& c) {
            return ownerRanking(c, which, month, kOwnerRankingSize);
        });
    }
    // The endpoint table needs members of one signature, so these two wrappers fix the flag that
    // tells the rankings apart.
    Plan ranking1(const FormFields& f) { return ranking(f, false); }
    Plan ranking3(const FormFields& f) { return ranking(f, true); }

    Plan ranking2(const FormFields& f) {
        // In this ranking "type" is a kind's number, not the choice between all time and month
        // that ranking() reads from the same field.
        auto kind = number(f, "type", 1, 99999);
        if (!kind) return Plan::refuse("bad-type");
        if (!number(f, "ownerNo", 1, kMaxOwner)) return Plan::refuse("bad-ownerNo");
        return Plan::read([kind = *kind](SqlConnection& c) { return kindRanking(c, kind, kKindRankingSize); });
    }

    Plan getlist(const FormFields& f) {
        auto key = field(f, "k");
        // The empty access key must be ruled out before sameKey(), which divides by the key's
        // length. It also means that a server without a key refuses every request for the list.
        if (!key || settings.accessKey.empty() || !sameKey(*key, settings.accessKey)) return Plan::refuse("bad-key");
        std::lock_guard<std::mutex> lock(appMutex);
        return Plan::answer(Outcome::reply(appList));
    }

    using Endpoint = Plan (Impl::*)(const FormFields&);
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
    static bool served(const std::string& path) { return endpointFor(path) || isPage(path); }
    static bool knownMethod(const std::string& m) { return m == "GET" || m == "POST" || m == "HEAD"; }

    // One line per request, and its count in the metrics. Only the names we
    // serve are logged; any other path or method is outside text and could
    // carry anything.
    void account(const std::string& client, const std::string& method, const std::string& path, int status,
                 Outcome::Kind kind, const char* reason, double seconds) {
        // A served path starts with a slash, so cutting off its first character below is in range.
        // Unserved paths share the one name "other", which keeps callers from adding metric names
        // at will.
        const bool known = served(path);
        metrics.request(known ? std::string_view(path).substr(1) : std::string_view("other"), resultOf(kind), seconds);
        if (kind == Outcome::Kind::Failed) metrics.databaseError();
        if (!settings.requestLog) return;
        char line[256];
        int n = std::snprintf(line, sizeof line, "%s %s %s %d %s", client.c_str(),
                              knownMethod(method) ? method.c_str() : "(other)", known ? path.c_str() : "(other)",
                              status, wordFor(kind));
        // snprintf returns the length the text would have had, not what fitted. If the first part
        // needed 300 characters, n is 300 and both additions are skipped, since writing at that
        // offset would run past the 256-byte buffer.
        if (n > 0 && *reason && static_cast<std::size_t>(n) < sizeof line)
            n += std::snprintf(line + n, sizeof line - static_cast<std::size_t>(n), " %s", reason);
        if (n > 0 && seconds >= 0 && static_cast<std::size_t>(n) < sizeof line)
            std::snprintf(line + n, sizeof line - static_cast<std::size_t>(n), " %.2fms", seconds * 1000);
        settings.requestLog(line);
    }

    // Every game endpoint: maintenance and form decoding first, then the
    // endpoint's own checks. Anything not understood is refused.
    void handle(HttpRequest&& req, HttpFront::Answer answer) {
        const auto start = std::chrono::steady_clock::now();
        // Copies what the log needs out of the request, because a stored task may finish after
        // handle() has returned. The time is measured and the status read before the reply is
        // moved away, and the answer is sent before the logging, so a slow log does not delay the
        // client.
        auto respond = [this, client = req.client, method = req.method, path = req.path, start,
                        answer = std::move(answer)](const Outcome& o, HttpReply reply, bool timed = true) {
            const double seconds =
                timed ? std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() : -1;
            const int status = reply.status;
            answer(std::move(reply));
            account(client, method, path, status, o.kind, o.reason, seconds);
        };
        // Pages are served ahead of the maintenance test, so they stay readable while the game's
        // endpoints are refused.
        if (isPage(req.path) && knownMethod(req.method)) {
            HttpReply r;
            r.contentType = "text/html; charset=utf-8";
            r.body = pageHtml(req.path.substr(1));
            respond(Outcome::reply({}), std::move(r));
            return;
        }
        // The endpoints take POST only. Another method on a known path gets the same 404 as an
        // unknown path.
        Endpoint e = req.method == "POST" ? endpointFor(req.path) : nullptr;
        if (!e) {
            HttpReply r;
            r.status = 404;
            respond(Outcome::refused("not-found"), std::move(r), false);
            return;
        }
        FormFields form;
        if (maintenance.load() || !decodeForm(req.body, form)) {
            const Outcome o = Outcome::refused(maintenance.load() ? "maintenance" : "bad-form");
            respond(o, replyFor(o));
            return;
        }
        Plan plan = (this->*e)(form);
        if (!plan.task) {
            respond(plan.now, replyFor(plan.now));
            return;
        }
        auto done = [this, respond, learn = plan.learn](Outcome o) mutable {
            // A new owner's hash is known once its registration is committed
            // (a batch undone would free its number again on SQLite).
            if (learn && o.kind == Outcome::Kind::Reply) learn(o.text);
            // Runs after `learn`, so an owner's hash is already remembered when the client
            // receives its number and sends a next request.
            respond(o, replyFor(o));
        };
        if (plan.write) store.write(std::move(plan.task), std::move(done), plan.owner);
        else store.read(std::move(plan.task), std::move(done));
    }

    HttpLimits limits() {
        HttpLimits l;
        l.threads = settings.threads;
        l.idleSeconds = settings.keepAliveSeconds;
        l.requestSeconds = settings.requestSeconds;
        l.trustedProxies = settings.trustedProxies;
        if (settings.maxConnections > 0) {
            l.maxConnections = settings.maxConnections;
        } else {
            l.maxConnections = defaultConnectionLimit(settings.dbConnections, settings.threads);
            rlimit files{};
            ::getrlimit(RLIMIT_NOFILE, &files);
            // Reached only when the limit was derived, not when the settings name one. Without a
            // readable or finite file limit the derived figure is exactly 4096, so no warning is
            // given.
            if (l.maxConnections < 4096 && settings.warningLog)
                settings.warningLog("warning: the open-file limit (" + std::to_string(files.rlim_cur) +
                                    ") leaves room for only " + std::to_string(l.maxConnections) +
                                    " connections; raise it (LimitNOFILE= in the systemd unit, ulimit -n) to serve more");
        }
        // A derived total of 908 allows 56 connections for each address, and a total of 64 is
        // lifted from 4 to the floor of 8. A setting of 0 passes through unchanged and means no
        // cap.
        l.maxConnectionsPerAddress = settings.maxConnectionsPerAddress >= 0
                                         ? settings.maxConnectionsPerAddress
                                         : std::max(8, l.maxConnections / 16);
        return l;
    }

    void serveMetrics(HttpRequest&& req, HttpFront::Answer answer) {
        HttpReply r;
        if (req.method != "GET" && req.method != "HEAD") {
            r.status = 404;
        } else if (req.path == "/metrics") {
            r.contentType = "text/plain; version=0.0.4; charset=utf-8";
            r.body = metrics.render();
        } else if (req.path == "/health") {
            const bool up = store.reachable();
            r.status = up ? 200 : 503;
            r.body = up ? "ok\n" : "database unreachable\n";
        } else {
            r.status = 404;
        }
        answer(std::move(r));
    }
};

GameServer::GameServer(ServerSettings settings) : impl_(std::make_unique<Impl>()) {
    impl_->settings = std::move(settings);
    impl_->maintenance = impl_->settings.maintenance;
    impl_->fixedWeather = impl_->settings.fixedWeather;
    // Needs no lock, as no thread serves from this object before start().
    impl_->appList = appListJson(impl_->settings.appList);
}

GameServer::~GameServer() { stop(); }

bool GameServer::start(std::string* error) {
    Impl& m = *impl_;
    if (m.running) return true;
    StoreOptions options;
    options.postgresWriters = m.settings.dbConnections;
    options.readers = 2;
    // The floor of 100 ms keeps a tiny or negative setting from failing every statement.
    // Connecting gets at least a second: a setting of 500 gives 500 ms for statements and 1000 ms
    // for connecting.
    options.statementDeadline = std::chrono::milliseconds(std::max(100, m.settings.dbTimeoutMs));
    options.connectDeadline = std::max(options.statementDeadline, std::chrono::milliseconds(1000));
    options.warn = m.settings.warningLog;
    options.metrics = &m.metrics;
    if (!m.store.open(m.settings.dbPath, options, error)) return false;
    // `m` refers to the heap-held Impl, not to a local object, so the lambdas stay valid after
    // start() returns.
    auto handler = [&m](HttpRequest&& req, HttpFront::Answer answer) { m.handle(std::move(req), std::move(answer)); };
    auto refused = [&m](const HttpRequest& req, int status, const char* reason) {
        m.account(req.client, req.method, req.path, status, Outcome::Kind::Refused, reason, -1);
    };
    if (!m.http.start(m.settings.host, m.settings.port, m.limits(), handler, refused, m.settings.warningLog, error)) {
        m.store.close();
        return false;
    }
    m.metrics.openConnections([&m] { return m.http.openConnections(); });
    if (m.settings.metricsPort >= 0) {
        HttpLimits l;
        l.threads = 1;
        l.maxConnections = 32;
        auto serve = [&m](HttpRequest&& req, HttpFront::Answer answer) { m.serveMetrics(std::move(req), std::move(answer)); };
        if (!m.metricsHttp.start(m.settings.metricsHost, m.settings.metricsPort, l, serve, {}, {}, error)) {
            // `running` is still false here and stop() would do nothing, so what was already
            // started has to be undone by hand, the front before the store it uses.
            m.http.stop(std::chrono::milliseconds(0));
            m.store.close();
            return false;
        }
        m.metricsServed = true;
    }
    m.running = true;
    return true;
}

void GameServer::stop() {
    Impl& m = *impl_;
    // The exchange lets one caller through, so a second stop(), or the destructor after an
    // explicit stop(), returns at once. The same holds for a server that never started.
    if (!m.running.exchange(false)) return;
    m.http.stopAccepting();
    // Every queued task is answered before the store closes; the front then
    // sends those answers and closes the connections.
    m.store.close();
    m.http.stop();
    m.metricsHttp.stop(std::chrono::milliseconds(0));
    m.metricsServed = false;
}

bool GameServer::running() const { return impl_->running; }
int GameServer::port() const { return impl_->http.port(); }
int GameServer::metricsPort() const { return impl_->metricsServed ? impl_->metricsHttp.port() : 0; }
void GameServer::setMaintenance(bool on) { impl_->maintenance = on; }
void GameServer::setFixedWeather(int weather) { impl_->fixedWeather = weather; }
void GameServer::setAppList(std::vector<AppEntry> apps) {
    // The text is built before the lock is taken, so requests for the list wait only for a move.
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
    // While a server is running, the arguments of a further call are ignored, including a
    // different database path. A stopped one is replaced below.
    if (g_embedded && g_embedded->running()) return g_embedded->port();
    ServerSettings s;
    s.dbPath = dbPath;
    s.host = "127.0.0.1";
    s.port = 0;
    s.accessKey = accessKey;
    s.threads = 1;  // one player: a few connections at most
    s.maxConnections = 64;
    s.maxConnectionsPerAddress = 0;  // everything comes from loopback
    s.clock = std::move(clock);
    // Copied first and moved on the next line; swapping the two would leave the request log empty.
    // Both kinds of line go to the same function.
    s.requestLog = requestLog;
    s.warningLog = std::move(requestLog);
    auto server = std::make_unique<GameServer>(std::move(s));
    if (!server->start(nullptr)) return 0;
    // Stored only once it has started, so a failed start leaves nothing new behind and a later
    // call can try again.
    g_embedded = std::move(server);
    return g_embedded->port();
}

void stopEmbeddedServer() {
    // The lock is held for the whole shutdown, so a start from another thread waits and then opens
    // a fresh server instead of getting the port of one that is closing.
    std::lock_guard<std::mutex> lock(g_embeddedMutex);
    if (g_embedded) g_embedded->stop();
    g_embedded.reset();
}

} // namespace qbserver
