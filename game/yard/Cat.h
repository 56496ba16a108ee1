#pragma once
// One visiting cat in the yard: a sprite whose tag is its slot number + 1,
// with the cat's animations and the state flags the yard's rules read and
// write. State changes go through GameLayer::catStatusChange.
#include "engine/Sprite.h"

class Cat : public engine::Sprite {
public:
    // Frames "cat%03d_%02d.png" of the kind must exist; nullptr otherwise.
    static Cat* create(int kind);
    const char* className() const override { return "Cat"; }

    // Switches the running animation (action tag = tag). Odd codes stop the
    // current animation and start one; even codes 2–20 stop it and walk;
    // 0 and codes above 20 walk without stopping anything.
    void changeAnimation(int code, int tag, int kind);
    // Breathing: type 30 (gentle) or 31 (deep) forever under action tag
    // type; stopTag != 0 first stops that action and resets the scale.
    void startBreathing(int type, int stopTag, int tag = 0);
    // One wander step.
    void wanderStep();

    int kind() const { return kind_; }
    // Engaged: any activity flag set (see the flag list).
    bool isEngaged() const {
        return lifted || asleep || resting || running || leaving || eating || pausing || stroked || playing ||
               withFavourite || perched || treading;
    }

    float baseScale = 0;
    float strokeTimer = 0;
    bool lifted = false;
    bool asleep = false;
    bool resting = false;
    bool running = false;
    bool leaving = false;
    bool eating = false;
    bool pausing = false;
    bool grumbling = false;
    bool stroked = false;
    bool playing = false;
    bool withFavourite = false;
    bool touched = false;
    bool selected = false;
    bool strokeMotion = false;
    bool occupied = false;
    bool perched = false;
    bool treading = false;
    bool pulsing = false;
    bool secondBubble = false;
    int strokeCount = 0;
    int riddenItem = 0;
    int depth = 0;

protected:
    Cat() = default;
    bool init(int kind);
    int kind_ = 0;
};
