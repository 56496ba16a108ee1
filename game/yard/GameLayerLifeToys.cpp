// Toys that move by themselves: the radio toy with its chasers, the robot
// cleaner with its rider, the wind-up mouse and the toy carried in a mouth.
#include <cstdlib>

#include "Cats.h"
#include "GameLayer.h"
#include "Item.h"
#include "engine/Action.h"

namespace {

// Sends toys to random points in the yard and keeps the cats that belong to them in step. The
// radio toy and the cleaner work in legs: each leg draws a target from these tables, starts the
// moves, and schedules the next leg for as long as the item is moving and still has a parent. The
// mouse makes a single run and then stops its animation. A carried toy has no path of its own;
// itemSyncAction places it afresh from the carrier's position on each call.
constexpr float kTargetX[] = {30, 60, 90, 120, 150, 180, 210, 240, 270, 300};
constexpr float kTargetY[] = {180, 200, 220, 240, 260, 280, 300, 330, 360, 390};
constexpr int kMouseRunAction = 14014;

bool bigMouthKind(int kind) {
    switch (kind) {
    case 12: case 19: case 22: case 29: case 35: case 40: return true;
    default: return false;
    }
}

} // namespace

engine::Vec2 GameLayer::itemPosition() {
    // Only the first nine entries of each table are ever drawn.
    float x = kTargetX[lifeDraw(9)];
    const float y = kTargetY[lifeDraw(9)];
    // The second draw is made only when the extension is owned; a 1 moves the target into the
    // added width, turning x = 30 to 270 into 330 to 570.
    if (extensionOwned && lifeDraw(2) == 1) x += 300;
    return {x, y};
}

void GameLayer::radiconRunaway(int tag) {
    Item* item = objects_.itemByTag(tag);
    if (!item) return;
    const engine::Vec2 target = itemPosition();
    item->setFlippedX(target.x > item->getPositionX());
    item->runAction(engine::MoveTo::create(2.0f, target));
    // Holds the item in memory for the delayed steps, which may run after it has left the yard.
    engine::RefPtr<Item> keep(item);
    const int no = item->no;
    // Chasers aim below the toy's target by this much times their scale: 30 at scale 0.5, but
    // nothing for type 7.
    const float k = item->type == 7 ? 0.0f : 60.0f;
    runLater(0.8f, [this, keep, no, target, k] {
        for (int i = 0; i < roster_.slots(); ++i) {
            Cats* cat = catByTag(i + 1);
            if (!cat || cat->riddenItem != no) continue;
            cat->setFlippedX(keep->getPositionX() > cat->getPositionX());
            float t = static_cast<float>(lifeDraw(20)) * 0.1f;
            // Chasers start 0.8 s after the toy, whose move takes 2.0 s, so anything under 1.2
            // would get them there first. A draw of 5 gives 0.5 and becomes 2.0, while 15 stays
            // 1.5.
            if (t < 1.2f) t = 2.0f;
            cat->runAction(engine::MoveTo::create(t, {target.x, target.y - k * cat->baseScale}));
        }
    });
    // The delay equals the toy's travel time, so legs follow on without overlapping; change both
    // together.
    runLater(2.0f, [this, keep, tag] {
        if (keep->moving && keep->getParent()) radiconRunaway(tag);
    });
}

void GameLayer::cleanerMove(int tag) {
    Item* item = objects_.itemByTag(tag);
    if (!item) return;
    Cats* rider = nullptr;
    for (int i = 0; i < roster_.slots() && !rider; ++i)
        if (Cats* cat = catByTag(i + 1); cat && cat->riddenItem == item->no) rider = cat;
    // Returning here also schedules no further leg, so the cleaner needs a new call once a cat is
    // on it.
    if (!rider) return;  // a cleaner with nobody on it stays put
    const engine::Vec2 target = itemPosition();
    item->runAction(engine::MoveTo::create(2.0f, target));
    // The rider's height over the cleaner depends on how far up the target lies. For y = 240 and
    // scale 0.5 it is 31 - 3.0 * 0.5 = 29.5.
    const float k = target.y <= 200 ? 0.5f : target.y <= 240 ? 3.0f : 2.5f;
    rider->runAction(engine::MoveTo::create(2.0f, {target.x, target.y + 31 - k * rider->baseScale}));
    engine::RefPtr<Item> keep(item);
    runLater(2.0f, [this, keep, tag] {
        if (keep->moving && keep->getParent()) cleanerMove(tag);
    });
}

void GameLayer::zenMouseMove(int tag) {
    Item* item = objects_.itemByTag(tag);
    if (!item) return;
    const engine::Vec2 target = itemPosition();
    item->setFlippedX(target.x > item->getPositionX());
    auto* run = engine::MoveTo::create(3.0f, target);
    run->setTag(kMouseRunAction);
    item->runAction(run);
    engine::RefPtr<Item> keep(item);
    const int no = item->no, type = item->type;
    // Fires when the 3.0 s run is due to end and, unlike the other toys, starts no new one.
    runLater(3.0f, [keep, no, type] { keep->itemAnimationStop(no, type); });
}

void GameLayer::itemSyncAction(float) {
    auto* yard = yardNode();
    if (!yard) return;
    for (int k = 0; k < objects_.itemCount(); ++k) {
        Item* item = objects_.itemAt(k);
        if (!item || !item->isVisible() || item->type != 18 || item->carrier == 0) continue;
        Cats* cat = catByTag(item->carrier);
        if (!cat) continue;
        const CatRecord* record = roster_.at(item->carrier);
        // The roster's kind is preferred; the cat's own serves when it has no record.
        const int kind = record ? record->kind : cat->kind();
        const float d = bigMouthKind(kind) ? 17.0f : 20.0f;
        const float c = bigMouthKind(kind) ? 8.0f : 0.0f;
        const float e = bigMouthKind(kind) ? -20.0f : -5.0f;
        const bool f = cat->isFlippedX();
        item->setFlippedX(f);
        float l = f ? d : -d;
        const float a = f ? e : -e, g = f ? -45.0f : 45.0f;
        float m = c;
        // A resting cat has the toy centred, 5 higher and turned by 45 degrees; otherwise it sits
        // to the side the cat faces with a slight tilt.
        if (cat->resting) {
            item->runAction(engine::RotateTo::create(0.1f, g));
            l = 0;
            m = c + 5;
        } else {
            item->runAction(engine::RotateTo::create(0.1f, a));
        }
        const float s = cat->baseScale;
        item->setPosition(cat->getPositionX() + l * s, cat->getPositionY() + m * s);
        const int tag = itemTag(k);
        objects_.lifePerspective(tag, false);
        objects_.scaleZorderAdjust(tag);
        // Comes after the perspective and order adjustments so that the toy ends up just in front
        // of its carrier.
        yard->reorderChild(item, cat->getLocalZOrder() + 3);
    }
}
