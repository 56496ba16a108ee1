// What the yard's start and the visit history ask of the visits, as SQLite
// plans it on a save with a long history: every statement that reads or
// writes cat_data finds its rows through an index or the tallies, and the
// history's order comes from the index, never from sorting every visit (a
// sort of the few staying cats is no cost).
#include <sqlite3.h>

#include <set>
#include <string>
#include <vector>

#include "CatsFixture.h"
#include "data/Database.h"
#include "screens/VisitHistoryLayer.h"

namespace {

class CatsQueryPlans : public CatsFixture {
protected:
    static int traced(unsigned, void* seen, void* statement, void*) {
        if (const char* sql = sqlite3_sql(static_cast<sqlite3_stmt*>(statement)))
            static_cast<std::set<std::string>*>(seen)->insert(sql);
        return 0;
    }
    // The plan's lines of one statement.
    static std::vector<std::string> plan(const std::string& sql) {
        std::vector<std::string> lines;
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(dbdetail::connection(), ("EXPLAIN QUERY PLAN " + sql).c_str(), -1, &st, nullptr) !=
            SQLITE_OK)
            return {"(cannot be planned: " + std::string(sqlite3_errmsg(dbdetail::connection())) + ")"};
        while (sqlite3_step(st) == SQLITE_ROW) lines.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(st, 3)));
        sqlite3_finalize(st);
        return lines;
    }
};

TEST_F(CatsQueryPlans, TheStartAndTheHistoryReadNoVisitTheyDoNotShow) {
    importCatalogue();
    addAllCatFrames();
    ASSERT_TRUE(dbdetail::exec(
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 3000) INSERT INTO cat_data "
        "(arrival, shipment, type, age, isAlive, satisfaction, result_percent) SELECT datetime('2015-01-01', "
        "printf('+%d minutes', 20 * i)), datetime('2015-01-01', printf('+%d minutes', 20 * i + 90)), 1 + i % 60, 0, "
        "0, 100, 60 + i % 80 FROM n"));
    addCatRecords({1, 2});
    // A meal stamped ahead of the clock, and a payment noted for a visit
    // that closed: the start's pull-back and settlement run their writes.
    ASSERT_TRUE(dbdetail::exec("UPDATE cat_data SET lastEat='2030-01-01 00:00:00' WHERE isAlive=1"));
    keys::set(keys::pendingPayment, "5 10 0");
    keys::flush();

    std::set<std::string> seen;
    sqlite3_trace_v2(dbdetail::connection(), SQLITE_TRACE_STMT, traced, &seen);
    openYard();
    stepFrames(60);
    auto* history = VisitHistoryLayer::create();
    yard_->addChild(history, 0, 900);
    history->pageChange(true);
    history->pageChange(true);
    sqlite3_trace_v2(dbdetail::connection(), 0, nullptr, nullptr);

    int onVisits = 0;
    std::string plans;
    for (const std::string& sql : seen) {
        if (sql.find("cat_data") == std::string::npos) continue;
        ++onVisits;
        plans += sql + "\n";
        for (const std::string& line : plan(sql)) {
            plans += "    " + line + "\n";
            EXPECT_EQ(line.find("SCAN cat_data"), std::string::npos) << sql << ": " << line;
            if (sql.find("ORDER BY shipment") != std::string::npos)
                EXPECT_EQ(line.find("TEMP B-TREE"), std::string::npos) << sql << ": " << line;
            EXPECT_EQ(line.find("cannot be planned"), std::string::npos) << sql << ": " << line;
        }
    }
    // The staying cats, the pull-back's look and writes, the noted visit,
    // the history's page: none of them may be missing from the look.
    EXPECT_GE(onVisits, 6) << plans;
    EXPECT_EQ(history->currentPage(), 3);
    EXPECT_EQ(history->pageCount(), 750);
    if (std::getenv("QB_SHOW_PLANS")) std::printf("%s", plans.c_str());
}

} // namespace
