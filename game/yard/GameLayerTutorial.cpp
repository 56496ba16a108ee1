// The yard's side of the tutorial: tutorial pages over the yard and the
// blinking arrow that points at the next thing to touch.
#include "GameLayer.h"

#include "Cats.h"
#include "Keys.h"
#include "TutorialLayer.h"
#include "Ui.h"
#include "engine/Action.h"
#include "engine/Menu.h"
#include "engine/Sprite.h"

void GameLayer::resumeTutorial() {
    const int step = keys::get(keys::step_no);
    // The first meal's page was open (its run ends at 9).
    if (step == 8 && keys::get(keys::isFirstEat)) {
        setTutorial(8);
        return;
    }
    // Steps whose next page or arrow comes through the flag: raising it again
    // repeats exactly that page or arrow, whose own end moves the step on.
    for (int s : {3, 4, 5, 6, 7, 9, 13, 20, 24}) {
        if (step != s) continue;
        keys::set(keys::isNewTutorial, true);
        keys::flush();
        return;
    }
}

void GameLayer::setTutorial(int page) {
    auto* tutorial = TutorialLayer::create();
    if (!tutorial) return;
    addChild(tutorial, kTutorialPage, kTutorialPage);
    tutorial->viewStep_1(page);
}

engine::Vec2 GameLayer::tutorialPointOf(const engine::Node* node) const {
    // A HUD button sits in a menu of its own: the point is the button's.
    if (dynamic_cast<const engine::Menu*>(node) && !node->getChildren().empty()) node = node->getChildren().front().get();
    const engine::Node* parent = node->getParent();
    const engine::Vec2 world = parent ? parent->convertToWorldSpace(node->getPosition()) : node->getPosition();
    return convertToNodeSpace(world);
}

bool GameLayer::tutorialArrowPlace(int step, engine::Vec2& at, float& rotation) const {
    auto fromNode = [&](const engine::Node* node, float below) {
        if (!node) return false;
        at = tutorialPointOf(node);
        at.y -= below;
        rotation = 90;
        return true;
    };
    auto fromMenuBar = [&](float x, float above, float turn) {
        const engine::Node* bar = getChildByTag(kTutorialMenuBar);
        if (!bar) return false;
        at = engine::Vec2(x, bar->getPositionY() + above);
        rotation = turn;
        return true;
    };
    const engine::Sprite* yard = yardNode();
    switch (step) {
    case 4: return fromNode(getChildByTag(kTutorialCatnipMenu), 56);
    case 5: return fromNode(yard ? yard->getChildByTag(kSlidingDoor) : nullptr, 56);
    case 7: return fromMenuBar(50, 35, -45);
    case 9: return fromMenuBar(96, 50, -90);
    case 20: return fromMenuBar(160, 50, -90);
    case 21: return fromNode(getChildByTag(kTutorialSatisfactionMenu), 50);
    case 24: return fromNode(getChildByTag(kTutorialExchangeMenu), 36);
    case 32: return fromMenuBar(224, 50, -90);
    default:
        at = engine::Vec2(0, 0);
        rotation = 0;
        return true;
    }
}

void GameLayer::setArrow(int step) {
    removeChildByTag(kTutorialArrow);
    if (step == 13) {
        // The stroking lesson: a short-lived arrow at the cat being stroked.
        const Cats* stroked = nullptr;
        for (int i = 0; i < roster_.slots(); ++i)
            if (const Cats* cat = catByTag(i + 1); cat && cat->stroked) stroked = cat;
        if (!stroked) return;
        auto* arrow = ui::sprite("yajirushi2.png");
        if (!arrow) return;
        arrow->setPosition(tutorialPointOf(stroked));
        addChild(arrow, kTutorialArrowZ, kTutorialArrow);
        arrow->runAction(engine::Sequence::create(engine::Blink::create(1.5f, 3), engine::RemoveSelf::create()));
        return;
    }
    engine::Vec2 at;
    float rotation = 0;
    // The thing to point at is not on the screen: no arrow rather than one
    // pointing at nothing.
    if (!tutorialArrowPlace(step, at, rotation)) return;
    auto* arrow = ui::sprite("yajirushi.png");
    if (!arrow) return;
    arrow->setPosition(at);
    arrow->setRotation(rotation);
    addChild(arrow, kTutorialArrowZ, kTutorialArrow);
    arrow->runAction(engine::RepeatForever::create(engine::Blink::create(1.5f, 1)));
}

void GameLayer::delArrow(int step) {
    removeChildByTag(kTutorialArrow);
    keys::set(keys::step_no, step + 1);
    keys::flush();
}
