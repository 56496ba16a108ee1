/*
 * Exercises the persistent key-value store through UserDefault: values are set and flushed, the
 * files are damaged, removed or blocked, and reload() then plays the part of a restart by reading
 * the files again. A flush maintains a main file and a .bak copy, and the tests pin when the copy
 * steps in, what is logged, when a loss is reported and which files stay behind. One test checks
 * the text format directly, without the store. The last one kills real child processes in the
 * middle of their work.
 */
#include <gtest/gtest.h>

#include <climits>
#include <csignal>
#include <random>
#include <sys/wait.h>
#include <unistd.h>

#include "TempDir.h"
#include "engine/FileUtils.h"
#include "engine/UserDefault.h"
#include "engine/WriteFaults.h"
#include "services/KeyValueFile.h"

using engine::FileUtils;
using engine::UserDefault;

namespace {

// Used both as values and as keys, so the entries must differ from each other. Entries in the
// store file are lines with tab-separated fields, so tabs and line breaks written raw would split
// an entry. The text with a NUL gives its length, 10, because a plain literal would stop at the
// NUL.
const std::vector<std::string> kAwkwardTexts = {
    "",
    "plain",
    "\xE7\x8C\xAB\xE3\x82\xAB\xE3\x83\x95\xE3\x82\xA7 \xF0\x9F\x90\x88",
    "a/b/c\\d",
    "\"double\" 'single'",
    "<dict><key>x</key></dict> &amp;",
    "tab\there\nnew line\r\n",
    std::string("nul\0inside", 10),
    "\\x41 \\n not escapes",
    "   ",
    "end\t3\t0000000000000000",
};

// Gives each test a directory of its own. UserDefault is one instance for the whole process, so
// SetUp reloads it to drop what the previous test left in memory.
class StoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        FileUtils::getInstance().setWritablePath(dir.str());
        UserDefault::getInstance().reload();
    }
    // Runs before the dir member is destroyed, so the writable path stops pointing at the
    // directory before it is deleted.
    void TearDown() override {
        FileUtils::getInstance().setWritablePath("");
    }
    static UserDefault& ud() { return UserDefault::getInstance(); }
    TempDir dir;
};

} // namespace

// An absent key reads the same as a stored false, 0 or empty string, so these getters cannot tell
// the two apart.
TEST_F(StoreTest, AbsentKeysReadAsEmptyValues) {
    EXPECT_FALSE(ud().getBoolForKey("isPolicyOk"));
    EXPECT_EQ(ud().getIntegerForKey("ownerNo"), 0);
    EXPECT_EQ(ud().getStringForKey("lastArrival"), "");
}

TEST_F(StoreTest, FlushedValuesSurviveARestartUnflushedOnesDoNot) {
    ud().setBoolForKey("isSound", true);
    ud().setIntegerForKey("silverCoin", 2000);
    ud().setIntegerForKey("min", INT32_MIN);
    ud().setIntegerForKey("max", INT32_MAX);
    for (std::size_t i = 0; i < kAwkwardTexts.size(); ++i) {
        ud().setStringForKey("text" + std::to_string(i), kAwkwardTexts[i]);
        // The text is the key here and its index the value, so the empty string and the one with a
        // NUL must work as keys.
        ud().setIntegerForKey(kAwkwardTexts[i], static_cast<int>(i));  // awkward keys too
    }
    ASSERT_TRUE(ud().flush());
    ud().setIntegerForKey("silverCoin", 1);  // never flushed
    ud().setBoolForKey("unflushed", true);

    ud().reload();
    EXPECT_TRUE(ud().getBoolForKey("isSound"));
    EXPECT_EQ(ud().getIntegerForKey("silverCoin"), 2000);
    EXPECT_EQ(ud().getIntegerForKey("min"), INT32_MIN);
    EXPECT_EQ(ud().getIntegerForKey("max"), INT32_MAX);
    EXPECT_FALSE(ud().getBoolForKey("unflushed"));
    for (std::size_t i = 0; i < kAwkwardTexts.size(); ++i) {
        EXPECT_EQ(ud().getStringForKey("text" + std::to_string(i)), kAwkwardTexts[i]) << i;
        EXPECT_EQ(ud().getIntegerForKey(kAwkwardTexts[i]), static_cast<int>(i)) << i;
    }
    EXPECT_EQ(ud().filePath(), dir.str() + "UserDefault.kv");
}

TEST_F(StoreTest, FollowsTheWritableDirectory) {
    ud().setStringForKey("owner", "first");
    ASSERT_TRUE(ud().flush());
    TempDir other;
    FileUtils::getInstance().setWritablePath(other.str());
    // There is no reload() here: the store itself has to notice that the directory changed, and
    // "first" must not follow it to the new place.
    EXPECT_EQ(ud().getStringForKey("owner"), "");
    FileUtils::getInstance().setWritablePath(dir.str());
    EXPECT_EQ(ud().getStringForKey("owner"), "first");
}

TEST_F(StoreTest, ADamagedFileFallsBackToTheLastGoodCopy) {
    ud().setIntegerForKey("goldCoin", 77);
    ud().setStringForKey("owner", "\xE7\x8C\xAB <b>");
    ASSERT_TRUE(ud().flush());
    const std::string good = dir.read("UserDefault.kv");

    std::string flipped = good;
    // Turns 77 into 87, still a well-formed number, so only a check over the content can tell that
    // the file was changed.
    flipped[flipped.find("77")] = '8';
    const std::vector<std::pair<std::string, std::string>> damages = {
        {"empty", ""},
        {"header only", "QBKV 1\n"},
        {"cut in an entry", good.substr(0, good.size() / 2)},
        {"trailer cut", good.substr(0, good.size() - 5)},
        {"final newline missing", good.substr(0, good.size() - 1)},
        {"one byte changed", flipped},
        {"garbage", "\x89PNG\r\n\x1a\n garbage"},
        {"appended junk", good + "i\tgoldCoin\t9\n"},
    };
    for (const auto& [what, content] : damages) {
        dir.write("UserDefault.kv", content);
        // Made anew in each round, so that a message from an earlier round cannot satisfy the
        // checks below.
        LogCapture log;
        ud().reload();
        EXPECT_EQ(ud().getIntegerForKey("goldCoin"), 77) << what;
        EXPECT_EQ(ud().getStringForKey("owner"), "\xE7\x8C\xAB <b>") << what;
        EXPECT_TRUE(log.contains("damaged")) << what;
        EXPECT_TRUE(log.contains("last good copy")) << what;
        EXPECT_FALSE(ud().takeLossReport()) << "nothing was lost: " << what;
        // No value has changed since the reload, yet this flush must still write. The comparison
        // below also requires that the same entries give the same bytes each time.
        ASSERT_TRUE(ud().flush());  // repairs the main file
        EXPECT_EQ(dir.read("UserDefault.kv"), good) << what;
    }
    // Each damaged file was kept under a dated name of its own, none overwritten.
    std::vector<std::string> kept;
    // The order counts in this comparison: the kept files must read back in the order in which
    // they were damaged.
    for (const auto& [what, content] : damages) kept.push_back(content);
    EXPECT_EQ(dir.readAll("UserDefault.kv.damaged-"), kept);
}

TEST_F(StoreTest, MissingMainFileUsesTheCopyAndBothDamagedStartsEmpty) {
    ud().setIntegerForKey("step_no", 4);
    ASSERT_TRUE(ud().flush());
    std::filesystem::remove(dir.file("UserDefault.kv"));
    ud().reload();
    EXPECT_EQ(ud().getIntegerForKey("step_no"), 4);
    EXPECT_FALSE(ud().takeLossReport());

    // Whenever a store was there but nothing of it can be used, the loss is
    // reported once and every damaged file is kept.
    const std::string missing = "<missing>";
    // Pairs of main file and copy. The first main file holds a readable step_no of 5 but nothing
    // after it, and that 5 must not leak out: the value has to read 0. An empty file counts as
    // damaged, not as absent.
    const std::pair<std::string, std::string> cases[] = {
        {"junk", "QBKV 1\ni\tstep_no\t5\n"}, {"", ""}, {missing, "junk"}, {"junk", missing}};
    for (const auto& [main, copy] : cases) {
        SCOPED_TRACE(main + " / " + copy);
        // Clears what the previous round kept, so the lists of damaged files below hold this
        // round's files only.
        for (const auto& f : std::filesystem::directory_iterator(dir.path)) std::filesystem::remove(f.path());
        if (main != missing) dir.write("UserDefault.kv", main);
        if (copy != missing) dir.write("UserDefault.kv.bak", copy);
        LogCapture log;
        ud().reload();
        EXPECT_EQ(ud().getIntegerForKey("step_no"), 0);
        EXPECT_TRUE(log.contains("starting empty"));
        EXPECT_TRUE(ud().takeLossReport());
        EXPECT_FALSE(ud().takeLossReport()) << "reported once";
        EXPECT_EQ(dir.readAll("UserDefault.kv.damaged-"),
                  main == missing ? std::vector<std::string>{} : std::vector<std::string>{main});
        EXPECT_EQ(dir.readAll("UserDefault.kv.bak.damaged-"),
                  copy == missing ? std::vector<std::string>{} : std::vector<std::string>{copy});
        // After a loss the store must work as usual: the next flush and reload keep the value and
        // report nothing.
        ud().setIntegerForKey("step_no", 6);
        ASSERT_TRUE(ud().flush());
        ud().reload();
        EXPECT_EQ(ud().getIntegerForKey("step_no"), 6);
        EXPECT_FALSE(ud().takeLossReport());
    }
}

TEST_F(StoreTest, AFlushThatCannotWriteReportsFailure) {
    // A regular file in the middle of the path stops the write for any user, even root, whom
    // permission bits would not stop.
    dir.write("blocker", "a file where a directory should be");
    FileUtils::getInstance().setWritablePath(dir.file("blocker") + "/sub");
    LogCapture log;
    ud().setBoolForKey("isNewFood", true);
    EXPECT_FALSE(ud().flush());
    EXPECT_TRUE(log.contains("flush failed"));
}

TEST_F(StoreTest, AFailedFlushUndoesTheUnsavedChangesOnly) {
    ud().setIntegerForKey("silverCoin", 2000);
    ASSERT_TRUE(ud().flush());
    ud().setIntegerForKey("silverCoin", 1990);
    ud().setBoolForKey("isNewFood", true);
    // The fault hits the copy. The flush must then fail as a whole and put memory back to the last
    // flushed state: 1990 becomes 2000 again, and isNewFood is gone.
    engine::WriteFaults::failWrites("UserDefault.kv.bak", 1);
    EXPECT_FALSE(ud().flush());
    EXPECT_EQ(ud().getIntegerForKey("silverCoin"), 2000) << "the store answers what its file holds";
    EXPECT_FALSE(ud().getBoolForKey("isNewFood"));
    ud().setIntegerForKey("silverCoin", 1980);
    // The fault was asked for once, so this flush goes through. It must carry 1980 only; the
    // undone isNewFood may not slip into the file with it.
    ASSERT_TRUE(ud().flush());
    ud().reload();
    EXPECT_EQ(ud().getIntegerForKey("silverCoin"), 1980);
    EXPECT_FALSE(ud().getBoolForKey("isNewFood"));
}

TEST_F(StoreTest, AFlushWhoseFilesAreInPlaceKeepsItsChangesThoughTheDirectorySyncFailed) {
    ud().setIntegerForKey("silverCoin", 2000);
    ASSERT_TRUE(ud().flush());
    // One round per file, each taking 10 off: 2000, then 1990, then 1980. When only the directory
    // sync fails, the new content is already in place, so undoing the change in memory would make
    // it disagree with the file.
    for (const char* file : {"UserDefault.kv.bak", "UserDefault.kv"}) {
        SCOPED_TRACE(file);
        ud().setIntegerForKey("silverCoin", ud().getIntegerForKey("silverCoin") - 10);
        engine::WriteFaults::failDirectorySyncs(file, 1);
        EXPECT_TRUE(ud().flush());
        // A fault that was not used up must not reach the next round.
        engine::WriteFaults::clear();
        const int kept = ud().getIntegerForKey("silverCoin");
        ud().reload();
        EXPECT_EQ(ud().getIntegerForKey("silverCoin"), kept) << "memory and file agree";
    }
    EXPECT_EQ(ud().getIntegerForKey("silverCoin"), 1980);
}

TEST_F(StoreTest, TemporariesOfADeadWriterAreRemoved) {
    // pid 1 is alive, and a pid above the kernel's maximum cannot be.
    dir.write("UserDefault.kv.tmp.999999999.0", "partial");
    // The number after .tmp. is taken as the writer's process id. A file whose writer is still
    // alive has to stay, since that writer may be about to use it.
    dir.write("UserDefault.kv.bak.tmp.999999999.3", "partial");
    dir.write("UserDefault.kv.tmp.1.0", "a live writer's");
    dir.write("other.tmp.999999999.0", "not ours");
    ud().reload();
    EXPECT_FALSE(std::filesystem::exists(dir.file("UserDefault.kv.tmp.999999999.0")));
    EXPECT_FALSE(std::filesystem::exists(dir.file("UserDefault.kv.bak.tmp.999999999.3")));
    EXPECT_TRUE(std::filesystem::exists(dir.file("UserDefault.kv.tmp.1.0")));
    EXPECT_TRUE(std::filesystem::exists(dir.file("other.tmp.999999999.0")));
}

TEST(KeyValueFile, EveryTruncationAndEveryFlippedByteIsRejected) {
    engine::detail::KvMap entries{{"isSound", true}, {"silverCoin", 2000}, {"owner", std::string("n\xC3\xA9 \t<>")}};
    const std::string text = engine::detail::serializeKeyValues(entries);
    engine::detail::KvMap out;
    std::string error;
    ASSERT_TRUE(engine::detail::parseKeyValues(text, out, error)) << error;
    EXPECT_EQ(out, entries);
    for (std::size_t n = 0; n < text.size(); ++n)
        EXPECT_FALSE(engine::detail::parseKeyValues(text.substr(0, n), out, error)) << n;
    // Flipping this bit can leave a valid character, for example 2 (0x32) becomes 6 (0x36), so a
    // check of the syntax alone would let it pass.
    for (std::size_t i = 0; i < text.size(); ++i) {
        std::string damaged = text;
        damaged[i] = static_cast<char>(damaged[i] ^ 0x04);
        EXPECT_FALSE(engine::detail::parseKeyValues(damaged, out, error)) << i;
        // The successful parse above filled this map; a failed one must empty it and not leave old
        // entries behind.
        EXPECT_TRUE(out.empty());
    }
}

// A child process writes and flushes in a loop and is killed at random
// moments; after every kill the store must hold a complete flushed state:
// the last one the child reported as flushed, or the one it was flushing.
TEST_F(StoreTest, SigkillAtRandomPointsKeepsTheLastFlushedState) {
    constexpr int kRounds = 40;
    constexpr int kKeys = 20;  // of each type, plus "seq": 61 keys
    std::mt19937 rng(20240607);
    // Derives each value from seq, so a state can be verified from its number alone. For seq 3 and
    // i 4 it sets int_4 to 304 and bool_4 to false, since 7 is odd, and starts text_4 with v/3.
    auto fill = [](int seq) {
        auto& s = UserDefault::getInstance();
        s.setIntegerForKey("seq", seq);
        for (int i = 0; i < kKeys; ++i) {
            s.setIntegerForKey("int_" + std::to_string(i), seq * 100 + i);
            s.setBoolForKey("bool_" + std::to_string(i), (seq + i) % 2 == 0);
            s.setStringForKey("text_" + std::to_string(i), "v/" + std::to_string(seq) + " <\"&'>\n\xE7\x8C\xAB");
        }
    };
    // Recomputes what fill() stored. Entries from two different flushes cannot both match one seq,
    // so a mixed state gives false.
    auto consistent = [](int seq) {
        auto& s = UserDefault::getInstance();
        for (int i = 0; i < kKeys; ++i) {
            if (s.getIntegerForKey("int_" + std::to_string(i)) != seq * 100 + i) return false;
            if (s.getBoolForKey("bool_" + std::to_string(i)) != ((seq + i) % 2 == 0)) return false;
            if (s.getStringForKey("text_" + std::to_string(i)) !=
                "v/" + std::to_string(seq) + " <\"&'>\n\xE7\x8C\xAB")
                return false;
        }
        return true;
    };

    // The number found in the store after the latest kill; the next child reads it from there and
    // counts on.
    int state = 0;
    int killedMidFlush = 0;
    for (int round = 0; round < kRounds; ++round) {
        int fds[2];
        ASSERT_EQ(::pipe(fds), 0);
        pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            ::close(fds[0]);
            auto& s = UserDefault::getInstance();
            s.reload();
            int seq = s.getIntegerForKey("seq");
            for (int n = 0; n < 100000; ++n) {
                fill(++seq);
                // _exit ends the child without running exit handlers or the test's teardown, which
                // would delete the directory the parent still needs.
                if (!s.flush()) ::_exit(2);
                // Reported only after flush() has returned, so a kill in between leaves the store
                // one step ahead of the report. A write this small to a pipe is not split, so the
                // parent does not see half a number.
                if (::write(fds[1], &seq, sizeof seq) != sizeof seq) ::_exit(3);
            }
            ::_exit(0);
        }
        ::close(fds[1]);
        // Waits for 0 to 3 reports and then up to 2999 microseconds, so the kills land at
        // different points of the child's loop.
        const int waitReports = static_cast<int>(rng() % 4);
        int reported = state;
        for (int i = 0; i < waitReports; ++i) {
            int seq = 0;
            if (::read(fds[0], &seq, sizeof seq) != sizeof seq) break;
            reported = seq;
        }
        ::usleep(rng() % 3000);
        ::kill(pid, SIGKILL);
        int status = 0;
        ::waitpid(pid, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status)) << "child ended on its own, status " << status;
        // Fetches the reports still in the pipe; without them the store could seem several steps
        // ahead. The loop ends because both write ends are closed: the parent closed its own, and
        // the child is dead.
        for (int seq = 0; ::read(fds[0], &seq, sizeof seq) == sizeof seq;) reported = seq;
        ::close(fds[0]);

        LogCapture log;
        ud().reload();
        const int seq = ud().getIntegerForKey("seq");
        // With 57 reported, the store may hold 57, or 58 if the kill came after the new file was
        // in place but before its report.
        ASSERT_TRUE(seq == reported || seq == reported + 1)
            << "round " << round << ": store holds " << seq << ", last flushed " << reported;
        ASSERT_TRUE(consistent(seq)) << "round " << round << ": a mix of states at seq " << seq;
        // Even damage that the copy could make good counts as a failure: a kill must not leave a
        // torn main file.
        EXPECT_FALSE(log.contains("damaged")) << "round " << round;
        if (seq == reported + 1) ++killedMidFlush;
        state = seq;
    }
    EXPECT_GT(state, 0);
    std::printf("%d rounds, %d flushes in all, %d kills kept the flush in progress\n", kRounds, state, killedMidFlush);
    // No temporaries pile up: main file, copy, and at most the dead child's leftovers (removed on load).
    ud().reload();
    EXPECT_LE(dir.count(), 2u);
}
