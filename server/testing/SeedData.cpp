#include "SeedData.h"

#include <string>

namespace qbtest {

bool seedOwners(qbserver::SqlConnection& c, int n) {
    const std::string owners =
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " + std::to_string(n) +
        ") INSERT INTO owners (owner_no, name, registered_at, guests, percent_sum) "
        "SELECT i, 'owner' || i, '2026-12-01 00:00:00', i % 40, (i % 40) * (50 + i % 97) FROM n";
    return c.exec(owners.c_str()) &&
           c.exec("INSERT INTO owner_months (month, owner_no, guests, percent_sum) "
                  "SELECT '2026-12', owner_no, guests, percent_sum FROM owners WHERE guests > 0") &&
           c.exec("INSERT INTO owner_kinds (kind, owner_no, best_percent, guests) "
                  "SELECT 1 + owner_no % 60, owner_no, 50 + owner_no % 150, 1 FROM owners") &&
           // PostgreSQL: vacuumed too, as autovacuum keeps a table whose
           // writes have settled, so that index-only scans need no table page.
           c.exec(c.dialect() == qbserver::SqlDialect::Postgres ? "VACUUM ANALYZE" : "ANALYZE");
}

} // namespace qbtest
