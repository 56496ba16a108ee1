// Every write survives the process being killed right after the call
// returns: a child process writes, reports each returned call through a pipe
// and is killed with SIGKILL; the parent reopens the file and finds it all.
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>

#include "DataTestSupport.h"
#include "data/Keys.h"
#include "data/Util.h"
#include "engine/UserDefault.h"

namespace {

// Runs `work` in a child that reports each finished step by writing one byte;
// the parent kills it (SIGKILL) as soon as `acks` bytes have arrived.
// Returns the number of acknowledgements received.
int runAndKill(int acks, const std::function<void(const std::function<void()>&)>& work) {
    int fds[2];
    if (pipe(fds) != 0) return -1;
    dbdetail::closeConnection(); // the child opens its own connection
    pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        auto ack = [fd = fds[1]] {
            char c = 'w';
            if (write(fd, &c, 1) != 1) _exit(3);
        };
        work(ack);
        for (;;) pause(); // wait for the kill
    }
    close(fds[1]);
    int got = 0;
    char c;
    while (got < acks && read(fds[0], &c, 1) == 1) ++got;
    kill(pid, SIGKILL);
    int status = 0;
    waitpid(pid, &status, 0);
    close(fds[0]);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
    engine::UserDefault::getInstance().reload();
    return got;
}

const char* kFood = "h\r1,,Dry,10,50,0,crunchy\r2,,Can,20,0,5,tasty\r";

} // namespace

using Kill = TempDirTest;

TEST_F(Kill, EveryKindOfWriteSurvives) {
    Util::resetKindAndItemTables();
    Util::addPlacedItem(3, 0, 0);
    Util::insertCatRecord(Util::nowText(), 2, 0, 1, 0);
    int got = runAndKill(1, [](const std::function<void()>& ack) {
        Util::importCatalogueText(catalogue::Catalogue::Food, kFood);
        Util::insertCatRecord(Util::nowText(), 7, 0, 1, 0);
        Util::recordMeal(1, "1", 30);
        Util::closeCatRecord(1, 150);
        Util::updatePlacedItem(1, 120, 240, 1);
        Util::addPicture("1.png", 0.5);
        keys::set(keys::silverCoin, 2000);
        keys::flush();
        Util::stampLastLogin();
        ack();
    });
    ASSERT_EQ(got, 1);
    EXPECT_EQ(Util::catalogueFoods().size(), 2u);
    auto alive = Util::catRecords(true);
    ASSERT_EQ(alive.size(), 1u);
    EXPECT_EQ(alive[0][5], "7");
    auto gone = Util::catRecords(false);
    ASSERT_EQ(gone.size(), 1u);
    EXPECT_EQ(gone[0][9], "30");
    EXPECT_EQ(gone[0][12], "150");
    EXPECT_EQ(Util::placedItems(), (Util::IntRows{{1, 3, 120, 240, 1}}));
    EXPECT_EQ(Util::pictureRow(1).at(1), "1.png");
    EXPECT_EQ(keys::get(keys::silverCoin), 2000);
    EXPECT_EQ(keys::get(keys::lastLogin), "2016-03-05 15:10:00");
}

TEST_F(Kill, KilledMidStreamKeepsEveryAcknowledgedWrite) {
    Util::resetKindAndItemTables();
    const int acks = 40;
    int got = runAndKill(acks, [](const std::function<void()>& ack) {
        for (int i = 1;; ++i) {
            Util::insertCatRecord(Util::nowText(), i, 0, 1, 0);
            ack();
        }
    });
    ASSERT_EQ(got, acks);
    auto rows = Util::catRecords(true);
    // The child may have finished a few more before the kill landed.
    ASSERT_GE(rows.size(), static_cast<std::size_t>(acks));
    for (std::size_t i = 0; i < rows.size(); ++i) EXPECT_EQ(rows[i][5], std::to_string(i + 1));
}

TEST_F(Kill, ImportKilledHalfwayLeavesTheTableAsItWas) {
    Util::resetKindAndItemTables();
    std::string text = "header\r\n";
    for (int i = 1; i <= 2000; ++i) text += std::to_string(i) + ",,Food " + std::to_string(i) + ",5,10,0,about\r\n";
    int got = runAndKill(1, [&text](const std::function<void()>& ack) {
        sqlite3* db = dbdetail::connection();
        if (db == nullptr) _exit(4);
        struct Hook {
            sqlite3* db;
            std::function<void()> ack;
        };
        static Hook hook{db, ack};
        // Freeze inside the import's transaction once 500 rows are in, and
        // let the parent kill the process there.
        sqlite3_progress_handler(
            db, 100,
            [](void*) -> int {
                if (!sqlite3_get_autocommit(hook.db) && sqlite3_total_changes(hook.db) >= 500) {
                    hook.ack();
                    for (;;) pause();
                }
                return 0;
            },
            nullptr);
        Util::importCatalogueText(catalogue::Catalogue::Food, text);
        _exit(5); // never reached: the import completed without pausing
    });
    ASSERT_EQ(got, 1);
    EXPECT_TRUE(Util::catalogueFoods().empty());
    // The next start imports the whole file, numbered from 1.
    EXPECT_EQ(Util::importCatalogueText(catalogue::Catalogue::Food, text), 2000);
    auto food = Util::catalogueFoods();
    ASSERT_EQ(food.size(), 2000u);
    EXPECT_EQ(food.front().at(0), "1");
    EXPECT_EQ(food.back().at(2), "Food 2000");
}
