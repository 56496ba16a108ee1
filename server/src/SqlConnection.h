#pragma once
// One connection to the server's database, SQLite or PostgreSQL. The records
// and rankings are written once, in the SQL both accept: parameters are $1,
// $2, ... (each used once, in order), upserts are ON CONFLICT, new keys come
// back with RETURNING. The one exception is the departure on PostgreSQL,
// written as a single statement (Records.cpp), where every statement costs a
// round trip to the database.
#include <chrono>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <variant>
#include <vector>

namespace qbserver {

using SqlValue = std::variant<std::int64_t, std::string>;

struct SqlResult {
    bool ok = false;
    std::vector<std::vector<std::string>> rows;  // every column as text
    std::int64_t changes = 0;                    // rows inserted, updated or deleted
};

// A step of the schema: applied once, in order, recorded in schema_version.
struct Migration {
    int version;
    const char* sql;  // one or more statements
};

enum class SqlDialect { Sqlite, Postgres };

class SqlConnection {
public:
    virtual ~SqlConnection() = default;
    virtual SqlDialect dialect() const = 0;
    // Statements without parameters (schema, transaction control).
    virtual bool exec(const char* sql) = 0;
    // One statement with parameters, prepared once per connection.
    virtual SqlResult query(const char* sql, std::initializer_list<SqlValue> params) = 0;
    // Starts a transaction that will write.
    virtual bool beginWrite() = 0;
    virtual bool inTransaction() const = 0;
    virtual std::string lastError() const = 0;
    // The schema of this kind of database, oldest step first.
    virtual const std::vector<Migration>& migrations() const = 0;
    // The plan of a statement, one line per step (for the plan checks).
    virtual std::vector<std::string> plan(const char* sql, std::initializer_list<SqlValue> params) = 0;

    // A database behind a network can be lost: then the connection is no
    // longer usable, every statement on it fails at once, and reconnect()
    // opens it again (false while the database cannot be reached). A file
    // is never lost.
    virtual bool usable() const { return true; }
    virtual bool reconnect() { return true; }
    // Every statement must be answered within `statement` (zero: no limit),
    // and reconnect() give up after `connect`; a statement that is not
    // answered ends the connection, so that a database that stopped
    // answering fails a request rather than holding it.
    virtual void setDeadlines(std::chrono::milliseconds statement, std::chrono::milliseconds connect) {
        (void)statement;
        (void)connect;
    }
};

} // namespace qbserver
