#include "online/Online.h"

#include <atomic>
#include <cstdlib>
#include <ctime>

#include "engine/FileUtils.h"
#include "engine/GameClock.h"
#include "engine/Log.h"
#include "qbserver/GameServer.h"

#ifndef QB_ONLINE_GAME_SERVER
#define QB_ONLINE_GAME_SERVER "embedded"
#endif
#ifndef QB_ONLINE_APPLIST_SERVER
#define QB_ONLINE_APPLIST_SERVER "embedded"
#endif
#ifndef QB_ONLINE_STORE_URL
#define QB_ONLINE_STORE_URL "https://play.google.com/store/apps/details?id=jp.fenwick.Quillbrook"
#endif
#ifndef QB_ONLINE_ACCESS_KEY
#define QB_ONLINE_ACCESS_KEY "58730462xvq"
#endif

namespace online {
namespace {

constexpr const char* kEmbedded = "embedded";

Settings g_current;
bool g_configured = false;

// The game clock as the embedded server sees it. The game clock belongs to
// the main thread; the server's threads read this copy, taken on the main
// thread whenever a request is sent, so they never touch the clock itself.
std::atomic<std::time_t> g_gameNow{0};

void stampGameClock() { g_gameNow.store(engine::GameClock::instance().now()); }

bool isHttpUrl(const std::string& s) { return s.rfind("http://", 0) == 0 || s.rfind("https://", 0) == 0; }

std::string withSlash(std::string base) {
    if (!base.empty() && base.back() != '/') base.push_back('/');
    return base;
}

void fromEnvironment(const char* name, std::string& value) {
#ifndef __ANDROID__
    if (const char* v = std::getenv(name); v && *v) value = v;
#else
    (void)name;
    (void)value;
#endif
}

// The base address for a server setting; empty when it names nothing usable.
std::string resolve(const std::string& setting, const std::string& accessKey, const char* what) {
    if (setting == kEmbedded) {
        std::string db = engine::FileUtils::getInstance().getWritablePath() + "server.db";
        // The embedded server keeps the game's time, so that a moved game
        // clock does not look like a wrong device clock to the time check.
        stampGameClock();
        int port = qbserver::startEmbeddedServer(
            db, accessKey, [] { return g_gameNow.load(); },
            [](const std::string& line) { QB_LOGD("server: %s", line.c_str()); });
        if (port <= 0) {
            QB_LOGE("online: the embedded server could not start");
            return {};
        }
        // Stop it at exit before the statics its threads use (the log) go away.
        static const bool stopAtExit = std::atexit([] { qbserver::stopEmbeddedServer(); }) == 0;
        (void)stopAtExit;
        return "http://127.0.0.1:" + std::to_string(port) + "/";
    }
    if (!isHttpUrl(setting)) {
        QB_LOGE("online: the %s address is neither an http(s) address nor \"embedded\"", what);
        return {};
    }
    return withSlash(setting);
}

RequestId post(const std::string& base, const char* path, const std::string& body, const char* tag,
               engine::HttpClient::Callback cb, Owner owner) {
    // An unusable base still goes through the client (with no address at
    // all), which then reports a transport failure at the next poll like any
    // other failed request.
    std::string url = base.empty() ? std::string() : base + path;
    stampGameClock();
    return engine::HttpClient::getInstance().post(url, body, tag, std::move(cb), std::move(owner));
}

template <class Result, class Parse>
engine::HttpClient::Callback reader(Parse parse, Done<Result> done) {
    return [parse, done = std::move(done)](const engine::HttpResponse& response) {
        Result result = parse(readReply(&response));
        if (done) done(result);
    };
}

} // namespace

Settings buildSettings() {
    Settings s{QB_ONLINE_GAME_SERVER, QB_ONLINE_APPLIST_SERVER, QB_ONLINE_STORE_URL, QB_ONLINE_ACCESS_KEY};
    fromEnvironment("QUILLBROOK_SERVER", s.gameServer);
    fromEnvironment("QUILLBROOK_APPLIST_SERVER", s.appListServer);
    fromEnvironment("QUILLBROOK_STORE_URL", s.storeUrl);
    fromEnvironment("QUILLBROOK_ACCESS_KEY", s.accessKey);
    return s;
}

bool configure(const Settings& settings) {
    Settings r = settings;
    r.gameServer = resolve(settings.gameServer, settings.accessKey, "game server");
    r.appListServer = resolve(settings.appListServer, settings.accessKey, "app-list server");
    g_current = r;
    g_configured = true;
    return !r.gameServer.empty() && !r.appListServer.empty();
}

const Settings& current() {
    if (!g_configured) configure(buildSettings());
    return g_current;
}

void shutdown() {
    qbserver::stopEmbeddedServer();
    // Nothing starts again behind the caller's back: until the next
    // configure, requests fail as transport failures.
    g_configured = true;
    g_current.gameServer.clear();
    g_current.appListServer.clear();
}

std::string pageUrl(const std::string& page) {
    const auto& base = current().gameServer;
    return base.empty() ? std::string() : base + page;
}

std::string storeUrl() { return current().storeUrl; }

RequestId sendRegistration(const std::string& ownerName, const std::string& uuid, Done<RegistrationResult> done,
                           Owner owner) {
    return post(current().gameServer, "owners.php", registrationBody(ownerName, uuid), "owner regist",
                reader<RegistrationResult>(parseRegistration, std::move(done)), std::move(owner));
}

RequestId sendTimeCheck(int ownerNo, Done<TimeCheckResult> done, Owner owner) {
    return post(current().gameServer, "ntimer_2016.php", timeCheckBody(ownerNo), "time check",
                reader<TimeCheckResult>(parseTimeCheck, std::move(done)), std::move(owner));
}

RequestId sendDeparture(const DepartureReport& report, int ownerNo, Done<DepartureResult> done, Owner owner) {
    return post(current().gameServer, "bye.php", departureBody(report, ownerNo), "owner regist",
                reader<DepartureResult>(parseDeparture, std::move(done)), std::move(owner));
}

RequestId sendNameChange(const std::string& ownerName, int ownerNo, Done<NameChangeResult> done, Owner owner) {
    return post(current().gameServer, "owner_name.php", nameChangeBody(ownerName, ownerNo), "owner regist",
                reader<NameChangeResult>(parseNameChange, std::move(done)), std::move(owner));
}

RequestId sendOwnerRanking(int type, int mode, int ownerNo, Done<OwnerRankingResult> done, Owner owner) {
    return post(current().gameServer, mode == 3 ? "ranking_3.php" : "ranking.php", rankingBody(type, ownerNo),
                "owner regist", reader<OwnerRankingResult>(parseOwnerRanking, std::move(done)), std::move(owner));
}

RequestId sendKindRanking(int kind, int ownerNo, Done<KindRankingResult> done, Owner owner) {
    return post(current().gameServer, "ranking_2.php", rankingBody(kind, ownerNo), "cattype call",
                reader<KindRankingResult>(parseKindRanking, std::move(done)), std::move(owner));
}

RequestId sendAppList(Done<AppListResult> done, Owner owner) {
    return post(current().appListServer, "getlist.php", appListBody(current().accessKey), "getlist",
                reader<AppListResult>(parseAppList, std::move(done)), std::move(owner));
}

} // namespace online
