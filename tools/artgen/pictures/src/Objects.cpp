// Foods, food icons, toys and furniture, catnip, facilities and job pictures
// (atlas "parts3"). Item sizes are the ones tools/artgen/README.md lists:
// they decide floor clamps, nudging and the shop's scale bands.
#include <cmath>
#include <cstdio>
#include <string>

#include "Kit.h"
#include "Sheets.h"

namespace pics {
namespace {

using namespace artgen;

// fmt must hold exactly one int conversion. The result is cut at 63 characters, which the short
// names used here do not reach: num("itemB_%02d.png", 3) gives itemB_03.png.
std::string num(const char* fmt, int n) {
    char buf[64];
    std::snprintf(buf, sizeof buf, fmt, n);
    return buf;
}

const Color kLine = pal::outline;

// Paints the path the caller has just built, so the path must be complete before the call. y0 and
// y1 are the ends of the colour gradient in the coordinates in force at that moment: inside a
// translated and rotated block they are local values such as -6 and 6, not places on the canvas.
void fill(cairo_t* cr, unsigned top, unsigned bottom, double y0, double y1, double lw = 1.8) {
    fillOutlined(cr, Color::hex(top), Color::hex(bottom), y0, y1, kLine, lw);
}

// The same colour a little darker, as a hex value (gradient bottoms).
unsigned darkerHex(unsigned rgb, double t) {
    // Works on one colour channel at a time and drops the fraction, so neighbouring channels
    // cannot run into each other. With t = 0.18, 0x9fd3f0 becomes 0x82adc4: 159 turns into 130,
    // 211 into 173 and 240 into 196. t has to stay between 0 and 1.
    auto ch = [&](int shift) { return static_cast<unsigned>(((rgb >> shift) & 0xff) * (1 - t)) << shift; };
    return ch(16) | ch(8) | ch(0);
}

// Expects no path to be pending, because the fill here uses up the current path. It also leaves
// its own colour set on the context, which some drawings below rely on for a following stroke.
void dot(cairo_t* cr, double x, double y, double r, unsigned col, double a = 1) {
    ellipse(cr, x, y, r, r);
    setColor(cr, Color::hex(col, a));
    cairo_fill(cr);
}

// gap is the distance of either eye from the middle, not the space between them. With gap 0 both
// dots fall on one spot, which gives the single eye of a figure seen from the side. The smile is
// the lower part of a circle of radius 1.4 r.
void eyesSmile(cairo_t* cr, double x, double y, double gap, double r) {
    for (int s = -1; s <= 1; s += 2) dot(cr, x + s * gap, y, r, 0x4a3020);
    cairo_arc(cr, x, y + r * 1.4, r * 1.4, 0.2 * M_PI, 0.8 * M_PI);
    setColor(cr, pal::ink);
    cairo_set_line_width(cr, std::max(0.8, r * 0.6));
    cairo_stroke(cr);
}

// ---------- Foods ----------

void bowl(cairo_t* cr, double w, double h, unsigned col, unsigned colDark) {
    // The mouth of the bowl is at 0.45 h and reaches from x 4 to w - 4; bowlRim uses the same
    // numbers, so change them together. The lower control points sit at h - 2, but a curve does
    // not reach its control points: for h = 38 the bowl ends near y 31, above the middle of the
    // shadow at 35.
    groundShadow(cr, w / 2, h - 3, w * 0.45, 4);
    cairo_move_to(cr, 4, h * 0.45);
    cairo_curve_to(cr, 6, h - 2, w - 6, h - 2, w - 4, h * 0.45);
    cairo_close_path(cr);
    fill(cr, col, colDark, h * 0.45, h);
    paw(cr, w / 2, h * 0.72, h * 0.28, pal::white.withAlpha(0.75));
}

// Has to follow bowl and come before the food. The oval covers the straight closing line of the
// bowl's outline, and the heap is then painted over its middle so that the food seems to lie
// inside.
void bowlRim(cairo_t* cr, double w, double h, unsigned col) {
    ellipse(cr, w / 2, h * 0.45, w / 2 - 4, h * 0.14);
    setColor(cr, Color::hex(col).lighter(0.3));
    cairo_fill_preserve(cr);
    strokeSoft(cr, kLine, 1.6);
    cairo_new_path(cr);
}

// Foods 2 and 8 have two pictures, a package when yard is false and a served dish when it is true,
// each with its own name. They return early, and the packages use canvases of their own size. The
// other numbers share the bowl drawing and ignore yard, so asking for both forms of one of them
// would produce the same name twice.
void food(Atlas& a, int k, bool yard) {
    const double w = 56, h = 38;
    Canvas c(w, h);
    cairo_t* cr = c.cr();
    if (k == 2 && !yard) {  // milk carton
        Canvas c2(40, 50);
        cairo_t* q = c2.cr();
        groundShadow(q, 20, 47, 16, 3);
        cairo_move_to(q, 6, 16);
        cairo_line_to(q, 20, 4);
        cairo_line_to(q, 34, 16);
        cairo_line_to(q, 34, 46);
        cairo_line_to(q, 6, 46);
        cairo_close_path(q);
        fill(q, 0xffffff, 0xe8eef4, 4, 46);
        roundedRect(q, 6, 22, 28, 14, 1);
        setColor(q, Color::hex(0x72b8e6));
        cairo_fill(q);
        // The four values fill coat, patch, eye and stripes in that order; the remaining MiniCat
        // fields keep their defaults. A white head without stripes reads as a printed emblem on
        // the blue label.
        catHead(q, 20, 30, 5, MiniCat{Color::hex(0xffffff), Color::hex(0xffffff), Color::hex(0x5aa35a), false});
        // A single line from the peak down to the shoulder turns the flat outline into a folded
        // carton top.
        cairo_move_to(q, 20, 4);
        cairo_line_to(q, 20, 16);
        setColor(q, kLine.withAlpha(0.5));
        cairo_set_line_width(q, 1);
        cairo_stroke(q);
        a.add("itemB_02.png", c2.take());
        return;
    }
    if (k == 8 && !yard) {  // a gift box of tuna
        Canvas c2(60, 44);
        cairo_t* q = c2.cr();
        groundShadow(q, 30, 41, 26, 3);
        // The box is painted first, then the lid, which sticks out 2 points on either side, and
        // then the ribbon across both. Another order would let the lid cut the ribbon in two.
        roundedRect(q, 4, 12, 52, 29, 4);
        fill(q, 0x5a7fa8, 0x3d5f86, 12, 41);
        roundedRect(q, 2, 8, 56, 10, 3);
        fill(q, 0x7ea0c6, 0x5a7fa8, 8, 18);
        roundedRect(q, 26, 8, 8, 33, 1);
        fill(q, 0xff8a7a, 0xd8343a, 8, 41, 1.2);
        // Fish emblem.
        ellipse(q, 16, 29, 7, 4);
        fill(q, 0xffd0c0, 0xf08870, 25, 33, 1);
        label(q, "特级", 45, 29, 8, pal::white, Color::hex(0x2d4a6a), 1);
        a.add("itemB_08.png", c2.take());
        return;
    }
    if (k == 2 && yard) {  // saucer of milk
        groundShadow(cr, w / 2, h - 6, w * 0.46, 5);
        // Two nested ovals make the saucer: the dish and, slightly higher, the milk. The milk's
        // centre lies at 0.58 h against 0.62 h for the dish, so the front rim looks wider than the
        // back one.
        ellipse(cr, w / 2, h * 0.62, w / 2 - 2, h * 0.26);
        fill(cr, 0xb9e3fa, 0x72b8e6, h * 0.36, h * 0.88);
        ellipse(cr, w / 2, h * 0.58, w / 2 - 10, h * 0.15);
        fill(cr, 0xffffff, 0xf4f4f0, h * 0.43, h * 0.73, 1.2);
        ellipse(cr, w / 2 - 8, h * 0.55, 5, 2);
        setColor(cr, pal::white);
        cairo_fill(cr);
        a.add("itemB_02_2.png", c.take());
        return;
    }
    if (k == 8 && yard) {  // platter of tuna
        groundShadow(cr, w / 2, h - 6, w * 0.46, 5);
        ellipse(cr, w / 2, h * 0.62, w / 2 - 2, h * 0.28);
        fill(cr, 0xffffff, 0xe4e8ec, h * 0.34, h * 0.9);
        for (int i = 0; i < 4; ++i) {
            // Every slice gets its own origin, at x 14, 23.5, 33 and 42.5, and the same tilt. The
            // restore is needed so that shifts and turns do not add up from one slice to the next.
            cairo_save(cr);
            cairo_translate(cr, 14 + i * 9.5, h * 0.55);
            cairo_rotate(cr, -0.3);
            roundedRect(cr, -5, -6, 10, 12, 3);
            fill(cr, 0xff9a8a, 0xe0505a, -6, 6, 1.2);
            cairo_move_to(cr, -3, -2);
            cairo_line_to(cr, 3, 1);
            setColor(cr, pal::white.withAlpha(0.7));
            cairo_set_line_width(cr, 1);
            cairo_stroke(cr);
            cairo_restore(cr);
        }
        a.add("itemB_08_2.png", c.take());
        return;
    }
    // The row is k - 1. The rows of zeros belong to foods 2 and 8, which have already returned
    // above, so they are never used as colours; they keep the index simple.
    static const unsigned bowlCol[8][2] = {{0xf7a8b8, 0xe07a92}, {0, 0}, {0x9fd3f0, 0x5a9fcf}, {0xffe08a, 0xe9b43e},
                                           {0x9fdcc0, 0x5fb593}, {0xc9b6ec, 0x9379c9}, {0xffc09a, 0xef8a5a}, {0, 0}};
    bowl(cr, w, h, bowlCol[k - 1][0], bowlCol[k - 1][1]);
    bowlRim(cr, w, h, bowlCol[k - 1][0]);
    // Heap of food on top.
    switch (k) {
    case 1:
        for (int i = 0; i < 14; ++i) {
            // The remainders scatter the pieces without random numbers, so each run of the tool
            // gives the same picture. For i = 4, x is 14 + 2.8 = 16.8 and y is 13 + 4.8 = 17.8.
            // The limits 28 and 5 keep the centres between x 14 and 42 and y 13 and 18, across the
            // mouth of the bowl.
            double x = 14 + std::fmod(i * 7.7, 28), y = 13 + std::fmod(i * 3.7, 5);
            ellipse(cr, x, y, 3.2, 2.6);
            fill(cr, 0xc98a52, 0x9a6232, y - 3, y + 3, 0.8);
        }
        break;
    case 3:  // canned food mound with a fish tin edge
        // The flat lower edge lies at y 17 because the rim's centre is at 0.45 of 38, or 17.1. A
        // change of the bowl's height would leave the mound floating or sunk.
        cairo_move_to(cr, 11, 17);
        cairo_curve_to(cr, 16, 6, 40, 6, 45, 17);
        cairo_close_path(cr);
        fill(cr, 0xf0b0a0, 0xd0806a, 7, 17, 1.4);
        for (int i = 0; i < 5; ++i) dot(cr, 17 + i * 5.5, 13 - (i % 2) * 2, 1.4, 0xb86050);
        break;
    case 4:  // small dried fish
        for (int i = 0; i < 4; ++i) {
            // A fish is drawn around the origin with its nose to the left, and then placed. Odd
            // ones sit 2 points lower and tilt the other way, so four copies look like a loose
            // pile.
            cairo_save(cr);
            cairo_translate(cr, 15 + i * 8.5, 12 + (i % 2) * 2);
            cairo_rotate(cr, i % 2 ? 0.4 : -0.4);
            ellipse(cr, 0, 0, 5, 2.2);
            fill(cr, 0xd8dde2, 0x9aa4ae, -2, 2, 0.9);
            cairo_move_to(cr, 4.5, 0);
            cairo_line_to(cr, 8, -2.5);
            cairo_line_to(cr, 8, 2.5);
            cairo_close_path(cr);
            fill(cr, 0xd8dde2, 0x9aa4ae, -2, 2, 0.9);
            dot(cr, -3, -0.5, 0.8, 0x333333);
            cairo_restore(cr);
        }
        break;
    case 5:  // chicken pieces
        for (int i = 0; i < 5; ++i) {
            double x = 14 + i * 7, y = 12 + (i % 2) * 3;
            roundedRect(cr, x - 4, y - 3.5, 8, 7, 2.5);
            fill(cr, 0xfff0dc, 0xf0cfa0, y - 4, y + 4, 1);
        }
        break;
    case 6:  // bonito flakes
        for (int i = 0; i < 12; ++i) {
            // The same scattering by remainders as for the kibble, with other step sizes, and a
            // turn of 0.7 radians more for each flake, so that neighbours do not line up.
            double x = 13 + std::fmod(i * 6.1, 30), y = 10 + std::fmod(i * 2.9, 7);
            cairo_save(cr);
            cairo_translate(cr, x, y);
            cairo_rotate(cr, i * 0.7);
            cairo_move_to(cr, -4, 0);
            cairo_curve_to(cr, -2, -3, 2, -3, 4, 0);
            cairo_curve_to(cr, 2, 1, -2, 1, -4, 0);
            fill(cr, 0xffd8c0, 0xe8a888, -3, 1, 0.7);
            cairo_restore(cr);
        }
        break;
    case 7:  // salmon slices
        for (int i = 0; i < 3; ++i) {
            cairo_save(cr);
            cairo_translate(cr, 18 + i * 10, 12);
            cairo_rotate(cr, -0.25);
            roundedRect(cr, -5, -5, 10, 10, 3);
            fill(cr, 0xffb08a, 0xf07850, -5, 5, 1);
            // The three pale lines are collected in one path and stroked together after the loop,
            // still inside the slice's turned coordinates, so they tilt with it.
            for (int l = -1; l <= 1; ++l) {
                cairo_move_to(cr, -4, l * 3);
                cairo_line_to(cr, 4, l * 3 - 1.5);
            }
            setColor(cr, pal::white.withAlpha(0.8));
            cairo_set_line_width(cr, 0.9);
            cairo_stroke(cr);
            cairo_restore(cr);
        }
        break;
    default: break;
    }
    // Reached by the bowl foods only, since the other pictures have added their canvas and
    // returned. The plain name has no suffix; the _2 names belong to the served dishes above.
    a.add(num("itemB_%02d.png", k), c.take());
}

// k = 0 gives the question mark and has to return before the background table is read, because the
// table is indexed with k - 1. The disc's path is traced once, ahead of the branch, and painted by
// whichever fillOutlined call comes next.
void foodIcon(Atlas& a, int k) {
    // A round badge with the food itself, big enough to tell apart at 28 points.
    Canvas c(28, 28);
    cairo_t* cr = c.cr();
    ellipse(cr, 14, 14, 13, 13);
    if (k == 0) {
        fillOutlined(cr, Color::hex(0xeeeae4), Color::hex(0xd4cec6), 1, 27, pal::greyDark, 1.5);
        label(cr, "?", 14, 14, 15, pal::greyDark, pal::white, 0);
        a.add("foodicon00.png", c.take());
        return;
    }
    static const unsigned bg[8] = {0xfde2e8, 0xe2f2fc, 0xe8f0fa, 0xfff4cc, 0xe0f4ea, 0xfff0e4, 0xffe8da, 0xe4ecf8};
    fillOutlined(cr, pal::white, Color::hex(bg[k - 1]), 1, 27, pal::woodDark, 1.5);
    switch (k) {
    case 1:  // kibble
        for (int i = 0; i < 7; ++i) {
            // The pieces spread over x 8 to 20 and y 11 to 19, well inside the disc of radius 13.
            // They are larger compared with the picture than those in the bowl, so they still read
            // as separate pieces.
            double x = 8 + std::fmod(i * 5.3, 12), y = 11 + std::fmod(i * 3.7, 8);
            ellipse(cr, x, y, 3.4, 2.8);
            fill(cr, 0xd09a5e, 0x9a6232, y - 3, y + 3, 0.9);
        }
        break;
    case 2:  // milk carton
        cairo_move_to(cr, 9, 10);
        cairo_line_to(cr, 14, 5);
        cairo_line_to(cr, 19, 10);
        cairo_line_to(cr, 19, 23);
        cairo_line_to(cr, 9, 23);
        cairo_close_path(cr);
        fill(cr, 0xffffff, 0xe8eef4, 5, 23, 1.2);
        cairo_rectangle(cr, 9, 14, 10, 5);
        setColor(cr, Color::hex(0x72b8e6));
        cairo_fill(cr);
        break;
    case 3:  // can
        roundedRect(cr, 7, 9, 14, 12, 2);
        fill(cr, 0xd8dde2, 0x9aa4ae, 9, 21, 1.2);
        // The label stops 0.6 points short of the can's sides so that the outline stays visible
        // there. The lid is painted last and covers the straight top edge of the can.
        cairo_rectangle(cr, 7.6, 12, 12.8, 6);
        setColor(cr, Color::hex(0xf7a8b8));
        cairo_fill(cr);
        ellipse(cr, 14, 15, 3.5, 1.8);
        setColor(cr, Color::hex(0x72b8e6));
        cairo_fill(cr);
        ellipse(cr, 14, 9, 7, 2);
        fill(cr, 0xf4f6f8, 0xc8ccd2, 7, 11, 1);
        break;
    case 4:  // dried fish
        cairo_save(cr);
        cairo_translate(cr, 13, 15);
        cairo_rotate(cr, -0.35);
        ellipse(cr, 0, 0, 8, 3.6);
        fill(cr, 0xe4e8ec, 0x9aa4ae, -4, 4, 1.1);
        cairo_move_to(cr, 7, 0);
        cairo_line_to(cr, 12, -4);
        cairo_line_to(cr, 12, 4);
        cairo_close_path(cr);
        fill(cr, 0xd8dde2, 0x9aa4ae, -4, 4, 1.1);
        dot(cr, -4.5, -0.8, 1.1, 0x333333);
        cairo_restore(cr);
        break;
    case 5:  // chicken piece
        cairo_move_to(cr, 7, 17);
        // Four joined parts with uneven control points give a lopsided lump instead of an oval.
        // The pale brown curve added afterwards follows its upper side as a fold.
        cairo_curve_to(cr, 6, 8, 18, 6, 21, 11);
        cairo_curve_to(cr, 23, 16, 18, 21, 12, 21);
        cairo_curve_to(cr, 9, 21, 7, 20, 7, 17);
        cairo_close_path(cr);
        fill(cr, 0xfff0dc, 0xf0c890, 6, 21, 1.2);
        cairo_move_to(cr, 10, 13);
        cairo_curve_to(cr, 13, 11, 16, 11, 18, 13);
        setColor(cr, Color::hex(0xe0b070));
        cairo_set_line_width(cr, 1);
        cairo_stroke(cr);
        break;
    case 6:  // bonito flakes
        for (int i = 0; i < 6; ++i) {
            cairo_save(cr);
            // Positions repeat within 11 by 9 points from (9, 10), and the turn grows by 0.9
            // radians per flake. The outline matches the flakes of the bowl but the steps differ,
            // because this area is smaller.
            cairo_translate(cr, 9 + std::fmod(i * 4.1, 11), 10 + std::fmod(i * 3.3, 9));
            cairo_rotate(cr, i * 0.9);
            cairo_move_to(cr, -4, 0);
            cairo_curve_to(cr, -2, -3, 2, -3, 4, 0);
            cairo_curve_to(cr, 2, 1, -2, 1, -4, 0);
            fill(cr, 0xffcfb0, 0xe8a080, -3, 1, 0.8);
            cairo_restore(cr);
        }
        break;
    case 7:  // salmon slice
        cairo_save(cr);
        cairo_translate(cr, 14, 14.5);
        cairo_rotate(cr, -0.3);
        roundedRect(cr, -8, -5.5, 16, 11, 4);
        fill(cr, 0xffb08a, 0xf07850, -5.5, 5.5, 1.2);
        for (int l = -1; l <= 1; ++l) {
            cairo_move_to(cr, -6, l * 3.2 + 1);
            cairo_line_to(cr, 6, l * 3.2 - 1);
        }
        setColor(cr, pal::white.withAlpha(0.85));
        cairo_set_line_width(cr, 1.1);
        cairo_stroke(cr);
        cairo_restore(cr);
        break;
    // With 0 handled above and the loop in buildObjects ending at 8, this branch stands for food
    // 8. A larger k would already have read past the end of the background table. The star is
    // drawn after the restore, so it stays upright in the corner while the slice is tilted.
    default:  // premium tuna with a star
        cairo_save(cr);
        cairo_translate(cr, 13, 16);
        cairo_rotate(cr, -0.25);
        roundedRect(cr, -8, -5, 16, 10, 3);
        fill(cr, 0xff7a7a, 0xd8343a, -5, 5, 1.2);
        cairo_restore(cr);
        star(cr, 20, 8, 5, 2.3, 5);
        fill(cr, 0xfff3a0, 0xf2b81e, 3, 13, 0.9);
    }
    a.add(num("foodicon%02d.png", k), c.take());
}

// ---------- Items ----------

struct Size { double w, h; };
// The size is the canvas, in points, and drawItem receives the same numbers. Many drawings mix w
// and h with fixed coordinates, so a new size usually means checking the matching case there as
// well. A number without an entry gets 40 by 40.
Size itemSize(int no) {
    switch (no) {
    case 1: return {40, 36};
    case 2: return {56, 52};
    case 3: return {44, 28};
    case 4: return {30, 30};
    case 5: return {54, 30};
    case 6: return {46, 32};
    case 7: return {64, 40};
    case 8: return {76, 30};
    case 9: return {50, 34};
    case 10: return {44, 58};
    case 11: return {48, 56};
    case 12: return {50, 48};
    case 13: return {30, 28};
    case 14: return {56, 66};
    case 15: return {44, 72};
    case 16: return {46, 58};
    case 17: return {112, 46};
    case 18: return {104, 40};
    case 19: return {110, 60};
    case 20: return {116, 40};
    case 21: return {86, 80};
    case 22: return {50, 108};
    case 23: return {64, 90};
    case 24: return {92, 44};
    case 25: return {96, 44};
    case 26: return {78, 66};
    case 27: return {90, 50};
    case 28: return {96, 60};
    case 29: return {120, 78};
    case 30: return {90, 58};
    case 31: return {100, 104};
    case 32: return {112, 46};
    case 33: return {80, 74};
    case 34: return {126, 150};
    case 35: return {176, 196};
    case 36: return {124, 76};
    case 501: return {56, 56};
    case 502: return {90, 44};
    case 503: return {70, 70};
    default: return {40, 40};
    }
}

// The mouse faces left: the nose is at 0.52 len left of cx and the tail leaves on the right. The
// tail is drawn first so that the body covers its root. running changes the tail alone, lifting
// its end from 2 points below cy to 4 above. cy lies near the belly, so most of the body is above
// it.
void mouseBody(cairo_t* cr, double cx, double cy, double len, unsigned col, unsigned dark, bool running) {
    // Tail.
    cairo_move_to(cr, cx + len * 0.45, cy + 2);
    cairo_curve_to(cr, cx + len * 0.7, cy - (running ? 6 : 1), cx + len * 0.75, cy + 6, cx + len * 0.95, cy + (running ? -4 : 2));
    setColor(cr, Color::hex(0xf28aa5));
    cairo_set_line_width(cr, 1.8);
    cairo_stroke(cr);
    cairo_move_to(cr, cx - len * 0.5, cy + len * 0.12);
    cairo_curve_to(cr, cx - len * 0.45, cy - len * 0.35, cx + len * 0.45, cy - len * 0.38, cx + len * 0.5, cy + len * 0.12);
    cairo_close_path(cr);
    fill(cr, col, dark, cy - len * 0.3, cy + len * 0.12);
    ellipse(cr, cx - len * 0.22, cy - len * 0.24, len * 0.12, len * 0.12);
    fill(cr, col, dark, cy - len * 0.36, cy - len * 0.1, 1.4);
    ellipse(cr, cx - len * 0.22, cy - len * 0.24, len * 0.06, len * 0.06);
    setColor(cr, pal::pink);
    cairo_fill(cr);
    dot(cr, cx - len * 0.36, cy - len * 0.05, len * 0.04, 0x4a3020);
    dot(cr, cx - len * 0.52, cy + len * 0.08, len * 0.045, 0xe07a92);
}

// (cx, cy) is the point between the eyes, not the centre of the face; the mouth and cheeks hang
// below it. s sets the spread, with eyes 0.35 s and cheeks 0.55 s to either side. The mouth line
// stays at least 0.8 points thick, so small toys keep their smile.
void plushFace(cairo_t* cr, double cx, double cy, double s) {
    for (int k = -1; k <= 1; k += 2) dot(cr, cx + k * s * 0.35, cy, s * 0.09, 0x4a3020);
    cairo_arc(cr, cx, cy + s * 0.1, s * 0.14, 0.15 * M_PI, 0.85 * M_PI);
    setColor(cr, pal::ink);
    cairo_set_line_width(cr, std::max(0.8, s * 0.05));
    cairo_stroke(cr);
    for (int k = -1; k <= 1; k += 2) {
        ellipse(cr, cx + k * s * 0.55, cy + s * 0.16, s * 0.12, s * 0.07);
        setColor(cr, pal::pink.withAlpha(0.7));
        cairo_fill(cr);
    }
}

void woodPost(cairo_t* cr, double x, double y, double w, double h, bool sisal) {
    roundedRect(cr, x, y, w, h, 2);
    if (sisal) {
        fill(cr, 0xf0dcb0, 0xd8bc88, y, y + h, 1.6);
        // The winding lines start 3 points down and repeat every 3.2, each 1 point higher on its
        // right end, which suggests rope wound round the post. The loop condition stops them short
        // of the lower edge. They form one path and one stroke, so the half-clear colour stays
        // even.
        for (double yy = y + 3; yy < y + h - 1; yy += 3.2) {
            cairo_move_to(cr, x + 1, yy);
            cairo_line_to(cr, x + w - 1, yy - 1);
        }
        setColor(cr, Color::hex(0xb89a68, 0.7));
        cairo_set_line_width(cr, 0.9);
        cairo_stroke(cr);
    } else {
        fill(cr, 0xe0a96e, 0xc98a52, y, y + h, 1.6);
    }
}

// The pale strip is inset by 3 points at the sides and 1.5 at the top, so it stays off the outline
// and reads as light on a rounded edge. Posts below a platform should be drawn earlier, as the
// platform is meant to cover their tops.
void platform(cairo_t* cr, double x, double y, double w, double h, unsigned top, unsigned bot) {
    roundedRect(cr, x, y, w, h, h * 0.45);
    fill(cr, top, bot, y, y + h, 1.8);
    roundedRect(cr, x + 3, y + 1.5, w - 6, h * 0.35, h * 0.2);
    setColor(cr, pal::white.withAlpha(0.35));
    cairo_fill(cr);
}

// The pale middle is raised by 0.15 ry and the stitched seam by only 0.1 ry, so the seam shows
// slightly below the pad and gives the cushion thickness. The same routine serves floor cushions
// and the thin pads on the towers, where ry is as small as 5.
void cushionShape(cairo_t* cr, double cx, double cy, double rx, double ry, unsigned top, unsigned bot) {
    ellipse(cr, cx, cy, rx, ry);
    fill(cr, top, bot, cy - ry, cy + ry, 2);
    ellipse(cr, cx, cy - ry * 0.15, rx * 0.72, ry * 0.55);
    setColor(cr, Color::hex(top).lighter(0.25));
    cairo_fill(cr);
    ellipse(cr, cx, cy - ry * 0.1, rx * 0.72, ry * 0.55);
    double dash[] = {3, 2.5};
    // Keeps the dash pattern local, so that outlines drawn after the cushion are solid again.
    cairo_save(cr);
    cairo_set_dash(cr, dash, 2, 0);
    setColor(cr, Color::hex(bot).darker(0.2).withAlpha(0.6));
    cairo_set_line_width(cr, 1);
    cairo_stroke(cr);
    cairo_restore(cr);
}

// Draws one item in a fresh canvas of w by h. look 1 is the resting picture, 2 the moved or
// changed one, and 3 exists for the car. Cases that do not test look give the same drawing for
// each value, so a new second picture needs both a change here and an entry in the list in
// buildObjects. An unknown number draws nothing.
void drawItem(cairo_t* cr, int no, int look, double w, double h) {
    const double cx = w / 2;
    switch (no) {
    case 1: {  // yarn ball
        groundShadow(cr, cx, h - 3, 15, 3);
        // The loose end of the yarn is stroked before the ball, so the ball hides the place where
        // it begins.
        cairo_move_to(cr, cx + 10, h - 10);
        cairo_curve_to(cr, cx + 16, h - 4, cx + 20, h - 12, cx + 19, h - 4);
        setColor(cr, Color::hex(0xe07a92));
        cairo_set_line_width(cr, 1.6);
        cairo_stroke(cr);
        ellipse(cr, cx - 1, h / 2, 15, 15);
        fill(cr, 0xffb3c4, 0xe8648a, h / 2 - 15, h / 2 + 15, 2);
        for (int i = 0; i < 5; ++i) {
            cairo_save(cr);
            cairo_translate(cr, cx - 1, h / 2);
            cairo_rotate(cr, i * 0.6 - 1.2);
            // The squashed circle is built inside the scaled coordinates, but the stroke follows
            // the restore. Cairo fixes path points when they are added and uses the scale at
            // stroke time for the pen, so the thread becomes a flat arc with an even thickness.
            // The five threads turn from -1.2 to 1.2 radians.
            cairo_scale(cr, 1, 0.5);
            cairo_arc(cr, 0, 0, 12, 0.2, M_PI - 0.2);
            cairo_restore(cr);
            setColor(cr, pal::white.withAlpha(0.6));
            cairo_set_line_width(cr, 1.1);
            cairo_stroke(cr);
        }
        break;
    }
    case 2: {  // feather wand on the floor: a stick with a big fan of feathers
        groundShadow(cr, cx, h - 5, 24, 3);
        // The stick is stroked twice along one path, 5 points in the line colour and then 3 in
        // wood, leaving a 1-point outline on both sides.
        cairo_move_to(cr, 5, h - 7);
        cairo_line_to(cr, 30, 26);
        setColor(cr, kLine);
        cairo_set_line_width(cr, 5);
        cairo_stroke_preserve(cr);
        setColor(cr, Color::hex(0xe0a96e));
        cairo_set_line_width(cr, 3);
        cairo_stroke(cr);
        static const unsigned fc[4] = {0x9fd3f0, 0xf7a8b8, 0xffe08a, 0xc9b6ec};
        for (int i = 0; i < 4; ++i) {
            cairo_save(cr);
            cairo_translate(cr, 31, 25);
            // The feathers share one root at (31, 25) and turn in steps of 0.42 radians. Negative
            // angles point upwards here: the first at -1.45 stands almost upright, the last at
            // -0.19 lies nearly flat. The knob drawn after the loop covers the four roots.
            cairo_rotate(cr, -1.45 + i * 0.42);
            cairo_move_to(cr, 0, 0);
            cairo_curve_to(cr, 6, -7, 18, -7, 24, 0);
            cairo_curve_to(cr, 18, 7, 6, 7, 0, 0);
            // The gradient end and the quill are both derived from the feather's own colour, so
            // changing the table is enough to recolour a feather.
            fill(cr, fc[i], darkerHex(fc[i], 0.18), -7, 7, 1.4);
            cairo_move_to(cr, 2, 0);
            cairo_line_to(cr, 21, 0);
            setColor(cr, Color::hex(darkerHex(fc[i], 0.35)));
            cairo_set_line_width(cr, 0.9);
            cairo_stroke(cr);
            cairo_restore(cr);
        }
        ellipse(cr, 31, 25, 4.5, 4.5);
        fill(cr, 0xfff0a0, 0xe7a92c, 20, 30, 1.3);
        break;
    }
    case 3: {  // toy mouse
        groundShadow(cr, cx, h - 3, 18, 3);
        mouseBody(cr, cx - 4, h - 9, 34, 0xd8d4ce, 0xa8a29a, false);
        break;
    }
    case 4: {  // bell ball
        groundShadow(cr, cx, h - 2, 12, 2.5);
        ellipse(cr, cx, h / 2 - 1, 13, 13);
        fill(cr, 0xfff0a0, 0xe7a92c, 1, 28, 1.8);
        cairo_move_to(cr, cx - 12, h / 2 - 1);
        cairo_line_to(cr, cx + 12, h / 2 - 1);
        setColor(cr, Color::hex(0x9a6512));
        cairo_set_line_width(cr, 1.4);
        cairo_stroke(cr);
        dot(cr, cx, h / 2 + 4, 2.5, 0x7a4a12);
        // This slit sets no colour or width of its own. It takes the dark brown left by dot and
        // the 1.4-point pen set for the seam, so those calls have to stay ahead of it.
        cairo_move_to(cr, cx, h / 2 + 4);
        cairo_line_to(cr, cx, h / 2 + 10);
        cairo_stroke(cr);
        ellipse(cr, cx - 5, h / 2 - 6, 3, 2);
        setColor(cr, pal::white.withAlpha(0.8));
        cairo_fill(cr);
        break;
    }
    case 5: {  // small fish plush
        groundShadow(cr, cx, h - 3, 22, 3);
        // The tail fin is drawn first and the oval body then overlaps its narrow end, so no
        // joining line shows.
        cairo_move_to(cr, w - 14, h / 2);
        cairo_line_to(cr, w - 2, h / 2 - 10);
        cairo_line_to(cr, w - 2, h / 2 + 8);
        cairo_close_path(cr);
        fill(cr, 0x9fd3f0, 0x5a9fcf, 4, h - 4);
        ellipse(cr, cx - 4, h / 2, 22, 11);
        fill(cr, 0xb9e3fa, 0x72b8e6, h / 2 - 11, h / 2 + 11);
        for (int i = 0; i < 3; ++i) {
            // Each scale is stroked inside the loop. Cairo joins a new arc to the current point
            // with a straight line, so collecting the three in one path would connect them.
            cairo_arc(cr, cx - 2 + i * 7, h / 2, 6, -0.9, 0.9);
            setColor(cr, Color::hex(0x5a9fcf, 0.7));
            cairo_set_line_width(cr, 1.1);
            cairo_stroke(cr);
        }
        dot(cr, cx - 16, h / 2 - 2, 2, 0x4a3020);
        break;
    }
    case 6: {  // wind-up mouse, key turns
        groundShadow(cr, cx, h - 3, 19, 3);
        // The second look differs in two places: the mouse's tail is lifted, and the key further
        // down is turned by 0.8 radians. Wheels and body stay where they are, so alternating the
        // pictures looks like running on the spot.
        mouseBody(cr, cx - 2, h - 9, 34, 0xf4f6f8, 0xb8c0c8, look == 2);
        // Wheels.
        for (int s = -1; s <= 1; s += 2) {
            ellipse(cr, cx - 2 + s * 9, h - 6, 3, 3);
            fill(cr, 0x8d867d, 0x5e5850, h - 9, h - 3, 1);
        }
        // Key on its back.
        cairo_save(cr);
        // The origin moves to the foot of the key so that it turns about the point where it enters
        // the back and not about the canvas corner.
        cairo_translate(cr, cx + 2, h - 22);
        cairo_rotate(cr, look == 2 ? 0.8 : 0);
        cairo_move_to(cr, 0, 4);
        cairo_line_to(cr, 0, -2);
        setColor(cr, kLine);
        cairo_set_line_width(cr, 1.6);
        cairo_stroke(cr);
        for (int s = -1; s <= 1; s += 2) {
            ellipse(cr, s * 4, -4, 4, 3);
            fill(cr, 0xfff0a0, 0xe7a92c, -7, -1, 1.2);
        }
        cairo_restore(cr);
        break;
    }
    case 7: {  // radio car; looks 2 and 3 spin the wheels
        groundShadow(cr, cx, h - 3, 28, 3.5);
        roundedRect(cr, 6, 14, w - 12, 16, 7);
        fill(cr, 0xff9a7a, 0xe0503a, 14, 30);
        roundedRect(cr, 18, 6, 26, 12, 5);
        fill(cr, 0xe4f6ff, 0x9fd3f0, 6, 18, 1.5);
        cairo_move_to(cr, w - 14, 14);
        cairo_line_to(cr, w - 10, 2);
        setColor(cr, kLine);
        cairo_set_line_width(cr, 1.2);
        cairo_stroke(cr);
        dot(cr, w - 10, 2, 1.8, 0xef6f5e);
        for (int s = 0; s < 2; ++s) {
            double wx = s ? w - 16 : 16, wy = h - 9;
            ellipse(cr, wx, wy, 7, 7);
            fill(cr, 0x5e5850, 0x3a3530, wy - 7, wy + 7, 1.5);
            // A wheel shows two crossed lines, so its pattern repeats after a quarter turn. The
            // three looks stand at 0, 22.5 and 45 degrees, three different positions within that
            // quarter.
            double rot = look == 3 ? M_PI / 4 : (look == 2 ? M_PI / 8 : 0);
            for (int q = 0; q < 2; ++q) {
                double ang = rot + q * M_PI / 2;
                cairo_move_to(cr, wx - std::cos(ang) * 5, wy - std::sin(ang) * 5);
                cairo_line_to(cr, wx + std::cos(ang) * 5, wy + std::sin(ang) * 5);
            }
            setColor(cr, pal::grey);
            cairo_set_line_width(cr, 1.5);
            cairo_stroke(cr);
        }
        // Short lines behind the car appear in both moving looks. The middle one ends at x 3
        // instead of 5, which keeps them from looking like a grid.
        if (look > 1) {
            for (int i = 0; i < 3; ++i) {
                cairo_move_to(cr, 1, 16 + i * 5);
                cairo_line_to(cr, 5 - (i % 2) * 2, 16 + i * 5);
            }
            setColor(cr, pal::greyDark);
            cairo_set_line_width(cr, 1.2);
            cairo_stroke(cr);
        }
        break;
    }
    case 8: {  // robot cleaner
        groundShadow(cr, cx, h - 4, 36, 4);
        // Two equal ovals 4 points apart make the flat drum: the darker one below becomes its
        // side, the lighter one its top. The control panel must follow both.
        ellipse(cr, cx, h - 12, 36, 11);
        fill(cr, 0x9a9ca2, 0x6d7078, h - 23, h - 1);
        ellipse(cr, cx, h - 16, 36, 11);
        fill(cr, 0xf4f6f8, 0xc8ccd2, h - 27, h - 5);
        ellipse(cr, cx, h - 17, 14, 4.5);
        fill(cr, 0x6d7d8b, 0x3c4650, h - 22, h - 12, 1.2);
        dot(cr, cx, h - 17, 2.2, look == 2 ? 0x7fe07a : 0x8d867d);
        // The running look adds a half-clear oval around the green lamp as a glow, and two blue
        // lights near the rim.
        if (look == 2) {
            ellipse(cr, cx, h - 17, 5, 2.5);
            setColor(cr, Color::hex(0x7fe07a, 0.4));
            cairo_fill(cr);
            dot(cr, cx - 24, h - 15, 1.6, 0x72b8e6);
            dot(cr, cx + 24, h - 15, 1.6, 0x72b8e6);
        }
        break;
    }
    case 9: {  // radio mouse with antenna
        groundShadow(cr, cx, h - 3, 21, 3);
        mouseBody(cr, cx - 3, h - 8, 38, 0xb9e3fa, 0x72b8e6, look == 2);
        cairo_move_to(cr, cx + 3, h - 20);
        cairo_line_to(cr, cx + 8, 3);
        setColor(cr, kLine);
        cairo_set_line_width(cr, 1.2);
        cairo_stroke(cr);
        // The antenna tip doubles as the running light: green in the second look, where the
        // mouse's tail is also up, and red at rest.
        dot(cr, cx + 8, 3, 2, look == 2 ? 0x7fe07a : 0xef6f5e);
        for (int s = -1; s <= 1; s += 2) {
            ellipse(cr, cx - 3 + s * 10, h - 5, 3, 3);
            fill(cr, 0x5e5850, 0x3a3530, h - 8, h - 2, 1);
        }
        break;
    }
    case 10: {  // bunny plush
        groundShadow(cr, cx, h - 3, 18, 3);
        double wig = look == 2 ? 0.25 : 0;
        for (int s = -1; s <= 1; s += 2) {
            cairo_save(cr);
            // The ears turn about their roots at y 20 and lean outwards through the factor s: 0.15
            // radians at rest, 0.4 in the second look. They come before the head, whose oval then
            // covers the roots.
            cairo_translate(cr, cx + s * 6, 20);
            cairo_rotate(cr, s * (0.15 + wig));
            ellipse(cr, 0, -9, 5, 11);
            fill(cr, 0xffffff, 0xf0e8f0, -20, 2);
            ellipse(cr, 0, -9, 2.4, 7);
            setColor(cr, pal::pink);
            cairo_fill(cr);
            cairo_restore(cr);
        }
        ellipse(cr, cx, h - 14, 15, 12);
        fill(cr, 0xffffff, 0xefe6ee, h - 26, h - 2);
        ellipse(cr, cx, 27, 13, 11);
        fill(cr, 0xffffff, 0xf4ecf4, 16, 38);
        plushFace(cr, cx, 27, 14);
        // The bow goes on last because it lies across the seam where the head oval overlaps the
        // body.
        roundedRect(cr, cx - 6, 37, 12, 4, 2);
        fill(cr, 0xf7a8b8, 0xe07a92, 37, 41, 1);
        break;
    }
    case 11: {  // teddy bear, arm waves
        groundShadow(cr, cx, h - 3, 19, 3);
        for (int s = -1; s <= 1; s += 2) {
            ellipse(cr, cx + s * 11, 8, 5, 5);
            fill(cr, 0xd9a36a, 0xb07a44, 3, 13, 1.5);
        }
        ellipse(cr, cx, h - 15, 15, 13);
        fill(cr, 0xd9a36a, 0xb07a44, h - 28, h - 2);
        ellipse(cr, cx, h - 13, 8, 7);
        setColor(cr, Color::hex(0xf4d8b0));
        cairo_fill(cr);
        for (int s = -1; s <= 1; s += 2) {
            cairo_save(cr);
            cairo_translate(cr, cx + s * 14, h - 22);
            // The test for the right side and the second look is made first, and every other case
            // gets s * 0.4. With -1.1 the centre of the right arm rises about 6 points, from below
            // the shoulder to roughly level with it, while the left arm stays down.
            cairo_rotate(cr, s > 0 && look == 2 ? -1.1 : s * 0.4);
            ellipse(cr, s * 3, 5, 4.5, 7);
            fill(cr, 0xd9a36a, 0xb07a44, -2, 12, 1.5);
            cairo_restore(cr);
        }
        // The head follows the arms and body so that it overlaps the shoulders. The muzzle, nose
        // and eyes then build up on it, and the scarf covers the lower edge of the head.
        ellipse(cr, cx, 20, 13, 12);
        fill(cr, 0xe4b07a, 0xc08850, 8, 32);
        ellipse(cr, cx, 24, 5.5, 4);
        setColor(cr, Color::hex(0xf4d8b0));
        cairo_fill(cr);
        dot(cr, cx, 22.5, 1.6, 0x4a3020);
        for (int s = -1; s <= 1; s += 2) dot(cr, cx + s * 5, 17, 1.6, 0x4a3020);
        roundedRect(cr, cx - 8, 30, 16, 4, 2);
        fill(cr, 0xef6f5e, 0xc4473b, 30, 34, 1);
        break;
    }
    case 12: {  // octopus plush, legs wiggle
        groundShadow(cr, cx, h - 3, 21, 3);
        for (int i = 0; i < 5; ++i) {
            double x = cx - 16 + i * 8;
            // Neighbouring legs sway in opposite directions, and the look flips the sign: leg 0
            // bends 3 points right at rest and 3 left in the second look. Only the lower parts
            // move, since both ends at h - 20 are fixed under the head.
            double sway = (look == 2 ? 1 : -1) * ((i % 2) ? 3 : -3);
            cairo_move_to(cr, x - 3, h - 20);
            cairo_curve_to(cr, x - 3 + sway, h - 10, x + sway, h - 6, x + sway * 1.3, h - 4);
            cairo_curve_to(cr, x + 3 + sway, h - 8, x + 3, h - 14, x + 3, h - 20);
            cairo_close_path(cr);
            fill(cr, 0xff9ab0, 0xe8648a, h - 20, h - 4, 1.4);
        }
        ellipse(cr, cx, 20, 20, 17);
        fill(cr, 0xffb3c4, 0xf07898, 3, 37);
        plushFace(cr, cx, 22, 18);
        for (int i = 0; i < 3; ++i) dot(cr, cx - 9 + i * 9, 10, 1.8, 0xffffff, 0.7);
        break;
    }
    case 13: {  // paper ball
        groundShadow(cr, cx, h - 2, 12, 2.5);
        cairo_move_to(cr, cx - 12, h / 2);
        const double pts[9][2] = {{-8, -11}, {0, -13}, {9, -10}, {13, -2}, {10, 8}, {2, 12}, {-7, 11}, {-13, 4}, {-12, 0}};
        // The corners are offsets from a point 1 above the middle. Straight lines between uneven
        // points make the outline crumpled, and the thin creases inside are drawn as two open
        // strokes of one path.
        for (auto& p : pts) cairo_line_to(cr, cx + p[0], h / 2 - 1 + p[1]);
        cairo_close_path(cr);
        fill(cr, 0xffffff, 0xe4e0d8, 1, h - 2, 1.6);
        cairo_move_to(cr, cx - 6, h / 2 - 6);
        cairo_line_to(cr, cx + 1, h / 2);
        cairo_line_to(cr, cx + 7, h / 2 - 4);
        cairo_move_to(cr, cx - 4, h / 2 + 6);
        cairo_line_to(cr, cx + 2, h / 2 + 1);
        setColor(cr, pal::greyDark.withAlpha(0.6));
        cairo_set_line_width(cr, 0.9);
        cairo_stroke(cr);
        break;
    }
    case 14: {  // butterfly spinner: a base with a wire arm and a butterfly
        groundShadow(cr, cx, h - 4, 22, 3.5);
        ellipse(cr, cx, h - 9, 18, 7);
        fill(cr, 0xffe08a, 0xe9b43e, h - 16, h - 2);
        double ang = look == 2 ? 0.5 : -0.3;
        // The butterfly moves on a flat arc above the base: about 5 points left of the centre at
        // rest and 9 right in the second look, with nearly the same height. The wire is computed
        // to end at (bx, by + 6), inside the butterfly's body, which is drawn last and hides the
        // joint.
        double bx = cx + std::sin(ang) * 18, by = 18 - std::cos(ang) * 4;
        cairo_move_to(cr, cx, h - 12);
        cairo_curve_to(cr, cx, 30, bx, 32, bx, by + 6);
        setColor(cr, kLine);
        cairo_set_line_width(cr, 1.4);
        cairo_stroke(cr);
        for (int s = -1; s <= 1; s += 2) {
            ellipse(cr, bx + s * 8, by - 3, 8, 7);
            fill(cr, 0xc9b6ec, 0x9379c9, by - 10, by + 4, 1.4);
            ellipse(cr, bx + s * 6, by + 6, 5, 4);
            fill(cr, 0xf7a8b8, 0xe07a92, by + 2, by + 10, 1.2);
            dot(cr, bx + s * 8, by - 3, 2, 0xffffff, 0.8);
        }
        roundedRect(cr, bx - 1.8, by - 7, 3.6, 16, 1.8);
        fill(cr, 0x6b4226, 0x4a3020, by - 7, by + 9, 0.8);
        break;
    }
    case 15: {  // spring teaser
        groundShadow(cr, cx, h - 4, 18, 3);
        ellipse(cr, cx, h - 8, 15, 6);
        fill(cr, 0x9fdcc0, 0x5fb593, h - 14, h - 2);
        double lean = look == 2 ? 10 : 0;
        cairo_move_to(cr, cx, h - 10);
        for (int i = 1; i <= 28; ++i) {
            double t = i / 28.0;
            // The sine makes 8 full swings over 28 segments, so the coil comes out as a sharp
            // zigzag. The lean grows with t squared, which keeps the foot upright and bends the
            // top most. At t = 1 the sine is zero and the spring ends at cx + lean and y 16,
            // inside the ball.
            double x = cx + std::sin(t * 16 * M_PI) * 4 + lean * t * t;
            double y = h - 10 - t * (h - 26);
            cairo_line_to(cr, x, y);
        }
        setColor(cr, Color::hex(0x8d867d));
        cairo_set_line_width(cr, 1.5);
        cairo_stroke(cr);
        double bx = cx + lean, by = 13;
        ellipse(cr, bx, by, 9, 9);
        fill(cr, 0xffe08a, 0xf2b81e, by - 9, by + 9, 1.6);
        for (int s = -1; s <= 1; s += 2) {
            // The feelers start from bx, so they follow the ball when the spring leans. Both are
            // separate curves in one path and are stroked together.
            cairo_move_to(cr, bx + s * 4, by - 7);
            cairo_curve_to(cr, bx + s * 8, by - 14, bx + s * 12, by - 12, bx + s * 14, by - 10);
        }
        setColor(cr, Color::hex(0xef6f5e));
        cairo_set_line_width(cr, 2);
        cairo_stroke(cr);
        break;
    }
    case 16: {  // wobbly penguin
        groundShadow(cr, cx, h - 3, 17, 3);
        cairo_save(cr);
        // The origin is placed at the penguin's foot, so heights below are negative and the turn
        // of 0.22 radians rocks it on its base instead of swinging it around its middle. The
        // shadow is drawn before this and stays put.
        cairo_translate(cr, cx, h - 4);
        cairo_rotate(cr, look == 2 ? 0.22 : 0);
        ellipse(cr, 0, -22, 18, 22);
        fill(cr, 0x4a5a78, 0x2d3a52, -44, 0);
        ellipse(cr, 0, -18, 12, 16);
        fill(cr, 0xffffff, 0xeef2f6, -34, -2, 1.2);
        for (int s = -1; s <= 1; s += 2) dot(cr, s * 5, -32, 2, 0x1a1a1a);
        cairo_move_to(cr, -3, -28);
        cairo_line_to(cr, 3, -28);
        cairo_line_to(cr, 0, -24);
        cairo_close_path(cr);
        fill(cr, 0xffc040, 0xf09020, -28, -24, 0.8);
        for (int s = -1; s <= 1; s += 2) {
            ellipse(cr, s * 9, -28, 3, 2);
            setColor(cr, pal::pink.withAlpha(0.7));
            cairo_fill(cr);
        }
        cairo_restore(cr);
        break;
    }
    case 17: {  // tunnel
        groundShadow(cr, cx, h - 4, 54, 5);
        roundedRect(cr, 14, 6, w - 28, h - 10, 18);
        fill(cr, 0xc9b6ec, 0x9379c9, 6, h - 4);
        // The ribs run from x 22 to 82 in steps of 10 for the 112-point width. Their ends are
        // hidden by the two openings, which is why those are drawn afterwards.
        for (double x = 22; x < w - 20; x += 10) {
            cairo_move_to(cr, x, 8);
            cairo_line_to(cr, x, h - 6);
        }
        setColor(cr, Color::hex(0x5e4a94, 0.45));
        cairo_set_line_width(cr, 1.2);
        cairo_stroke(cr);
        for (int s = 0; s < 2; ++s) {
            double ex = s ? w - 16 : 16;
            ellipse(cr, ex, h / 2 + 1, 14, 19);
            fill(cr, 0xdccff5, 0xa98fde, 3, h - 2);
            // The dark hole is shifted 1 point outwards on each side, so the ring around it looks
            // thicker on the inner side and the tube seems to open towards the viewer.
            ellipse(cr, ex + (s ? 1 : -1), h / 2 + 2, 9, 14);
            fill(cr, 0x5e4a94, 0x3e2e6a, 8, h - 6, 1.2);
        }
        break;
    }
    case 18: {  // fish kicker; the second look is bent (bitten)
        groundShadow(cr, cx, h - 4, 48, 4);
        cairo_save(cr);
        cairo_translate(cr, cx, h / 2);
        // bend feeds several control points with different signs. At 0.18 the upper edge drops by
        // 7.2 near the head and rises by 5.4 towards the tail, while the lower edge moves down by
        // 7.2 and 3.6. The two tips of the body stay in place, so the tail fin still meets it.
        double bend = look == 2 ? 0.18 : 0;
        cairo_move_to(cr, -44, 0);
        cairo_curve_to(cr, -30, -17 + bend * 40, 24, -16 - bend * 30, 36, -2);
        cairo_curve_to(cr, 24, 13 + bend * 20, -30, 16 + bend * 40, -44, 0);
        cairo_close_path(cr);
        fill(cr, 0xffc09a, 0xef8a5a, -16, 16, 2);
        cairo_move_to(cr, 34, -2);
        cairo_line_to(cr, 50, -14 + bend * 10);
        cairo_line_to(cr, 50, 12 + bend * 10);
        cairo_close_path(cr);
        fill(cr, 0xffa070, 0xe06a3a, -14, 14, 1.8);
        for (int i = 0; i < 4; ++i) {
            // As on the fish plush, the arcs are stroked one by one so that cairo does not link
            // them with straight lines.
            cairo_arc(cr, -12 + i * 12, 0 + bend * 8, 9, -1, 1);
            setColor(cr, Color::hex(0xd0683a, 0.7));
            cairo_set_line_width(cr, 1.3);
            cairo_stroke(cr);
        }
        dot(cr, -32, -3, 2.6, 0x4a3020);
        dot(cr, -32.8, -3.8, 0.9, 0xffffff);
        cairo_restore(cr);
        break;
    }
    case 19: {  // whale pillow, the second look squashed
        groundShadow(cr, cx, h - 4, 50, 4.5);
        // Squashing keeps the bottom still: the oval's centre moves down by sq / 2 and its half
        // height shrinks by the same amount. For h = 60 the lower edge remains at 58 while the top
        // goes from 14 to 20.
        double sq = look == 2 ? 6 : 0;
        cairo_move_to(cr, w - 18, h / 2 + 2);
        cairo_curve_to(cr, w - 8, h / 2 - 4, w - 4, 6 + sq, w - 2, 4 + sq);
        cairo_curve_to(cr, w - 8, 10 + sq, w - 14, 10 + sq, w - 18, 6 + sq);
        cairo_close_path(cr);
        fill(cr, 0x9fd3f0, 0x5a9fcf, 4, h / 2 + 2);
        ellipse(cr, cx - 6, h / 2 + 6 + sq / 2, 46, 22 - sq / 2);
        fill(cr, 0xb9e3fa, 0x72b8e6, 10 + sq, h - 4);
        cairo_save(cr);
        ellipse(cr, cx - 6, h / 2 + 6 + sq / 2, 46, 22 - sq / 2);
        // The clip uses the same oval as the body, so the plain rectangle for the belly gets a
        // rounded lower edge. It must be dropped by the restore before the face and spout are
        // drawn.
        cairo_clip(cr);
        cairo_rectangle(cr, 0, h / 2 + 10, w, h);
        setColor(cr, Color::hex(0xf4fbff));
        cairo_fill(cr);
        cairo_restore(cr);
        eyesSmile(cr, 24, h / 2 + 2 + sq / 2, 0, 1.8);
        ellipse(cr, 18, h / 2 + 10, 4, 2.4);
        setColor(cr, pal::pink.withAlpha(0.7));
        cairo_fill(cr);
        // Spout.
        if (look != 2) {
            for (int s = -1; s <= 1; s += 2) {
                cairo_move_to(cr, 40, 14);
                cairo_curve_to(cr, 40 + s * 3, 8, 40 + s * 8, 6, 40 + s * 10, 8);
            }
            setColor(cr, Color::hex(0x72b8e6));
            cairo_set_line_width(cr, 1.8);
            cairo_stroke(cr);
        }
        break;
    }
    case 20: {  // baguette pillow, the second look bitten
        groundShadow(cr, cx, h - 4, 54, 4);
        cairo_save(cr);
        cairo_translate(cr, cx, h / 2);
        // The loaf, its cuts and the bite are all drawn in coordinates turned by 0.08 radians
        // about the middle, so they tilt together.
        cairo_rotate(cr, -0.08);
        roundedRect(cr, -54, -12, 108, 24, 12);
        fill(cr, 0xf2c07a, 0xc98a40, -12, 12, 2);
        for (int i = 0; i < 5; ++i) {
            cairo_move_to(cr, -38 + i * 18, -8);
            cairo_curve_to(cr, -32 + i * 18, -3, -30 + i * 18, 2, -28 + i * 18, 5);
        }
        setColor(cr, Color::hex(0xfff0c8));
        cairo_set_line_width(cr, 2.4);
        cairo_stroke(cr);
        if (look == 2) {
            for (int i = 0; i < 3; ++i) {
                ellipse(cr, 52, -6 + i * 6, 5, 4);
            }
            // The clear operator removes pixels instead of painting, so the three ovals at the
            // right end become transparent like a real bite. The operator has to go back to OVER
            // before the crumb edge is stroked, otherwise that stroke would erase as well.
            cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
            cairo_fill(cr);
            cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
            for (int i = 0; i < 3; ++i) {
                cairo_arc(cr, 52, -6 + i * 6, 5, M_PI * 0.5, M_PI * 1.5);
            }
            setColor(cr, Color::hex(0xfff4dc));
            cairo_set_line_width(cr, 1.5);
            cairo_stroke(cr);
        }
        cairo_restore(cr);
        break;
    }
    case 21: {  // big ball; the second look turned
        groundShadow(cr, cx, h - 5, 34, 5);
        double r = 36, cy = h / 2 - 2;
        ellipse(cr, cx, cy, r + 2, r);
        fill(cr, 0xffffff, 0xe8e4de, cy - r, cy + r, 2.2);
        cairo_save(cr);
        ellipse(cr, cx, cy, r + 2, r);
        cairo_clip(cr);
        // Three coloured wedges of 60 degrees alternate with white gaps of the same size. The
        // second look turns them by 0.7 radians, about 40 degrees. A full third of a turn would
        // only exchange the colours.
        double rot = look == 2 ? 0.7 : 0;
        static const unsigned cols[3] = {0xef6f5e, 0x72b8e6, 0xf2c94c};
        for (int i = 0; i < 3; ++i) {
            cairo_move_to(cr, cx, cy);
            // The wedges reach r + 4, beyond the ball's half width of r + 2, and the clip trims
            // them to the outline. Ending them exactly at the edge would leave white slivers.
            cairo_arc(cr, cx, cy, r + 4, rot + i * 2 * M_PI / 3, rot + i * 2 * M_PI / 3 + M_PI / 3);
            cairo_close_path(cr);
            setColor(cr, Color::hex(cols[i]));
            cairo_fill(cr);
        }
        cairo_restore(cr);
        // The wedges have painted over the inner half of the first outline, so the oval is traced
        // and stroked once more, followed by the highlight on top.
        ellipse(cr, cx, cy, r + 2, r);
        strokeSoft(cr, kLine, 2.2);
        cairo_new_path(cr);
        ellipse(cr, cx - 12, cy - 16, 9, 5);
        setColor(cr, pal::white.withAlpha(0.6));
        cairo_fill(cr);
        break;
    }
    case 22: {  // sisal scratching post
        groundShadow(cr, cx, h - 5, 24, 4);
        roundedRect(cr, 3, h - 14, w - 6, 12, 4);
        fill(cr, 0xe0a96e, 0xc98a52, h - 14, h - 2);
        // The post ends exactly where the base board begins, at h - 14, and starts at y 14, under
        // the platform that covers y 6 to 16. Base, post and platform therefore have to be drawn
        // in this order.
        woodPost(cr, cx - 10, 14, 20, h - 28, true);
        platform(cr, 4, 6, w - 8, 10, 0xf7a8b8, 0xe07a92);
        // Dangling pompom.
        cairo_move_to(cr, w - 8, 14);
        cairo_line_to(cr, w - 8, 34);
        setColor(cr, kLine);
        cairo_set_line_width(cr, 1);
        cairo_stroke(cr);
        dot(cr, w - 8, 36, 4, 0xffe08a);
        break;
    }
    case 23: {  // standing scratch board, a cardboard arch
        groundShadow(cr, cx, h - 5, 30, 4);
        cairo_move_to(cr, 6, h - 4);
        cairo_line_to(cr, 10, 10);
        cairo_curve_to(cr, 12, 2, w - 12, 2, w - 10, 10);
        cairo_line_to(cr, w - 6, h - 4);
        cairo_close_path(cr);
        fill(cr, 0xe8c290, 0xc8985a, 4, h - 4, 2);
        for (double y = 14; y < h - 8; y += 4) {
            cairo_move_to(cr, 12, y);
            cairo_line_to(cr, w - 12, y);
        }
        setColor(cr, Color::hex(0xa87840, 0.5));
        cairo_set_line_width(cr, 1);
        cairo_stroke(cr);
        paw(cr, cx, 30, 16, Color::hex(0xa87840, 0.5));
        // Claw marks.
        for (int i = 0; i < 3; ++i) {
            // Three parallel scratches, each 4 points further right at the bottom, placed below
            // the paw print.
            cairo_move_to(cr, cx - 10 + i * 5, 50);
            cairo_line_to(cr, cx - 6 + i * 5, 66);
        }
        setColor(cr, Color::hex(0x8e5a32, 0.6));
        cairo_set_line_width(cr, 1.4);
        cairo_stroke(cr);
        break;
    }
    case 24:
        groundShadow(cr, cx, h - 6, 44, 5);
        // The whole cushion comes from the shared routine; its half sizes of 44 and 19 leave a
        // small margin within the 92 by 44 canvas.
        cushionShape(cr, cx, h / 2 + 1, 44, 19, 0xffc6d3, 0xf28aa5);
        paw(cr, cx, h / 2, 12, pal::white.withAlpha(0.7));
        break;
    case 25: {  // blanket; the second look rumpled
        groundShadow(cr, cx, h - 5, 46, 5);
        // The outline is needed twice: first to fill and clip, then for the border after the
        // pattern. cairo_clip uses up the path, so keeping both versions in one lambda ensures
        // that border and filling agree in either look.
        auto shape = [&] {
            if (look == 2) {
                cairo_move_to(cr, 6, h - 8);
                cairo_curve_to(cr, 10, 10, 30, 4, 44, 14);
                cairo_curve_to(cr, 56, 2, 80, 8, 90, h - 10);
                cairo_curve_to(cr, 70, h - 2, 30, h - 2, 6, h - 8);
            } else {
                cairo_move_to(cr, 4, h - 8);
                cairo_curve_to(cr, 10, 16, 20, 12, 30, 14);
                cairo_line_to(cr, 84, 12);
                cairo_curve_to(cr, 92, 14, 94, 24, 92, h - 8);
                cairo_curve_to(cr, 60, h - 3, 30, h - 3, 4, h - 8);
            }
            cairo_close_path(cr);
        };
        shape();
        fillVertical(cr, Color::hex(0xb9e3fa), Color::hex(0x72b8e6), 4, h - 4);
        cairo_save(cr);
        // The clip works on the path that fillVertical has just painted and relies on it still
        // being there. The checks are then ruled across the whole canvas without regard to the
        // blanket's shape.
        cairo_clip(cr);
        for (double x = 8; x < w; x += 14) {
            cairo_move_to(cr, x, 0);
            cairo_line_to(cr, x - 6, h);
        }
        for (double y = 8; y < h; y += 12) {
            cairo_move_to(cr, 0, y);
            cairo_line_to(cr, w, y + 3);
        }
        setColor(cr, pal::white.withAlpha(0.45));
        cairo_set_line_width(cr, 3);
        cairo_stroke(cr);
        cairo_restore(cr);
        shape();
        strokeSoft(cr, kLine, 2);
        cairo_new_path(cr);
        // Fringe along the front edge.
        for (double x = 10; x < w - 8; x += 6) {
            // The fringe comes after the border and crosses the front edge, from h - 7 to h - 3.
            // It is the same for both looks, whose front edges lie at nearly the same height.
            cairo_move_to(cr, x, h - 7);
            cairo_line_to(cr, x, h - 3);
        }
        setColor(cr, Color::hex(0x5a9fcf));
        cairo_set_line_width(cr, 1.4);
        cairo_stroke(cr);
        break;
    }
    case 26: {  // cardboard box; the second look has the flaps open wider
        groundShadow(cr, cx, h - 5, 38, 5);
        double top = 24;
        // Both flaps go into one path as two closed shapes, so the single fill below serves either
        // look. At rest they lie low at y 14 and reach 30 points in from the sides; in the second
        // look they stand up to y 6 and lean out to the canvas edges.
        if (look == 2) {
            cairo_move_to(cr, 8, top);
            cairo_line_to(cr, 0, 6);
            cairo_line_to(cr, 20, 10);
            cairo_line_to(cr, 24, top);
            cairo_close_path(cr);
            cairo_move_to(cr, w - 8, top);
            cairo_line_to(cr, w, 6);
            cairo_line_to(cr, w - 20, 10);
            cairo_line_to(cr, w - 24, top);
            cairo_close_path(cr);
        } else {
            cairo_move_to(cr, 8, top);
            cairo_line_to(cr, 2, 14);
            cairo_line_to(cr, 30, 14);
            cairo_line_to(cr, 36, top);
            cairo_close_path(cr);
            cairo_move_to(cr, w - 8, top);
            cairo_line_to(cr, w - 2, 14);
            cairo_line_to(cr, w - 30, 14);
            cairo_line_to(cr, w - 36, top);
            cairo_close_path(cr);
        }
        fill(cr, 0xe8c290, 0xd0a060, 6, top, 1.6);
        // The dark opening is a full oval around the top edge. The front wall painted next covers
        // its lower half, so that only the back part is left as the inside of the box.
        ellipse(cr, cx, top, w / 2 - 8, 6);
        fill(cr, 0x8e5a32, 0x6b4226, top - 6, top + 6, 1.4);
        cairo_move_to(cr, 8, top);
        cairo_line_to(cr, w - 8, top);
        cairo_line_to(cr, w - 10, h - 4);
        cairo_line_to(cr, 10, h - 4);
        cairo_close_path(cr);
        fill(cr, 0xe8c290, 0xc8985a, top, h - 4, 2);
        roundedRect(cr, cx - 10, top + 10, 20, 4, 1);
        setColor(cr, Color::hex(0xa87840, 0.6));
        cairo_fill(cr);
        paw(cr, cx, top + 26, 14, Color::hex(0xa87840, 0.5));
        break;
    }
    case 27: {  // cat bed
        groundShadow(cr, cx, h - 5, 42, 5);
        // The inner oval lies 3 points higher than the outer one, so the padding measures about 11
        // points in front and 5 at the back. This uneven rim gives the bed its depth.
        ellipse(cr, cx, h / 2 + 4, 42, 19);
        fill(cr, 0xc9b6ec, 0x9379c9, h / 2 - 15, h - 2, 2);
        ellipse(cr, cx, h / 2 + 1, 31, 11);
        fill(cr, 0xfff6e4, 0xf3e0bd, h / 2 - 10, h / 2 + 12, 1.5);
        break;
    }
    case 28: {  // wicker basket bed
        groundShadow(cr, cx, h - 5, 44, 5);
        cairo_move_to(cr, 4, 22);
        cairo_curve_to(cr, 6, h, w - 6, h, w - 4, 22);
        cairo_close_path(cr);
        fill(cr, 0xe8c290, 0xb88a50, 22, h - 2, 2);
        cairo_save(cr);
        // The basket outline is traced a second time to clip the weave. It repeats the numbers of
        // the filled shape above, so both copies have to be changed together.
        cairo_move_to(cr, 4, 22);
        cairo_curve_to(cr, 6, h, w - 6, h, w - 4, 22);
        cairo_close_path(cr);
        cairo_clip(cr);
        for (double y = 28; y < h; y += 6) {
            // Rows are 6 apart and the integer division tells odd from even ones: y 28 gives 4 and
            // starts at x 4, y 34 gives 5 and starts at x 10. Half a step of offset makes the
            // ovals look woven.
            for (double x = 4 + (int(y) / 6 % 2) * 6; x < w; x += 12) {
                ellipse(cr, x, y, 5, 2.2);
            }
        }
        setColor(cr, Color::hex(0x9a6a3a, 0.45));
        cairo_set_line_width(cr, 1);
        cairo_stroke(cr);
        cairo_restore(cr);
        // The cushion is drawn after the weave and hides the basket's straight upper edge at y 22,
        // with a paler oval inside it for the hollow.
        ellipse(cr, cx, 22, w / 2 - 4, 9);
        fill(cr, 0xffc6d3, 0xf28aa5, 13, 31, 1.8);
        ellipse(cr, cx, 22, w / 2 - 14, 5);
        setColor(cr, Color::hex(0xffe0e8));
        cairo_fill(cr);
        break;
    }
    case 29: {  // little sofa
        groundShadow(cr, cx, h - 4, 56, 5);
        // Painted from back to front. The backrest runs down to y 46 and the seat starts at 38, so
        // they overlap and no gap appears; the arms then cover the ends of both.
        roundedRect(cr, 12, 6, w - 24, 40, 12);
        fill(cr, 0xff9a7a, 0xe86b52, 6, 46);
        roundedRect(cr, 10, 38, w - 20, 22, 8);
        fill(cr, 0xffb39a, 0xf08a6a, 38, 60);
        for (int s = 0; s < 2; ++s) {
            roundedRect(cr, s ? w - 24 : 2, 26, 22, 38, 10);
            fill(cr, 0xff9a7a, 0xd85a42, 26, 64);
        }
        for (int s = 0; s < 2; ++s) {
            roundedRect(cr, s ? w - 22 : 14, 62, 8, 14, 2);
            // Both feet begin 2 points above the lower end of the arms, which keeps them attached.
            fill(cr, 0xc98a52, 0x8e5a32, 62, 76, 1.4);
        }
        cairo_move_to(cr, cx, 40);
        cairo_line_to(cr, cx, 58);
        setColor(cr, Color::hex(0xc4473b, 0.6));
        cairo_set_line_width(cr, 1.2);
        cairo_stroke(cr);
        for (int i = 0; i < 3; ++i) dot(cr, 34 + i * 26, 22, 1.6, 0xc4473b);
        break;
    }
    case 30: {  // bean bag
        groundShadow(cr, cx, h - 5, 42, 5);
        cairo_move_to(cr, 6, h - 8);
        cairo_curve_to(cr, 0, 20, 24, 2, 46, 6);
        cairo_curve_to(cr, 70, 2, 92, 22, 84, h - 8);
        cairo_curve_to(cr, 60, h, 30, h, 6, h - 8);
        cairo_close_path(cr);
        fill(cr, 0xb4e38e, 0x74bf5a, 2, h - 2, 2);
        // A curved seam, a pale highlight at the upper left and the dent below are laid over the
        // bag as half-clear marks. They use fixed coordinates for the 90 by 58 canvas.
        cairo_move_to(cr, 20, 26);
        cairo_curve_to(cr, 36, 34, 56, 34, 72, 26);
        setColor(cr, Color::hex(0x3f7a31, 0.5));
        cairo_set_line_width(cr, 1.5);
        cairo_stroke(cr);
        ellipse(cr, 30, 16, 10, 4);
        setColor(cr, pal::white.withAlpha(0.3));
        cairo_fill(cr);
        // A dent where a cat has sat, and a stitched paw tag.
        ellipse(cr, 48, 22, 20, 7);
        setColor(cr, Color::hex(0x3f7a31, 0.25));
        cairo_fill(cr);
        roundedRect(cr, 60, 36, 16, 12, 3);
        fill(cr, 0xfff6e4, 0xf3e0bd, 36, 48, 1.2);
        paw(cr, 68, 42, 8, Color::hex(0x74bf5a));
        break;
    }
    case 31: {  // exercise wheel; the second look turned
        groundShadow(cr, cx, h - 4, 44, 5);
        // Stand.
        cairo_move_to(cr, cx - 30, h - 4);
        cairo_line_to(cr, cx, h / 2);
        cairo_line_to(cr, cx + 30, h - 4);
        setColor(cr, kLine);
        cairo_set_line_width(cr, 7);
        cairo_stroke_preserve(cr);
        setColor(cr, Color::hex(0xc98a52));
        cairo_set_line_width(cr, 4.5);
        cairo_stroke(cr);
        roundedRect(cr, cx - 40, h - 9, 80, 7, 3);
        fill(cr, 0xe0a96e, 0xc98a52, h - 9, h - 2, 1.6);
        double r = 46, cy = h / 2 - 4;
        // With the even-odd rule, two circles in one path leave a ring, so the stand remains
        // visible through the wheel. The rule is set back to winding straight away because it
        // would also affect later fills.
        cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
        ellipse(cr, cx, cy, r, r);
        ellipse(cr, cx, cy, r - 8, r - 8);
        fill(cr, 0x9fd3f0, 0x5a9fcf, cy - r, cy + r, 2);
        cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
        double rot = look == 2 ? M_PI / 12 : 0;
        for (int i = 0; i < 24; ++i) {
            // The 24 ticks are 15 degrees apart, and the second look turns by exactly 15 degrees,
            // so the ticks land on the same places. The movement is seen in the four spokes and in
            // the paw print, which use the same angle.
            double a0 = rot + i * M_PI / 12;
            cairo_move_to(cr, cx + std::cos(a0) * (r - 8), cy + std::sin(a0) * (r - 8));
            cairo_line_to(cr, cx + std::cos(a0) * (r - 1), cy + std::sin(a0) * (r - 1));
        }
        setColor(cr, Color::hex(0x35739e, 0.6));
        cairo_set_line_width(cr, 1.2);
        cairo_stroke(cr);
        for (int i = 0; i < 4; ++i) {
            double a0 = rot + i * M_PI / 2;
            cairo_move_to(cr, cx, cy);
            cairo_line_to(cr, cx + std::cos(a0) * (r - 8), cy + std::sin(a0) * (r - 8));
        }
        setColor(cr, Color::hex(0x5a9fcf, 0.7));
        cairo_set_line_width(cr, 2);
        cairo_stroke(cr);
        dot(cr, cx, cy, 5, 0xffe08a);
        // The paw sits at r - 4, the middle of the 8-point rim, and adds rot to its angle so that
        // it travels with the wheel.
        paw(cr, cx + std::cos(rot + 0.8) * (r - 4), cy + std::sin(rot + 0.8) * (r - 4), 5, pal::white.withAlpha(0.9));
        break;
    }
    case 32: {  // wavy cardboard scratcher lounge
        groundShadow(cr, cx, h - 4, 54, 5);
        cairo_move_to(cr, 4, h - 6);
        cairo_line_to(cr, 4, 10);
        cairo_curve_to(cr, 20, 10, 30, 30, 56, 30);
        cairo_curve_to(cr, 82, 30, 92, 6, w - 4, 6);
        cairo_line_to(cr, w - 4, h - 6);
        cairo_close_path(cr);
        fill(cr, 0xe8c290, 0xc8985a, 6, h - 4, 2);
        cairo_save(cr);
        // The upper edge repeats the wave of the body above, then comes back 8 to 10 points lower.
        // The strip marks the lying surface; if the wave changes, both copies need the change.
        cairo_move_to(cr, 4, 10);
        cairo_curve_to(cr, 20, 10, 30, 30, 56, 30);
        cairo_curve_to(cr, 82, 30, 92, 6, w - 4, 6);
        cairo_line_to(cr, w - 4, 16);
        cairo_curve_to(cr, 92, 16, 82, 38, 56, 38);
        cairo_curve_to(cr, 30, 38, 20, 20, 4, 20);
        cairo_close_path(cr);
        fill(cr, 0xd8b07a, 0xb8884a, 6, 38, 1.2);
        cairo_restore(cr);
        for (double x = 8; x < w - 4; x += 4) {
            cairo_move_to(cr, x, 40);
            cairo_line_to(cr, x, h - 8);
        }
        setColor(cr, Color::hex(0xa87840, 0.45));
        cairo_set_line_width(cr, 1);
        cairo_stroke(cr);
        break;
    }
    case 33: {  // cat tent
        groundShadow(cr, cx, h - 5, 38, 5);
        cairo_move_to(cr, 4, h - 6);
        cairo_line_to(cr, cx, 4);
        cairo_line_to(cr, w - 4, h - 6);
        cairo_close_path(cr);
        fill(cr, 0xffe08a, 0xe9b43e, 4, h - 6, 2);
        for (int i = 1; i < 4; ++i) {
            cairo_move_to(cr, cx, 4);
            // The stripes fan out from the peak to the quarter points of the base, x 22, 40 and 58
            // for the 80-point width. The dark doorway is painted later and covers the lower part
            // of the middle one.
            cairo_line_to(cr, 4 + i * (w - 8) / 4, h - 6);
        }
        setColor(cr, Color::hex(0xffffff, 0.5));
        cairo_set_line_width(cr, 3);
        cairo_stroke(cr);
        cairo_move_to(cr, cx - 16, h - 6);
        cairo_curve_to(cr, cx - 14, h - 40, cx + 14, h - 40, cx + 16, h - 6);
        cairo_close_path(cr);
        fill(cr, 0x8e5a32, 0x6b4226, h - 36, h - 6, 1.6);
        ellipse(cr, cx, h - 6, 36, 3);
        setColor(cr, Color::hex(0xffc6d3));
        cairo_fill(cr);
        // Flag on top.
        cairo_move_to(cr, cx, 4);
        cairo_line_to(cr, cx, -2 + 2);
        dot(cr, cx, 4, 2.5, 0xef6f5e);
        break;
    }
    case 34: {  // two-level tower. Cats (64-point frames centred on their
        // spot) stand with their feet about 30 below the spot: level 1 on the
        // cubby roof (canvas y ≈ 105), level 3 on the top perch (≈ 48, 10 right
        // of the centre), the "top" spot on the right step (≈ 110).
        groundShadow(cr, cx, h - 5, 58, 6);
        roundedRect(cr, 3, h - 14, w - 6, 12, 5);
        fill(cr, 0xe0a96e, 0xc98a52, h - 14, h - 2);
        // Each post's start and length add up to h - 12, which puts its foot 2 points inside the
        // base board. Keep that sum when moving a post's top. The boards painted later cover the
        // upper ends.
        woodPost(cr, 28, 50, 16, h - 62, true);
        woodPost(cr, 88, 50, 16, h - 62, true);
        woodPost(cr, w - 18, 112, 12, h - 124, true);
        // Cubby box; its roof is level 1.
        roundedRect(cr, 30, 104, 66, 34, 8);
        fill(cr, 0xf7a8b8, 0xe07a92, 104, 138);
        ellipse(cr, 63, 123, 12, 11);
        fill(cr, 0x8e3a52, 0x6a2a3e, 112, 134, 1.4);
        // The pad is centred on the cubby's top edge at 104, so it hides that edge and rises 5
        // points above it. Moving the cubby means moving the pad, the door and the height given
        // above for level 1.
        cushionShape(cr, 63, 104, 30, 5, 0xfff6e4, 0xf3e0bd);
        // Right step.
        platform(cr, w - 30, 106, 28, 9, 0xffe08a, 0xe9b43e);
        // Top perch (level 3) with a soft cushion.
        platform(cr, 28, 42, 90, 12, 0xf7a8b8, 0xe07a92);
        cushionShape(cr, 73, 42, 32, 6, 0xfff6e4, 0xf3e0bd);
        // Cat ears on the perch's back edge.
        for (int sgn = -1; sgn <= 1; sgn += 2) {
            // The ears are mirrored about x 73, the centre of the perch and of its cushion, so all
            // three have to move together.
            cairo_move_to(cr, 73 + sgn * 40, 42);
            cairo_line_to(cr, 73 + sgn * 44, 28);
            cairo_line_to(cr, 73 + sgn * 30, 38);
            cairo_close_path(cr);
            fill(cr, 0xf7a8b8, 0xe07a92, 28, 42, 1.6);
        }
        // Dangling toy.
        cairo_move_to(cr, 40, 54);
        // The string starts at the lower edge of the perch, 42 + 12 = 54.
        cairo_line_to(cr, 40, 76);
        setColor(cr, kLine);
        cairo_set_line_width(cr, 1);
        cairo_stroke(cr);
        dot(cr, 40, 78, 4, 0x9fd3f0);
        break;
    }
    case 35: {  // three-level tower: level 3 top perch on the left (canvas y ≈
        // 53, x ≈ 60), level 2 shelf right of the centre (≈ 98, x ≈ 98),
        // level 1 on the base house roof (≈ 155), the "top" spot on the right
        // ledge (≈ 153, x ≈ 166).
        groundShadow(cr, cx, h - 6, 82, 7);
        roundedRect(cr, 3, h - 14, w - 6, 12, 5);
        fill(cr, 0xe0a96e, 0xc98a52, h - 14, h - 2);
        // As on the smaller tower, start and length of these posts add up to h - 12. Their tops at
        // 55 and 104 disappear behind the perch and the shelf, which are therefore drawn later.
        woodPost(cr, 26, 55, 18, h - 67, true);
        woodPost(cr, 80, 55, 16, h - 67, true);
        woodPost(cr, 120, 104, 16, h - 116, true);
        // Base house; its roof is level 1.
        roundedRect(cr, 64, 154, 78, 30, 8);
        fill(cr, 0x9fdcc0, 0x5fb593, 154, 184);
        ellipse(cr, 103, 171, 11, 10);
        fill(cr, 0x2f6a52, 0x1f4a3a, 161, 181, 1.4);
        cushionShape(cr, 103, 154, 34, 5, 0xfff6e4, 0xf3e0bd);
        // Right ledge.
        platform(cr, w - 30, 150, 28, 9, 0xc9b6ec, 0x9379c9);
        // The ledge has a plain wooden leg instead of a sisal one. It starts at 158, just inside
        // the ledge's lower edge at 159, so there is no gap between them.
        woodPost(cr, w - 20, 158, 10, h - 170, false);
        // Level 2 shelf.
        platform(cr, 62, 96, 80, 12, 0xffe08a, 0xe9b43e);
        cushionShape(cr, 100, 96, 30, 5, 0xfff6e4, 0xf3e0bd);
        // Level 3 top perch, a round bed on the left.
        platform(cr, 14, 47, 94, 12, 0xf7a8b8, 0xe07a92);
        // The back rim of the bed is an arched line stroked 5 points wide and then 3 in pink. Its
        // ends sit on the perch and the cushion follows, so the cushion appears to lie in front of
        // the rim.
        cairo_move_to(cr, 20, 47);
        cairo_curve_to(cr, 20, 31, 102, 31, 102, 47);
        setColor(cr, kLine);
        cairo_set_line_width(cr, 5);
        cairo_stroke_preserve(cr);
        setColor(cr, Color::hex(0xf7a8b8));
        cairo_set_line_width(cr, 3);
        cairo_stroke(cr);
        cushionShape(cr, 61, 47, 34, 6, 0xfff6e4, 0xf3e0bd);
        // Dangling toys.
        for (int i = 0; i < 2; ++i) {
            // The strings hang from the undersides of two boards: 59 is 47 + 12, the perch, and
            // 108 is 96 + 12, the shelf. A moved board needs its string moved too.
            double x = i ? 138 : 96, y0 = i ? 108 : 59;
            cairo_move_to(cr, x, y0);
            cairo_line_to(cr, x, y0 + 22);
            setColor(cr, kLine);
            cairo_set_line_width(cr, 1);
            cairo_stroke(cr);
            dot(cr, x, y0 + 24, 4.5, i ? 0xef6f5e : 0x9fd3f0);
        }
        break;
    }
    case 36: {  // kotatsu: a low table over a quilt
        groundShadow(cr, cx, h - 5, 60, 6);
        // Like the blanket, the quilt is traced once for filling and clipping and once more for
        // the border, since the clip uses up the first path.
        auto quilt = [&] {
            cairo_move_to(cr, 4, h - 6);
            cairo_curve_to(cr, 2, 40, 8, 30, 16, 28);
            cairo_line_to(cr, w - 16, 28);
            cairo_curve_to(cr, w - 8, 30, w - 2, 40, w - 4, h - 6);
            cairo_curve_to(cr, w * 0.7, h - 2, w * 0.3, h - 2, 4, h - 6);
            cairo_close_path(cr);
        };
        quilt();
        fillVertical(cr, Color::hex(0xff9a7a), Color::hex(0xd85a42), 28, h - 4);
        cairo_save(cr);
        cairo_clip(cr);
        for (int r = 0; r < 3; ++r)
            for (int i = 0; i < 9; ++i) {
                // Odd rows are shifted by 7, half of the 14-point spacing. The stars are gathered
                // in one path and filled together after the loops; the scale of 0.8 flattens them
                // so that they seem to lie on the cloth. The clip cuts those that reach over the
                // edge.
                double x = 10 + i * 14 + (r % 2) * 7, y = 38 + r * 13;
                cairo_save(cr);
                cairo_translate(cr, x, y);
                cairo_scale(cr, 1, 0.8);
                star(cr, 0, 0, 4, 1.8, 5);
                cairo_restore(cr);
            }
        setColor(cr, Color::hex(0xffe08a, 0.85));
        cairo_fill(cr);
        cairo_restore(cr);
        quilt();
        strokeSoft(cr, kLine, 2);
        cairo_new_path(cr);
        // Table top with a thick edge.
        roundedRect(cr, 6, 18, w - 12, 14, 4);
        fill(cr, 0xb9773f, 0x8e5a32, 18, 32, 2);
        roundedRect(cr, 6, 14, w - 12, 9, 4);
        fill(cr, 0xe8b47a, 0xc98a52, 14, 23, 2);
        // A bowl of mandarins on top.
        ellipse(cr, cx, 14, 16, 4);
        fill(cr, 0xfff6e4, 0xf3e0bd, 10, 18, 1.2);
        for (int i = 0; i < 3; ++i) {
            // The comparison counts as 1 for the middle fruit, which therefore sits 4 points
            // higher, at y 5 against 9. Drawn from left to right, each fruit overlaps the one
            // before.
            double mx = cx - 8 + i * 8, my = 9 - (i == 1) * 4;
            ellipse(cr, mx, my, 5, 4.5);
            fill(cr, 0xffb050, 0xf08a20, my - 5, my + 5, 1.2);
            dot(cr, mx, my - 4, 1, 0x5b9447);
        }
        break;
    }
    case 501: {  // lion-dance toy; the second look opens the mouth
        groundShadow(cr, cx, h - 4, 24, 4);
        ellipse(cr, cx, h - 18, 24, 14);
        fill(cr, 0xffe08a, 0xe9b43e, h - 32, h - 4);
        for (int i = 0; i < 7; ++i) dot(cr, 8 + i * 6.7, h - 10, 3, 0xef6f5e);
        // In the second look the jaw moves down by 6 and the dark mouth appears behind it. Head,
        // mouth and jaw have to be painted in this order: the jaw then covers the lower part of
        // the mouth, which runs from y 30 to 42 while the jaw begins at 36.
        double open = look == 2 ? 6 : 0;
        roundedRect(cr, cx - 20, 8, 40, 26, 12);
        fill(cr, 0xff8a7a, 0xd8343a, 8, 34, 2);
        if (open > 0) {
            roundedRect(cr, cx - 14, 30, 28, 6 + open, 4);
            fill(cr, 0x8a1a1e, 0x5a0a0e, 30, 36 + open, 1.4);
        }
        roundedRect(cr, cx - 16, 30 + open, 32, 8, 4);
        fill(cr, 0xff8a7a, 0xd8343a, 30 + open, 38 + open, 1.6);
        for (int s = -1; s <= 1; s += 2) {
            ellipse(cr, cx + s * 9, 18, 6, 6);
            fill(cr, 0xffffff, 0xf4f4f0, 12, 24, 1.4);
            dot(cr, cx + s * 9, 19, 3, 0x1a1a1a);
            // The ears are added after the head and lie on its upper corners, and the gold line
            // across the brow finishes the face.
            ellipse(cr, cx + s * 16, 6, 5, 4);
            fill(cr, 0xffe08a, 0xe9b43e, 2, 10, 1.2);
        }
        cairo_move_to(cr, cx - 10, 10);
        cairo_line_to(cr, cx + 10, 10);
        setColor(cr, Color::hex(0xfff3a0));
        cairo_set_line_width(cr, 2);
        cairo_stroke(cr);
        break;
    }
    case 502: {  // New-Year cushion: red with gold pattern
        groundShadow(cr, cx, h - 6, 42, 5);
        roundedRect(cr, 6, 8, w - 12, h - 14, 12);
        fill(cr, 0xff6a5a, 0xc8243a, 8, h - 6, 2);
        roundedRect(cr, 16, 14, w - 32, h - 26, 8);
        strokeSoft(cr, Color::hex(0xffd060), 2);
        cairo_new_path(cr);
        for (int s = -1; s <= 1; s += 2) {
            star(cr, cx + s * 20, h / 2 - 2, 6, 3, 5);
            setColor(cr, Color::hex(0xffd060));
            cairo_fill(cr);
        }
        label(cr, "福", cx, h / 2 - 2, 14, Color::hex(0xffe080), Color::hex(0x8a1a1e), 1.5);
        for (int q = 0; q < 4; ++q) {
            // q runs through the corners: the remainder picks left or right and the division top
            // or bottom, giving (8, 10), (82, 10), (8, 36) and (82, 36) on the 90 by 44 canvas.
            double x = q % 2 ? w - 8 : 8, y = q / 2 ? h - 8 : 10;
            dot(cr, x, y, 3.5, 0xffd060);
        }
        break;
    }
    case 503: {  // lucky bag; the second look is open with treats
        groundShadow(cr, cx, h - 5, 28, 5);
        // The open bag's dark inside and the treats come before the front of the bag, which then
        // covers their lower halves. The middle treat is 6 points higher. The closed look skips
        // this and gets a gathered top after the front instead.
        if (look == 2) {
            ellipse(cr, cx, 24, 22, 8);
            fill(cr, 0x8a1a1e, 0x5a0a0e, 16, 32, 1.6);
            for (int i = 0; i < 3; ++i) {
                ellipse(cr, cx - 10 + i * 10, 16 - (i == 1) * 6, 7, 5);
                fill(cr, i == 1 ? 0xffe08a : 0x9fd3f0, i == 1 ? 0xe9b43e : 0x5a9fcf, 6, 22, 1.2);
            }
            sparkle(cr, cx + 20, 8, 5, pal::lemonDark);
        }
        cairo_move_to(cr, cx - 22, 26);
        cairo_curve_to(cr, cx - 34, h - 4, cx + 34, h - 4, cx + 22, 26);
        cairo_close_path(cr);
        fill(cr, 0xff6a5a, 0xc8243a, 26, h - 4, 2);
        if (look != 2) {
            cairo_move_to(cr, cx - 22, 26);
            cairo_curve_to(cr, cx - 12, 10, cx + 12, 10, cx + 22, 26);
            cairo_close_path(cr);
            fill(cr, 0xff8a7a, 0xd8343a, 10, 26, 1.8);
        }
        // The band covers y 24 to 31 and hides the line at 26 where the front meets either the
        // opening or the closed top, so both looks can share it.
        roundedRect(cr, cx - 24, 24, 48, 7, 3);
        fill(cr, 0xffe08a, 0xe9b43e, 24, 31, 1.4);
        ellipse(cr, cx, h - 24, 13, 13);
        fill(cr, 0xfff6e4, 0xf3e0bd, h - 37, h - 11, 1.4);
        label(cr, "福", cx, h - 24, 15, Color::hex(0xc8243a), pal::white, 0);
        break;
    }
    default:
        break;
    }
}

// Adds one picture under a name made from number and look. The first look has no suffix: (7, 1)
// gives itemC_07.png, (7, 3) gives itemC_07_3.png and (501, 2) gives itemC_501_2.png. An unknown
// number would still add a picture, an empty one of 40 by 40.
void item(Atlas& a, int no, int look) {
    Size s = itemSize(no);
    Canvas c(s.w, s.h);
    drawItem(c.cr(), no, look, s.w, s.h);
    std::string name = no >= 500 ? num("itemC_%d", no) : num("itemC_%02d", no);
    if (look > 1) name += "_" + std::to_string(look);
    a.add(name + ".png", c.take());
}

// ---------- Catnip, facilities, jobs ----------

void catnip(Atlas& a) {
    static const unsigned col[4][2] = {{0xff8a7a, 0xa22824}, {0xb4e38e, 0x89a935}, {0x9fd3f0, 0x468c9e}, {0xffe58a, 0xf5cd1f}};
    static const char* tag[4] = {"A", "B", "", "特"};
    for (int k = 1; k <= 4; ++k) {
        Canvas c(44, 44);
        cairo_t* cr = c.cr();
        // A catnip pouch with leaves and a grade tag.
        groundShadow(cr, 22, 41, 16, 3);
        cairo_move_to(cr, 10, 14);
        // The pouch is a single curve closed by a straight line at y 14. The cuff drawn next lies
        // over that line, and the leaves are painted after the cuff and rise from it.
        cairo_curve_to(cr, 4, 40, 40, 40, 34, 14);
        cairo_close_path(cr);
        fillOutlined(cr, Color::hex(col[k - 1][0]), Color::hex(col[k - 1][1]), 14, 40, kLine, 2);
        roundedRect(cr, 9, 10, 26, 6, 3);
        fill(cr, 0xfff6e4, 0xf3e0bd, 10, 16, 1.4);
        for (int i = 0; i < 3; ++i) {
            cairo_save(cr);
            cairo_translate(cr, 16 + i * 6, 9);
            // The three leaves turn by -0.5, 0 and 0.5 radians about their lower ends, which
            // spreads them like a fan.
            cairo_rotate(cr, (i - 1) * 0.5);
            cairo_move_to(cr, 0, 0);
            cairo_curve_to(cr, -4, -3, -3, -8, 0, -10);
            cairo_curve_to(cr, 3, -8, 4, -3, 0, 0);
            fill(cr, 0x8cc46a, 0x5b9447, -10, 0, 1.1);
            cairo_restore(cr);
        }
        // The test looks at the first character of the tag: with one, the pouch gets a white disc
        // and the lettering; an empty tag gives a paw print on the bare pouch. The lettering
        // reuses the darker pouch colour, darkened further for contrast.
        if (tag[k - 1][0]) {
            ellipse(cr, 22, 28, 8, 8);
            fill(cr, 0xffffff, 0xfff6e4, 20, 36, 1.2);
            label(cr, tag[k - 1], 22, 28, 10, Color::hex(col[k - 1][1]).darker(0.2), pal::white, 0);
        } else {
            paw(cr, 22, 28, 11, pal::white.withAlpha(0.8));
        }
        if (k == 4) {
            sparkle(cr, 38, 8, 4.5, Color::hex(0xf2b81e));
            sparkle(cr, 6, 30, 3.5, Color::hex(0xf2b81e));
        }
        a.add(num("itemA_%02d.png", k), c.take());
    }
}

void facilities(Atlas& a) {
    // 1–4: the television models; 5: the yard extension; 6–10: room designs 2–6.
    // 84 × 56: the picture box of a shop tile, above the tile's name. The
    // scene is drawn on a 90 × 80 plan at 0.8.
    for (int k = 1; k <= 10; ++k) {
        Canvas c(84, 56);
        cairo_t* cr = c.cr();
        roundedRect(cr, 2, 2, 80, 52, 10);
        fill(cr, 0xfffaf0, 0xf2e4cc, 2, 54, 2);
        cairo_save(cr);
        // Shift and scale together put the plan's centre (45, 40) on the tile's centre (42, 28):
        // the shift is (6, -4), and 45 * 0.8 + 6 = 42, 40 * 0.8 - 4 = 28. Everything until the
        // restore is given in plan units, so lines also come out at 0.8 of their stated width.
        cairo_translate(cr, 42 - 45 * 0.8, 28 - 40 * 0.8);
        cairo_scale(cr, 0.8, 0.8);
        if (k <= 4) {
            static const unsigned body[4] = {0xc98a52, 0xf7a8b8, 0x9fd3f0, 0x6d6a70};
            roundedRect(cr, 16, 16, 58, 40, k == 1 ? 9 : 4);
            fill(cr, body[k - 1], darkerHex(body[k - 1], 0.15), 16, 56);
            // The first model has a narrower screen, 38 instead of 48, and rounder corners. The
            // cat's head moves from x 45 to 40 to stay in the middle of that screen.
            roundedRect(cr, 21, 21, k == 1 ? 38 : 48, 30, 3);
            fill(cr, 0x5a8098, 0x2e4454, 21, 51, 1.2);
            catHead(cr, k == 1 ? 40 : 45, 37, 8, MiniCat{});
            roundedRect(cr, 30, 58, 30, 8, 2);
            fill(cr, 0xe0a96e, 0xc98a52, 58, 66, 1.4);
        } else if (k == 5) {
            // A plan of the café doubling: left room, right extension.
            roundedRect(cr, 10, 18, 34, 44, 4);
            fill(cr, 0xfff1da, 0xdca66c, 18, 62, 1.6);
            roundedRect(cr, 46, 18, 34, 44, 4);
            fill(cr, 0xe0f4e6, 0x9fdcc0, 18, 62, 1.6);
            label(cr, "+", 63, 40, 22, pal::white, Color::hex(0x3f8a6a), 2.4);
            label(cr, "扩建", 27, 40, 11, pal::woodDark, pal::white, 1.5);
        } else {
            static const unsigned wall[5] = {0xf6ecd6, 0xffe4ea, 0xe0f4e6, 0xe4f2fb, 0xd9cff0};
            static const unsigned floorC[5] = {0xd9d49a, 0xf2d2b0, 0xf4ecd8, 0xf6f2ea, 0x9a6e52};
            static const unsigned frame[5] = {0x9a6a3e, 0xf7a8b8, 0x8fd0b0, 0x7ab0e0, 0xa98fde};
            // Turns the picture number into a table row: 6 becomes 0 and 10 becomes 4. The three
            // tables are read with the same row, so a new design needs an entry in each of them
            // and a longer loop.
            int i = k - 6;
            roundedRect(cr, 10, 12, 70, 34, 4);
            // The same colour at both ends gives a flat area. The wall reaches down to 46 and the
            // floor starts at 44, so the floor covers the wall's lower edge and outline.
            fill(cr, wall[i], wall[i], 12, 46, 1.4);
            roundedRect(cr, 10, 44, 70, 22, 4);
            fill(cr, floorC[i], floorC[i], 44, 66, 1.4);
            roundedRect(cr, 36, 18, 18, 28, 2);
            fill(cr, frame[i], frame[i], 18, 46, 1.2);
            roundedRect(cr, 39, 21, 12, 16, 1);
            setColor(cr, Color::hex(0xe8f6ff));
            cairo_fill(cr);
            MiniCat m;
            miniCat(cr, 62, 62, 20, m);
        }
        cairo_restore(cr);
        // The model number is drawn after the restore, so its position and size are in tile points
        // and are not reduced by the 0.8 scale.
        if (k <= 4) label(cr, std::to_string(k), 73, 45, 10, pal::woodDark, pal::white, 1.5);
        a.add(num("itemD_%02d.png", k), c.take());
    }
}

void jobPictures(Atlas& a) {
    // 1 handing out flyers, 2 convenience store, 3 café, 4 moving company.
    for (int k = 1; k <= 4; ++k) {
        Canvas c(64, 56);
        cairo_t* cr = c.cr();
        ellipse(cr, 32, 28, 30, 26);
        // The tables and the switch follow the same numbering, and the background is read with k -
        // 1. The disc is painted first, so that each case only adds its objects on top.
        static const unsigned bg[4] = {0xfde2e8, 0xe2f2fc, 0xfff0d8, 0xe0f4ea};
        fillOutlined(cr, pal::white, Color::hex(bg[k - 1]), 2, 54, pal::woodDark, 1.6);
        switch (k) {
        case 1:
            for (int i = 0; i < 3; ++i) {
                cairo_save(cr);
                // The sheets stand 8 points apart and turn by -0.25, 0 and 0.25 radians. The right
                // one is drawn last, lies on top and gets the pink heading.
                cairo_translate(cr, 24 + i * 8, 28);
                cairo_rotate(cr, (i - 1) * 0.25);
                roundedRect(cr, -9, -12, 18, 24, 2);
                fill(cr, 0xffffff, 0xf4f0ea, -12, 12, 1.4);
                roundedRect(cr, -6, -8, 12, 6, 1);
                setColor(cr, Color::hex(i == 2 ? 0xf7a8b8 : 0x9fd3f0));
                cairo_fill(cr);
                for (int l = 0; l < 3; ++l) {
                    cairo_move_to(cr, -6, 1 + l * 3.5);
                    cairo_line_to(cr, 6, 1 + l * 3.5);
                }
                setColor(cr, pal::greyDark);
                cairo_set_line_width(cr, 1);
                cairo_stroke(cr);
                cairo_restore(cr);
            }
            break;
        case 2:
            // The sign board overlaps the top of the shop front by 1 point and is 2 points wider
            // on either side, so it is drawn after the wall. The door reaches the ground line at
            // 44, the window stops at 36.
            roundedRect(cr, 14, 22, 36, 22, 2);
            fill(cr, 0xffffff, 0xe8eef4, 22, 44);
            roundedRect(cr, 12, 14, 40, 9, 2);
            fill(cr, 0x74bf5a, 0x3f7a31, 14, 23, 1.4);
            roundedRect(cr, 18, 27, 12, 17, 1);
            fill(cr, 0x9fd3f0, 0x5a9fcf, 27, 44, 1.2);
            roundedRect(cr, 34, 27, 12, 9, 1);
            fill(cr, 0x9fd3f0, 0x5a9fcf, 27, 36, 1.2);
            break;
        case 3:
            cairo_move_to(cr, 18, 24);
            cairo_line_to(cr, 42, 24);
            cairo_curve_to(cr, 42, 40, 36, 44, 30, 44);
            cairo_curve_to(cr, 24, 44, 18, 40, 18, 24);
            cairo_close_path(cr);
            fill(cr, 0xffffff, 0xeae6e0, 24, 44);
            // The angles from -pi / 2 to pi / 2 give the right half of a circle, which forms the
            // cup's handle. Its centre lies 2 points outside the cup's upper edge. The path is
            // emptied afterwards so that the coffee's fill cannot include it.
            cairo_arc(cr, 44, 31, 5, -M_PI / 2, M_PI / 2);
            strokeSoft(cr, kLine, 2);
            cairo_new_path(cr);
            ellipse(cr, 30, 25, 11, 2.5);
            setColor(cr, Color::hex(0x8e5a32));
            cairo_fill(cr);
            heart(cr, 30, 34, 8);
            setColor(cr, pal::pink);
            cairo_fill(cr);
            for (int i = 0; i < 2; ++i) {
                cairo_move_to(cr, 26 + i * 8, 19);
                cairo_curve_to(cr, 24 + i * 8, 15, 28 + i * 8, 13, 26 + i * 8, 9);
            }
            setColor(cr, pal::greyDark.withAlpha(0.7));
            cairo_set_line_width(cr, 1.3);
            cairo_stroke(cr);
            break;
        default:
            roundedRect(cr, 14, 22, 36, 24, 2);
            fill(cr, 0xe8c290, 0xc8985a, 22, 46);
            // The sloping lid shares the edge from (14, 22) to (50, 22) with the front, so the
            // carton seems to be seen slightly from above. The strip of tape starts on that edge
            // and runs down the front.
            cairo_move_to(cr, 14, 22);
            cairo_line_to(cr, 20, 14);
            cairo_line_to(cr, 44, 14);
            cairo_line_to(cr, 50, 22);
            cairo_close_path(cr);
            fill(cr, 0xf0d0a0, 0xd8ac70, 14, 22, 1.4);
            roundedRect(cr, 26, 22, 12, 5, 1);
            setColor(cr, Color::hex(0xa87840, 0.6));
            cairo_fill(cr);
            paw(cr, 32, 36, 10, Color::hex(0xa87840, 0.6));
        }
        a.add(num("baito01_%d.png", k), c.take());
    }
}

} // namespace

// Fills the atlas in a fixed order: 10 food pictures, 9 food icons, 59 item pictures, then 4
// catnip pouches, 10 facility tiles and 4 job pictures, 96 in total. The calls do not depend on
// one another, as each picture has its own canvas. The loop limits match the tables and switches
// above, so extending one means extending the other.
void buildObjects(Atlas& a) {
    for (int k = 1; k <= 8; ++k) food(a, k, false);
    food(a, 2, true);
    food(a, 8, true);
    for (int k = 0; k <= 8; ++k) foodIcon(a, k);
    // These are exactly the items whose case in drawItem tests look. A number listed here without
    // such a test would add a second picture that is the same as the first; a case with a test but
    // no entry would never show its second look.
    static const int second[] = {6, 7, 8, 9, 10, 11, 12, 14, 15, 16, 18, 19, 20, 21, 25, 26, 31, 501, 503};
    for (int no = 1; no <= 36; ++no) item(a, no, 1);
    for (int no : {501, 502, 503}) item(a, no, 1);
    for (int no : second) item(a, no, 2);
    item(a, 7, 3);
    catnip(a);
    facilities(a);
    jobPictures(a);
}

} // namespace pics
