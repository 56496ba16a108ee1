/*
 * Moves the yard's sliding door through one touch: grab() takes it, drag() follows the finger, and
 * release() decides whether it opens wide, stays or shuts. drag() and release() do nothing unless
 * grab() has set held_.
 */
#include "yard/SlidingDoor.h"

#include <algorithm>

#include "engine/Action.h"
#include "engine/Sprite.h"
#include "ui/Ui.h"

// On a screen 320 wide the door is shut at 169.75 and open at 118.75. It opens to the left, so
// openX() is the lower limit in drag().
float SlidingDoor::closedX() { return ui::visibleSize().width / 2 - 15.25f + 25; }
float SlidingDoor::openX() { return ui::visibleSize().width / 2 - 15.25f - 26; }

bool SlidingDoor::grab(engine::Vec2 p) {
    auto* yard = yard_.yardNode();
    auto* door = yard ? yard->getChildByTag(kSlidingDoor) : nullptr;
    if (!door || !yard_.hitRect(door).containsPoint(p)) return false;
    held_ = true;
    ui::playSound("dooropen.mp3");
    return true;
}

void SlidingDoor::drag(float x) {
    if (!held_) return;
    if (auto* yard = yard_.yardNode())
        if (auto* door = yard->getChildByTag(kSlidingDoor)) door->setPositionX(std::clamp(x, openX(), closedX()));
}

void SlidingDoor::release(std::function<void()> pass) {
    if (!held_) return;
    held_ = false;
    auto* yard = yard_.yardNode();
    auto* door = yard ? yard->getChildByTag(kSlidingDoor) : nullptr;
    if (!door) return;
    if (!pass) {
        door->runAction(engine::MoveTo::create(0.3f, {closedX(), door->getPositionY()}));
        return;
    }
    if (door->getPositionX() >= kDoorThreshold) return;  // not open far enough: it stays put
    const float doorY = door->getPositionY();
    door->runAction(engine::MoveTo::create(0.3f, {openX(), doorY}));
    // The opening move takes 0.3 s, so the door is wide open before pass runs.
    yard_.later(0.5f, std::move(pass));
    // Keeps the door node alive for the delayed shutting, even if Scenery::setFacility() replaces
    // it meanwhile.
    engine::RefPtr<engine::Node> keep(door);
    yard_.later(2.0f, [keep, doorY] {
        keep->runAction(engine::MoveTo::create(0.3f, {closedX(), doorY}));
        ui::playSound("dooropen.mp3");
    });
}
