#include "data/Transaction.h"

#include "data/Database.h"

namespace dbdetail {

namespace {
int g_transactionDepth = 0;
} // namespace

Transaction::Transaction() {
    if (g_transactionDepth > 0) {
        // Inside another transaction: a savepoint, kept or undone with it.
        savepoint_ = "qb_" + std::to_string(g_transactionDepth);
        active_ = exec(("SAVEPOINT " + savepoint_).c_str());
    } else {
        // IMMEDIATE takes the write lock now, so a busy file fails here and
        // not halfway through the writes.
        active_ = exec("BEGIN IMMEDIATE");
    }
    if (active_) ++g_transactionDepth;
}

Transaction::~Transaction() {
    if (!active_) return;
    --g_transactionDepth;
    if (savepoint_.empty()) {
        exec("ROLLBACK");
    } else {
        exec(("ROLLBACK TO " + savepoint_).c_str());
        exec(("RELEASE " + savepoint_).c_str());
    }
}

bool Transaction::commit() {
    if (!active_) return false;
    if (exec(savepoint_.empty() ? "COMMIT" : ("RELEASE " + savepoint_).c_str())) {
        active_ = false;
        --g_transactionDepth;
        return true;
    }
    return false;  // rolled back by the destructor
}

} // namespace dbdetail
