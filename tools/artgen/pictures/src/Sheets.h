#pragma once
// One builder per atlas; each fills its atlas with named frames.
#include "artgen/Atlas.h"
#include "artgen/Canvas.h"

namespace pics {

void buildUi(artgen::Atlas& parts);        // HUD, menus, buttons, marks, title bars (parts)
void buildCards(artgen::Atlas& parts);     // popups, cards, headings, stamps (parts)
void buildScenery(artgen::Atlas& parts2);  // backgrounds, doors, windows, TVs, weather (parts2)
void buildObjects(artgen::Atlas& parts3);  // foods, items, catnip, facilities, jobs (parts3)
void buildCamera(artgen::Atlas& camera);   // camera, album, share icons (camera)
void buildHelp(artgen::Atlas& play);       // help topic buttons (play)

// Single picture files.
artgen::Image background(int set);  // bg01 … bg06, 640 × 568 points
// A background with its door, window, television and weather in place.
artgen::Image furnishedRoom(int set, int weather);
artgen::Image titleScreen();        // tittle01, 320 × 568
artgen::Image promoPicture();       // SNS, the café with cats

} // namespace pics
