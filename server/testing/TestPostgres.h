#pragma once
// A real PostgreSQL for the tests and the benchmarks: initdb into a
// temporary directory and a server on a unix socket there, stopped and
// removed when the object goes. Run as an unprivileged user when the caller
// is root, as PostgreSQL refuses root. Missing binaries are an error, never
// a silent skip: tools/install-deps.sh installs them.
#include <string>

namespace qbtest {

class PostgresCluster {
public:
    PostgresCluster() = default;
    ~PostgresCluster();
    PostgresCluster(const PostgresCluster&) = delete;
    PostgresCluster& operator=(const PostgresCluster&) = delete;

    // durable=false turns syncs off (tests: durability is not under test);
    // the benchmarks keep PostgreSQL's defaults.
    bool start(bool durable, std::string* error);
    // A conninfo text; with a schema, for a schema of its own (created empty).
    std::string conninfo(const std::string& schema = {}) const;
    bool createSchema(const std::string& schema, std::string* error) const;

private:
    std::string dir_, as_, pgCtl_;
    bool started_ = false;
};

// For the tests: one cluster per test program, started on first use, and a
// new empty schema on it for each call, so that every test starts from
// nothing without a database of its own. Empty with *error set when
// PostgreSQL cannot be started.
std::string freshPostgresSchema(std::string* error);

} // namespace qbtest
