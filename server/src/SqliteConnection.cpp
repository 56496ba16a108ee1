#include "SqliteConnection.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

#include "Records.h"

namespace qbserver {
namespace {

// "$1" → "?1": the shared SQL numbers its parameters the PostgreSQL way.
std::string sqliteParameters(const char* sql) {
    std::string out(sql);
    for (char& c : out)
        if (c == '$') c = '?';
    return out;
}

// Leaves a statement reset when a scope ends, so no read stays open.
struct Reset {
    sqlite3_stmt* s;
    ~Reset() {
        if (s) sqlite3_reset(s);
    }
};

const std::vector<Migration> kSqliteSchema = {
    {1, R"SQL(
CREATE TABLE IF NOT EXISTS owners (
  owner_no INTEGER PRIMARY KEY AUTOINCREMENT,
  name TEXT NOT NULL,
  registered_at TEXT NOT NULL,
  guests INTEGER NOT NULL DEFAULT 0,
  percent_sum INTEGER NOT NULL DEFAULT 0
);
CREATE TABLE IF NOT EXISTS departures (
  owner_no INTEGER NOT NULL,
  cat_no INTEGER NOT NULL,
  arrival TEXT NOT NULL,
  kind INTEGER NOT NULL,
  price_a INTEGER NOT NULL,
  price_b INTEGER NOT NULL,
  percent INTEGER NOT NULL,
  reported_at TEXT NOT NULL,
  PRIMARY KEY (owner_no, cat_no)
) WITHOUT ROWID;
CREATE TABLE IF NOT EXISTS owner_months (
  month TEXT NOT NULL,
  owner_no INTEGER NOT NULL,
  guests INTEGER NOT NULL,
  percent_sum INTEGER NOT NULL,
  PRIMARY KEY (month, owner_no)
) WITHOUT ROWID;
CREATE TABLE IF NOT EXISTS owner_kinds (
  kind INTEGER NOT NULL,
  owner_no INTEGER NOT NULL,
  best_percent INTEGER NOT NULL,
  guests INTEGER NOT NULL,
  PRIMARY KEY (kind, owner_no)
) WITHOUT ROWID;
)SQL"},
    {2, kRankingIndexes},
    // The same covering indexes as on PostgreSQL; SQLite has no INCLUDE, so
    // the columns follow the key (owner_no already makes each key unique, so
    // the order is the same).
    {3, R"SQL(
DROP INDEX IF EXISTS owners_by_average;
CREATE INDEX owners_by_average ON owners ((percent_sum / guests) DESC, owner_no, percent_sum, guests, name)
  WHERE guests > 10;
DROP INDEX IF EXISTS owners_by_guests;
CREATE INDEX owners_by_guests ON owners (guests DESC, owner_no, name) WHERE guests > 0;
DROP INDEX IF EXISTS owner_months_by_average;
CREATE INDEX owner_months_by_average ON owner_months (month, (percent_sum / guests) DESC, owner_no, percent_sum, guests)
  WHERE guests > 10;
)SQL"},
    // The hash of each owner's secret in a table of its own, written once, so
    // that the owners' rows, rewritten by every departure, stay as narrow as
    // they were (none for the owners registered before secrets). Owner
    // numbers are 64-bit here already.
    {4, "CREATE TABLE owner_secrets (owner_no INTEGER PRIMARY KEY, secret_hash TEXT NOT NULL);"},
};

} // namespace

SqliteConnection::~SqliteConnection() {
    for (auto& [sql, cached] : cache_) sqlite3_finalize(cached.stmt);
    if (db_) sqlite3_close_v2(db_);
}

std::unique_ptr<SqliteConnection> SqliteConnection::open(const std::string& path, bool writer, std::string* error) {
    std::unique_ptr<SqliteConnection> c(new SqliteConnection());
    if (writer) {
        // The file (and so its log, which takes the file's mode) is readable
        // by the server alone: it holds every owner's name and secret hash.
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd >= 0) ::close(fd);
    }
    int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX | (writer ? SQLITE_OPEN_CREATE : 0);
    if (sqlite3_open_v2(path.c_str(), &c->db_, flags, nullptr) != SQLITE_OK) {
        if (error) *error = c->db_ ? sqlite3_errmsg(c->db_) : "cannot open the database";
        return nullptr;
    }
    sqlite3_busy_timeout(c->db_, 5000);
    sqlite3_extended_result_codes(c->db_, 1);
    if (writer) {
        if (sqlite3_db_readonly(c->db_, "main") == 1) {
            if (error) *error = "the database file is read-only";
            return nullptr;
        }
        // WAL lets the readers work while the writer commits; synchronous=FULL
        // syncs the log on every commit, so an answered write survives a
        // power cut (group commit keeps that affordable). The log is
        // checkpointed every 10000 pages (40 MiB): a checkpoint copies each
        // page once however often it was written since the last, and the
        // owners' rows and the rankings' indexes are written again and again,
        // so a rarer checkpoint copies far fewer pages per departure and
        // stalls fewer batches. It is cut back to 64 MiB afterwards, so it
        // cannot keep the space of a burst on a nearly full volume.
        if (!c->exec("PRAGMA journal_mode=WAL") || !c->exec("PRAGMA synchronous=FULL") ||
            !c->exec("PRAGMA wal_autocheckpoint=10000") || !c->exec("PRAGMA journal_size_limit=67108864")) {
            if (error) *error = c->lastError();
            return nullptr;
        }
    } else if (!c->exec("PRAGMA query_only=1")) {
        if (error) *error = c->lastError();
        return nullptr;
    }
    return c;
}

bool SqliteConnection::exec(const char* sql) { return sqlite3_exec(db_, sql, nullptr, nullptr, nullptr) == SQLITE_OK; }

bool SqliteConnection::beginWrite() { return exec("BEGIN IMMEDIATE"); }

bool SqliteConnection::inTransaction() const {
    return db_ && sqlite3_get_autocommit(db_) == 0;
}

std::string SqliteConnection::lastError() const { return db_ ? sqlite3_errmsg(db_) : "no database"; }

const std::vector<Migration>& SqliteConnection::migrations() const { return kSqliteSchema; }

sqlite3_stmt* SqliteConnection::statement(const char* sql) {
    auto it = cache_.find(sql);
    if (it != cache_.end() && it->second.text == sql) {
        sqlite3_reset(it->second.stmt);
        sqlite3_clear_bindings(it->second.stmt);
        return it->second.stmt;
    }
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v3(db_, sqliteParameters(sql).c_str(), -1, SQLITE_PREPARE_PERSISTENT, &stmt, nullptr) !=
        SQLITE_OK)
        return nullptr;
    if (it != cache_.end()) {
        // The same address with another text: a caller's own buffer, reused.
        sqlite3_finalize(it->second.stmt);
        it->second = {sql, stmt};
    } else {
        cache_.emplace(sql, Cached{sql, stmt});
    }
    return stmt;
}

bool SqliteConnection::bind(sqlite3_stmt* s, std::initializer_list<SqlValue> params) {
    int i = 1;
    for (const auto& p : params) {
        int rc;
        if (const auto* n = std::get_if<std::int64_t>(&p))
            rc = sqlite3_bind_int64(s, i, *n);
        else {
            const auto& t = std::get<std::string>(p);
            rc = sqlite3_bind_text(s, i, t.data(), static_cast<int>(t.size()), SQLITE_TRANSIENT);
        }
        if (rc != SQLITE_OK) return false;
        ++i;
    }
    return true;
}

SqlResult SqliteConnection::query(const char* sql, std::initializer_list<SqlValue> params) {
    SqlResult r;
    sqlite3_stmt* s = statement(sql);
    if (!s) return r;
    Reset reset{s};
    if (!bind(s, params)) return r;
    int rc;
    const int columns = sqlite3_column_count(s);
    while ((rc = sqlite3_step(s)) == SQLITE_ROW) {
        std::vector<std::string> row;
        row.reserve(static_cast<std::size_t>(columns));
        for (int c = 0; c < columns; ++c) {
            auto p = reinterpret_cast<const char*>(sqlite3_column_text(s, c));
            row.emplace_back(p ? std::string(p, static_cast<std::size_t>(sqlite3_column_bytes(s, c))) : std::string());
        }
        r.rows.push_back(std::move(row));
    }
    if (rc != SQLITE_DONE) return r;
    r.changes = sqlite3_changes(db_);
    r.ok = true;
    return r;
}

std::vector<std::string> SqliteConnection::plan(const char* sql, std::initializer_list<SqlValue> params) {
    std::vector<std::string> lines;
    sqlite3_stmt* s = nullptr;
    std::string text = "EXPLAIN QUERY PLAN " + sqliteParameters(sql);
    if (sqlite3_prepare_v2(db_, text.c_str(), -1, &s, nullptr) != SQLITE_OK) return lines;
    if (bind(s, params))
        while (sqlite3_step(s) == SQLITE_ROW) {
            auto p = reinterpret_cast<const char*>(sqlite3_column_text(s, 3));
            lines.emplace_back(p ? p : "");
        }
    sqlite3_finalize(s);
    return lines;
}

} // namespace qbserver
