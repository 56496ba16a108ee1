/*
 * Builds the buttons, labels and arrows that screens place, and plays sounds according to the
 * stored sound setting. The picture helpers rest on one another, arrow on button and button on
 * sprite, so a missing frame travels up as nullptr for the caller to test. textButton goes through
 * label and a colour box instead, without a sprite frame. toggleSound changes the same key that
 * playSound reads before each effect.
 */
#include "ui/Ui.h"

#include "data/Keys.h"
#include "engine/AudioEngine.h"
#include "engine/Director.h"
#include "engine/Event.h"

namespace ui {

engine::Sprite* sprite(const std::string& frame) { return engine::Sprite::createWithSpriteFrameName(frame); }

engine::Label* label(const std::string& text, float size, engine::Color3B colour, engine::Vec2 anchor,
                     engine::TextHAlignment align) {
    auto* l = engine::Label::createWithSystemFont(text, "Helvetica", size, engine::Size(0, 0), align);
    l->setColor(colour);
    l->setAnchorPoint(anchor);
    return l;
}

engine::MenuItemSprite* button(const std::string& frame, engine::MenuItem::Callback callback, int tag) {
    // Two separate sprites are needed because the menu item shows one node for each state, and
    // dimming a shared one would dim both.
    auto* normal = sprite(frame);
    auto* pressed = sprite(frame);
    if (!normal || !pressed) return nullptr;
    pressed->setOpacity(150);
    auto* item = engine::MenuItemSprite::create(normal, pressed, std::move(callback));
    if (item && tag != -1) item->setTag(tag);
    return item;
}

engine::MenuItemSprite* textButton(const std::string& text, engine::Color4B fill, engine::MenuItem::Callback cb,
                                   float width) {
    auto make = [&](std::uint8_t opacity) {
        auto* box = engine::LayerColor::create(fill, width, 34);
        // The fill's own alpha is scaled, not replaced: a fill alpha of 200 becomes 200 * 150 /
        // 255 = 117 when pressed.
        box->setOpacity(static_cast<std::uint8_t>(fill.a * opacity / 255));
        auto* l = ui::label(text, 15, engine::Color3B(255, 255, 255));
        l->setPosition(width / 2, 17);
        box->addChild(l);
        return box;
    };
    return engine::MenuItemSprite::create(make(255), make(150), std::move(cb));
}

engine::Menu* arrow(int tag, bool previous, engine::MenuItem::Callback callback, float scale) {
    auto* item = button("sankaku01.png", std::move(callback), tag);
    if (!item) return nullptr;
    item->setScale(scale);
    if (previous) item->setRotation(180);
    return engine::Menu::create(item);
}

void playSound(const std::string& file) {
    if (keys::get(keys::isSound)) playSoundAlways(file);
}

void playSoundAlways(const std::string& file) { engine::AudioEngine::get().playEffect(file); }

bool toggleSound() {
    auto& audio = engine::AudioEngine::get();
    const bool on = !keys::get(keys::isSound);
    keys::set(keys::isSound, on);
    if (on) audio.playBackgroundMusic("BGM.mp3", true);
    else audio.stopBackgroundMusic();
    keys::flush();
    return on;
}

void swallowTouches(engine::Node* node) {
    auto* listener = engine::EventListenerTouchOneByOne::create();
    listener->setSwallowTouches(true);
    // Returning true claims the touch, and only a claimed touch is swallowed.
    listener->onTouchBegan = [](engine::Touch*, engine::Event*) { return true; };
    engine::Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, node);
}

engine::Size visibleSize() { return engine::Director::getInstance()->getVisibleSize(); }
engine::Vec2 visibleOrigin() { return engine::Director::getInstance()->getVisibleOrigin(); }

void keepRightOf(engine::Node* node, const engine::Node* left, float gap) {
    if (!node || !left) return;
    // This is the right-hand edge of left. With left at x 50 and 20 wide it is 60; a node at 65,
    // also 20 wide, starts at 55 and moves by 60 + 1 - 55 = 6 to 71. Both nodes must share a
    // parent's coordinates, and scaling is not counted.
    const float leftEdge = left->getPositionX() + left->getContentSize().width / 2;
    const float start = node->getPositionX() - node->getContentSize().width / 2;
    if (start < leftEdge + gap) node->setPositionX(node->getPositionX() + leftEdge + gap - start);
}

} // namespace ui
