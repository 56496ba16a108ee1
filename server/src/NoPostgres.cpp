// The PostgreSQL opener of the builds that serve SQLite only (the game's
// embedded server): no libpq is linked.
#include "PostgresOpener.h"

namespace qbserver {

std::unique_ptr<SqlConnection> openPostgres(const std::string&, std::string* error, std::chrono::milliseconds) {
    if (error) *error = "this build serves SQLite only";
    return nullptr;
}

} // namespace qbserver
