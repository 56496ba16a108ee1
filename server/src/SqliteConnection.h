#pragma once
// A connection to the SQLite file of the embedded or a standalone server.
#include <memory>
#include <string>
#include <unordered_map>

#include "SqlConnection.h"

struct sqlite3;
struct sqlite3_stmt;

namespace qbserver {

class SqliteConnection : public SqlConnection {
public:
    ~SqliteConnection() override;
    // The writer creates the file and sets the journal; readers only read.
    static std::unique_ptr<SqliteConnection> open(const std::string& path, bool writer, std::string* error);

    SqlDialect dialect() const override { return SqlDialect::Sqlite; }
    bool exec(const char* sql) override;
    SqlResult query(const char* sql, std::initializer_list<SqlValue> params) override;
    bool beginWrite() override;
    bool inTransaction() const override;
    std::string lastError() const override;
    const std::vector<Migration>& migrations() const override;
    std::vector<std::string> plan(const char* sql, std::initializer_list<SqlValue> params) override;

private:
    SqliteConnection() = default;
    // Cached by the text's address (the program's own literals, so no
    // copy or hash per call), checked against the text itself.
    sqlite3_stmt* statement(const char* sql);
    bool bind(sqlite3_stmt* s, std::initializer_list<SqlValue> params);

    sqlite3* db_ = nullptr;
    struct Cached {
        std::string text;
        sqlite3_stmt* stmt;
    };
    std::unordered_map<const char*, Cached> cache_;
};

} // namespace qbserver
