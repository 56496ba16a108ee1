#pragma once
// A fresh headless game for one test: its own data directory, a reset
// director with the game's geometry, and a small atlas whose frames have the
// sizes the screens are laid out for (the null renderer only needs sizes).
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>

class GameFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Writes a PNG header of w × h pixels (all the null renderer reads).
    static void writePngHeader(const std::string& path, int w, int h);
    // Adds frames (name → size in points) to the sprite-frame cache.
    void addFrames(const std::map<std::string, std::pair<int, int>>& frames);
    // The frames every screen of the frame uses.
    void addCommonFrames();
    void stepFrames(int n);

    std::filesystem::path dir_;
};
