#pragma once
// Generated owners for the ranking checks and benchmarks, written by one SQL
// statement per table on either database.
#include "SqlConnection.h"

namespace qbtest {

// Owners 1..n with 0..39 guests each, their month ("2026-12") and one kind
// row each (kinds 1..60), then fresh planner statistics (and, on PostgreSQL,
// a vacuum). False on failure.
bool seedOwners(qbserver::SqlConnection& c, int n);

} // namespace qbtest
