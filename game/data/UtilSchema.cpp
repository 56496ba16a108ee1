// Util: the schema and the catalogue (import and getters).
#include <sys/stat.h>

#include <cerrno>

#include "data/Database.h"
#include "data/Transaction.h"
#include "data/Util.h"
#include "engine/FileUtils.h"
#include "engine/Log.h"

using dbdetail::Statement;

namespace {

const char* const kCreates[] = {
    "CREATE TABLE IF NOT EXISTS cat_about (no INTEGER PRIMARY KEY AUTOINCREMENT, cNo INTEGER UNIQUE, date date, "
    "name text, uptime DATETIME, rare INTEGER, lifeSpan INTEGER, satisfaction INTEGER, silver_money INTEGER, "
    "gold_money INTEGER, eatable text, eatable_time INTEGER, charm_probability INTEGER, stroke_like INTEGER, "
    "only_items text, play_like integer, matatabi text, zukan_comment text, weather text);",
    "CREATE TABLE IF NOT EXISTS cat_data (no INTEGER PRIMARY KEY AUTOINCREMENT, date date, arrival DATETIME, "
    "shipment DATETIME, lastEat DATETIME, type INTEGER, age INTEGER, food text, isAlive INTEGER, "
    "satisfaction INTEGER, strokeDate DATETIME, playDate DATETIME, result_percent integer);",
    "CREATE TABLE IF NOT EXISTS matatabi_data (no INTEGER PRIMARY KEY AUTOINCREMENT, date date, name text, "
    "about text, priceA INTEGER, priceB INTEGER, limitCount INTEGER, charge INTEGER, isUse integer);",
    "CREATE TABLE IF NOT EXISTS food_about (no INTEGER PRIMARY KEY AUTOINCREMENT, date date, name text, "
    "about text, satisfaction integer, priceA integer, priceB integer);",
    "CREATE TABLE IF NOT EXISTS food_data (no INTEGER PRIMARY KEY AUTOINCREMENT, date DATETIME, type INTEGER, "
    "pos_x INTEGER, pos_y INTEGER);",
    "CREATE TABLE IF NOT EXISTS item_about (no INTEGER PRIMARY KEY AUTOINCREMENT, date date, name text, "
    "about text, satisfaction integer, priceA integer, priceB integer, item_type integer, toughness integer, "
    "action_type integer, isExpand integer);",
    "CREATE TABLE IF NOT EXISTS item_data (no INTEGER PRIMARY KEY AUTOINCREMENT, date date, type INTEGER, "
    "useDate DATETIME, isUse INTEGER, pos_x INTEGER, pos_y INTEGER);",
    "CREATE TABLE IF NOT EXISTS facility_data (no INTEGER PRIMARY KEY AUTOINCREMENT, date date, name text, "
    "about text, priceA INTEGER, priceB INTEGER, isBuy INTEGER, isUse integer);",
    "CREATE TABLE IF NOT EXISTS byte_data (no INTEGER PRIMARY KEY AUTOINCREMENT, date date, name text, "
    "about text, priceA INTEGER, priceB INTEGER, expectedValue integer, isUse integer, workStart DATETIME, "
    "workEnd DATETIME);",
    "CREATE TABLE IF NOT EXISTS img_list (no INTEGER PRIMARY KEY, imgname TEXT, date TEXT, listno INTEGER, "
    "scale REAL);",
    // The price of a purchase stored with it, until the balances hold it
    // (Wallet): a stop between the two stores is paid at the next start.
    "CREATE TABLE IF NOT EXISTS pending_charge (no INTEGER PRIMARY KEY AUTOINCREMENT, date DATETIME, "
    "silver INTEGER, gold INTEGER);",
};

// Binds the values in order from parameter `index` on.
void bindAll(Statement& st, const std::vector<catalogue::Value>& values, int index = 1) {
    for (const auto& v : values) {
        if (const auto* n = std::get_if<std::int32_t>(&v)) st.bind(index, *n);
        else st.bind(index, std::get<std::string>(v));
        ++index;
    }
}

// Inserts one catalogue row on the shared connection (inside the caller's
// transaction, if any). True when a row went in.
bool insertRow(catalogue::Catalogue which, const std::vector<std::string>& fields) {
    auto values = catalogue::insertValues(which, fields);
    if (values.empty()) return false; // skipped on purpose
    Statement st(catalogue::info(which).insertSql);
    if (!st.ok()) return false;
    bindAll(st, values);
    return st.run();
}

// Inserts every row in file order; -1 once goOn says the transaction is gone.
template <typename GoOn>
int insertAll(catalogue::Catalogue which, const std::vector<std::vector<std::string>>& rows, const GoOn& goOn) {
    int inserted = 0;
    for (const auto& row : rows) {
        if (insertRow(which, row)) ++inserted;
        if (!goOn()) return -1;
    }
    return inserted;
}

// The data rows of a catalogue text; none (logged) for a broken or
// malformed file, which is read as a whole or not at all.
std::vector<std::vector<std::string>> dataRows(const catalogue::Info& info, const std::string& text) {
    if (const std::string why = catalogue::fileProblem(info.id, text); !why.empty()) {
        QB_LOGW("%s %s: a broken file, nothing read from it", info.fileName, why.c_str());
        return {};
    }
    return catalogue::rows(text);
}

// Runs fill inside one immediate transaction, so either all of its rows go
// in or none. fill returns the rows inserted or -1; with -1, or when the
// database ended the transaction itself (an I/O error), nothing is kept.
template <typename Fill>
int inTransaction(const catalogue::Info& info, Fill fill) {
    sqlite3* db = dbdetail::connection();
    if (db == nullptr) return -1;
    dbdetail::Transaction transaction;
    if (!transaction.ok()) return -1;
    const int inserted = fill([db, &info] {
        // A failing row (e.g. a duplicate cNo) is dropped on its own; an
        // error that ended the whole transaction ends the import.
        if (!sqlite3_get_autocommit(db)) return true;
        QB_LOGW("import of %s abandoned: %s", info.fileName, sqlite3_errmsg(db));
        return false;
    });
    if (inserted < 0 || sqlite3_get_autocommit(db) || !transaction.commit()) return -1;
    return inserted;
}

Util::Row fixedRow(const char* sql, int bindValue, std::size_t width) {
    Util::Row row(width);
    Statement st(sql);
    if (!st.ok()) return row;
    st.bind(1, static_cast<std::int32_t>(bindValue));
    if (st.step() == SQLITE_ROW)
        for (std::size_t i = 0; i < width; ++i) row[i] = st.text(static_cast<int>(i));
    return row;
}

// Every row of a read, `columns` columns each, padded with "" to `width`.
Util::Rows allRows(Statement& st, int columns, std::size_t width) {
    Util::Rows rows;
    if (!st.ok()) return rows;
    while (st.step() == SQLITE_ROW) {
        Util::Row row(width);
        for (int i = 0; i < columns; ++i) row[static_cast<std::size_t>(i)] = st.text(i);
        rows.push_back(std::move(row));
    }
    return rows;
}

Util::Rows allRows(const char* sql, int columns, std::size_t width) {
    Statement st(sql);
    return allRows(st, columns, width);
}

const char* const kAboutColumns =
    "SELECT name, rare, lifeSpan, satisfaction, silver_money, gold_money, eatable, eatable_time, "
    "charm_probability, stroke_like, only_items, play_like, matatabi, zukan_comment, weather FROM cat_about";

} // namespace

// ---- Schema -----------------------------------------------------------------

void Util::createTable(const std::string& sql) { dbdetail::exec(sql.c_str()); }

void Util::closeDatabase() { dbdetail::closeConnection(); }

void Util::resetKindAndItemTables() {
    createTable("DROP TABLE cat_about;");
    createTable("DROP TABLE item_about;");
    createTables();
}

void Util::createTables() {
    for (const char* sql : kCreates) createTable(sql);
}

// ---- Start-up check ---------------------------------------------------------

Util::DatabaseState Util::checkDatabase() {
    // Opening a file writes its header, so what is not there, or zero-length,
    // is found before the connection touches it.
    struct stat st{};
    if (::stat(dbdetail::databasePath().c_str(), &st) != 0)
        return errno == ENOENT ? DatabaseState::Missing : DatabaseState::Unknown;
    if (!S_ISREG(st.st_mode)) return DatabaseState::Unknown;  // not opened at all (see the connection)
    if (st.st_size == 0) return DatabaseState::Empty;
    switch (dbdetail::quickCheck()) {
    case dbdetail::Health::Sound: return hasTables() ? DatabaseState::Sound : DatabaseState::Empty;
    case dbdetail::Health::Damaged: return DatabaseState::Damaged;
    case dbdetail::Health::Unknown: break;
    }
    return DatabaseState::Unknown;
}

bool Util::hasTables() {
    Statement st("SELECT count(*) FROM sqlite_master WHERE type='table'");
    return st.ok() && st.step() == SQLITE_ROW && st.integer(0) > 0;
}

std::string Util::moveDatabaseAside() { return dbdetail::moveAside(); }

// ---- Import -------------------------------------------------------------------

void Util::insertCatKind(const std::vector<std::string>& fields) { insertRow(catalogue::Catalogue::CatKinds, fields); }
void Util::insertCatnip(const std::vector<std::string>& fields) { insertRow(catalogue::Catalogue::Catnip, fields); }
void Util::insertFood(const std::vector<std::string>& fields) { insertRow(catalogue::Catalogue::Food, fields); }

int Util::importCatalogueText(catalogue::Catalogue which, const std::string& text) {
    const auto& info = catalogue::info(which);
    const auto rows = dataRows(info, text);
    if (rows.empty()) return -1;
    return inTransaction(info, [&](const auto& goOn) {
        if (info.importOnce) {
            const std::string count = std::string("SELECT count(*) FROM ") + info.table;
            Statement st(count.c_str());
            if (!st.ok() || st.step() != SQLITE_ROW) return -1;
            if (st.integer(0) > 0) return 0; // imported before: keep its numbering
        }
        return insertAll(which, rows, goOn);
    });
}

int Util::importCatalogueFile(catalogue::Catalogue which) {
    std::string text = engine::FileUtils::getInstance().getStringFromFile(catalogue::info(which).fileName);
    return importCatalogueText(which, text);
}

int Util::restoreCatalogueText(catalogue::Catalogue which, const std::string& text) {
    const auto& info = catalogue::info(which);
    const auto rows = dataRows(info, text);
    if (rows.empty()) return -1;
    // The rows the table lacks, found by reading only, so a sound catalogue
    // costs no write at all.
    const std::string present = std::string("SELECT 1 FROM ") + info.table + " WHERE " + info.identity + "=?";
    const bool byNumber = which != catalogue::Catalogue::CatKinds;
    struct Missing {
        std::int32_t id;
        std::vector<catalogue::Value> values;
    };
    std::vector<Missing> missing;
    std::int32_t number = 0;
    for (const auto& row : rows) {
        auto values = catalogue::insertValues(which, row);
        if (values.empty()) continue; // skipped on purpose: takes no number
        const std::int32_t id = byNumber ? ++number : std::get<std::int32_t>(values.front());
        Statement st(present.c_str());
        if (!st.ok()) return -1;
        st.bind(1, id);
        const int rc = st.step();
        if (rc == SQLITE_ROW) continue;
        if (rc != SQLITE_DONE) return -1;
        missing.push_back({id, std::move(values)});
    }
    if (missing.empty()) return 0;
    const int restored = inTransaction(info, [&](const auto& goOn) {
        if (!info.importOnce) {
            // Cat kinds and items hold nothing of the player's: the whole
            // table is read in again, in file order, so the catalogue's order
            // and the item numbers come out exactly as at the first import.
            const std::string clear = std::string("DELETE FROM ") + info.table + ";";
            const std::string restart = std::string("DELETE FROM sqlite_sequence WHERE name='") + info.table + "';";
            if (!dbdetail::exec(clear.c_str()) || !dbdetail::exec(restart.c_str())) return -1;
            return insertAll(which, rows, goOn);
        }
        int inserted = 0;
        for (const auto& row : missing) {
            Statement st(info.restoreSql);
            if (!st.ok()) return -1;
            st.bind(1, row.id);
            bindAll(st, row.values, 2);
            if (st.run()) ++inserted;
            if (!goOn()) return -1;
        }
        return inserted;
    });
    QB_LOGW("%s: its table lacked %zu rows; %d rows written", info.fileName, missing.size(), restored);
    return restored;
}

int Util::restoreCatalogueFile(catalogue::Catalogue which) {
    std::string text = engine::FileUtils::getInstance().getStringFromFile(catalogue::info(which).fileName);
    return restoreCatalogueText(which, text);
}

// ---- Catalogue getters ----------------------------------------------------------

Util::Row Util::catalogueKind(int cNo) {
    static const std::string sql = std::string(kAboutColumns) + " WHERE cNo=?";
    return fixedRow(sql.c_str(), cNo, 15);
}

Util::Rows Util::catalogueKinds() { return allRows(kAboutColumns, 15, 15); }

Util::Rows Util::catalogueKindsForCatnip(int catnipNo, bool wide) {
    const char* sql =
        catnipNo == 4 ? "SELECT cNo, rare, weather FROM cat_about WHERE matatabi LIKE '%' || ? || '%' OR rare >= 4"
        : wide ? "SELECT cNo, rare, weather FROM cat_about WHERE matatabi LIKE '%' || ? || '%'"
               : "SELECT cNo, rare, weather FROM cat_about WHERE matatabi LIKE '%' || ? || '%' AND eatable = '' AND "
                 "play_like != -1";
    Statement st(sql);
    if (!st.ok()) return {};
    st.bind(1, static_cast<std::int32_t>(catnipNo));
    return allRows(st, 3, 3);
}

Util::Row Util::catalogueFood(int no) {
    return fixedRow("SELECT no, date, name, about, satisfaction, priceA, priceB FROM food_about WHERE no=?", no, 7);
}

Util::Rows Util::catalogueFoods() {
    return allRows("SELECT no, date, name, about, satisfaction, priceA, priceB FROM food_about", 7, 7);
}

Util::Row Util::catalogueItem(int no) {
    return fixedRow("SELECT no, date, name, about, satisfaction, priceA, priceB, item_type, toughness, action_type "
                    "FROM item_about where no=?",
                    no, 10);
}

Util::Rows Util::catalogueItems() {
    return allRows("SELECT no, date, name, about, satisfaction, priceA, priceB, item_type, toughness, action_type, "
                   "isExpand FROM item_about",
                   11, 11);
}

Util::Rows Util::catalogueFacilities() {
    return allRows("SELECT no, date, name, about, priceA, priceB, isBuy, isUse FROM facility_data", 8, 10);
}

Util::Rows Util::catalogueJobs() {
    return allRows("SELECT no, date, name, about, priceA, priceB, expectedValue, isUse, workStart, workEnd FROM "
                   "byte_data",
                   10, 10);
}

Util::Rows Util::catalogueCatnips() {
    return allRows("SELECT no, date, name, about, priceA, priceB, limitCount, charge, isUse FROM matatabi_data", 9, 9);
}
