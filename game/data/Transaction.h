#pragma once
// Writes that stand or fall together: begun when made, rolled back when it
// goes away without a successful commit(). ok() is false when the database
// could not be opened or was busy (nothing can be written then). Made inside
// another one it is a savepoint of it: its commit keeps its writes for the
// outer one to commit.
#include <string>

namespace dbdetail {

class Transaction {
public:
    Transaction();
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;
    bool ok() const { return active_; }
    bool commit();

private:
    bool active_ = false;
    std::string savepoint_;  // "" for the outermost
};

} // namespace dbdetail
