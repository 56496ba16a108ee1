// PNG files written now or on the worker thread, never half-written.
#include "TestPictures.h"
#include "engine/sdl/PngWriter.h"
#include "engine/sdl/SdlSystem.h"

#include <gtest/gtest.h>

#include <SDL_image.h>

#include <filesystem>
#include <string>
#include <vector>

using namespace engine::sdl;
using namespace testpics;
namespace fs = std::filesystem;

namespace {

class Png : public ::testing::Test {
protected:
    void SetUp() override {
        // Process id and test name give each test its own directory. It is emptied first because
        // files() lists everything in it, and a leftover from an earlier run would spoil the
        // comparison.
        dir = fs::path(::testing::TempDir()) / ("png_" + std::to_string(::getpid()) + "_" +
                                               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    std::vector<std::string> files() const {
        std::vector<std::string> out;
        for (const auto& e : fs::directory_iterator(dir)) out.push_back(e.path().filename().string());
        // Directory iteration has no specified order, so the names are sorted before tests compare
        // them with a fixed list.
        std::sort(out.begin(), out.end());
        return out;
    }
    SdlSystem sdl{SdlSystem::Images};
    fs::path dir;
};

} // namespace

TEST_F(Png, SaveWritesAReadablePictureAndNoTemporaryFile) {
    SDL_Surface* pic = quadrants(3);
    const std::string path = (dir / "lanternken.png").string();
    ASSERT_TRUE(savePng(pic, path));
    SDL_FreeSurface(pic);
    SDL_Surface* back = IMG_Load(path.c_str());
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->w, 6);
    EXPECT_EQ(back->h, 6);
    // The picture is 6 × 6 with quarters of 3 × 3, so (4, 4) lies in the white one and (1, 1) in
    // the red one.
    const Px p = pixel(back, 4, 4);
    EXPECT_EQ(p.r + p.g + p.b, 3 * 255); // white quarter
    EXPECT_EQ(pixel(back, 1, 1).r, 255);
    SDL_FreeSurface(back);
    // Comparing the whole listing also catches a temporary file left beside the picture.
    EXPECT_EQ(files(), std::vector<std::string>{"lanternken.png"});
}

TEST_F(Png, FailedSaveKeepsTheOldFileAndSaysSo) {
    const std::string path = (dir / "1.png").string();
    SDL_Surface* pic = quadrants(2);
    ASSERT_TRUE(savePng(pic, path));
    const auto before = fs::file_size(path);
    // The missing directory must not be created either, as it would appear in the listing below.
    EXPECT_FALSE(savePng(pic, (dir / "no-such-dir" / "2.png").string()));
    EXPECT_FALSE(savePng(nullptr, path));
    SDL_FreeSurface(pic);
    EXPECT_EQ(fs::file_size(path), before);
    EXPECT_EQ(files(), std::vector<std::string>{"1.png"});
}

TEST_F(Png, AsyncWriterReportsEachPictureOnThePollingThread) {
    // Declared outside the block so that it outlives the writer whose callbacks refer to it. It
    // needs no lock, since the callbacks run inside poll() on this thread.
    std::vector<std::pair<bool, std::string>> done;
    {
        AsyncPngWriter writer;
        for (int i = 0; i < 3; ++i)
            writer.write(quadrants(20), (dir / (std::to_string(i) + ".png")).string(),
                         [&](bool ok, const std::string& p) { done.emplace_back(ok, fs::path(p).filename().string()); });
        writer.write(quadrants(2), (dir / "missing" / "x.png").string(),
                     [&](bool ok, const std::string& p) { done.emplace_back(ok, fs::path(p).filename().string()); });
        writer.write(nullptr, (dir / "null.png").string(), [&](bool ok, const std::string&) { done.emplace_back(ok, "null"); });
        // Waits for the files but runs no callbacks. They stay queued until poll(), which returns
        // how many it ran: three good pictures, one bad path and one null surface make 5.
        writer.waitIdle();
        EXPECT_TRUE(done.empty()); // nothing runs behind the main thread's back
        EXPECT_EQ(writer.pending(), 0u);
        EXPECT_EQ(writer.poll(), 5);
        EXPECT_EQ(writer.poll(), 0);
    }
    // Reports come in the order of the write() calls, failures included.
    const std::vector<std::pair<bool, std::string>> want{
        {true, "0.png"}, {true, "1.png"}, {true, "2.png"}, {false, "x.png"}, {false, "null"}};
    EXPECT_EQ(done, want);
    EXPECT_EQ(files(), (std::vector<std::string>{"0.png", "1.png", "2.png"}));
}

TEST_F(Png, AsyncWriterFinishesQueuedPicturesOnShutdownAndUsesThePoster) {
    std::vector<std::function<void()>> posted;
    // Guards the list because the poster may be called on the worker thread. Both are declared
    // before the writer so that they still exist while its destructor finishes the queue.
    std::mutex mu;
    int reported = 0;
    {
        AsyncPngWriter writer;
        writer.setPoster([&](std::function<void()> fn) {
            std::lock_guard<std::mutex> lock(mu);
            posted.push_back(std::move(fn));
        });
        for (int i = 0; i < 4; ++i)
            writer.write(quadrants(64), (dir / ("album" + std::to_string(i) + ".png")).string(),
                         [&](bool ok, const std::string&) { reported += ok ? 1 : 0; });
    } // destroyed at once: every queued picture is still written
    // The writer is gone by now, so the list can be read without the lock.
    EXPECT_EQ(files().size(), 4u);
    ASSERT_EQ(posted.size(), 4u);
    EXPECT_EQ(reported, 0);
    // Reports handed to the poster count only when run, here after the writer's destruction, so
    // they must not depend on it.
    for (auto& fn : posted) fn();
    EXPECT_EQ(reported, 4);
}
