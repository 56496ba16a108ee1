/*
 * Gives a test deriving from it a reset director with a fresh running scene, a temporary
 * directory, and helpers that advance frames and put files in that directory. The director is one
 * shared instance, so it is reset both before the scene starts and after the test, or state would
 * leak from one test into the next. Names of files made here resolve without a path once
 * useTempDirForResources has installed its locator.
 */
#pragma once
// A fresh director and a running scene per test, plus small files (PNG,
// atlases) in a temporary directory.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/Director.h"
#include "engine/Node.h"
#include "engine/Renderer.h"

namespace qbtest {

class CoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Director::getInstance()->reset();
        engine::Director::getInstance()->setFileLocator({});
        // The process id keeps test processes running side by side out of each other's files.
        dir_ = std::filesystem::temp_directory_path() /
               ("qb_core_" + std::to_string(::getpid()) + "_" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(dir_);
        scene = engine::Scene::create();
        engine::Director::getInstance()->runWithScene(scene);
    }
    void TearDown() override {
        engine::Director::getInstance()->reset();
        engine::Director::getInstance()->setFileLocator({});
        // The error_code overload reports a failed deletion through ec instead of throwing out of
        // TearDown.
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }

    engine::Director* director() { return engine::Director::getInstance(); }
    void step(float dt = 1.0f / 60, int n = 1) {
        for (int i = 0; i < n; ++i) director()->step(dt);
    }

    std::string path(const std::string& name) const { return (dir_ / name).string(); }
    // A PNG of the given pixel size.
    std::string png(const std::string& name, int w, int h) {
        std::vector<std::uint8_t> px(static_cast<std::size_t>(w) * h * 4, 200);
        std::string p = path(name);
        EXPECT_TRUE(engine::writePngRgba(p, w, h, px.data()));
        return p;
    }
    std::string write(const std::string& name, const std::string& text) {
        std::string p = path(name);
        std::ofstream(p) << text;
        return p;
    }
    // Resolves bare names inside the temporary directory.
    void useTempDirForResources() {
        // The lambda holds its own copy of the path, so the locator does not refer back to the
        // fixture object.
        auto root = dir_;
        director()->setFileLocator([root](const std::string& n) {
            std::error_code ec;
            if (std::filesystem::is_regular_file(n, ec)) return n;
            auto p = root / n;
            return std::filesystem::is_regular_file(p, ec) ? p.string() : std::string();
        });
    }

    engine::Scene* scene = nullptr;
    std::filesystem::path dir_;
};

} // namespace qbtest
