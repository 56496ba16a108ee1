#pragma once
// The two databases a server test runs on: a real SQLite file in a directory
// of the test's own, or a fresh schema on the test program's PostgreSQL.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "SqlConnection.h"

namespace qbtest {

enum class Backend { Sqlite, Postgres };

// The server's database target: `dir`/server.db, or a new empty PostgreSQL
// schema. Empty with *error set when PostgreSQL cannot be started.
std::string databaseFor(Backend backend, const std::string& dir, std::string* error);
// A plain connection for looking inside a target (writing too when asked);
// null when it cannot open.
std::unique_ptr<qbserver::SqlConnection> inspect(Backend backend, const std::string& target, bool write = false);

// For INSTANTIATE_TEST_SUITE_P: names the cases "sqlite" and "postgresql".
// The PostgreSQL suites are instantiated with the prefix Postgres, which the
// ctest entry of the shared PostgreSQL selects.
std::string backendName(const ::testing::TestParamInfo<Backend>& info);

} // namespace qbtest
