#pragma once
// The house kit shared by every sheet of this generator: text buttons, title
// ribbons, cards, coins, paws, simple cats and people. Everything draws in
// points on a Canvas (2 pixels per point).
#include <string>

#include "artgen/Atlas.h"
#include "artgen/Canvas.h"
#include "artgen/Shapes.h"
#include "artgen/Text.h"

namespace pics {

using artgen::Color;
namespace pal = artgen::palette;

// A two-tone scheme for buttons and ribbons: body top/bottom and the outline.
struct Scheme {
    Color top, bottom, line, text, textLine;
};
Scheme schemeWarm();    // orange-pink: yes, OK, buy
Scheme schemeCool();    // soft blue-grey: no, cancel
Scheme schemeGreen();   // register, set
Scheme schemeCream();   // neutral cream with brown text
Scheme schemePink();
Scheme schemeSky();
Scheme schemeLemon();
Scheme schemeLavender();

// Adds a finished canvas to the atlas under name.
void put(artgen::Atlas& atlas, const std::string& name, artgen::Canvas& c);

// A rounded, glossy text button filling (0, 0, w, h) with a 2-point lip.
void textButton(cairo_t* cr, double w, double h, const std::string& text, const Scheme& s,
                double fontSize = 0, double radius = -1);
// Ribbon-shaped title bar with the words centred.
void titleRibbon(cairo_t* cr, double w, double h, const std::string& text, const Scheme& s);
// A card: cream body, wood-brown outline, a soft inner border and corner dots.
void card(cairo_t* cr, double x, double y, double w, double h, double radius = 14,
          Color body = pal::cream, Color edge = pal::woodDark);
// A round stamp / badge with words inside.
void badge(cairo_t* cr, double cx, double cy, double r, const std::string& text, const Scheme& s,
           double fontSize);
// A koban coin (oval gold or silver) at centre with half sizes rx, ry.
void koban(cairo_t* cr, double cx, double cy, double rx, double ry, bool gold);
// A paw print.
void paw(cairo_t* cr, double cx, double cy, double size, const Color& c);
// A little sitting cat seen from the front-side (for decorations, titles,
// icons): coat, second colour for patches/stripes, eye colour.
struct MiniCat {
    Color coat = Color::hex(0xf2b36b);
    Color patch = Color::hex(0xd9873e);
    Color eye = Color::hex(0x5aa35a);
    bool stripes = true;
    bool facingRight = false;
    bool eyesClosed = false;
};
void miniCat(cairo_t* cr, double cx, double baseY, double height, const MiniCat& m);
// Just a cat head (icons).
void catHead(cairo_t* cr, double cx, double cy, double r, const MiniCat& m);
// The café owner: a young person in an apron with a cat-ear headband.
void owner(cairo_t* cr, double cx, double baseY, double height, bool waving);
// An arrow pointing left (rotate at use), rounded, with outline.
void arrowLeft(cairo_t* cr, double x, double y, double w, double h, const Color& top, const Color& bottom);
// A right-pointing rounded triangle.
void triangleRight(cairo_t* cr, double x, double y, double w, double h, const Color& top, const Color& bottom);
// Sparkle (four-point star).
void sparkle(cairo_t* cr, double cx, double cy, double r, const Color& c);
// Small icons in a 34-point box centred at (cx, cy) (menu bar, help topics).
void iconBowl(cairo_t* cr, double cx, double cy);
void iconShop(cairo_t* cr, double cx, double cy);
void iconBook(cairo_t* cr, double cx, double cy);
void iconCamera(cairo_t* cr, double cx, double cy);
void iconGear(cairo_t* cr, double cx, double cy);
void iconBack(cairo_t* cr, double cx, double cy);
void iconAlbum(cairo_t* cr, double cx, double cy);
// A text with the house outline, centred at (cx, cy).
void label(cairo_t* cr, const std::string& text, double cx, double cy, double size, const Color& fill,
           const Color& outline, double outlineWidth = 2, double maxWidth = 0);

} // namespace pics
