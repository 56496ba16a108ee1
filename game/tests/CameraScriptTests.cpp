// Camera mode and the album on the real game: a returning owner opens camera
// mode from the menu bar, grows the viewfinder, shoots, saves the picture to
// the album and opens it there. Captures at each step (kept in
// $QB_CAMERA_CAPTURES when set).
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include "MenuFixture.h"
#include "Online.h"
#include "PlayScript.h"
#include "ScriptHarness.h"
#include "engine/FileUtils.h"
#include "engine/GameClock.h"
#include "engine/HttpClient.h"
#include "engine/Renderer.h"
#include "engine/UserDefault.h"

namespace {

constexpr const char* kClock = "2027-01-04 12:00:00";

class CameraScript : public MenuFixture {
protected:
    void SetUp() override {
        MenuFixture::SetUp();
        if (!gameBinaryAvailable()) GTEST_SKIP() << "the game executable is not built";
        data_ = (dir_ / "data").string();
        const char* keep = std::getenv("QB_CAMERA_CAPTURES");
        out_ = keep && *keep ? std::string(keep) : dir_.string();
        std::filesystem::create_directories(out_);
    }
    void TearDown() override {
        online::shutdown();
        MenuFixture::TearDown();
    }

    // A returning owner registered with the embedded server kept in the
    // data directory, the tutorials behind it.
    void prepare() {
        std::filesystem::create_directories(data_);
        engine::FileUtils::getInstance().setWritablePath(data_ + "/");
        engine::UserDefault::getInstance().reload();
        engine::GameClock::instance().set(static_cast<double>(*playscript::parseLocalDateTime(kClock)));
        online::Settings settings = online::buildSettings();
        settings.gameServer = "embedded";
        ASSERT_TRUE(online::configure(settings));
        int ownerNo = 0;
        bool done = false;
        online::sendRegistration("店长", "camera-script", [&](const online::RegistrationResult& r) {
            ownerNo = r.outcome == online::Outcome::Ok ? r.ownerNo : 0;
            done = true;
        });
        // Waits for the loopback reply (a few milliseconds), not for a time rule.
        for (int i = 0; i < 10000 && !done; ++i) {
            engine::HttpClient::getInstance().poll();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        online::shutdown();
        ASSERT_GT(ownerNo, 0);
        Util::init_app();
        importCatalogue();
        keys::set(keys::isPolicyOk, true);
        keys::set(keys::ownerNo, ownerNo);
        keys::set(keys::version, 5);
        keys::set(keys::step_no, 41);
        keys::set(keys::isCameraTutorial, true);
        keys::flush();
        Util::closeDatabase();
    }
    std::string cap(const std::string& name) const { return "capture " + out_ + "/" + name + "\n"; }
    std::string dump(const std::string& name) const { return "dump " + out_ + "/" + name + "\n"; }

    std::string data_, out_;
};

TEST_F(CameraScript, AFramedShotGoesIntoTheAlbumAndOpensThere) {
    prepare();
    const std::string script =
        "wait 5\n"
        // The camera button of the menu bar; grow the viewfinder from its corner ring.
        "tap 224 96\nwait 0.5\n" + cap("1-camera.png") + "drag 100 224 70 184 0.3\nwait 0.3\n" + cap("2-grown.png") +
        // The shutter, then "yes" in the dialog.
        "tap 160 284\nwait 1.2\n" + cap("3-preview.png") + "tap 117 159\nwait 0.5\n" + cap("4-saved.png") +
        dump("saved.json") +
        // Close, then the album button of camera mode and the first picture.
        "tap 160 139\nwait 0.3\ntap 222 96\nwait 0.5\n" + cap("5-album.png") + dump("album.json") +
        "tap 100 384\nwait 0.3\n" + cap("6-popup.png") + dump("popup.json") + "quit\n";
    const ScriptRun run = runGameScript(data_, script, std::string("--clock \"") + kClock + "\"");
    ASSERT_EQ(run.exitCode, 0) << run.output;

    const auto saved = loadDump(out_ + "/saved.json");
    ASSERT_TRUE(saved.is_object()) << run.output;
    EXPECT_NE(findByPicture(saved, "sns_icon1.png"), nullptr) << "the share buttons follow the save";
    int w = 0, h = 0;
    ASSERT_TRUE(engine::readPngSize(data_ + "/1.png", w, h));
    EXPECT_EQ(w, 450);  // the viewfinder grown to 1.5, 2 pixels a point
    EXPECT_EQ(h, 450);

    const auto album = loadDump(out_ + "/album.json");
    ASSERT_TRUE(album.is_object()) << run.output;
    const nlohmann::json* book = findByPicture(album, "alubum.png");
    ASSERT_NE(book, nullptr);
    EXPECT_NE(findByTag(*book, 1), nullptr) << "picture 1 on the first page";
    const auto popup = loadDump(out_ + "/popup.json");
    EXPECT_NE(findByTag(popup, 30200), nullptr) << "the picture opened";
    EXPECT_NE(findByPicture(popup, "camera11.png"), nullptr);
}

} // namespace
