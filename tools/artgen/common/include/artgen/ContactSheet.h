#pragma once
// A PNG grid of frames with their names under each, on a checkerboard so
// transparency and white art show. For looking at what was generated.
#include <string>
#include <utility>
#include <vector>

#include "artgen/Canvas.h"

namespace artgen {

struct ContactItem {
    std::string name;
    const Image* image;
};

// cell: the box (pixels) each frame is shown in: larger frames are scaled
// down to fit, smaller ones are shown pixel for pixel. Title goes on top.
bool writeContactSheet(const std::string& path, const std::string& title,
                       const std::vector<ContactItem>& items, std::string* error,
                       int cell = 160, int columns = 10);

} // namespace artgen
