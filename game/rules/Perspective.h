#pragma once
// Depth on the yard floor: higher up is further away, drawn smaller and
// behind. A cat stands one step in front of an object at the same height.
namespace rules {

struct Perspective {
    float scale = 1;
    int depth = 66;
};

// Scale and depth of a bowl or item standing at height y.
Perspective objectPerspective(float y);
Perspective catPerspective(float y);

} // namespace rules
