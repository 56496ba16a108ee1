#include "screens/ShareDialogLayer.h"

#include <algorithm>

#include "boot/BackKeyClaim.h"
#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "engine/Label.h"
#include "engine/Menu.h"
#include "engine/Sprite.h"
#include "platform/NativeCallbacks.h"
#include "ui/BackKey.h"
#include "ui/Ui.h"

void ShareDialogLayer::showOverRunningScene(const std::string& text, const std::string& network,
                                            const std::string& imagePath) {
    auto* scene = engine::Director::getInstance()->getRunningScene();
    auto* dialog = create(text, network, imagePath);
    if (!scene || !dialog) {
        NativeCallbacks::shareCancelled();
        return;
    }
    scene->removeChildByTag(kTag);
    scene->addChild(dialog, kTag, kTag);
}

bool ShareDialogLayer::init() {
    const engine::Size vs = ui::visibleSize();
    setColor(engine::Color3B(0, 0, 0));
    setOpacity(150);
    setContentSize(vs);
    ui::swallowTouches(this);

    auto* panel = engine::LayerColor::create(engine::Color4B(255, 250, 240, 255), 270, 330);
    panel->setPosition(vs.width / 2 - 135, vs.height / 2 - 165);
    addChild(panel, 1);
    auto* title = ui::label("分享到 " + network_, 16, engine::Color3B(90, 60, 40));
    title->setPosition(135, 305);
    panel->addChild(title);
    if (!imagePath_.empty() && engine::FileUtils::getInstance().isFileExist(imagePath_)) {
        if (auto* picture = engine::Sprite::create(imagePath_)) {
            const engine::Size s = picture->getContentSize();
            const float fit = std::min(240 / std::max(s.width, 1.0f), 150 / std::max(s.height, 1.0f));
            picture->setScale(std::min(fit, 1.0f));
            picture->setPosition(135, 205);
            panel->addChild(picture);
        }
    }
    auto* body = ui::label(text_, 12, engine::Color3B(60, 40, 30));
    body->setWidth(240);
    body->setPosition(135, 95);
    panel->addChild(body);
    auto* share = ui::textButton("分享", engine::Color4B(230, 120, 90, 255), [this](engine::Ref*) { pushShare(); });
    auto* cancel = ui::textButton("取消", engine::Color4B(150, 150, 150, 255), [this](engine::Ref*) { pushCancel(); });
    auto* menu = engine::Menu::create(share, cancel);
    menu->alignItemsHorizontallyWithPadding(16);
    menu->setPosition(135, 30);
    panel->addChild(menu);
    ui::backPresses(this, cancel);
    ui::claimBackKey(this);
    return true;
}

void ShareDialogLayer::pushShare() {
    if (done_) return;
    done_ = true;
    ui::playSound("button.mp3");
    NativeCallbacks::shareCompleted();
    removeFromParent();
}

void ShareDialogLayer::pushCancel() {
    if (done_) return;
    done_ = true;
    ui::playSound("cancel.mp3");
    NativeCallbacks::shareCancelled();
    removeFromParent();
}
