#pragma once
// The game's icon for the desktop's menus and docks: the first visitor's
// head (kind 1, the ginger tabby) on a rounded tile, drawn from the same
// routine as the cat frames, at any pixel size. Small sizes get outlines a
// pixel wide at least, so the face still reads at 16 px.
#include "artgen/Canvas.h"

namespace qbcats {

// One square icon of size × size pixels.
artgen::Image drawAppIcon(int size);

} // namespace qbcats
