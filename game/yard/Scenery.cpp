/*
 * Turns the facility rows into the yard's look and its limits, and adds the weather behind the
 * door and the window. setFacility() writes the television, the extension, the floor bounds and
 * the bowl count into the shared YardGeometry, and rebuilds the pieces on the yard node.
 * addWeather() reads the weather number and the vertical offset dy from the same geometry, so
 * these must be set before it runs.
 */
#include <cstdio>

#include "yard/Scenery.h"

#include <cstdlib>

#include "data/Keys.h"
#include "data/Util.h"
#include "engine/Action.h"
#include "engine/Animation.h"
#include "engine/Director.h"
#include "engine/Sprite.h"
#include "ui/Ui.h"

// May run again after a change of facilities: the old pieces are replaced, and the geometry is
// updated even when there is no yard node.
void Scenery::setFacility() {
    YardGeometry& geometry = yard_.geometry();
    // Last matching row wins: with televisions 2 and 3 both in use, 3 shows.
    geometry.tvModel = 1;
    // Set 1 is the look when no row from 6 up is in use.
    int set = 1;
    for (const auto& row : Util::catalogueFacilities()) {
        const int no = std::atoi(row[0].c_str());
        const bool bought = std::atoi(row[6].c_str()) != 0;
        const bool inUse = std::atoi(row[7].c_str()) != 0;
        // Televisions and sets count when in use, but the extension counts as soon as it is
        // bought. Row 6 gives set 2, hence "bg02.png", "door2_02.png" and "window02.png".
        if (no >= 1 && no <= 4 && inUse) geometry.tvModel = no;
        else if (no == 5 && bought) geometry.extensionOwned = true;
        else if (no >= 6 && inUse) set = no - 4;
    }

    auto* yard = yard_.yardNode();
    if (yard) {
        char name[32];
        std::snprintf(name, sizeof name, "bg%02d.png", set);
        // The size is saved before the frame changes and put back after it, so the yard node keeps
        // its dimensions whatever the new picture measures. If the picture is missing, the old
        // background stays.
        const engine::Size keep = yard->getContentSize();
        if (yard->setSpriteFrame(name)) yard->setTextureRect(engine::Rect(0, 0, keep.width, keep.height));

        // Removes by tag range, so the tags of the pieces have to stay between kDoorWing and
        // kTelevision.
        for (int tag = kDoorWing; tag <= kTelevision; ++tag) yard->removeChildByTag(tag);
        const engine::Size vs = ui::visibleSize();
        const float w = vs.width, h = vs.height;
        struct Piece { int tag; std::string frame; float x, y; int z; };
        char door[32], window[32], tv[32];
        std::snprintf(door, sizeof door, "door2_%02d.png", set);
        std::snprintf(window, sizeof window, "window%02d.png", set);
        std::snprintf(tv, sizeof tv, "tv%d.png", geometry.tvModel);
        // Both door pieces use one picture. The sliding one starts at SlidingDoor::closedX() and
        // the fixed wing stands at openX(), so an open door covers the wing. Keep these offsets
        // equal to the ones in SlidingDoor.
        const Piece pieces[] = {
            {kDoorWing, door, w / 2 - 15.25f - 26, h / 2 + 188 + geometry.dy, 3},
            {kSlidingDoor, door, w / 2 - 15.25f + 25, h / 2 + 188 + geometry.dy, 4},
            {kWindow, window, w / 2 - 137, h / 2 + 188.25f + geometry.dy, 3},
            {kTelevision, tv, w / 2 - 95, h / 2 + 165 + geometry.dy, 4},
        };
        for (const auto& p : pieces) {
            if (auto* s = ui::sprite(p.frame)) {
                s->setPosition(p.x, p.y);
                yard->addChild(s, p.z, p.tag);
            }
        }
    }

    // With dy at 10 the lower bound is 2 * 85 = 170.
    geometry.lowestY = 2 * (75 + geometry.dy);
    geometry.highestY = 400;
    geometry.leftmostX = 50;
    geometry.rightmostX = geometry.extensionOwned ? 600 : 300;
    geometry.foodSlotCount = geometry.extensionOwned ? 12 : 6;

    // Cleared last, when the facilities have been applied.
    keys::set(keys::isFacilityUpdate, false);
    keys::flush();
}

// Needs the yard node to exist, and belongs once to each yard node, since it adds pictures without
// removing earlier ones.
void Scenery::addWeather() {
    const YardGeometry& geometry = yard_.geometry();
    auto* yard = yard_.yardNode();
    const engine::Size vs = ui::visibleSize();
    const float w = vs.width, h = vs.height;
    auto addRain = [&](const char* anim, const char* f1, const char* f2, engine::Vec2 at) {
        auto* cache = engine::Director::getInstance()->getAnimationCache();
        // The animation is made at the first rain and then reused from the shared cache.
        auto* animation = cache->getAnimation(anim);
        if (!animation) {
            animation = engine::Animation::create();
            animation->addSpriteFrameWithName(f1);
            animation->addSpriteFrameWithName(f2);
            animation->setDelayPerUnit(0.2f);
            cache->addAnimation(animation, anim);
        }
        auto* rain = ui::sprite(f1);
        if (!rain) return;
        rain->setPosition(at);
        rain->setOpacity(50);
        rain->runAction(engine::RepeatForever::create(engine::Animate::create(animation)));
        // At z 2 the rain lies over the far picture (1) and behind the door and window pieces (3
        // and 4).
        yard->addChild(rain, 2);
    };
    char name[32];
    std::snprintf(name, sizeof name, "weather1_%d.png", geometry.weatherNo);
    const engine::Vec2 farAt(w / 2 - 15.25f, h / 2 + 188 + geometry.dy);
    if (auto* far = ui::sprite(name)) {
        far->setPosition(farAt);
        yard->addChild(far, 1, kFarWeather);
    }
    // Weather 3 is the one with rain, drawn once behind the door and once at the window.
    if (geometry.weatherNo == 3) addRain("rain1", "rain1_01.png", "rain1_02.png", farAt);
    std::snprintf(name, sizeof name, "weather2_%d.png", geometry.weatherNo);
    const engine::Vec2 nearAt(w / 2 - 137, h / 2 + 188.25f + geometry.dy);
    if (auto* nearPic = ui::sprite(name)) {
        nearPic->setPosition(nearAt);
        yard->addChild(nearPic, 2, kNearWeather);
    }
    if (geometry.weatherNo == 3) addRain("rain2", "rain02_01.png", "rain02_02.png", nearAt);
}
