/*
 * Builds an item's sprite from its type number and plays the type's two-frame animation. create()
 * puts the animation in the director's shared cache under a name made from the type, and
 * itemAnimationStart() finds it there by the same name. animOf() decides both which frames are
 * registered and whether they loop, so a new animated type is added there.
 */
#include "yard/Item.h"

#include <cstdio>

#include "engine/Action.h"
#include "engine/Animation.h"
#include "engine/Director.h"

namespace {

// Type 6 with suffix "_2" gives "itemC_06_2.png"; type 501 with no suffix gives "itemC_501.png".
std::string frame(int type, const char* suffix) {
    char name[40];
    std::snprintf(name, sizeof name, "itemC_%02d%s.png", type, suffix);
    return name;
}

std::string animName(int type) {
    char name[32];
    std::snprintf(name, sizeof name, "item_%03d_move", type);
    return name;
}

enum class Anim { None, Swing, Spin, SecondLook };

Anim animOf(int type) {
    switch (type) {
    case 6: case 10: case 11: case 12: case 14: case 15: case 16: case 31: case 501: return Anim::Swing;
    case 7: return Anim::Spin;
    case 8: case 9: case 18: case 19: case 20: case 21: case 25: case 26: case 503: return Anim::SecondLook;
    default: return Anim::None;
    }
}

} // namespace

Item* Item::create(int type) {
    auto* item = new Item();
    if (!item->setSpriteFrame(frame(type, ""))) {
        // The item is not yet in the autorelease pool here, so a plain delete is right.
        delete item;
        return nullptr;
    }
    item->type = type;
    item->autorelease();

    const Anim a = animOf(type);
    if (a == Anim::None) return item;
    auto* anim = engine::Animation::create();
    switch (a) {
    case Anim::Swing:
        anim->addSpriteFrameWithName(frame(type, ""));
        anim->addSpriteFrameWithName(frame(type, "_2"));
        anim->setDelayPerUnit(0.5f);
        break;
    case Anim::Spin:
        // The still picture is not one of the spinning frames, so itemAnimationStop() has to bring
        // it back.
        anim->addSpriteFrameWithName(frame(type, "_2"));
        anim->addSpriteFrameWithName(frame(type, "_3"));
        anim->setDelayPerUnit(0.1f);
        break;
    default:
        // The same frame goes in twice so that this kind also passes the two-frame check below.
        anim->addSpriteFrameWithName(frame(type, "_2"));
        anim->addSpriteFrameWithName(frame(type, "_2"));
        anim->setDelayPerUnit(0.1f);
        break;
    }
    // Missing looks (art not there) leave the item still rather than blank.
    if (anim->getFrames().size() == 2)
        engine::Director::getInstance()->getAnimationCache()->addAnimation(anim, animName(type));
    return item;
}

void Item::itemAnimationStart(int actionTag, int t) {
    auto* anim = engine::Director::getInstance()->getAnimationCache()->getAnimation(animName(t));
    if (!anim) return;
    engine::Action* action = engine::Animate::create(anim);
    // The second look is taken once and kept; the others loop.
    if (animOf(t) != Anim::SecondLook) action = engine::RepeatForever::create(action);
    // The tag goes on after the wrapping, because the outer action is the one that runs and that
    // itemAnimationStop() looks up.
    action->setTag(actionTag);
    runAction(action);
}

void Item::itemAnimationStop(int actionTag, int t) {
    stopActionByTag(actionTag);
    setSpriteFrame(frame(t, ""));
}
