// Util: play records (visits, placements, catnip, facilities, jobs, photos).
#include "data/Database.h"
#include "data/Transaction.h"
#include "data/Util.h"

using dbdetail::Statement;

namespace {

using I = std::int32_t;

// Runs a write with its parameters bound in order; true when it completed.
template <typename... Args>
bool write(const char* sql, const Args&... args) {
    // Values are always bound rather than written into the SQL, so the order of the arguments must
    // match the order of the question marks. The comma fold runs left to right, which gives the
    // first argument parameter 1.
    Statement st(sql);
    if (!st.ok()) return false;
    int index = 1;
    (st.bind(index++, args), ...);
    return st.run();
}

// A write of one known row: it must also have found the row.
template <typename... Args>
bool update(const char* sql, const Args&... args) {
    Statement st(sql);
    if (!st.ok()) return false;
    int index = 1;
    (st.bind(index++, args), ...);
    // run() has to come first: sqlite3_changes still holds the count of an earlier write when this
    // one fails. A matched row counts even if its values stay the same, so false means the write
    // failed or no row had that number.
    return st.run() && sqlite3_changes(st.db()) > 0;
}

// An insert: the new row's number, 0 when it was not stored.
template <typename... Args>
int insert(const char* sql, const Args&... args) {
    Statement st(sql);
    if (!st.ok()) return 0;
    int index = 1;
    (st.bind(index++, args), ...);
    if (!st.run()) return 0;
    // For a table whose no is its INTEGER PRIMARY KEY, SQLite's last rowid is that same number.
    return static_cast<int>(sqlite3_last_insert_rowid(st.db()));
}

// 0 stands for a failed statement and for an empty result as well as for a real zero. A caller
// that must tell them apart checks the statement or the connection first.
int singleInt(Statement& st) {
    if (!st.ok()) return 0;
    return st.step() == SQLITE_ROW ? st.integer(0) : 0;
}

int singleInt(const char* sql) {
    Statement st(sql);
    return singleInt(st);
}

// A failed statement gives no rows. columns must match the number of columns the SELECT names,
// since each row is sized and filled by it.
Util::IntRows intRows(const char* sql, int columns) {
    Util::IntRows rows;
    Statement st(sql);
    if (!st.ok()) return rows;
    while (st.step() == SQLITE_ROW) {
        Util::IntRow row(static_cast<std::size_t>(columns));
        for (int i = 0; i < columns; ++i) row[static_cast<std::size_t>(i)] = st.integer(i);
        rows.push_back(std::move(row));
    }
    return rows;
}

Util::Rows textRows(Statement& st, int columns) {
    Util::Rows rows;
    if (!st.ok()) return rows;
    while (st.step() == SQLITE_ROW) {
        Util::Row row(static_cast<std::size_t>(columns));
        for (int i = 0; i < columns; ++i) row[static_cast<std::size_t>(i)] = st.text(i);
        rows.push_back(std::move(row));
    }
    return rows;
}

// An empty table yields no row here, which singleInt turns into 0, so numbering starts at 1.
const char* const kHighestImg = "SELECT no FROM img_list ORDER by no DESC Limit 1";

} // namespace

// ---- Writes -------------------------------------------------------------------

bool Util::insertCatRecord(const std::string& arrival, int type, int age, int isAlive, int satisfaction) {
    return insert("INSERT INTO cat_data (arrival, type, age, isAlive, satisfaction) values(?,?,?,?,?)", arrival,
                  I(type), I(age), I(isAlive), I(satisfaction)) != 0;
}

// The addition happens inside the UPDATE, so the stored satisfaction need not be read first.
bool Util::recordMeal(int no, const std::string& food, int add) {
    return update(
        "UPDATE cat_data SET lastEat=datetime('now','localtime'), food=?, satisfaction=satisfaction+? WHERE no=?",
        food, I(add), I(no));
}

// The bowl goes first, so a bowl that no longer exists stops the chain before the cat is fed.
// Without the shared transaction a failed meal would still use up the bowl.
bool Util::recordMealFromBowl(int no, const std::string& food, int add, int bowlNo) {
    dbdetail::Transaction tx;
    return tx.ok() && deleteBowl(bowlNo) && recordMeal(no, food, add) && tx.commit();
}

bool Util::recordStroke(int no, int add) {
    return update(
        "UPDATE cat_data SET strokeDate=datetime('now','localtime'), satisfaction=satisfaction+? WHERE no=?", I(add),
        I(no));
}

bool Util::recordPlay(int no, int add) {
    return update("UPDATE cat_data SET playDate=datetime('now','localtime'), satisfaction=satisfaction+? WHERE no=?",
                  I(add), I(no));
}

// add may be negative: unsettleJob takes a reward back through this same method.
bool Util::recordJobReward(int no, int add) {
    return update("UPDATE cat_data SET satisfaction=satisfaction+? WHERE no=?", I(add), I(no));
}

// Clearing isAlive moves the row from catRecords(true) to catRecords(false). A percent of 100 or
// more also makes it count in successfulDepartures and departedKinds.
bool Util::closeCatRecord(int no, int percent) {
    return update(
        "UPDATE cat_data SET shipment=datetime('now', 'localtime'), isAlive=0, result_percent=? WHERE no=?",
        I(percent), I(no));
}

int Util::addBowl(int type, int x, int y) {
    return insert("INSERT INTO food_data (date, type, pos_x, pos_y) values(datetime('now','localtime'),?,?,?)",
                  I(type), I(x), I(y));
}

bool Util::moveBowl(int no, int x, int y) {
    return update("UPDATE food_data SET pos_x=?, pos_y=? WHERE no=?", I(x), I(y), I(no));
}

bool Util::deleteBowl(int no) { return update("DELETE FROM food_data WHERE no=?", I(no)); }

// The item starts with isUse 1. One stored at position 0,0 is what newestUnplacedItem looks for.
int Util::addPlacedItem(int type, int x, int y) {
    return insert(
        "INSERT INTO item_data (date, type, pos_x, pos_y, isUse) values(datetime('now','localtime'),?,?,?,?)",
        I(type), I(x), I(y), I(1));
}

bool Util::deletePlacedItem(int no) { return update("DELETE FROM item_data WHERE no=?", I(no)); }

bool Util::updatePlacedItem(int no, int x, int y, int isUse) {
    return update("UPDATE item_data SET pos_x=?, pos_y=?, isUse=? WHERE no=?", I(x), I(y), I(isUse), I(no));
}

bool Util::updateCatnip(int no, int charge, bool isUse) {
    return update("UPDATE matatabi_data SET charge=?, isUse=? WHERE no=?", I(charge), I(isUse ? 1 : 0), I(no));
}

// One number without a row abandons the whole list, including the states already written. An empty
// list commits and returns true.
bool Util::updateCatnip(const std::vector<CatnipState>& states) {
    dbdetail::Transaction tx;
    if (!tx.ok()) return false;
    for (const auto& s : states)
        if (!updateCatnip(s.no, s.charge, s.isUse)) return false;
    return tx.commit();
}

// The new cat starts at age 0, alive and with satisfaction 0. The catnip state is saved in the
// same transaction, so neither the arrival nor the catnip change is kept without the other.
bool Util::recordArrival(const std::string& arrival, int type, const std::optional<CatnipState>& catnip) {
    dbdetail::Transaction tx;
    if (!tx.ok() || !insertCatRecord(arrival, type, 0, 1, 0)) return false;
    if (catnip && !updateCatnip(catnip->no, catnip->charge, catnip->isUse)) return false;
    return tx.commit();
}

bool Util::updateFacility(int no, bool isBuy, bool isUse) {
    return update("UPDATE facility_data SET isBuy=?, isUse=? WHERE no=?", I(isBuy ? 1 : 0), I(isUse ? 1 : 0),
                  I(no));
}

bool Util::updateFacility(const std::vector<FacilityState>& states) {
    dbdetail::Transaction tx;
    if (!tx.ok()) return false;
    for (const auto& s : states)
        if (!updateFacility(s.no, s.isBuy, s.isUse)) return false;
    return tx.commit();
}

// Uses write, not update, because finding no price to lower is a normal outcome.
bool Util::capFacilityGoldPrices() { return write("UPDATE facility_data SET priceB=50 WHERE priceB >= 50"); }

// Handles times that lie ahead of the clock, as after the clock was set back. A running job keeps
// its length: booked 12:00 to 15:00 with the clock at 10:00, it becomes 10:00 to 13:00. SQLite
// works out both new values from the old row, so workEnd still sees the old workStart.
bool Util::pullBackFutureRecords() {
    dbdetail::Transaction tx;
    if (!tx.ok()) return false;
    for (const char* column : {"lastEat", "strokeDate", "playDate"}) {
        // A column name cannot be a bound parameter, so it is joined in from the fixed list above.
        // The times are text of one fixed layout, so comparing them as text follows time order,
        // and a NULL time never matches.
        const std::string sql = std::string("UPDATE cat_data SET ") + column + "=datetime('now','localtime') WHERE isAlive=1 AND " +
                                column + ">datetime('now','localtime')";
        if (!write(sql.c_str())) return false;
    }
    // Whole seconds throughout, so the booked length stays exact.
    if (!write("UPDATE byte_data SET workStart=datetime('now','localtime'), "
               "workEnd=datetime(strftime('%s','now','localtime') + strftime('%s',workEnd) - strftime('%s',workStart), "
               "'unixepoch') WHERE isUse=1 AND workStart>datetime('now','localtime')"))
        return false;
    return tx.commit();
}

// hours 0 ends the job by clearing isUse; any other value starts it. The product is taken in
// double, so 3 hours give 10800.0 and a large count cannot overflow an int.
bool Util::updateJob(int no, int hours) {
    std::string end = futureText(static_cast<double>(hours) * 3600.0);
    return update("UPDATE byte_data SET isUse=?, workStart=datetime('now','localtime'), workEnd=? WHERE no=?",
                  I(hours != 0 ? 1 : 0), end, I(no));
}

// updateJob overwrites both work times, so a caller that may need unsettleJob later must read them
// beforehand. A reward for a cat without a row undoes the settlement as a whole.
bool Util::settleJob(int no, const std::vector<CatReward>& rewards) {
    dbdetail::Transaction tx;
    if (!tx.ok() || !updateJob(no, 0)) return false;
    for (const auto& r : rewards)
        if (!recordJobReward(r.no, r.add)) return false;
    return tx.commit();
}

// Reverses settleJob and needs the same rewards list: a reward of 5 is added again as -5. The old
// times come from the caller because settling replaced them.
bool Util::unsettleJob(int no, const std::string& workStart, const std::string& workEnd,
                        const std::vector<CatReward>& rewards) {
    dbdetail::Transaction tx;
    if (!tx.ok() || !update("UPDATE byte_data SET isUse=1, workStart=?, workEnd=? WHERE no=?", workStart, workEnd,
                            I(no)))
        return false;
    for (const auto& r : rewards)
        if (!recordJobReward(r.no, -r.add)) return false;
    return tx.commit();
}

std::string Util::recordCharge(int silver, int gold) {
    const int no = insert("INSERT INTO pending_charge (date, silver, gold) values(datetime('now','localtime'),?,?)",
                          I(silver), I(gold));
    if (no == 0) return {};
    // The date is read back rather than made here, so the returned text, number, space and date,
    // equals the key Wallet::settleCharges builds from charges(). Any difference would make a paid
    // note look unpaid.
    Statement st("SELECT date FROM pending_charge WHERE no=?");
    st.bind(1, I(no));
    if (!st.ok() || st.step() != SQLITE_ROW) return {};
    return std::to_string(no) + " " + st.text(0);
}

// The order matters: settleCharges remembers the last unpaid note it meets as the applied one.
Util::Rows Util::charges() {
    Statement st("SELECT no, date, silver, gold FROM pending_charge ORDER BY no");
    return textRows(st, 4);
}

bool Util::deleteCharge(int no) { return update("DELETE FROM pending_charge WHERE no=?", I(no)); }

bool Util::addPicture(const std::string& imgname, double scale) {
    // Without a connection singleInt would answer 0, as for an empty table.
    if (dbdetail::connection() == nullptr) return false;
    int n = singleInt(kHighestImg);
    // no and listno get the same new value: with 12 as the highest number, both become 13.
    return write("INSERT INTO img_list (no,imgname,date,listno,scale) values(?,?,datetime('now','localtime'),?,?) ",
                 I(n + 1), imgname, I(n + 1), scale);
}

// Finds the picture by listno, the number pictureRows and pictureRow return, not by no.
bool Util::deletePicture(int listno) { return update("DELETE FROM img_list where listno = ?", I(listno)); }

// ---- Reads ----------------------------------------------------------------------

Util::Rows Util::catRecords(bool alive) {
    // Both queries must name the same 13 columns in the same order, since callers read them by
    // position. Departed cats come latest shipment first.
    Statement st(alive ? "SELECT no,date,arrival,shipment,lastEat,type,age,food,isAlive,satisfaction,strokeDate, "
                         "playDate, result_percent FROM cat_data WHERE isAlive=1"
                       : "SELECT no,date,arrival,shipment,lastEat,type,age,food,isAlive,satisfaction,strokeDate, "
                         "playDate, result_percent FROM cat_data WHERE isAlive=0 ORDER BY shipment DESC");
    return textRows(st, 13);
}

int Util::successfulDepartures(int type) {
    // Type 0 counts departures of every kind.
    if (type == 0) return singleInt("SELECT count(*) FROM cat_data WHERE isAlive=0 AND result_percent >= 100");
    Statement st("SELECT count(*) FROM cat_data WHERE isAlive=0 AND type=? AND result_percent >= 100");
    st.bind(1, I(type));
    return singleInt(st);
}

// With distinct each kind appears once, in ascending order; otherwise there is one entry per
// successful departure, in no promised order.
std::vector<int> Util::departedKinds(bool distinct) {
    std::vector<int> out;
    for (const auto& row :
         intRows(distinct ? "SELECT DISTINCT type FROM cat_data WHERE isAlive=0 AND result_percent >= 100 ORDER BY type"
                          : "SELECT type FROM cat_data WHERE isAlive=0 AND result_percent >= 100",
                 1))
        out.push_back(row[0]);
    return out;
}

// AVG skips NULL, so cats whose record was never closed do not pull the average down.
int Util::averageResultPercent() { return singleInt("SELECT AVG(result_percent) FROM cat_data"); }

Util::IntRows Util::placedBowls() { return intRows("SELECT no, type, pos_x, pos_y FROM food_data", 4); }

Util::IntRows Util::placedItems() {
    return intRows("SELECT no, type, pos_x, pos_y, isUse FROM item_data", 5);
}

Util::IntRow Util::newestUnplacedItem() {
    auto rows = intRows("SELECT no, type, pos_x, pos_y FROM item_data where pos_x=0 and pos_y=0", 4);
    if (rows.empty()) return {};
    IntRow last = rows.back();
    // The query leaves isUse out; the 1 added here gives the row the same five columns as
    // placedItems.
    last.push_back(1);
    return last;
}

int Util::nextPictureNo() {
    Statement st(kHighestImg);
    if (!st.ok()) return 0; // the database cannot be read: no number to give
    return singleInt(st) + 1;
}

int Util::pictureCount() { return singleInt("SELECT count(*) as num FROM img_list"); }

Util::Rows Util::pictureRows(int page) {
    Statement st("SELECT listno,imgname,scale FROM img_list ORDER by listno DESC Limit ?, 6");
    // Pages count from 1 with six pictures each, so page 3 starts at offset 12. The product is
    // taken in 64 bits and then limited to the int range, and page 0 or below shows the first
    // page.
    long long offset = static_cast<long long>(page) * 6 - 6;
    st.bind(1, I(offset > 2147483647LL ? 2147483647 : offset < 0 ? 0 : offset));
    return textRows(st, 3);
}

// The row has three fields even when nothing is found, so callers can index it; they are then
// empty strings.
Util::Row Util::pictureRow(int listno) {
    Row row(3);
    Statement st("SELECT listno,imgname,scale FROM img_list WHERE listno = ?");
    if (!st.ok()) return row;
    st.bind(1, I(listno));
    if (st.step() == SQLITE_ROW)
        for (int i = 0; i < 3; ++i) row[static_cast<std::size_t>(i)] = st.text(i);
    return row;
}
