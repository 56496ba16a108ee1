/*
 * Builds a food bowl sprite and hands it over autoreleased.
 */
#include "yard/Food.h"

#include <cstdio>

Food* Food::create(int type) {
    char name[32];
    std::snprintf(name, sizeof name, "itemB_%02d%s.png", type, (type == 2 || type == 8) ? "_2" : "");
    auto* food = new Food();
    if (!food->setSpriteFrame(name)) {
        // Not yet autoreleased here, so it is freed by hand.
        delete food;
        return nullptr;
    }
    food->type = type;
    food->autorelease();
    return food;
}
