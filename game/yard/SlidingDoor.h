#pragma once
// The sliding door of the yard: a finger drags it between shut and open;
// let go far enough open with someone to let through, it opens wide, lets
// them through and shuts again; with nobody waiting it slides shut.
#include <functional>

#include "yard/YardContext.h"

class SlidingDoor : private YardTags {
public:
    explicit SlidingDoor(YardContext& yard) : yard_(yard) {}

    // The x of the door shut and wide open, in the yard node.
    static float closedX();
    static float openX();

    // A touch began at p (world point): true when it took the door.
    bool grab(engine::Vec2 p);
    bool held() const { return held_; }
    // The held door follows the finger (x in the yard node).
    void drag(float x);
    // The finger is up. With someone to let through (pass) and the door
    // left open past the threshold: it opens wide, pass runs 0.5 s later and
    // the door shuts 2 s after the release. Left at the threshold or beyond
    // it stays where it is; with nobody to let through it slides shut.
    void release(std::function<void()> pass);

private:
    YardContext& yard_;
    bool held_ = false;
};
