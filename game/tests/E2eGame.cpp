/*
 * Runs the game as a child process and judges what it leaves on disk. runGame starts the
 * executable, may kill it, and returns its output. readSaved then loads the key-value file and the
 * database into a Saved, and checkConsistent replays the records against a Ledger of the state
 * before the run, so every coin must be explained by a purchase, a payment or the starting grant.
 * databaseText renders a database as ordered text for comparing two directories. Call readSaved
 * only after the child has ended, because it repoints the storage singletons of the calling
 * process at the given directory.
 */
#include "E2eGame.h"

#include <fcntl.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "data/Keys.h"
#include "data/Util.h"
#include "engine/FileUtils.h"
#include "engine/UserDefault.h"

#ifndef QB_GAME_BINARY
#define QB_GAME_BINARY ""
#endif

namespace e2e {

namespace fs = std::filesystem;

Run runGame(const std::string& dataDir, const std::string& scriptPath, const std::vector<std::string>& args,
            double killAfter, double timeout) {
    // The defaults already describe a failed start: if fork fails, the caller gets exitCode -1,
    // zero seconds and no output.
    Run run;
    fs::create_directories(dataDir);
    const std::string log = scriptPath + ".log";
    std::vector<std::string> argv = {QB_GAME_BINARY, "--data-dir", dataDir + "/", "--headless", "--script", scriptPath};
    argv.insert(argv.end(), args.begin(), args.end());
    // execv wants a null-terminated array of mutable pointers. They point into the strings of
    // argv, so argv must not change once this loop has run.
    std::vector<char*> cargv;
    for (auto& a : argv) cargv.push_back(a.data());
    cargv.push_back(nullptr);

    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = ::fork();
    if (pid < 0) return run;
    if (pid == 0) {
        // From here to execv the child makes nothing but plain system calls. Descriptors 1 and 2
        // are both redirected to the log, which keeps the two streams in one file that the parent
        // reads back at the end.
        const int fd = ::open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (fd >= 0) {
            ::dup2(fd, 1);
            ::dup2(fd, 2);
        }
        ::execv(cargv[0], cargv.data());
        ::_exit(127);
    }
    // Measures from just before the fork, so process start-up counts towards both killAfter and
    // timeout.
    auto elapsed = [&] { return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(); };
    int status = 0;
    for (;;) {
        // WNOHANG makes waitpid return 0 while the child still runs, which leaves the loop free to
        // watch the clock. Checking for an exit before the time means a child already seen as
        // ended is not reported as killed.
        const pid_t r = ::waitpid(pid, &status, WNOHANG);
        if (r == pid) break;
        const double t = elapsed();
        // A negative killAfter switches the planned kill off, while the timeout applies either
        // way.
        const bool kill = (killAfter >= 0 && t >= killAfter) || t >= timeout;
        if (kill) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, &status, 0);
            // Tells the planned kill from a timeout. With killAfter 5 and timeout 180, a kill at 5
            // s sets the flag; with killAfter -1, a kill at 180 s leaves it false.
            run.killed = killAfter >= 0 && t >= killAfter;
            break;
        }
        // Polls the child for the kill moment; no result depends on it.
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    run.seconds = elapsed();
    // A child ended by a signal has no exit status, so exitCode keeps its -1. A failed execv shows
    // up as 127.
    if (WIFEXITED(status)) run.exitCode = WEXITSTATUS(status);
    run.output = readText(log);
    return run;
}

bool writeText(const std::string& path, const std::string& text) {
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream out(path, std::ios::binary);
    out << text;
    return static_cast<bool>(out);
}

std::string readText(const std::string& path) {
    // A file that cannot be opened puts nothing into the stream, so the result is an empty string
    // rather than an error.
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// checkConsistent holds these tables to the all-or-nothing import rule. The record tables
// cat_data, food_data and item_data are left out because play changes their size.
const std::vector<std::string> kCatalogueTables = {"cat_about",     "matatabi_data", "food_about",
                                                   "item_about",    "facility_data", "byte_data"};

namespace {

// Owns one connection for the length of a scope. db stays null when the open failed; query then
// returns false and the destructor has nothing to close.
struct Db {
    sqlite3* db = nullptr;
    explicit Db(const std::string& path) {
        // Without the CREATE flag a missing file is an error instead of a new empty database.
        // Write access lets SQLite roll back a journal that a killed process left behind.
        if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
            // SQLite may hand out a handle even when opening fails, and that handle still has to
            // be closed.
            sqlite3_close(db);
            db = nullptr;
        }
    }
    ~Db() { sqlite3_close(db); }
    // Rows as column name → text; false when the statement failed.
    bool query(const std::string& sql, std::vector<std::map<std::string, std::string>>& out) const {
        out.clear();
        if (!db) return false;
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr) != SQLITE_OK) return false;
        int rc;
        // The loop ends on the last row or on an error, and only SQLITE_DONE counts as success.
        // After an error midway, out still holds the rows read so far.
        while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
            std::map<std::string, std::string> row;
            for (int i = 0; i < sqlite3_column_count(st); ++i) {
                const auto* t = sqlite3_column_text(st, i);
                // NULL and empty text both become "", so callers cannot tell them apart; num turns
                // either into 0.
                row[sqlite3_column_name(st, i)] = t ? reinterpret_cast<const char*>(t) : "";
            }
            out.push_back(std::move(row));
        }
        sqlite3_finalize(st);
        return rc == SQLITE_DONE;
    }
};

// A missing column, a NULL and text that does not start with a number all give 0.
int num(const std::map<std::string, std::string>& row, const std::string& col) {
    auto it = row.find(col);
    return it == row.end() ? 0 : std::atoi(it->second.c_str());
}
std::string text(const std::map<std::string, std::string>& row, const std::string& col) {
    auto it = row.find(col);
    return it == row.end() ? "" : it->second;
}

} // namespace

Saved readSaved(const std::string& dataDir) {
    Saved s;
    // The game's own connection must not hold the file while we read it.
    Util::closeDatabase();
    // The order matters: the path has to point at the directory before reload, and reload has to
    // run before the first keys::get, or the values would belong to the directory used before. The
    // path stays changed after the return.
    engine::FileUtils::getInstance().setWritablePath(dataDir + "/");
    engine::UserDefault::getInstance().reload();
    s.ownerNo = keys::get(keys::ownerNo);
    s.silver = keys::get(keys::silverCoin);
    s.gold = keys::get(keys::goldCoin);
    s.version = keys::get(keys::version);
    s.stepNo = keys::get(keys::step_no);
    s.lastArrival = keys::get(keys::lastArrival);
    s.totalSatisfaction = keys::get(keys::totalSatisfaction);
    s.pendingPayment = keys::get(keys::pendingPayment);
    s.isFirstEat = keys::get(keys::isFirstEat);
    s.isFirstItem = keys::get(keys::isFirstItem);
    s.isFirstPlay = keys::get(keys::isFirstPlay);
    s.isFirstStroke = keys::get(keys::isFirstStroke);

    const std::string path = dataDir + "/Quillbrook.db";
    // Without a database the result holds just the key values. Its rows map stays empty, which
    // checkConsistent reads as -1 for each catalogue.
    if (!fs::exists(path)) return s;
    Db db(path);
    s.databaseOpened = db.db != nullptr;
    std::vector<std::map<std::string, std::string>> rows;
    // Names the purchase note already taken from the balances, as number, space and date. A note
    // numbered 3 with date D is skipped when this key reads "3 D"; the other notes add their price
    // to what is owed. If the table cannot be read, nothing is owed.
    const std::string applied = keys::get(keys::appliedCharge);
    if (db.query("SELECT no, date, silver, gold FROM pending_charge", rows))
        for (const auto& r : rows)
            if (text(r, "no") + " " + text(r, "date") != applied) {
                s.owedSilver += num(r, "silver");
                s.owedGold += num(r, "gold");
            }
    // A successful count gives one row even for an empty table, so 0 means empty and -1 means the
    // table could not be counted.
    for (const auto& t : std::vector<std::string>{"cat_about", "matatabi_data", "food_about", "item_about",
                                                  "facility_data", "byte_data", "cat_data", "food_data",
                                                  "item_data"})
        s.rows[t] = db.query("SELECT count(*) AS n FROM " + t, rows) && !rows.empty() ? num(rows[0], "n") : -1;
    if (db.query("SELECT * FROM cat_data ORDER BY no", rows))
        for (const auto& r : rows)
            s.visits.push_back(Visit{num(r, "no"), text(r, "arrival"), text(r, "shipment"), text(r, "food"),
                                     num(r, "type"), num(r, "isAlive"), num(r, "satisfaction"),
                                     num(r, "result_percent"), text(r, "lastEat"), text(r, "strokeDate"),
                                     text(r, "playDate")});
    if (db.query("SELECT cNo, satisfaction, silver_money, gold_money, eatable, lifeSpan FROM cat_about", rows))
        for (const auto& r : rows)
            s.kinds[num(r, "cNo")] = Kind{num(r, "satisfaction"), num(r, "silver_money"), num(r, "gold_money"),
                                          text(r, "eatable"), num(r, "lifeSpan")};
    if (db.query("SELECT no, type, pos_x, pos_y FROM food_data ORDER BY no", rows))
        for (const auto& r : rows) s.bowls.push_back(Placed{num(r, "no"), num(r, "type"), num(r, "pos_x"), num(r, "pos_y")});
    if (db.query("SELECT no, type, pos_x, pos_y FROM item_data ORDER BY no", rows))
        for (const auto& r : rows)
            s.placedItems.push_back(Placed{num(r, "no"), num(r, "type"), num(r, "pos_x"), num(r, "pos_y")});
    // Kept as raw rows because checkConsistent looks up charge, isUse, priceA and priceB by column
    // name.
    if (db.query("SELECT * FROM matatabi_data ORDER BY no", rows)) s.catnip = rows;
    s.foodBowls = s.rows["food_data"];
    s.items = s.rows["item_data"];
    return s;
}

int expectedPercent(const Visit& v, const Kind& k) {
    int p = Util::resultPercent(v.satisfaction, k.target, Util::isFavouritesEaten(k.eatable, v.food));
    // From 100 % upwards the percentage is computed anew: every 4 points above the target add 1 %.
    // Satisfaction 143 against target 100 gives 43 / 4 = 10 and so 110, the remainder being
    // dropped.
    if (p > 99) p = (v.satisfaction - k.target) / 4 + 100;
    return p;
}

std::pair<int, int> paymentOf(const Visit& v, const Kind& k) {
    if (v.percent < 100) return {0, 0};
    // The cast cuts the fraction off instead of rounding: a price of 25 at 110 % is 27.5 and pays
    // 27. Silver and gold are cut separately.
    const int silver = static_cast<int>(static_cast<double>(k.silver * v.percent) * 0.01);
    const int gold = static_cast<int>(static_cast<double>(k.gold * v.percent) * 0.01);
    return {silver, gold};
}

// Collects every broken rule instead of stopping at the first. The early rules look at single
// tables and visits; the closing one balances the coins, using the sums gathered on the way.
std::vector<std::string> checkConsistent(const Saved& s, const std::map<std::string, int>& full, const Ledger& base) {
    std::vector<std::string> faults;
    auto fault = [&](const std::string& f) { faults.push_back(f); };

    // Each catalogue is imported in one transaction: empty or complete.
    for (const auto& t : kCatalogueTables) {
        auto it = s.rows.find(t);
        const int n = it == s.rows.end() ? -1 : it->second;
        const int want = full.count(t) ? full.at(t) : -1;
        // Empty (0) and missing (-1) tables pass, since the game may have stopped before the
        // import. With a complete size of 12, a count of 7 is a fault. A table absent from full
        // has want -1, so any rows in it are reported.
        if (n > 0 && n != want)
            fault(t + " holds " + std::to_string(n) + " rows, a complete import " + std::to_string(want));
    }
    if (s.ownerNo == 0 && !s.visits.empty()) fault("play records without a registered owner");

    // Closed visits: stored percentage follows from the record; each paid once.
    long long paidSilver = 0, paidGold = 0;
    for (const auto& v : s.visits) {
        if (v.isAlive != 0) continue;
        if (v.shipment.empty()) fault("visit " + std::to_string(v.no) + " closed without a departure time");
        auto k = s.kinds.find(v.type);
        if (k == s.kinds.end()) {
            fault("visit " + std::to_string(v.no) + " of unknown kind " + std::to_string(v.type));
            // Without its kind the visit has no target or prices, so it adds nothing to the paid
            // sums.
            continue;
        }
        if (v.percent != expectedPercent(v, k->second))
            fault("visit " + std::to_string(v.no) + " stored " + std::to_string(v.percent) + " %, its record gives " +
                  std::to_string(expectedPercent(v, k->second)) + " %");
        // This visit's payment is already part of base.silver and base.gold; adding it again would
        // count it twice. Its stored percentage has been checked above all the same.
        if (std::find(base.closedBefore.begin(), base.closedBefore.end(), v.no) != base.closedBefore.end()) continue;
        const auto [sv, gd] = paymentOf(v, k->second);
        paidSilver += sv;
        paidGold += gd;
    }
    for (int no : base.closedBefore) {
        auto it = std::find_if(s.visits.begin(), s.visits.end(), [no](const Visit& v) { return v.no == no; });
        // A record closed before the run must still exist and still be closed. One that has
        // vanished is reported in the same way as one that was reopened.
        if (it == s.visits.end() || it->isAlive != 0) fault("visit " + std::to_string(no) + " closed before is open");
    }

    // Catnip bought during the run: a catnip with no charge before holds charges
    // now (or was used for an arrival). Its price left the balance exactly once.
    long long spentSilver = 0, spentGold = 0;
    for (const auto& row : s.catnip) {
        const int no = num(row, "no");
        // A catnip the ledger does not know counts as having had no charge before.
        const int before = base.catnipCharge.count(no) ? base.catnipCharge.at(no) : 0;
        const bool bought = before == 0 && (num(row, "charge") > 0 || num(row, "isUse") != 0);
        if (!bought) continue;
        spentSilver += num(row, "priceA");
        // Gold is charged only when the silver price priceA is 0, so one purchase never costs both
        // coins.
        if (num(row, "priceA") == 0) spentGold += num(row, "priceB");
    }
    // Registration grants the starting silver with the owner number.
    const int grantSilver = base.registersInRun && s.ownerNo > 0 ? 2000 : 0;
    // What the records say the balance should be. A fresh directory with one catnip at 300 and one
    // visit paying 27 gives 0 + 2000 - 300 + 27 = 1727.
    const long long wantSilver = base.silver + grantSilver - spentSilver + paidSilver;
    const long long wantGold = base.gold - spentGold + paidGold;
    // A payment noted for a record that closed is owed until the next yard
    // settles it; one noted for a record still open is void. A price noted
    // with its purchase is owed the same way.
    long long haveSilver = s.silver - s.owedSilver, haveGold = s.gold - s.owedGold;
    int pendingNo = 0, pendingSilver = 0, pendingGold = 0;
    // An empty or incomplete note does not yield three numbers and is ignored. For "4 27 0" with
    // visit 4 closed, 27 silver is added, because the loop over the visits has already counted
    // that payment as due.
    if (std::sscanf(s.pendingPayment.c_str(), "%d %d %d", &pendingNo, &pendingSilver, &pendingGold) == 3) {
        auto it = std::find_if(s.visits.begin(), s.visits.end(), [&](const Visit& v) { return v.no == pendingNo; });
        if (it != s.visits.end() && it->isAlive == 0) {
            haveSilver += pendingSilver;
            haveGold += pendingGold;
        }
    }
    // The comparison uses the adjusted amounts, but the message prints the balances as stored, so
    // owed or pending sums have to be considered when reading it.
    if (haveSilver != wantSilver || haveGold != wantGold)
        fault("balances " + std::to_string(s.silver) + " silver, " + std::to_string(s.gold) + " gold; the records give " +
              std::to_string(wantSilver) + " silver, " + std::to_string(wantGold) + " gold (paid " +
              std::to_string(paidSilver) + "/" + std::to_string(paidGold) + ", spent " + std::to_string(spentSilver) +
              "/" + std::to_string(spentGold) + ")");
    return faults;
}

namespace {

// One value as SQL would write it: NULL, a number, a quoted text (quotes
// doubled, line breaks and tabs escaped, so each row stays on one line).
std::string sqlValue(sqlite3_stmt* st, int col) {
    switch (sqlite3_column_type(st, col)) {
    case SQLITE_NULL: return "NULL";
    case SQLITE_INTEGER: return std::to_string(sqlite3_column_int64(st, col));
    case SQLITE_FLOAT: {
        char buf[32];
        // Seventeen significant digits are enough to tell any two different doubles apart, and the
        // longest such text fits the buffer.
        std::snprintf(buf, sizeof buf, "%.17g", sqlite3_column_double(st, col));
        return buf;
    }
    case SQLITE_BLOB: return "x'<" + std::to_string(sqlite3_column_bytes(st, col)) + " bytes>'";
    default: break;
    }
    const auto* t = reinterpret_cast<const char*>(sqlite3_column_text(st, col));
    std::string out = "'";
    for (const char* c = t ? t : ""; *c; ++c) {
        // The text it's comes out as 'it''s'.
        if (*c == '\'') out += "''";
        else if (*c == '\n') out += "\\n";
        else if (*c == '\t') out += "\\t";
        else out += *c;
    }
    return out + "'";
}

// Runs sql and appends one line per row: prefix, then the values joined by
// " | ". False when the statement failed.
bool appendRows(sqlite3* db, const std::string& sql, const std::string& prefix, std::string& out) {
    sqlite3_stmt* st = nullptr;
    // A statement that cannot be prepared leaves out untouched, whereas an error while stepping
    // keeps the rows already appended.
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr) != SQLITE_OK) return false;
    int rc;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
        out += prefix;
        for (int i = 0; i < sqlite3_column_count(st); ++i) out += (i ? " | " : "") + sqlValue(st, i);
        out += "\n";
    }
    sqlite3_finalize(st);
    return rc == SQLITE_DONE;
}

} // namespace

std::string databaseText(const std::string& dataDir) {
    const std::string path = dataDir + "/Quillbrook.db";
    if (!fs::exists(path)) return {};
    Db db(path);
    if (!db.db) return {};
    std::string out;
    // Indexes SQLite creates by itself have no sql text and are filtered out. Descending type
    // order puts tables ahead of indexes, and the name settles the order within a type.
    appendRows(db.db, "SELECT sql FROM sqlite_master WHERE sql IS NOT NULL ORDER BY type DESC, name", "", out);
    std::vector<std::string> tables;
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db.db, "SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name", -1, &st,
                           nullptr) == SQLITE_OK)
        while (sqlite3_step(st) == SQLITE_ROW) tables.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
    // Finalizing a null statement does nothing, so this also covers a failed prepare.
    sqlite3_finalize(st);
    for (const auto& table : tables) {
        std::string sql = "SELECT * FROM \"" + table + "\"";
        int columns = 0;
        // Prepared only to learn the number of columns; it is never stepped.
        if (sqlite3_prepare_v2(db.db, sql.c_str(), -1, &st, nullptr) == SQLITE_OK) columns = sqlite3_column_count(st);
        sqlite3_finalize(st);
        // Sorts by column position, so no column names are needed: three columns give ORDER BY 1,
        // 2, 3.
        for (int i = 1; i <= columns; ++i) sql += (i == 1 ? " ORDER BY " : ", ") + std::to_string(i);
        out += "\n" + table + ":\n";
        // The mark keeps a table that failed to read from looking like an empty one.
        if (!appendRows(db.db, sql, "  ", out)) out += "  (unreadable)\n";
    }
    return out;
}

std::pair<float, float> centreOf(const nlohmann::json& node) {
    auto it = node.find("worldBox");
    // The box is x, y, width, height: [10, 20, 40, 30] has its centre at (30, 35). A missing or
    // misshapen box gives {-1, -1}, which callers should test before tapping there.
    if (it == node.end() || !it->is_array() || it->size() != 4) return {-1.f, -1.f};
    return {(*it)[0].get<float>() + (*it)[2].get<float>() / 2, (*it)[1].get<float>() + (*it)[3].get<float>() / 2};
}

} // namespace e2e
