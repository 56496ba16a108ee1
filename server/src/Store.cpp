#include "Store.h"

#include <sqlite3.h>

#include <unordered_map>

namespace qbserver {

// One SQLite connection with its prepared statements kept for reuse.
class Connection {
public:
    ~Connection() {
        for (auto& [sql, stmt] : cache_) sqlite3_finalize(stmt);
        if (db_) sqlite3_close_v2(db_);
    }
    bool open(const std::string& path, bool create, std::string* error) {
        int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX | (create ? SQLITE_OPEN_CREATE : 0);
        if (sqlite3_open_v2(path.c_str(), &db_, flags, nullptr) != SQLITE_OK) {
            if (error) *error = db_ ? sqlite3_errmsg(db_) : "cannot open database";
            return false;
        }
        sqlite3_busy_timeout(db_, 5000);
        sqlite3_extended_result_codes(db_, 1);
        return true;
    }
    bool exec(const char* sql) { return sqlite3_exec(db_, sql, nullptr, nullptr, nullptr) == SQLITE_OK; }
    std::string lastError() const { return db_ ? sqlite3_errmsg(db_) : "no database"; }
    sqlite3* db() const { return db_; }

    // A cached statement, reset and with its bindings cleared; null on failure.
    sqlite3_stmt* statement(const char* sql) {
        auto it = cache_.find(sql);
        if (it != cache_.end()) {
            sqlite3_reset(it->second);
            sqlite3_clear_bindings(it->second);
            return it->second;
        }
        sqlite3_stmt* stmt = nullptr;
        if (sqlite3_prepare_v3(db_, sql, -1, SQLITE_PREPARE_PERSISTENT, &stmt, nullptr) != SQLITE_OK)
            return nullptr;
        cache_.emplace(sql, stmt);
        return stmt;
    }

private:
    sqlite3* db_ = nullptr;
    std::unordered_map<std::string, sqlite3_stmt*> cache_;
};

namespace {

// Leaves a statement reset when a scope ends, so no read stays open.
struct Reset {
    sqlite3_stmt* s;
    ~Reset() {
        if (s) sqlite3_reset(s);
    }
};

bool bindText(sqlite3_stmt* s, int i, const std::string& v) {
    return sqlite3_bind_text(s, i, v.data(), static_cast<int>(v.size()), SQLITE_TRANSIENT) == SQLITE_OK;
}
bool bindInt(sqlite3_stmt* s, int i, std::int64_t v) { return sqlite3_bind_int64(s, i, v) == SQLITE_OK; }

std::string columnText(sqlite3_stmt* s, int i) {
    auto p = reinterpret_cast<const char*>(sqlite3_column_text(s, i));
    return p ? std::string(p, static_cast<std::size_t>(sqlite3_column_bytes(s, i))) : std::string();
}

const char* const kSchema = R"SQL(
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
)SQL";

constexpr std::size_t kMaxBatch = 1024;

} // namespace

Store::Store() = default;
Store::~Store() { close(); }

bool Store::open(const std::string& path, std::string* error) {
    close();
    path_ = path;
    writer_ = std::make_unique<Connection>();
    if (!writer_->open(path, true, error)) {
        writer_.reset();
        return false;
    }
    // WAL lets the readers work while the writer commits; synchronous=FULL
    // syncs the log on every commit, so an answered write survives a power
    // cut. Group commit (below) keeps that affordable.
    if (!writer_->exec("PRAGMA journal_mode=WAL") || !writer_->exec("PRAGMA synchronous=FULL") ||
        !writer_->exec(kSchema)) {
        if (error) *error = writer_->lastError();
        writer_.reset();
        return false;
    }
    stopping_ = false;
    open_ = true;
    writerThread_ = std::thread([this] { writerLoop(); });
    return true;
}

void Store::close() {
    if (!open_) return;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    if (writerThread_.joinable()) writerThread_.join();
    writer_.reset();
    {
        std::lock_guard<std::mutex> lock(readMutex_);
        readers_.clear();
    }
    open_ = false;
}

Outcome Store::submit(std::function<Outcome(Connection&)> fn) {
    std::future<Outcome> result;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (!open_ || stopping_) return Outcome::failed();
        Job job{std::move(fn), {}};
        result = job.done.get_future();
        queue_.push_back(std::move(job));
    }
    wake_.notify_one();
    return result.get();
}

void Store::writerLoop() {
    std::vector<Job> batch;
    for (;;) {
        {
            std::unique_lock<std::mutex> lock(mutex_);
            wake_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
            if (queue_.empty()) return;  // stopping and nothing left to write
            while (!queue_.empty() && batch.size() < kMaxBatch) {
                batch.push_back(std::move(queue_.front()));
                queue_.pop_front();
            }
        }
        runBatch(batch);
        batch.clear();
    }
}

void Store::runBatch(std::vector<Job>& batch) {
    std::vector<Outcome> results(batch.size(), Outcome::failed());
    Connection& c = *writer_;
    if (c.exec("BEGIN IMMEDIATE")) {
        for (std::size_t i = 0; i < batch.size(); ++i) {
            if (!c.exec("SAVEPOINT job")) continue;
            Outcome o = batch[i].run(c);
            // A request that failed or was refused leaves nothing behind.
            if (o.kind != Outcome::Kind::Reply) c.exec("ROLLBACK TO job");
            c.exec("RELEASE job");
            results[i] = std::move(o);
        }
        if (!c.exec("COMMIT")) {
            c.exec("ROLLBACK");
            for (auto& r : results) r = Outcome::failed();
        }
    }
    for (std::size_t i = 0; i < batch.size(); ++i) batch[i].done.set_value(std::move(results[i]));
}

std::unique_ptr<Connection> Store::acquireReader() {
    {
        std::lock_guard<std::mutex> lock(readMutex_);
        if (!open_) return nullptr;
        if (!readers_.empty()) {
            auto c = std::move(readers_.back());
            readers_.pop_back();
            return c;
        }
    }
    auto c = std::make_unique<Connection>();
    if (!c->open(path_, false, nullptr) || !c->exec("PRAGMA query_only=1")) return nullptr;
    return c;
}

void Store::releaseReader(std::unique_ptr<Connection> c) {
    if (!c) return;
    std::lock_guard<std::mutex> lock(readMutex_);
    if (open_) readers_.push_back(std::move(c));
}

Outcome Store::registerOwner(const std::string& name, const std::string& nowUtc) {
    return submit([name, nowUtc](Connection& c) {
        auto s = c.statement("INSERT INTO owners (name, registered_at) VALUES (?, ?)");
        if (!s) return Outcome::failed();
        Reset r{s};
        if (!bindText(s, 1, name) || !bindText(s, 2, nowUtc) || sqlite3_step(s) != SQLITE_DONE)
            return Outcome::failed();
        return Outcome::reply(std::to_string(sqlite3_last_insert_rowid(c.db())));
    });
}

Outcome Store::renameOwner(std::int64_t ownerNo, const std::string& name) {
    return submit([ownerNo, name](Connection& c) {
        auto s = c.statement("UPDATE owners SET name = ? WHERE owner_no = ?");
        if (!s) return Outcome::failed();
        Reset r{s};
        if (!bindText(s, 1, name) || !bindInt(s, 2, ownerNo) || sqlite3_step(s) != SQLITE_DONE)
            return Outcome::failed();
        if (sqlite3_changes(c.db()) == 0) return Outcome::refused();
        return Outcome::reply("1");
    });
}

Outcome Store::recordDeparture(const Departure& d, const std::string& nowUtc) {
    return submit([d, nowUtc](Connection& c) {
        std::int64_t guests = 0, sum = 0;
        {
            auto s = c.statement("SELECT guests, percent_sum FROM owners WHERE owner_no = ?");
            if (!s) return Outcome::failed();
            Reset r{s};
            if (!bindInt(s, 1, d.ownerNo)) return Outcome::failed();
            int rc = sqlite3_step(s);
            if (rc == SQLITE_DONE) return Outcome::refused();
            if (rc != SQLITE_ROW) return Outcome::failed();
            guests = sqlite3_column_int64(s, 0);
            sum = sqlite3_column_int64(s, 1);
        }
        bool inserted;
        {
            auto s = c.statement(
                "INSERT OR IGNORE INTO departures (owner_no, cat_no, arrival, kind, price_a, price_b, "
                "percent, reported_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?)");
            if (!s) return Outcome::failed();
            Reset r{s};
            if (!bindInt(s, 1, d.ownerNo) || !bindInt(s, 2, d.catNo) || !bindText(s, 3, d.arrival) ||
                !bindInt(s, 4, d.kind) || !bindInt(s, 5, d.priceA) || !bindInt(s, 6, d.priceB) ||
                !bindInt(s, 7, d.percent) || !bindText(s, 8, nowUtc) || sqlite3_step(s) != SQLITE_DONE)
                return Outcome::failed();
            inserted = sqlite3_changes(c.db()) == 1;
        }
        if (inserted) {
            const std::string month = nowUtc.substr(0, 7);
            auto a = c.statement(
                "UPDATE owners SET guests = guests + 1, percent_sum = percent_sum + ? WHERE owner_no = ?");
            auto b = c.statement(
                "INSERT INTO owner_months (month, owner_no, guests, percent_sum) VALUES (?, ?, 1, ?) "
                "ON CONFLICT (month, owner_no) DO UPDATE SET guests = guests + 1, "
                "percent_sum = percent_sum + excluded.percent_sum");
            auto k = c.statement(
                "INSERT INTO owner_kinds (kind, owner_no, best_percent, guests) VALUES (?, ?, ?, 1) "
                "ON CONFLICT (kind, owner_no) DO UPDATE SET guests = guests + 1, "
                "best_percent = max(best_percent, excluded.best_percent)");
            if (!a || !b || !k) return Outcome::failed();
            Reset ra{a}, rb{b}, rk{k};
            if (!bindInt(a, 1, d.percent) || !bindInt(a, 2, d.ownerNo) || sqlite3_step(a) != SQLITE_DONE)
                return Outcome::failed();
            if (!bindText(b, 1, month) || !bindInt(b, 2, d.ownerNo) || !bindInt(b, 3, d.percent) ||
                sqlite3_step(b) != SQLITE_DONE)
                return Outcome::failed();
            if (!bindInt(k, 1, d.kind) || !bindInt(k, 2, d.ownerNo) || !bindInt(k, 3, d.percent) ||
                sqlite3_step(k) != SQLITE_DONE)
                return Outcome::failed();
            guests += 1;
            sum += d.percent;
        }
        return Outcome::reply(std::to_string(guests > 0 ? sum / guests : 0));
    });
}

std::optional<bool> Store::ownerExists(std::int64_t ownerNo) {
    auto c = acquireReader();
    if (!c) return std::nullopt;
    std::optional<bool> result;
    if (auto s = c->statement("SELECT 1 FROM owners WHERE owner_no = ?")) {
        Reset r{s};
        if (bindInt(s, 1, ownerNo)) {
            int rc = sqlite3_step(s);
            if (rc == SQLITE_ROW) result = true;
            else if (rc == SQLITE_DONE) result = false;
        }
    }
    releaseReader(std::move(c));
    return result;
}

namespace {

// Runs a ranking query whose columns are (a, b, name) and lays the rows out
// as "N,..." with the given field order; rank is the standard competition
// rank of the score column (equal scores share a rank).
Outcome rankingReply(Connection& c, const char* sql, const std::function<bool(sqlite3_stmt*)>& bind,
                     bool ownerFirst) {
    auto s = c.statement(sql);
    if (!s) return Outcome::failed();
    Reset r{s};
    if (!bind(s)) return Outcome::failed();
    std::string fields;
    int n = 0;
    std::int64_t lastScore = 0;
    int rank = 0;
    int rc;
    while ((rc = sqlite3_step(s)) == SQLITE_ROW) {
        std::int64_t owner = sqlite3_column_int64(s, 0);
        std::int64_t score = sqlite3_column_int64(s, 1);
        std::string name = columnText(s, 2);
        ++n;
        if (n == 1 || score != lastScore) rank = n;
        lastScore = score;
        if (ownerFirst) {
            fields += "," + std::to_string(owner) + "," + std::to_string(score) + "," + name + "," +
                      std::to_string(rank);
        } else {
            fields += "," + std::to_string(score) + "," + std::to_string(owner) + "," + name;
        }
    }
    if (rc != SQLITE_DONE) return Outcome::failed();
    return Outcome::reply(std::to_string(n) + fields);
}

} // namespace

Outcome Store::ownerRanking(int mode, int type, const std::string& month, int limit) {
    auto c = acquireReader();
    if (!c) return Outcome::failed();
    const char* sql = nullptr;
    if (mode == 1 && type == 1)
        sql = "SELECT owner_no, percent_sum / guests AS score, name FROM owners WHERE guests > 10 "
              "ORDER BY score DESC, owner_no ASC LIMIT ?";
    else if (mode == 1)
        sql = "SELECT m.owner_no, m.percent_sum / m.guests AS score, o.name FROM owner_months m "
              "JOIN owners o ON o.owner_no = m.owner_no WHERE m.month = ? AND m.guests > 10 "
              "ORDER BY score DESC, m.owner_no ASC LIMIT ?";
    else if (type == 1)
        sql = "SELECT owner_no, guests AS score, name FROM owners WHERE guests > 0 "
              "ORDER BY score DESC, owner_no ASC LIMIT ?";
    else
        sql = "SELECT m.owner_no, m.guests AS score, o.name FROM owner_months m "
              "JOIN owners o ON o.owner_no = m.owner_no WHERE m.month = ? AND m.guests > 0 "
              "ORDER BY score DESC, m.owner_no ASC LIMIT ?";
    Outcome o = rankingReply(
        *c, sql,
        [&](sqlite3_stmt* s) {
            if (type == 1) return bindInt(s, 1, limit);
            return bindText(s, 1, month) && bindInt(s, 2, limit);
        },
        true);
    releaseReader(std::move(c));
    return o;
}

Outcome Store::kindRanking(std::int64_t kind, int limit) {
    auto c = acquireReader();
    if (!c) return Outcome::failed();
    Outcome o = rankingReply(
        *c,
        "SELECT k.owner_no, k.best_percent AS score, o.name FROM owner_kinds k "
        "JOIN owners o ON o.owner_no = k.owner_no WHERE k.kind = ? "
        "ORDER BY score DESC, k.owner_no ASC LIMIT ?",
        [&](sqlite3_stmt* s) { return bindInt(s, 1, kind) && bindInt(s, 2, limit); }, false);
    releaseReader(std::move(c));
    return o;
}

} // namespace qbserver
