#pragma once
// Frame animations and the cache that keeps them by name.
#include <map>
#include <string>
#include <vector>

#include "engine/Sprite.h"

namespace engine {

class Animation : public Ref {
public:
    // loops: how many times the frames play (at least 1).
    static Animation* create();
    static Animation* createWithSpriteFrames(const std::vector<SpriteFrame*>& frames, float delayPerUnit,
                                             unsigned loops = 1);
    void addSpriteFrame(SpriteFrame* frame);
    // False when the frame name is unknown (nothing added).
    bool addSpriteFrameWithName(const std::string& frameName);
    void setDelayPerUnit(float d) { delay_ = d; }
    float getDelayPerUnit() const { return delay_; }
    void setLoops(unsigned loops) { loops_ = loops < 1 ? 1 : loops; }
    unsigned getLoops() const { return loops_; }
    void setRestoreOriginalFrame(bool r) { restore_ = r; }
    bool getRestoreOriginalFrame() const { return restore_; }
    const std::vector<RefPtr<SpriteFrame>>& getFrames() const { return frames_; }
    // frames × delay × loops.
    float getDuration() const;

private:
    Animation() = default;
    std::vector<RefPtr<SpriteFrame>> frames_;
    float delay_ = 0;
    unsigned loops_ = 1;
    bool restore_ = false;
};

class AnimationCache {
public:
    static AnimationCache* getInstance();
    void addAnimation(Animation* animation, const std::string& name);
    Animation* getAnimation(const std::string& name) const;
    void removeAnimation(const std::string& name);
    void clear() { animations_.clear(); }

private:
    std::map<std::string, RefPtr<Animation>> animations_;
};

} // namespace engine
