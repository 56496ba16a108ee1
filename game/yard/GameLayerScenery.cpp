// Facilities: the background set, the door, the window, the television and
// the floor bounds they imply.
#include <cstdio>

#include "Food.h"
#include "GameLayer.h"
#include "Item.h"
#include "Ui.h"
#include "engine/Sprite.h"
#include "Keys.h"

// Turns the facility rows into the yard's scenery in three steps: one pass picks the television,
// the background set and the extension, then the background frame and the tagged door, window and
// television pieces are replaced, and finally the bounds are set. Old pieces are removed by tag
// first, so a repeated call does not stack them. The bounds follow even when there is no yard
// node.
void GameLayer::setFacility() {
    // Last matching row wins: with televisions 2 and 3 both in use, 3 shows.
    geometry_.tvModel = 1;
    int set = 1;
    for (const auto& row : Util::getAllFacilityAbout()) {
        const int no = std::atoi(row[0].c_str());
        const bool bought = std::atoi(row[6].c_str()) != 0;
        const bool inUse = std::atoi(row[7].c_str()) != 0;
        // Rows 1 to 4 are televisions; row 6 in use gives set 2, hence bg02.png, and with none in
        // use set 1 stays.
        if (no >= 1 && no <= 4 && inUse) geometry_.tvModel = no;
        else if (no == 5 && bought) extensionOwned = true;
        else if (no >= 6 && inUse) set = no - 4;
    }

    auto* yard = yardNode();
    if (yard) {
        char name[32];
        std::snprintf(name, sizeof name, "bg%02d.png", set);
        // Read before the frame swap and put back after it, so the yard keeps its size whatever
        // the new frame measures.
        const engine::Size keep = yard->getContentSize();
        if (yard->setSpriteFrame(name)) yard->setTextureRect(engine::Rect(0, 0, keep.width, keep.height));

        // Relies on the piece tags being consecutive from kDoorWing to kTelevision.
        for (int tag = kDoorWing; tag <= kTelevision; ++tag) yard->removeChildByTag(tag);
        const engine::Size vs = ui::visibleSize();
        const float w = vs.width, h = vs.height;
        struct Piece { int tag; std::string frame; float x, y; int z; };
        char door[32], window[32], tv[32];
        std::snprintf(door, sizeof door, "door2_%02d.png", set);
        std::snprintf(window, sizeof window, "window%02d.png", set);
        std::snprintf(tv, sizeof tv, "tv%d.png", geometry_.tvModel);
        const Piece pieces[] = {
            {kDoorWing, door, w / 2 - 15.25f - 26, h / 2 + 188 + dy, 3},
            {kSlidingDoor, door, w / 2 - 15.25f + 25, h / 2 + 188 + dy, 4},
            {kWindow, window, w / 2 - 137, h / 2 + 188.25f + dy, 3},
            {kTelevision, tv, w / 2 - 95, h / 2 + 165 + dy, 4},
        };
        for (const auto& p : pieces) {
            if (auto* s = ui::sprite(p.frame)) {
                s->setPosition(p.x, p.y);
                yard->addChild(s, p.z, p.tag);
            }
        }
    }

    lowestY = 2 * (75 + dy);
    highestY = 400;
    leftmostX = 50;
    rightmostX = extensionOwned ? 600 : 300;
    foodSlotCount = extensionOwned ? 12 : 6;

    keys::set(keys::isFacilityUpdate, false);
    keys::flush();
}

