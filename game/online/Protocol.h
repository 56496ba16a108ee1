#pragma once
// The game's side of the server protocol, without any networking: request
// bodies, and the reading of every reply in one place. Pure functions; every
// input gives a result, never an exception.
#include <cstdint>
#include <string>
#include <vector>

namespace engine {
struct HttpResponse;
}

namespace online {

// How an exchange ended, as every screen needs to know it.
enum class Outcome {
    Ok,                // a usable reply; the result's values are filled
    TransportFailure,  // no reply, an HTTP error status, or a reply cut short (error code 100)
    Refused,           // the server's refusal or maintenance signal "-9999" (error code 102)
    Malformed,         // a reply that cannot be what the server meant (error code 100)
};

// The error popup code for an outcome: 0 for Ok, 102 for the refusal, 100
// for everything else. (Which of them restart is the screen's business.)
int errorCode(Outcome outcome);

// --- request bodies -------------------------------------------------------
// Every value is percent-encoded, so a standard form decoder on the server
// receives exactly the text the player typed (spaces, '+', '=' included).
std::string formValue(const std::string& value);

// Who the game is on the game server: its owner number and the secret its
// registration gave, which every request writing the owner's own data
// carries. An owner registered before secrets has none ("") and sends none.
struct OwnerId {
    std::int64_t number = 0;
    std::string secret;
};

struct DepartureReport {
    int catNo = 0;         // the visit's record number
    std::string arrival;   // its arrival date-time text
    int kind = 0;          // the cat kind
    int priceA = 0;        // silver paid
    int priceB = 0;        // gold paid
    int percent = 0;       // result percentage
};

std::string registrationBody(const std::string& ownerName, const std::string& uuid);
std::string timeCheckBody(std::int64_t ownerNo);
// These two end with "&secret=" and the owner's secret, when it has one.
std::string departureBody(const DepartureReport& d, const OwnerId& owner);
std::string nameChangeBody(const std::string& ownerName, const OwnerId& owner);
std::string rankingBody(int type, std::int64_t ownerNo);
std::string appListBody(const std::string& accessKey);

// --- replies ----------------------------------------------------------------
struct Reply {
    Outcome outcome = Outcome::TransportFailure;
    std::string text;  // the body with a leading byte-order mark removed
};

// The common first steps for every reply: a missing response or a failed
// transfer is a transport failure, and so is an HTTP status outside 2xx (an
// error page is not an answer of the game server); a leading UTF-8
// byte-order mark is dropped; "-9999" is the refusal.
Reply readReply(const engine::HttpResponse* response);

struct RegistrationResult {
    Outcome outcome = Outcome::TransportFailure;
    std::int64_t ownerNo = 0;
    std::string secret;  // "" from a server that gives none
};
struct TimeCheckResult {
    Outcome outcome = Outcome::TransportFailure;
    int weather = 1;          // 1..4
    std::string serverTime;   // "YYYY-MM-DD hh:mm:ss", UTC, as sent
};
struct DepartureResult {
    Outcome outcome = Outcome::TransportFailure;
    int totalSatisfaction = 0;
};
struct NameChangeResult {
    Outcome outcome = Outcome::TransportFailure;
};
struct OwnerRankingEntry {
    std::int64_t ownerNo = 0;
    int score = 0;
    std::string name;
    int rank = 0;
};
struct OwnerRankingResult {
    Outcome outcome = Outcome::TransportFailure;
    std::vector<OwnerRankingEntry> entries;
};
struct KindRankingEntry {
    int score = 0;
    std::int64_t ownerNo = 0;
    std::string name;
};
struct KindRankingResult {
    Outcome outcome = Outcome::TransportFailure;
    std::vector<KindRankingEntry> entries;
};
struct PromotedApp {
    std::string packagename;
    std::string appId;  // empty when the reply gave none
};
struct AppListResult {
    Outcome outcome = Outcome::TransportFailure;
    // The reply is not a list to work through (exactly one element, or not a
    // JSON array at all): go on without touching the saved list or the reward.
    bool skip = false;
    std::vector<PromotedApp> apps;
};

// Reading of each reply after readReply (an outcome other than Ok passes through).
RegistrationResult parseRegistration(const Reply& r);
TimeCheckResult parseTimeCheck(const Reply& r);
DepartureResult parseDeparture(const Reply& r);
NameChangeResult parseNameChange(const Reply& r);
OwnerRankingResult parseOwnerRanking(const Reply& r);
KindRankingResult parseKindRanking(const Reply& r);
AppListResult parseAppList(const Reply& r);

// Integer reading with the rules of C's atoi (leading blanks, an optional
// sign, digits, anything after ignored), clamped to the int range; the
// 64-bit form for owner numbers.
int atoiRules(const std::string& text);
std::int64_t atollRules(const std::string& text);
// Split at every comma, keeping empty fields.
std::vector<std::string> splitCommas(const std::string& text);

} // namespace online
