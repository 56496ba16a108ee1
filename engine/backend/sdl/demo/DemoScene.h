#pragma once
// A small scene that exercises every kind of drawing the game uses: image
// sprites, atlas frames (one stored rotated), flips, tint and opacity,
// Chinese labels in both system fonts (one wrapped), a menu of two-picture
// buttons, colour layers and running actions. Its pictures are drawn here
// with SDL surfaces, so it needs no game art.
#include "engine/Node.h"

#include <string>

namespace qbdemo {

// Writes the demo pictures (PNG) into dir; false when that failed.
bool writeDemoPictures(const std::string& dir);
// Needs writeDemoPictures(dir) and an installed renderer.
engine::Scene* createDemoScene(const std::string& dir);
// A busy screen for the benchmark: a full-screen background, `sprites` cat
// sprites in different orientations and `labels` Chinese labels.
// upright: no flips, turns or atlas frames stored rotated.
engine::Scene* createLoadScene(const std::string& dir, int sprites, int labels, bool upright = false);

} // namespace qbdemo
