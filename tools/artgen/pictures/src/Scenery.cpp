// The café room and its extension, doors, windows, televisions and the
// weather seen through them (atlas "parts2"; bg01 also as a picture file).
//
// Geometry (yard-node points, y up; the canvas below is y down, so canvas
// y = 568 − yard y): the back wall runs from yard y 414 to the top; the door
// pair stands centred at yard y 472 (wing x 118.75, slide x 169.75), the
// window at x 23, the television at (65, 449); the floor band where bowls and
// items stand is yard y 150–400.
#include <cmath>
#include <cstdio>
#include <string>

#include "Kit.h"
#include "Sheets.h"

namespace pics {
namespace {

using namespace artgen;

// Formats one integer into an atlas or file name, so fmt must hold exactly one int conversion:
// "bg%02d.png" with 3 gives "bg03.png". Output longer than 63 characters is cut off by snprintf
// rather than overrunning the buffer.
std::string num(const char* fmt, int n) {
    char buf[64];
    std::snprintf(buf, sizeof buf, fmt, n);
    return buf;
}

// Canvas size in points. The wall, floor, skirting and the flip from yard y to canvas y in
// furnishedRoom all depend on these numbers, so they have to agree with the yard geometry: 568 −
// 414 gives the 154 of the wall base.
constexpr double kW = 640, kH = 568;
constexpr double kWallBase = 154;  // canvas y of the skirting (yard y 414)

// Palette and style choices for one room set. theme() fills the fields by position, so a field
// that is moved or inserted here has to be moved in every return there too, or colours land in the
// wrong place without a compile error wherever the types still fit.
struct Theme {
    Color wall, wallPattern, floorA, floorB, floorLine, skirting, frame, frameDark, curtain, rug;
    int pattern;  // 0 stripes, 1 shoji grid, 2 dots, 3 leaves, 4 wide stripes, 5 stars
    // Only 1 and 3 have their own branch in floorArea. The values 0, 2, 4 and 5 share the plank
    // branch and differ only through the floor colours of the set.
    int floor;    // 0 planks, 1 tatami, 2 planks light, 3 tiles, 4 white planks, 5 dark planks
};

// Maps a set number to its palette. Sets 2 to 6 have their own case; 1 and any number outside that
// range get the default palette, so an unknown set still draws a complete room.
Theme theme(int set) {
    switch (set) {
    case 2: return {Color::hex(0xf6ecd6), Color::hex(0xb38a5c), Color::hex(0xd9d49a), Color::hex(0xc7c282), Color::hex(0x8c8a52),
                    Color::hex(0x8e5a32), Color::hex(0x9a6a3e), Color::hex(0x6b4226), Color::hex(0xf6ecd6), Color::hex(0x7fae7a), 1, 1};
    case 3: return {Color::hex(0xffe4ea), Color::hex(0xffffff), Color::hex(0xf2d2b0), Color::hex(0xe8c29c), Color::hex(0xc9976e),
                    Color::hex(0xf28aa5), Color::hex(0xf7a8b8), Color::hex(0xc45d7a), Color::hex(0xffb8c8), Color::hex(0xffc6d3), 2, 2};
    case 4: return {Color::hex(0xe0f4e6), Color::hex(0x9fd4b0), Color::hex(0xf4ecd8), Color::hex(0xd8e8d0), Color::hex(0xa8c0a0),
                    Color::hex(0x5fb593), Color::hex(0x8fd0b0), Color::hex(0x3f8a6a), Color::hex(0xfff0a8), Color::hex(0xb8e0c0), 3, 3};
    case 5: return {Color::hex(0xe4f2fb), Color::hex(0xbfe0f4), Color::hex(0xf6f2ea), Color::hex(0xe6e0d4), Color::hex(0xb8b0a2),
                    Color::hex(0x5a9fcf), Color::hex(0xffffff), Color::hex(0x4a7fae), Color::hex(0x9fd3f0), Color::hex(0x9fd3f0), 4, 4};
    case 6: return {Color::hex(0xd9cff0), Color::hex(0xfff3b0), Color::hex(0x9a6e52), Color::hex(0x86603f), Color::hex(0x5e3e28),
                    Color::hex(0x5e4a94), Color::hex(0xa98fde), Color::hex(0x4a3a7a), Color::hex(0x9379c9), Color::hex(0xb8a8e8), 5, 5};
    default: return {Color::hex(0xfff1da), Color::hex(0xf3d9b0), Color::hex(0xdca66c), Color::hex(0xcf9658), Color::hex(0x9e6a3c),
                     Color::hex(0x8e5a32), Color::hex(0xc98a52), Color::hex(0x6b4226), Color::hex(0xf7a8b8), Color::hex(0xf4c0a0), 0, 0};
    }
}

// Paints one strip of back wall from x0 to x1, from the top of the canvas to the skirting. The
// layers go on in order: gradient, pattern, wainscot, rail. The wainscot therefore covers the
// lower 34 points of whatever pattern was chosen.
void wall(cairo_t* cr, const Theme& t, int set, double x0, double x1, bool extension) {
    cairo_save(cr);
    cairo_rectangle(cr, x0, 0, x1 - x0, kWallBase);
    // The pattern loops test only where a shape starts, so shapes can run past x1. The clip cuts
    // them at the strip edge and keeps the left room's pattern out of the extension.
    cairo_clip(cr);
    Color base = extension ? t.wall.mix(pal::white, 0.25) : t.wall;
    cairo_rectangle(cr, x0, 0, x1 - x0, kWallBase);
    fillVertical(cr, base.lighter(0.2), base.darker(0.04), 0, kWallBase);
    // Empties the path so that the wall rectangle cannot become part of the pattern fill below,
    // which would tint the whole wall.
    cairo_new_path(cr);
    // The pattern is translucent, so each case gathers all its shapes in one path and fills once.
    // Filling them one by one would darken the places where they overlap, such as the crossings of
    // the grid.
    setColor(cr, t.wallPattern.withAlpha(0.55));
    switch (t.pattern) {
    case 1:  // shoji-like grid
        for (double x = x0 + 10; x < x1; x += 40) cairo_rectangle(cr, x, 0, 2.5, kWallBase);
        for (double y = 20; y < kWallBase; y += 34) cairo_rectangle(cr, x0, y, x1 - x0, 2);
        cairo_fill(cr);
        break;
    case 2:  // dots
        // Integer division turns y into a row number: 12 gives 0, 30 gives 1, 48 gives 2. Odd rows
        // shift by 9, half the spacing, so the dots stagger. The divisor has to stay equal to the
        // row step, and the leaves and stars below use the same scheme.
        for (double y = 12; y < kWallBase; y += 18)
            for (double x = x0 + ((int(y) / 18) % 2 ? 9 : 0); x < x1; x += 18) ellipse(cr, x, y, 3, 3);
        cairo_fill(cr);
        break;
    case 3:  // little leaves
        for (double y = 16; y < kWallBase; y += 30)
            for (double x = x0 + ((int(y) / 30) % 2 ? 15 : 0); x < x1; x += 30) {
                // The path is not part of the state that cairo saves, so the rotated leaf stays in
                // the path after the restore and only the transform is undone. That is what lets
                // one fill after the loops paint all the leaves.
                cairo_save(cr);
                cairo_translate(cr, x, y);
                cairo_rotate(cr, 0.6);
                ellipse(cr, 0, 0, 5, 2.5);
                cairo_restore(cr);
            }
        cairo_fill(cr);
        break;
    case 4:  // wide stripes
        for (double x = x0; x < x1; x += 32) cairo_rectangle(cr, x, 0, 14, kWallBase);
        cairo_fill(cr);
        break;
    case 5:  // little stars
        for (double y = 14; y < kWallBase; y += 26)
            for (double x = x0 + ((int(y) / 26) % 2 ? 13 : 0); x < x1; x += 26) star(cr, x, y, 3.6, 1.5, 5);
        cairo_fill(cr);
        break;
    default:  // thin stripes
        for (double x = x0; x < x1; x += 16) cairo_rectangle(cr, x, 0, 5, kWallBase);
        cairo_fill(cr);
    }
    // Wainscot band.
    cairo_rectangle(cr, x0, kWallBase - 34, x1 - x0, 34);
    fillVertical(cr, t.frame.lighter(0.35), t.frame.lighter(0.15), kWallBase - 34, kWallBase);
    cairo_new_path(cr);
    // Panels are 18 wide on a pitch of 24, leaving gaps of 6. For a strip from 0 to 320 the last
    // one starts at 318, and the clip leaves just 2 points of it.
    for (double x = x0 + 6; x < x1; x += 24) {
        roundedRect(cr, x, kWallBase - 30, 18, 24, 3);
    }
    setColor(cr, t.frame.darker(0.15).withAlpha(0.35));
    cairo_set_line_width(cr, 1);
    cairo_stroke(cr);
    // The rail spans 118 to 121 and so covers the top edge of the wainscot at 120.
    cairo_rectangle(cr, x0, kWallBase - 36, x1 - x0, 3);
    setColor(cr, t.frameDark);
    cairo_fill(cr);
    cairo_restore(cr);
    (void)set;
}

// Paints the floor between x0 and x1 from the wall base down to the bottom of the canvas, 414
// points. A base gradient goes first, then the covering chosen by t.floor, then a shadow along the
// wall over all of it.
void floorArea(cairo_t* cr, const Theme& t, double x0, double x1) {
    cairo_save(cr);
    cairo_rectangle(cr, x0, kWallBase, x1 - x0, kH - kWallBase);
    cairo_clip(cr);
    cairo_rectangle(cr, x0, kWallBase, x1 - x0, kH - kWallBase);
    fillVertical(cr, t.floorA.darker(0.06), t.floorA.lighter(0.06), kWallBase, kH);
    cairo_new_path(cr);
    double vx = (x0 + x1) / 2;  // vanishing centre for the board seams
    switch (t.floor) {
    case 1: {  // tatami: mats with dark borders
        for (int r = 0; r < 4; ++r) {
            // Rows start at y 160, 264, 368 and 472, and a mat is 98 high on a pitch of 104. The
            // last row ends at 570, two points beyond the canvas, so four rows are just enough.
            double y0 = kWallBase + 6 + r * 104;
            // Odd rows begin half a mat further left, so the joints between mats do not line up
            // from row to row. The part left of x0 is removed by the clip.
            for (double x = x0 - (r % 2) * 60; x < x1; x += 120) {
                roundedRect(cr, x + 3, y0, 114, 98, 3);
                fillVertical(cr, t.floorA, t.floorB, y0, y0 + 98);
                // This stroke borders the same rounded rectangle that was just filled, so it
                // relies on fillVertical leaving the path in place. The stroke then clears it, and
                // the weave lines start from an empty path.
                setColor(cr, t.floorLine);
                cairo_set_line_width(cr, 4);
                cairo_stroke(cr);
                for (double yy = y0 + 6; yy < y0 + 96; yy += 5) {
                    cairo_move_to(cr, x + 6, yy);
                    cairo_line_to(cr, x + 114, yy);
                }
                setColor(cr, t.floorLine.withAlpha(0.12));
                cairo_set_line_width(cr, 1);
                cairo_stroke(cr);
            }
        }
        break;
    }
    case 3: {  // soft checker tiles
        // The counts are fixed: 12 rows of 36 give 432 points against the 414 needed, and 18
        // columns give 648 against the 640 of the full canvas. A wider floor would need more
        // columns.
        for (int r = 0; r < 12; ++r)
            for (int c = 0; c < 18; ++c) {
                // Only squares with an even row and column sum join the path; the others stay open
                // and show the base gradient as the second tile tone.
                if ((r + c) % 2) continue;
                cairo_rectangle(cr, x0 + c * 36, kWallBase + r * 36, 36, 36);
            }
        setColor(cr, t.floorB);
        cairo_fill(cr);
        break;
    }
    default: {  // planks with seams converging slightly towards the wall
        // The step grows with the distance from the wall, which suggests perspective: it is 26.7
        // at y 168 and 36 at y 354.
        for (double y = kWallBase + 14; y < kH; y += 26 + (y - kWallBase) * 0.05) {
            cairo_move_to(cr, x0, y);
            cairo_line_to(cr, x1, y);
        }
        setColor(cr, t.floorLine.withAlpha(0.35));
        cairo_set_line_width(cr, 1.5);
        cairo_stroke(cr);
        int row = 0;
        for (double y = kWallBase; y < kH; y += 26 + (y - kWallBase) * 0.05, ++row) {
            // Repeats the loop's own step, so each band ends exactly where the next begins: 154 to
            // 180, then 180 to 207.3. If one formula changes, the other has to follow.
            double h = 26 + (y - kWallBase) * 0.05;
            for (double x = x0 + (row % 3) * 47; x < x1; x += 140) {
                cairo_move_to(cr, x, y);
                cairo_line_to(cr, x, y + h);
            }
            // Alternating board tone.
            if (row % 2) {
                cairo_rectangle(cr, x0, y, x1 - x0, h);
                setColor(cr, t.floorB.withAlpha(0.35));
                cairo_fill(cr);
            }
        }
        setColor(cr, t.floorLine.withAlpha(0.3));
        cairo_set_line_width(cr, 1.2);
        cairo_stroke(cr);
        (void)vx;
    }
    }
    // Soft light from the back and a shadow at the wall.
    cairo_rectangle(cr, x0, kWallBase, x1 - x0, 30);
    // The dark tint fades from a quarter opacity at the wall to nothing 30 points below it. The
    // context keeps its own reference to the pattern once it is the source, so destroying it after
    // the fill releases only this function's reference.
    cairo_pattern_t* p = cairo_pattern_create_linear(0, kWallBase, 0, kWallBase + 30);
    cairo_pattern_add_color_stop_rgba(p, 0, 0.3, 0.18, 0.08, 0.25);
    cairo_pattern_add_color_stop_rgba(p, 1, 0.3, 0.18, 0.08, 0);
    cairo_set_source(cr, p);
    cairo_fill(cr);
    cairo_pattern_destroy(p);
    cairo_restore(cr);
}

// Draws the board from y 148 to 158, across the wall base at 154. It has to come after both wall
// and floor so that it hides the line where they meet.
void skirting(cairo_t* cr, const Theme& t, double x0, double x1) {
    cairo_rectangle(cr, x0, kWallBase - 6, x1 - x0, 10);
    fillVertical(cr, t.skirting.lighter(0.2), t.skirting, kWallBase - 6, kWallBase + 4);
    cairo_new_path(cr);
    cairo_move_to(cr, x0, kWallBase + 4);
    cairo_line_to(cr, x1, kWallBase + 4);
    setColor(cr, t.skirting.darker(0.3));
    cairo_set_line_width(cr, 1.2);
    cairo_stroke(cr);
}

// An ellipse of radii rx and ry lying flat on the floor, with its shadow 3 points lower. The
// stitching is inset by fixed amounts, so rx must be greater than 10 and ry greater than 8.
void rug(cairo_t* cr, const Theme& t, double cx, double cy, double rx, double ry) {
    ellipse(cr, cx, cy + 3, rx, ry);
    setColor(cr, Color{0.3, 0.18, 0.08, 0.12});
    cairo_fill(cr);
    ellipse(cr, cx, cy, rx, ry);
    fillVertical(cr, t.rug.lighter(0.2), t.rug, cy - ry, cy + ry);
    cairo_new_path(cr);
    ellipse(cr, cx, cy, rx - 10, ry - 8);
    double dash[] = {6, 4};
    // The dash pattern belongs to the saved state; without this pair every later stroke on the
    // same context would be dashed as well.
    cairo_save(cr);
    cairo_set_dash(cr, dash, 2, 0);
    setColor(cr, pal::white.withAlpha(0.7));
    cairo_set_line_width(cr, 2);
    cairo_stroke(cr);
    cairo_restore(cr);
    // Three paws spaced by 0.45 of rx. The first rug, centred at 170 with rx 120, gets them at x
    // 116, 170 and 224.
    for (int i = -1; i <= 1; ++i) paw(cr, cx + i * rx * 0.45, cy, ry * 0.35, pal::white.withAlpha(0.4));
}

// Everything scales with h, which is close to the full height: the leaves start 0.36 h above baseY
// and the upright one is 0.62 h long, 0.98 h together. baseY is where the pot stands, so for a
// plant on a shelf it is the shelf's top edge.
void plant(cairo_t* cr, double cx, double baseY, double h) {
    groundShadow(cr, cx, baseY, h * 0.3, h * 0.06);
    cairo_move_to(cr, cx - h * 0.2, baseY - h * 0.35);
    cairo_line_to(cr, cx + h * 0.2, baseY - h * 0.35);
    cairo_line_to(cr, cx + h * 0.15, baseY);
    cairo_line_to(cr, cx - h * 0.15, baseY);
    cairo_close_path(cr);
    fillOutlined(cr, Color::hex(0xf0a070), Color::hex(0xc8683e), baseY - h * 0.35, baseY, pal::outline, 1.8);
    for (int i = 0; i < 7; ++i) {
        // Fans seven leaves evenly around the vertical. Each one is drawn pointing up in its own
        // rotated frame, and the added quarter turn cancels the one here, so the net rotation runs
        // from −1.14 to 1.14 radians, about 65 degrees to either side.
        double ang = -M_PI / 2 + (i - 3) * 0.38;
        cairo_save(cr);
        cairo_translate(cr, cx, baseY - h * 0.36);
        cairo_rotate(cr, ang + M_PI / 2);
        cairo_move_to(cr, 0, 0);
        cairo_curve_to(cr, -h * 0.14, -h * 0.25, -h * 0.06, -h * 0.55, 0, -h * 0.62);
        cairo_curve_to(cr, h * 0.06, -h * 0.55, h * 0.14, -h * 0.25, 0, 0);
        cairo_close_path(cr);
        fillOutlined(cr, pal::leaf, pal::leafDark, -h * 0.6, 0, pal::outline, 1.4);
        cairo_restore(cr);
    }
}

// The top surface lies at y, so objects placed on the shelf use the same y as their base.
void shelf(cairo_t* cr, const Theme& t, double x, double y, double w) {
    roundedRect(cr, x, y, w, 7, 2);
    fillOutlined(cr, t.frame.lighter(0.1), t.frame, y, y + 7, t.frameDark, 1.5);
    for (int s = 0; s < 2; ++s) {
        // The brackets mirror each other through s. With w 90 the uprights stand at x + 8 and x +
        // 82, and their braces meet the shelf further in, at x + 16 and x + 74.
        cairo_move_to(cr, x + 8 + s * (w - 16), y + 7);
        cairo_line_to(cr, x + 8 + s * (w - 16), y + 15);
        cairo_line_to(cr, x + 16 + s * (w - 32), y + 7);
    }
    setColor(cr, t.frameDark);
    cairo_set_line_width(cr, 2);
    cairo_stroke(cr);
}

// A picture centred on cx, cy. Kind 1 shows a dark cat without stripes; any other kind keeps the
// default MiniCat look.
void frameOnWall(cairo_t* cr, const Theme& t, double cx, double cy, int kind) {
    roundedRect(cr, cx - 22, cy - 17, 44, 34, 3);
    fillOutlined(cr, t.frame.lighter(0.1), t.frame, cy - 17, cy + 17, t.frameDark, 2);
    roundedRect(cr, cx - 17, cy - 12, 34, 24, 2);
    fillVertical(cr, Color::hex(0xfffaf0), Color::hex(0xf6e8cf), cy - 12, cy + 12);
    cairo_new_path(cr);
    MiniCat m;
    if (kind == 1) {
        m.coat = Color::hex(0x5a5552);
        m.stripes = false;
        m.eye = Color::hex(0xe8c040);
    }
    catHead(cr, cx, cy + 1, 8, m);
}

// Paints the fixed parts of a set, back to front, since later shapes cover earlier ones. The door
// pair, the small window and the television are left out; furnishedRoom lays them over this
// picture as separate images.
Image drawBackground(int set) {
    Theme t = theme(set);
    Canvas c(kW, kH);
    cairo_t* cr = c.cr();
    // Left: the café room. Right: the extension room, through an arch.
    wall(cr, t, set, 0, 320, false);
    wall(cr, t, set, 320, 640, true);
    floorArea(cr, t, 0, 640);
    skirting(cr, t, 0, 640);
    // Wall dressing around the door (92–196) and window (0–46): a clock, a
    // framed cat picture, a menu board.
    {
        double cx = 224, cy = 92;
        ellipse(cr, cx, cy, 15, 15);
        fillOutlined(cr, t.frame.lighter(0.1), t.frame, cy - 15, cy + 15, t.frameDark, 2);
        ellipse(cr, cx, cy, 11, 11);
        fillOutlined(cr, pal::white, pal::cream, cy - 11, cy + 11, t.frameDark, 1);
        cairo_move_to(cr, cx, cy);
        // Each hand starts with its own move to the centre, so one stroke draws both without
        // joining their tips.
        cairo_line_to(cr, cx, cy - 8);
        cairo_move_to(cr, cx, cy);
        cairo_line_to(cr, cx + 6, cy + 2);
        setColor(cr, pal::ink);
        cairo_set_line_width(cr, 1.5);
        cairo_stroke(cr);
        // Cat ears on the clock.
        for (int s = -1; s <= 1; s += 2) {
            cairo_move_to(cr, cx + s * 6, cy - 13);
            cairo_line_to(cr, cx + s * 12, cy - 20);
            cairo_line_to(cr, cx + s * 13, cy - 9);
            cairo_close_path(cr);
            fillOutlined(cr, t.frame.lighter(0.1), t.frame, cy - 20, cy - 9, t.frameDark, 1.5);
        }
    }
    // Menu board on the right of the door.
    roundedRect(cr, 252, 68, 46, 48, 5);
    fillOutlined(cr, t.frame.lighter(0.1), t.frame, 68, 116, t.frameDark, 2);
    roundedRect(cr, 256, 72, 38, 40, 3);
    fillVertical(cr, Color::hex(0x4d5b4a), Color::hex(0x3d4a3a), 72, 112);
    cairo_new_path(cr);
    for (int i = 0; i < 3; ++i) {
        cairo_move_to(cr, 261, 80 + i * 9);
        cairo_line_to(cr, 289 - (i % 2) * 8, 80 + i * 9);
    }
    setColor(cr, pal::white.withAlpha(0.75));
    cairo_set_line_width(cr, 1.6);
    cairo_stroke(cr);
    paw(cr, 284, 106, 7, pal::pink);
    // Extension: arch pillar at 320, shelves, pictures, plants.
    cairo_rectangle(cr, 312, 0, 16, kWallBase + 2);
    fillVertical(cr, t.frame.lighter(0.15), t.frame, 0, kWallBase);
    cairo_new_path(cr);
    cairo_rectangle(cr, 312, 0, 16, kWallBase + 2);
    strokeSoft(cr, t.frameDark, 1.5);
    cairo_new_path(cr);
    shelf(cr, t, 360, 66, 90);
    plant(cr, 380, 66, 30);
    frameOnWall(cr, t, 425, 48, 1);
    frameOnWall(cr, t, 520, 60, 0);
    shelf(cr, t, 560, 80, 60);
    plant(cr, 590, 80, 26);
    // Big window of the extension (no weather, just soft light).
    roundedRect(cr, 470, 20, 36, 90, 16);
    fillOutlined(cr, Color::hex(0xfffbe8), Color::hex(0xf2e6c4), 20, 110, t.frameDark, 2);
    cairo_move_to(cr, 488, 22);
    cairo_line_to(cr, 488, 108);
    cairo_move_to(cr, 472, 66);
    cairo_line_to(cr, 504, 66);
    setColor(cr, t.frameDark);
    cairo_set_line_width(cr, 2);
    cairo_stroke(cr);
    // Daylight falling in through the door and the extension's window.
    auto light = [&](double x0, double x1, double spread, double depth) {
        cairo_move_to(cr, x0, kWallBase + 1);
        cairo_line_to(cr, x1, kWallBase + 1);
        cairo_line_to(cr, x1 + spread, kWallBase + depth);
        cairo_line_to(cr, x0 - spread * 0.4, kWallBase + depth);
        cairo_close_path(cr);
        cairo_pattern_t* lp = cairo_pattern_create_linear(0, kWallBase, 0, kWallBase + depth);
        // Set 6 gets a much fainter light than the other sets, 0.10 instead of 0.28.
        cairo_pattern_add_color_stop_rgba(lp, 0, 1, 0.98, 0.88, set == 6 ? 0.10 : 0.28);
        cairo_pattern_add_color_stop_rgba(lp, 1, 1, 0.98, 0.88, 0);
        cairo_set_source(cr, lp);
        cairo_fill(cr);
        cairo_pattern_destroy(lp);
    };
    light(96, 192, 70, 150);
    light(472, 504, 40, 110);
    // Rugs and floor plants.
    rug(cr, t, 170, 330, 120, 56);
    rug(cr, t, 480, 300, 110, 50);
    plant(cr, 300, 200, 54);
    plant(cr, 624, 210, 50);
    // A paw-print trail on the floor of the extension.
    for (int i = 0; i < 4; ++i) paw(cr, 380 + i * 36, 430 + (i % 2) * 14, 12, t.floorLine.withAlpha(0.22));
    return c.take();
}

// Draws one door wing; the pair is made by placing the same image twice. The frame is filled first
// with openings left in it, then the glass is painted into those openings, so the pane coordinates
// in the two passes have to stay identical.
void door(Atlas& a, int set) {
    Theme t = theme(set);
    Canvas c(52, 112);
    cairo_t* cr = c.cr();
    roundedRect(cr, 1.5, 1.5, 49, 109, 4);
    // With the even-odd rule a pane inside the outer rectangle counts as outside and stays
    // transparent. The rule must be in force during the frame fill and is set back to winding
    // before the ordinary shapes that follow.
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
    // Glass panes are holes in the frame so the weather and the waiting
    // cats' silhouettes show through; a light tint fills them.
    if (set == 2) {
        // Panes are 18 square on a pitch of 20, leaving bars of 2. They cover x 7 to 45 and y 8 to
        // 86, ending where the lower panel starts.
        for (int r = 0; r < 4; ++r)
            for (int q = 0; q < 2; ++q) roundedRect(cr, 7 + q * 20, 8 + r * 20, 18, 18, 1);
    } else {
        roundedRect(cr, 8, 8, 36, 70, set == 3 ? 14 : 4);
    }
    fillVertical(cr, t.frame.lighter(0.15), t.frame, 0, 112);
    cairo_new_path(cr);
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
    roundedRect(cr, 1.5, 1.5, 49, 109, 4);
    strokeSoft(cr, t.frameDark, 2);
    cairo_new_path(cr);
    // The paper-coloured panes of set 2 hide about twice as much of the view behind as the clear
    // glass of the others.
    Color glass = set == 2 ? Color::hex(0xfffbf0, 0.55) : Color::hex(0xe8f6ff, 0.28);
    if (set == 2) {
        for (int r = 0; r < 4; ++r)
            for (int q = 0; q < 2; ++q) {
                roundedRect(cr, 7 + q * 20, 8 + r * 20, 18, 18, 1);
                setColor(cr, glass);
                cairo_fill_preserve(cr);
                strokeSoft(cr, t.frameDark, 1);
                cairo_new_path(cr);
            }
    } else {
        roundedRect(cr, 8, 8, 36, 70, set == 3 ? 14 : 4);
        setColor(cr, glass);
        cairo_fill_preserve(cr);
        strokeSoft(cr, t.frameDark, 1.5);
        cairo_new_path(cr);
        // Glints.
        cairo_move_to(cr, 14, 20);
        cairo_line_to(cr, 22, 12);
        cairo_move_to(cr, 14, 30);
        cairo_line_to(cr, 30, 14);
        setColor(cr, pal::white.withAlpha(0.6));
        cairo_set_line_width(cr, 2);
        cairo_stroke(cr);
    }
    // Lower panel and handle.
    roundedRect(cr, 9, 86, 34, 18, 3);
    strokeSoft(cr, t.frameDark.withAlpha(0.6), 1.2);
    cairo_new_path(cr);
    roundedRect(cr, 40, 56, 4, 16, 2);
    fillOutlined(cr, Color::hex(0xfff0a0), Color::hex(0xe7a92c), 56, 72, pal::outline, 1);
    put(a, num("door2_%02d.png", set), c);
}

// Builds the window like the door: an even-odd frame with two openings, tinted glass in them, then
// curtains and sill on top. The openings at x 6 and 25 reappear in the glass loop as 6 + q * 19.
void window(Atlas& a, int set) {
    Theme t = theme(set);
    Canvas c(46, 100);
    cairo_t* cr = c.cr();
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
    roundedRect(cr, 1.5, 1.5, 43, 97, set == 3 || set == 6 ? 20 : 4);
    roundedRect(cr, 6, 8, 15, 80, 2);
    roundedRect(cr, 25, 8, 15, 80, 2);
    fillVertical(cr, t.frame.lighter(0.2), t.frame, 0, 100);
    cairo_new_path(cr);
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
    roundedRect(cr, 1.5, 1.5, 43, 97, set == 3 || set == 6 ? 20 : 4);
    strokeSoft(cr, t.frameDark, 2);
    cairo_new_path(cr);
    for (int q = 0; q < 2; ++q) {
        roundedRect(cr, 6 + q * 19, 8, 15, 80, 2);
        setColor(cr, Color::hex(0xe8f6ff, set == 2 ? 0.5 : 0.25));
        cairo_fill_preserve(cr);
        strokeSoft(cr, t.frameDark, 1);
        cairo_new_path(cr);
    }
    // Curtains tied at the sides.
    for (int s = 0; s < 2; ++s) {
        // dir points inwards from each side, so one outline serves both curtains as mirror images.
        double x = s == 0 ? 2 : 44, dir = s == 0 ? 1 : -1;
        cairo_move_to(cr, x, 3);
        cairo_line_to(cr, x + dir * 10, 3);
        cairo_curve_to(cr, x + dir * 5, 30, x + dir * 2, 45, x + dir * 5, 56);
        cairo_curve_to(cr, x + dir * 4, 70, x + dir * 4, 84, x + dir * 7, 94);
        cairo_line_to(cr, x, 94);
        cairo_close_path(cr);
        fillOutlined(cr, t.curtain.lighter(0.25), t.curtain, 0, 94, t.curtain.darker(0.35), 1.4);
        // A rectangle is placed by its left edge, so the right-hand tie has to start 7 points to
        // the left of x to lie on its curtain.
        roundedRect(cr, x + (dir > 0 ? 0 : -7), 53, 7, 5, 2);
        fillOutlined(cr, Color::hex(0xfff0a0), Color::hex(0xe7a92c), 53, 58, pal::outline, 0.8);
    }
    // Sill.
    roundedRect(cr, 0, 92, 46, 7, 2);
    fillOutlined(cr, t.frame.lighter(0.25), t.frame, 92, 99, t.frameDark, 1.5);
    put(a, num("window%02d.png", set), c);
}

// Draws television model m, which must be 1 to 4 because it indexes the four body colours. Model 1
// is the tube set; the rest share the flat design, with model 4 wider and given a sparkle.
void television(Atlas& a, int m) {
    Canvas c(56, 62);
    cairo_t* cr = c.cr();
    groundShadow(cr, 28, 59, 24, 3);
    // Low cabinet.
    roundedRect(cr, 4, 44, 48, 16, 3);
    fillOutlined(cr, pal::woodLight, pal::wood, 44, 60, pal::woodDark, 1.6);
    cairo_move_to(cr, 28, 46);
    cairo_line_to(cr, 28, 58);
    setColor(cr, pal::woodDark);
    cairo_set_line_width(cr, 1);
    cairo_stroke(cr);
    for (int s = -1; s <= 1; s += 2) {
        ellipse(cr, 28 + s * 4, 52, 1.3, 1.3);
        setColor(cr, pal::woodDark);
        cairo_fill(cr);
    }
    Color body[4] = {Color::hex(0xc98a52), Color::hex(0xf7a8b8), Color::hex(0x9fd3f0), Color::hex(0x6d6a70)};
    Color b = body[m - 1];
    if (m == 1) {  // an old tube set with antenna
        cairo_move_to(cr, 22, 8);
        cairo_line_to(cr, 14, 0.5);
        cairo_move_to(cr, 30, 8);
        cairo_line_to(cr, 40, 0.5);
        setColor(cr, pal::outline);
        cairo_set_line_width(cr, 1.4);
        cairo_stroke(cr);
        roundedRect(cr, 6, 8, 44, 36, 7);
        fillOutlined(cr, b.lighter(0.2), b, 8, 44, pal::outline, 2);
        // The screen outline is deliberately left unpainted here. Both branches end with it as the
        // current path, and the shared gradient and outline after them work on it, so nothing may
        // add to or clear the path in between.
        roundedRect(cr, 10, 12, 28, 27, 6);
    } else {  // flat screens on a foot
        // The foot spans y 38 to 45, so it must be drawn before the body, which covers its top
        // down to 40; its lower end overlaps the cabinet top at 44.
        roundedRect(cr, 24, 38, 8, 7, 1);
        fillOutlined(cr, pal::grey, pal::greyDark, 38, 45, pal::outline, 1.2);
        double w = m == 4 ? 54 : 48;
        roundedRect(cr, 28 - w / 2, 8, w, 32, 4);
        fillOutlined(cr, b.lighter(0.2), b, 8, 40, pal::outline, 2);
        roundedRect(cr, 28 - w / 2 + 4, 12, w - 8, 24, 2);
    }
    cairo_pattern_t* p = cairo_pattern_create_linear(0, 12, 0, 40);
    cairo_pattern_add_color_stop_rgb(p, 0, 0.35, 0.5, 0.6);
    cairo_pattern_add_color_stop_rgb(p, 1, 0.18, 0.26, 0.34);
    cairo_set_source(cr, p);
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(p);
    strokeSoft(cr, pal::outline, 1.2);
    cairo_new_path(cr);
    cairo_move_to(cr, m == 1 ? 13 : 10, 16);
    cairo_line_to(cr, m == 1 ? 20 : 18, 16);
    setColor(cr, pal::white.withAlpha(0.6));
    cairo_set_line_width(cr, 2);
    cairo_stroke(cr);
    if (m == 1) {
        for (int i = 0; i < 2; ++i) {
            ellipse(cr, 44, 18 + i * 9, 2.5, 2.5);
            fillOutlined(cr, pal::cream, pal::creamDark, 15, 30, pal::outline, 0.8);
        }
    }
    if (m == 4) {
        sparkle(cr, 48, 12, 3.5, pal::lemon);
    }
    put(a, num("tv%d.png", m), c);
}

// Outside: 1 clear, 2 cloudy, 3 rain, 4 snow.
void outside(cairo_t* cr, double w, double h, int weather) {
    Color skyTop[4] = {Color::hex(0x7cc4f0), Color::hex(0xb4c4d0), Color::hex(0x8894a0), Color::hex(0xd8e4ee)};
    Color skyBot[4] = {Color::hex(0xd4eefc), Color::hex(0xdde4ea), Color::hex(0xb0b8c0), Color::hex(0xf4f8fb)};
    cairo_rectangle(cr, 0, 0, w, h);
    fillVertical(cr, skyTop[weather - 1], skyBot[weather - 1], 0, h * 0.7);
    cairo_new_path(cr);
    if (weather == 1) {
        ellipse(cr, w * 0.72, h * 0.2, 9, 9);
        setColor(cr, Color::hex(0xfff3a0));
        cairo_fill(cr);
        ellipse(cr, w * 0.72, h * 0.2, 13, 13);
        setColor(cr, Color::hex(0xfff3a0, 0.35));
        cairo_fill(cr);
    }
    // The three lobes are filled as one path, so a translucent colour such as the clear-sky
    // cloud's 0.9 stays even where they overlap.
    auto cloud = [&](double cx, double cy, double s, Color col) {
        ellipse(cr, cx, cy, s, s * 0.6);
        ellipse(cr, cx - s * 0.8, cy + s * 0.2, s * 0.6, s * 0.45);
        ellipse(cr, cx + s * 0.8, cy + s * 0.2, s * 0.65, s * 0.45);
        setColor(cr, col);
        cairo_fill(cr);
    };
    if (weather == 1) cloud(w * 0.3, h * 0.28, 8, Color::hex(0xffffff, 0.9));
    if (weather == 2) {
        cloud(w * 0.3, h * 0.2, 12, Color::hex(0xf4f6f8));
        cloud(w * 0.75, h * 0.35, 10, Color::hex(0xe4e8ec));
    }
    if (weather == 3) {
        cloud(w * 0.3, h * 0.15, 14, Color::hex(0x8a929a));
        cloud(w * 0.75, h * 0.25, 12, Color::hex(0x7a828a));
    }
    // Hedge and ground.
    Color hedge = weather == 4 ? Color::hex(0xa8c8b0) : (weather == 3 ? Color::hex(0x5f8a56) : Color::hex(0x7fbf5e));
    Color ground = weather == 4 ? Color::hex(0xffffff) : (weather == 3 ? Color::hex(0x8a9a70) : Color::hex(0xa8d878));
    // The loop starts left of the area and runs past its right edge so the row of bushes has no
    // gaps at the sides. The ground rectangle then covers their lower part, leaving a bumpy hedge
    // top.
    for (double x = -6; x < w + 10; x += 16) ellipse(cr, x, h * 0.62, 12, 10);
    setColor(cr, hedge);
    cairo_fill(cr);
    cairo_rectangle(cr, 0, h * 0.66, w, h * 0.34);
    fillVertical(cr, ground, ground.darker(0.08), h * 0.66, h);
    cairo_new_path(cr);
    // Stepping stones.
    for (int i = 0; i < 3; ++i) {
        // Stones alternate 5 points left and right of the middle and grow from 6 by 2.5 to 10 by
        // 4.5 as they come nearer.
        ellipse(cr, w / 2 + (i % 2 ? 5 : -5), h * 0.72 + i * h * 0.09, 6 + i * 2, 2.5 + i);
        setColor(cr, weather == 4 ? Color::hex(0xdde4ea) : Color::hex(0xd4cfc4));
        cairo_fill(cr);
    }
    if (weather == 4) {
        for (int i = 0; i < 18; ++i) {
            // Spreads the flakes by wrapping multiples of two unrelated steps, which looks
            // scattered but gives the same picture on every run. With w 96 and h 104, flake 3
            // lands at x 111.9 − 96 = 15.9 and y 71.1.
            double x = std::fmod(i * 37.3, w), y = std::fmod(i * 23.7, h * 0.9);
            ellipse(cr, x, y, 1.6, 1.6);
        }
        setColor(cr, pal::white);
        cairo_fill(cr);
    }
}

// The far view sits behind the door pair; a little smaller than the pair so
// its edges hide under the door frames and it shows only through the glass.
constexpr double kFarW = 96, kFarH = 104;

// Adds each of the four weathers in two sizes, weather1 for behind the doors and weather2 for
// behind the window, then the rain overlays in the same two sizes.
void weather(Atlas& a) {
    for (int k = 1; k <= 4; ++k) {
        {
            Canvas c(kFarW, kFarH);
            outside(c.cr(), kFarW, kFarH, k);
            put(a, num("weather1_%d.png", k), c);
        }
        {
            Canvas c(46, 100);
            outside(c.cr(), 46, 100, k);
            put(a, num("weather2_%d.png", k), c);
        }
    }
    // Rain overlays: the game shows them at about a fifth of full opacity,
    // so the streaks are bold and bright. Two phases.
    struct R { const char* fmt; double w, h; };
    for (R r : {R{"rain1_%02d.png", kFarW, kFarH}, R{"rain02_%02d.png", 46, 100}}) {
        for (int f = 1; f <= 2; ++f) {
            Canvas c(r.w, r.h);
            cairo_t* cr = c.cr();
            // The count follows the area so that both sizes look equally dense: 96 × 104 / 120
            // gives 83 streaks and 46 × 100 / 120 gives 38.
            for (int i = 0; i < int(r.w * r.h / 120); ++i) {
                // The phase f moves every start by 7 across and 11 down before wrapping, so the
                // second frame is the first one shifted, and alternating them reads as falling
                // rain.
                double x = std::fmod(i * 17.31 + f * 7, r.w), y = std::fmod(i * 29.17 + f * 11, r.h);
                cairo_move_to(cr, x, y);
                cairo_line_to(cr, x - 2.5, y + 9);
            }
            setColor(cr, pal::white);
            cairo_set_line_width(cr, 2.4);
            cairo_stroke(cr);
            put(a, num(r.fmt, f), c);
        }
    }
}

} // namespace

Image background(int set) { return drawBackground(set); }

// Composes a complete room picture: the pieces are drawn into a local atlas by the same functions
// that buildScenery uses, then looked up by name and laid over the background. weatherNo must be 1
// to 4, as outside() requires, and the television is always model 1.
Image furnishedRoom(int set, int weatherNo) {
    Atlas parts("room");
    door(parts, set);
    window(parts, set);
    television(parts, 1);
    {
        Canvas c(kFarW, kFarH);
        outside(c.cr(), kFarW, kFarH, weatherNo);
        put(parts, "far", c);
    }
    {
        Canvas c(46, 100);
        outside(c.cr(), 46, 100, weatherNo);
        put(parts, "near", c);
    }
    Image bg = drawBackground(set);
    Canvas room(kW, kH);
    cairo_t* cr = room.cr();
    auto paint = [&](const Image& img, double x, double y) {  // centre in yard points, y up
        // Images hold two pixels per point, so halving gives the size in points. A door wing of 52
        // by 112 centred at (118.75, 472) gets its top left corner at x 92.75 and y 568 − 472 − 56
        // = 40.
        double w = img.pixelWidth() / 2.0, h = img.pixelHeight() / 2.0;
        cairo_save(cr);
        cairo_translate(cr, x - w / 2, kH - y - h / 2);
        cairo_scale(cr, 0.5, 0.5);
        // The source must be set after the translate and scale, because cairo fixes its placement
        // with the transform in force at this call.
        cairo_set_source_surface(cr, img.surface(), 0, 0);
        cairo_paint(cr);
        cairo_restore(cr);
    };
    // Looks an image up by name. An unknown name silently yields the first entry, here the door,
    // so a misspelt name shows up as a misplaced door and not as an error. The front() call needs
    // the atlas to be filled already.
    auto frame = [&](const std::string& n) -> const Image& {
        for (const auto& e : parts.entries())
            if (e.name == n) return e.image;
        return parts.entries().front().image;
    };
    paint(bg, 320, 284);
    // Both views go down before the window and door, which let them show through their glass; in
    // the reverse order the views would cover the frames.
    paint(frame("far"), 144.75, 472);
    paint(frame("near"), 23, 472.25);
    paint(frame(num("window%02d.png", set)), 23, 472.25);
    paint(frame(num("door2_%02d.png", set)), 118.75, 472);
    // The same wing again, 51 points to the right. That is one less than its width of 52, so the
    // two overlap by a point and no gap opens between them.
    paint(frame(num("door2_%02d.png", set)), 169.75, 472);
    paint(frame("tv1.png"), 65, 449);
    return room.take();
}

// Fills the atlas with all six sets, the four televisions and the weather images. The loop bounds
// match what the drawing functions accept, so a new set or model needs its case in theme() or its
// colour in television() first.
void buildScenery(Atlas& a) {
    for (int s = 1; s <= 6; ++s) {
        a.add(num("bg%02d.png", s), drawBackground(s));
        door(a, s);
        window(a, s);
    }
    for (int m = 1; m <= 4; ++m) television(a, m);
    weather(a);
}

} // namespace pics
