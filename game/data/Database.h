#pragma once
// The one SQLite connection behind Util (internal to game_data).
//
// Opened on first use at <writable directory>/Quillbrook.db and reopened when
// the writable directory changes or the file at that path is no longer the
// one that was opened (removed or replaced), so the cached connection never
// writes into a file nobody will read again. Durability: write-ahead log
// synced at every commit (synchronous FULL): a write is on disk when its
// statement returns. The checkpoint policy is explained in Database.cpp.
//
// The connection uses a VFS that delegates everything to the system's default
// one except the current time, which comes from engine::GameClock, so SQL
// datetime('now','localtime') agrees with Util::nowText.
#include <sqlite3.h>

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

namespace dbdetail {

// The open connection, or nullptr when the database cannot be opened.
sqlite3* connection();
// Closes the connection (tests, shutdown). The next use opens it again.
void closeConnection();
// Full path of the database file for the current writable directory.
std::string databasePath();

// A prepared statement from the connection's cache, reset and unbound when
// the holder goes away. Invalid (ok() false) when open or prepare failed.
class Statement {
public:
    explicit Statement(const char* sql);
    ~Statement();
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    bool ok() const { return stmt_ != nullptr; }
    sqlite3_stmt* get() const { return stmt_; }
    sqlite3* db() const { return db_; }

    void bind(int index, std::int32_t value);
    void bind(int index, const std::string& text);
    void bind(int index, double value);
    // SQLITE_ROW, SQLITE_DONE or an error code (SQLITE_MISUSE when !ok()).
    int step();
    // Steps to the end; true when the statement completed.
    bool run();

    // Column as text by the game's row rules: integers "%d"-style, reals
    // "%f", text copied, NULL "0" for integer-declared columns, else "".
    std::string text(int column) const;
    std::int32_t integer(int column) const;

private:
    sqlite3* db_ = nullptr;
    sqlite3_stmt* stmt_ = nullptr;
    unsigned generation_ = 0;
};

// Runs SQL that returns no rows without caching it (CREATE, DROP, BEGIN...).
bool exec(const char* sql);

// SQLite's quick check of the database file. Damaged: SQLite calls the file
// no database or corrupt, or the check reports a fault. Unknown: it could not
// be looked at (cannot be opened, busy, an I/O error).
enum class Health { Sound, Damaged, Unknown };
Health quickCheck();
// Closes the connection without folding its write-ahead log into the file,
// then moves the file aside under a dated name, the log beside it as
// "<new name>-wal" (where SQLite looks for it when the copy is opened). The
// new name, or "" when the file could not be moved.
std::string moveAside();

} // namespace dbdetail
