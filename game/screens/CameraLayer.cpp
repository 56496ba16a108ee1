/*
 * Runs camera mode: aiming with a viewfinder, taking the shot, and then either asking whether to
 * keep it in the album or sending it straight to the device gallery. buildCamera sets up the
 * aiming state, and the paths that end a shot lead back to it. From there pushShutter removes the
 * viewfinder and takePicture writes the capture file; mode 0 continues through viewPreview,
 * pushSaveToAlbumBtn and viewSaved, while modes 1 and 2 export at once. capturing_ and
 * savingAlbum_ keep a step from starting twice. Apart from this, update waits for the first share
 * and pays its reward.
 */
#include "screens/CameraLayer.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "boot/ErrorLayer.h"
#include "boot/TutorialLayer.h"
#include "data/Keys.h"
#include "data/Util.h"
#include "data/Wallet.h"
#include "engine/Action.h"
#include "engine/Director.h"
#include "engine/Event.h"
#include "engine/FileUtils.h"
#include "engine/Label.h"
#include "engine/Menu.h"
#include "engine/MessageBox.h"
#include "engine/RenderTexture.h"
#include "engine/Sprite.h"
#include "engine/Texture.h"
#include "platform/AppPlatform.h"
#include "ui/BackKey.h"
#include "ui/Capture.h"
#include "ui/Ui.h"

namespace {

constexpr float kFrameHalf = 75;  // half the viewfinder's side at scale 1
constexpr engine::Color3B kTextColour{60, 60, 60};

// A node's position is given in its parent's coordinates, so the parent does the conversion.
// Touches are compared in world coordinates.
engine::Vec2 worldOf(const engine::Node* node) {
    const engine::Node* parent = node->getParent();
    return parent ? parent->convertToWorldSpace(node->getPosition()) : node->getPosition();
}

// p inside the rectangle of size w × h around c.
bool inside(const engine::Vec2& p, const engine::Vec2& c, float w, float h) {
    return std::fabs(p.x - c.x) <= w / 2 && std::fabs(p.y - c.y) <= h / 2;
}

// A node's own rectangle (content size, unscaled) around its world position.
bool hit(const engine::Node* node, const engine::Vec2& p) {
    if (!node) return false;
    const engine::Size s = node->getContentSize();
    return inside(p, worldOf(node), s.width, s.height);
}

// Gives -1, 0 or 1; the resize code compares directions with it.
int sign(float v) { return (v > 0) - (v < 0); }

engine::Menu* menuOf(const std::vector<engine::MenuItem*>& items) {
    std::vector<engine::MenuItem*> present;
    for (auto* item : items)
        if (item) present.push_back(item);
    return engine::Menu::createWithArray(present);
}

std::string writable() { return engine::FileUtils::getInstance().getWritablePath(); }

// A colour channel uniform in [0, 1), as a byte.
std::uint8_t randomChannel() { return static_cast<std::uint8_t>(Util::randomBelow(256)); }

} // namespace

CameraLayer* CameraLayer::create(engine::Node* captureNode) {
    auto* layer = new CameraLayer();
    if (!layer->init(captureNode)) {
        delete layer;
        return nullptr;
    }
    layer->autorelease();
    return layer;
}

bool CameraLayer::init(engine::Node* captureNode) {
    // Kept for mode 2, which captures this node alone; takePicture falls back to the whole screen
    // when it is null.
    captureNode_ = captureNode;
    const engine::Size vs = ui::visibleSize();
    tallScreen_ = vs.height == 568;
    setColor({200, 120, 120});
    setOpacity(0);
    setContentSize(vs);

    auto* listener = engine::EventListenerTouchOneByOne::create();
    // Touches are not swallowed, so listeners behind this layer can receive them too.
    listener->setSwallowTouches(false);
    listener->onTouchBegan = [this](engine::Touch* t, engine::Event*) { return onTouchBegan(t); };
    listener->onTouchMoved = [this](engine::Touch* t, engine::Event*) { onTouchMoved(t); };
    listener->onTouchEnded = [this](engine::Touch* t, engine::Event*) { onTouchEnded(t); };
    // A cancelled touch ends like a normal one, so that the viewfinder is brought back on screen
    // and the drag flags are cleared.
    listener->onTouchCancelled = [this](engine::Touch* t, engine::Event*) { onTouchEnded(t); };
    engine::Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, this);

    buildCamera();
    // The first successful share pays once per installation: "isSnsSuccess"
    // raised means paid. A share from the album raises it too and pays
    // nothing there, so after one camera mode never pays either; saved games
    // rely on the flag meaning this.
    if (!keys::get(keys::isShareCompleted)) scheduleUpdate();
    return true;
}

// True from step 17 on until the first picture has been stored; viewSaved sets the flag that ends
// it.
bool CameraLayer::tutorialRunning() const {
    return !keys::get(keys::isCameraTutorial) && keys::get(keys::step_no) > 16;
}

// Replaces whatever tutorial is showing, so at most one is on the layer. kTutorial serves as both
// drawing order and tag.
void CameraLayer::showTutorial(int step) {
    removeChildByTag(kTutorial);
    auto* tutorial = TutorialLayer::create();
    if (!tutorial) return;
    addChild(tutorial, kTutorial, kTutorial);
    tutorial->showStep(step);
}

// Marks one of the mode buttons and changes nothing else: mode_ is set by the callers. With
// selected = 1 the images are camera08_1, camera09_2 and camera10_1. The third button may be
// absent and is then skipped.
void CameraLayer::setModeImages(int selected) {
    for (int i = 0; i < 3; ++i) {
        auto* button = getChildByTag<engine::Sprite>(kModeFramed + i);
        if (!button) continue;
        char name[32];
        std::snprintf(name, sizeof name, "camera%02d_%d.png", 8 + i, i == selected ? 2 : 1);
        button->setSpriteFrame(name);
    }
}

// Puts the layer into its aiming state, whatever came before. It runs at the start, after "no" in
// the preview and through pushCloseBtn, so each step has to cope with nodes that are already there
// or already gone.
void CameraLayer::buildCamera() {
    if (tutorialRunning()) showTutorial(33);
    // Thanks that update held back while a dialog was open. They come after the step above, so
    // when both apply, 36 replaces 33.
    if (thanksDue_) {
        thanksDue_ = false;
        showTutorial(36);
    }
    removeChildByTag(kPreview);
    removeChildByTag(kDialog);
    capturing_ = false;

    // Worked out anew each time, so a facility that has changed in the meantime counts at the next
    // return to aiming. The third mode needs row 5 of the catalogue with a value other than 0 in
    // field 6.
    extension_ = false;
    for (const Util::Row& row : Util::catalogueFacilities())
        if (row.size() > 6 && std::atoi(row[0].c_str()) == 5 && std::atoi(row[6].c_str()) != 0) extension_ = true;

    const engine::Size size = getContentSize();
    const int count = extension_ ? 3 : 2;
    for (int i = 0; i < count; ++i) {
        // Buttons from an earlier call are kept; only those still lacking are added, such as the
        // third one once extension_ has become true.
        if (getChildByTag(kModeFramed + i)) continue;
        char name[32];
        std::snprintf(name, sizeof name, "camera%02d_1.png", 8 + i);
        if (auto* button = ui::sprite(name)) {
            button->setPosition(40 + 52 * i, size.height - 50);
            addChild(button, 1, kModeFramed + i);
        }
    }
    // Matches mode_, which is 0 here: the preview with its "no" opens in mode 0 alone, and
    // pushCloseBtn resets it.
    setModeImages(0);

    // One viewfinder at a time, back at the centre at its base size.
    removeChildByTag(kViewfinder);
    // Has to go back with the new sprite, since the next resize continues from this value and not
    // from the sprite's own scale.
    frameScale_ = 1;
    if (auto* frame = ui::sprite("camera01.png")) {
        frame->setPosition(size.width / 2, size.height / 2);
        addChild(frame, 1000, kViewfinder);
        // The shutter is a child of the viewfinder and so moves and grows with it.
        if (auto* shutter = ui::sprite("camera02.png")) {
            const engine::Size fs = frame->getContentSize();
            shutter->setPosition(fs.width / 2, fs.height / 2);
            frame->addChild(shutter, 1, kShutter);
        }
    }
}

bool CameraLayer::onTouchBegan(engine::Touch* touch) {
    const engine::Vec2 p = touch->getLocation();
    // Must come before the mode buttons are tested, because pushShutter refuses to shoot while
    // moved_ is set.
    moved_ = false;
    if (hit(getChildByTag(kModeFramed), p)) {
        // While a dialog is open or a shot is under way the modes are locked; takePicture reads
        // mode_ when the capture is done and must find the mode the shot began with.
        if (dialog() || capturing_) return true;
        mode_ = 0;
        setModeImages(0);
    } else if (hit(getChildByTag(kModeScreen), p)) {
        if (dialog() || capturing_) return true;
        mode_ = 1;
        setModeImages(1);
        // Modes 1 and 2 shoot as soon as they are tapped; mode 0 waits for the shutter. The shot
        // removes the viewfinder, so this touch goes no further than the frame test below.
        pushShutter();
    } else if (extension_ && hit(getChildByTag(kModeYard), p)) {
        if (dialog() || capturing_) return true;
        mode_ = 2;
        setModeImages(2);
        pushShutter();
    }

    auto* frame = getChildByTag(kViewfinder);
    if (!frame) return true;
    const engine::Vec2 c = worldOf(frame);
    const float s = frame->getScale();
    const engine::Size fs = frame->getContentSize();
    // From the finger to the centre of the viewfinder. Added to the finger's position it keeps the
    // grabbed point under the finger: centre 160 and finger 150 give 10, so at finger 170 the
    // centre is at 180. Its signs also tell the resize code which quarter was grabbed.
    grabOffset_ = c - p;
    if (inside(p, c, s * fs.width, s * fs.height)) {
        onFrame_ = true;
        resizing_ = true;
        lastTouch_ = p;
        // The inner 60 % moves the viewfinder, the outer ring resizes it.
        if (inside(p, c, 0.6f * s * fs.width, 0.6f * s * fs.height)) resizing_ = false;
    }
    auto* shutter = frame->getChildByTag(kShutter);
    if (hit(shutter, p)) {
        // A second tap restarts the animation instead of queuing another shot. The shot follows
        // after 0.1 + 0.1 + 0.2 = 0.4 seconds, and pushShutter drops it if the finger is dragging
        // at that moment.
        shutter->stopAllActions();
        shutter->setScale(1.1f);
        shutter->runAction(engine::Sequence::create(engine::DelayTime::create(0.1f), engine::ScaleTo::create(0.1f, 1),
                                                    engine::DelayTime::create(0.2f),
                                                    engine::CallFunc::create([this] { pushShutter(); })));
    }
    return true;
}

void CameraLayer::onTouchMoved(engine::Touch* touch) {
    const engine::Vec2 p = touch->getLocation();
    moved_ = true;
    auto* frame = getChildByTag(kViewfinder);
    if (!onFrame_ || !frame) return;
    if (!resizing_) {
        frame->setPosition(p + grabOffset_);
        return;
    }
    const float dx = p.x - lastTouch_.x, dy = p.y - lastTouch_.y;
    const float d = std::sqrt(dx * dx + dy * dy);
    // These signs point from the grabbed spot towards the centre. Grabbed at the top right both
    // are -1, so a finger moving right and up grows the viewfinder.
    const int gx = sign(grabOffset_.x), gy = sign(grabOffset_.y);
    // A grab exactly on a centre line has no outward direction on one axis and resizes nothing.
    // Elsewhere the scale changes by 0.01 for each point travelled, within 1 to 2: a step of 18
    // across and 24 up is 30 points long and takes scale 1 to 1.3.
    if (gx != 0 && gy != 0) {
        // Away from the centre on both axes grows, toward it on both shrinks.
        if (sign(dx) == -gx && sign(dy) == -gy) frameScale_ = std::min(2.0f, frameScale_ + 0.01f * d);
        else if (sign(dx) == gx && sign(dy) == gy) frameScale_ = std::max(1.0f, frameScale_ - 0.01f * d);
    }
    frame->setScale(frameScale_);
    // Moved along with each event, so that d is the latest step and not the whole way since the
    // touch began.
    lastTouch_ = p;
}

void CameraLayer::onTouchEnded(engine::Touch*) {
    auto* frame = getChildByTag(kViewfinder);
    if (onFrame_ && frame) {
        // Half the side as drawn. The viewfinder may leave the screen during a drag and is pushed
        // back when the finger lifts: at scale 2 this is 150, so on a screen 320 wide the centre
        // ends up between 150 and 170.
        const float k = kFrameHalf * frame->getScale();
        const engine::Size vs = ui::visibleSize();
        engine::Vec2 at = frame->getPosition();
        if (at.x - k < 0) at.x = k;
        else if (at.x + k > vs.width) at.x = vs.width - k;
        if (at.y - k < 0) at.y = k;
        else if (at.y + k > vs.height) at.y = vs.height - k;
        frame->setPosition(at);
    }
    onFrame_ = false;
    resizing_ = false;
    moved_ = false;
    lastTouch_ = {};
}

void CameraLayer::pushShutter() {
    if (moved_) return;
    // One shot at a time: a second tap while the first is being taken would
    // store the same picture twice.
    if (capturing_) return;
    // Lowered again when the capture finishes or is refused, and by buildCamera.
    capturing_ = true;
    if (auto* frame = getChildByTag(kViewfinder)) {
        // cropRect needs these later, when the viewfinder is gone and perhaps replaced by a new
        // one. It is removed so that it does not appear in the picture.
        shotPosition_ = frame->getPosition();
        shotSize_ = frame->getContentSize();
        shotScale_ = frame->getScale();
        frame->removeFromParent();
    }
    // The flash starts hidden, and its three actions show it, play the sound and remove it. It
    // takes itself away well before the picture is taken.
    auto* flash = engine::LayerColor::create({255, 255, 255, 150}, 320, 640);
    flash->setPosition(0, 0);
    flash->setVisible(false);
    addChild(flash, 100);
    flash->runAction(engine::Sequence::create(engine::Show::create(),
                                              engine::CallFunc::create([] { ui::playSound("camera-shutter.mp3"); }),
                                              engine::RemoveSelf::create()));
    // The wait gives the screen time to be drawn without viewfinder and flash. The key names this
    // one timer.
    scheduleOnce([this](float) { takePicture(0.3f); }, 0.3f, "saveScreenShot");
}

// Turns the viewfinder of the last shot into a rectangle of the captured picture. The preview and
// the stored file both use it, so they show the same part.
engine::Rect CameraLayer::cropRect() const {
    const float hv = ui::visibleSize().height;
    const float s = shotScale_;
    // Node positions are centres with y upwards, texture rectangles start at the top left with y
    // downwards. Centre (160, 300), side 150, scale 1.5 and height 480 give x = 160 - 37.5 - 75 =
    // 47.5, y = 180 - 37.5 - 75 = 67.5 and sides of 225. kFrameHalf must stay half the sprite's
    // side, or the cut drifts off centre at scales above 1.
    return {shotPosition_.x - (s - 1) * kFrameHalf - shotSize_.width / 2,
            (hv - shotPosition_.y) - (s - 1) * kFrameHalf - shotSize_.height / 2, s * shotSize_.width,
            s * shotSize_.height};
}

void CameraLayer::takePicture(float) {
    const std::string path = writable() + kCaptureFile;
    // The callback may come after the player has left camera mode. It holds this token weakly and
    // checks it before touching any member.
    std::weak_ptr<const void> alive = lifeToken();
    auto done = [this, alive, path](bool ok) {
        if (alive.expired()) return;
        // Each shot is written to the same path, so a texture cached from the shot before would
        // otherwise appear in the preview.
        engine::Director::getInstance()->getTextureCache()->removeTextureForKey(path);
        capturing_ = false;
        if (!ok) {  // nothing was written: back to aiming
            showPictureNotSaved();
            pushCloseBtn(nullptr);
            return;
        }
        if (mode_ == 0) {
            viewPreview(path);
            return;
        }
        // Modes 1 and 2 ask nothing: the whole capture goes to the gallery, uncropped, and the
        // layer returns to aiming.
        exportToGallery(path);
        pushCloseBtn(nullptr);
    };
    const engine::Color4B clear{randomChannel(), randomChannel(), randomChannel(), randomChannel()};
    const bool taken = mode_ == 2 && captureNode_
                           ? ui::captureNode(captureNode_.get(), path, clear, done)
                           : ui::captureScreen(engine::Director::getInstance()->getRunningScene(), path, clear, done);
    // A capture that was refused outright is handled like a failed write: the lock is released,
    // the player is told and the viewfinder comes back.
    if (!taken && !alive.expired()) {
        capturing_ = false;
        showPictureNotSaved();
        pushCloseBtn(nullptr);
    }
}

// Shows the cut-out part of the capture and asks whether to keep it. Nothing is in the album yet;
// "no" simply goes back to aiming through buildCamera, which removes the border and the panel by
// their tags.
void CameraLayer::viewPreview(const std::string& capturePath) {
    const engine::Size size = getContentSize();
    auto* border = ui::sprite("camera03.png");
    if (!border) return;
    const engine::Size bs = border->getContentSize();
    border->setPosition(size.width / 2, size.height / 2 + (tallScreen_ ? 70 : 110));
    addChild(border, 21, kPreview);
    if (auto* picture = engine::Sprite::create(capturePath)) {
        picture->setTextureRect(cropRect());
        // Undoes the viewfinder's scale, so the picture fills the border alike each time: at scale
        // 2 a cut of 300 points is drawn at 0.5, that is 150.
        picture->setScale(1 / shotScale_);
        picture->setPosition(bs.width / 2, bs.height / 2 + 10);
        border->addChild(picture);
    }
    if (tutorialRunning()) showTutorial(34);

    auto* panel = ui::sprite("camera04.png");
    if (!panel) return;
    const engine::Size ds = panel->getContentSize();
    panel->setPosition(size.width / 2, border->getPositionY() - bs.height / 2 - 80);
    addChild(panel, 22, kDialog);
    auto* message = engine::Label::createWithSystemFont("要保存到相册吗？", "Helvetica-Bold", 14);
    message->setColor(kTextColour);
    message->setPosition(ds.width / 2, ds.height / 2 + 20);
    panel->addChild(message, 0, kMessage);
    auto* no = ui::button("camera06.png", [this](engine::Ref*) { buildCamera(); }, kNoOrClose);
    if (auto* menu = menuOf({ui::button("camera05.png", [this](engine::Ref* s) { pushSaveToAlbumBtn(s); }, kYes), no})) {
        menu->alignItemsHorizontallyWithPadding(10);
        menu->setPosition(ds.width / 2, ds.height / 2 - 20);
        panel->addChild(menu, 0, kYesNoMenu);
    }
    ui::backPresses(panel, no);
}

// Stores the previewed picture under the next free number, or tells the player that the album is
// full. The file is written first, and viewSaved adds its row once the write has succeeded.
void CameraLayer::pushSaveToAlbumBtn(engine::Ref*) {
    if (savingAlbum_) return;  // the first press is still being written
    ui::playSound("button.mp3");
    auto* panel = dialog();
    if (!panel) return;
    // Once the dialog has moved on (saved, or the album is full) a late
    // second tap on "yes" must not store the picture again.
    auto* yesNo = panel->getChildByTag(kYesNoMenu);
    if (yesNo && !yesNo->isVisible()) return;
    const engine::Size ds = panel->getContentSize();
    auto* message = panel->getChildByTag<engine::Label>(kMessage);
    const int n = Util::nextPictureNo();
    const int count = Util::pictureCount();
    // A full album turns the question into a notice with a close button, and no file is written.
    if (count >= kAlbumLimit) {
        if (message) {
            message->setString("相册已满（最多" + std::to_string(kAlbumLimit) + "张），\n请先删除一些照片。");
            message->setPosition(ds.width / 2, ds.height / 2 + 20);
        }
        if (!panel->getChildByTag(kCloseMenu)) {
            auto* close = ui::button("camera07.png", [this](engine::Ref* s) { pushCloseBtn(s); }, kNoOrClose);
            if (auto* menu = menuOf({close})) {
                menu->setPosition(ds.width / 2, ds.height / 2 - 30);
                panel->addChild(menu, 0, kCloseMenu);
            }
            ui::backPresses(panel, close);
        }
        // Hidden rather than removed; the visibility test above reads this as a sign that the
        // question has been answered.
        if (yesNo) yesNo->setVisible(false);
        return;
    }

    char name[32];
    // The album accepts only names made of digits and ".png", so picture 12 has to be called
    // "12.png".
    std::snprintf(name, sizeof name, "%d.png", n);
    albumFileName_ = name;
    const std::string out = writable() + albumFileName_;
    const engine::Rect crop = cropRect();
    auto* picture = engine::Sprite::create(writable() + kCaptureFile);
    // The target is as large as the cut, rounded to whole points, so a picture taken at scale 2 is
    // stored with sides twice as long. viewSaved puts the scale into the row so that the album can
    // even this out.
    auto* target = engine::RenderTexture::create(static_cast<int>(std::lround(crop.size.width)),
                                                 static_cast<int>(std::lround(crop.size.height)));
    if (!picture || !target) {
        showPictureNotSaved();
        return;
    }
    picture->setTextureRect(crop);
    // The position is the sprite's centre; half the size on both axes makes the cut fill the
    // target exactly.
    picture->setPosition(crop.size.width / 2, crop.size.height / 2);
    std::weak_ptr<const void> alive = lifeToken();
    // Raised before the write starts, so that the callback or the refusal below is what lowers it,
    // however soon that comes.
    savingAlbum_ = true;
    // A picture that could not be stored leaves the question open: "yes"
    // tries again once there is room, "no" goes back to aiming.
    const bool taken = target->captureToFile(picture, out, [this, alive, out](bool ok) {
        if (alive.expired()) return;
        savingAlbum_ = false;
        if (ok) viewSaved(out);
        else showPictureNotSaved();
    });
    if (!taken) {
        savingAlbum_ = false;
        showPictureNotSaved();
    }
}

void CameraLayer::showPictureNotSaved() { ErrorLayer::show(this, ErrorLayer::kPictureNotSaved, 0); }

// Used for modes 1 and 2 and for the export button. An empty path is reported as a failure without
// asking the platform.
void CameraLayer::exportToGallery(const std::string& path) {
    if (!path.empty() && AppPlatform::saveToGallery(path)) engine::messageBox(kGalleryTitle, kGalleryMessage);
    else showPictureNotSaved();
}

// Runs after the file has been written: adds the album row, then turns the question panel into one
// for sharing, exporting and closing. If the row fails, the panel is left as it was, so "yes" can
// be pressed again.
void CameraLayer::viewSaved(const std::string& path) {
    auto* panel = dialog();
    if (!panel) {
        albumPicturePath_ = path;
        return;
    }
    // The album knows a picture only by its row: without it the file would
    // be a stray, so it goes again and the player hears why.
    if (!Util::addPicture(albumFileName_, shotScale_)) {
        engine::FileUtils::getInstance().removeFile(path);
        showPictureNotSaved();
        return;
    }
    albumPicturePath_ = path;
    if (tutorialRunning()) {
        // Last step of the camera tutorial. The flag is set and flushed right here, so the
        // tutorial does not start again once a picture has been stored.
        showTutorial(35);
        keys::set(keys::isCameraTutorial, true);
        keys::flush();
    }
    const engine::Size ds = panel->getContentSize();
    if (auto* message = panel->getChildByTag<engine::Label>(kMessage)) {
        message->setString("已保存到相册！");
        message->setPosition(ds.width / 2, ds.height / 2 + 40);
    }
    auto share = [this](engine::Ref* s) { pushShareBtn(s); };
    if (auto* menu = menuOf({ui::button("sns_icon1.png", share, kShareFirst),
                             ui::button("sns_icon2.png", share, kShareFirst + 1),
                             ui::button("sns_icon3.png", share, kShareFirst + 2),
                             ui::button("sns_icon5.png", share, kShareFirst + 3),
                             ui::button("sns_icon4.png", [this](engine::Ref* s) { pushSaveBtn(s); }, kExport)})) {
        menu->alignItemsHorizontallyWithPadding(4);
        menu->setPosition(ds.width / 2, ds.height / 2);
        panel->addChild(menu, 1, kShareMenu);
    }
    auto* close = ui::button("camera07.png", [this](engine::Ref* s) { pushCloseBtn(s); }, kNoOrClose);
    if (auto* menu = menuOf({close})) {
        menu->setPosition(ds.width / 2, ds.height / 2 - 40);
        panel->addChild(menu, 2, kCloseMenu);
    }
    ui::backPresses(panel, close);
    // Comes last, after the row is stored: from now on a late tap on "yes" is turned away by
    // pushSaveToAlbumBtn.
    if (auto* yesNo = panel->getChildByTag(kYesNoMenu)) yesNo->setVisible(false);
}

// The album uses this too, with its own button tags. The second share button gets extra tags and a
// line break, the others just the common text.
std::string CameraLayer::shareMessage(int buttonTag) {
    std::string text = "#Quillbrook";
    if (buttonTag == kShareFirst + 1) text += " #猫咪 #cat\n";
    return text;
}

// Maps a share button to the number that shareToNetwork expects. The numbers do not follow the
// button order: the first gives 2, the second 1. An unknown tag, such as the 0 of a sender that is
// no node, gives 1.
int CameraLayer::shareNetwork(int buttonTag) {
    switch (buttonTag) {
    case kShareFirst: return 2;
    case kShareFirst + 1: return 1;
    case kShareFirst + 2: return 3;
    case kShareFirst + 3: return 4;
    default: return 1;
    }
}

void CameraLayer::pushShareBtn(engine::Ref* sender) {
    ui::playSound("button.mp3");
    auto* node = dynamic_cast<engine::Node*>(sender);
    const int tag = node ? node->getTag() : 0;
    AppPlatform::shareToNetwork(shareMessage(tag), shareNetwork(tag), albumPicturePath_);
}

void CameraLayer::pushSaveBtn(engine::Ref*) { exportToGallery(albumPicturePath_); }

// Returns to aiming from any dialog, and after a failed or exported shot, where it is called with
// a null sender. mode_ is reset before buildCamera, which marks the first mode button.
void CameraLayer::pushCloseBtn(engine::Ref*) {
    albumPicturePath_.clear();
    mode_ = 0;
    buildCamera();
}

// Runs each frame, and only if the share flag was not yet set when the layer opened. It idles
// until the flag goes up, pays once and then stops itself.
void CameraLayer::update(float dt) {
    if (!keys::get(keys::isShareCompleted)) return;
    // A reward the device would not save is tried again every few seconds
    // while the camera stays open; the player is told once.
    if (rewardRetryIn_ > 0) {
        // Counts down the 5 seconds set after a failed payment; the first frame after it reaches 0
        // tries again.
        rewardRetryIn_ -= dt;
        return;
    }
    keys::set(keys::isCoinUpdate, true);
    if (!Wallet::instance().credit(0, 5)) {
        // The error appears for the first failure alone; later attempts fail silently.
        if (!rewardFailed_) ErrorLayer::show(this, ErrorLayer::kStorageError, 0, ErrorLayer::kReplyZ);
        rewardFailed_ = true;
        rewardRetryIn_ = 5;
        return;
    }
    // Thanks would cover an open dialog, so they wait for the next buildCamera.
    if (dialog()) thanksDue_ = true;
    else showTutorial(36);
    ui::playSound("register.mp3");
    // Reached only after the payment has succeeded, which is what keeps this layer from paying
    // twice.
    unscheduleUpdate();
}
