// Util: the schema and the catalogue (import and getters).
#include "data/Database.h"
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
};

void bindAll(Statement& st, const std::vector<catalogue::Value>& values) {
    int index = 1;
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

void Util::init_app() {
    createTable("DROP TABLE cat_about;");
    createTable("DROP TABLE item_about;");
    for (const char* sql : kCreates) createTable(sql);
}

// ---- Import -------------------------------------------------------------------

void Util::regAboutData(const std::vector<std::string>& fields) { insertRow(catalogue::Catalogue::CatKinds, fields); }
void Util::regMatatabiData(const std::vector<std::string>& fields) { insertRow(catalogue::Catalogue::Matatabi, fields); }
void Util::regFoodAbout(const std::vector<std::string>& fields) { insertRow(catalogue::Catalogue::Food, fields); }
void Util::regItemAbout(const std::vector<std::string>& fields) { insertRow(catalogue::Catalogue::Item, fields); }
void Util::regFacilityAbout(const std::vector<std::string>& fields) { insertRow(catalogue::Catalogue::Facility, fields); }
void Util::regByteAbout(const std::vector<std::string>& fields) { insertRow(catalogue::Catalogue::Byte, fields); }

int Util::importCatalogueText(catalogue::Catalogue which, const std::string& text) {
    const auto& info = catalogue::info(which);
    auto rows = catalogue::rows(text);
    sqlite3* db = dbdetail::connection();
    if (db == nullptr) return -1;
    if (!dbdetail::exec("BEGIN IMMEDIATE;")) return -1;
    auto abandon = [] {
        dbdetail::exec("ROLLBACK;");
        return -1;
    };
    if (info.importOnce) {
        int existing = -1;
        {
            std::string count = std::string("SELECT count(*) FROM ") + info.table;
            Statement st(count.c_str());
            if (st.ok() && st.step() == SQLITE_ROW) existing = st.integer(0);
        }
        if (existing < 0) return abandon();
        if (existing > 0) {
            dbdetail::exec("COMMIT;");
            return 0; // imported before: keep its numbering
        }
    }
    int inserted = 0;
    for (const auto& row : rows) {
        if (insertRow(which, row)) ++inserted;
        // A failing row (e.g. a duplicate cNo) is dropped on its own; an I/O
        // error that ended the whole transaction ends the import.
        if (sqlite3_get_autocommit(db)) {
            QB_LOGW("import of %s abandoned: %s", info.fileName, sqlite3_errmsg(db));
            return -1;
        }
    }
    if (!dbdetail::exec("COMMIT;")) return abandon();
    return inserted;
}

int Util::importCatalogueFile(catalogue::Catalogue which) {
    std::string text = engine::FileUtils::getInstance().getStringFromFile(catalogue::info(which).fileName);
    return importCatalogueText(which, text);
}

// ---- Catalogue getters ----------------------------------------------------------

Util::Row Util::getAbout(int cNo) {
    static const std::string sql = std::string(kAboutColumns) + " WHERE cNo=?";
    return fixedRow(sql.c_str(), cNo, 15);
}

Util::Rows Util::getAboutAllData() { return allRows(kAboutColumns, 15, 15); }

Util::Rows Util::getAboutSelectData(int catnipNo, bool wide) {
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

Util::Row Util::getFoodAbout(int no) {
    return fixedRow("SELECT no, date, name, about, satisfaction, priceA, priceB FROM food_about WHERE no=?", no, 7);
}

Util::Rows Util::getAllFoodAbout() {
    return allRows("SELECT no, date, name, about, satisfaction, priceA, priceB FROM food_about", 7, 7);
}

Util::Row Util::getItemAbout(int no) {
    return fixedRow("SELECT no, date, name, about, satisfaction, priceA, priceB, item_type, toughness, action_type "
                    "FROM item_about where no=?",
                    no, 10);
}

Util::Rows Util::getAllItemAbout() {
    return allRows("SELECT no, date, name, about, satisfaction, priceA, priceB, item_type, toughness, action_type, "
                   "isExpand FROM item_about",
                   11, 11);
}

Util::Rows Util::getAllFacilityAbout() {
    return allRows("SELECT no, date, name, about, priceA, priceB, isBuy, isUse FROM facility_data", 8, 10);
}

Util::Rows Util::getAllByteAbout() {
    return allRows("SELECT no, date, name, about, priceA, priceB, expectedValue, isUse, workStart, workEnd FROM "
                   "byte_data",
                   10, 10);
}

Util::Rows Util::getAllMatatabiData() {
    return allRows("SELECT no, date, name, about, priceA, priceB, limitCount, charge, isUse FROM matatabi_data", 9, 9);
}
