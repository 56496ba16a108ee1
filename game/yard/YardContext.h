#pragma once
// What the yard hands each of its parts: the layer to show popups on and run
// timed steps with, the yard node the cats and objects stand on, the floor's
// geometry, the cats' records, the guide and the draws. The parts know one
// another only through the hand-overs the yard wires up; this is all they
// share.
#include <functional>

#include "engine/Node.h"
#include "yard/YardTags.h"

namespace engine {
class Sprite;
}

class Cat;
class CatRoster;
class Guide;

// The floor of the yard as the facilities leave it.
struct YardGeometry {
    bool tallScreen = false;
    float dy = 0;  // 0 on a 568-point-high screen, 44 otherwise
    float lowestY = 0, highestY = 0, leftmostX = 0, rightmostX = 0;
    bool extensionOwned = false;
    int foodSlotCount = 6;
    unsigned maxCats = 3;
    int tvModel = 1;    // the television in use (facility 1 … 4)
    int weatherNo = 1;  // today's weather, 1 … 4

    // A point clamped to the floor.
    engine::Vec2 onFloor(engine::Vec2 p) const;
};

// The touch under way, shared by the parts that handle it in turn.
struct YardGesture {
    float startX = 0, startY = 0;  // where it began (0, 0 between touches)
    bool released = true;          // the finger is up
    bool objectTouched = false;    // something took the touch: no pan
    bool itemDragged = false;      // an item moves with it
    float lastStrokeX = 0, lastStrokeY = 0;  // where the last rub step was counted
    int rubbingCat = 0;            // tag of the cat whose stroke this touch started
    float panOffset = 0;           // the yard's pan: 0 before the first, then finger x to yard x
};

class YardContext {
public:
    YardContext(engine::Layer& layer, CatRoster& roster, YardGeometry& geometry, Guide& guide)
        : layer_(layer), roster_(roster), geometry_(geometry), guide_(guide) {}

    // A draw 0 … n − 1 for the yard's life rules: Util::randomBelow, unless
    // a test sets a source (then every such draw comes from it).
    static int draw(double n);
    static void setDrawSource(std::function<int(double)> source);

    engine::Layer& layer() const { return layer_; }
    engine::Sprite* yardNode() const;
    // The cat sprite with that tag in the yard node; nullptr when absent.
    Cat* cat(int tag) const;
    CatRoster& roster() const { return roster_; }
    YardGeometry& geometry() const { return geometry_; }
    Guide& guide() const { return guide_; }
    YardGesture& gesture() const { return gesture_; }

    // A popup of the yard is up (the catnip shop, the drawer moving): a tap
    // on a cat does not open its status then. Every close clears it.
    bool popupBusy() const { return popupBusy_; }
    void setPopupBusy(bool busy) { popupBusy_ = busy; }
    // Camera mode: the yard ignores every touch.
    bool touchLock() const { return touchLock_; }
    void setTouchLock(bool locked) { touchLock_ = locked; }

    // A node's world rectangle: its position in world space, its unscaled
    // content size, centred (what a touch on a yard object must hit).
    engine::Rect hitRect(const engine::Node* node) const;

    // Runs fn after `seconds` as an action of the layer: it ends with the yard.
    void later(float seconds, std::function<void()> fn) const;
    // The error popup over everything (tag and z 40000).
    void showError(int code) const;

private:
    engine::Layer& layer_;
    CatRoster& roster_;
    YardGeometry& geometry_;
    Guide& guide_;
    mutable YardGesture gesture_;
    bool popupBusy_ = false;
    bool touchLock_ = false;
};
