#pragma once
// A connection to a PostgreSQL database (libpq), shared by any number of
// servers. Every exchange with the database is bounded in time: the
// connection is made within a deadline, each statement must be answered
// within another (or the connection ends), TCP keepalives find a peer that
// went away while idle, and the database itself cancels a statement that
// runs too long and ends a transaction left idle.
#include <chrono>
#include <memory>
#include <string>
#include <unordered_map>

#include "PostgresOpener.h"
#include "SqlConnection.h"

struct pg_conn;
struct pg_result;

namespace qbserver {

class PostgresConnection : public SqlConnection {
public:
    ~PostgresConnection() override;
    // conninfo: a postgresql:// address or a "key=value ..." text. The
    // connection is made within connectDeadline.
    static std::unique_ptr<PostgresConnection> open(const std::string& conninfo, std::string* error,
                                                    std::chrono::milliseconds connectDeadline =
                                                        std::chrono::milliseconds(2000));

    SqlDialect dialect() const override { return SqlDialect::Postgres; }
    bool exec(const char* sql) override;
    SqlResult query(const char* sql, std::initializer_list<SqlValue> params) override;
    bool beginWrite() override;
    bool inTransaction() const override;
    std::string lastError() const override;
    const std::vector<Migration>& migrations() const override;
    std::vector<std::string> plan(const char* sql, std::initializer_list<SqlValue> params) override;
    bool usable() const override;
    bool reconnect() override;
    void setDeadlines(std::chrono::milliseconds statement, std::chrono::milliseconds connect) override;

private:
    PostgresConnection() = default;
    bool connect();
    void setStatementDeadline(std::chrono::milliseconds deadline);
    // Waits for the statement just sent: its last result (the caller clears
    // it), or null when it failed or the deadline passed (then the
    // connection is dropped).
    pg_result* await();
    bool flushed(std::chrono::steady_clock::time_point until);
    void drop(const std::string& why);
    SqlResult collect(pg_result* r);

    std::string conninfo_;
    std::chrono::milliseconds connectDeadline_{2000};
    std::chrono::milliseconds statementDeadline_{0};
    pg_conn* conn_ = nullptr;
    std::unordered_map<std::string, std::string> prepared_;  // SQL → statement name
    std::string error_;
};

} // namespace qbserver
