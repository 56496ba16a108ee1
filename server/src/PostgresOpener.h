#pragma once
// How the store reaches PostgreSQL. The library that links libpq defines
// openPostgres; the game's build, which serves SQLite only, links one that
// refuses, so that it needs no libpq.
#include <chrono>
#include <memory>
#include <string>

#include "SqlConnection.h"

namespace qbserver {

// True for the database targets that name a PostgreSQL database.
bool isPostgresTarget(const std::string& target);
// A connection made within connectDeadline; null with a reason otherwise.
std::unique_ptr<SqlConnection> openPostgres(const std::string& conninfo, std::string* error,
                                            std::chrono::milliseconds connectDeadline);

} // namespace qbserver
