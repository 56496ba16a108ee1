/*
 * Runs a test in a new directory under /tmp with the game clock held at 2016-03-05 15:10:00 local
 * time. SetUp points the shared file and clock singletons there. TearDown closes the connection
 * first, then returns to system time and deletes the directory.
 */
#pragma once
// A fresh writable directory per test and a manual game clock.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <string>

#include "data/Database.h"
#include "engine/FileUtils.h"
#include "engine/GameClock.h"

inline std::time_t localEpoch(int y, int mo, int d, int h, int mi, int s) {
    std::tm tm{};
    tm.tm_year = y - 1900;
    tm.tm_mon = mo - 1;
    tm.tm_mday = d;
    tm.tm_hour = h;
    tm.tm_min = mi;
    tm.tm_sec = s;
    // Lets mktime work out from the date whether summer time applies; 0 would shift summer dates
    // by an hour.
    tm.tm_isdst = -1;
    return std::mktime(&tm);
}

class TempDirTest : public ::testing::Test {
protected:
    void SetUp() override {
        char tmpl[] = "/tmp/qb_data_XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir_ = tmpl;
        engine::FileUtils::getInstance().setWritablePath(dir_ + "/");
        engine::GameClock::instance().set(static_cast<double>(localEpoch(2016, 3, 5, 15, 10, 0)));
    }
    void TearDown() override {
        dbdetail::closeConnection();
        engine::GameClock::instance().useSystemTime();
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }
    std::string dbPath() const { return dir_ + "/Quillbrook.db"; }
    std::string dir_;
};
