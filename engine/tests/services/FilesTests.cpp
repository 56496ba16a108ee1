/*
 * Exercises FileUtils on real temporary directories: where the writable path lies, how names
 * resolve to resources, and how atomic writes and bounded reads behave when they fail. FileUtils
 * is one shared instance, so the fixture saves its roots and the environment before each test and
 * puts them back afterwards. WriteFaults makes chosen writes fail by file name, and LogCapture
 * shows whether a failure was reported. Faults are also shared state, so the tests that arm them
 * clear them at the end.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <optional>

#include "TempDir.h"
#include "engine/FileUtils.h"
#include "engine/WriteFaults.h"

using engine::FileUtils;

namespace {

// Restores the environment and the writable path after each test.
class FileUtilsTest : public ::testing::Test {
protected:
    // An unset variable is saved as nullopt, apart from one set to an empty string, so that
    // TearDown can unset it again instead of leaving it empty.
    void SetUp() override {
        for (const char* name : {"HOME", "XDG_DATA_HOME"}) {
            const char* v = std::getenv(name);
            saved_.emplace_back(name, v ? std::optional<std::string>(v) : std::nullopt);
        }
        savedRoot_ = fu().resourceRoot();
        savedSearch_ = fu().searchPaths();
    }
    // The environment goes back first, because the default writable path is worked out from it
    // once the override is dropped.
    void TearDown() override {
        for (const auto& [name, v] : saved_) {
            if (v) ::setenv(name.c_str(), v->c_str(), 1);
            else ::unsetenv(name.c_str());
        }
        fu().setWritablePath("");
        fu().setResourceRoot(savedRoot_);
        fu().setSearchPaths(savedSearch_);
    }
    static FileUtils& fu() { return FileUtils::getInstance(); }

    std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
    std::string savedRoot_;
    std::vector<std::string> savedSearch_;
};

} // namespace

TEST_F(FileUtilsTest, WritablePathFollowsXdgDataHomeOnlyWhenAbsolute) {
    TempDir home, xdg;
    ::setenv("HOME", home.path.c_str(), 1);
    // TempDir's str() ends in a slash while its path does not, so names are appended to str()
    // directly throughout these tests.
    const std::string fallback = home.str() + ".local/share/quillbrook/";
    struct Case {
        std::optional<std::string> xdg;
        std::string expected;
    };
    // An unset, empty or relative XDG_DATA_HOME falls back to the path under HOME. The first two
    // rows differ only in the trailing slash and must give the same result.
    const std::vector<Case> cases = {
        {xdg.path.string(), xdg.str() + "quillbrook/"},
        {xdg.str(), xdg.str() + "quillbrook/"},  // trailing slash is not doubled
        {std::nullopt, fallback},
        {"", fallback},
        {"relative/dir", fallback},
    };
    for (const auto& c : cases) {
        if (c.xdg) ::setenv("XDG_DATA_HOME", c.xdg->c_str(), 1);
        else ::unsetenv("XDG_DATA_HOME");
        // Without this reset the path of the previous case could still be in use, and the changed
        // variable would go unnoticed.
        fu().setWritablePath("");  // back to the default, recomputed from the environment
        const std::string path = fu().getWritablePath();
        EXPECT_EQ(path, c.expected) << (c.xdg ? *c.xdg : "(unset)");
        EXPECT_TRUE(std::filesystem::is_directory(path)) << "created on first use: " << path;
    }
    // An explicit path gains the missing trailing slash, and its directory is created as well.
    fu().setWritablePath(home.str() + "custom");
    EXPECT_EQ(fu().getWritablePath(), home.str() + "custom/");
    EXPECT_TRUE(std::filesystem::is_directory(home.str() + "custom"));
}

TEST_F(FileUtilsTest, ResourcesAreFoundThroughSearchPathsInOrder) {
    TempDir root;
    root.write("hd/both.png", "hd copy");
    root.write("both.png", "root copy");
    // The explicit length of 6 keeps the bytes after the embedded NUL. Built from the literal
    // alone, the string would end after "a,b" and the test could not tell a reader that stops at a
    // NUL from one that does not.
    root.write("rootonly.csv", std::string("a,b\0c\n", 6));
    root.write("sub/dir/deep.plist", "<plist/>");
    fu().setResourceRoot(root.path.string());
    // "hd" is relative to the resource root and is tried before the root itself. So both.png
    // resolves to the hd copy, while rootonly.csv, absent from hd, is still found in the root.
    fu().setSearchPaths({"hd"});

    EXPECT_EQ(fu().fullPathForFilename("both.png"), root.str() + "hd/both.png");
    EXPECT_EQ(fu().getStringFromFile("both.png"), "hd copy");
    EXPECT_EQ(fu().fullPathForFilename("rootonly.csv"), root.str() + "rootonly.csv");
    EXPECT_EQ(fu().getStringFromFile("rootonly.csv"), std::string("a,b\0c\n", 6));
    EXPECT_EQ(fu().getDataFromFile("rootonly.csv").size(), 6u);
    EXPECT_EQ(fu().fullPathForFilename("sub/dir/deep.plist"), root.str() + "sub/dir/deep.plist");
    // A name that resolves to nothing gives an empty path and empty contents, not an error.
    EXPECT_EQ(fu().fullPathForFilename("missing.png"), "");
    EXPECT_EQ(fu().getStringFromFile("missing.png"), "");
    EXPECT_EQ(fu().fullPathForFilename(""), "");

    fu().setSearchPaths({});
    // With no search paths left the root copy is found, so the earlier hit in hd must not be
    // remembered.
    EXPECT_EQ(fu().getStringFromFile("both.png"), "root copy");
    TempDir extra;
    extra.write("both.png", "extra copy");
    fu().setSearchPaths({extra.path.string(), "hd"});  // an absolute search path is used as it is
    EXPECT_EQ(fu().getStringFromFile("both.png"), "extra copy");
    fu().setSearchPaths({});

    // Absolute paths are taken as they are.
    const std::string abs = root.str() + "rootonly.csv";
    EXPECT_EQ(fu().fullPathForFilename(abs), abs);
    EXPECT_TRUE(fu().isFileExist(abs));
    EXPECT_TRUE(fu().isFileExist("both.png"));
    EXPECT_FALSE(fu().isFileExist(root.str() + "nope"));
    EXPECT_FALSE(fu().isFileExist(""));
    // A directory is not a readable file.
    EXPECT_EQ(fu().getStringFromFile(root.str() + "sub"), "");
}

TEST_F(FileUtilsTest, RemoveAndAtomicWrite) {
    TempDir dir;
    const std::string path = dir.file("applist.svd");
    EXPECT_FALSE(fu().removeFile(path));  // nothing to remove
    ASSERT_TRUE(fu().writeFileAtomically(path, "first"));
    // The second write replaces an existing file, which has to work just like creating a new one.
    ASSERT_TRUE(fu().writeFileAtomically(path, "second"));
    EXPECT_EQ(dir.read("applist.svd"), "second");
    EXPECT_EQ(dir.count(), 1u) << "no temporary file left behind";
    EXPECT_TRUE(fu().removeFile(path));
    EXPECT_FALSE(fu().isFileExist(path));

    // A write that cannot happen reports failure and leaves no trace.
    LogCapture log;
    EXPECT_FALSE(fu().writeFileAtomically(dir.file("no/such/dir/x"), "data"));
    EXPECT_TRUE(log.contains("no/such/dir/x"));
    // The target here is the directory itself, which a file cannot replace. The count of 0
    // afterwards also shows that neither failed attempt left a temporary file.
    EXPECT_FALSE(fu().writeFileAtomically(dir.str(), "data"));
    EXPECT_EQ(dir.count(), 0u);
}

TEST_F(FileUtilsTest, ArmedWriteFaultsFailOnlyTheNamedFileAndOnlyAsOftenAsArmed) {
    TempDir dir;
    const std::string save = dir.file("save.kv");
    ASSERT_TRUE(fu().writeFileAtomically(save, "kept"));
    // Arms two failures for save.kv. The write to other.kv succeeds and uses up neither, so both
    // writes to save.kv still fail and the third goes through.
    engine::WriteFaults::failWrites("save.kv", 2);
    EXPECT_TRUE(fu().writeFileAtomically(dir.file("other.kv"), "x"));
    EXPECT_FALSE(fu().writeFileAtomically(save, "lost"));
    EXPECT_FALSE(fu().writeFileAtomically(save, "lost"));
    EXPECT_EQ(dir.read("save.kv"), "kept") << "a failed write leaves the old file";
    EXPECT_TRUE(fu().writeFileAtomically(save, "third"));
    // With the count left out, a single write fails.
    engine::WriteFaults::failWrites("save.kv");
    EXPECT_FALSE(fu().writeFileAtomically(save, "x"));
    // Exactly the third write from now fails; all of them are counted.
    engine::WriteFaults::failWrites("save.kv", 1, 2);
    EXPECT_TRUE(fu().writeFileAtomically(save, "1"));
    EXPECT_TRUE(fu().writeFileAtomically(save, "2"));
    EXPECT_FALSE(fu().writeFileAtomically(save, "3"));
    EXPECT_TRUE(fu().writeFileAtomically(save, "4"));
    // Arming restarts the counter, so the earlier writes to save.kv are not included. The four
    // since then are, the failed one among them.
    EXPECT_EQ(engine::WriteFaults::writesSeen(), 4);
    // Watching restarts the count too, but lets the write succeed.
    engine::WriteFaults::watch("save.kv");
    EXPECT_TRUE(fu().writeFileAtomically(save, "5"));
    EXPECT_EQ(engine::WriteFaults::writesSeen(), 1);
    engine::WriteFaults::clear();
    EXPECT_TRUE(fu().writeFileAtomically(save, "x"));
    // The two files are save.kv and other.kv.
    EXPECT_EQ(dir.count(), 2u) << "no temporary file left behind";
}

TEST_F(FileUtilsTest, AFailedDirectorySyncAfterTheRenameCountsAsStoredAndIsLogged) {
    TempDir dir;
    const std::string save = dir.file("save.kv");
    ASSERT_TRUE(fu().writeFileAtomically(save, "old"));
    LogCapture log;
    engine::WriteFaults::failDirectorySyncs("save.kv", 1);
    // Once the rename is done, readers see the new contents, so returning false would wrongly tell
    // the caller that the old file still stands. The trouble goes to the log instead.
    EXPECT_TRUE(fu().writeFileAtomically(save, "new")) << "the new file is in place";
    EXPECT_EQ(dir.read("save.kv"), "new");
    EXPECT_TRUE(log.contains("save.kv"));
    EXPECT_TRUE(log.contains("3 tries"));
    EXPECT_EQ(dir.count(), 1u) << "no temporary file left behind";
    engine::WriteFaults::clear();
}

// A name in the data directory or the resources may hold anything: only a
// regular file is read, a FIFO never stalls the reader, and the size is
// bounded. The reads run in a child the alarm ends if one of them blocks.
TEST_F(FileUtilsTest, OnlyRegularFilesOfABoundedSizeAreReadAndNothingBlocks) {
    TempDir dir;
    std::filesystem::create_directories(dir.file("folder.txt"));
    ASSERT_EQ(::mkfifo(dir.file("pipe.txt").c_str(), 0600), 0);
    dir.write("small.txt", "small");
    // A blocked read would be ended by SIGALRM, which is not an exit with code 0, so the assertion
    // fails instead of the whole run hanging. _Exit leaves the child without running exit handlers
    // inherited from the parent.
    ASSERT_EXIT(
        {
            ::alarm(10);
            const bool skipped = fu().getStringFromFile(dir.file("folder.txt")).empty() &&
                                 fu().getStringFromFile(dir.file("pipe.txt")).empty();
            std::_Exit(skipped && fu().getStringFromFile(dir.file("small.txt")) == "small" ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");

    // The child's log output stays in the child, so the pipe is read again here, after the child
    // has shown that this does not block.
    LogCapture log;
    EXPECT_EQ(fu().getStringFromFile(dir.file("pipe.txt")), "");
    EXPECT_TRUE(log.contains("pipe.txt")) << "a skipped file is logged";
    // A caller's bound: a file above it is skipped whole, one at it is read.
    EXPECT_EQ(fu().getStringFromFile(dir.file("small.txt"), 4), "");
    EXPECT_TRUE(log.contains("small.txt"));
    // "small" is 5 bytes: a bound of 4 gives nothing, not the first 4 bytes, and a bound of 5
    // gives it all.
    EXPECT_EQ(fu().getStringFromFile(dir.file("small.txt"), 5), "small");
}
