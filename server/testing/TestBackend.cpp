/*
 * Chooses SQLite or PostgreSQL by the Backend value: for SQLite the target is only a path and no
 * file is made here, while for PostgreSQL each call asks for a new schema.
 */
#include "TestBackend.h"

#include "PostgresConnection.h"
#include "SqliteConnection.h"
#include "TestPostgres.h"

namespace qbtest {

std::string databaseFor(Backend backend, const std::string& dir, std::string* error) {
    if (backend == Backend::Sqlite) return dir + "/server.db";
    return freshPostgresSchema(error);
}

std::unique_ptr<qbserver::SqlConnection> inspect(Backend backend, const std::string& target, bool write) {
    if (backend == Backend::Sqlite) return qbserver::SqliteConnection::open(target, write, nullptr);
    // `write` plays no part here; only the SQLite connection is told of it.
    return qbserver::PostgresConnection::open(target, nullptr);
}

std::string backendName(const ::testing::TestParamInfo<Backend>& info) {
    return info.param == Backend::Sqlite ? "sqlite" : "postgresql";
}

} // namespace qbtest
