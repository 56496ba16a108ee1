// Touches on the yard: which object a touch hits (cats by tag, the sliding
// door, the visitors, bowls, items, else a pan), strokes and lifts of cats,
// the door drag and what its release lets in or out.
#include <algorithm>
#include <cmath>
#include <functional>
#include <cstdlib>

#include "Cats.h"
#include "GameLayer.h"
#include "Keys.h"
#include "Ui.h"
#include "engine/Action.h"
#include "engine/Event.h"

namespace {


engine::Vec2 worldOf(const engine::Touch* touch) { return touch->getLocation(); }

} // namespace

float GameLayer::doorClosedX() const { return ui::visibleSize().width / 2 - 15.25f + 25; }
float GameLayer::doorOpenX() const { return ui::visibleSize().width / 2 - 15.25f - 26; }

void GameLayer::onTouchBegan(engine::Touch* touch, engine::Event*) {
    if (context_.touchLock()) return;
    const engine::Vec2 p = worldOf(touch);
    auto* yard = yardNode();
    if (!yard) return;
    touchReleased = false;

    auto inBox = [&](int tag) {
        auto* n = getChildByTag(tag);
        return n && n->getBoundingBox().containsPoint(p);
    };
    if (inBox(kStorageTab) && !inBox(kStoragePanel) && !inBox(kStorageStrip)) drawer_.pushTab();

    bool rightOfDrawer = true;
    if (drawer_.isOpen()) {
        drawer_.touchBegan(p);
        touchStartY = p.y;
        if (auto* panel = getChildByTag(kStoragePanel))
            rightOfDrawer = p.x > panel->getPositionX() + panel->getContentSize().width / 2;
    }

    bool catTouched = false, bowlTouched = false;
    if (!drawer_.isOpen()) {
        // 4. Cats: the lowest tag under the finger.
        catTouched = life_.touchBegan(p);
        // 5. The sliding door.
        if (auto* door = yard->getChildByTag(kSlidingDoor); door && context_.hitRect(door).containsPoint(p)) {
            objectTouched = true;
            doorHeld = true;
            ui::playSe("dooropen.mp3");
        }
        // 6–7. Visitors seen through the window, when not waiting at the door.
        if (!tvCat_.atDoor() && !tvCat_.leavingAtDoor()) {
            if (auto* tv = yard->getChildByTag(kTvCatNode); tv && context_.hitRect(tv).containsPoint(p)) {
                objectTouched = true;
                popTvView();
            }
        }
        if (!salesCat_.atDoor() && !salesCat_.leavingAtDoor()) {
            if (auto* sales = yard->getChildByTag(kSalesCatNode); sales && context_.hitRect(sales).containsPoint(p)) {
                objectTouched = true;
                popSalesView();
            }
        }
        // 8. Bowls (only when no cat was hit).
        if (!catTouched && objects_.touchBeganOnBowl(p)) {
            bowlTouched = true;
            objectTouched = true;
        }
    }
    // 9. Items; with the drawer open only right of it.
    if (!catTouched && !bowlTouched && rightOfDrawer && objects_.touchBeganOnItem(p)) objectTouched = true;
    // 10. Nothing hit: a pan starts.
    if (!objectTouched) scrollOffset = scrollOffset == 0 ? 160 : scrollOffset - (p.x - 160);
}

void GameLayer::onTouchMoved(engine::Touch* touch, engine::Event*) {
    if (context_.touchLock()) return;
    const engine::Vec2 p = worldOf(touch);
    auto* yard = yardNode();
    if (!yard) return;
    const engine::Vec2 q = yard->convertToNodeSpace(p);
    if (drawer_.isOpen()) drawer_.touchMoved(p);

    if (!life_.touchMoved(p, q)) return;

    objects_.touchMoved(p);

    if (doorHeld) {
        if (auto* door = yard->getChildByTag(kSlidingDoor))
            door->setPositionX(std::clamp(q.x, doorOpenX(), doorClosedX()));
    }
    if (!objectTouched && extensionOwned) yard->setPositionX(std::clamp(p.x + scrollOffset, 0.0f, 320.0f));
}

void GameLayer::onTouchEnded(engine::Touch* touch, engine::Event*) {
    if (context_.touchLock()) return;
    const engine::Vec2 p = worldOf(touch);
    auto* yard = yardNode();
    if (!yard) return;
    touchReleased = true;
    lastStrokeX = lastStrokeY = 0;
    if (drawer_.isOpen()) drawer_.touchEnded(p);

    life_.touchEnded();
    touchStartX = touchStartY = 0;
    objects_.touchEnded();
    if (!objectTouched) scrollOffset = convertToWorldSpace(yard->getPosition()).x - 160;

    if (doorHeld) {
        if (auto* door = yard->getChildByTag(kSlidingDoor)) {
            // While a cat is being let in, or any card is up, the door lets
            // nobody else through.
            const bool busy = arrivals_.inProgress() || getChildByTag(kCard) != nullptr;
            std::function<void()> act;
            if (!busy) {
                if (tvCat_.leavingAtDoor()) act = [this] { tvCat_.goodBye(); };
                else if (salesCat_.leavingAtDoor()) act = [this] { salesCat_.goodBye(); };
                else if (departures_.leavingAtDoor()) act = [this] { departures_.leave(); };
                else if (arrivals_.atDoor()) act = [this] { arrivals_.comeIn(); };
                else if (tvCat_.atDoor()) act = [this] { tvCat_.comeIn(); };
                else if (salesCat_.atDoor()) act = [this] { salesCat_.comeIn(); };
            }
            if (!act) {
                door->runAction(engine::MoveTo::create(0.3f, {doorClosedX(), door->getPositionY()}));
            } else if (door->getPositionX() < kDoorThreshold) {
                const float doorY = door->getPositionY();
                door->runAction(engine::MoveTo::create(0.3f, {doorOpenX(), doorY}));
                runAction(engine::Sequence::create(engine::DelayTime::create(0.5f), engine::CallFunc::create(act)));
                engine::RefPtr<engine::Node> keep(door);
                runAction(engine::Sequence::create(engine::DelayTime::create(2.0f),
                                                   engine::CallFunc::create([this, keep, doorY] {
                                                       keep->runAction(engine::MoveTo::create(
                                                           0.3f, {doorClosedX(), doorY}));
                                                       ui::playSe("dooropen.mp3");
                                                   })));
            }
            // Released at 157 or more with someone waiting: the door stays put.
        }
    }
    doorHeld = false;
    objectTouched = false;
    itemDragged = false;
}

void GameLayer::onTouchCancelled(engine::Touch*, engine::Event*) {}
