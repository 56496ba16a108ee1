// Cats playing with items and the toys that move by themselves.
#include "yard/CatPlay.h"

#include <cstdlib>

#include "boot/ErrorLayer.h"
#include "data/Keys.h"
#include "engine/Action.h"
#include "engine/Sprite.h"
#include "rules/CatRules.h"
#include "yard/Cat.h"
#include "yard/CatLife.h"
#include "yard/CatRoster.h"
#include "yard/Guide.h"
#include "yard/Item.h"
#include "yard/YardObjects.h"

namespace {

// Tags the endless swing made by shake(), so that the play which started it can stop that one
// action by tag and leave the item's other actions running.
constexpr int kShakeAction = 4510;  // the shake of an item under a playing cat
constexpr int kMouseRunAction = 14014;
// Spots a self-moving toy or a cleaner can head for. itemPosition() draws x and y separately, so
// the two tables aren't pairs: any drawn x can meet any drawn y.
constexpr float kTargetX[] = {30, 60, 90, 120, 150, 180, 210, 240, 270, 300};
constexpr float kTargetY[] = {180, 200, 220, 240, 260, 280, 300, 330, 360, 390};

// Gives a whole number from 0 to n − 1: draw(2) is a coin toss, draw(10) a roll of 0 to 9.
int draw(double n) { return YardContext::draw(n); }

bool isType(int t, std::initializer_list<int> types) {
    for (int x : types)
        if (x == t) return true;
    return false;
}

// Swings an item between two fixed points, at + (dx, dy) and at − (dx, dy), until it is stopped.
// The moves are absolute, so the item doesn't drift however long the play lasts. One full swing
// takes twice step: a step of 0.3 gives 0.6 seconds.
engine::Action* shake(engine::Vec2 at, float dx, float dy, float step) {
    auto* a = engine::RepeatForever::create(engine::Sequence::create(engine::MoveTo::create(step, {at.x + dx, at.y + dy}),
                                                                     engine::MoveTo::create(step, {at.x - dx, at.y - dy})));
    a->setTag(kShakeAction);
    return a;
}

// Picks the kinds for which keepCarriedToys() holds the toy closer in (17 instead of 20), higher
// (8 instead of 0) and more tilted (20 degrees instead of 5).
bool bigMouthKind(int kind) {
    switch (kind) {
    case 12: case 19: case 22: case 29: case 35: case 40: return true;
    default: return false;
    }
}

} // namespace

// What one play needs, gathered once by start(). The delayed steps capture it by value, so each
// has its own copy, and the two RefPtrs keep cat and item alive until the last step has run. s, x
// and y are a snapshot: they don't follow an item that moves during the play.
struct CatPlay::Play {
    int tag, kind;
    engine::RefPtr<Cat> cat;
    engine::RefPtr<Item> item;
    int itag, type, no;
    float s, x, y;  // the cat's scale, the item's position
};

// ---- search

void CatPlay::searchItems(int tag) {
    // Looks for an item within the cat's reach and starts a play with it. A cat in the middle of
    // something else, or still enjoying a favourite, doesn't look at all.
    Cat* cat = yard_.cat(tag);
    if (!cat) return;
    if (cat->playing || cat->running || cat->eating || cat->asleep || cat->stroked || cat->withFavourite) return;
    // The reach is a box centred on the cat, two thirds of its drawn size each way: a 90 by 60 cat
    // at scale 1 reaches 30 to each side and 20 up and down.
    const engine::Size cs = cat->getContentSize() * (2.0f / 3.0f) * cat->baseScale;
    const engine::Vec2 c = cat->getPosition();
    const engine::Rect reach(c.x - cs.width / 2, c.y - cs.height / 2, cs.width, cs.height);
    for (int k = 0; k < objects_.itemCount(); ++k) {
        Item* item = objects_.itemAt(k);
        if (!item || item->inStorage || item->grabbed) continue;
        // Tested inside the loop because the loop itself sets it: once the cat has taken an item,
        // the next free item ends the search. When choosePlayKind() gives 0 the cat is free again
        // and the search goes on.
        if (cat->occupied) return;
        const engine::Size is = item->getContentSize();
        const float s = item->scale;
        const engine::Vec2 p = item->getPosition();
        // Only part of the item counts as touchable: the lower half, and of that the left half for
        // low items or the middle half for tall ones. At scale 1, an 80 by 60 item at (100, 100)
        // gives x 60 to 100 and y 70 to 100; a 120 by 120 one at (200, 200) gives x 170 to 230 and
        // y 140 to 200.
        const float left = is.height >= 100 ? p.x - is.width / 4 * s : p.x - is.width / 2 * s;
        const engine::Rect target(left, p.y - is.height / 2 * s, is.width / 2 * s, is.height / 2 * s);
        if (!target.intersectsRect(reach)) continue;

        const Util::Row itemAbout = objects_.itemCatalogueRow(item->type);
        if (itemAbout[0].empty()) continue;  // no catalogue row: nothing to play
        const CatRecord* record = yard_.roster().at(tag);
        if (!record) return;
        const Util::Row about = Util::catalogueKind(record->kind);
        // Column 9 of the item's row is the code that choosePlayKind() switches on; column 11 of
        // the cat's row is how it takes to play, where −1 narrows the choice of plays.
        const int a = std::atoi(itemAbout[9].c_str());
        const int playLike = std::atoi(about[11].c_str());
        const int n = draw(10);

        bool favourite = false;
        for (int f : rules::favouriteItems(about[10]))
            if (f == item->type) favourite = true;
        if (favourite) {
            // A favourite skips the refusal test. The flag stays up through the play and is
            // normally lowered at the end of bonus(), which also uses it for the longer
            // celebration.
            cat->withFavourite = true;
        } else if (rules::refusesPlay(playLike, a, n)) {
            // A refusal keeps the cat occupied for five seconds, so it doesn't roll again on the
            // same item at the next search. The captured pointer keeps the cat alive until the
            // timer fires.
            cat->occupied = true;
            engine::RefPtr<Cat> keep(cat);
            yard_.later(5.0f, [keep] { keep->occupied = false; });
            return;
        }
        objects_.scaleZorderAdjust(itemTag(k));
        cat->occupied = true;
        // start() finds the item through player, so this must be set before it. On an item shared
        // by several cats it names just the latest one.
        item->player = tag;
        // Closes the item to other cats, since the search passes over whatever has this flag. It
        // has to come before choosePlayKind(), which opens the item again for a chase or a tower.
        item->inStorage = true;
        const int kind = choosePlayKind(tag, item, a, playLike);
        if (kind > 0) start(tag, kind);
    }
}

// Turns the item's play code into a play kind for play(), or 0 for no play. It does more than
// choose: it also sets moving, riddenItem, chasers and carrier, which the chase, the ride and the
// carrying rely on, so call it just once for each play and right before start().
int CatPlay::choosePlayKind(int tag, Item* item, int a, int playLike) {
    Cat* cat = yard_.cat(tag);
    // With playLike at −1 the draw has two outcomes, so eightNineOr() gives only sitting (8) or
    // napping (9); otherwise the livelier kind c comes up one time in three.
    const int G = playLike != -1 ? 3 : 2;
    auto eightNineOr = [&](int c) {
        const int m = draw(G);
        return m == 0 ? 8 : m == 1 ? 9 : c;
    };
    switch (a) {
    case 0: return 2;
    case 1: return 1;
    case 2: return draw(2) == 0 ? 3 : 2;
    case 3: {
        const int r = draw(5);
        // Type 9 is chased every time, other toys with this code one time in five. A toy already
        // moving is joined whatever the roll; otherwise the cat pounces on it.
        if (item->type == 9 || r == 0) {
            item->moving = true;
            item->inStorage = false;  // several cats may join the chase
        }
        if (item->moving) {
            if (cat) cat->riddenItem = item->no;
            // Counted before start() runs, so chase() sees 1 for the cat that sets the toy going
            // and 2 or more for those that join.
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
    // Type 21 is pounced on until a long enough pounce tips it over and sets moving; from then on
    // it is scratched.
    case 7: return item->type == 21 && !item->moving ? 2 : 7;
    case 8: return draw(2) == 0 ? 9 : 8;
    case 9: return eightNineOr(10);
    case 10: return 11;
    case 11: return eightNineOr(12);
    case 12: {
        // A cat with playLike −1 draws 0 or 1 and so sits or naps. Others draw 0 to 3, which adds
        // treading (2) and scratching (3).
        const int m = playLike != -1 ? draw(4) : draw(2);
        return m == 0 ? 8 : m == 1 ? 9 : m == 3 ? 7 : 12;
    }
    case 13: {
        const bool tower34 = item->type == 34, tower35 = item->type == 35;
        // Type 34 has two places, level1 and level3; type 35 has three. The tower is full only
        // when all of its own places are taken.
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
        // Kind 13 takes level1, so it is offered only while level1 is free. Type 34 offers it as
        // long as level1 is empty; type 35 fills level3 and level2 first and offers it for the
        // last place.
        if ((tower34 && item->level1) || (tower35 && (!item->level2 || !item->level3)))
            return draw(2) == 1 ? 8 : 9;
        return eightNineOr(13);
    }
    case 14: return 14;
    default: return 2;
    }
}

// Frees the cat first, so it gets loose even when the item number no longer finds an item.
// withFavourite is left alone here, because bonus() lowers it on its own timer.
void CatPlay::releaseItem(int tag, int itemNo) {
    if (Cat* cat = yard_.cat(tag)) cat->occupied = false;
    Item* item = objects_.itemByNo(itemNo);
    if (!item) return;
    item->player = 0;
    const bool tower = item->type == 34 || item->type == 35;
    if (tower && (item->level1 || item->level2 || item->level3)) return;  // others still on it
    item->inStorage = false;
    item->busy = false;
}

// ---- the play kinds

void CatPlay::start(int tag, int kind) {
    Cat* cat = yard_.cat(tag);
    if (!cat) return;
    // Any rest, sleep, run or stroke ends before the play sets its own state. Scale and depth are
    // brought up to date next, because the snapshot below takes baseScale and the plays place
    // things relative to the cat's z order.
    life_.endActivityForEpisode(tag, cat);
    life_.scaleAdjust(tag);
    life_.zOrderAdjust(tag);
    Item* item = nullptr;
    for (int k = 0; k < objects_.itemCount() && !item; ++k)
        if (Item* it = objects_.itemAt(k); it && it->isVisible() && it->player == tag) item = it;
    // With no visible item assigned to this cat there is nothing to play, so the cat's own flags
    // are lowered again; otherwise it would never search for another item.
    if (!item) {
        cat->occupied = false;
        cat->withFavourite = false;
        return;
    }
    const int itag = item->getTag();
    objects_.lifePerspective(itag, false);
    const Play p{tag, kind, cat, item, itag, item->type, item->no, cat->baseScale, item->getPositionX(), item->getPositionY()};
    play(p);
}

void CatPlay::play(const Play& p) {
    switch (p.kind) {
    case 1: bat(p); break;
    case 2: pounce(p); break;
    case 3: hug(p); break;
    case 4: chase(p); break;
    case 5: ride(p); break;
    case 6: carried(p); break;
    case 7: scratch(p); break;
    case 8: case 9: sitOrNap(p); break;
    case 10: lieOn(p); break;
    case 11: box(p); break;
    case 12: tread(p); break;
    case 13: top(p); break;
    case 14: cuddle(p); break;
    default: releaseItem(p.tag, p.no); break;  // no such play: the item is free again
    }
}

// Flips the cat when the item lies to its left. The running and carrying code uses the flag the
// other way round: there a flipped cat has the toy to its right.
void CatPlay::faceItem(const Play& p) const { p.cat->setFlippedX(p.cat->getPositionX() > p.x); }

void CatPlay::reorder(engine::Node* node, int z) const {
    if (auto* yard = yard_.yardNode()) yard->reorderChild(node, z);
}

// bat
void CatPlay::bat(const Play& p) {
    const bool f = p.cat->isFlippedX();
    // The item is brought to the cat, not the cat to the item: 45 to the side it faces and 18
    // down, both scaled. At scale 0.8 that is 36 and 14.4.
    const engine::Vec2 at(p.cat->getPositionX() + (f ? -45 : 45) * p.s, p.cat->getPositionY() - 18 * p.s);
    p.item->setPosition(at);
    life_.statusChange(p.tag, 9);
    p.item->busy = true;
    const float sg = f ? -1.0f : 1.0f;
    p.item->runAction(shake(at, 5 * p.s * sg, 5 * p.s * sg, 0.3f));
    yard_.later(5.0f, [=, this] {
        life_.statusChange(p.tag, 10);
        p.item->stopActionByTag(kShakeAction);
        // The item rolls away from the cat for half a second. The release below waits the same
        // time, so no other cat can take the item while it is still rolling.
        p.item->runAction(engine::Spawn::create(engine::MoveBy::create(0.5f, {f ? -70.0f : 70.0f, 0}),
                                                  engine::RotateBy::create(0.5f, f ? -270.0f : 270.0f)));
        bonus(p.tag, draw(10), p.type);
        yard_.later(0.5f, [=, this] { releaseItem(p.tag, p.no); });
    });
}

// pounce
void CatPlay::pounce(const Play& p) {
    faceItem(p);
    const bool f = p.cat->isFlippedX();
    float dx = 25, dy = 25;
    if (p.type >= 14 && p.type <= 16) dx = 40, dy = -5;
    else if (p.type == 501) dx = 10, dy = 25;
    // The cat stays on the side it came from. With the default offset of 25 and a scale of 0.8, an
    // item at x 200 puts a cat from the right at 220 and one from the left at 180.
    p.cat->setPosition(p.x + (f ? dx : -dx) * p.s, p.y + dy * p.s);
    reorder(p.item.get(), p.cat->getLocalZOrder() + 3);
    life_.statusChange(p.tag, 13);
    p.item->busy = true;
    p.item->setFlippedX(f);
    const bool animated = p.type == 15 || p.type == 16 || p.type == 501;
    if (animated) p.item->itemAnimationStart(p.no, p.type);
    else if (p.type != 14) {
        const float sg = f ? -1.0f : 1.0f;
        p.item->runAction(shake({p.x, p.y}, 5 * p.s * sg, 5 * p.s * sg, 0.2f));
    }
    const bool noBonus = p.type >= 7 && p.type <= 9;
    // Types 7 to 9 give no score here, so their pounce has a fixed length. For the rest the length
    // also makes the roll: d runs from 0 to 29, so d / 3 gives 0 to 9, and 20 seconds score as 6.
    const int d = noBonus ? 5 : draw(30);
    yard_.later(static_cast<float>(d), [=, this] {
        life_.statusChange(p.tag, 14);
        if (animated) p.item->itemAnimationStop(p.no, p.type);
        p.item->stopActionByTag(kShakeAction);
        // The toy runs off once the cat lets go. Its run takes 3 seconds, so it is over before the
        // release at 3.5.
        if (p.type == 6) {
            p.item->itemAnimationStart(p.no, p.type);
            windUpMouseMove(p.itag);
        }
        // A pounce of 18 seconds or more, 12 of the 30 possible lengths, tips the item over. The
        // moving flag goes up only after the fall, and choosePlayKind() then answers with
        // scratching.
        if (p.type == 21 && d >= 18) {
            p.item->runAction(engine::Sequence::create(
                engine::Spawn::create(engine::MoveBy::create(0.3f, {f ? -30.0f : 30.0f, 0}),
                                      engine::RotateBy::create(0.3f, f ? -90.0f : 90.0f)),
                engine::CallFunc::create([p] {
                    p.item->moving = true;
                    p.item->itemAnimationStart(p.no, p.type);
                })));
        }
        // bonus() normally lowers withFavourite. Where it isn't called the flag must be lowered
        // here, or the cat would never search again.
        if (noBonus) p.cat->withFavourite = false;
        else bonus(p.tag, d / 3, p.type);
        yard_.later(3.5f, [=, this] { releaseItem(p.tag, p.no); });
    });
}

// hug
void CatPlay::hug(const Play& p) {
    faceItem(p);
    float dx = 10, dy = 10;
    bool animated = false, shaken = false;
    if (p.type >= 10 && p.type <= 12) animated = true;
    else if (p.type == 14) dx = 30, dy = 5;
    else if (p.type == 15 || p.type == 16) dx = 30, dy = -5, animated = true;
    else shaken = true;
    p.cat->setPosition(p.x - dx * p.s, p.y + dy * p.s);
    reorder(p.item.get(), p.cat->getLocalZOrder() + 3);
    life_.statusChange(p.tag, 15);
    p.item->busy = true;
    if (animated) p.item->itemAnimationStart(p.no, p.type);
    if (shaken) p.item->runAction(shake({p.x, p.y}, 1 * p.s, 3 * p.s, 0.4f));
    const int d = draw(30);
    // True for all types but 14 to 16: when the hug ends those stay where they are, while the
    // others slide a little forward and down.
    const bool slides = shaken || (p.type >= 10 && p.type <= 12);
    yard_.later(static_cast<float>(d), [=, this] {
        life_.statusChange(p.tag, 16);
        p.item->stopActionByTag(kShakeAction);
        if (animated) p.item->itemAnimationStop(p.no, p.type);
        if (slides)
            p.item->runAction(engine::MoveBy::create(0.3f, {p.cat->isFlippedX() ? -20.0f : 20.0f, -20 * p.s}));
        bonus(p.tag, d / 3, p.type);
        yard_.later(3.5f, [=, this] { releaseItem(p.tag, p.no); });
    });
}

// chase
void CatPlay::chase(const Play& p) {
    p.cat->running = true;
    // The first cat has already started the toy, the frame timer and the end timer. A joining cat
    // needs only the flag and the running animation; radioToyRunaway() moves it along from the
    // next leg on, through its riddenItem.
    if (p.item->chasers > 1) {  // a further cat joins the chase already under way
        p.cat->changeAnimation(17, p.tag, p.cat->kind());
        return;
    }
    life_.statusChange(p.tag, 7);
    p.cat->running = true;
    p.item->itemAnimationStart(p.no, p.type);
    radioToyRunaway(p.itag);
    // The toy gets a head start of 0.8 seconds, the same delay radioToyRunaway() uses before it
    // sends the cats after it.
    yard_.later(0.8f, [=, this] {
        life_.statusChange(p.tag, 8);
        p.cat->changeAnimation(17, p.tag, p.cat->kind());
        chaseFrame();
        yard_.layer().schedule([this](float) { chaseFrame(); }, 0.1f, "catChase");
    });
    yard_.later(30.0f, [=, this] {
        // Lowering moving ends the chain of runs at its next 2 second check. A leg begun just
        // before may still need 2 seconds for the toy and up to 0.8 + 2.0 = 2.8 for the cats,
        // which is why the state changes and the end of the timer wait 2.8.
        p.item->moving = false;
        p.item->chasers = 0;
        p.item->carrier = 0;
        for (int i = 0; i < yard_.roster().slots(); ++i) {
            const int t = i + 1;
            Cat* rider = yard_.cat(t);
            if (!rider || rider->riddenItem != p.no) continue;
            engine::RefPtr<Cat> keepRider(rider);
            yard_.later(2.8f, [=, this] {
                life_.statusChange(t, 5);
                bonus(t, draw(10), p.type);
            });
            // Cleared late on purpose: the cats' part of the last leg starts up to 0.8 seconds
            // after this point and finds them by riddenItem.
            yard_.later(2.0f, [keepRider] { keepRider->riddenItem = 0; });
            yard_.later(10.5f, [=, this] { releaseItem(t, p.no); });
        }
        yard_.later(2.8f, [=, this] {
            p.item->itemAnimationStop(p.no, p.type);
            yard_.layer().unschedule("catChase");
        });
    });
}

// ride
void CatPlay::ride(const Play& p) {
    // Puts the item well behind the cat, so the cat is drawn sitting on top of it. rideFrame()
    // repeats this, because the cat's z order changes as the two move.
    reorder(p.item.get(), p.cat->getLocalZOrder() - 20);
    p.item->moving = true;
    p.cat->occupied = true;
    life_.statusChange(p.tag, 17);
    p.cat->setPosition(p.x, p.y + 27 - 0.8f * p.s);
    rideFrame();
    yard_.layer().schedule([this](float) { rideFrame(); }, 0.1f, "catSyncAction");
    // Needs riddenItem, set in choosePlayKind(), to find the rider. It calls itself again until
    // moving is lowered, so the last leg may run on for up to 2 seconds after the ride ends.
    cleanerMove(p.itag);
    yard_.later(10.0f, [=, this] {
        p.item->moving = false;
        life_.statusChange(p.tag, 18);
        yard_.layer().unschedule("catSyncAction");
        life_.scaleAdjust(p.tag);
        objects_.lifePerspective(p.itag, false);
        bonus(p.tag, draw(10), p.type);
        yard_.later(8.0f, [=, this] {
            // The ride is over: the cat no longer counts as the cleaner's rider.
            p.cat->riddenItem = 0;
            releaseItem(p.tag, p.no);
        });
    });
}

// carried
void CatPlay::carried(const Play& p) {
    // No state code is given: the cat carries on with its own movement and keepCarriedToys()
    // brings the toy along ten times a second.
    p.cat->setPosition(p.x, p.y);
    p.item->itemAnimationStart(p.no, p.type);
    yard_.layer().schedule([this](float) { keepCarriedToys(); }, 0.1f, "itemSyncAction");
    yard_.later(8.0f, [=, this] {
        // The following must stop before the drop, or the next tick would put the toy back at the
        // cat's mouth and undo the move.
        yard_.layer().unschedule("itemSyncAction");
        const bool f = p.cat->isFlippedX();
        p.item->runAction(engine::Spawn::create(engine::MoveBy::create(0.5f, {f ? 30.0f : -30.0f, 0}),
                                                  engine::RotateTo::create(0.5f, f ? -230.0f : 230.0f)));
        bonus(p.tag, draw(10), p.type);
        yard_.later(1.1f, [=, this] {
            p.item->setRotation(0);
            p.item->itemAnimationStop(p.no, p.type);
            p.item->setFlippedX(!p.item->isFlippedX());
            // The item may have left the yard during the delay, so it is reordered only while it
            // is still the yard's child.
            if (auto* y2 = yard_.yardNode(); y2 && p.item->getParent() == y2) y2->reorderChild(p.item.get(), p.cat->depth - 10);
        });
        yard_.later(8.0f, [=, this] {
            p.item->carrier = 0;
            releaseItem(p.tag, p.no);
        });
    });
}

// scratch
void CatPlay::scratch(const Play& p) {
    // These types are scratched from higher up, 30 times the scale above the item's own position,
    // and only they are marked busy.
    const bool high = isType(p.type, {22, 23, 32});
    p.cat->setPosition(p.x, high ? p.y + 30 * p.s : p.y);
    if (high) p.item->busy = true;
    reorder(p.cat.get(), p.item->getLocalZOrder() + 10);
    life_.statusChange(p.tag, 19);
    const int d = draw(20);
    yard_.later(static_cast<float>(d), [=, this] {
        bonus(p.tag, d / 2, p.type);
        life_.statusChange(p.tag, 20);
        yard_.later(5.5f, [=, this] { releaseItem(p.tag, p.no); });
    });
}

// sit, nap
void CatPlay::sitOrNap(const Play& p) {
    const bool sit = p.kind == 8;
    float dx = 0, dy = 0;
    int level = 0;
    // Places on the towers lie at different heights depending on how deep the item stands, hence
    // the two values in the offsets below. dx is scaled with the cat but dy is used as it is.
    const bool deep = p.item->depth >= 40;
    if (isType(p.type, {24, 32, 27, 28, 30})) dy = sit ? 30 : 20;
    else if (p.type == 29) dy = sit ? 40 : 30;
    else if (p.type == 502) dy = sit ? 24 : 20;
    else if (p.type == 34) {
        if (!p.item->level1) level = 1, dx = 0, dy = sit ? 1 : -10;
        else level = 3, dx = 10, dy = sit ? (deep ? 60 : 55) : (deep ? 50 : 40);
    } else if (p.type == 35) {
        // Type 35 fills level3, then level2, then level1, while type 34 fills level1 before
        // level3. choosePlayKind() counts on this when it decides which plays are still possible.
        if (!p.item->level3) level = 3, dx = -28, dy = sit ? (deep ? 80 : 70) : (deep ? 70 : 60);
        else if (!p.item->level2) level = 2, dx = 10, dy = sit ? (deep ? 33 : 28) : (deep ? 25 : 20);
        else level = 1, dx = sit ? 10.0f : 5.0f, dy = sit ? -25 : -30;
    }
    if (level == 1) p.item->level1 = true;
    if (level == 2) p.item->level2 = true;
    if (level == 3) p.item->level3 = true;
    p.cat->setPosition(p.x + dx * p.s, p.y + dy);
    // Subtracting the level draws a cat on a lower place in front of one higher up. With a depth
    // of 50, sitting cats get 69 on level1 and 67 on level3; napping cats get 59 and 57.
    if (dy != 0) reorder(p.cat.get(), p.item->depth + (sit ? 20 : 10) - level);
    life_.statusChange(p.tag, sit ? 21 : 23);
    if (p.type == 31) p.item->itemAnimationStart(p.no, p.type);
    p.item->busy = true;
    const int d = draw(sit ? 20 : 30);
    yard_.later(static_cast<float>(d), [=, this] {
        life_.statusChange(p.tag, sit ? 22 : 24);
        if (p.type == 31) p.item->itemAnimationStop(p.no, p.type);
        // level was captured when the cat climbed up, so exactly its own place is cleared,
        // whatever other cats have taken or left since.
        if (level == 1) p.item->level1 = false;
        if (level == 2) p.item->level2 = false;
        if (level == 3) p.item->level3 = false;
        bonus(p.tag, sit ? d / 2 : d / 3, p.type);
        yard_.later(5.5f, [=, this] { releaseItem(p.tag, p.no); });
    });
}

// lie on
void CatPlay::lieOn(const Play& p) {
    // Only items with a raised surface lift the cat and bring it in front; with an offset of 0 the
    // cat keeps its z order.
    const float o = (p.type == 24 || p.type == 30) ? 22.0f : p.type == 29 ? 30.0f : 0.0f;
    p.cat->setPosition(p.x, p.y + o);
    if (o > 0) reorder(p.cat.get(), p.item->getLocalZOrder() + 10);
    life_.statusChange(p.tag, 15);
    p.item->busy = true;
    const int d = draw(20);
    yard_.later(static_cast<float>(d), [=, this] {
        life_.statusChange(p.tag, 16);
        bonus(p.tag, d / 2, p.type);
        yard_.later(5.5f, [=, this] { releaseItem(p.tag, p.no); });
    });
}

// box
void CatPlay::box(const Play& p) {
    p.item->itemAnimationStart(p.no, p.type);
    p.cat->setFlippedX(false);
    p.cat->setPosition(p.type == 26 ? engine::Vec2(p.x - 8 * p.s, p.y - 15) : engine::Vec2(p.x - 5 * p.s, p.y - 5));
    // The cat goes behind the item, so the front of the item covers part of it.
    reorder(p.cat.get(), p.item->getLocalZOrder() - 10);
    life_.statusChange(p.tag, 23);
    p.item->busy = true;
    const int d = draw(120);
    yard_.later(static_cast<float>(d), [=, this] {
        p.item->itemAnimationStop(p.no, p.type);
        life_.statusChange(p.tag, 24);
        // The nap lasts 0 to 119 seconds, and dividing by 12 brings it down to the usual roll of 0
        // to 9.
        bonus(p.tag, d / 12, p.type);
        yard_.later(5.5f, [=, this] { releaseItem(p.tag, p.no); });
    });
}

// tread
void CatPlay::tread(const Play& p) {
    if (p.type == 31) p.item->itemAnimationStart(p.no, p.type);
    p.cat->treading = true;
    p.cat->setFlippedX(false);
    p.cat->setPosition(p.x - 5 * p.s, p.y - 5);
    reorder(p.cat.get(), p.item->getLocalZOrder() + 20);
    yard_.layer().schedule([this](float) { treadFrame(); }, 1.0f, "catWalkOnItem");
    p.item->busy = true;
    yard_.later(10.0f, [=, this] {
        if (p.type == 31) p.item->itemAnimationStop(p.no, p.type);
        p.cat->treading = false;
        life_.statusChange(p.tag, 24);
        yard_.layer().unschedule("catWalkOnItem");
        bonus(p.tag, draw(10), p.type);
        yard_.later(5.5f, [=, this] { releaseItem(p.tag, p.no); });
    });
}

// top
void CatPlay::top(const Play& p) {
    // Takes the tower's lowest place, which choosePlayKind() has found free. It is given back when
    // the play ends, before releaseItem() checks whether anyone is still on the tower.
    if (p.type == 34 || p.type == 35) p.item->level1 = true;
    p.cat->setFlippedX(true);
    p.cat->setPosition(p.type == 35 ? engine::Vec2(p.x + 78 * p.s, p.y - 25) : engine::Vec2(p.x + 53 * p.s, p.y - 5));
    reorder(p.cat.get(), p.item->getLocalZOrder() + 10);
    life_.statusChange(p.tag, 13);
    p.item->busy = true;
    yard_.later(10.0f, [=, this] {
        if (p.type == 34 || p.type == 35) p.item->level1 = false;
        life_.statusChange(p.tag, 14);
        bonus(p.tag, draw(10), p.type);
        yard_.later(5.5f, [=, this] { releaseItem(p.tag, p.no); });
    });
}

// cuddle
void CatPlay::cuddle(const Play& p) {
    p.item->itemAnimationStart(p.no, p.type);
    p.cat->setFlippedX(false);
    p.cat->setPosition(p.x, p.y);
    // Both are placed relative to the cat's stored depth, the cat at +4 and the item at +2, so the
    // cat lies just in front of the item.
    reorder(p.cat.get(), p.cat->depth + 4);
    reorder(p.item.get(), p.cat->depth + 2);
    life_.statusChange(p.tag, 21);
    p.item->busy = true;
    const int d = draw(50);
    yard_.later(static_cast<float>(d), [=, this] {
        p.item->itemAnimationStop(p.no, p.type);
        life_.statusChange(p.tag, 22);
        // The length runs from 0 to 49, so this roll is 0 to 4 and doesn't reach the 9 that the
        // other plays can give.
        bonus(p.tag, d / 12, p.type);
        yard_.later(5.5f, [=, this] { releaseItem(p.tag, p.no); });
    });
}

// ---- bonus

void CatPlay::bonus(int tag, int roll, int itemType) {
    // Scores a finished play, stores the gain and shows the cat's reaction. The plays call it
    // right after their closing state change, so a favourite's codes 25 and 26 follow that one.
    Cat* cat = yard_.cat(tag);
    const CatRecord* record = yard_.roster().at(tag);
    if (!cat || !record) return;
    const Util::Row about = Util::catalogueKind(record->kind);
    const Util::Row itemAbout = objects_.itemCatalogueRow(itemType);
    const int playLike = std::atoi(about[11].c_str());
    const int v = std::atoi(itemAbout[4].c_str()), a = std::atoi(itemAbout[9].c_str());
    const std::string& playDate = record->playDate;
    // A date shorter than ten characters counts as no earlier play, and the cat is then treated as
    // having last played 1800 seconds ago.
    const double e = playDate.size() < 10 ? 1800 : Util::secondsSince(playDate);
    const bool favourite = cat->withFavourite;
    const rules::Outcome out = rules::playOutcome(playLike, a, e, favourite, v, roll, [] { return draw(10); });
    if (out.recorded && out.gain > 0 && !yard_.roster().play(tag, out.gain))
        yard_.showError(ErrorLayer::kStorageError);
    const int bubble = out.bubble;
    yard_.later(0.2f, [this, tag, bubble, favourite] {
        life_.showSpeechBubble(tag, bubble);
        if (favourite) life_.statusChange(tag, 25);
    });
    engine::RefPtr<Cat> keep(cat);
    // A favourite's reaction is shown for 3 seconds instead of 1.5. favourite was captured
    // earlier, so this step matches the one that began the reaction even if the cat's flag has
    // changed since.
    yard_.later(favourite ? 3.0f : 1.5f, [this, tag, favourite, keep] {
        life_.hideSpeechBubble(tag);
        if (favourite) {
            life_.statusChange(tag, 26);
            keep->withFavourite = false;
        }
        // The guide page about playing comes once, after the first finished play, and the flag is
        // written out at once so that it survives a restart.
        if (!keys::get(keys::isFirstPlay)) {
            yard_.guide().show(11);
            keys::set(keys::isFirstPlay, true);
            keys::flush();
        }
    });
}

// ---- keeping riders with their toys

void CatPlay::chaseFrame() {
    auto* yard = yard_.yardNode();
    if (!yard) return;
    for (int i = 0; i < yard_.roster().slots(); ++i) {
        const int t = i + 1;
        Cat* cat = yard_.cat(t);
        if (!cat || cat->riddenItem == 0) continue;
        Item* item = objects_.itemByNo(cat->riddenItem);
        if (!item || !item->isVisible()) continue;
        if (item->type != 7) yard->reorderChild(item, cat->getLocalZOrder() + 3);
        engine::RefPtr<Cat> keepCat(cat);
        engine::RefPtr<Item> keepItem(item);
        // The cat turns 0.9 seconds late, but the positions are compared when the timer fires, so
        // it faces where the toy is by then. The captured pointers keep both alive until that
        // moment.
        yard_.later(0.9f, [keepCat, keepItem] { keepCat->setFlippedX(keepItem->getPositionX() > keepCat->getPositionX()); });
    }
}

void CatPlay::rideFrame() {
    auto* yard = yard_.yardNode();
    if (!yard) return;
    for (int i = 0; i < yard_.roster().slots(); ++i) {
        Cat* cat = yard_.cat(i + 1);
        if (!cat || !cat->perched || cat->riddenItem == 0) continue;
        if (Item* item = objects_.itemByNo(cat->riddenItem)) yard->reorderChild(item, cat->getLocalZOrder() - 20);
    }
}

void CatPlay::treadFrame() {
    for (int i = 0; i < yard_.roster().slots(); ++i) {
        Cat* cat = yard_.cat(i + 1);
        if (!cat || cat->riddenItem == 0) continue;
        Item* item = objects_.itemByNo(cat->riddenItem);
        if (!item) continue;
        cat->setPosition(item->getPositionX(),
                         item->getPositionY() + (item->type == 32 ? 20 * cat->baseScale : 0.0f));
    }
}

// ---- toys that move by themselves

engine::Vec2 CatPlay::itemPosition() const {
    // Only the first nine entries of each table are ever drawn.
    float x = kTargetX[draw(9)];
    const float y = kTargetY[draw(9)];
    // With the extension owned, half of the targets move 300 to the right: x then runs from 30 to
    // 270 or from 330 to 570.
    if (yard_.geometry().extensionOwned && draw(2) == 1) x += 300;
    return {x, y};
}

// One leg of a toy's run, with the cats that have it as riddenItem sent after it. It starts the
// next leg itself every 2 seconds for as long as moving is set and the toy is still in the yard.
void CatPlay::radioToyRunaway(int tag) {
    Item* item = objects_.itemByTag(tag);
    if (!item) return;
    const engine::Vec2 target = itemPosition();
    item->setFlippedX(target.x > item->getPositionX());
    item->runAction(engine::MoveTo::create(2.0f, target));
    engine::RefPtr<Item> keep(item);
    const int no = item->no;
    // Cats stop below the toy by 60 times their scale, 48 at scale 0.8; for type 7 they run to the
    // very same spot.
    const float k = item->type == 7 ? 0.0f : 60.0f;
    yard_.later(0.8f, [this, keep, no, target, k] {
        for (int i = 0; i < yard_.roster().slots(); ++i) {
            Cat* cat = yard_.cat(i + 1);
            if (!cat || cat->riddenItem != no) continue;
            cat->setFlippedX(keep->getPositionX() > cat->getPositionX());
            float t = static_cast<float>(draw(20)) * 0.1f;
            // Draws under 1.2 seconds become 2.0, so a cat's leg takes 1.2 to 2 seconds and cats
            // after the same toy spread out.
            if (t < 1.2f) t = 2.0f;
            cat->runAction(engine::MoveTo::create(t, {target.x, target.y - k * cat->baseScale}));
        }
    });
    yard_.later(2.0f, [this, keep, tag] {
        if (keep->moving && keep->getParent()) radioToyRunaway(tag);
    });
}

void CatPlay::cleanerMove(int tag) {
    Item* item = objects_.itemByTag(tag);
    if (!item) return;
    Cat* rider = nullptr;
    for (int i = 0; i < yard_.roster().slots() && !rider; ++i)
        if (Cat* cat = yard_.cat(i + 1); cat && cat->riddenItem == item->no) rider = cat;
    if (!rider) return;  // a cleaner with nobody on it stays put
    const engine::Vec2 target = itemPosition();
    item->runAction(engine::MoveTo::create(2.0f, target));
    // Fine adjustment of the rider's height by how far up the target is. For a target y of 220 and
    // a scale of 0.8 the rider goes to 220 + 31 − 2.4 = 248.6.
    const float k = target.y <= 200 ? 0.5f : target.y <= 240 ? 3.0f : 2.5f;
    // The same 2 seconds as the cleaner's own move, so that the rider stays on it all the way.
    rider->runAction(engine::MoveTo::create(2.0f, {target.x, target.y + 31 - k * rider->baseScale}));
    engine::RefPtr<Item> keep(item);
    yard_.later(2.0f, [this, keep, tag] {
        if (keep->moving && keep->getParent()) cleanerMove(tag);
    });
}

// A single run without a next leg. The caller has already started the item's animation; it is
// stopped here when the 3 seconds are over.
void CatPlay::windUpMouseMove(int tag) {
    Item* item = objects_.itemByTag(tag);
    if (!item) return;
    const engine::Vec2 target = itemPosition();
    item->setFlippedX(target.x > item->getPositionX());
    auto* run = engine::MoveTo::create(3.0f, target);
    run->setTag(kMouseRunAction);
    item->runAction(run);
    engine::RefPtr<Item> keep(item);
    const int no = item->no, type = item->type;
    yard_.later(3.0f, [keep, no, type] { keep->itemAnimationStop(no, type); });
}

void CatPlay::keepCarriedToys() {
    auto* yard = yard_.yardNode();
    if (!yard) return;
    for (int k = 0; k < objects_.itemCount(); ++k) {
        Item* item = objects_.itemAt(k);
        if (!item || !item->isVisible() || item->type != 18 || item->carrier == 0) continue;
        Cat* cat = yard_.cat(item->carrier);
        if (!cat) continue;
        const CatRecord* record = yard_.roster().at(item->carrier);
        // The roster's kind comes first; the cat's own is used when it has no record.
        const int kind = record ? record->kind : cat->kind();
        const float d = bigMouthKind(kind) ? 17.0f : 20.0f;
        const float c = bigMouthKind(kind) ? 8.0f : 0.0f;
        const float e = bigMouthKind(kind) ? -20.0f : -5.0f;
        const bool f = cat->isFlippedX();
        item->setFlippedX(f);
        // A flipped cat holds the toy on its right, any other on its left. For a flipped
        // big-mouthed cat at scale 0.8 the toy sits 13.6 to the right and 6.4 up.
        float l = f ? d : -d;
        const float a = f ? e : -e, g = f ? -45.0f : 45.0f;
        float m = c;
        // A resting cat has the toy straight in front, 5 higher and turned by 45 degrees. The turn
        // takes 0.1 seconds, the length of one tick.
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
        // Has to come after scaleZorderAdjust(), so that the toy ends up 3 in front of the cat
        // whatever order that call gave it.
        yard->reorderChild(item, cat->getLocalZOrder() + 3);
    }
}
