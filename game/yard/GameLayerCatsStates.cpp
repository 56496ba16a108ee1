// Cat states: the state-change table, random rest / sleep / run, waking,
// perspective and depth, pushing overlapping cats apart, random spots.
#include <cmath>
#include <cstdlib>

#include "Cats.h"
#include "GameLayer.h"
#include "engine/Action.h"

namespace {

// Cats whose scale or depth a breathing or pose animation owns.
bool poseOwnsScale(const Cats* c) {
    // Eating, perched and running are not in this list, so cats in those states still follow the
    // perspective scale and depth.
    return c->asleep || c->resting || c->stroked || c->pausing || c->playing || c->treading;
}

} // namespace

// Gives 0 for a tag without a record; callers then fall back on the kind held by the cat itself.
int GameLayer::catKindOfTag(int tag) const {
    const CatRecord* c = roster_.slot(tag);
    return c ? c->kind : 0;
}

// Most codes come in pairs, one setting a flag with its picture and one clearing it. An unknown
// tag is ignored, which delayed callers rely on, since the cat may have left the yard by then.
void GameLayer::catStatusChange(int tag, int code) {
    Cats* cat = catByTag(tag);
    if (!cat) return;
    int k = catKindOfTag(tag);
    if (k == 0) k = cat->kind();
    auto walk = [&](int c) { cat->changeCatImage(c, tag, k); };
    switch (code) {
    case 1:
        cat->asleep = false;
        walk(4);
        cat->catScaleAction(30, 31);
        delFukidashi(tag);
        break;
    case 2: cat->resting = false; walk(2); break;
    // Ends sleep like code 1 but starts the scale action from 0 instead of 30. The random waking
    // in catChangeStop uses 1, a cat called to a meal uses 3.
    case 3:
        cat->asleep = false;
        walk(4);
        cat->catScaleAction(0, 31);
        delFukidashi(tag);
        break;
    case 4: cat->resting = false; walk(2); break;
    case 5:
        if (cat->running) cat->running = false;
        walk(18);
        break;
    case 6:
        cat->asleep = true;
        walk(3);
        cat->catScaleAction(31, 30);
        setFukidashi(tag, 1);
        break;
    case 7: cat->stroked = true; walk(7); break;
    case 8: cat->stroked = false; walk(8); break;
    // Codes 9, 13, 15 and 19 set the same playing flag and differ only in the picture; each is
    // followed by the code that ends it.
    case 9: cat->playing = true; walk(9); break;
    case 10: cat->playing = false; walk(10); break;
    case 11: cat->eating = true; walk(5); break;
    case 12: cat->eating = false; walk(6); break;
    case 13: cat->playing = true; walk(19); break;
    case 14: cat->playing = false; walk(20); break;
    case 15: cat->playing = true; walk(7); break;
    case 16: cat->playing = false; walk(8); break;
    case 17: cat->perched = true; walk(1); break;
    case 18: cat->perched = false; walk(2); break;
    case 19: cat->playing = true; walk(11); break;
    case 20: cat->playing = false; walk(12); break;
    case 21: cat->pausing = true; walk(1); break;
    case 22: cat->pausing = false; walk(2); break;
    // Looks like sleep, with the same picture, scale action and bubble, but sets pausing instead
    // of asleep, so catChangeStop cannot wake the cat; code 24 ends it.
    case 23:
        cat->pausing = true;
        walk(3);
        cat->catScaleAction(31, 30);
        setFukidashi(tag, 1);
        break;
    case 24:
        cat->pausing = false;
        walk(4);
        cat->catScaleAction(0, 31);
        delFukidashi(tag);
        break;
    // Codes 25 and 26 change only the picture and touch no flag.
    case 25: walk(13); break;
    case 26: walk(14); break;
    default: cat->catScaleAction(0, 30); break;  // back to the base scale
    }
}

void GameLayer::catChangeStart() {
    for (int i = 0; i < roster_.slots(); ++i) {
        const int tag = i + 1;
        Cats* cat = catByTag(tag);
        if (!cat) continue;
        // The pass ends at the first engaged cat: at most one cat of those
        // before it changes per tick.
        if (cat->isEngaged()) return;
        // One draw decides for the cat: three values mean sleep, seven rest, ten a run, and any
        // other leaves it as it is.
        const int n = Util::retRandumNum(50);
        const int k = catKindOfTag(tag) ? catKindOfTag(tag) : cat->kind();
        if (n >= 1 && n <= 3) {
            catStatusChange(tag, 6);
        } else if (n >= 4 && n <= 10) {
            // The state table has codes for ending a rest or a run but none for starting one, so
            // the flag and picture are set here directly.
            cat->resting = true;
            cat->changeCatImage(1, tag, k);
            cat->catScaleAction(30, 30);
        } else if (n >= 11 && n <= 20) {
            cat->running = true;
            cat->changeCatImage(17, tag, k);
            catRunaway(tag);
        }
    }
}

void GameLayer::catChangeStop() {
    for (int i = 0; i < roster_.slots(); ++i) {
        const int tag = i + 1;
        Cats* cat = catByTag(tag);
        if (!cat) continue;
        // lrand48 yields 0 to 2^31 - 1, so m runs from 0 to 99. A resting cat gets up on four of
        // these values and a sleeping cat wakes on one, so sleep lasts about four times as long on
        // average.
        const int m = static_cast<int>(static_cast<double>(lrand48()) / 2147483648.0 * 100);
        if (m >= 1 && m <= 4 && cat->resting) catStatusChange(tag, 2);
        if (m == 0 && cat->asleep) catStatusChange(tag, 1);
    }
}

// Spots lie on a grid with steps of 30: a draw of 4 gives x = 150 or y = 240. With the extension
// owned, a further draw may move the spot 300 to the right.
engine::Vec2 GameLayer::catPosition() {
    const int x = 30 + 30 * Util::retRandumNum(9);
    const int y = 120 + 30 * Util::retRandumNum(9);
    const int extra = extensionOwned && Util::retRandumNum(2) == 1 ? 300 : 0;
    return {static_cast<float>(x + extra), static_cast<float>(y)};
}

void GameLayer::catRunaway(int tag) {
    Cats* cat = catByTag(tag);
    if (!cat) return;
    const engine::Vec2 to = catPosition();
    cat->setFlippedX(to.x > cat->getPositionX());
    cat->runAction(engine::MoveTo::create(2, to));
    // The layer times the end of the run, so this delay must match the duration of the move. Only
    // the tag is captured, and the cat is looked up again when code 5 arrives.
    runAction(engine::Sequence::create(engine::DelayTime::create(2),
                                       engine::CallFunc::create([this, tag] { catStatusChange(tag, 5); })));
}

void GameLayer::catScaleAdjust(int tag) {
    Cats* cat = catByTag(tag);
    if (!cat) return;
    const Perspective p = rules::catPerspective(cat->getPositionY());
    // Scale and depth are recorded even while a pose owns the drawn scale, because other methods
    // size their boxes and offsets by baseScale.
    cat->baseScale = p.scale;
    cat->depth = p.depth;
    if (!poseOwnsScale(cat)) cat->setScale(p.scale);
}

// Applies the depth that catScaleAdjust stored, so that method has to run first for the order to
// match the cat's position.
void GameLayer::catZorderAdjust(int tag) {
    Cats* cat = catByTag(tag);
    if (!cat || poseOwnsScale(cat)) return;
    if (auto* yard = yardNode(); yard && cat->getLocalZOrder() != cat->depth) yard->reorderChild(cat, cat->depth);
}

void GameLayer::catNotBump(int tag) {
    Cats* cat = catByTag(tag);
    if (!cat) return;
    const engine::Rect bb = cat->getBoundingBox();
    const int bw = static_cast<int>(bb.size.width * cat->baseScale);
    const int bh = static_cast<int>(bb.size.height * cat->baseScale);
    const bool rides = cat->riddenItem != 0;
    // The box covers the middle 60 percent of the size, or 20 percent for a riding cat: with bw =
    // 100 at x = 100 it spans 70 to 130, or 90 to 110.
    const float r = rides ? 0.1f : 0.3f, m = rides ? 0.2f : 0.6f;
    auto box = [&](engine::Vec2 at) { return engine::Rect(at.x - r * bw, at.y - r * bh, m * bw, m * bh); };
    const engine::Rect mine = box(cat->getPosition());
    for (int i = 0; i < roster_.slots(); ++i) {
        const int other = i + 1;
        if (other == tag) continue;
        Cats* o = catByTag(other);
        if (!o || !mine.intersectsRect(box(o->getPosition()))) continue;
        // Cats tied to a toy, perch, pause or bowl are not pushed, as that would move them off
        // their place.
        if (o->playing || o->perched || o->pausing || o->eating) continue;
        // Each call moves the other cat by one step of 5 percent of bw, 4 units for a width of 80,
        // so a deep overlap takes several calls. A riding cat also shifts the other vertically;
        // this cat itself never moves.
        const float v = rides ? 5 * o->baseScale : 0;
        // This cat not right of the other (exactly on top included): push it right.
        if (cat->getPositionX() > o->getPositionX())
            o->setPosition(o->getPositionX() - 0.05f * bw, o->getPositionY() + v);
        else
            o->setPosition(o->getPositionX() + 0.05f * bw, o->getPositionY() - v);
    }
}
