#pragma once
// Camera mode over the yard: a viewfinder the player moves and resizes, three
// capture modes (the framed square into the album, the whole screen or the
// whole yard into the device gallery), sharing of the saved picture, the
// camera tutorial pages and the one-time reward for the first share.
#include <string>

#include "engine/Node.h"

namespace engine {
class Ref;
class Touch;
} // namespace engine

class CameraLayer : public engine::LayerColor {
public:
    // Node tags.
    static constexpr int kModeFramed = 30100;
    static constexpr int kModeScreen = 30101;
    static constexpr int kModeYard = 30102;
    static constexpr int kViewfinder = 30001;
    static constexpr int kShutter = 30002;
    static constexpr int kPreview = 30003;
    static constexpr int kDialog = 30004;
    static constexpr int kMessage = 30005;
    static constexpr int kYesNoMenu = 30006;
    static constexpr int kCloseMenu = 30007;
    static constexpr int kYes = 30010;
    static constexpr int kNoOrClose = 30011;
    static constexpr int kShareMenu = 30020;
    static constexpr int kShareFirst = 30021;  // 30021 … 30024 share, 30025 export
    static constexpr int kExport = 30025;
    static constexpr int kTutorial = 11000;

    // The yard capture written at every shot.
    static constexpr const char* kCaptureFile = "lanternken.png";
    // The message box after a picture went to the device's own picture library.
    static constexpr const char* kGalleryTitle = "保存照片";
    static constexpr const char* kGalleryMessage = "照片已保存到本机的图片库。";
    // The album holds this many pictures; the next one is refused.
    static constexpr int kAlbumLimit = 600;

    // captureNode: what mode 2 draws (the yard node).
    static CameraLayer* create(engine::Node* captureNode);
    const char* className() const override { return "CameraLayer"; }

    void buildCamera();
    void pushShutter();
    void takePicture(float delay);
    void pushSaveToAlbumBtn(engine::Ref* sender);
    void pushShareBtn(engine::Ref* sender);
    void pushSaveBtn(engine::Ref* sender);
    void pushCloseBtn(engine::Ref* sender);
    void update(float dt) override;

    bool onTouchBegan(engine::Touch* touch);
    void onTouchMoved(engine::Touch* touch);
    void onTouchEnded(engine::Touch* touch);

    // Share text and network code of a share button.
    static std::string shareMessage(int buttonTag);
    static int shareNetwork(int buttonTag);

    int mode() const { return mode_; }
    const std::string& albumPicturePath() const { return albumPicturePath_; }
    // Crop of the capture (points, origin top left) for the framed shot.
    engine::Rect cropRect() const;

protected:
    bool init(engine::Node* captureNode);
    void setModeImages(int selected);
    void showTutorial(int step);
    bool tutorialRunning() const;
    void viewPreview(const std::string& capturePath);
    void viewSaved(const std::string& path);
    // The gallery copy of a picture file, and the popup when a picture
    // could not be written or copied.
    void exportToGallery(const std::string& path);
    void showPictureNotSaved();
    engine::Node* dialog() const { return getChildByTag(kDialog); }

    engine::RefPtr<engine::Node> captureNode_;
    int mode_ = 0;
    bool extension_ = false;
    bool tallScreen_ = false;
    engine::Vec2 shotPosition_;
    engine::Size shotSize_{150, 150};
    float shotScale_ = 1;
    float frameScale_ = 1;
    bool onFrame_ = false;
    bool resizing_ = false;
    bool moved_ = false;
    engine::Vec2 grabOffset_;
    engine::Vec2 lastTouch_;
    std::string albumFileName_;
    std::string albumPicturePath_;
    // A shot is on its way (shutter pressed, file not written yet), and an
    // album picture is being written: further presses are ignored meanwhile.
    bool capturing_ = false;
    bool savingAlbum_ = false;
    // The first-share reward could not be saved: when to try again.
    bool rewardFailed_ = false;
    float rewardRetryIn_ = 0;
    // The reward is paid; its thank-you page waits until the saved picture
    // is closed, so that it does not cover the picture.
    bool thanksDue_ = false;
};
