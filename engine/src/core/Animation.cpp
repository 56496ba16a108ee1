/*
 * Describes frame animations as a list of sprite frames with a delay and a loop count, and keeps
 * them by name in a cache owned by the Director. The data is passive: an Animate action reads it
 * to choose the frame to show.
 */
#include "engine/Animation.h"

#include "engine/Director.h"

namespace engine {

Animation* Animation::create() {
    auto* a = new Animation();
    a->autorelease();
    return a;
}

Animation* Animation::createWithSpriteFrames(const std::vector<SpriteFrame*>& frames, float delayPerUnit,
                                             unsigned loops) {
    Animation* a = create();
    for (SpriteFrame* f : frames) a->addSpriteFrame(f);
    a->setDelayPerUnit(delayPerUnit);
    a->setLoops(loops);
    return a;
}

void Animation::addSpriteFrame(SpriteFrame* frame) {
    if (frame) frames_.emplace_back(frame);
}

bool Animation::addSpriteFrameWithName(const std::string& frameName) {
    SpriteFrame* f = SpriteFrameCache::getInstance()->getSpriteFrameByName(frameName);
    // An unknown name adds nothing and is reported by the false result.
    if (!f) return false;
    addSpriteFrame(f);
    return true;
}

float Animation::getDuration() const {
    // Covers all loops: 6 frames at 0.1 with 2 loops last 1.2.
    return static_cast<float>(frames_.size()) * delay_ * static_cast<float>(loops_);
}

AnimationCache* AnimationCache::getInstance() { return Director::getInstance()->getAnimationCache(); }

void AnimationCache::addAnimation(Animation* animation, const std::string& name) {
    // A name already in use is given the new animation; null leaves the existing entry as it is.
    if (animation) animations_[name] = animation;
}

Animation* AnimationCache::getAnimation(const std::string& name) const {
    auto it = animations_.find(name);
    return it == animations_.end() ? nullptr : it->second.get();
}

void AnimationCache::removeAnimation(const std::string& name) { animations_.erase(name); }

} // namespace engine
