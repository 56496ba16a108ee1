#pragma once
// Util: the game's persistence facade and shared helpers.
//
//  * Database "Quillbrook.db" in the writable directory: schema, catalogue
//    import and getters, play records. Rows come back as lists of strings
//    addressed by column position (integers as decimal text, reals as "%f",
//    NULL text as "", NULL integers as "0"); placements as lists of ints.
//  * Date-time texts "%04d-%02d-%02d %02d:%02d:%02d" (device local time unless
//    the name says Gmt), all read from engine::GameClock, so tests set the time.
//  * Random draws, UTF-8 counting, splitting and replacing.
//
// Nothing here throws. A database that cannot be opened, or a statement that
// cannot be prepared, makes a read return its empty result (0, an empty list,
// or the pre-sized row of empty strings) and a write report failure.
//
// One SQLite connection serves the whole process: it is opened on first use
// and reopened when the writable directory changes or the file is replaced.
// Every write is committed and synced (write-ahead log, synchronous FULL)
// before the call returns. A file held by another program is waited for a
// few milliseconds only; then the write fails. SQL datetime('now') follows the game clock as well.
// Main thread only.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "data/CatalogueCsv.h"

class Util {
public:
    using Row = std::vector<std::string>;
    using Rows = std::vector<Row>;
    using IntRow = std::vector<int>;
    using IntRows = std::vector<IntRow>;

    // ---- Schema --------------------------------------------------------
    // Runs one statement that returns no rows (CREATE, DROP).
    static void createTable(const std::string& sql);
    // Drops the cat and item catalogues and creates every missing table;
    // play records and the other catalogues are kept.
    static void resetKindAndItemTables();
    // Creates every missing table; nothing is dropped.
    static void createTables();

    // Closes the connection; the next operation opens it again. For a clean
    // shutdown, before fork(), and for tests that simulate a restart.
    static void closeDatabase();

    // ---- Start-up check ------------------------------------------------
    // Quillbrook.db as the start finds it, looked at before anything writes
    // to it. Missing: no file (a fresh start). Empty: zero-length, or a
    // database without a single table. Damaged: SQLite's quick check calls
    // it no database or finds a fault in it. A file that cannot be opened or
    // read just now (held by another program, a folder that cannot be read)
    // is Unknown, never called damaged.
    enum class DatabaseState { Sound, Missing, Empty, Damaged, Unknown };
    static DatabaseState checkDatabase();
    // Whether the database holds any table (a registered owner's always does).
    static bool hasTables();
    // Closes the database and moves the file, with its write-ahead log, to
    // "Quillbrook.db.damaged-YYYYMMDD-HHMMSS"; the next operation creates a
    // fresh, empty one. The new name, or "" when it could not be moved.
    static std::string moveDatabaseAside();

    // ---- Catalogue import ---------------------------------------------
    // One row each, from the field list of one data line (catalogue::rows).
    // Short lines read missing fields as empty / 0. Cat kinds whose field 0
    // is 0 and catnip rows whose field 5 is 0 are skipped.
    static void insertCatKind(const std::vector<std::string>& fields);
    static void insertCatnip(const std::vector<std::string>& fields);
    static void insertFood(const std::vector<std::string>& fields);

    // Imports the text of one whole catalogue file in a single transaction:
    // either every row goes in or the table stays as it was. Cat kinds and
    // items are appended (resetKindAndItemTables empties them first); catnip, food,
    // facility and job rows are imported only into an empty table, so a
    // repeated registration never duplicates them and their numbers stay put.
    // Returns the rows inserted, 0 when nothing was due, -1 when the text
    // holds no data line or a malformed one (catalogue::fileProblem), or the
    // database failed (nothing written).
    static int importCatalogueText(catalogue::Catalogue which, const std::string& text);
    // Same, reading the file (catalogue::fileName) from the resources; a
    // missing or unreadable file fails like an empty one.
    static int importCatalogueFile(catalogue::Catalogue which);
    // Puts back what a table found empty or short lacks of its file, in one
    // transaction. The cat kinds (by cNo) and items (by number), which hold
    // nothing of the player's, are read in again whole, as a first import
    // would; catnip, food, facility and job rows that are missing are put in
    // at their own numbers, and the rows there stay untouched (a bought
    // facility, a catnip's charge, a running job). Every number stays put.
    // Returns the rows written (0 when nothing was missing), -1 as for the
    // import.
    static int restoreCatalogueText(catalogue::Catalogue which, const std::string& text);
    static int restoreCatalogueFile(catalogue::Catalogue which);

    // ---- Catalogue getters --------------------------------------------
    // 15: name, rare, lifeSpan, satisfaction, silver_money, gold_money,
    // eatable, eatable_time, charm_probability, stroke_like, only_items,
    // play_like, matatabi, zukan_comment, weather. All "" when unknown.
    static Row catalogueKind(int cNo);
    static Rows catalogueKinds();
    // Rows of 3: cNo, rare, weather.
    static Rows catalogueKindsForCatnip(int catnipNo, bool wide);
    // 7: no, date, name, about, satisfaction, priceA, priceB.
    static Row catalogueFood(int no);
    static Rows catalogueFoods();
    // 10: no, date, name, about, satisfaction, priceA, priceB, item_type,
    // toughness, action_type.
    static Row catalogueItem(int no);
    // 11: the 10 above, then isExpand.
    static Rows catalogueItems();
    // 10: no, date, name, about, priceA, priceB, isBuy, isUse, "", "".
    static Rows catalogueFacilities();
    // 10: no, date, name, about, priceA, priceB, expectedValue, isUse,
    // workStart, workEnd.
    static Rows catalogueJobs();
    // 9: no, date, name, about, priceA, priceB, limitCount, charge, isUse.
    static Rows catalogueCatnips();

    // ---- Play records: writes -----------------------------------------
    // Each says whether it was stored: false when the database could not be
    // opened, was busy or refused the write, or (for a write of one row by
    // its number) has no such row. A write that fails changes nothing.
    static bool insertCatRecord(const std::string& arrival, int type, int age, int isAlive, int satisfaction);
    static bool recordMeal(int no, const std::string& food, int add);
    // A meal from bowl bowlNo: the bowl is used up and the cat fed, all or none.
    static bool recordMealFromBowl(int no, const std::string& food, int add, int bowlNo);
    static bool recordStroke(int no, int add);
    static bool recordPlay(int no, int add);
    static bool recordJobReward(int no, int add);
    static bool closeCatRecord(int no, int percent);
    // The new bowl's number; 0 when it was not stored.
    static int addBowl(int type, int x, int y);
    static bool moveBowl(int no, int x, int y);
    static bool deleteBowl(int no);
    // The new item's number; 0 when it was not stored.
    static int addPlacedItem(int type, int x, int y);
    static bool deletePlacedItem(int no);
    static bool updatePlacedItem(int no, int x, int y, int isUse);
    static bool updateCatnip(int no, int charge, bool isUse);
    struct CatnipState { int no, charge; bool isUse; };
    // Several catnip rows at once, all or none.
    static bool updateCatnip(const std::vector<CatnipState>& states);
    // A cat comes in: its record and the catnip charge it takes, all or none.
    static bool recordArrival(const std::string& arrival, int type, const std::optional<CatnipState>& catnip);
    static bool updateFacility(int no, bool isBuy, bool isUse);
    struct FacilityState { int no; bool isBuy, isUse; };
    // Several facility rows at once, all or none.
    static bool updateFacility(const std::vector<FacilityState>& states);
    static bool capFacilityGoldPrices();
    // Stamps of the records that lie later than now (the clock went back)
    // are taken as now: the staying cats' last meal, stroke and play, and
    // the start of a running job (which keeps its booked length). All or
    // none; false when they could not be stored.
    static bool pullBackFutureRecords();
    // hours != 0 starts a job ending hours from now; 0 ends it now.
    static bool updateJob(int no, int hours);
    // A job's settlement, all or none: the job ends and each cat gets its
    // share of satisfaction. unsettleJob takes it back (the job runs again
    // with its old times, the shares are taken away).
    struct CatReward { int no, add; };
    static bool settleJob(int no, const std::vector<CatReward>& rewards);
    static bool unsettleJob(int no, const std::string& workStart, const std::string& workEnd,
                             const std::vector<CatReward>& rewards);
    // The price of a purchase noted with its record (Wallet): its number
    // and date ("no date" as one text), "" when it was not stored.
    static std::string recordCharge(int silver, int gold);
    // [no, date, silver, gold] of every noted price, oldest first.
    static Rows charges();
    static bool deleteCharge(int no);
    static bool addPicture(const std::string& imgname, double scale);
    static bool deletePicture(int listno);
    // The most bowls that may exist at once.
    static int bowlLimit() { return 6; }

    // ---- Play records: reads ------------------------------------------
    // 13: no, date, arrival, shipment, lastEat, type, age, food, isAlive,
    // satisfaction, strokeDate, playDate, result_percent.
    // alive: the cats in the yard in arrival order; otherwise the departed,
    // latest departure first.
    static Rows catRecords(bool alive);
    // Successful departures (result_percent >= 100) of one kind, 0 = all.
    static int successfulDepartures(int type);
    static std::vector<int> departedKinds(bool distinct);
    // Average result percentage of the departed, fraction dropped; 0 if none.
    static int averageResultPercent();
    // [no, type, pos_x, pos_y]
    static IntRows placedBowls();
    // [no, type, pos_x, pos_y, isUse]
    static IntRows placedItems();
    // [no, type, pos_x, pos_y, 1] of the newest item not yet placed (0, 0);
    // empty when there is none.
    static IntRow newestUnplacedItem();
    static int nextPictureNo();
    static int pictureCount();
    // [listno, imgname, scale "%f"], at most 6, page 1 = the newest.
    static Rows pictureRows(int page);
    // [listno, imgname, scale "%f"]; three "" when unknown.
    static Row pictureRow(int listno);

    // ---- Date and time --------------------------------------------------
    static std::string nowText();
    static std::string nowUtcText();
    // Local text of now + seconds, truncated to whole seconds.
    static std::string futureText(double seconds);
    // "lastLogin" := nowText(), flushed.
    static void stampLastLogin();
    // now − text (local). A text that is not a date-time reads as the
    // epoch, i.e. long past.
    static double secondsSince(const std::string& text);
    // UTC now − text (UTC); both read as UTC, so daylight saving never enters.
    static double secondsSinceUtc(const std::string& text);
    // second − first, both local.
    static double secondsBetween(const std::string& first, const std::string& second);

    // ---- Random, text ---------------------------------------------------
    // Integer in 0 … x − 1 from a freshly seeded MT19937; 0 when x < 1.
    static int randomBelow(double x);
    // With a seed, every draw comes from one generator seeded once, so a
    // scripted run repeats exactly (play scripts, tests); without, each draw
    // is freshly seeded from the system's random source.
    static void setRandomSeed(std::optional<std::uint32_t> seed);
    // The same from two given 32-bit draws a then b (u = (a + b·2^32) / 2^64).
    static int randomFromDraws(std::uint32_t a, std::uint32_t b, double x);
    // Characters of a zero-terminated UTF-8 text (a leading BOM not counted).
    static int utf8Length(const char* text);
    static int utf8Length(const std::string& text) { return utf8Length(text.c_str()); }
    // Fields between separators; "a,,b" → a, "", b; "a,b," → a, b; "" → none.
    static std::vector<std::string> split(const std::string& text, char separator);
    // Replaces every occurrence of from by to, in place, never rescanning
    // inserted text. An empty from leaves the text unchanged.
    static void replaceAll(std::string& text, const std::string& from, const std::string& to);

    // ---- Ratios shared by departure, status and job rules ---------------
    // numerator / divisor, 0 for a zero or negative divisor.
    static double ratio(double numerator, double divisor);
    // Whether every number of the kind's favourite list (eatable) appears in
    // the cat's eaten list (food); an empty favourite list is satisfied.
    // Numbers are compared as whole numbers ("1" does not match "11").
    static bool isFavouritesEaten(const std::string& eatable, const std::string& food);
    // Departure percentage: x = satisfaction / target (single precision);
    // x >= 1 with favourites missing counts as 0.95; p = trunc(x × 100).
    // 0 for a target of 0 or less.
    static int resultPercent(int satisfaction, int target, bool favouritesEaten);
    // Satisfaction gauge fill in 0 … 1 (0.95 for full without favourites).
    static float satisfactionGauge(int satisfaction, int target, bool favouritesEaten);
};
