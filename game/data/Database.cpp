#include "data/Database.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <unordered_map>

#include "engine/FileUtils.h"
#include "engine/GameClock.h"
#include "engine/Log.h"

namespace dbdetail {

namespace {

constexpr const char* kFileName = "Quillbrook.db";
constexpr const char* kVfsName = "quillbrook-gameclock";
constexpr int kBusyTimeoutMs = 5;

// ---- A VFS whose clock is the game clock --------------------------------
sqlite3_vfs g_vfs;
bool g_vfsReady = false;

int gameClockTimeInt64(sqlite3_vfs*, sqlite3_int64* out) {
    // Julian day number in milliseconds; 210866760000000 is the Unix epoch.
    double ms = engine::GameClock::instance().nowPrecise() * 1000.0;
    *out = 210866760000000LL + static_cast<sqlite3_int64>(std::llround(ms));
    return SQLITE_OK;
}

int gameClockTime(sqlite3_vfs*, double* out) {
    *out = 2440587.5 + engine::GameClock::instance().nowPrecise() / 86400.0;
    return SQLITE_OK;
}

const char* vfsName() {
    if (!g_vfsReady) {
        sqlite3_vfs* base = sqlite3_vfs_find(nullptr);
        if (base == nullptr) return nullptr;
        // Everything but the clock is the default VFS itself (same methods,
        // same app data), so files behave exactly as with the default.
        g_vfs = *base;
        g_vfs.pNext = nullptr;
        g_vfs.zName = kVfsName;
        g_vfs.xCurrentTime = gameClockTime;
        if (g_vfs.iVersion >= 2) g_vfs.xCurrentTimeInt64 = gameClockTimeInt64;
        if (sqlite3_vfs_register(&g_vfs, 0) != SQLITE_OK) return nullptr;
        g_vfsReady = true;
    }
    return kVfsName;
}

// ---- The connection -------------------------------------------------------
struct Connection {
    sqlite3* db = nullptr;
    std::string path;
    dev_t dev = 0;
    ino_t ino = 0;
    std::unordered_map<std::string, sqlite3_stmt*> statements;
};

Connection g_conn;
// Bumped whenever the connection closes, so a statement held across a
// reopen never touches a finalised handle.
unsigned g_generation = 0;

bool sameFile(const std::string& path) {
    struct stat st{};
    if (::stat(path.c_str(), &st) != 0) return false;
    return st.st_dev == g_conn.dev && st.st_ino == g_conn.ino;
}

void closeNow() {
    for (auto& [sql, stmt] : g_conn.statements) sqlite3_finalize(stmt);
    g_conn.statements.clear();
    if (g_conn.db != nullptr) sqlite3_close(g_conn.db);
    g_conn = Connection{};
    ++g_generation;
}

bool openAt(const std::string& path) {
    closeNow();
    // Only a regular file (or none yet) is opened: SQLite would wait for ever
    // reading a FIFO under the name.
    struct stat before{};
    if (::stat(path.c_str(), &before) == 0 && !S_ISREG(before.st_mode)) {
        QB_LOGW("database: %s is not a regular file; not opened", path.c_str());
        return false;
    }
    const char* vfs = vfsName();
    sqlite3* db = nullptr;
    int rc = sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, vfs);
    if (rc != SQLITE_OK) {
        QB_LOGW("database: cannot open %s (%s)", path.c_str(), db ? sqlite3_errmsg(db) : "no memory");
        if (db != nullptr) sqlite3_close(db);
        return false;
    }
    // Write-ahead log, synced at every commit (synchronous FULL): a write is
    // on disk when its statement returns, at the cost of one sync instead of
    // the three a rollback journal needs. Checkpoints: SQLite's automatic
    // one at 1000 pages (about 4 MB), run inside a commit on this thread.
    // This connection is the only one, so no reader can hold a checkpoint
    // back and the log stays bounded; after a checkpoint the log file is cut
    // back to 1 MB, and closing the connection checkpoints and removes it.
    sqlite3_exec(db, "PRAGMA journal_mode=WAL;", nullptr, nullptr, nullptr);
    sqlite3_exec(db, "PRAGMA synchronous=FULL;", nullptr, nullptr, nullptr);
    sqlite3_exec(db, "PRAGMA journal_size_limit=1048576;", nullptr, nullptr, nullptr);
    // Another program holding the file (a backup, a viewer) is waited for
    // only briefly: a write that cannot get in fails and the caller says so,
    // rather than the game stalling for seconds on the main thread.
    sqlite3_busy_timeout(db, kBusyTimeoutMs);
    struct stat st{};
    if (::stat(path.c_str(), &st) != 0) {
        sqlite3_close(db);
        return false;
    }
    g_conn.db = db;
    g_conn.path = path;
    g_conn.dev = st.st_dev;
    g_conn.ino = st.st_ino;
    return true;
}

} // namespace

std::string databasePath() { return engine::FileUtils::getInstance().getWritablePath() + kFileName; }

sqlite3* connection() {
    std::string path = databasePath();
    if (g_conn.db != nullptr && g_conn.path == path && sameFile(path)) return g_conn.db;
    if (!openAt(path)) return nullptr;
    return g_conn.db;
}

void closeConnection() { closeNow(); }

bool exec(const char* sql) {
    sqlite3* db = connection();
    if (db == nullptr) return false;
    char* err = nullptr;
    int rc = sqlite3_exec(db, sql, nullptr, nullptr, &err);
    if (rc != SQLITE_OK) {
        QB_LOGD("database: %s", err ? err : sqlite3_errstr(rc));
        sqlite3_free(err);
        return false;
    }
    return true;
}

// ---- Start-up check ---------------------------------------------------------
namespace {
bool isDamage(int rc) {
    const int primary = rc & 0xff;
    return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB;
}
} // namespace

Health quickCheck() {
    sqlite3* db = connection();
    if (db == nullptr) return Health::Unknown;
    sqlite3_stmt* st = nullptr;
    int rc = sqlite3_prepare_v2(db, "PRAGMA quick_check;", -1, &st, nullptr);
    bool fault = false;
    if (rc == SQLITE_OK) {
        while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
            const auto* finding = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
            if (finding != nullptr && std::strcmp(finding, "ok") == 0) continue;
            fault = true;
            QB_LOGW("database: quick check: %s", finding ? finding : "(no text)");
        }
    }
    sqlite3_finalize(st);
    if (rc != SQLITE_DONE && rc != SQLITE_OK) {
        QB_LOGW("database: quick check stopped: %s", sqlite3_errstr(rc));
        return isDamage(rc) ? Health::Damaged : Health::Unknown;
    }
    return fault ? Health::Damaged : Health::Sound;
}

std::string moveAside() {
    // Whatever the log holds belongs to the damaged copy, not the file.
    if (g_conn.db != nullptr) sqlite3_db_config(g_conn.db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    closeNow();
    const std::string path = databasePath();
    const std::string aside = engine::FileUtils::getInstance().moveAsideDamaged(path);
    if (aside.empty()) return {};
    // A log left beside the fresh file would be read into it: never keep it there.
    if (::rename((path + "-wal").c_str(), (aside + "-wal").c_str()) != 0 && errno != ENOENT) {
        QB_LOGW("database: cannot keep the log of %s (%s)", path.c_str(), std::strerror(errno));
        ::unlink((path + "-wal").c_str());
    }
    ::unlink((path + "-shm").c_str()); // an index of the log, rebuilt whenever needed
    QB_LOGW("database: %s was damaged; kept as %s", path.c_str(), aside.c_str());
    return aside;
}

// ---- Statements -----------------------------------------------------------
Statement::Statement(const char* sql) {
    db_ = connection();
    if (db_ == nullptr) return;
    generation_ = g_generation;
    auto it = g_conn.statements.find(sql);
    if (it != g_conn.statements.end()) {
        stmt_ = it->second;
        return;
    }
    sqlite3_stmt* stmt = nullptr;
    int rc = sqlite3_prepare_v3(db_, sql, -1, SQLITE_PREPARE_PERSISTENT, &stmt, nullptr);
    if (rc != SQLITE_OK || stmt == nullptr) {
        QB_LOGD("database: prepare failed: %s", sqlite3_errmsg(db_));
        if (stmt != nullptr) sqlite3_finalize(stmt);
        return;
    }
    g_conn.statements.emplace(sql, stmt);
    stmt_ = stmt;
}

Statement::~Statement() {
    if (stmt_ == nullptr || generation_ != g_generation) return;
    sqlite3_reset(stmt_);
    sqlite3_clear_bindings(stmt_);
}

void Statement::bind(int index, std::int32_t value) {
    if (stmt_) sqlite3_bind_int(stmt_, index, value);
}

void Statement::bind(int index, const std::string& text) {
    // Length from the terminating zero, copied by SQLite.
    if (stmt_) sqlite3_bind_text(stmt_, index, text.c_str(), -1, SQLITE_TRANSIENT);
}

void Statement::bind(int index, double value) {
    if (stmt_) sqlite3_bind_double(stmt_, index, value);
}

int Statement::step() {
    if (stmt_ == nullptr) return SQLITE_MISUSE;
    int rc = sqlite3_step(stmt_);
    if (rc != SQLITE_ROW && rc != SQLITE_DONE) QB_LOGD("database: step failed: %s", sqlite3_errmsg(db_));
    return rc;
}

bool Statement::run() {
    int rc;
    while ((rc = step()) == SQLITE_ROW) {
    }
    return rc == SQLITE_DONE;
}

std::string Statement::text(int column) const {
    switch (sqlite3_column_type(stmt_, column)) {
    case SQLITE_INTEGER: return std::to_string(sqlite3_column_int64(stmt_, column));
    case SQLITE_FLOAT: {
        char buf[64];
        std::snprintf(buf, sizeof buf, "%f", sqlite3_column_double(stmt_, column));
        return buf;
    }
    case SQLITE_NULL: {
        const char* decl = sqlite3_column_decltype(stmt_, column);
        if (decl != nullptr && (std::strstr(decl, "INT") || std::strstr(decl, "int"))) return "0";
        return "";
    }
    default: {
        const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, column));
        int n = sqlite3_column_bytes(stmt_, column);
        return p ? std::string(p, static_cast<std::size_t>(n)) : std::string();
    }
    }
}

std::int32_t Statement::integer(int column) const { return sqlite3_column_int(stmt_, column); }

} // namespace dbdetail
