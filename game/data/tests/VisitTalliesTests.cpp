// The visits at any length of history: the tallies the collection counts
// come from (and the draw of a satisfied departure) agree with the visits
// themselves through every kind of change,
// an older save takes the indexed schema once, and the clock's pull-back
// writes only when a stamp really lies ahead.
#include <sqlite3.h>

#include <random>
#include <string>
#include <vector>

#include "DataTestSupport.h"
#include "data/Database.h"
#include "data/Util.h"

namespace {

// Gives the first column of the first row as an int, or -1 when the statement does not prepare or
// yields no row. SQLite reads NULL as 0 here, so max() or AVG() over an empty table gives 0, and a
// fractional result loses its fraction. `bound` is used only when the statement has a parameter.
int single(const char* sql, int bound = 0) {
    sqlite3_stmt* st = nullptr;
    int value = -1;
    if (sqlite3_prepare_v2(dbdetail::connection(), sql, -1, &st, nullptr) == SQLITE_OK) {
        if (sqlite3_bind_parameter_count(st) > 0) sqlite3_bind_int(st, 1, bound);
        if (sqlite3_step(st) == SQLITE_ROW) value = sqlite3_column_int(st, 0);
    }
    // Reached on the failed path too: finalizing a null statement does nothing.
    sqlite3_finalize(st);
    return value;
}

// First column of each row, in the query's own order. A statement that does not prepare gives an
// empty list, the same as one without rows.
std::vector<int> list(const char* sql) {
    std::vector<int> out;
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(dbdetail::connection(), sql, -1, &st, nullptr) == SQLITE_OK)
        while (sqlite3_step(st) == SQLITE_ROW) out.push_back(sqlite3_column_int(st, 0));
    sqlite3_finalize(st);
    return out;
}

bool run(const std::string& sql) { return dbdetail::exec(sql.c_str()); }

// What the counts read, against the same questions asked of every visit.
void expectTalliesAgree(const char* when) {
    // Adds `when` to each failure message below, which tells apart the calls made from the
    // different tests.
    SCOPED_TRACE(when);
    // Kind 0 asks for the satisfied departures of all kinds together.
    EXPECT_EQ(Util::successfulDepartures(0),
              single("SELECT count(*) FROM cat_data WHERE isAlive=0 AND result_percent >= 100"));
    for (int kind = 1; kind <= 6; ++kind)
        EXPECT_EQ(Util::successfulDepartures(kind),
                  single("SELECT count(*) FROM cat_data WHERE isAlive=0 AND type=? AND result_percent >= 100", kind))
            << "kind " << kind;
    EXPECT_EQ(Util::departedKinds(true),
              list("SELECT DISTINCT type FROM cat_data WHERE isAlive=0 AND result_percent >= 100 ORDER BY type"));
    // The average takes in the cats still staying as well, and both sides must agree on the whole
    // number left after the fraction is dropped. With no visits, both must be 0.
    EXPECT_EQ(Util::averageResultPercent(), single("SELECT AVG(result_percent) FROM cat_data"));
    EXPECT_EQ(Util::departedCount(), single("SELECT count(*) FROM cat_data WHERE isAlive=0"));
    const std::vector<int> satisfied =
        list("SELECT type FROM cat_data WHERE isAlive=0 AND result_percent >= 100 ORDER BY no");
    // Positions count from 0 in order of visit number, and every fifth is checked. With 12
    // satisfied departures that is 0, 5 and 10; position 12, one past the last, must then give 0.
    for (std::size_t i = 0; i < satisfied.size(); i += 5)
        EXPECT_EQ(Util::satisfiedDepartureKind(static_cast<int>(i)), satisfied[i]) << "satisfied departure " << i;
    EXPECT_EQ(Util::satisfiedDepartureKind(static_cast<int>(satisfied.size())), 0);
}

using Visits = TempDirTest;

TEST_F(Visits, TheTalliesAgreeWithTheVisitsThroughEveryChange) {
    Util::resetKindAndItemTables();
    expectTalliesAgree("no visit yet");
    // A fixed seed, reduced with a plain modulo, repeats the same run everywhere: the standard
    // fixes the output of mt19937 but not that of its distributions.
    std::mt19937 draw(29);
    auto pick = [&](int n) { return static_cast<int>(draw() % static_cast<unsigned>(n)); };
    for (int step = 0; step < 400; ++step) {
        // Counted afresh each step, because pick(0) would divide by zero; the check on `staying`
        // below relies on it.
        const int staying = single("SELECT count(*) FROM cat_data WHERE isAlive=1");
        switch (pick(6)) {
        case 0:
        case 1: Util::insertCatRecord(Util::nowText(), 1 + pick(6), 0, 1, 0); break;
        case 2:
        case 3:
            if (staying > 0)
                Util::closeCatRecord(single("SELECT no FROM cat_data WHERE isAlive=1 LIMIT 1 OFFSET ?", pick(staying)),
                              60 + pick(90));
            break;
        case 4: {
            // Edits no game operation makes, which the tallies follow as well.
            const int no = 1 + pick(std::max(1, single("SELECT max(no) FROM cat_data")));
            // All four texts are built on each pass, so three draws are used up whichever edit is
            // chosen. Percentages run from 95 to 104, so an edit can move a visit across the limit
            // of 100 either way.
            const std::string edits[] = {"UPDATE cat_data SET type=" + std::to_string(1 + pick(6)),
                                         "UPDATE cat_data SET result_percent=" + std::to_string(95 + pick(10)),
                                         "UPDATE cat_data SET isAlive=" + std::to_string(pick(2)),
                                         "DELETE FROM cat_data"};
            // The number may belong to a visit already deleted; the statement then changes no row
            // and still succeeds.
            ASSERT_TRUE(run(edits[pick(4)] + " WHERE no=" + std::to_string(no)));
            break;
        }
        default: Util::recordJobReward(1 + pick(10), 5); break;  // satisfaction alone: no tally moves
        }
        engine::GameClock::instance().advance(30);
    }
    // Keeps the comparison from passing on a nearly empty history.
    ASSERT_GT(Util::departedCount(), 50);
    expectTalliesAgree("after 400 changes");
    // Rows of no kind, or of none the game knows.
    ASSERT_TRUE(run("INSERT INTO cat_data (type, isAlive, result_percent) VALUES (NULL, 0, 120), ('x', 0, 130)"));
    // Both rows are departed with at least 100 percent, so the total has to include them although
    // no count for kinds 1 to 6 does.
    EXPECT_EQ(Util::successfulDepartures(0),
              single("SELECT count(*) FROM cat_data WHERE isAlive=0 AND result_percent >= 100"));
}

TEST_F(Visits, AnOlderSaveTakesTheIndexedSchemaOnceWithItsVisitsCounted) {
    Util::resetKindAndItemTables();
    for (int i = 0; i < 30; ++i) {
        Util::insertCatRecord(Util::nowText(), 1 + i % 4, 0, 1, 0);
        // Every third cat stays. The others leave with 83 (i = 1) up to 167 (i = 29), passing 100
        // from i = 7 on, so the upgrade meets visits of each sort.
        if (i % 3 != 0) Util::closeCatRecord(i + 1, 80 + 3 * i);
        engine::GameClock::instance().advance(60);
    }
    // The save as the game before the schema steps left it.
    ASSERT_TRUE(run("DROP TRIGGER cat_tally_insert; DROP TRIGGER cat_tally_update; DROP TRIGGER cat_tally_delete; "
                    "DROP TABLE cat_tally; DROP INDEX cat_data_by_state; PRAGMA user_version=0;"));
    Util::closeDatabase();
    // Opening the file does not upgrade it; createTables() below does.
    ASSERT_EQ(Util::schemaVersion(), 0);

    ASSERT_TRUE(Util::createTables());
    EXPECT_EQ(Util::schemaVersion(), 1);
    EXPECT_EQ(single("SELECT count(*) FROM sqlite_master WHERE type='index' AND name='cat_data_by_state'"), 1);
    // The tally table was dropped, so agreement here means the step counted the visits already
    // stored.
    expectTalliesAgree("upgraded");
    ASSERT_TRUE(Util::createTables());  // the step is not taken twice
    expectTalliesAgree("created again");
    // Visit 31, after the 30 above: the tallies must follow new changes too, not just hold the
    // counts made at the upgrade.
    Util::insertCatRecord(Util::nowText(), 2, 0, 1, 0);
    Util::closeCatRecord(31, 150);
    expectTalliesAgree("a visit after the upgrade");
}

TEST_F(Visits, TheHistoryPageReadsItsOwnVisitsLatestFirst) {
    Util::resetKindAndItemTables();
    for (int i = 0; i < 9; ++i) {
        Util::insertCatRecord(Util::nowText(), 1 + i % 3, 0, 1, 0);
        // Two departures in the same second: the later visit goes first.
        if (i != 4) engine::GameClock::instance().advance(60);
    }
    for (int no = 1; no <= 9; ++no) Util::closeCatRecord(no, 100);
    const Util::Rows all = Util::catRecords(false);
    ASSERT_EQ(all.size(), 9u);
    for (std::size_t i = 1; i < all.size(); ++i) {
        EXPECT_GE(all[i - 1][3], all[i][3]);
        if (all[i - 1][3] == all[i][3]) {
            EXPECT_GT(std::stoi(all[i - 1][0]), std::stoi(all[i][0]));
        }
    }
    // `first` is the index in the full list where the page should begin. From 8, one visit of nine
    // is left; from 12, none, and `first` is not used.
    const struct {
        int offset, count;
        std::size_t first, size;
    } pages[] = {{0, 4, 0, 4}, {4, 4, 4, 4}, {8, 4, 8, 1}, {12, 4, 0, 0}};
    for (const auto& p : pages) {
        const Util::Rows page = Util::departedPage(p.offset, p.count);
        ASSERT_EQ(page.size(), p.size) << "from " << p.offset;
        for (std::size_t i = 0; i < page.size(); ++i) EXPECT_EQ(page[i], all[p.first + i]);
    }
    // Latest first, the nine visits run 9, 8, 7 and so on, which puts visit 3 at index 6.
    EXPECT_EQ(Util::catRecord(3), (Util::catRecords(false).at(6)));
    EXPECT_TRUE(Util::catRecord(99).empty());
}

TEST_F(Visits, ThePullBackWritesOnlyWhenAStampLiesAhead) {
    using P = Util::PullBack;
    Util::resetKindAndItemTables();
    Util::insertCatRecord(Util::nowText(), 1, 0, 1, 0);
    Util::insertCatRecord(Util::nowText(), 2, 0, 1, 0);
    Util::recordMeal(1, "3", 5);
    Util::closeCatRecord(2, 100);
    EXPECT_EQ(Util::pullBackFutureRecords(), P::Unchanged) << "nothing lies ahead";
    // SQLite's running total of rows changed on this connection; if it stays equal, the call wrote
    // no row.
    const int writes = sqlite3_total_changes(dbdetail::connection());
    EXPECT_EQ(Util::pullBackFutureRecords(), P::Unchanged);
    EXPECT_EQ(sqlite3_total_changes(dbdetail::connection()), writes) << "and nothing is written";

    // The clock goes back an hour: the meal now lies ahead.
    engine::GameClock::instance().advance(-3600);
    EXPECT_EQ(Util::pullBackFutureRecords(), P::Changed);
    // The stamp is moved to the present, not removed.
    EXPECT_EQ(Util::catRecords(true).at(0)[4], Util::nowText());
    EXPECT_EQ(Util::pullBackFutureRecords(), P::Unchanged) << "once taken as now, it is not again";

    // A departed cat's stamps are its own history: never looked at.
    ASSERT_TRUE(run("UPDATE cat_data SET strokeDate='2030-01-01 00:00:00' WHERE no=2"));
    EXPECT_EQ(Util::pullBackFutureRecords(), P::Unchanged);
    // A job started later than now counts as well.
    ASSERT_TRUE(run("INSERT INTO byte_data (name, isUse) VALUES ('job', 0)"));
    ASSERT_TRUE(Util::updateJob(1, 2));
    engine::GameClock::instance().advance(-600);
    EXPECT_EQ(Util::pullBackFutureRecords(), P::Changed);
    EXPECT_EQ(Util::pullBackFutureRecords(), P::Unchanged);
}

} // namespace
