#pragma once
// A connection to a PostgreSQL database (libpq), shared by any number of
// servers.
#include <memory>
#include <string>
#include <unordered_map>

#include "SqlConnection.h"

struct pg_conn;

namespace qbserver {

class PostgresConnection : public SqlConnection {
public:
    ~PostgresConnection() override;
    // conninfo: a postgresql:// address or a "key=value ..." text.
    static std::unique_ptr<PostgresConnection> open(const std::string& conninfo, std::string* error);

    SqlDialect dialect() const override { return SqlDialect::Postgres; }
    bool exec(const char* sql) override;
    SqlResult query(const char* sql, std::initializer_list<SqlValue> params) override;
    bool beginWrite() override;
    bool inTransaction() const override;
    std::string lastError() const override;
    const std::vector<Migration>& migrations() const override;
    std::vector<std::string> plan(const char* sql, std::initializer_list<SqlValue> params) override;

private:
    PostgresConnection() = default;
    // After a failure: a lost connection is opened again for the next
    // statement (its prepared statements are gone with it).
    void recoverIfLost();

    pg_conn* conn_ = nullptr;
    std::unordered_map<std::string, std::string> prepared_;  // SQL → statement name
    std::string error_;
};

// True for the --db values that name a PostgreSQL database.
bool isPostgresTarget(const std::string& target);

} // namespace qbserver
