// Camera mode and the album on the real game: a returning owner opens camera
// mode from the menu bar, grows the viewfinder, shoots, saves the picture to
// the album and opens it there. Captures at each step (kept in
// $QB_CAMERA_CAPTURES when set).
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include "OwnerScriptFixture.h"
#include "ScriptHarness.h"
#include "app/PlayScript.h"
#include "engine/FileUtils.h"
#include "engine/GameClock.h"
#include "engine/HttpClient.h"
#include "engine/Renderer.h"
#include "engine/UserDefault.h"
#include "online/Online.h"

namespace {

constexpr const char* kClock = "2027-01-04 12:00:00";

class CameraScript : public OwnerScriptFixture {
protected:
    CameraScript() : OwnerScriptFixture("QB_CAMERA_CAPTURES", "camera-script", kClock) {}
};

TEST_F(CameraScript, AFramedShotGoesIntoTheAlbumAndOpensThere) {
    prepare([] { keys::set(keys::isCameraTutorial, true); });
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
