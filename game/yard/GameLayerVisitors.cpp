// Pieces the two visiting cats share: their popups (a modal layer with the
// "popup002.png" panel), the yes / no buttons and the walking loops.
#include "GameLayer.h"
#include "Cats.h"
#include "ModalLayer.h"
#include "Ui.h"
#include "engine/Action.h"
#include "engine/Animation.h"
#include "engine/Director.h"
#include "engine/Menu.h"
#include "engine/Sprite.h"

// Builds the popups and walking loops that a visiting cat's own code puts together. visitorPopup
// returns the panel, visitorOrigin gives the point its contents are placed from, and
// visitorButtons adds the answers, often later from a delayed action. The panel belongs to the
// modal layer, so removing that layer by its tag takes everything on it away.
engine::Vec2 GameLayer::visitorOrigin() const {
    const engine::Size vs = ui::visibleSize();
    // Half the panel's own position: on a 320 by 480 screen the panel sits at (170, 240) and this
    // gives (85, 120).
    return {(vs.width / 2 + 10) / 2, (vs.height / 2) / 2};
}

engine::Node* GameLayer::visitorPopup(int tag, int panelTag) {
    const engine::Size vs = ui::visibleSize();
    removeChildByTag(tag);
    auto* popup = ModalLayer::create();
    if (!popup) return nullptr;
    addChild(popup, tag, tag);
    auto* panel = ui::sprite("popup002.png");
    if (!panel) return nullptr;
    panel->setPosition(vs.width / 2 + 10, vs.height / 2);
    popup->addChild(panel, 60, panelTag);
    return panel;
}

// Both buttons share one callback, which has to tell them apart by the sender's tag.
void GameLayer::visitorButtons(engine::Node* panel, engine::Vec2 at, std::function<void(engine::Ref*)> callback) {
    if (!panel) return;
    panel->removeChildByTag(kVisitorMenu);
    auto* yes = ui::button("buttonA_01.png", callback, kVisitorYes);
    auto* no = ui::button("buttonA_02.png", callback, kVisitorNo);
    if (!yes || !no) return;
    auto* menu = engine::Menu::create(yes, no);
    menu->alignItemsHorizontallyWithPadding(10);
    menu->setPosition(at);
    panel->addChild(menu, 61, kVisitorMenu);
}

// A named animation is cached on first use, so later calls with that name ignore their frames and
// delay; an empty name skips the cache.
engine::Action* GameLayer::visitorLoop(const std::string& name, const std::string& f1, const std::string& f2,
                                       float delay) {
    auto* cache = engine::Director::getInstance()->getAnimationCache();
    engine::Animation* animation = name.empty() ? nullptr : cache->getAnimation(name);
    if (!animation) {
        animation = engine::Animation::create();
        animation->addSpriteFrameWithName(f1);
        animation->addSpriteFrameWithName(f2);
        animation->setDelayPerUnit(delay);
        if (!name.empty()) cache->addAnimation(animation, name);
    }
    return engine::RepeatForever::create(engine::Animate::create(animation));
}

bool GameLayer::anyCatInYard() const {
    for (int i = 0; i < roster_.slots(); ++i)
        if (catByTag(i + 1)) return true;
    return false;
}
