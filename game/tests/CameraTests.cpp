// Camera mode over a real yard: the viewfinder under the finger, the three
// capture modes with the files they write, saving to the album, sharing and
// the first-share reward.
#include <memory>
#include <string>
#include <vector>

#include "MenuFixture.h"
#include "QuietPlatform.h"
#include "boot/ErrorLayer.h"
#include "boot/TutorialLayer.h"
#include "engine/FileUtils.h"
#include "engine/Renderer.h"
#include "platform/PlatformBridge.h"
#include "screens/CameraLayer.h"

namespace {

// Records what camera mode hands to the device.
class Device : public QuietPlatform {
public:
    // Paths the gallery accepted, oldest first, and message boxes stored as "title|text", so a
    // test can compare a whole list at once and also notice an entry too many.
    std::vector<std::string> gallery, boxes;
    struct Share {
        std::string text, network, path;
    };
    // Kept in the order of the calls, so index 0 is the first network button pressed.
    std::vector<Share> shares;
    std::string deviceId() override { return "camera-device"; }
    bool saveToGallery(const std::string& path) override {
        // A refusal returns before the path is recorded. The gallery list therefore holds accepted
        // files alone, and the caller learns of the failure from the false result.
        if (refuse) return false;
        gallery.push_back(path);
        return true;
    }
    bool refuse = false;  // the gallery takes nothing (a full device)
    void shareToNetwork(const std::string& t, const std::string& n, const std::string& p) override { shares.push_back({t, n, p}); }
    void messageBox(const std::string& title, const std::string& text) override { boxes.push_back(title + "|" + text); }
};

// Drives camera mode with injected touches and menu presses over an open yard, then checks three
// kinds of result: nodes found by their tags, files in the writable folder, and what the Device
// recorded.
class CameraTest : public MenuFixture {
protected:
    void SetUp() override {
        MenuFixture::SetUp();
        std::map<std::string, std::pair<int, int>> f{
            {"camera01.png", {150, 150}}, {"camera02.png", {46, 46}},   {"camera03.png", {170, 190}},
            {"camera04.png", {236, 130}}, {"camera05.png", {76, 32}},   {"camera06.png", {76, 32}},
            {"camera07.png", {76, 32}},   {"camera11.png", {62, 32}},   {"alubum.png", {280, 380}},
            {"alubum01.png", {85, 95}},
        };
        // Adds six names, camera08_1.png to camera10_2.png: k picks the two-digit number and i the
        // suffix.
        for (int k = 8; k <= 10; ++k)
            for (int i = 1; i <= 2; ++i) f[name("camera%02d_", k) + name("%d.png", i)] = {50, 46};
        for (int i = 1; i <= 5; ++i) f[name("sns_icon%d.png", i)] = {38, 38};
        addFrames(f);
        // The fixture keeps its own pointer to the installed device, so a test can read the
        // records and switch refuse on while camera mode is running.
        device = std::make_shared<Device>();
        PlatformBridge::install(device);
        keys::set(keys::isCameraTutorial, true);  // the tutorial pages would take the touches
        // The reward tests raise this flag themselves. Starting from false means no gold is paid
        // for a share before the test reports one.
        keys::set(keys::isShareCompleted, false);
        keys::flush();
    }
    void TearDown() override {
        // The bridge is shared by the whole process, so the recorder is taken out before the base
        // teardown and does not reach the next test.
        PlatformBridge::install(nullptr);
        MenuFixture::TearDown();
    }

    // Opens the yard on the first call and reuses it afterwards, so a test can leave camera mode
    // and enter it again over the same yard. The result is null when the container or the layer is
    // missing; callers assert on it before use.
    CameraLayer* openCamera() {
        if (!yard_) openYard();
        pressMenu(GameLayer::kMenuCamera);
        auto* container = yard_->getChildByTag(GameLayer::kCameraContainer);
        if (!container) return nullptr;
        // The layer is found by its type because the container also holds the menu with the way
        // back to the yard.
        for (const auto& child : container->getChildren())
            if (auto* camera = dynamic_cast<CameraLayer*>(child.get())) return camera;
        return nullptr;
    }
    // The first point presses, the points between move, and the last one releases, with a frame
    // after each step. The release sends no move of its own, so a path that must reach its end
    // before letting go names the last point twice. The list must not be empty.
    void drag(std::vector<engine::Vec2> points) {
        auto* d = engine::Director::getInstance();
        d->injectTouchBegan(1, points.front());
        stepFrames(1);
        for (std::size_t i = 1; i + 1 < points.size(); ++i) {
            d->injectTouchMoved(1, points[i]);
            stepFrames(1);
        }
        d->injectTouchEnded(1, points.back());
        stepFrames(1);
    }
    // Two equal points skip the move loop, which leaves a press, a frame, a release and another
    // frame.
    void tap(engine::Vec2 p) { drag({p, p}); }
    static engine::Node* viewfinder(CameraLayer* c) { return c->getChildByTag(CameraLayer::kViewfinder); }
    static std::string file(const std::string& name) { return engine::FileUtils::getInstance().getWritablePath() + name; }
    static std::pair<int, int> pngSize(const std::string& path) {
        int w = 0, h = 0;
        // An unreadable file gives -1 by -1, a size no picture has, so the comparison in the test
        // fails and shows it.
        if (!engine::readPngSize(path, w, h)) return {-1, -1};
        return {w, h};
    }
    // The framed shot up to its dialog: shutter at the viewfinder's centre.
    void shoot(CameraLayer* c) {
        auto* frame = viewfinder(c);
        // A failed assertion here ends this helper but not the test that called it.
        ASSERT_NE(frame, nullptr);
        // The position is read at the moment of the shot, so the tap still hits the shutter after
        // the viewfinder was dragged elsewhere.
        tap(frame->getPosition());
        // The dialog comes up some time after the tap. Callers look up its buttons right after
        // this helper, so the wait belongs here.
        seconds(1);
    }
    // Looks the dialog up again on every call, since closing removes it and the next shot brings
    // another one.
    engine::MenuItem* dialogButton(CameraLayer* c, int menu, int item) {
        return button(c->getChildByTag(CameraLayer::kDialog), menu, item);
    }
    // [title, message] of the error popups over camera mode, oldest first;
    // each is closed with its OK button.
    static std::vector<std::string> popups(CameraLayer* c) {
        std::vector<std::string> texts;
        // The popups are gathered before any is closed, because closing one may change the child
        // list while the loop is still walking it. As they are closed here, the next call reports
        // just the popups that came up since.
        std::vector<ErrorLayer*> shown;
        for (const auto& child : c->getChildren())
            if (auto* popup = dynamic_cast<ErrorLayer*>(child.get())) shown.push_back(popup);
        for (auto* popup : shown) {
            for (const auto& l : popup->getChildren())
                if (auto* label = dynamic_cast<engine::Label*>(l.get())) texts.push_back(label->getString());
            popup->closePopup(nullptr);
        }
        return texts;
    }

    std::shared_ptr<Device> device;
};

// Each path is traced from the centre (160, 284). The ring drag starts 60 points left and 60 below
// it, outside the inner 45 but inside the half width of 75. Going to (70, 184) is 30 across and 40
// down, 50 points in all, so the scale becomes 1 + 50 * 0.01 = 1.5. The sideways path goes outward
// on one axis and inward on the other.
TEST_F(CameraTest, ViewfinderMovesFromItsMiddleResizesFromItsRingAndIgnoresTouchesOutside) {
    struct Case {
        const char* what;
        std::vector<engine::Vec2> path;
        // The centre of the viewfinder after the release. At scale 1 a flush edge leaves it 75
        // points inside the screen: x = 75 on the left, y = 568 - 75 = 493 at the top.
        engine::Vec2 at;
        float scale;
    };
    // The viewfinder starts at (160, 284), 150 points wide; its inner 60 %
    // reaches 45 points from the centre.
    const std::vector<Case> cases{
        {"inner drag moves", {{170, 290}, {190, 300}, {190, 300}}, {180, 294}, 1},
        {"ring drag outward grows by 0.01 a point", {{100, 224}, {70, 184}, {70, 184}}, {160, 284}, 1.5f},
        {"ring drag outward stops at 2", {{100, 224}, {40, 144}, {-20, 64}, {-20, 64}}, {160, 284}, 2},
        {"ring drag inward never shrinks below 1", {{100, 224}, {130, 264}, {130, 264}}, {160, 284}, 1},
        {"ring drag sideways leaves the scale", {{100, 224}, {70, 264}, {70, 264}}, {160, 284}, 1},
        {"outside does nothing", {{20, 100}, {60, 140}, {60, 140}}, {160, 284}, 1},
        {"released over the left edge comes back flush", {{170, 290}, {30, 290}, {30, 290}}, {75, 284}, 1},
        {"released over the top edge comes back flush", {{170, 290}, {170, 560}, {170, 560}}, {160, 493}, 1},
    };
    // Every case enters camera mode and leaves it at the end, so no position or scale carries over
    // from the case before.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CameraLayer* camera = openCamera();
        ASSERT_NE(camera, nullptr);
        drag(c.path);
        auto* frame = viewfinder(camera);
        ASSERT_NE(frame, nullptr);
        EXPECT_NEAR(frame->getPositionX(), c.at.x, 0.01);
        EXPECT_NEAR(frame->getPositionY(), c.at.y, 0.01);
        EXPECT_NEAR(frame->getScale(), c.scale, 0.001);
        press(button(yard_->getChildByTag(GameLayer::kCameraContainer), GameLayer::kCameraMenu, GameLayer::kMenuBackToYard));
    }
}

TEST_F(CameraTest, FramedShotWritesTheCaptureAndYesSavesTheFramedSquareToTheAlbum) {
    CameraLayer* camera = openCamera();
    ASSERT_NE(camera, nullptr);
    // Grow the viewfinder to 1.5 (a 50-point diagonal outward) and shoot.
    drag({{100, 224}, {70, 184}, {70, 184}});
    shoot(camera);
    EXPECT_EQ(viewfinder(camera), nullptr);
    // The capture is the whole screen of 320 by 568 points at 2 pixels a point. The square is cut
    // out later, when "yes" is pressed.
    EXPECT_EQ(pngSize(file("lanternken.png")), std::make_pair(640, 1136));
    ASSERT_NE(camera->getChildByTag(CameraLayer::kPreview), nullptr);
    ASSERT_NE(camera->getChildByTag(CameraLayer::kDialog), nullptr);
    // The crop follows the grown viewfinder: 150 * 1.5 = 225 points wide, so its corner lies 112.5
    // points left of and below the centre. It must outlast the viewfinder, which is already gone
    // here.
    const engine::Rect crop = camera->cropRect();
    EXPECT_NEAR(crop.origin.x, 160 - 112.5, 0.01);
    EXPECT_NEAR(crop.origin.y, 284 - 112.5, 0.01);
    EXPECT_NEAR(crop.size.width, 225, 0.01);
    EXPECT_EQ(text(camera->getChildByTag(CameraLayer::kDialog), CameraLayer::kMessage), "要保存到相册吗？");

    // The mode buttons ignore taps while the dialog is up.
    tap({92, 518});
    // The tap landed on the button of the screen mode, which would otherwise change the mode and
    // send a picture to the gallery.
    EXPECT_EQ(camera->mode(), 0);
    EXPECT_TRUE(device->gallery.empty());

    auto* yes = dialogButton(camera, CameraLayer::kYesNoMenu, CameraLayer::kYes);
    press(yes);
    press(yes);  // a second tap must not store the picture twice
    // The 225 points of the crop at 2 pixels a point make 450 pixels a side. The file is numbered
    // after the album row it belongs to.
    EXPECT_EQ(pngSize(file("1.png")), std::make_pair(450, 450));
    EXPECT_EQ(Util::pictureCount(), 1);
    const Util::Row row = Util::pictureRow(1);
    EXPECT_EQ(row[1], "1.png");
    // The row keeps the scale of the viewfinder next to the file name, stored as text and so
    // compared with a small tolerance.
    EXPECT_NEAR(std::atof(row[2].c_str()), 1.5, 1e-6);
    EXPECT_EQ(camera->albumPicturePath(), file("1.png"));
    auto* dialog = camera->getChildByTag(CameraLayer::kDialog);
    EXPECT_EQ(text(dialog, CameraLayer::kMessage), "已保存到相册！");
    // The dialog stays up with a new message and the question's buttons hidden; sharing, export
    // and closing go on from the same node.
    EXPECT_FALSE(dialog->getChildByTag(CameraLayer::kYesNoMenu)->isVisible());

    // Sharing and export hand over the saved picture.
    press(dialogButton(camera, CameraLayer::kShareMenu, 30022));
    press(dialogButton(camera, CameraLayer::kShareMenu, 30024));
    press(dialogButton(camera, CameraLayer::kShareMenu, CameraLayer::kExport));
    // Three presses give two shares, because the export button goes to the gallery and a message
    // box instead. The text depends on the network: one gets three tags and a line break, the
    // other a single tag.
    ASSERT_EQ(device->shares.size(), 2u);
    EXPECT_EQ(device->shares[0].text, "#Quillbrook #猫咪 #cat\n");
    EXPECT_EQ(device->shares[0].network, "twitter");
    EXPECT_EQ(device->shares[1].text, "#Quillbrook");
    EXPECT_EQ(device->shares[1].network, "Instagram");
    EXPECT_EQ(device->shares[1].path, file("1.png"));
    EXPECT_EQ(device->gallery, std::vector<std::string>{file("1.png")});
    EXPECT_EQ(device->boxes, std::vector<std::string>{"保存照片|照片已保存到本机的图片库。"});

    // Closing goes back to aiming with a fresh viewfinder.
    press(dialogButton(camera, CameraLayer::kCloseMenu, CameraLayer::kNoOrClose));
    EXPECT_EQ(camera->getChildByTag(CameraLayer::kDialog), nullptr);
    ASSERT_NE(viewfinder(camera), nullptr);
    EXPECT_FLOAT_EQ(viewfinder(camera)->getScale(), 1);
    // The path belongs to the picture on show. It is emptied on closing, so a later shot cannot
    // share the previous file.
    EXPECT_TRUE(camera->albumPicturePath().empty());
}

TEST_F(CameraTest, NoDiscardsTheShotAndMovingOffTheShutterTakesNone) {
    CameraLayer* camera = openCamera();
    ASSERT_NE(camera, nullptr);
    shoot(camera);
    // The same item number means "no" under the yes/no menu and "close" under the close menu; the
    // menu passed beside it decides which button is pressed.
    press(dialogButton(camera, CameraLayer::kYesNoMenu, CameraLayer::kNoOrClose));
    EXPECT_EQ(camera->getChildByTag(CameraLayer::kPreview), nullptr);
    EXPECT_NE(viewfinder(camera), nullptr);
    EXPECT_EQ(Util::pictureCount(), 0);

    // Press on the shutter, slide a little and hold past the press animation.
    auto* d = engine::Director::getInstance();
    // Sent by hand instead of through drag(), because the finger has to rest for a second between
    // the move and the release.
    d->injectTouchBegan(1, {160, 284});
    stepFrames(1);
    // Five points of movement are enough to turn the press into a drag of the viewfinder, so
    // holding on must not fire the shutter.
    d->injectTouchMoved(1, {165, 284});
    seconds(1);
    EXPECT_NE(viewfinder(camera), nullptr);
    EXPECT_EQ(camera->getChildByTag(CameraLayer::kDialog), nullptr);
    // Touch 1 is ended so that the gesture does not stay open past the test.
    d->injectTouchEnded(1, {165, 284});
    stepFrames(1);
}

// Camera mode has to use up the key itself. If the yard saw it as well, its modal question would
// come up on top of the return to the yard.
TEST_F(CameraTest, TheBackKeyLeavesTheCameraForTheYard) {
    ASSERT_NE(openCamera(), nullptr);
    engine::Director::getInstance()->injectKeyTap(engine::KeyCode::Back);
    stepFrames(1);
    EXPECT_EQ(yard_->getChildByTag(GameLayer::kCameraContainer), nullptr);
    EXPECT_EQ(yard_->getChildByTag(GameLayer::kModal), nullptr) << "no quit question";
    EXPECT_NE(yard_->getChildByTag(GameLayer::kMenuBar), nullptr) << "the menu bar is back";
}

TEST_F(CameraTest, ScreenAndYardModesGoStraightToTheGallery) {
    CameraLayer* camera = openCamera();
    ASSERT_NE(camera, nullptr);
    EXPECT_EQ(camera->getChildByTag(CameraLayer::kModeYard), nullptr);  // no extension yet

    tap({92, 518});
    tap({92, 518});  // a second tap while the first shot is on its way takes none
    seconds(1);
    EXPECT_EQ(device->gallery, std::vector<std::string>{file("lanternken.png")});
    EXPECT_EQ(device->boxes, std::vector<std::string>{"保存照片|照片已保存到本机的图片库。"});
    EXPECT_EQ(pngSize(file("lanternken.png")), std::make_pair(640, 1136));
    // Mode 0 is the framed shot. The other modes last for one picture, then aiming starts again
    // with the viewfinder shown.
    EXPECT_EQ(camera->mode(), 0);
    EXPECT_NE(viewfinder(camera), nullptr);
    // Pictures sent straight to the gallery get no album row.
    EXPECT_EQ(Util::pictureCount(), 0);

    // With facility 5 in place the button for the yard mode is offered. Camera mode is left and
    // entered again before looking for it.
    Util::updateFacility(5, true, false);
    press(button(yard_->getChildByTag(GameLayer::kCameraContainer), GameLayer::kCameraMenu, GameLayer::kMenuBackToYard));
    camera = openCamera();
    ASSERT_NE(camera, nullptr);
    ASSERT_NE(camera->getChildByTag(CameraLayer::kModeYard), nullptr);
    engine::Node* yardNode = yard_->yardNode();
    const engine::Vec2 before = yardNode->getPosition();
    tap({144, 518});
    seconds(1);
    // Both captures write to the same lanternken.png, so the gallery list now names one path twice
    // and its length tells the shots apart.
    ASSERT_EQ(device->gallery.size(), 2u);
    const engine::Size ys = yardNode->getContentSize();
    // This picture covers the whole yard and not just the visible part: its size comes from the
    // yard's content size, doubled to pixels and rounded.
    EXPECT_EQ(pngSize(file("lanternken.png")),
              std::make_pair(static_cast<int>(std::lround(ys.width * 2)), static_cast<int>(std::lround(ys.height * 2))));
    // Compared exactly, so a yard shifted for the capture has to be put back to the same
    // coordinates.
    EXPECT_EQ(yardNode->getPosition(), before);  // the yard stays where it was
}

TEST_F(CameraTest, TheAlbumHoldsSixHundredPicturesAndRefusesTheNext) {
    // Fills the album with rows alone; no x.png is written. The limit therefore has to count
    // database rows, not files.
    for (int i = 0; i < 599; ++i) Util::addPicture("x.png", 1);
    CameraLayer* camera = openCamera();
    ASSERT_NE(camera, nullptr);
    shoot(camera);
    press(dialogButton(camera, CameraLayer::kYesNoMenu, CameraLayer::kYes));  // the 600th still fits
    EXPECT_EQ(Util::pictureCount(), 600);
    EXPECT_TRUE(engine::FileUtils::getInstance().isFileExist(file("600.png")));
    press(dialogButton(camera, CameraLayer::kCloseMenu, CameraLayer::kNoOrClose));

    shoot(camera);
    press(dialogButton(camera, CameraLayer::kYesNoMenu, CameraLayer::kYes));
    auto* dialog = camera->getChildByTag(CameraLayer::kDialog);
    EXPECT_EQ(text(dialog, CameraLayer::kMessage), "相册已满（最多600张），\n请先删除一些照片。");
    // Unlike a failed save, a full album offers no second try: the question is withdrawn and
    // closing is the way on.
    EXPECT_FALSE(dialog->getChildByTag(CameraLayer::kYesNoMenu)->isVisible());
    EXPECT_EQ(Util::pictureCount(), 600);
    // Neither a row nor a file may appear, or the folder would collect pictures the album does not
    // list.
    EXPECT_FALSE(engine::FileUtils::getInstance().isFileExist(file("601.png")));
    press(dialogButton(camera, CameraLayer::kCloseMenu, CameraLayer::kNoOrClose));
    EXPECT_NE(viewfinder(camera), nullptr);
}

TEST_F(CameraTest, TheFirstSuccessfulSharePaysFiveGoldOnce) {
    keys::set(keys::goldCoin, 10);
    keys::flush();
    CameraLayer* camera = openCamera();
    ASSERT_NE(camera, nullptr);
    // A few frames with the flag still down show that opening camera mode pays nothing by itself.
    stepFrames(3);
    EXPECT_EQ(keys::get(keys::goldCoin), 10);
    keys::set(keys::isShareCompleted, true);  // what the platform reports after a share
    keys::flush();
    stepFrames(3);
    // 10 gold and the reward of 5 make 15. The flag is noticed while frames run, with no call from
    // the test.
    EXPECT_EQ(keys::get(keys::goldCoin), 15);
    EXPECT_NE(camera->getChildByTag(CameraLayer::kTutorial), nullptr);
    stepFrames(3);
    EXPECT_EQ(keys::get(keys::goldCoin), 15);

    // Camera mode opened again after the reward pays nothing more.
    press(button(yard_->getChildByTag(GameLayer::kCameraContainer), GameLayer::kCameraMenu, GameLayer::kMenuBackToYard));
    // This is a newly opened layer, so what was paid has to be remembered outside the layer that
    // paid it.
    ASSERT_NE(openCamera(), nullptr);
    stepFrames(3);
    EXPECT_EQ(keys::get(keys::goldCoin), 15);
}

// Payment and thanks are separate steps: the gold comes as soon as the share is reported, the page
// when the preview is closed. The gold must not depend on the page being seen.
TEST_F(CameraTest, TheShareRewardPageWaitsUntilThePictureIsClosed) {
    keys::set(keys::goldCoin, 10);
    keys::flush();
    CameraLayer* camera = openCamera();
    ASSERT_NE(camera, nullptr);
    shoot(camera);
    press(dialogButton(camera, CameraLayer::kYesNoMenu, CameraLayer::kYes));
    press(dialogButton(camera, CameraLayer::kShareMenu, 30021));
    keys::set(keys::isShareCompleted, true);  // the share went through
    keys::flush();
    stepFrames(3);
    EXPECT_EQ(keys::get(keys::goldCoin), 15) << "paid at once";
    EXPECT_EQ(camera->getChildByTag(CameraLayer::kTutorial), nullptr) << "the page would cover the picture";
    EXPECT_NE(camera->getChildByTag(CameraLayer::kPreview), nullptr);

    press(dialogButton(camera, CameraLayer::kCloseMenu, CameraLayer::kNoOrClose));
    EXPECT_NE(camera->getChildByTag(CameraLayer::kTutorial), nullptr) << "the thanks follow the picture";
    // With the page gone and the flag still up, more frames and another shot must bring neither
    // gold nor a second page.
    camera->removeChildByTag(CameraLayer::kTutorial);
    stepFrames(3);
    EXPECT_EQ(keys::get(keys::goldCoin), 15);
    shoot(camera);
    press(dialogButton(camera, CameraLayer::kYesNoMenu, CameraLayer::kNoOrClose));
    EXPECT_EQ(camera->getChildByTag(CameraLayer::kTutorial), nullptr) << "shown once";
}

TEST_F(CameraTest, TutorialPagesFollowTheFirstAlbumPicture) {
    keys::set(keys::isCameraTutorial, false);
    keys::flush();
    CameraLayer* camera = openCamera();
    ASSERT_NE(camera, nullptr);
    // Reads the page number from the tag of its next button, kNextBase plus the step. The result
    // is 0 when no page is up and -1 when a page has no button for steps 30 to 40, so a missing
    // page and an unexpected one differ.
    auto step = [&] {
        auto* page = camera->getChildByTag(CameraLayer::kTutorial);
        if (!page) return 0;
        for (int s = 30; s <= 40; ++s)
            if (button(page, TutorialLayer::kNextMenu, TutorialLayer::kNextBase + s)) return s;
        return -1;
    };
    EXPECT_EQ(step(), 33);
    // The page is removed directly because it would take the touch meant for the shutter.
    camera->removeChildByTag(CameraLayer::kTutorial);
    shoot(camera);
    EXPECT_EQ(step(), 34);
    camera->removeChildByTag(CameraLayer::kTutorial);
    press(dialogButton(camera, CameraLayer::kYesNoMenu, CameraLayer::kYes));
    EXPECT_EQ(step(), 35);
    // The tutorial counts as done as soon as page 35 is up, not when it is dismissed.
    EXPECT_TRUE(keys::get(keys::isCameraTutorial));
    camera->removeChildByTag(CameraLayer::kTutorial);
    press(dialogButton(camera, CameraLayer::kCloseMenu, CameraLayer::kNoOrClose));
    EXPECT_EQ(step(), 0);  // done: no more pages
}

TEST_F(CameraTest, APictureThatCannotBeStoredSaysSoAndLeavesNothingBehind) {
    const std::vector<std::string> notSaved = {"无法保存", "照片无法保存。\n请确认存储空间是否充足。"};
    CameraLayer* camera = openCamera();
    ASSERT_NE(camera, nullptr);
    shoot(camera);
    // The dialog and its button are looked up once and used for all three attempts, so a failed
    // save must leave this same dialog standing.
    auto* dialog = camera->getChildByTag(CameraLayer::kDialog);
    auto* yes = dialogButton(camera, CameraLayer::kYesNoMenu, CameraLayer::kYes);

    // The album file cannot be written (a directory holds its name).
    std::filesystem::create_directory(file("1.png"));
    press(yes);
    EXPECT_EQ(popups(camera), notSaved);
    EXPECT_EQ(Util::pictureCount(), 0);
    EXPECT_TRUE(dialog->getChildByTag(CameraLayer::kYesNoMenu)->isVisible()) << "yes can be tried again";
    // The directory goes away so that the next failure can come from the database alone.
    std::filesystem::remove(file("1.png"));

    // The file is written but the database refuses its row: the file goes again.
    Util::createTable("CREATE TRIGGER refuse BEFORE INSERT ON img_list BEGIN SELECT RAISE(ABORT, 'full'); END;");
    // The trigger makes SQLite abort the insert after 1.png was already written, which tests the
    // clean-up of the file. createTable serves here simply to run a statement.
    press(yes);
    EXPECT_EQ(popups(camera), notSaved);
    EXPECT_EQ(Util::pictureCount(), 0);
    EXPECT_FALSE(engine::FileUtils::getInstance().isFileExist(file("1.png")));
    EXPECT_TRUE(camera->albumPicturePath().empty());
    // The question is unchanged after two failures, so the owner can still answer yes or no.
    EXPECT_EQ(text(dialog, CameraLayer::kMessage), "要保存到相册吗？");

    // Once there is room, the same "yes" saves it.
    Util::createTable("DROP TRIGGER refuse;");
    press(yes);
    EXPECT_EQ(popups(camera), std::vector<std::string>{});
    EXPECT_EQ(Util::pictureRow(1)[1], "1.png");
    EXPECT_EQ(text(dialog, CameraLayer::kMessage), "已保存到相册！");

    // The gallery refuses the export, and the screen shot of mode 1.
    device->refuse = true;
    // The album copy exists by now; this failure concerns the export alone and shows the same
    // popup as a failed save.
    press(dialogButton(camera, CameraLayer::kShareMenu, CameraLayer::kExport));
    EXPECT_EQ(popups(camera), notSaved);
    press(dialogButton(camera, CameraLayer::kCloseMenu, CameraLayer::kNoOrClose));
    tap({92, 518});
    seconds(1);
    // The screen shot has no dialog to return to, so its failure is reported over the aiming
    // screen.
    EXPECT_EQ(popups(camera), notSaved);
    EXPECT_TRUE(device->boxes.empty()) << "no success message";
    EXPECT_NE(viewfinder(camera), nullptr) << "back to aiming";
}

} // namespace
