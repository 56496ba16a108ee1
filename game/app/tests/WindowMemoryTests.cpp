// The window's size and place between runs: what a file in the data
// directory gives back, and that a broken one is no memory at all.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "app/WindowMemory.h"
#include "engine/FileUtils.h"

namespace fs = std::filesystem;

TEST(WindowMemory, ReadsSizeAndPlaceAndRefusesWhatNoWindowHad) {
    struct Case {
        const char* text;
        bool remembered;
        int w, h;
        bool positioned;
        int x, y;
    };
    // Accepted sizes are 160 to 16384 wide and 284 to 16384 high, so 100 200 and 99999 1136 both
    // fall outside.
    const Case cases[] = {
        {"size 500 700\nposition 320 32\n", true, 500, 700, true, 320, 32},
        {"# a note\nsize 640 1136\n", true, 640, 1136, false, 0, 0},
        {"size 640 1136\nposition -1200 40\n", true, 640, 1136, true, -1200, 40},  // a screen left of the first
        {"size 640 1136\nposition 10\n", true, 640, 1136, false, 0, 0},            // a broken place alone is dropped
        {"position 10 10\n", false, 0, 0, false, 0, 0},
        {"", false, 0, 0, false, 0, 0},
        {"size 640\n", false, 0, 0, false, 0, 0},
        {"size 640 1136 7\n", false, 0, 0, false, 0, 0},
        {"size abc 1136\n", false, 0, 0, false, 0, 0},
        {"size 100 200\n", false, 0, 0, false, 0, 0},          // smaller than the window can be
        {"size 99999 1136\n", false, 0, 0, false, 0, 0},
        {"size 4294967936 1136\n", false, 0, 0, false, 0, 0},  // wraps to 640 as a 32-bit number
        {"\x89PNG\r\n\x1a\n", false, 0, 0, false, 0, 0},
    };
    for (const Case& c : cases) {
        const auto g = WindowMemory::parse(c.text);
        ASSERT_EQ(g.has_value(), c.remembered) << c.text;
        // A refused text has no geometry to compare, and an empty optional must not be
        // dereferenced.
        if (!g) continue;
        EXPECT_EQ(g->width, c.w) << c.text;
        EXPECT_EQ(g->height, c.h) << c.text;
        EXPECT_EQ(g->positioned, c.positioned) << c.text;
        EXPECT_EQ(g->x, c.x) << c.text;
        EXPECT_EQ(g->y, c.y) << c.text;
    }
}

TEST(WindowMemory, WhatIsSavedInTheDataDirectoryComesBack) {
    // The process id keeps test runs going on at the same time out of each other's directory.
    const fs::path dir = fs::temp_directory_path() / ("qb-window-memory-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    // The trailing slash is needed because the file name is appended to this path as it stands;
    // without it the file would land beside the directory, with both names run together.
    engine::FileUtils::getInstance().setWritablePath(dir.string() + "/");
    EXPECT_FALSE(WindowMemory::load().has_value()) << "nothing saved yet";
    ASSERT_TRUE(WindowMemory::save({500, 700, true, 320, 32}));
    EXPECT_TRUE(fs::exists(dir / "window.txt"));
    const auto g = WindowMemory::load();
    ASSERT_TRUE(g.has_value());
    EXPECT_EQ(g->width, 500);
    EXPECT_EQ(g->height, 700);
    EXPECT_TRUE(g->positioned);
    EXPECT_EQ(g->x, 320);
    EXPECT_EQ(g->y, 32);
    // The file utilities are one shared instance: left alone, the path would still point later
    // tests in this process at the removed directory.
    engine::FileUtils::getInstance().setWritablePath("");
    fs::remove_all(dir);
}

TEST(WindowMemory, AHugeFileIsNoMemoryAndIsNotReadWhole) {
    const fs::path dir = fs::temp_directory_path() / ("qb-window-huge-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    engine::FileUtils::getInstance().setWritablePath(dir.string() + "/");
    // This text alone would be accepted: parse would take 500 700 and ignore the zero bytes after
    // it, so the refusal has to come from the size limit. The temporary stream closes at the end
    // of the statement, which writes the text out before the file is resized.
    std::ofstream(dir / "window.txt") << "size 500 700\n";
    // 70 << 20 is 73400320 bytes, far above the 4096 that load allows.
    fs::resize_file(dir / "window.txt", std::uintmax_t{70} << 20);  // sparse
    EXPECT_FALSE(WindowMemory::load().has_value()) << "a window memory is a few bytes";
    engine::FileUtils::getInstance().setWritablePath("");
    fs::remove_all(dir);
}
