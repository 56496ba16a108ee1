// The yard's side of the tutorial: tutorial pages over the yard and the
// blinking arrow that points at the next thing to touch.
#include "yard/Guide.h"

#include "boot/TutorialLayer.h"
#include "data/Keys.h"
#include "engine/Action.h"
#include "engine/Menu.h"
#include "engine/Sprite.h"
#include "ui/BackKey.h"
#include "ui/Ui.h"
#include "yard/Cat.h"
#include "yard/CatRoster.h"

void Guide::resume() {
    const int step = keys::get(keys::step_no);
    // The first meal's page was open (its run ends at 9).
    if (step == 8 && keys::get(keys::isFirstEat)) {
        show(8);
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

void Guide::show(int page) {
    auto* tutorial = TutorialLayer::create();
    if (!tutorial) return;
    yard_.layer().addChild(tutorial, YardTags::kTutorialPage, YardTags::kTutorialPage);
    tutorial->showStep(page);
    ui::backIgnored(tutorial);  // the guide must be read
}

void Guide::showLessonThen(int then) {
    show(13);
    afterLesson_ = then;
}

bool Guide::showAfterLesson() {
    if (!afterLesson_) return false;
    show(afterLesson_);
    afterLesson_ = 0;
    return true;
}

engine::Vec2 Guide::pointOf(const engine::Node* node) const {
    // A HUD button sits in a menu of its own: the point is the button's.
    if (dynamic_cast<const engine::Menu*>(node) && !node->getChildren().empty()) node = node->getChildren().front().get();
    const engine::Node* parent = node->getParent();
    const engine::Vec2 world = parent ? parent->convertToWorldSpace(node->getPosition()) : node->getPosition();
    return yard_.layer().convertToNodeSpace(world);
}

bool Guide::arrowPlace(int step, engine::Vec2& at, float& rotation) const {
    auto fromNode = [&](const engine::Node* node, float below) {
        if (!node) return false;
        at = pointOf(node);
        at.y -= below;
        rotation = 90;
        return true;
    };
    auto fromMenuBar = [&](float x, float above, float turn) {
        const engine::Node* bar = yard_.layer().getChildByTag(YardTags::kTutorialMenuBar);
        if (!bar) return false;
        at = engine::Vec2(x, bar->getPositionY() + above);
        rotation = turn;
        return true;
    };
    const engine::Sprite* yard = yard_.yardNode();
    switch (step) {
    case 4: return fromNode(yard_.layer().getChildByTag(YardTags::kTutorialCatnipMenu), 56);
    case 5: return fromNode(yard ? yard->getChildByTag(YardTags::kSlidingDoor) : nullptr, 56);
    case 7: return fromMenuBar(50, 35, -45);
    case 9: return fromMenuBar(96, 50, -90);
    case 20: return fromMenuBar(160, 50, -90);
    case 21: return fromNode(yard_.layer().getChildByTag(YardTags::kTutorialSatisfactionMenu), 50);
    case 24: return fromNode(yard_.layer().getChildByTag(YardTags::kTutorialExchangeMenu), 36);
    case 32: return fromMenuBar(224, 50, -90);
    default:
        at = engine::Vec2(0, 0);
        rotation = 0;
        return true;
    }
}

void Guide::arrow(int step) {
    yard_.layer().removeChildByTag(YardTags::kTutorialArrow);
    if (step == 13) {
        // The stroking lesson: a short-lived arrow at the cat being stroked.
        const Cat* stroked = nullptr;
        for (int t = 1; t <= yard_.roster().slots(); ++t)
            if (const Cat* cat = yard_.cat(t); cat && cat->stroked) stroked = cat;
        if (!stroked) return;
        auto* arrow = ui::sprite("yajirushi2.png");
        if (!arrow) return;
        arrow->setPosition(pointOf(stroked));
        yard_.layer().addChild(arrow, YardTags::kTutorialArrowZ, YardTags::kTutorialArrow);
        arrow->runAction(engine::Sequence::create(engine::Blink::create(1.5f, 3), engine::RemoveSelf::create()));
        return;
    }
    engine::Vec2 at;
    float rotation = 0;
    // The thing to point at is not on the screen: no arrow rather than one
    // pointing at nothing.
    if (!arrowPlace(step, at, rotation)) return;
    auto* arrow = ui::sprite("yajirushi.png");
    if (!arrow) return;
    arrow->setPosition(at);
    arrow->setRotation(rotation);
    yard_.layer().addChild(arrow, YardTags::kTutorialArrowZ, YardTags::kTutorialArrow);
    arrow->runAction(engine::RepeatForever::create(engine::Blink::create(1.5f, 1)));
}

void Guide::passArrow(int step) {
    yard_.layer().removeChildByTag(YardTags::kTutorialArrow);
    keys::set(keys::step_no, step + 1);
    keys::flush();
}
