#pragma once
// The TV cat and the sales cat: their yard frames, close-ups and the sign.
#include <string>
#include <utility>
#include <vector>

#include "artgen/Canvas.h"

namespace qbcats {

// Every visitor picture, by frame name.
std::vector<std::pair<std::string, artgen::Image>> drawVisitors();

} // namespace qbcats
