#pragma once
// One placed item (toy or furniture): a sprite whose tag is given by
// GameLayer::itemTag, with the play and dragging state of the yard's rules.
#include <string>

#include "engine/Sprite.h"

class Item : public engine::Sprite {
public:
    // Frame "itemC_%02d.png"; registers the item's animation "item_%03d_move"
    // when its type has one. nullptr when the frame is missing.
    static Item* create(int type);
    const char* className() const override { return "Item"; }

    // Runs the cached animation of the type under the action tag (callers
    // pass the item's no); nothing when the type has none.
    void itemAnimationStart(int actionTag, int type);
    // Stops that action and shows the still picture again.
    void itemAnimationStop(int actionTag, int type);

    float scale = 1;      // perspective scale last applied
    int player = 0;       // tag of the cat using it; 0 = none
    int type = 0;
    int no = 0;           // item_data row
    int chasers = 0;      // cats chasing or riding it
    int carrier = 0;      // tag of the cat carrying it in its mouth
    int depth = 0;        // z-order from the perspective step
    bool inStorage = false;  // put away, or taken by a playing cat
    bool grabbed = false;
    bool moving = false;
    bool busy = false;
    bool level1 = false, level2 = false, level3 = false;  // levels of types 34 and 35

protected:
    Item() = default;
};
