// The ranking queries over many generated owners, on SQLite and on a real
// PostgreSQL (PostgreSQL's defaults), with their plans: the SQL time of each
// with the ranking indexes, and again without them (the schema before them),
// checking that both give the same rows in the same order. PostgreSQL's
// tables are vacuumed after they are filled, as autovacuum keeps them.
//   qb_server_rankings [OWNERS...]   (default: 100000 1000000)
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "PostgresConnection.h"
#include "Records.h"
#include "SeedData.h"
#include "SqliteConnection.h"
#include "Store.h"
#include "TestPostgres.h"

using namespace qbserver;
using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;

namespace {

// run() passes one or two values, taken from params in placeholder order, so a query added here
// needs exactly one or two of them.
struct Query {
    const char* name;
    // A bare pointer: the text it points to has to outlive the Query.
    const char* sql;
    std::vector<SqlValue> params;
};

// query() gets its values as a braced list whose length is fixed where it is written, hence one
// branch per parameter count.
SqlResult run(SqlConnection& c, const Query& q) {
    if (q.params.size() == 1) return c.query(q.sql, {q.params[0]});
    return c.query(q.sql, {q.params[0], q.params[1]});
}

// Joins the first three columns of each row, in result order, so that comparing two texts compares
// both the rows and their order. Rows (a,1,2) and (b,3,4) give "a,1,2;b,3,4;". Every row needs at
// least three columns.
std::string rowsText(const SqlResult& r) {
    std::string t;
    for (const auto& row : r.rows) t += row[0] + "," + row[1] + "," + row[2] + ";";
    return t;
}

// min / median / 99th percentile / max of `reps` runs, in ms.
std::string timeIt(SqlConnection& c, const Query& q, int reps) {
    std::vector<double> ms;
    for (int i = 0; i < reps; ++i) {
        auto t0 = Clock::now();
        auto r = run(c, q);
        ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
        // A failed run ends the series at once, and the error text takes the place of the timings
        // in the output.
        if (!r.ok) return "failed: " + c.lastError();
    }
    std::sort(ms.begin(), ms.end());
    char buf[128];
    // The positions are plain indexes into the sorted times, so reps has to be at least 1. With
    // 1000 runs the median is ms[500] and p99 is ms[990]; with 50 or 10 runs p99 is ms[49] or
    // ms[9], the same value as the maximum.
    std::snprintf(buf, sizeof buf, "min %.3f / median %.3f / p99 %.3f / max %.3f ms", ms.front(), ms[ms.size() / 2],
                  ms[ms.size() * 99 / 100], ms.back());
    return buf;
}

void measure(const char* backend, const std::string& target, bool postgres, int owners) {
    {
        // The store lives just for this block: it is destroyed before the benchmark opens its own
        // connection to the same target.
        Store store;
        std::string error;
        if (!store.open(target, {}, &error)) {
            std::printf("%s: %s\n", backend, error.c_str());
            return;
        }
    }
    std::unique_ptr<SqlConnection> c;
    if (postgres) c = PostgresConnection::open(target, nullptr);
    else c = SqliteConnection::open(target, true, nullptr);
    // Taken after the connection is open, so the printed time covers the seeding alone.
    auto t0 = Clock::now();
    // The null test comes first, so that neither the seeding nor the error message below goes
    // through a missing connection.
    if (!c || !qbtest::seedOwners(*c, owners)) {
        std::printf("%s: seeding failed: %s\n", backend, c ? c->lastError().c_str() : "no connection");
        return;
    }
    std::printf("\n== %s, %d owners (generated in %.1f s)\n", backend, owners,
                std::chrono::duration<double>(Clock::now() - t0).count());
    // The values stand in the order of the placeholders: the month queries take the month before
    // the number.
    const std::vector<Query> queries = {
        {"ranking.php type 1", ownerRankingSql(OwnerRanking::AverageAllTime), {std::int64_t{100}}},
        {"ranking.php type 2", ownerRankingSql(OwnerRanking::AverageMonth), {std::string("2026-12"), std::int64_t{100}}},
        {"ranking_3.php type 1", ownerRankingSql(OwnerRanking::GuestsAllTime), {std::int64_t{100}}},
        {"ranking_3.php type 2", ownerRankingSql(OwnerRanking::GuestsMonth), {std::string("2026-12"), std::int64_t{100}}},
        {"ranking_2.php", kindRankingSql(), {std::int64_t{7}, std::int64_t{70}}},
    };
    // Row texts of the indexed pass, in the order of queries; the second pass compares its rows at
    // the same position.
    std::vector<std::string> indexed;
    for (const auto& q : queries) {
        run(*c, q);  // prepared and warm
        std::printf("%-22s indexed:   %s\n", q.name, timeIt(*c, q, 1000).c_str());
        indexed.push_back(rowsText(run(*c, q)));
        // In a PostgreSQL EXPLAIN, ANALYZE runs the statement and adds the actual times and row
        // counts to the plan. SQLite's EXPLAIN QUERY PLAN has no such option, so its statement
        // stays as it is.
        std::string planSql = postgres ? std::string("ANALYZE ") + q.sql : q.sql;
        std::vector<std::string> plan = q.params.size() == 1 ? c->plan(planSql.c_str(), {q.params[0]})
                                                             : c->plan(planSql.c_str(), {q.params[0], q.params[1]});
        for (const auto& line : plan) std::printf("      %s\n", line.c_str());
    }
    // These names have to follow the schema: the second pass measures the queries without their
    // indexes just when all five are gone.
    for (const char* index : {"owners_by_average", "owners_by_guests", "owner_months_by_average",
                              "owner_months_by_guests", "owner_kinds_by_best"})
        c->exec((std::string("DROP INDEX ") + index).c_str());
    // Refreshes the planner's statistics after the change, so that the new plans are chosen from
    // current figures.
    if (postgres) c->exec("ANALYZE");
    // New connection: no statement prepared against the dropped indexes.
    if (postgres) c = PostgresConnection::open(target, nullptr);
    else c = SqliteConnection::open(target, true, nullptr);
    // Without the indexes a query can cost far more, so it is repeated less often: 50 times for
    // 100000 owners, 10 times for 1000000. The untimed first run prepares and warms it, as in the
    // indexed pass.
    for (std::size_t i = 0; i < queries.size(); ++i) {
        run(*c, queries[i]);
        std::printf("%-22s no index:  %s%s\n", queries[i].name, timeIt(*c, queries[i], owners > 200000 ? 10 : 50).c_str(),
                    rowsText(run(*c, queries[i])) == indexed[i] ? "  (same rows, same order)" : "  ROWS DIFFER");
    }
}

} // namespace

// A failed measurement or differing rows show in the output alone; the exit status is 1 just when
// the cluster cannot start or a schema cannot be made.
int main(int argc, char** argv) {
    std::vector<int> sizes;
    for (int i = 1; i < argc; ++i) sizes.push_back(std::atoi(argv[i]));
    if (sizes.empty()) sizes = {100000, 1000000};
    // One cluster serves all sizes and is stopped when main ends. It starts before the loop, so
    // without PostgreSQL the SQLite part does not run either.
    qbtest::PostgresCluster cluster;
    std::string error;
    if (!cluster.start(true, &error)) {
        std::printf("PostgreSQL: %s\n", error.c_str());
        return 1;
    }
    for (int n : sizes) {
        // The process id keeps two benchmarks running at the same time out of each other's
        // directory.
        auto dir = fs::temp_directory_path() / ("qb_rankings_" + std::to_string(::getpid()));
        fs::create_directories(dir);
        measure("SQLite", (dir / "r.db").string(), false, n);
        fs::remove_all(dir);
        // A schema per size, such as r100000, keeps the owners of one size out of the tables of
        // the next.
        std::string schema = "r" + std::to_string(n);
        if (!cluster.createSchema(schema, &error)) {
            std::printf("PostgreSQL: %s\n", error.c_str());
            return 1;
        }
        measure("PostgreSQL", cluster.conninfo(schema), true, n);
    }
    return 0;
}
