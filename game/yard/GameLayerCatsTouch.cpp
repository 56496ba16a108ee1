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

engine::Rect GameLayer::yardHitRect(const engine::Node* node) const {
    if (!node || !node->getParent()) return {};
    const engine::Vec2 at = node->getParent()->convertToWorldSpace(node->getPosition());
    const engine::Size s = node->getContentSize();
    return {at.x - s.width / 2, at.y - s.height / 2, s.width, s.height};
}

void GameLayer::endSleepOrRest(int tag, Cats* cat) {
    catStatusChange(tag, cat->asleep ? 3 : cat->resting ? 4 : 0);
}

void GameLayer::tapCheck(int tag) {
    Cats* cat = catByTag(tag);
    if (!cat || !cat->selected || !touchReleased || cat->leaving || context_.popupBusy()) return;
    if (const CatRecord* c = roster_.slot(tag)) setStatusPop(c->no);
}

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
        for (int i = 0; i < roster_.slots(); ++i) {
            const int tag = i + 1;
            Cats* cat = catByTag(tag);
            if (!cat || !yardHitRect(cat).containsPoint(p)) continue;
            catTouched = true;
            objectTouched = true;
            cat->touched = true;
            cat->selected = true;
            if (cat->playing || cat->pausing || cat->perched || cat->treading || cat->eating) cat->touched = false;
            if (touchStartX == 0 && touchStartY == 0) {
                touchStartX = p.x;
                touchStartY = p.y;
            }
            lastStrokeX = p.x;
            lastStrokeY = p.y;
            runAction(engine::Sequence::create(engine::DelayTime::create(0.3f),
                                               engine::CallFunc::create([this, tag] { tapCheck(tag); })));
            break;
        }
        // 5. The sliding door.
        if (auto* door = yard->getChildByTag(kSlidingDoor); door && yardHitRect(door).containsPoint(p)) {
            objectTouched = true;
            doorHeld = true;
            ui::playSe("dooropen.mp3");
        }
        // 6–7. Visitors seen through the window, when not waiting at the door.
        if (!tvCat_.atDoor() && !tvCat_.leavingAtDoor()) {
            if (auto* tv = yard->getChildByTag(kTvCatNode); tv && yardHitRect(tv).containsPoint(p)) {
                objectTouched = true;
                popTvView();
            }
        }
        if (!salesCat_.atDoor() && !salesCat_.leavingAtDoor()) {
            if (auto* sales = yard->getChildByTag(kSalesCatNode); sales && yardHitRect(sales).containsPoint(p)) {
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

    for (int i = 0; i < roster_.slots(); ++i) {
        const int t = i + 1;
        Cats* cat = catByTag(t);
        if (!cat) continue;
        const int k = catKindOfTag(t) ? catKindOfTag(t) : cat->kind();
        if (cat->touched) {
            cat->strokeMotion = false;
            if (yardHitRect(cat).containsPoint(p) &&
                (std::fabs(p.x - lastStrokeX) > 20 || std::fabs(p.y - lastStrokeY) > 20)) {
                cat->strokeMotion = true;
                lastStrokeX = p.x;
                lastStrokeY = p.y;
            }
            const float ax = std::fabs(touchStartX - p.x), ay = std::fabs(touchStartY - p.y);
            const float e = cat->stroked ? 20 : 0;
            if (ax + e > ay) {
                // A sideways rub.
                if (ax < 3) return;
                if (cat->running || cat->leaving) {
                    cat->selected = false;
                    return;
                }
                if (cat->withFavourite) return;
                endSleepOrRest(t, cat);
                if (cat->stroked) return;
                const bool fromRight = touchStartX > p.x;
                cat->setFlippedX(!fromRight);
                cat->setPosition(q.x + (fromRight ? -25.0f : 25.0f), q.y);
                catStatusChange(t, 7);
                cat->strokeTimer = 3.0f;
                cat->touched = false;
                cat->selected = false;
                if (!keys::get(keys::isFirstMofu2) && keys::get(keys::step_no) > 11) {
                    setTutorial(13);
                    keys::set(keys::isFirstMofu2, true);
                    keys::flush();
                    guide_.setLessonPending(true);
                }
            } else if (touchStartY < p.y) {
                // An upward drag lifts the cat.
                if (ay < 5) return;
                cat->lifted = true;
                cat->touched = false;
                cat->stroked = false;
            }
        }
        if (cat->lifted) {
            cat->selected = false;
            endSleepOrRest(t, cat);
            cat->setPosition(cat->isFlippedX() ? q.x + 25 : q.x - 25, q.y - 22);
            cat->changeCatImage(15, t, k);
        }
    }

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

    for (int i = 0; i < roster_.slots(); ++i) {
        const int t = i + 1;
        Cats* cat = catByTag(t);
        if (!cat) continue;
        const int k = catKindOfTag(t) ? catKindOfTag(t) : cat->kind();
        cat->strokeMotion = false;
        cat->strokeCount = 0;
        if (cat->lifted) {
            cat->changeCatImage(16, t, k);
            if (cat->running) cat->changeCatImage(17, t, k);
            cat->lifted = false;
            cat->setScale(cat->baseScale);
        }
        cat->touched = false;
    }
    touchStartX = touchStartY = 0;
    objects_.touchEnded();
    if (!objectTouched) scrollOffset = convertToWorldSpace(yard->getPosition()).x - 160;

    if (doorHeld) {
        if (auto* door = yard->getChildByTag(kSlidingDoor)) {
            // While a cat is being let in, or any card is up, the door lets
            // nobody else through.
            const bool busy = arrivalInProgress || getChildByTag(kCard) != nullptr;
            std::function<void()> act;
            if (!busy) {
                if (tvCat_.leavingAtDoor()) act = [this] { tvCat_.goodBye(); };
                else if (salesCat_.leavingAtDoor()) act = [this] { salesCat_.goodBye(); };
                else if (catLeavingAtDoor) act = [this] { catGoodBye(); };
                else if (catAtDoor) act = [this] { catComeIn(); };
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
