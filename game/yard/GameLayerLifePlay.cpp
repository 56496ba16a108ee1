// Cats playing with items: the search and its refusals, the fourteen play
// kinds with their placement, duration and end, and the satisfaction bonus.
#include <cstdlib>

#include "Cats.h"
#include "GameLayer.h"
#include "Item.h"
#include "Keys.h"
#include "MyErrorLayer.h"
#include "engine/Action.h"

namespace {

// Action tag that lets the end of a play stop the endless shake without stopping other actions on
// the item.
constexpr int kShakeAction = 4510;  // the shake of an item under a playing cat

bool isType(int t, std::initializer_list<int> types) {
    for (int x : types)
        if (x == t) return true;
    return false;
}

// Both targets are absolute points around the given centre, so the item does not drift however
// long it shakes. At (100, 50) with dx and dy of 5 it swings between (105, 55) and (95, 45). It
// runs until stopped by tag.
engine::Action* shake(engine::Vec2 at, float dx, float dy, float step) {
    auto* a = engine::RepeatForever::create(engine::Sequence::create(engine::MoveTo::create(step, {at.x + dx, at.y + dy}),
                                                                     engine::MoveTo::create(step, {at.x - dx, at.y - dy})));
    a->setTag(kShakeAction);
    return a;
}

} // namespace

// The delay runs as an action on the layer, not on the cat or item, so stopping actions on those
// does not cancel the step. A callback that uses a node later must keep it alive itself.
void GameLayer::runLater(float seconds, std::function<void()> fn) {
    runAction(engine::Sequence::create(engine::DelayTime::create(seconds), engine::CallFunc::create(std::move(fn))));
}

// ---- search

void GameLayer::catSearchItems(int tag) {
    Cats* cat = catByTag(tag);
    if (!cat) return;
    // A cat busy with anything else does not search. withFavourite is part of this test, so it has
    // to be cleared after a favourite play or the cat would never look for an item again.
    if (cat->playing || cat->running || cat->eating || cat->asleep || cat->stroked || cat->withFavourite) return;
    // The reach is two thirds of the cat's size: a 90 wide cat at baseScale 1 reaches 30 to each
    // side of its position.
    const engine::Size cs = cat->getContentSize() * (2.0f / 3.0f) * cat->baseScale;
    const engine::Vec2 c = cat->getPosition();
    const engine::Rect reach(c.x - cs.width / 2, c.y - cs.height / 2, cs.width, cs.height);
    for (int k = 0; k < objects_.itemCount(); ++k) {
        Item* item = objects_.itemAt(k);
        // inStorage does double duty: it marks items put away and items closed to newcomers
        // because a cat is using them.
        if (!item || item->inStorage || item->grabbed) continue;
        // Tested inside the loop because an earlier pass may have claimed an item. A cat turned
        // away by a full tower is free again and goes on to the next item.
        if (cat->occupied) return;
        const engine::Size is = item->getContentSize();
        const float s = item->scale;
        const engine::Vec2 p = item->getPosition();
        // The target is half the item's size. At x 100, width 80 and scale 1, a low item covers 60
        // to 100, while one at least 100 high covers 80 to 120, centred on its position.
        const float left = is.height >= 100 ? p.x - is.width / 4 * s : p.x - is.width / 2 * s;
        const engine::Rect target(left, p.y - is.height / 2 * s, is.width / 2 * s, is.height / 2 * s);
        if (!target.intersectsRect(reach)) continue;

        const Util::Row itemAbout = objects_.itemAboutOf(item->type);
        if (itemAbout[0].empty()) continue;  // no catalogue row: nothing to play
        const CatRecord* record = roster_.at(tag);
        if (!record) return;
        const Util::Row about = Util::getAbout(record->kind);
        // Column 9 of the item row selects the case in choosePlayKind, and the rules that decide
        // on refusal or reward use it too.
        const int a = std::atoi(itemAbout[9].c_str());
        const int playLike = std::atoi(about[11].c_str());
        const int n = lifeDraw(10);

        bool favourite = false;
        for (int f : rules::favouriteItems(about[10]))
            if (f == item->type) favourite = true;
        // A favourite item skips the refusal test. The mark stays on the cat until the bonus has
        // been shown.
        if (favourite) {
            cat->withFavourite = true;
        } else if (rules::refusesPlay(playLike, a, n)) {
            // After a refusal the cat counts as occupied for five seconds, so the next search does
            // not ask again at once.
            cat->occupied = true;
            engine::RefPtr<Cats> keep(cat);
            runLater(5.0f, [keep] { keep->occupied = false; });
            return;
        }
        objects_.scaleZorderAdjust(itemTag(k));
        cat->occupied = true;
        // The claim must be complete before catPlayStart, which finds the item by comparing player
        // with the cat's tag. choosePlayKind may reopen an item that several cats can share by
        // clearing inStorage again.
        item->player = tag;
        item->inStorage = true;
        const int kind = choosePlayKind(tag, item, a, playLike);
        if (kind > 0) catPlayStart(tag, kind);
    }
}

// Returns the play kind for catPlayStart, or 0 when there is nothing to start. It is more than a
// lookup: it also sets the moving, chaser, carrier and storage marks that the chosen kind relies
// on.
int GameLayer::choosePlayKind(int tag, Item* item, int a, int playLike) {
    Cats* cat = catByTag(tag);
    const int G = playLike != -1 ? 3 : 2;
    // Draw 0 means sitting, 1 means a nap, and another result gives the kind passed in. A playLike
    // of -1 narrows the draw from three to two.
    auto eightNineOr = [&](int c) {
        const int m = lifeDraw(G);
        return m == 0 ? 8 : m == 1 ? 9 : c;
    };
    switch (a) {
    case 0: return 2;
    case 1: return 1;
    case 2: return lifeDraw(2) == 0 ? 3 : 2;
    case 3: {
        const int r = lifeDraw(5);
        // Type 9 always starts a chase and other types do so on a draw of 0. If the item is
        // already moving, the cat joins in; otherwise the play becomes a pounce.
        if (item->type == 9 || r == 0) {
            item->moving = true;
            item->inStorage = false;  // several cats may join the chase
        }
        if (item->moving) {
            // The item number is what ties a cat to the chase: catChase and the end of the chase
            // look for it. The chaser count tells catPlayStart whether this cat is the first.
            if (cat) cat->riddenItem = item->no;
            item->chasers += 1;
            return 4;
        }
        return 2;
    }
    case 4: return 3;
    case 5:
        item->moving = true;
        if (cat) cat->riddenItem = item->no;
        return 5;
    case 6: item->carrier = tag; return 6;
    // A type 21 item standing still is pounced on. A long pounce can set it moving, and from then
    // on it is scratched instead.
    case 7: return item->type == 21 && !item->moving ? 2 : 7;
    case 8: return lifeDraw(2) == 0 ? 9 : 8;
    case 9: return eightNineOr(10);
    case 10: return 11;
    case 11: return eightNineOr(12);
    case 12: {
        const int m = playLike != -1 ? lifeDraw(4) : lifeDraw(2);
        return m == 0 ? 8 : m == 1 ? 9 : m == 3 ? 7 : 12;
    }
    case 13: {
        const bool tower34 = item->type == 34, tower35 = item->type == 35;
        // Type 34 has places 1 and 3, type 35 has 1, 2 and 3. The tower is full when its own
        // places are all taken.
        const bool full = (tower34 && item->level1 && item->level3) ||
                          (tower35 && item->level1 && item->level2 && item->level3);
        if ((!tower34 && !tower35) || full) {
            // Nothing to climb: both go free again (the item stays with the
            // cats already on it).
            if (cat) {
                cat->occupied = false;
                cat->withFavourite = false;
            }
            // A full tower stays closed to newcomers until a climber leaves.
            item->player = 0;
            if (!full) item->inStorage = false;
            return 0;
        }
        item->inStorage = false;  // more cats may climb
        // With place 1 of type 34 taken, or place 2 or 3 of type 35 free, the cat sits or naps.
        // For type 35 with place 3 taken and 2 free the result is 8 or 9, and catPlayStart then
        // assigns place 2.
        if ((tower34 && item->level1) || (tower35 && (!item->level2 || !item->level3)))
            return lifeDraw(2) == 1 ? 8 : 9;
        return eightNineOr(13);
    }
    case 14: return 14;
    default: return 2;
    }
}

// ---- release

void GameLayer::releaseItem(int tag, int itemNo) {
    // The cat is freed first, so it does not stay occupied when the item can no longer be found.
    if (Cats* cat = catByTag(tag)) cat->occupied = false;
    Item* item = objects_.itemByNo(itemNo);
    if (!item) return;
    item->player = 0;
    const bool tower = item->type == 34 || item->type == 35;
    // With a place still taken, the tower keeps its busy and storage marks. A leaving cat must
    // therefore clear its own place before this call, as the timers in catPlayStart do.
    if (tower && (item->level1 || item->level2 || item->level3)) return;  // others still on it
    item->inStorage = false;
    item->busy = false;
}

// ---- the play kinds

void GameLayer::catPlayStart(int tag, int kind) {
    Cats* cat = catByTag(tag);
    if (!cat) return;
    // Whatever the cat was doing is ended before the new play changes its status and position.
    life_.endActivityForEpisode(tag, cat);
    catScaleAdjust(tag);
    catZorderAdjust(tag);
    Item* item = nullptr;
    // The item is found through its claim; the kind argument says only how to play with it.
    for (int k = 0; k < objects_.itemCount() && !item; ++k)
        if (Item* it = objects_.itemAt(k); it && it->isVisible() && it->player == tag) item = it;
    // Without a claimed item no timer would follow to release the cat, so both marks are cleared
    // here.
    if (!item) {
        cat->occupied = false;
        cat->withFavourite = false;
        return;
    }
    const int itag = item->getTag();
    objects_.lifePerspective(itag, false);
    auto* yard = yardNode();
    const float s = cat->baseScale;
    const float x = item->getPositionX(), y = item->getPositionY();
    const int type = item->type, no = item->no;
    // The delayed steps copy these references, so both nodes outlive the wait even if they leave
    // the yard in the meantime.
    engine::RefPtr<Cats> keepCat(cat);
    engine::RefPtr<Item> keepItem(item);
    // This helper and reorder capture locals by reference, so they may be used only before this
    // method returns. Delayed steps fetch the yard again instead.
    auto faceItem = [&] { cat->setFlippedX(cat->getPositionX() > x); };
    auto reorder = [&](engine::Node* n, int z) {
        if (yard) yard->reorderChild(n, z);
    };
    auto bonus = [this, tag, type](int roll) { regCatPlayBonus(tag, roll, type); };

    switch (kind) {
    case 1: {  // bat
        const bool f = cat->isFlippedX();
        // The item goes in front of the cat on the side it faces. At scale 1 a cat at (200, 100)
        // that is not flipped puts it at (245, 82), a flipped one at (155, 82).
        const engine::Vec2 at(cat->getPositionX() + (f ? -45 : 45) * s, cat->getPositionY() - 18 * s);
        item->setPosition(at);
        catStatusChange(tag, 9);
        item->busy = true;
        const float sg = f ? -1.0f : 1.0f;
        item->runAction(shake(at, 5 * s * sg, 5 * s * sg, 0.3f));
        runLater(5.0f, [=, this] {
            catStatusChange(tag, 10);
            keepItem->stopActionByTag(kShakeAction);
            // The item rolls off for half a second and is released after the same time, so no
            // other cat claims it while it rolls.
            keepItem->runAction(engine::Spawn::create(engine::MoveBy::create(0.5f, {f ? -70.0f : 70.0f, 0}),
                                                      engine::RotateBy::create(0.5f, f ? -270.0f : 270.0f)));
            bonus(lifeDraw(10));
            runLater(0.5f, [=, this] { releaseItem(tag, no); });
        });
        break;
    }
    case 2: {  // pounce
        faceItem();
        const bool f = cat->isFlippedX();
        float dx = 25, dy = 25;
        if (type >= 14 && type <= 16) dx = 40, dy = -5;
        else if (type == 501) dx = 10, dy = 25;
        // The cat stands beside the item on the side it came from. With the item at x 200 and
        // scale 1, a flipped cat stands at 225, or at 240 for types 14 to 16.
        cat->setPosition(x + (f ? dx : -dx) * s, y + dy * s);
        reorder(item, cat->getLocalZOrder() + 3);
        catStatusChange(tag, 13);
        item->busy = true;
        item->setFlippedX(f);
        const bool animated = type == 15 || type == 16 || type == 501;
        if (animated) item->itemAnimationStart(no, type);
        else if (type != 14) {
            const float sg = f ? -1.0f : 1.0f;
            item->runAction(shake({x, y}, 5 * s * sg, 5 * s * sg, 0.2f));
        }
        // Types 7 to 9 play for a fixed five seconds without a bonus. Since regCatPlayBonus is not
        // called for them, the favourite mark is cleared when the play ends.
        const bool noBonus = type >= 7 && type <= 9;
        const int d = noBonus ? 5 : lifeDraw(30);
        runLater(static_cast<float>(d), [=, this] {
            catStatusChange(tag, 14);
            if (animated) keepItem->itemAnimationStop(no, type);
            keepItem->stopActionByTag(kShakeAction);
            if (type == 6) {
                keepItem->itemAnimationStart(no, type);
                zenMouseMove(itag);
            }
            // After 18 seconds or more a type 21 item is tipped over and then starts moving. The
            // mark is set after the tip, so choosePlayKind sees it as standing until then.
            if (type == 21 && d >= 18) {
                keepItem->runAction(engine::Sequence::create(
                    engine::Spawn::create(engine::MoveBy::create(0.3f, {f ? -30.0f : 30.0f, 0}),
                                          engine::RotateBy::create(0.3f, f ? -90.0f : 90.0f)),
                    engine::CallFunc::create([keepItem, no, type] {
                        keepItem->moving = true;
                        keepItem->itemAnimationStart(no, type);
                    })));
            }
            if (noBonus) keepCat->withFavourite = false;
            else bonus(d / 3);
            // The bonus is given when the play ends, but cat and item stay claimed for another 3.5
            // seconds.
            runLater(3.5f, [=, this] { releaseItem(tag, no); });
        });
        break;
    }
    case 3: {  // hug
        faceItem();
        float dx = 10, dy = 10;
        bool animated = false, shaken = false;
        // Types 10 to 12 are animated at the default offset, 15 and 16 are animated at their own,
        // and type 14 is neither animated nor shaken. The remaining types are shaken.
        if (type >= 10 && type <= 12) animated = true;
        else if (type == 14) dx = 30, dy = 5;
        else if (type == 15 || type == 16) dx = 30, dy = -5, animated = true;
        else shaken = true;
        cat->setPosition(x - dx * s, y + dy * s);
        reorder(item, cat->getLocalZOrder() + 3);
        catStatusChange(tag, 15);
        item->busy = true;
        if (animated) item->itemAnimationStart(no, type);
        if (shaken) item->runAction(shake({x, y}, 1 * s, 3 * s, 0.4f));
        const int d = lifeDraw(30);
        // Shaken items and types 10 to 12 slide away at the end; types 14 to 16 stay in place.
        const bool slides = shaken || (type >= 10 && type <= 12);
        runLater(static_cast<float>(d), [=, this] {
            catStatusChange(tag, 16);
            keepItem->stopActionByTag(kShakeAction);
            if (animated) keepItem->itemAnimationStop(no, type);
            if (slides)
                keepItem->runAction(engine::MoveBy::create(0.3f, {keepCat->isFlippedX() ? -20.0f : 20.0f, -20 * s}));
            bonus(d / 3);
            runLater(3.5f, [=, this] { releaseItem(tag, no); });
        });
        break;
    }
    case 4: {  // chase
        cat->running = true;
        // A joining cat only changes its picture. The timers started by the first cat collect all
        // riders at the end, so starting a second set would end the chase twice.
        if (item->chasers > 1) {  // a further cat joins the chase already under way
            cat->changeCatImage(17, tag, cat->kind());
            break;
        }
        catStatusChange(tag, 7);
        cat->running = true;
        item->itemAnimationStart(no, type);
        radiconRunaway(itag);
        runLater(0.8f, [=, this] {
            catStatusChange(tag, 8);
            keepCat->changeCatImage(17, tag, keepCat->kind());
            // Called once directly so that the order is right before the first scheduled tick.
            catChase(0);
            schedule([this](float dt) { catChase(dt); }, 0.1f, "catChase");
        });
        runLater(30.0f, [=, this] {
            keepItem->moving = false;
            keepItem->chasers = 0;
            keepItem->carrier = 0;
            // Riders are looked up when the 30 seconds are over, so cats that joined on the way
            // are included. Roster slot i belongs to the cat with tag i + 1.
            for (int i = 0; i < roster_.slots(); ++i) {
                const int t = i + 1;
                Cats* rider = catByTag(t);
                if (!rider || rider->riddenItem != no) continue;
                engine::RefPtr<Cats> keepRider(rider);
                runLater(2.8f, [=, this] {
                    catStatusChange(t, 5);
                    regCatPlayBonus(t, lifeDraw(10), type);
                });
                // The link is kept for two more seconds so that catChase still turns the cat while
                // the item runs out. It is gone before the item's animation and the schedule stop
                // at 2.8 seconds.
                runLater(2.0f, [keepRider] { keepRider->riddenItem = 0; });
                runLater(10.5f, [=, this] { releaseItem(t, no); });
            }
            runLater(2.8f, [=, this] {
                keepItem->itemAnimationStop(no, type);
                unschedule("catChase");
            });
        });
        break;
    }
    case 5: {  // ride
        // The item goes 20 steps below the cat so that the cat is drawn on top of it.
        // catSyncAction keeps this gap during the ride.
        reorder(item, cat->getLocalZOrder() - 20);
        item->moving = true;
        cat->occupied = true;
        catStatusChange(tag, 17);
        // The cat sits above the item's centre: at y 100 and scale 1 it is placed at 126.2.
        cat->setPosition(x, y + 27 - 0.8f * s);
        catSyncAction(0);
        schedule([this](float dt) { catSyncAction(dt); }, 0.1f, "catSyncAction");
        cleanerMove(itag);
        runLater(10.0f, [=, this] {
            keepItem->moving = false;
            catStatusChange(tag, 18);
            unschedule("catSyncAction");
            catScaleAdjust(tag);
            objects_.lifePerspective(itag, false);
            bonus(lifeDraw(10));
            runLater(8.0f, [=, this] {
                // The ride is over: the cat no longer counts as the cleaner's rider.
                keepCat->riddenItem = 0;
                releaseItem(tag, no);
            });
        });
        break;
    }
    case 6: {  // carried
        cat->setPosition(x, y);
        item->itemAnimationStart(no, type);
        schedule([this](float dt) { itemSyncAction(dt); }, 0.1f, "itemSyncAction");
        runLater(8.0f, [=, this] {
            unschedule("itemSyncAction");
            const bool f = keepCat->isFlippedX();
            // The item is thrown to the side behind the cat and ends tilted. The step 1.1 seconds
            // later sets the rotation back to 0, after this half-second move has finished.
            keepItem->runAction(engine::Spawn::create(engine::MoveBy::create(0.5f, {f ? 30.0f : -30.0f, 0}),
                                                      engine::RotateTo::create(0.5f, f ? -230.0f : 230.0f)));
            bonus(lifeDraw(10));
            runLater(1.1f, [=, this] {
                keepItem->setRotation(0);
                keepItem->itemAnimationStop(no, type);
                keepItem->setFlippedX(!keepItem->isFlippedX());
                // The yard is fetched anew and the parent compared, because the item may have left
                // the yard by now and can only be reordered by its own parent.
                if (auto* y2 = yardNode(); y2 && keepItem->getParent() == y2) y2->reorderChild(keepItem.get(), keepCat->depth - 10);
            });
            runLater(8.0f, [=, this] {
                keepItem->carrier = 0;
                releaseItem(tag, no);
            });
        });
        break;
    }
    case 7: {  // scratch
        // On types 22, 23 and 32 the cat stands higher, and busy keeps itemNotBump from shifting
        // the item away underneath it.
        const bool high = isType(type, {22, 23, 32});
        cat->setPosition(x, high ? y + 30 * s : y);
        if (high) item->busy = true;
        reorder(cat, item->getLocalZOrder() + 10);
        catStatusChange(tag, 19);
        // The length also sets the bonus roll, by integer division: 9 seconds give a roll of 4.
        const int d = lifeDraw(20);
        runLater(static_cast<float>(d), [=, this] {
            bonus(d / 2);
            catStatusChange(tag, 20);
            runLater(5.5f, [=, this] { releaseItem(tag, no); });
        });
        break;
    }
    case 8:
    case 9: {  // sit, nap
        const bool sit = kind == 8;
        float dx = 0, dy = 0;
        int level = 0;
        const bool deep = item->depth >= 40;
        if (isType(type, {24, 32, 27, 28, 30})) dy = sit ? 30 : 20;
        else if (type == 29) dy = sit ? 40 : 30;
        else if (type == 502) dy = sit ? 24 : 20;
        else if (type == 34) {
            // The first cat on a type 34 tower takes place 1 and the next takes place 3. Type 35
            // fills from place 3 down to 1. Deeper towers use larger offsets for the upper places.
            if (!item->level1) level = 1, dx = 0, dy = sit ? 1 : -10;
            else level = 3, dx = 10, dy = sit ? (deep ? 60 : 55) : (deep ? 50 : 40);
        } else if (type == 35) {
            if (!item->level3) level = 3, dx = -28, dy = sit ? (deep ? 80 : 70) : (deep ? 70 : 60);
            else if (!item->level2) level = 2, dx = 10, dy = sit ? (deep ? 33 : 28) : (deep ? 25 : 20);
            else level = 1, dx = sit ? 10.0f : 5.0f, dy = sit ? -25 : -30;
        }
        // The place is marked at once, since another cat may choose this tower while the first is
        // still on it.
        if (level == 1) item->level1 = true;
        if (level == 2) item->level2 = true;
        if (level == 3) item->level3 = true;
        cat->setPosition(x + dx * s, y + dy);
        // A higher place number lowers the draw order a little, so cats on one tower do not share
        // the same value. At depth 45, sitting on place 3 gives 45 + 20 - 3 = 62. Items without a
        // height offset keep the cat's order.
        if (dy != 0) reorder(cat, item->depth + (sit ? 20 : 10) - level);
        catStatusChange(tag, sit ? 21 : 23);
        if (type == 31) item->itemAnimationStart(no, type);
        item->busy = true;
        const int d = lifeDraw(sit ? 20 : 30);
        runLater(static_cast<float>(d), [=, this] {
            catStatusChange(tag, sit ? 22 : 24);
            if (type == 31) keepItem->itemAnimationStop(no, type);
            // The place is freed 5.5 seconds before releaseItem, which would otherwise take this
            // cat for one still on the tower.
            if (level == 1) keepItem->level1 = false;
            if (level == 2) keepItem->level2 = false;
            if (level == 3) keepItem->level3 = false;
            bonus(sit ? d / 2 : d / 3);
            runLater(5.5f, [=, this] { releaseItem(tag, no); });
        });
        break;
    }
    case 10: {  // lie on
        // Raised items lift the cat and put it in front; with an offset of 0 the draw order is
        // left unchanged.
        const float o = (type == 24 || type == 30) ? 22.0f : type == 29 ? 30.0f : 0.0f;
        cat->setPosition(x, y + o);
        if (o > 0) reorder(cat, item->getLocalZOrder() + 10);
        catStatusChange(tag, 15);
        item->busy = true;
        const int d = lifeDraw(20);
        runLater(static_cast<float>(d), [=, this] {
            catStatusChange(tag, 16);
            bonus(d / 2);
            runLater(5.5f, [=, this] { releaseItem(tag, no); });
        });
        break;
    }
    case 11: {  // box
        item->itemAnimationStart(no, type);
        cat->setFlippedX(false);
        cat->setPosition(type == 26 ? engine::Vec2(x - 8 * s, y - 15) : engine::Vec2(x - 5 * s, y - 5));
        // Ten steps below the item, so the front of the item covers the cat.
        reorder(cat, item->getLocalZOrder() - 10);
        catStatusChange(tag, 23);
        item->busy = true;
        const int d = lifeDraw(120);
        runLater(static_cast<float>(d), [=, this] {
            keepItem->itemAnimationStop(no, type);
            catStatusChange(tag, 24);
            // The draw goes up to a larger limit than for other kinds, so the time is divided by
            // 12: 60 seconds give a roll of 5.
            bonus(d / 12);
            runLater(5.5f, [=, this] { releaseItem(tag, no); });
        });
        break;
    }
    case 12: {  // tread
        if (type == 31) item->itemAnimationStart(no, type);
        cat->treading = true;
        cat->setFlippedX(false);
        cat->setPosition(x - 5 * s, y - 5);
        reorder(cat, item->getLocalZOrder() + 20);
        // The name is what unschedules the one-second step when the ten seconds are over.
        schedule([this](float dt) { catWalkOnItem(dt); }, 1.0f, "catWalkOnItem");
        item->busy = true;
        runLater(10.0f, [=, this] {
            if (type == 31) keepItem->itemAnimationStop(no, type);
            keepCat->treading = false;
            catStatusChange(tag, 24);
            unschedule("catWalkOnItem");
            bonus(lifeDraw(10));
            runLater(5.5f, [=, this] { releaseItem(tag, no); });
        });
        break;
    }
    case 13: {  // top
        // This kind uses place 1 of a tower. It is marked here and cleared before the release,
        // just as for sitting and napping.
        if (type == 34 || type == 35) item->level1 = true;
        cat->setFlippedX(true);
        cat->setPosition(type == 35 ? engine::Vec2(x + 78 * s, y - 25) : engine::Vec2(x + 53 * s, y - 5));
        reorder(cat, item->getLocalZOrder() + 10);
        catStatusChange(tag, 13);
        item->busy = true;
        runLater(10.0f, [=, this] {
            if (type == 34 || type == 35) keepItem->level1 = false;
            catStatusChange(tag, 14);
            bonus(lifeDraw(10));
            runLater(5.5f, [=, this] { releaseItem(tag, no); });
        });
        break;
    }
    case 14: {  // cuddle
        item->itemAnimationStart(no, type);
        cat->setFlippedX(false);
        cat->setPosition(x, y);
        // Both orders come from the cat's depth, which puts the cat two steps in front of the
        // item.
        reorder(cat, cat->depth + 4);
        reorder(item, cat->depth + 2);
        catStatusChange(tag, 21);
        item->busy = true;
        const int d = lifeDraw(50);
        runLater(static_cast<float>(d), [=, this] {
            keepItem->itemAnimationStop(no, type);
            catStatusChange(tag, 22);
            bonus(d / 12);
            runLater(5.5f, [=, this] { releaseItem(tag, no); });
        });
        break;
    }
    // An unknown kind has no timer to end it, so cat and item are released immediately.
    default:
        releaseItem(tag, no);
        break;
    }
}

// ---- bonus

void GameLayer::regCatPlayBonus(int tag, int roll, int itemType) {
    Cats* cat = catByTag(tag);
    const CatRecord* record = roster_.at(tag);
    if (!cat || !record) return;
    const Util::Row about = Util::getAbout(record->kind);
    const Util::Row itemAbout = objects_.itemAboutOf(itemType);
    const int playLike = std::atoi(about[11].c_str());
    const int v = std::atoi(itemAbout[4].c_str()), a = std::atoi(itemAbout[9].c_str());
    const std::string& playDate = record->playDate;
    // A date shorter than 10 characters holds no usable play time, so the elapsed time counts as
    // 1800.
    const double e = playDate.size() < 10 ? 1800 : Util::pastTimeCheck(playDate);
    // Read now and passed by value, so that the delayed steps agree with the outcome even if the
    // cat's mark changes meanwhile.
    const bool favourite = cat->withFavourite;
    const Outcome out = rules::playOutcome(playLike, a, e, favourite, v, roll, [] { return lifeDraw(10); });
    // The gain is stored only when the rules record it and it is positive; the error layer appears
    // only if that storing fails.
    if (out.recorded && out.gain > 0 && !roster_.play(tag, out.gain))
        MyErrorLayer::show(this, MyErrorLayer::kStorageError, 0, MyErrorLayer::kReplyZ, kError);
    const int bubble = out.bubble;
    runLater(0.2f, [this, tag, bubble, favourite] {
        setFukidashi(tag, bubble);
        if (favourite) catStatusChange(tag, 25);
    });
    engine::RefPtr<Cats> keep(cat);
    // Counted from the same moment as the 0.2 second delay above, so the bubble stays for about
    // 1.3 seconds, or 2.8 for a favourite, whose extra status also ends here.
    runLater(favourite ? 3.0f : 1.5f, [this, tag, favourite, keep] {
        delFukidashi(tag);
        if (favourite) {
            catStatusChange(tag, 26);
            keep->withFavourite = false;
        }
        // The flag is set right after the tutorial step is shown, so it appears after the first
        // finished play and not again.
        if (!keys::get(keys::isFirstPlay)) {
            setTutorial(11);
            keys::set(keys::isFirstPlay, true);
            keys::flush();
        }
    });
}

// ---- keeping riders with their toys

void GameLayer::catChase(float) {
    auto* yard = yardNode();
    if (!yard) return;
    for (int i = 0; i < roster_.slots(); ++i) {
        const int t = i + 1;
        Cats* cat = catByTag(t);
        if (!cat || cat->riddenItem == 0) continue;
        Item* item = objects_.itemByNo(cat->riddenItem);
        if (!item || !item->isVisible()) continue;
        // The chased item is kept three steps in front of the cat, again and again because the
        // cat's own order can change while it runs. Type 7 keeps its order.
        if (item->type != 7) yard->reorderChild(item, cat->getLocalZOrder() + 3);
        engine::RefPtr<Cats> keepCat(cat);
        engine::RefPtr<Item> keepItem(item);
        // The turn comes 0.9 seconds late and compares the positions at that time, so the cat
        // reacts with a lag. Both nodes are kept alive until then.
        runLater(0.9f, [keepCat, keepItem] { keepCat->setFlippedX(keepItem->getPositionX() > keepCat->getPositionX()); });
    }
}

void GameLayer::catSyncAction(float) {
    auto* yard = yardNode();
    if (!yard) return;
    for (int i = 0; i < roster_.slots(); ++i) {
        Cats* cat = catByTag(i + 1);
        // Only a perched cat with an item number is handled, so cats that are merely chasing an
        // item are left to catChase.
        if (!cat || !cat->perched || cat->riddenItem == 0) continue;
        if (Item* item = objects_.itemByNo(cat->riddenItem)) yard->reorderChild(item, cat->getLocalZOrder() - 20);
    }
}

void GameLayer::catWalkOnItem(float) {
    for (int i = 0; i < roster_.slots(); ++i) {
        Cats* cat = catByTag(i + 1);
        if (!cat || cat->riddenItem == 0) continue;
        Item* item = objects_.itemByNo(cat->riddenItem);
        if (!item) continue;
        // The cat is put back on the item's current position. On type 32 it stands higher: at
        // baseScale 0.5 the offset is 10.
        cat->setPosition(item->getPositionX(),
                         item->getPositionY() + (item->type == 32 ? 20 * cat->baseScale : 0.0f));
    }
}
