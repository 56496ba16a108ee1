#pragma once
// End-to-end helpers: the real game executable started as a child process
// (optionally killed with SIGKILL after a given wall time), the saved state
// of a data directory read back through the same stores the game uses, and
// the bookkeeping rules that must hold in it after any crash.
#include <nlohmann/json.hpp>

#include <map>
#include <string>
#include <vector>

namespace e2e {

struct Run {
    bool killed = false;   // ended by our SIGKILL
    int exitCode = -1;     // when it exited by itself
    double seconds = 0;    // wall time
    std::string output;    // standard output and error
};

// quillbrook --data-dir dataDir --headless --script scriptPath [args]. With
// killAfter >= 0 the process is killed with SIGKILL once that much wall time
// has passed (unless it ended before). A run still going after timeout
// seconds is killed too and reported with exitCode -1.
Run runGame(const std::string& dataDir, const std::string& scriptPath, const std::vector<std::string>& args,
            double killAfter = -1, double timeout = 180);

// Writes text to path (creating folders); true when written.
bool writeText(const std::string& path, const std::string& text);
// The whole file as it is stored; empty when it cannot be read.
std::string readText(const std::string& path);

// One play record as the database holds it.
struct Visit {
    int no = 0;
    std::string arrival, shipment, food;
    int type = 0, isAlive = 0, satisfaction = 0, percent = 0;
    std::string lastEat, strokeDate, playDate;
};
// A cat kind's departure terms.
struct Kind {
    int target = 0, silver = 0, gold = 0;
    std::string eatable;
    int lifeSpan = 0;  // hours
};
// A bowl or item in the yard: its kind and place (0, 0 = not placed yet).
struct Placed {
    int no = 0, type = 0, x = 0, y = 0;
};

// Everything durable a data directory holds that the checks look at.
struct Saved {
    bool databaseOpened = false;
    int ownerNo = 0, silver = 0, gold = 0, version = 0, stepNo = 0;
    std::string lastArrival;
    std::map<std::string, int> rows;  // catalogue and record tables → row count (-1: no table)
    std::vector<Visit> visits;        // cat_data in number order
    std::map<int, Kind> kinds;        // cat_about by kind number
    std::vector<std::map<std::string, std::string>> catnip;  // matatabi_data rows by column name
    int foodBowls = 0, items = 0;
    std::vector<Placed> bowls, placedItems;
    int totalSatisfaction = 0;
    std::string pendingPayment;  // "no silver gold" noted before a record closed
    // Prices noted with purchases the balances do not hold yet (the notes
    // the next yard pays): what they still owe.
    long long owedSilver = 0, owedGold = 0;
    bool isFirstEat = false, isFirstItem = false, isFirstPlay = false, isFirstStroke = false;
};
// Reads the database with SQLite directly and the key-value file through
// engine::UserDefault pointed at the directory.
Saved readSaved(const std::string& dataDir);

// The koban a closed visit pays: nothing below 100 %, otherwise the kind's
// prices scaled by the result percentage (truncated).
std::pair<int, int> paymentOf(const Visit& v, const Kind& k);
// The result percentage a departure of this record must have stored.
int expectedPercent(const Visit& v, const Kind& k);

// The catalogue tables and their full sizes, as a complete import leaves them.
extern const std::vector<std::string> kCatalogueTables;

// The rules that must hold in any saved state, whatever moment the game
// stopped at. full: the catalogue row counts of a complete import (from an
// uninterrupted run). base: the state the balances started from (its
// visits already closed are not paid again); spent: the koban spent on
// purchases before, or recognisably during, the run is derived from the
// catnip rows. Returns one line per broken rule (empty: consistent).
struct Ledger {
    int silver = 0, gold = 0;          // balances before anything of the run
    std::vector<int> closedBefore;     // visit numbers already closed then
    std::map<int, int> catnipCharge;   // catnip number → charge then
    bool registersInRun = false;       // the run starts on a fresh directory
};
std::vector<std::string> checkConsistent(const Saved& s, const std::map<std::string, int>& full, const Ledger& base);

// Every table of the directory's Quillbrook.db as text: the schema of each
// table and index, then each table's rows, one line each, ordered by all
// their columns, so equal contents give equal text whatever the order of
// writing. Empty when there is no database to read.
std::string databaseText(const std::string& dataDir);

// The centre of a node's world box in design points, or {-1, -1}.
std::pair<float, float> centreOf(const nlohmann::json& node);

} // namespace e2e
