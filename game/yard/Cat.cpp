/*
 * Builds a cat sprite for a kind, registers that kind's animations in the director's shared cache
 * and plays them back by numeric code. Creation has to come before an animation change, since
 * playback looks animations up by the names init registers. Animations and breathing run as tagged
 * actions, so a new one replaces an old one once the old tag is stopped. Breathing and wandering
 * both scale by baseScale, which is set from outside.
 */
#include "yard/Cat.h"

#include <cstdio>
#include <cstdlib>

#include "engine/Action.h"
#include "engine/Animation.h"
#include "engine/Director.h"

namespace {

struct AnimSpec {
    const char* name;
    int first, second;
    float delay;
    bool forever;
};

// The eleven animations every kind has (two frames each).
constexpr AnimSpec kAnims[] = {
    {"move", 2, 3, 0.5f, true},    {"stop", 1, 1, 0.5f, false},   {"sleep", 4, 4, 0.5f, false},
    {"eat", 5, 6, 0.2f, true},     {"appeal", 7, 8, 0.4f, true},  {"attack", 9, 10, 0.3f, true},
    {"scratch", 11, 12, 0.1f, true}, {"special", 13, 13, 0.5f, false}, {"pinch", 14, 14, 0.5f, false},
    {"run", 2, 3, 0.1f, true},     {"attack2", 9, 10, 0.2f, true},
};

std::string frameName(int kind, int frame) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "cat%03d_%02d.png", kind, frame);
    return buf;
}

std::string animName(int kind, const char* what) {
    char buf[48];
    std::snprintf(buf, sizeof buf, "cat_%03d_%s", kind, what);
    return buf;
}

// An odd code maps to entry (code + 1) / 2, so 5 gives entry 3, eat, and 19 gives entry 10,
// attack2. Entry 0, move, is the fallback.
const AnimSpec* specFor(int code) {
    switch (code) {
    case 1: return &kAnims[1];
    case 3: return &kAnims[2];
    case 5: return &kAnims[3];
    case 7: return &kAnims[4];
    case 9: return &kAnims[5];
    case 11: return &kAnims[6];
    case 13: return &kAnims[7];
    case 15: return &kAnims[8];
    case 17: return &kAnims[9];
    case 19: return &kAnims[10];
    default: return &kAnims[0];  // walk
    }
}

} // namespace

Cat* Cat::create(int kind) {
    auto* cat = new Cat();
    if (!cat->init(kind)) {
        delete cat;
        return nullptr;
    }
    cat->autorelease();
    return cat;
}

bool Cat::init(int kind) {
    kind_ = kind;
    // A kind whose pictures are missing cannot be shown: no cat at all rather
    // than a broken one.
    auto* frames = engine::Director::getInstance()->getSpriteFrameCache();
    for (int f = 1; f <= 14; ++f)
        if (!frames->getSpriteFrameByName(frameName(kind, f))) return false;
    if (!setSpriteFrame("cat001_02.png") && !setSpriteFrame(frameName(kind, 2))) return false;

    auto* cache = engine::Director::getInstance()->getAnimationCache();
    for (const auto& a : kAnims) {
        auto* anim = engine::Animation::create();
        anim->addSpriteFrameWithName(frameName(kind, a.first));
        anim->addSpriteFrameWithName(frameName(kind, a.second));
        anim->setDelayPerUnit(a.delay);
        cache->addAnimation(anim, animName(kind, a.name));
    }
    // Wander steps follow the same sequence after every cat creation.
    srand48(0);
    (void)lrand48();
    return true;
}

void Cat::changeAnimation(int code, int tag, int kind) {
    const bool odd = code % 2 != 0 && code > 0 && code <= 19;
    const bool evenStop = code % 2 == 0 && code >= 2 && code <= 20;
    // Stopping comes before the lookup, so when the kind's animation is not in the cache the cat
    // is left with no action under this tag.
    if (odd || evenStop) stopActionByTag(tag);
    const AnimSpec* chosen = odd ? specFor(code) : &kAnims[0];
    auto* anim = engine::Director::getInstance()->getAnimationCache()->getAnimation(animName(kind, chosen->name));
    if (!anim) return;
    engine::Action* action = engine::Animate::create(anim);
    if (chosen->forever) action = engine::RepeatForever::create(action);
    action->setTag(tag);
    runAction(action);
}

void Cat::startBreathing(int type, int stopTag, int) {
    if (stopTag != 0) {
        stopActionByTag(stopTag);
        setScale(baseScale);
    }
    float duration, up, down;
    if (type == 30) { duration = 1; up = 1.005f; down = 0.995f; }
    else if (type == 31) { duration = 2; up = 1.03f; down = 0.97f; }
    else return;
    // The target scales are fixed from baseScale at this moment; a later change of baseScale does
    // not reach the running action until breathing is started again. With baseScale 0.5, type 31
    // swings between 0.515 and 0.485, two seconds each way.
    auto* breathe = engine::RepeatForever::create(engine::Sequence::create(
        engine::ScaleTo::create(duration, baseScale * up), engine::ScaleTo::create(duration, baseScale * down)));
    breathe->setTag(type);
    runAction(breathe);
}

void Cat::wanderStep() {
    // Four draws of the 48-bit generator, each cut to 0 … 9: two steps and
    // two signs.
    auto u = [] { return static_cast<int>(static_cast<double>(lrand48()) / 2147483648.0 * 10); };
    const int a = u(), b = u(), c = u(), d = u();
    // A draw of 0 to 4 makes the step negative, 5 to 9 positive. With a = 7, c = 3 and baseScale
    // 0.5 the cat goes 3.5 points left and, dx being negative, is drawn unflipped.
    const int dx = c <= 4 ? -a : a;
    const int dy = d <= 4 ? -b : b;
    setFlippedX(dx > 0);
    setPosition(getPositionX() + dx * baseScale, getPositionY() + dy * baseScale);
}
