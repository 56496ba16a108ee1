#pragma once
// What each request reads and writes, on one connection of either database.
// On SQLite writes run inside the caller's transaction, and a refused or
// failed one is rolled back by the caller; on PostgreSQL each write is one
// statement, atomic by itself.
#include <cstdint>
#include <string>

#include "Outcome.h"
#include "SqlConnection.h"

namespace qbserver {

struct Departure {
    std::int64_t ownerNo = 0;
    std::int64_t catNo = 0;
    std::string arrival;
    std::int64_t kind = 0;
    std::int64_t priceA = 0;
    std::int64_t priceB = 0;
    std::int64_t percent = 0;
};

// The ranking asked for: owners by average (ranking.php) or by guests
// (ranking_3.php), all time (type 1) or this month (type 2).
enum class OwnerRanking { AverageAllTime, AverageMonth, GuestsAllTime, GuestsMonth };

// Brings the schema up to date (each step once, even with several servers
// starting together) and checks that the database takes writes. False with
// a reason when it cannot be used.
bool prepareDatabase(SqlConnection& c, std::string* error);

// nowUtc is "YYYY-MM-DD hh:mm:ss"; secretHash the hash of the new owner's
// secret (OwnerSecret.h), the only form of it the database keeps.
Outcome registerOwner(SqlConnection& c, const std::string& name, const std::string& nowUtc,
                      const std::string& secretHash);
// Whether a request may act for the owner: Reply when the hash of the
// secret it gave matches the owner's (or the owner was registered before
// secrets and has none), Refused for an unknown owner, a missing or a wrong
// secret. The hashes are compared in constant time.
// *stored gets the owner's stored hash ("" when it has none) when the owner
// exists.
Outcome authorizeOwner(SqlConnection& c, std::int64_t ownerNo, const std::string& presentedHash,
                       std::string* stored = nullptr);
// The same check against a hash already known (constant time too).
Outcome checkSecret(const std::string& storedHash, const std::string& presentedHash);
Outcome renameOwner(SqlConnection& c, std::int64_t ownerNo, const std::string& name);
// Records the departure once per (owner, cat number) and answers the owner's
// average result percentage over all recorded departures.
Outcome recordDeparture(SqlConnection& c, const Departure& d, const std::string& nowUtc);

// Reply: N, then N entries of owner number, score, name, rank (equal scores
// share a rank). The asking owner is not looked up: a ranking answers
// every owner number alike.
Outcome ownerRanking(SqlConnection& c, OwnerRanking which, const std::string& month, int limit);
// Best percentage per owner for one cat kind. Reply: N, then N entries of
// score, owner number, name.
Outcome kindRanking(SqlConnection& c, std::int64_t kind, int limit);

// The indexes the rankings read, the same on both databases: each ranking
// reads the first rows of one in its order (no scan of every owner, no sort).
// The next schema step makes them cover their queries (on each database in
// its own form).
inline constexpr const char* kRankingIndexes = R"SQL(
CREATE INDEX IF NOT EXISTS owners_by_average ON owners ((percent_sum / guests) DESC, owner_no) WHERE guests > 10;
CREATE INDEX IF NOT EXISTS owners_by_guests ON owners (guests DESC, owner_no) WHERE guests > 0;
CREATE INDEX IF NOT EXISTS owner_months_by_average
  ON owner_months (month, (percent_sum / guests) DESC, owner_no) WHERE guests > 10;
CREATE INDEX IF NOT EXISTS owner_months_by_guests ON owner_months (month, guests DESC, owner_no);
CREATE INDEX IF NOT EXISTS owner_kinds_by_best ON owner_kinds (kind, best_percent DESC, owner_no);
)SQL";

// The statements behind the rankings (for the plan checks).
const char* ownerRankingSql(OwnerRanking which);
const char* kindRankingSql();

} // namespace qbserver
