/*
 * Builds a private PostgreSQL server from the installed binaries and hands out schemas on it.
 * start makes the temporary directory, runs initdb and then pg_ctl, and must succeed before
 * conninfo or createSchema can reach a server; the destructor undoes as much as start got done.
 * freshPostgresSchema keeps one such cluster for the process behind a mutex and returns a
 * connection text naming a new schema. Failures travel as false or an empty string with the error
 * text filled in.
 */
#include "TestPostgres.h"

#include <pwd.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <mutex>

#include "PostgresConnection.h"

namespace fs = std::filesystem;

namespace qbtest {
namespace {

std::string binDir() {
    std::error_code ec;
    // A directory counts only with both tools present, and the first match wins, so 15 is taken
    // before a newer 17.
    for (const char* v : {"15", "16", "17", "14", "13"}) {
        fs::path p = fs::path("/usr/lib/postgresql") / v / "bin";
        if (fs::exists(p / "initdb", ec) && fs::exists(p / "pg_ctl", ec)) return p.string();
    }
    return {};
}

int run(const std::string& command) { return std::system(command.c_str()); }

} // namespace

PostgresCluster::~PostgresCluster() {
    // The -w wait lets the server exit before its data directory is removed below.
    if (started_) run(pgCtl_ + " -D " + dir_ + "/data -m immediate -w stop >/dev/null 2>&1");
    if (!dir_.empty()) {
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }
}

bool PostgresCluster::start(bool durable, std::string* error) {
    std::string bin = binDir();
    if (bin.empty()) {
        *error = "PostgreSQL binaries (initdb, pg_ctl) are missing: run tools/install-deps.sh";
        return false;
    }
    char templ[] = "/tmp/qb_pg_XXXXXX";
    if (!::mkdtemp(templ)) {
        *error = "cannot make a temporary directory";
        return false;
    }
    dir_ = templ;
    if (::geteuid() == 0) {
        const passwd* pw = ::getpwnam("postgres");
        // mkdtemp leaves the directory open to its owner alone, so the user that runs initdb must
        // own it.
        if (!pw || ::chown(dir_.c_str(), pw->pw_uid, pw->pw_gid) != 0) {
            *error = "no unprivileged user \"postgres\" to run PostgreSQL as: run tools/install-deps.sh";
            return false;
        }
        as_ = std::string("runuser -u ") + pw->pw_name + " -- ";
    }
    pgCtl_ = as_ + bin + "/pg_ctl";
    if (run(as_ + bin + "/initdb -D " + dir_ + "/data -A trust -U qb --no-sync -E UTF8 >" + dir_ +
            "/initdb.log 2>&1") != 0) {
        *error = "initdb failed (see " + dir_ + "/initdb.log)";
        return false;
    }
    std::string options = "-k " + dir_ + " -c listen_addresses='' -c max_connections=300";
    if (!durable) options += " -c fsync=off -c synchronous_commit=off -c full_page_writes=off";
    if (run(pgCtl_ + " -D " + dir_ + "/data -l " + dir_ + "/server.log -w -t 60 -o \"" + options +
            "\" start >/dev/null 2>&1") != 0) {
        *error = "PostgreSQL did not start (see " + dir_ + "/server.log)";
        return false;
    }
    started_ = true;
    return true;
}

std::string PostgresCluster::conninfo(const std::string& schema) const {
    std::string base = "host=" + dir_ + " user=qb dbname=postgres";
    // With search_path set at connect, unqualified table names land in that schema.
    return schema.empty() ? base : base + " options=-csearch_path=" + schema;
}

bool PostgresCluster::createSchema(const std::string& schema, std::string* error) const {
    auto admin = qbserver::PostgresConnection::open(conninfo(), error);
    if (!admin) return false;
    if (!admin->exec(("CREATE SCHEMA " + schema).c_str())) {
        *error = "cannot create a schema: " + admin->lastError();
        return false;
    }
    return true;
}

namespace {
std::mutex g_mutex;
std::unique_ptr<PostgresCluster> g_cluster;
std::string g_error;
std::atomic<int> g_schemas{0};
} // namespace

std::string freshPostgresSchema(std::string* error) {
    std::lock_guard<std::mutex> lock(g_mutex);
    // A failed start leaves g_error set, so later calls give the same error at once instead of
    // trying again.
    if (!g_cluster && g_error.empty()) {
        auto c = std::make_unique<PostgresCluster>();
        if (c->start(false, &g_error)) {
            g_cluster = std::move(c);
            // Stopped and removed at exit, after the last test.
            std::atexit([] { g_cluster.reset(); });
        }
    }
    if (!g_cluster) {
        *error = g_error;
        return {};
    }
    // Process id and counter keep names apart, as in t4711_1 and then t4711_2.
    std::string schema = "t" + std::to_string(::getpid()) + "_" + std::to_string(++g_schemas);
    if (!g_cluster->createSchema(schema, error)) return {};
    return g_cluster->conninfo(schema);
}

} // namespace qbtest
