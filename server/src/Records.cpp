#include "Records.h"

#include <algorithm>
#include <cstdlib>

namespace qbserver {
namespace {

std::int64_t toInt(const std::string& s) { return std::strtoll(s.c_str(), nullptr, 10); }

// Compares two hashes without an early exit, so that the time taken says
// nothing of how much of a guess was right.
bool sameSecret(const std::string& a, const std::string& b) {
    unsigned diff = a.size() == b.size() ? 0u : 1u;
    const std::size_t n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i) diff |= static_cast<unsigned char>(a[i]) ^ static_cast<unsigned char>(b[i]);
    return diff == 0;
}

// Rows of (owner, score, name), laid out as "N,..." in the given field order.
Outcome rankingReply(const SqlResult& r, bool ownerFirst) {
    if (!r.ok) return Outcome::failed();
    std::string fields;
    int n = 0, rank = 0;
    std::string lastScore;
    for (const auto& row : r.rows) {
        ++n;
        if (n == 1 || row[1] != lastScore) rank = n;
        lastScore = row[1];
        if (ownerFirst)
            fields += "," + row[0] + "," + row[1] + "," + row[2] + "," + std::to_string(rank);
        else
            fields += "," + row[1] + "," + row[0] + "," + row[2];
    }
    return Outcome::reply(std::to_string(n) + fields);
}

} // namespace

bool prepareDatabase(SqlConnection& c, std::string* error) {
    auto fail = [&](const std::string& what) {
        if (error) *error = what + ": " + c.lastError();
        return false;
    };
    // Several servers may start at once: the table may appear between our
    // check and our create, so the create is tried again.
    bool created = false;
    for (int attempt = 0; attempt < 3 && !created; ++attempt)
        created = c.exec("CREATE TABLE IF NOT EXISTS schema_version (version INTEGER PRIMARY KEY)");
    if (!created) return fail("cannot create the schema table");
    int newest = 0;
    for (const auto& m : c.migrations()) newest = m.version;
    auto current = c.query("SELECT max(version) FROM schema_version", {});
    if (!current.ok) return fail("cannot read the schema version");
    if (!current.rows.empty() && toInt(current.rows[0][0]) > newest) {
        if (error) *error = "the database schema is newer than this server";
        return false;
    }
    for (const auto& m : c.migrations()) {
        // The row claims the step: a second server waits for the first one's
        // commit, then finds the step taken and skips it.
        if (!c.beginWrite()) return fail("cannot start a transaction");
        auto claim = c.query("INSERT INTO schema_version (version) VALUES ($1) ON CONFLICT DO NOTHING",
                             {std::int64_t{m.version}});
        if (!claim.ok || (claim.changes == 1 && !c.exec(m.sql)) || !c.exec("COMMIT")) {
            std::string reason = c.lastError();
            c.exec("ROLLBACK");
            if (error) *error = "cannot update the schema to version " + std::to_string(m.version) + ": " + reason;
            return false;
        }
    }
    // A read-only file, volume, role or replica shows here rather than at the
    // first player's write.
    if (!c.beginWrite() || !c.query("UPDATE schema_version SET version = version WHERE version = $1",
                                     {std::int64_t{newest}})
                                .ok ||
        !c.exec("COMMIT")) {
        std::string reason = c.lastError();
        c.exec("ROLLBACK");
        if (error) *error = "the database cannot be written: " + reason;
        return false;
    }
    return true;
}

Outcome registerOwner(SqlConnection& c, const std::string& name, const std::string& nowUtc,
                      const std::string& secretHash) {
    // The owner and its secret's hash are one: never an owner without it (it
    // would be taken for one registered before secrets). On PostgreSQL one
    // statement, which may run outside a transaction; on SQLite the batch's
    // transaction holds both.
    if (c.dialect() == SqlDialect::Postgres) {
        auto r = c.query("WITH o AS (INSERT INTO owners (name, registered_at) VALUES ($1, $2) RETURNING owner_no) "
                         "INSERT INTO owner_secrets (owner_no, secret_hash) SELECT owner_no, $3 FROM o RETURNING owner_no",
                         {name, nowUtc, secretHash});
        if (!r.ok || r.rows.size() != 1) return Outcome::failed();
        return Outcome::reply(r.rows[0][0]);
    }
    auto r = c.query("INSERT INTO owners (name, registered_at) VALUES ($1, $2) RETURNING owner_no", {name, nowUtc});
    if (!r.ok || r.rows.size() != 1) return Outcome::failed();
    if (!c.query("INSERT INTO owner_secrets (owner_no, secret_hash) VALUES ($1, $2)", {toInt(r.rows[0][0]), secretHash}).ok)
        return Outcome::failed();
    return Outcome::reply(r.rows[0][0]);
}

Outcome checkSecret(const std::string& storedHash, const std::string& presentedHash) {
    if (storedHash.empty()) return Outcome::reply("");  // registered before secrets: nothing to check
    if (presentedHash.empty()) return Outcome::refused("no-secret");
    return sameSecret(presentedHash, storedHash) ? Outcome::reply("") : Outcome::refused("wrong-secret");
}

Outcome authorizeOwner(SqlConnection& c, std::int64_t ownerNo, const std::string& presentedHash,
                       std::string* stored) {
    auto r = c.query("SELECT s.secret_hash FROM owners o LEFT JOIN owner_secrets s ON s.owner_no = o.owner_no "
                     "WHERE o.owner_no = $1",
                     {ownerNo});
    if (!r.ok) return Outcome::failed();
    if (r.rows.empty()) return Outcome::refused("unknown-owner");
    if (stored) *stored = r.rows[0][0];
    return checkSecret(r.rows[0][0], presentedHash);
}

Outcome renameOwner(SqlConnection& c, std::int64_t ownerNo, const std::string& name) {
    auto r = c.query("UPDATE owners SET name = $1 WHERE owner_no = $2", {name, ownerNo});
    if (!r.ok) return Outcome::failed();
    if (r.changes == 0) return Outcome::refused("unknown-owner");
    return Outcome::reply("1");
}

namespace {

// The owner's average after a departure that inserted nothing: a repeat (its
// first report may have been committed by another server a moment ago, so
// this is a statement of its own, seeing that commit), or an unknown owner.
Outcome totalsAfterRepeat(SqlConnection& c, std::int64_t ownerNo) {
    auto totals = c.query("SELECT guests, percent_sum FROM owners WHERE owner_no = $1", {ownerNo});
    if (!totals.ok) return Outcome::failed();
    if (totals.rows.empty()) return Outcome::refused("unknown-owner");
    std::int64_t guests = toInt(totals.rows[0][0]), sum = toInt(totals.rows[0][1]);
    return Outcome::reply(std::to_string(guests > 0 ? sum / guests : 0));
}

// PostgreSQL: the whole departure in one statement, atomic on its own, so one
// round trip (the same steps, in the same order, as the portable form below).
Outcome recordDepartureInOneStatement(SqlConnection& c, const Departure& d, const std::string& nowUtc) {
    auto r = c.query(
        "WITH ins AS ("
        "  INSERT INTO departures (owner_no, cat_no, arrival, kind, price_a, price_b, percent, reported_at)"
        "  SELECT $1::bigint, $2::integer, $3::text, $4::integer, $5::bigint, $6::bigint, $7::integer, $8::text"
        "  WHERE EXISTS (SELECT 1 FROM owners WHERE owner_no = $1::bigint)"
        "  ON CONFLICT (owner_no, cat_no) DO NOTHING RETURNING owner_no, kind, percent),"
        " upd AS ("
        "  UPDATE owners SET guests = owners.guests + 1, percent_sum = owners.percent_sum + ins.percent"
        "  FROM ins WHERE owners.owner_no = ins.owner_no RETURNING owners.guests, owners.percent_sum),"
        " mon AS ("
        "  INSERT INTO owner_months (month, owner_no, guests, percent_sum) SELECT $9::text, owner_no, 1, percent FROM ins"
        "  ON CONFLICT (month, owner_no) DO UPDATE SET guests = owner_months.guests + 1,"
        "  percent_sum = owner_months.percent_sum + excluded.percent_sum),"
        " kin AS ("
        "  INSERT INTO owner_kinds (kind, owner_no, best_percent, guests) SELECT kind, owner_no, percent, 1 FROM ins"
        "  ON CONFLICT (kind, owner_no) DO UPDATE SET guests = owner_kinds.guests + 1,"
        "  best_percent = CASE WHEN excluded.best_percent > owner_kinds.best_percent"
        "  THEN excluded.best_percent ELSE owner_kinds.best_percent END)"
        " SELECT guests, percent_sum FROM upd",
        {d.ownerNo, d.catNo, d.arrival, d.kind, d.priceA, d.priceB, d.percent, nowUtc, nowUtc.substr(0, 7)});
    if (!r.ok) return Outcome::failed();
    if (r.rows.empty()) return totalsAfterRepeat(c, d.ownerNo);
    std::int64_t guests = toInt(r.rows[0][0]), sum = toInt(r.rows[0][1]);
    return Outcome::reply(std::to_string(guests > 0 ? sum / guests : 0));
}

} // namespace

Outcome recordDeparture(SqlConnection& c, const Departure& d, const std::string& nowUtc) {
    if (c.dialect() == SqlDialect::Postgres) return recordDepartureInOneStatement(c, d, nowUtc);
    // The key (owner, cat number) keeps one record per visit on every server
    // sharing the database: a repeat, or an unknown owner, inserts nothing.
    auto inserted = c.query(
        "INSERT INTO departures (owner_no, cat_no, arrival, kind, price_a, price_b, percent, reported_at) "
        "SELECT $1, $2, $3, $4, $5, $6, $7, $8 WHERE EXISTS (SELECT 1 FROM owners WHERE owner_no = $9) "
        "ON CONFLICT (owner_no, cat_no) DO NOTHING",
        {d.ownerNo, d.catNo, d.arrival, d.kind, d.priceA, d.priceB, d.percent, nowUtc, d.ownerNo});
    if (!inserted.ok) return Outcome::failed();
    SqlResult totals;
    if (inserted.changes == 1) {
        // The owner's row first: concurrent departures of one owner queue
        // here, and every transaction takes its rows in the same order.
        totals = c.query(
            "UPDATE owners SET guests = guests + 1, percent_sum = percent_sum + $1 WHERE owner_no = $2 "
            "RETURNING guests, percent_sum",
            {d.percent, d.ownerNo});
        if (!totals.ok || totals.rows.size() != 1) return Outcome::failed();
        const std::string month = nowUtc.substr(0, 7);
        if (!c.query("INSERT INTO owner_months (month, owner_no, guests, percent_sum) VALUES ($1, $2, 1, $3) "
                     "ON CONFLICT (month, owner_no) DO UPDATE SET guests = owner_months.guests + 1, "
                     "percent_sum = owner_months.percent_sum + excluded.percent_sum",
                     {month, d.ownerNo, d.percent})
                 .ok)
            return Outcome::failed();
        // The best percentage is a key of the kind ranking's index: written
        // only when it is beaten, so that most departures leave the index
        // (a page of it per departure, written to the log at every commit)
        // alone.
        auto best = c.query("INSERT INTO owner_kinds (kind, owner_no, best_percent, guests) VALUES ($1, $2, $3, 1) "
                            "ON CONFLICT (kind, owner_no) DO UPDATE SET guests = owner_kinds.guests + 1 "
                            "RETURNING best_percent",
                            {d.kind, d.ownerNo, d.percent});
        if (!best.ok || best.rows.size() != 1) return Outcome::failed();
        if (toInt(best.rows[0][0]) < d.percent &&
            !c.query("UPDATE owner_kinds SET best_percent = $1 WHERE kind = $2 AND owner_no = $3",
                     {d.percent, d.kind, d.ownerNo})
                 .ok)
            return Outcome::failed();
    } else {
        return totalsAfterRepeat(c, d.ownerNo);
    }
    std::int64_t guests = toInt(totals.rows[0][0]), sum = toInt(totals.rows[0][1]);
    return Outcome::reply(std::to_string(guests > 0 ? sum / guests : 0));
}

const char* ownerRankingSql(OwnerRanking which) {
    // Each ORDER BY is the order of one index, read from its start.
    switch (which) {
        case OwnerRanking::AverageAllTime:
            return "SELECT owner_no, percent_sum / guests, name FROM owners WHERE guests > 10 "
                   "ORDER BY (percent_sum / guests) DESC, owner_no LIMIT $1";
        case OwnerRanking::AverageMonth:
            return "SELECT m.owner_no, m.percent_sum / m.guests, o.name FROM owner_months m "
                   "JOIN owners o ON o.owner_no = m.owner_no WHERE m.month = $1 AND m.guests > 10 "
                   "ORDER BY (m.percent_sum / m.guests) DESC, m.owner_no LIMIT $2";
        case OwnerRanking::GuestsAllTime:
            return "SELECT owner_no, guests, name FROM owners WHERE guests > 0 "
                   "ORDER BY guests DESC, owner_no LIMIT $1";
        case OwnerRanking::GuestsMonth:
            return "SELECT m.owner_no, m.guests, o.name FROM owner_months m "
                   "JOIN owners o ON o.owner_no = m.owner_no WHERE m.month = $1 "
                   "ORDER BY m.guests DESC, m.owner_no LIMIT $2";
    }
    return "";
}

const char* kindRankingSql() {
    return "SELECT k.owner_no, k.best_percent, o.name FROM owner_kinds k "
           "JOIN owners o ON o.owner_no = k.owner_no WHERE k.kind = $1 "
           "ORDER BY k.best_percent DESC, k.owner_no LIMIT $2";
}

Outcome ownerRanking(SqlConnection& c, OwnerRanking which, const std::string& month, int limit) {
    const bool monthly = which == OwnerRanking::AverageMonth || which == OwnerRanking::GuestsMonth;
    SqlResult r = monthly ? c.query(ownerRankingSql(which), {month, std::int64_t{limit}})
                          : c.query(ownerRankingSql(which), {std::int64_t{limit}});
    return rankingReply(r, true);
}

Outcome kindRanking(SqlConnection& c, std::int64_t kind, int limit) {
    return rankingReply(c.query(kindRankingSql(), {kind, std::int64_t{limit}}), false);
}

} // namespace qbserver
