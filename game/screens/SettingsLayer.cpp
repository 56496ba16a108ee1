#include "screens/SettingsLayer.h"

#include <cstdio>
#include <vector>

#include "boot/ErrorLayer.h"
#include "boot/IntroLayer.h"
#include "boot/LoadingLayer.h"
#include "data/Keys.h"
#include "engine/Director.h"
#include "engine/EditBox.h"
#include "engine/Event.h"
#include "engine/Label.h"
#include "engine/Menu.h"
#include "engine/MessageBox.h"
#include "engine/Sprite.h"
#include "ui/Ui.h"

namespace {

constexpr float kScaleX = 1.1f, kScaleY = 1.2f;

// A label inside the scaled frame, drawn at its natural proportions.
engine::Label* text(const std::string& s, const char* font, float size, engine::Color3B colour, float anchorX) {
    auto* l = engine::Label::createWithSystemFont(s, font, size);
    l->setColor(colour);
    l->setAnchorPoint({anchorX, 0.5f});
    l->setScale(1 / kScaleX, 1 / kScaleY);
    return l;
}

} // namespace

std::string SettingsLayer::userId(int ownerNo) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%x", static_cast<unsigned>(100000000 - ownerNo));
    return buf;
}

bool SettingsLayer::init() {
    setColor(engine::Color3B::black());
    setOpacity(0);
    setContentSize(ui::visibleSize());
    auto* listener = engine::EventListenerTouchOneByOne::create();
    listener->setSwallowTouches(true);
    listener->onTouchBegan = [this](engine::Touch* t, engine::Event*) {
        touchStart_ = t->getLocation();
        const engine::Vec2 p = convertToNodeSpace(touchStart_);
        if (auto* s = getChildByTag(kSoundSwitch); s && s->getBoundingBox().containsPoint(p)) toggleSound();
        else if (auto* s2 = getChildByTag(kPushSwitch); s2 && s2->getBoundingBox().containsPoint(p)) togglePush();
        return true;
    };
    engine::Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, this);
    buildSettingsView();
    return true;
}

engine::EditBox* SettingsLayer::nameBox() const {
    auto* frame = getChildByTag(kFrame);
    return frame ? frame->getChildByTag<engine::EditBox>(kNameBox) : nullptr;
}

void SettingsLayer::buildSettingsView() {
    const engine::Size vs = ui::visibleSize();
    const float w = vs.width, h = vs.height;
    removeChildByTag(kFrame);
    removeChildByTag(kSoundSwitch);
    removeChildByTag(kPushSwitch);
    auto* frame = ui::sprite("popup004.png");
    if (!frame) return;
    const engine::Vec2 centre(w / 2, h / 2 + 18);
    frame->setPosition(centre);
    frame->setScale(kScaleX, kScaleY);
    addChild(frame, 10, kFrame);
    const engine::Size fs = frame->getContentSize();
    // Frame coordinates of a point dx, dy screen points from the frame's centre.
    auto at = [&](float dx, float dy) { return engine::Vec2(fs.width / 2 + dx / kScaleX, fs.height / 2 + dy / kScaleY); };
    const engine::Color3B black = engine::Color3B::black();

    // The owner name: the box, then the café's name after it.
    auto* nameTitle = text("主人名", "Helvetica-Bold", 12, black, 0);
    nameTitle->setPosition(at(-100, 105));
    frame->addChild(nameTitle, 1);
    auto* hint = text(std::to_string(IntroLayer::kNameMaxChars) + "个字以内", "Helvetica-Bold", 10, {255, 0, 0}, 0);
    hint->setPosition(at(-50, 105));
    frame->addChild(hint, 1);
    if (auto* box = engine::EditBox::create({120, 26}, "nyuuryoku.png")) {
        box->setPlaceHolder(keys::get(keys::owner));
        box->setFontSize(10);
        box->setPlaceholderFontSize(10);
        box->setFontColor(black);
        box->setMaxLength(IntroLayer::kNameMaxChars);
        box->setReturnType(engine::EditBox::KeyboardReturnType::Done);
        box->setPosition(at(-40, 78));
        box->setScale(1 / kScaleX, 1 / kScaleY);
        frame->addChild(box, 1, kNameBox);
    }
    auto* cafe = text("的Quillbrook", "Helvetica-Bold", 12, black, 0);
    cafe->setPosition(at(24, 78));
    frame->addChild(cafe, 1);
    if (auto* set = ui::button("buttonA_04.png", [this](engine::Ref* s) { pushSetBtn(s); }, kSetButton)) {
        set->setScale(1 / kScaleX, 1 / kScaleY);
        auto* menu = engine::Menu::create(set);
        menu->setPosition(at(0, 40));
        frame->addChild(menu, 2, kSetMenu);
    }

    // The user ID.
    auto* idTitle = text("用户ID", "Helvetica-Bold", 12, black, 0);
    idTitle->setPosition(at(-100, 0));
    frame->addChild(idTitle, 1);
    auto* id = text(userId(keys::get(keys::ownerNo)), "Helvetica-Bold", 14, black, 0);
    id->setPosition(at(-30, 0));
    frame->addChild(id, 1);

    // The switches live on the layer, where the touch handler finds them.
    auto* soundTitle = text("声音", "Helvetica-Bold", 12, black, 0);
    soundTitle->setPosition(at(-100, -45));
    frame->addChild(soundTitle, 1);
    if (auto* sound = ui::sprite(keys::get(keys::isSound) ? "sound01.png" : "sound02.png")) {
        sound->setPosition(centre.x + 30, centre.y - 45);
        addChild(sound, 11, kSoundSwitch);
    }
    auto* pushTitle = text("推送", "Helvetica-Bold", 12, black, 0);
    pushTitle->setPosition(at(-100, -95));
    frame->addChild(pushTitle, 1);
    if (auto* push = ui::sprite(keys::get(keys::isPush) ? "tsuuchi01.png" : "tsuuchi02.png")) {
        push->setPosition(centre.x + 30, centre.y - 95);
        addChild(push, 11, kPushSwitch);
    }
}

void SettingsLayer::toggleSound() {
    const bool on = ui::toggleSound();
    if (auto* picture = getChildByTag<engine::Sprite>(kSoundSwitch))
        picture->setSpriteFrame(std::string(on ? "sound01.png" : "sound02.png"));
}

void SettingsLayer::togglePush() {
    auto* picture = getChildByTag<engine::Sprite>(kPushSwitch);
    const bool on = !keys::get(keys::isPush);
    keys::set(keys::isPush, on);
    if (picture) picture->setSpriteFrame(std::string(on ? "tsuuchi01.png" : "tsuuchi02.png"));
    engine::messageBox("PushNotification", on ? "ON" : "OFF");
    keys::flush();
}

void SettingsLayer::pushSetBtn(engine::Ref*) {
    ui::playSound("button.mp3");
    auto* box = nameBox();
    requestNameChange(box ? box->getText() : std::string());
}

void SettingsLayer::requestNameChange(const std::string& name) {
    // One change at a time: a second tap while the first is on its way
    // would send the name twice.
    if (sending_) return;
    removeChildByTag(kFormError);
    auto* error = ErrorLayer::create();
    if (!error) return;
    addChild(error, kFormError, kFormError);
    if (const int code = IntroLayer::nameErrorCode(name)) {
        error->showPopup(code, 0);
        return;
    }
    removeChildByTag(kFormError);
    sending_ = true;
    if (auto* loading = LoadingLayer::create()) {
        addChild(loading, kLoading, kLoading);
        loading->showPopup();
    }
    scheduleOnce([this, name](float) { sendName(name); }, 0.5f, "change-owner");
}

void SettingsLayer::sendName(const std::string& name) {
    online::sendNameChange(
        name, keys::get(keys::ownerNo), [this, name](const online::NameChangeResult& r) { onNameChange(r, name); },
        lifeToken());
}

void SettingsLayer::onNameChange(const online::NameChangeResult& result, const std::string& name) {
    if (result.outcome != online::Outcome::Ok) {
        // The OK button starts over at the boot scene.
        ErrorLayer::showRequestFailure(this, online::errorCode(result.outcome), 1);
        return;
    }
    keys::set(keys::owner, name);
    if (!keys::flush()) {
        // The server took the name but this device could not store it (the
        // store keeps the old one).
        ErrorLayer::show(this, ErrorLayer::kStorageError, 1);
        return;
    }
    scheduleOnce(
        [this](float) {
            LoadingLayer::closeIn(this);
            sending_ = false;
            buildSettingsView();
        },
        3.0f, "owner-changed");
}
