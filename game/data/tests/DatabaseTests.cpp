// Schema, catalogue import and getters, and play records on a real database
// file in a temporary writable directory.
#include <sqlite3.h>
#include <sys/stat.h>

#include <fstream>
#include <map>

#include "DataTestSupport.h"
#include "data/Database.h"
#include "data/Util.h"

using catalogue::Catalogue;
using Row = Util::Row;

namespace {

// Six cat kinds: 1 and 2 like catnip 1, 3 likes catnip 2 but eats only food
// 1, 4 has rare 4, 5 dislikes play, 6 a duplicate of 1 (dropped), plus a
// line numbered 0 (skipped). CR LF line ends, final CR LF.
const char* kKinds =
    "cNo,img,name,rare,life,sat,silver,gold,etime,charm,stroke,eatable,items,play,matatabi,weather,comment\r\n"
    "1,a,Tama,1,12,100,50,1,6,7,0,,3 4,0,1 2,1,hello\r\n"
    "2,b,Mike,2,24,200,80,2,0,0,-1,,,1,1,,\r\n"
    "3,c,Kuro,3,8,300,90,3,0,0,0,1,,0,2,2 3,\r\n"
    "4,d,Gold,4,6,400,0,9,0,0,0,,,0,3,,rare\r\n"
    "5,e,Shy,1,6,50,10,0,0,0,0,,,-1,1,,\r\n"
    "1,f,Again,1,1,1,1,1,1,1,1,,,1,1,,\r\n"
    "0,g,Nobody,1,1,1,1,1,1,1,1,,,1,1,,\r\n";

const char* kItems = "h\r1,,Ball,5,100,0,1,,2,0,0,a ball\r2,,Box,8,0,10,2,,5,1,1,a box\r3,,Short,4,0,0,0,,0,0,0,\r";
const char* kFood = "h\r1,,Dry,10,50,0,crunchy\r2,,Can,20,0,5,tasty\r";
const char* kCatnip = "h\r1,,Small,100,0,3,weak\r2,,None,10,0,0,skipped\r3,,Big,0,30,5,strong\r";
const char* kFacility = "h\r1,,Bench,300,0,sit\r2,,Tower,0,80,climb\r";
// Job lines give the hours before the pay: Shop has 8 hours and 30. The getter turns them round,
// with the 30 at index 4 and the 8 at index 6.
const char* kJobs = "h\r1,,Cafe,2,40,serve\r2,,Shop,8,30,sell\r";

// Fills the six catalogues and checks how many rows each import wrote. The reset empties just the
// cat and item tables, and the other four take an import only while they are empty. The helper
// therefore needs a database whose food, catnip, facility and job tables have no rows yet; on a
// filled one those counts would be 0.
void importAll() {
    Util::resetKindAndItemTables();
    // Seven data lines, less the second line numbered 1 and the line numbered 0, leave 5.
    EXPECT_EQ(Util::importCatalogueText(Catalogue::CatKinds, kKinds), 5);
    EXPECT_EQ(Util::importCatalogueText(Catalogue::Item, kItems), 3);
    EXPECT_EQ(Util::importCatalogueText(Catalogue::Food, kFood), 2);
    EXPECT_EQ(Util::importCatalogueText(Catalogue::Catnip, kCatnip), 2);
    EXPECT_EQ(Util::importCatalogueText(Catalogue::Facility, kFacility), 2);
    EXPECT_EQ(Util::importCatalogueText(Catalogue::Job, kJobs), 2);
}

// Picks one column out of a result. at() throws on a row that is too narrow, so a getter that
// returns too few columns fails the test instead of reading past the end.
std::vector<std::string> column(const Util::Rows& rows, std::size_t i) {
    std::vector<std::string> out;
    for (const auto& r : rows) out.push_back(r.at(i));
    return out;
}

// Counts rows through a connection of its own, so it sees what has been committed to the file at
// that path, not what the program's connection has in hand. Returns -1 on a failure, which keeps
// an unreadable file or a missing table apart from an empty one. The table name is pasted into the
// SQL because SQLite cannot bind names; pass literals.
int countRows(const std::string& path, const char* table) {
    sqlite3* db = nullptr;
    int n = -1;
    // Read-only without the create flag: a missing file is an error here and is not brought into
    // being by the check.
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* st = nullptr;
        std::string sql = std::string("SELECT count(*) FROM ") + table;
        if (sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW)
            n = sqlite3_column_int(st, 0);
        // Has to come before the close, which SQLite refuses while a statement is still open. When
        // the prepare failed the pointer is null, and finalizing null does nothing.
        sqlite3_finalize(st);
    }
    // Also needed after a failed open, since SQLite usually hands out a handle even then.
    sqlite3_close(db);
    return n;
}

} // namespace

using Schema = TempDirTest;

// Puts one entry into each kind of play record and marks a catnip, a facility and a job, then
// resets twice. Cat kinds and items must be gone, since they are read in again from their texts,
// while what the player did or bought must stay.
TEST_F(Schema, InitAppTwiceKeepsPlayRecordsAndEmptiesCatAndItemCatalogues) {
    Util::resetKindAndItemTables(); // fresh file: the two DROPs fail silently
    importAll();
    Util::insertCatRecord(Util::nowText(), 1, 0, 1, 0);
    Util::addBowl(1, 0, 0);
    Util::addPlacedItem(2, 10, 20);
    Util::updateCatnip(1, 3, true);
    Util::updateFacility(1, true, true);
    Util::updateJob(1, 2);
    Util::addPicture("1.png", 0.5);

    // Twice in a row, so that the second call meets tables that exist but are already empty.
    Util::resetKindAndItemTables();
    Util::resetKindAndItemTables();
    EXPECT_TRUE(Util::catalogueKinds().empty());
    EXPECT_TRUE(Util::catalogueItems().empty());
    EXPECT_EQ(Util::catRecords(true).size(), 1u);
    EXPECT_EQ(Util::placedBowls().size(), 1u);
    EXPECT_EQ(Util::placedItems().size(), 1u);
    EXPECT_EQ(Util::catalogueCatnips().size(), 2u);
    // Index 6 of a facility and index 7 of a job are flags set by updateFacility and updateJob
    // above. A "1" shows that the row itself survived and was not replaced by a new one from the
    // catalogue, where both start at "0".
    EXPECT_EQ(Util::catalogueFacilities().at(0).at(6), "1");
    EXPECT_EQ(Util::catalogueJobs().at(0).at(7), "1");
    EXPECT_EQ(Util::pictureCount(), 1);
}

// Reads the schema back from SQLite's own sqlite_master table. A table added or dropped changes
// the count below and has to be entered here.
TEST_F(Schema, ColumnsAsDeclared) {
    Util::resetKindAndItemTables();
    // The program's own connection, borrowed: the test finalizes its statements but must not close
    // it.
    sqlite3* db = dbdetail::connection();
    ASSERT_NE(db, nullptr);
    sqlite3_stmt* st = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db, "SELECT sql FROM sqlite_master WHERE name='img_list'", -1, &st, nullptr),
              SQLITE_OK);
    ASSERT_EQ(sqlite3_step(st), SQLITE_ROW);
    // Copied into a string at once, because the text belongs to the statement and is gone after
    // the finalize.
    std::string sql = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
    sqlite3_finalize(st);
    // With AUTOINCREMENT SQLite would not give out a deleted number again. The photo list counts
    // on the number of a deleted newest picture being free, see PhotoList below.
    EXPECT_EQ(sql.find("AUTOINCREMENT"), std::string::npos);
    int tables = 0;
    // sqlite_sequence is a table SQLite makes for itself once some table uses AUTOINCREMENT, so it
    // is left out of the count.
    ASSERT_EQ(sqlite3_prepare_v2(db, "SELECT count(*) FROM sqlite_master WHERE type='table' AND name!='sqlite_sequence'",
                                 -1, &st, nullptr),
              SQLITE_OK);
    if (sqlite3_step(st) == SQLITE_ROW) tables = sqlite3_column_int(st, 0);
    sqlite3_finalize(st);
    EXPECT_EQ(tables, 11) << "the ten tables of the records and catalogue, and the notes of unpaid prices";
}

using Catalogue_ = TempDirTest;

// Checks where each column of the texts ends up in the getters' rows. Callers address columns by
// index, so a changed order in a SELECT breaks them without any compile error; these full rows are
// what notices it.
TEST_F(Catalogue_, ImportMapsFieldsAndSkipsRows) {
    importAll();
    auto kinds = Util::catalogueKinds();
    ASSERT_EQ(kinds.size(), 5u); // duplicate cNo dropped, kind 0 skipped
    // The first line with a number wins: kind 1 stays Tama, and Again is dropped.
    EXPECT_EQ(column(kinds, 0), (std::vector<std::string>{"Tama", "Mike", "Kuro", "Gold", "Shy"}));

    Row tama = Util::catalogueKind(1);
    // The kind's number and image are not in this row, and the order differs from the file:
    // eatable comes before etime at index 6, and the comment comes before the weather at the end.
    EXPECT_EQ(tama, (Row{"Tama", "1", "12", "100", "50", "1", "", "6", "7", "0", "3 4", "0", "1 2", "hello", "1"}));
    EXPECT_EQ(Util::catalogueKind(3).at(6), "1"); // eatable
    // An unknown number gives a row of the usual width filled with empty strings, not an empty
    // row, so a caller may index it without a check. The food and item getters below do the same
    // with 7 and 10 columns.
    EXPECT_EQ(Util::catalogueKind(99), Row(15));

    EXPECT_EQ(Util::catalogueFood(2), (Row{"2", "", "Can", "tasty", "20", "0", "5"}));
    EXPECT_EQ(Util::catalogueFood(9), Row(7));
    // The single item has ten columns; the list below has eleven, with the file's last number
    // added at the end.
    EXPECT_EQ(Util::catalogueItem(1), (Row{"1", "", "Ball", "a ball", "5", "100", "0", "1", "2", "0"}));
    EXPECT_EQ(Util::catalogueItem(9), Row(10));
    auto items = Util::catalogueItems();
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ(items[1], (Row{"2", "", "Box", "a box", "8", "0", "10", "2", "5", "1", "1"}));
    EXPECT_EQ(items[2], (Row{"3", "", "Short", "", "4", "0", "0", "0", "0", "0", "0"})); // empty last column

    auto catnip = Util::catalogueCatnips();
    ASSERT_EQ(catnip.size(), 2u);
    EXPECT_EQ(catnip[1], (Row{"2", "", "Big", "strong", "0", "30", "5", "0", "0"})); // skipped line takes no number
    auto fac = Util::catalogueFacilities();
    // The last four columns do not come from the text: two flags that start at 0 and two empty
    // fields. A later updateFacility changes the flags.
    EXPECT_EQ(fac[0], (Row{"1", "", "Bench", "sit", "300", "0", "0", "0", "", ""}));
    auto jobs = Util::catalogueJobs();
    EXPECT_EQ(jobs[1], (Row{"2", "", "Shop", "sell", "30", "0", "8", "0", "", ""}));
}

// CR and CR LF must give the same rows. A bare LF does not end a line, so a text that has nothing
// else is one long header without data and is refused.
TEST_F(Catalogue_, LineEndsAndEmptyFiles) {
    Util::resetKindAndItemTables();
    std::string cr = kKinds;
    Util::replaceAll(cr, "\r\n", "\r");
    EXPECT_EQ(Util::importCatalogueText(Catalogue::CatKinds, cr), 5);
    // Kept before the reset empties the table, to compare with the rows that the CR LF text gives.
    auto viaCr = Util::catalogueKinds();
    Util::resetKindAndItemTables();
    EXPECT_EQ(Util::importCatalogueText(Catalogue::CatKinds, kKinds), 5);
    EXPECT_EQ(Util::catalogueKinds(), viaCr);

    Util::resetKindAndItemTables();
    std::string lf = cr;
    Util::replaceAll(lf, "\r", "\n");
    // A file with no data line is broken: its import fails, whatever the table.
    for (const std::string& text : {lf, std::string(), std::string("header only\r"), std::string("\r\n\r\n")})
        for (Catalogue which : {Catalogue::CatKinds, Catalogue::Food}) {
            // -1 means failure and differs from 0, which means that there was nothing to write.
            // The import and the restore both have to refuse such a text.
            EXPECT_EQ(Util::importCatalogueText(which, text), -1) << text;
            EXPECT_EQ(Util::restoreCatalogueText(which, text), -1) << text;
        }
    // A resource root without the file (the build's real resources would have it).
    const std::string root = engine::FileUtils::getInstance().resourceRoot();
    // The writable directory is the test's temporary one and has no catalogue files in it, so the
    // lookup fails wherever the tests are run.
    engine::FileUtils::getInstance().setResourceRoot(engine::FileUtils::getInstance().getWritablePath());
    EXPECT_EQ(Util::importCatalogueFile(Catalogue::CatKinds), -1); // no such resource
    EXPECT_EQ(Util::restoreCatalogueFile(Catalogue::CatKinds), -1);
    // The root belongs to a shared instance and would stay changed for later tests. The checks in
    // between are EXPECTs, which do not leave the function, so this line is still reached when one
    // of them fails.
    engine::FileUtils::getInstance().setResourceRoot(root);
    EXPECT_TRUE(Util::catalogueKinds().empty());
    EXPECT_TRUE(Util::catalogueFoods().empty());
}

// A line that cannot be read as its catalogue's row fails the whole file:
// read as an empty entry, or dropped, it would give the rows after it other
// numbers, and saved bowls and items would point at other foods.
TEST_F(Catalogue_, AMalformedLineFailsTheWholeImportAndShiftsNoNumber) {
    // One bad line, the catalogue it is put into and a description for the failure message.
    struct Case {
        Catalogue which;
        const char* what;
        const char* line;
    };
    // Both the column count and the numbers are tested. Texts have no quoting: "fresh, and fine"
    // splits at its comma and makes eight columns out of seven.
    const Case cases[] = {
        {Catalogue::Food, "a column short", "3,,Fish,10,50,0"},
        {Catalogue::Food, "a column more (a comma in a text)", "3,,Fish,10,50,0,fresh, and fine"},
        {Catalogue::Food, "a word for a price", "3,,Fish,10,fifty,0,fresh"},
        {Catalogue::Food, "an empty number", "3,,Fish,,50,0,fresh"},
        {Catalogue::Food, "a number with a unit", "3,,Fish,10,50g,0,fresh"},
        {Catalogue::Food, "a decimal", "3,,Fish,1.5,50,0,fresh"},
        {Catalogue::Food, "a sign alone", "3,,Fish,10,-,0,fresh"},
        {Catalogue::Food, "only a name", "Fish"},
        {Catalogue::CatKinds, "a word for the kind number", "x,g,Nobody,1,1,1,1,1,1,1,1,,,1,1,,"},
        {Catalogue::CatKinds, "a short line", "7,g,Nobody"},
        {Catalogue::Item, "a short line", "4,,Short,4"},
        {Catalogue::Item, "a word for the action", "4,,Rope,5,100,0,1,,2,pull,0,a rope"},
        {Catalogue::Catnip, "no limit count", "4,,Odd,100,0,,weak"},
        {Catalogue::Facility, "a column short", "3,,Lamp,100,0"},
        {Catalogue::Job, "a word for the hours", "3,,Guide,two,10,lead"},
    };
    const std::map<Catalogue, std::string> good{{Catalogue::Food, kFood},       {Catalogue::CatKinds, kKinds},
                                                {Catalogue::Item, kItems},      {Catalogue::Catnip, kCatnip},
                                                {Catalogue::Facility, kFacility}, {Catalogue::Job, kJobs}};
    // Asks the table itself, by the name from catalogue::info, so one helper serves the six
    // catalogues. -1 when the query fails, which cannot pass for the expected 0.
    auto count = [](Catalogue which) {
        dbdetail::Statement st((std::string("SELECT count(*) FROM ") + catalogue::info(which).table).c_str());
        return st.ok() && st.step() == SQLITE_ROW ? st.integer(0) : -1;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Empties cat kinds and items alone. The other four tables are still empty here because no
        // earlier case may have written to them.
        Util::resetKindAndItemTables();
        // The bad line in the middle of a good file (after its header and first line).
        std::string text = good.at(c.which);
        const std::size_t second = text.find('\r', text.find('\r') + 1) + 1;
        text.insert(second, std::string(c.line) + "\r");
        // A good line stands before the bad one, so the count of 0 below also shows that rows read
        // earlier are not left behind.
        EXPECT_EQ(Util::importCatalogueText(c.which, text), -1);
        EXPECT_EQ(count(c.which), 0) << "nothing of it is written";
        EXPECT_EQ(Util::restoreCatalogueText(c.which, text), -1);
        EXPECT_EQ(count(c.which), 0);
        EXPECT_NE(catalogue::fileProblem(c.which, text).find("line 3: "), std::string::npos)
            << catalogue::fileProblem(c.which, text);
    }
    // What the rule still reads as numbers: white space, a sign, a line
    // feed left over from CR LF line ends; and an empty last column.
    Util::resetKindAndItemTables();
    // The food table is still empty after the failed cases, so both rows go in. " 10 ", "+50" and
    // "-0" are stored as 10, 50 and 0. The LF before the first line's number is skipped, and the
    // last line needs no CR at its end.
    EXPECT_EQ(Util::importCatalogueText(Catalogue::Food, "h\r\n1,,Dry, 10 ,+50,-0,\r2,,Can,20,0,5,tasty"), 2);
    EXPECT_EQ(Util::catalogueFood(1), (Row{"1", "", "Dry", "", "10", "50", "0"}));
    EXPECT_EQ(Util::catalogueFood(2)[2], "Can");
}

// Deletes rows behind the program's back and lets the restore put them in again from the text. The
// deleted facility, catnip and job rows are ones the player has not touched: a purchase or a
// charge is not in the text and could not be brought back, and then the comparison at the end
// could not hold.
TEST_F(Catalogue_, TablesFoundShortGetTheirRowsBackAtTheirNumbers) {
    importAll();
    Util::updateFacility(2, true, true);
    Util::updateCatnip(2, 4, true);
    Util::updateJob(1, 2);
    // Taken after the updates, so these copies include the player's state that the restore must
    // leave alone.
    const auto kinds = Util::catalogueKinds(), items = Util::catalogueItems(), food = Util::catalogueFoods();
    const auto facilities = Util::catalogueFacilities(), catnip = Util::catalogueCatnips(), jobs = Util::catalogueJobs();
    struct Case {
        Catalogue which;
        const char* text;
        const char* damage;
        int written;
    };
    // `written` shows the two ways of repair. Cat kinds and items hold nothing of the player's and
    // are replaced whole: one row lost, 5 or 3 written. In the facility, catnip and job tables
    // just the missing row is added, hence 1, because the row that remains carries a purchase, a
    // charge or a running job. Food gives 2 because both its rows are deleted.
    const Case cases[] = {
        {Catalogue::CatKinds, kKinds, "DELETE FROM cat_about WHERE cNo=3", 5},  // read in again whole
        {Catalogue::Item, kItems, "DELETE FROM item_about WHERE no=2", 3},
        {Catalogue::Food, kFood, "DELETE FROM food_about", 2},
        {Catalogue::Facility, kFacility, "DELETE FROM facility_data WHERE no=1", 1},
        {Catalogue::Catnip, kCatnip, "DELETE FROM matatabi_data WHERE no=1", 1},
        {Catalogue::Job, kJobs, "DELETE FROM byte_data WHERE no=2", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.damage);
        // Before each new damage the six tables must be complete, which also shows that the
        // previous repair did no harm to another catalogue.
        for (const Case& other : cases) EXPECT_EQ(Util::restoreCatalogueText(other.which, other.text), 0) << "sound";
        // createTable runs the SQL it is given; here it serves to delete.
        Util::createTable(std::string(c.damage) + ";");
        EXPECT_EQ(Util::restoreCatalogueText(c.which, c.text), c.written);
        EXPECT_EQ(Util::restoreCatalogueText(c.which, c.text), 0) << "once is enough";
    }
    // Everything as before, the player's purchases, charge and job included.
    EXPECT_EQ(Util::catalogueKinds(), kinds);
    EXPECT_EQ(Util::catalogueItems(), items);
    EXPECT_EQ(Util::catalogueFoods(), food);
    EXPECT_EQ(Util::catalogueFacilities(), facilities);
    EXPECT_EQ(Util::catalogueCatnips(), catnip);
    EXPECT_EQ(Util::catalogueJobs(), jobs);
    EXPECT_EQ(Util::importCatalogueText(Catalogue::Food, kFood), 0) << "still imported only once";
}

// Saved placements store item numbers, not names, so a reset followed by the same text has to give
// the same number to the same item.
TEST_F(Catalogue_, ItemNumbersStableAcrossReimport) {
    importAll();
    auto before = Util::catalogueItems();
    Util::resetKindAndItemTables();
    EXPECT_EQ(Util::importCatalogueText(Catalogue::Item, kItems), 3);
    EXPECT_EQ(Util::catalogueItems(), before);
    // The reset emptied the kinds too, so they are read in whole again.
    EXPECT_EQ(Util::importCatalogueText(Catalogue::CatKinds, kKinds), 5);
}

// Shows the two groups of catalogues side by side: kinds and items are emptied by the reset and
// give their full counts again, while the other four still have their rows and answer 0. Were
// these read in a second time, foods would be doubled or the charge set above lost.
TEST_F(Catalogue_, RegistrationFilesImportOnlyIntoEmptyTables) {
    importAll();
    Util::updateCatnip(1, 2, true);
    // A repeated registration: resetKindAndItemTables and all six imports again.
    Util::resetKindAndItemTables();
    EXPECT_EQ(Util::importCatalogueText(Catalogue::CatKinds, kKinds), 5);
    EXPECT_EQ(Util::importCatalogueText(Catalogue::Item, kItems), 3);
    EXPECT_EQ(Util::importCatalogueText(Catalogue::Food, kFood), 0);
    EXPECT_EQ(Util::importCatalogueText(Catalogue::Catnip, kCatnip), 0);
    EXPECT_EQ(Util::importCatalogueText(Catalogue::Facility, kFacility), 0);
    EXPECT_EQ(Util::importCatalogueText(Catalogue::Job, kJobs), 0);
    EXPECT_EQ(Util::catalogueFoods().size(), 2u);
    EXPECT_EQ(Util::catalogueFacilities().size(), 2u);
    EXPECT_EQ(Util::catalogueJobs().size(), 2u);
    auto catnip = Util::catalogueCatnips();
    ASSERT_EQ(catnip.size(), 2u);
    EXPECT_EQ(catnip[0].at(7), "2"); // the charge survives
}

// The single-row calls take fields in the file's column order and are more lenient than the file
// import: missing fields are read as empty or 0. The skip rules still hold, so a kind numbered 0
// and a catnip with a limit count of 0 leave no row.
TEST_F(Catalogue_, RowOperationsInsertOneRowEach) {
    Util::resetKindAndItemTables();
    Util::insertFood({"1", "", "Milk", "7", "0", "3", "white"});
    // No fields at all still makes a food. It gets number 2 from the table, being the second row.
    Util::insertFood({});
    Util::insertCatKind({"0", "", "Zero"});
    Util::insertCatnip({"1", "", "n", "1", "1", "0"});
    auto food = Util::catalogueFoods();
    ASSERT_EQ(food.size(), 2u);
    EXPECT_EQ(food[0], (Row{"1", "", "Milk", "white", "7", "0", "3"}));
    EXPECT_EQ(food[1], (Row{"2", "", "", "", "0", "0", "0"}));
    EXPECT_TRUE(Util::catalogueKinds().empty());
    EXPECT_TRUE(Util::catalogueCatnips().empty());
}

// The flag widens the choice. Without it a kind must have an empty eatable list and must not
// dislike play; with it both conditions fall away and only the catnip has to match. For catnip 1
// that adds kind 5, whose play is -1, and for catnip 2 it adds kind 3, which eats food 1.
TEST_F(Catalogue_, SelectByCatnip) {
    importAll();
    auto cnos = [](const Util::Rows& rows) { return column(rows, 0); };
    using V = std::vector<std::string>;
    // Catnip 1, narrow: only kinds that eat anything and like play.
    EXPECT_EQ(cnos(Util::catalogueKindsForCatnip(1, false)), (V{"1", "2"}));
    EXPECT_EQ(cnos(Util::catalogueKindsForCatnip(1, true)), (V{"1", "2", "5"}));
    EXPECT_EQ(cnos(Util::catalogueKindsForCatnip(2, false)), (V{"1"})); // 3 eats only food 1
    EXPECT_EQ(cnos(Util::catalogueKindsForCatnip(2, true)), (V{"1", "3"}));
    // Catnip 4 goes by rarity and not by the kind's own catnip list: kind 4 lists 3 and is still
    // found.
    EXPECT_EQ(cnos(Util::catalogueKindsForCatnip(4, false)), (V{"4"})); // rare >= 4
    // These short rows hold the kind's number, its rarity and its weather list.
    auto row = Util::catalogueKindsForCatnip(2, true).at(1);
    EXPECT_EQ(row, (Row{"3", "3", "2 3"}));
}

using Records = TempDirTest;

// Follows two visits from arrival to departure. The test clock stands still until it is advanced,
// so each time stamp can be compared exactly.
TEST_F(Records, VisitLifecycle) {
    Util::resetKindAndItemTables();
    std::string arrival = Util::nowText();
    EXPECT_EQ(arrival, "2016-03-05 15:10:00");
    Util::insertCatRecord(arrival, 3, 0, 1, 0);
    Util::insertCatRecord(arrival, 5, 0, 1, 0);
    // Moves the clock to 15:11, so that the stamps of the meal, stroke and play differ from the
    // arrival at 15:10.
    engine::GameClock::instance().advance(60);
    Util::recordMeal(1, "3", 10);
    Util::recordMeal(1, "3 5", 5);
    Util::recordStroke(1, 2);
    Util::recordPlay(1, 3);
    Util::recordJobReward(1, 100);

    // Visit 1 has collected 10 + 5 for meals, 2 for the stroke, 3 for play and 100 for the job,
    // the 120 at index 9. The second meal's list "3 5" replaces the "3" at index 7 and is not
    // appended to it.
    auto alive = Util::catRecords(true);
    ASSERT_EQ(alive.size(), 2u);
    // SQL datetime('now') follows the game clock.
    EXPECT_EQ(alive[0], (Row{"1", "", arrival, "", "2016-03-05 15:11:00", "3", "0", "3 5", "1", "120",
                             "2016-03-05 15:11:00", "2016-03-05 15:11:00", "0"}));

    engine::GameClock::instance().advance(60);
    // Visit 2 leaves at 15:12 and visit 1 at 15:13, against the order of their numbers, so the
    // sorting by departure below cannot pass by chance. The percentage is stored as given here,
    // not worked out from the visit's total.
    Util::closeCatRecord(2, 99);
    engine::GameClock::instance().advance(60);
    Util::closeCatRecord(1, 120);
    EXPECT_TRUE(Util::catRecords(true).empty());
    auto gone = Util::catRecords(false);
    ASSERT_EQ(gone.size(), 2u);
    EXPECT_EQ(gone[0][0], "1"); // latest departure first
    EXPECT_EQ(gone[0][3], "2016-03-05 15:13:00");
    EXPECT_EQ(gone[0][8], "0");
    EXPECT_EQ(gone[0][12], "120");
    EXPECT_EQ(gone[1][12], "99");
}

// Builds five finished visits and one unfinished one and checks the sums over them. A visit counts
// as a success from 100 percent on: of 100, 150, 99, 101 and 0 three qualify.
TEST_F(Records, CollectionQueries) {
    Util::resetKindAndItemTables();
    // No finished visit gives 0; there is nothing to divide by.
    EXPECT_EQ(Util::averageResultPercent(), 0);
    const int kinds[] = {3, 3, 5, 7, 2};
    const int percent[] = {100, 150, 99, 101, 0};
    for (int i = 0; i < 5; ++i) {
        Util::insertCatRecord(Util::nowText(), kinds[i], 0, 1, 0);
        // Closes by record number. In a fresh table the numbers start at 1, so the visit just
        // added has number i + 1.
        Util::closeCatRecord(i + 1, percent[i]);
    }
    Util::insertCatRecord(Util::nowText(), 9, 0, 1, 0); // still in the yard
    // 0 stands for the visits of all kinds together, another number for that kind alone.
    EXPECT_EQ(Util::successfulDepartures(0), 3);
    EXPECT_EQ(Util::successfulDepartures(3), 2);
    EXPECT_EQ(Util::successfulDepartures(5), 0); // 99 % is no success
    // True lists a kind once, false once per successful visit: kind 3 succeeded twice and appears
    // twice.
    EXPECT_EQ(Util::departedKinds(true), (std::vector<int>{3, 7}));
    EXPECT_EQ(Util::departedKinds(false), (std::vector<int>{3, 3, 7}));
    EXPECT_EQ(Util::averageResultPercent(), 90); // (100+150+99+101+0)/5 = 90.0
    Util::insertCatRecord(Util::nowText(), 1, 0, 1, 0);
    // Number 7, because the visit still in the yard holds 6. That one stays out of the average,
    // which now divides by 6 and not by 7.
    Util::closeCatRecord(7, 1);
    EXPECT_EQ(Util::averageResultPercent(), 75); // 451/6 = 75.17, fraction dropped
}

// Bowls and items are addressed by their record number, not by the food or item they hold.
// moveBowl(1, …) moves the first bowl, which has food 2, and deleteBowl(2) removes the one with
// food 1.
TEST_F(Records, FoodAndItemPlacements) {
    Util::resetKindAndItemTables();
    EXPECT_TRUE(Util::newestUnplacedItem().empty());
    Util::addBowl(2, 0, 0);
    Util::addBowl(1, 0, 0);
    Util::moveBowl(1, 100, 200);
    Util::deleteBowl(2);
    EXPECT_EQ(Util::placedBowls(), (Util::IntRows{{1, 2, 100, 200}}));

    Util::addPlacedItem(4, 0, 0);
    Util::addPlacedItem(6, 0, 0);
    Util::addPlacedItem(8, 50, 60);
    // An item still at 0, 0 counts as not yet placed. Record 3 is newer but has the position 50,
    // 60, so record 2 is found.
    EXPECT_EQ(Util::newestUnplacedItem(), (Util::IntRow{2, 6, 0, 0, 1})); // the higher no
    Util::updatePlacedItem(2, 2000, 2000, 0);                           // storage
    EXPECT_EQ(Util::newestUnplacedItem(), (Util::IntRow{1, 4, 0, 0, 1}));
    // An item in storage stays in this list; its last column is 0 instead of 1.
    EXPECT_EQ(Util::placedItems(), (Util::IntRows{{1, 4, 0, 0, 1}, {2, 6, 2000, 2000, 0}, {3, 8, 50, 60, 1}}));
    EXPECT_EQ(Util::bowlLimit(), 6);
}

// Checks what the update calls write into rows that came from the catalogue, and that they change
// the row asked for.
TEST_F(Records, CatnipFacilityAndJobUpdates) {
    importAll();
    Util::updateCatnip(2, 4, true);
    EXPECT_EQ(Util::catalogueCatnips()[1].at(7), "4");
    EXPECT_EQ(Util::catalogueCatnips()[1].at(8), "1");
    Util::updateFacility(2, true, false);
    // Lowers a gold price above 50 to 50: Tower comes from the text with 80 and is read back as
    // "50" below.
    Util::capFacilityGoldPrices();
    auto fac = Util::catalogueFacilities();
    EXPECT_EQ(fac[1], (Row{"2", "", "Tower", "climb", "0", "50", "1", "0", "", ""}));

    // The end is the start plus the hours passed in, 15:10 + 3 h = 18:10. The 2 hours in the
    // Cafe's own line play no part.
    Util::updateJob(1, 3);
    auto job = Util::catalogueJobs()[0];
    EXPECT_EQ(job[7], "1");
    EXPECT_EQ(job[8], "2016-03-05 15:10:00");
    EXPECT_EQ(job[9], "2016-03-05 18:10:00");
    engine::GameClock::instance().advance(3600);
    // 0 hours ends the job: the flag goes to 0, and start and end are both set to the present
    // time, now 16:10.
    Util::updateJob(1, 0);
    job = Util::catalogueJobs()[0];
    EXPECT_EQ(job[7], "0");
    EXPECT_EQ(job[8], "2016-03-05 16:10:00");
    EXPECT_EQ(job[9], job[8]);
}

// Pages hold six pictures, newest first. Seven pictures therefore give 7 to 2 on page 1 and the
// first one alone on page 2. The number of a new picture is one above the highest in the table.
TEST_F(Records, PhotoList) {
    Util::resetKindAndItemTables();
    EXPECT_EQ(Util::nextPictureNo(), 1);
    EXPECT_EQ(Util::pictureRow(1), Row(3));
    // The first picture gets a value of its own, so that page 2 can be told from the rest. It
    // comes back as text with six decimals, "0.250000".
    for (int i = 1; i <= 7; ++i) Util::addPicture(std::to_string(i) + ".png", i == 1 ? 0.25 : 1.0);
    EXPECT_EQ(Util::pictureCount(), 7);
    auto page1 = Util::pictureRows(1);
    ASSERT_EQ(page1.size(), 6u);
    EXPECT_EQ(page1[0], (Row{"7", "7.png", "1.000000"}));
    EXPECT_EQ(Util::pictureRows(2), (Util::Rows{{"1", "1.png", "0.250000"}}));
    EXPECT_TRUE(Util::pictureRows(3).empty());
    EXPECT_TRUE(Util::pictureRows(2147483647).empty()); // no overflow of the offset
    EXPECT_EQ(Util::pictureRows(0).size(), 6u);         // offset below 0 reads as 0
    EXPECT_EQ(Util::pictureRow(1), (Row{"1", "1.png", "0.250000"}));

    Util::deletePicture(7); // the newest: its number is free again
    EXPECT_EQ(Util::nextPictureNo(), 7);
    Util::deletePicture(3); // an older one: a gap
    // Takes 7, one above the highest number left, and not the gap at 3. The count below is 7 - 2 +
    // 1 = 6.
    Util::addPicture("x.png", 2.0);
    EXPECT_EQ(Util::pictureRow(7), (Row{"7", "x.png", "2.000000"}));
    EXPECT_EQ(Util::pictureRow(3), Row(3));
    EXPECT_EQ(Util::pictureCount(), 6);
}

using Connection = TempDirTest;

// Without a database the writes do nothing and the getters keep the shape of their results: single
// rows at full width, lists empty, counts 0. Screens can go on without asking first whether the
// database is there.
TEST_F(Connection, UnwritableDirectoryGivesEmptyResults) {
    // A directory below a regular file can never be created or opened.
    std::ofstream(dir_ + "/plain") << "x";
    engine::FileUtils::getInstance().setWritablePath(dir_ + "/plain/sub/");
    Util::resetKindAndItemTables();
    Util::insertCatRecord(Util::nowText(), 1, 0, 1, 0);
    Util::addPicture("a.png", 1.0);
    EXPECT_EQ(Util::importCatalogueText(Catalogue::Food, kFood), -1);
    EXPECT_TRUE(Util::catRecords(true).empty());
    EXPECT_EQ(Util::catalogueKind(1), Row(15));
    EXPECT_EQ(Util::catalogueFood(1), Row(7));
    EXPECT_EQ(Util::catalogueItem(1), Row(10));
    EXPECT_EQ(Util::pictureRow(1), Row(3));
    // 0 here means that no number can be given. An empty but working table answers 1, as in
    // PhotoList.
    EXPECT_EQ(Util::nextPictureNo(), 0);
    EXPECT_EQ(Util::pictureCount(), 0);
    EXPECT_EQ(Util::successfulDepartures(0), 0);
    EXPECT_TRUE(Util::newestUnplacedItem().empty());
    EXPECT_TRUE(Util::placedBowls().empty());
}

// The file can be opened but has no tables in it. The import does not create them, so the reset
// has to run before it.
TEST_F(Connection, MissingTablesGiveEmptyResults) {
    // No resetKindAndItemTables: every prepare fails.
    Util::insertCatRecord(Util::nowText(), 1, 0, 1, 0);
    EXPECT_TRUE(Util::catRecords(true).empty());
    EXPECT_EQ(Util::catalogueKind(1), Row(15));
    EXPECT_EQ(Util::averageResultPercent(), 0);
    EXPECT_EQ(Util::importCatalogueText(Catalogue::Food, kFood), -1);
}

// The connection belongs to the file at the present writable path and not to the first one opened.
// Two directories with one and two visits show which file is being read.
TEST_F(Connection, FollowsTheWritableDirectoryAndAReplacedFile) {
    Util::resetKindAndItemTables();
    Util::insertCatRecord(Util::nowText(), 1, 0, 1, 0);
    std::string other = dir_ + "/other";
    ASSERT_EQ(::mkdir(other.c_str(), 0700), 0);
    engine::FileUtils::getInstance().setWritablePath(other + "/");
    Util::resetKindAndItemTables();
    EXPECT_TRUE(Util::catRecords(true).empty());
    Util::insertCatRecord(Util::nowText(), 2, 0, 1, 0);
    Util::insertCatRecord(Util::nowText(), 2, 0, 1, 0);
    engine::FileUtils::getInstance().setWritablePath(dir_ + "/");
    // Back in the first directory: its one visit, not the other file's two.
    EXPECT_EQ(Util::catRecords(true).size(), 1u);

    // Removing the file (a reset of the save) starts a new one.
    ASSERT_EQ(std::remove(dbPath().c_str()), 0);
    // The old file was removed while its connection was still open, and on POSIX systems such a
    // connection goes on working with the nameless file. The program has to notice this and open
    // the path again.
    Util::resetKindAndItemTables();
    EXPECT_TRUE(Util::catRecords(true).empty());
    Util::insertCatRecord(Util::nowText(), 4, 0, 1, 0);
    // Counted over a connection of its own. The program's getters would also show one visit if it
    // had been written to the removed file; a new open of the path does not.
    EXPECT_EQ(countRows(dbPath(), "cat_data"), 1);
}

// The file's exact bytes, opened as binary so that nothing is converted. A file that cannot be
// read gives an empty string.
std::string readAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Puts contents of several kinds in the database's place and checks the verdict on each. A damaged
// file must be renamed with its bytes unchanged, after which the program starts a new one. Sound
// and empty files stay where they are.
TEST_F(Connection, TheQuickCheckFindsADamagedFileWhichIsKeptAsideForAFreshOne) {
    importAll();
    Util::insertCatRecord(Util::nowText(), 1, 0, 1, 0);
    Util::closeDatabase();  // folds the log into the file
    const std::string good = readAll(dbPath());
    // The bytes overwritten next start at 4096, where the second page begins at a page size of
    // 4096. The file must reach well beyond them.
    ASSERT_GT(good.size(), 8192u);
    std::string flipped = good;
    for (std::size_t i = 4096; i < 4096 + 100; ++i) flipped[i] = '\xFF';  // a table page's header
    using State = Util::DatabaseState;
    struct Case {
        const char* what;
        std::string content;
        State state;
    };
    const Case cases[] = {
        {"sound", good, State::Sound},
        {"zero-length", "", State::Empty},  // the owner decides: fresh, or cut to nothing
        {"truncated", good.substr(0, good.size() / 2), State::Damaged},
        {"cut inside the header", good.substr(0, 50), State::Damaged},
        {"garbage", std::string(20000, 'g'), State::Damaged},
        {"bytes overwritten", flipped, State::Damaged},
    };
    int moved = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The connection from the previous round has to let go before the file is replaced under
        // it.
        Util::closeDatabase();
        // The stream is a temporary and is closed at the end of this statement, so the content is
        // in the file before the check reads it.
        std::ofstream(dbPath(), std::ios::binary | std::ios::trunc) << c.content;
        EXPECT_EQ(Util::checkDatabase(), c.state);
        if (c.state != State::Damaged) {
            EXPECT_EQ(readAll(dbPath()), c.content) << "looked at, not written";
            continue;
        }
        const std::string aside = Util::moveDatabaseAside();
        ++moved;
        // Just the beginning of the name is compared. The clock stands still, so the four damaged
        // files get the same time in their names and something after it has to tell them apart;
        // the count of kept files below depends on that.
        EXPECT_EQ(aside.rfind(dbPath() + ".damaged-20160305-151000", 0), 0u) << aside;
        EXPECT_EQ(readAll(aside), c.content) << "kept as it was";
        // The fresh file takes the catalogue and records again.
        EXPECT_EQ(Util::checkDatabase(), State::Missing);
        // The counts checked inside need empty food, catnip, facility and job tables, so this also
        // shows that nothing of the old file was carried over.
        importAll();
        EXPECT_EQ(Util::checkDatabase(), State::Sound);
        EXPECT_EQ(Util::catalogueKinds().size(), 5u);
        EXPECT_TRUE(Util::catRecords(true).empty());
    }
    // A write-ahead log moved along with its database has a name with the same beginning, so names
    // with "-wal" are left out and one file is counted for each move.
    std::vector<std::string> kept;
    for (const auto& e : std::filesystem::directory_iterator(dir_))
        if (const std::string name = e.path().filename().string();
            name.rfind("Quillbrook.db.damaged-", 0) == 0 && name.find("-wal") == std::string::npos)
            kept.push_back(name);
    EXPECT_EQ(kept.size(), static_cast<std::size_t>(moved)) << "each under a name of its own";

    // A file that cannot be opened (a folder holds its name) is not called damaged.
    Util::closeDatabase();
    std::filesystem::remove(dbPath());
    std::filesystem::create_directory(dbPath());
    EXPECT_EQ(Util::checkDatabase(), State::Unknown);

    // Nor is a FIFO, which is never opened either: SQLite would wait on it
    // for ever (in a child the alarm ends if it does).
    std::filesystem::remove(dbPath());
    ASSERT_EQ(::mkfifo(dbPath().c_str(), 0600), 0);
    // Runs in a child process, because a blocked open could not be ended from within the test. If
    // it blocks, the alarm's signal kills the child after 10 seconds, which is not an exit with
    // code 0. std::_Exit runs no destructors or exit handlers, so the child does not clean up what
    // the parent still uses.
    ASSERT_EXIT(
        {
            ::alarm(10);
            const bool unknown = Util::checkDatabase() == State::Unknown;
            Util::createTables();
            std::_Exit(unknown && Util::catRecords(true).empty() ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

// A locked file cannot be examined, so the answer is Unknown. Were it Damaged, a sound save would
// be moved aside merely because another program was busy with it.
TEST_F(Connection, ADatabaseHeldByAnotherProgramIsNotCalledDamaged) {
    importAll();
    // The program's own connection must be gone, or the other one might not get its exclusive
    // lock.
    Util::closeDatabase();
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(dbPath().c_str(), &other), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(other, "PRAGMA locking_mode=EXCLUSIVE; BEGIN EXCLUSIVE;", nullptr, nullptr, nullptr), SQLITE_OK);
    EXPECT_EQ(Util::checkDatabase(), Util::DatabaseState::Unknown);
    sqlite3_exec(other, "ROLLBACK;", nullptr, nullptr, nullptr);
    // With locking_mode=EXCLUSIVE the rollback does not give the lock back; closing the connection
    // does. The check after it depends on this.
    sqlite3_close(other);
    EXPECT_EQ(Util::checkDatabase(), Util::DatabaseState::Sound);
}

// A single write and a whole import must both be committed when their call returns. A transaction
// left open would show the rows to the program's own getters but not to countRows.
TEST_F(Connection, WritesAreVisibleToAnotherConnectionAtOnce) {
    importAll();
    Util::addBowl(1, 0, 0);
    EXPECT_EQ(countRows(dbPath(), "food_data"), 1);
    EXPECT_EQ(countRows(dbPath(), "cat_about"), 5);
}
