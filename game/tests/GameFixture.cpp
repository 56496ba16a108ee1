/*
 * Gives each test a private game on disk and in memory, and builds the picture sheets it needs
 * from sizes alone. SetUp points the file layer at a new directory, then resets the saved keys,
 * the director and the clock. The frame helpers write a PNG header and a plist into that directory
 * and load them into the sprite-frame cache, so they can run only after SetUp. Time in the scenes
 * moves through stepFrames, and TearDown undoes the shared state, because the director, the clock
 * and the file paths are process-wide singletons.
 */
#include "GameFixture.h"

#include <unistd.h>

#include <fstream>

#include "app/App.h"
#include "data/Keys.h"
#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "engine/GameClock.h"
#include "engine/Plist.h"
#include "engine/Sprite.h"
#include "engine/UserDefault.h"
#include "platform/NativeCallbacks.h"

namespace fs = std::filesystem;

void GameFixture::SetUp() {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    // The process id and the test's full name keep test programs running side by side out of each
    // other's files.
    dir_ = fs::temp_directory_path() / (std::string("qb-game-") + std::to_string(::getpid()) + "-" +
                                        info->test_suite_name() + "-" + info->name());
    // Clears what an aborted run with the same id may have left, so the test starts with no saved
    // keys.
    fs::remove_all(dir_);
    fs::create_directories(dir_ / "res" / "hd");
    engine::FileUtils::getInstance().setWritablePath(dir_.string() + "/");
    engine::FileUtils::getInstance().setResourceRoot((dir_ / "res").string() + "/");
    // Comes after the paths are set, so the keys are read again for the new directory and not kept
    // from the test before.
    engine::UserDefault::getInstance().reload();
    engine::Director::getInstance()->reset();
    // Must follow the reset, which would otherwise discard the view's settings.
    App::configureView();
    engine::GameClock::instance().set(1767225600.0 + 12 * 3600);  // a fixed noon
    NativeCallbacks::setPoster(nullptr);
}

void GameFixture::TearDown() {
    // The scenes are released first, while their files still exist.
    engine::Director::getInstance()->reset();
    engine::GameClock::instance().useSystemTime();
    fs::remove_all(dir_);
}

void GameFixture::writePngHeader(const std::string& path, int w, int h) {
    // 33 bytes are 8 of signature, 4 of length, 4 of type, 13 of header data and 4 of checksum.
    // The checksum stays zero and no image data follows, so this serves a reader that stops at the
    // size.
    unsigned char bytes[33] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0, 0, 0, 13, 'I', 'H', 'D', 'R'};
    // Stores a number with its highest byte first, as PNG requires: 640 becomes 0, 0, 2, 128.
    auto be = [&](int at, std::uint32_t v) {
        bytes[at] = static_cast<unsigned char>(v >> 24);
        bytes[at + 1] = static_cast<unsigned char>(v >> 16);
        bytes[at + 2] = static_cast<unsigned char>(v >> 8);
        bytes[at + 3] = static_cast<unsigned char>(v);
    };
    be(16, static_cast<std::uint32_t>(w));
    be(20, static_cast<std::uint32_t>(h));
    bytes[24] = 8;  // bit depth
    bytes[25] = 6;  // RGBA
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes), sizeof bytes);
}

void GameFixture::addFrames(const std::map<std::string, std::pair<int, int>>& frames) {
    // One tall sheet, frames stacked; sizes in pixels = points × 2.
    engine::ValueMap dict;
    // y is the top of the next frame and ends as the sheet's height. Two frames of 56 × 20 points
    // become 112 × 40 pixels each, the second starts at 40, and the sheet is 112 × 80.
    int y = 0, widest = 0;
    for (const auto& [name, size] : frames) {
        const int w = size.first * 2, h = size.second * 2;
        char rect[96], src[64];
        std::snprintf(rect, sizeof rect, "{{0,%d},{%d,%d}}", y, w, h);
        std::snprintf(src, sizeof src, "{%d,%d}", w, h);
        char srcRect[96];
        std::snprintf(srcRect, sizeof srcRect, "{{0,0},{%d,%d}}", w, h);
        dict[name] = engine::Value(engine::ValueMap{{"frame", rect}, {"offset", "{0,0}"}, {"rotated", false},
                                                    {"sourceColorRect", srcRect}, {"sourceSize", src}});
        y += h;
        widest = std::max(widest, w);
    }
    // The counter outlives the call, so a second addFrames in the same test writes a new sheet and
    // does not overwrite the first.
    static int sheet = 0;
    const std::string base = (dir_ / "res" / "hd").string() + "/test" + std::to_string(++sheet);
    // At least 1 × 1, so an empty list still gives a sheet with a size.
    writePngHeader(base + ".png", std::max(widest, 1), std::max(y, 1));
    engine::ValueMap meta{{"format", 2}, {"textureFileName", base.substr(base.rfind('/') + 1) + ".png"}};
    engine::writePlistFile(base + ".plist",
                           engine::Value(engine::ValueMap{{"frames", engine::Value(dict)}, {"metadata", engine::Value(meta)}}));
    ASSERT_TRUE(engine::Director::getInstance()->getSpriteFrameCache()->addSpriteFramesWithFile(base + ".plist"));
}

void GameFixture::addCommonFrames() {
    std::map<std::string, std::pair<int, int>> f{
        {"popup002.png", {170, 112}}, {"buttonA_03.png", {70, 32}}, {"load.png", {16, 16}},
        {"bg01.png", {640, 568}},     {"bg02.png", {640, 568}},     {"door2_01.png", {54, 110}},
        {"window01.png", {80, 70}},   {"tv1.png", {60, 50}},        {"tv3.png", {60, 50}},
    };
    for (int i = 1; i <= 4; ++i) {
        f["weather1_" + std::to_string(i) + ".png"] = {200, 100};
        f["weather2_" + std::to_string(i) + ".png"] = {80, 70};
    }
    for (const char* r : {"rain1_01.png", "rain1_02.png", "rain02_01.png", "rain02_02.png"}) f[r] = {200, 100};
    addFrames(f);
    // bg01 is also written as a picture file of its own, for code that loads it by path and not
    // from the sheet. 1280 × 1136 pixels are the same 640 × 568 points.
    writePngHeader((dir_ / "res" / "hd" / "bg01.png").string(), 1280, 1136);
}

void GameFixture::stepFrames(int n) {
    // Fixed steps of 1/60 second, so 60 frames are one second of scene time whatever the machine's
    // speed.
    for (int i = 0; i < n; ++i) engine::Director::getInstance()->step(1.0f / 60);
}
