// Util: play records (visits, placements, catnip, facilities, jobs, photos).
#include "data/Database.h"
#include "data/Util.h"

using dbdetail::Statement;

namespace {

using I = std::int32_t;

// Runs a write with its parameters bound in order.
template <typename... Args>
void write(const char* sql, const Args&... args) {
    Statement st(sql);
    if (!st.ok()) return;
    int index = 1;
    (st.bind(index++, args), ...);
    st.run();
}

int singleInt(Statement& st) {
    if (!st.ok()) return 0;
    return st.step() == SQLITE_ROW ? st.integer(0) : 0;
}

int singleInt(const char* sql) {
    Statement st(sql);
    return singleInt(st);
}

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

const char* const kHighestImg = "SELECT no FROM img_list ORDER by no DESC Limit 1";

} // namespace

// ---- Writes -------------------------------------------------------------------

void Util::regData(const std::string& arrival, int type, int age, int isAlive, int satisfaction) {
    write("INSERT INTO cat_data (arrival, type, age, isAlive, satisfaction) values(?,?,?,?,?)", arrival, I(type),
          I(age), I(isAlive), I(satisfaction));
}

void Util::eatFood(int no, const std::string& food, int add) {
    write("UPDATE cat_data SET lastEat=datetime('now','localtime'), food=?, satisfaction=satisfaction+? WHERE no=?",
          food, I(add), I(no));
}

void Util::regMofu2(int no, int add) {
    write("UPDATE cat_data SET strokeDate=datetime('now','localtime'), satisfaction=satisfaction+? WHERE no=?",
          I(add), I(no));
}

void Util::regItemPlay(int no, int add) {
    write("UPDATE cat_data SET playDate=datetime('now','localtime'), satisfaction=satisfaction+? WHERE no=?", I(add),
          I(no));
}

void Util::regByteReward(int no, int add) {
    write("UPDATE cat_data SET satisfaction=satisfaction+? WHERE no=?", I(add), I(no));
}

void Util::catBye2(int no, int percent) {
    write("UPDATE cat_data SET shipment=datetime('now', 'localtime'), isAlive=0, result_percent=? WHERE no=?",
          I(percent), I(no));
}

void Util::regFoodPosiData(int type, int x, int y) {
    write("INSERT INTO food_data (date, type, pos_x, pos_y) values(datetime('now','localtime'),?,?,?)", I(type), I(x),
          I(y));
}

void Util::updateFoodPosiData(int no, int x, int y) {
    write("UPDATE food_data SET pos_x=?, pos_y=? WHERE no=?", I(x), I(y), I(no));
}

void Util::deleFoodPosiData(int no) { write("DELETE FROM food_data WHERE no=?", I(no)); }

void Util::regItemPosiData(int type, int x, int y) {
    write("INSERT INTO item_data (date, type, pos_x, pos_y, isUse) values(datetime('now','localtime'),?,?,?,?)",
          I(type), I(x), I(y), I(1));
}

void Util::updateItemPosiData(int no, int x, int y, int isUse) {
    write("UPDATE item_data SET pos_x=?, pos_y=?, isUse=? WHERE no=?", I(x), I(y), I(isUse), I(no));
}

void Util::updateMatatabiData(int no, int charge, bool isUse) {
    write("UPDATE matatabi_data SET charge=?, isUse=? WHERE no=?", I(charge), I(isUse ? 1 : 0), I(no));
}

void Util::updateFacilityData(int no, bool isBuy, bool isUse) {
    write("UPDATE facility_data SET isBuy=?, isUse=? WHERE no=?", I(isBuy ? 1 : 0), I(isUse ? 1 : 0), I(no));
}

void Util::changeFacilityPrice() { write("UPDATE facility_data SET priceB=50 WHERE priceB >= 50"); }

void Util::updateByteData(int no, int hours) {
    std::string end = futureDateStr(static_cast<double>(hours) * 3600.0);
    write("UPDATE byte_data SET isUse=?, workStart=datetime('now','localtime'), workEnd=? WHERE no=?",
          I(hours != 0 ? 1 : 0), end, I(no));
}

void Util::regImgList(const std::string& imgname, double scale) {
    if (dbdetail::connection() == nullptr) return;
    int n = singleInt(kHighestImg);
    write("INSERT INTO img_list (no,imgname,date,listno,scale) values(?,?,datetime('now','localtime'),?,?) ", I(n + 1),
          imgname, I(n + 1), scale);
}

void Util::delImgList(int listno) { write("DELETE FROM img_list where listno = ?", I(listno)); }

// ---- Reads ----------------------------------------------------------------------

Util::Rows Util::getAllCatData(bool alive) {
    Statement st(alive ? "SELECT no,date,arrival,shipment,lastEat,type,age,food,isAlive,satisfaction,strokeDate, "
                         "playDate, result_percent FROM cat_data WHERE isAlive=1"
                       : "SELECT no,date,arrival,shipment,lastEat,type,age,food,isAlive,satisfaction,strokeDate, "
                         "playDate, result_percent FROM cat_data WHERE isAlive=0 ORDER BY shipment DESC");
    return textRows(st, 13);
}

int Util::getCatShipmentSum(int type) {
    if (type == 0) return singleInt("SELECT count(*) FROM cat_data WHERE isAlive=0 AND result_percent >= 100");
    Statement st("SELECT count(*) FROM cat_data WHERE isAlive=0 AND type=? AND result_percent >= 100");
    st.bind(1, I(type));
    return singleInt(st);
}

std::vector<int> Util::getCatAllShipmentType(bool distinct) {
    std::vector<int> out;
    for (const auto& row :
         intRows(distinct ? "SELECT DISTINCT type FROM cat_data WHERE isAlive=0 AND result_percent >= 100 ORDER BY type"
                          : "SELECT type FROM cat_data WHERE isAlive=0 AND result_percent >= 100",
                 1))
        out.push_back(row[0]);
    return out;
}

int Util::getTotalSatisfaction() { return singleInt("SELECT AVG(result_percent) FROM cat_data"); }

Util::IntRows Util::getAllFoodPosiData() { return intRows("SELECT no, type, pos_x, pos_y FROM food_data", 4); }

Util::IntRows Util::getAllItemPosiData() {
    return intRows("SELECT no, type, pos_x, pos_y, isUse FROM item_data", 5);
}

Util::IntRow Util::getNewItemPosiData() {
    auto rows = intRows("SELECT no, type, pos_x, pos_y FROM item_data where pos_x=0 and pos_y=0", 4);
    if (rows.empty()) return {};
    IntRow last = rows.back();
    last.push_back(1);
    return last;
}

int Util::getNewImgNo() {
    Statement st(kHighestImg);
    if (!st.ok()) return 0; // the database cannot be read: no number to give
    return singleInt(st) + 1;
}

int Util::getImgNum() { return singleInt("SELECT count(*) as num FROM img_list"); }

Util::Rows Util::getImgList(int page) {
    Statement st("SELECT listno,imgname,scale FROM img_list ORDER by listno DESC Limit ?, 6");
    long long offset = static_cast<long long>(page) * 6 - 6;
    st.bind(1, I(offset > 2147483647LL ? 2147483647 : offset < 0 ? 0 : offset));
    return textRows(st, 3);
}

Util::Row Util::getImgInfo(int listno) {
    Row row(3);
    Statement st("SELECT listno,imgname,scale FROM img_list WHERE listno = ?");
    if (!st.ok()) return row;
    st.bind(1, I(listno));
    if (st.step() == SQLITE_ROW)
        for (int i = 0; i < 3; ++i) row[static_cast<std::size_t>(i)] = st.text(i);
    return row;
}
