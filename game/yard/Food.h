#pragma once
// One food bowl in the yard: a sprite whose tag is 10300 + its slot, with the
// state the eating and dragging rules read and write.
#include "engine/Sprite.h"

class Food : public engine::Sprite {
public:
    // Frame "itemB_%02d.png" ("itemB_%02d_2.png" for types 2 and 8); nullptr
    // when the frame is missing.
    static Food* create(int type);
    const char* className() const override { return "Food"; }

    float scale = 1;       // perspective scale last applied
    int eater = 0;         // tag of the cat eating from it; 0 = none
    int type = 0;          // food kind
    int no = 0;            // food_data row
    int depth = 0;         // z-order from the perspective step
    bool ready = false;    // cats may find it (set when a touch on the yard ends)
    bool eating = false;   // a cat eats from it: keeps its z-order, not clamped
    bool grabbed = false;  // the finger holds it

protected:
    Food() = default;
};
