// Touches on the yard: which part takes a touch (the drawer, cats by tag,
// the sliding door, the visitors, bowls, items, else a pan), in that order,
// and whom the door lets through when it is released.
#include <algorithm>
#include <cmath>
#include <functional>
#include <cstdlib>

#include "data/Keys.h"
#include "engine/Action.h"
#include "engine/Event.h"
#include "ui/Ui.h"
#include "yard/Cat.h"
#include "yard/GameLayer.h"

namespace {


engine::Vec2 worldOf(const engine::Touch* touch) { return touch->getLocation(); }

} // namespace

void GameLayer::onTouchBegan(engine::Touch* touch, engine::Event*) {
    if (context_.touchLock()) return;
    const engine::Vec2 p = worldOf(touch);
    YardGesture& gesture = context_.gesture();
    auto* yard = yardNode();
    if (!yard) return;
    gesture.released = false;

    auto inBox = [&](int tag) {
        auto* n = getChildByTag(tag);
        return n && n->getBoundingBox().containsPoint(p);
    };
    if (inBox(kStorageTab) && !inBox(kStoragePanel) && !inBox(kStorageStrip)) drawer_.pushTab();

    bool rightOfDrawer = true;
    if (drawer_.isOpen()) {
        drawer_.touchBegan(p);
        gesture.startY = p.y;
        if (auto* panel = getChildByTag(kStoragePanel))
            rightOfDrawer = p.x > panel->getPositionX() + panel->getContentSize().width / 2;
    }

    bool catTouched = false, bowlTouched = false;
    if (!drawer_.isOpen()) {
        // 4. Cats: the lowest tag under the finger.
        catTouched = life_.touchBegan(p);
        // 5. The sliding door.
        if (door_.grab(p)) gesture.objectTouched = true;
        // 6–7. Visitors seen through the window, when not waiting at the door.
        if (!tvCat_.atDoor() && !tvCat_.leavingAtDoor()) {
            if (auto* tv = yard->getChildByTag(kTvCatNode); tv && context_.hitRect(tv).containsPoint(p)) {
                gesture.objectTouched = true;
                tvCat_.showOffer();
            }
        }
        if (!salesCat_.atDoor() && !salesCat_.leavingAtDoor()) {
            if (auto* sales = yard->getChildByTag(kSalesCatNode); sales && context_.hitRect(sales).containsPoint(p)) {
                gesture.objectTouched = true;
                salesCat_.showOffer();
            }
        }
        // 8. Bowls (only when no cat was hit).
        if (!catTouched && objects_.touchBeganOnBowl(p)) {
            bowlTouched = true;
            gesture.objectTouched = true;
        }
    }
    // 9. Items; with the drawer open only right of it.
    if (!catTouched && !bowlTouched && rightOfDrawer && objects_.touchBeganOnItem(p)) gesture.objectTouched = true;
    // 10. Nothing hit: a pan starts.
    if (!gesture.objectTouched) gesture.panOffset = gesture.panOffset == 0 ? 160 : gesture.panOffset - (p.x - 160);
}

void GameLayer::onTouchMoved(engine::Touch* touch, engine::Event*) {
    if (context_.touchLock()) return;
    const engine::Vec2 p = worldOf(touch);
    YardGesture& gesture = context_.gesture();
    auto* yard = yardNode();
    if (!yard) return;
    const engine::Vec2 q = yard->convertToNodeSpace(p);
    if (drawer_.isOpen()) drawer_.touchMoved(p);

    if (!life_.touchMoved(p, q)) return;

    objects_.touchMoved(p);

    door_.drag(q.x);
    if (!gesture.objectTouched && geometry_.extensionOwned) yard->setPositionX(std::clamp(p.x + gesture.panOffset, 0.0f, 320.0f));
}

void GameLayer::onTouchEnded(engine::Touch* touch, engine::Event*) {
    if (context_.touchLock()) return;
    const engine::Vec2 p = worldOf(touch);
    YardGesture& gesture = context_.gesture();
    auto* yard = yardNode();
    if (!yard) return;
    gesture.released = true;
    gesture.lastStrokeX = gesture.lastStrokeY = 0;
    if (drawer_.isOpen()) drawer_.touchEnded(p);

    life_.touchEnded();
    gesture.startX = gesture.startY = 0;
    gesture.rubbingCat = 0;
    objects_.touchEnded();
    if (!gesture.objectTouched) gesture.panOffset = convertToWorldSpace(yard->getPosition()).x - 160;

    if (door_.held()) {
        // While a cat is being let in, or any card is up, the door lets
        // nobody else through.
        const bool busy = arrivals_.inProgress() || getChildByTag(kCard) != nullptr;
        std::function<void()> pass;
        if (!busy) {
            if (tvCat_.leavingAtDoor()) pass = [this] { tvCat_.leaveThroughDoor(); };
            else if (salesCat_.leavingAtDoor()) pass = [this] { salesCat_.leaveThroughDoor(); };
            else if (departures_.leavingAtDoor()) pass = [this] { departures_.leave(); };
            else if (arrivals_.atDoor()) pass = [this] { arrivals_.comeIn(); };
            else if (tvCat_.atDoor()) pass = [this] { tvCat_.comeIn(); };
            else if (salesCat_.atDoor()) pass = [this] { salesCat_.comeIn(); };
        }
        door_.release(std::move(pass));
    }
    gesture.objectTouched = false;
    gesture.itemDragged = false;
}

void GameLayer::onTouchCancelled(engine::Touch*, engine::Event*) {}
