#pragma once
// The game's connection to its servers: the settings of the build and one
// call per exchange. Replies arrive on the main thread from
// engine::HttpClient::poll(), already read into typed results (Protocol.h).
// The caller decides what the screen shows for each outcome.
#include <functional>
#include <memory>
#include <string>

#include "engine/HttpClient.h"
#include "online/Protocol.h"

namespace online {

// The settings of the build. A server address is a base ending in '/', or
// "embedded": the game's own server, started in this process on 127.0.0.1
// with its database in the writable directory.
struct Settings {
    std::string gameServer;
    std::string appListServer;
    std::string storeUrl;
    std::string accessKey;
};

// The compiled-in defaults, overridden on the desktop by the environment
// variables QUILLBROOK_SERVER, QUILLBROOK_APPLIST_SERVER,
// QUILLBROOK_STORE_URL and QUILLBROOK_ACCESS_KEY.
Settings buildSettings();

// Makes these the settings in use: starts the embedded server where asked
// (once per process) and resolves addresses. False when the embedded server
// could not start; its requests then fail as transport failures.
bool configure(const Settings& settings);
// The settings in use, with addresses resolved (configure(buildSettings())
// runs on first use).
const Settings& current();
// Stops the embedded server, if one runs (at exit; tests). Until the next
// configure, requests then fail as transport failures.
void shutdown();

// Address of a page of the game server ("rule.php", "policy.php",
// "support.php", "credit.php") and of the store listing.
std::string pageUrl(const std::string& page);
std::string storeUrl();

using RequestId = engine::HttpClient::RequestId;
template <class Result>
using Done = std::function<void(const Result&)>;
// owner: when given and gone by the time the reply arrives, nothing is called.
using Owner = std::weak_ptr<const void>;

RequestId sendRegistration(const std::string& ownerName, const std::string& uuid, Done<RegistrationResult> done,
                           Owner owner = {});
RequestId sendTimeCheck(int ownerNo, Done<TimeCheckResult> done, Owner owner = {});
RequestId sendDeparture(const DepartureReport& report, int ownerNo, Done<DepartureResult> done, Owner owner = {});
RequestId sendNameChange(const std::string& ownerName, int ownerNo, Done<NameChangeResult> done, Owner owner = {});
// mode 3 asks "ranking_3.php", any other mode "ranking.php"; type is 1 or 2.
RequestId sendOwnerRanking(int type, int mode, int ownerNo, Done<OwnerRankingResult> done, Owner owner = {});
RequestId sendKindRanking(int kind, int ownerNo, Done<KindRankingResult> done, Owner owner = {});
RequestId sendAppList(Done<AppListResult> done, Owner owner = {});

} // namespace online
