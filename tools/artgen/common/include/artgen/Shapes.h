#pragma once
// Paths and fills for the house style: rounded shapes, soft outlines, gentle
// vertical gradients, a soft shadow under things, glossy highlights.
#include <cairo.h>

#include "artgen/Canvas.h"

namespace artgen {

// The shared palette: warm wood, cream and pastels.
namespace palette {
inline const Color cream = Color::hex(0xfff6e4);
inline const Color creamDark = Color::hex(0xf3e0bd);
inline const Color wood = Color::hex(0xc98a52);
inline const Color woodLight = Color::hex(0xe0a96e);
inline const Color woodDark = Color::hex(0x8e5a32);
inline const Color outline = Color::hex(0x6b4226);  // soft brown instead of black
inline const Color pink = Color::hex(0xf7a8b8);
inline const Color pinkDark = Color::hex(0xe07a92);
inline const Color mint = Color::hex(0x9fdcc0);
inline const Color mintDark = Color::hex(0x5fb593);
inline const Color sky = Color::hex(0x9fd3f0);
inline const Color skyDark = Color::hex(0x5a9fcf);
inline const Color lemon = Color::hex(0xffe08a);
inline const Color lemonDark = Color::hex(0xe9b43e);
inline const Color peach = Color::hex(0xffc09a);
inline const Color lavender = Color::hex(0xc9b6ec);
inline const Color lavenderDark = Color::hex(0x9379c9);
inline const Color leaf = Color::hex(0x8cc46a);
inline const Color leafDark = Color::hex(0x5b9447);
inline const Color red = Color::hex(0xef6f5e);
inline const Color redDark = Color::hex(0xc4473b);
inline const Color grey = Color::hex(0xc8c3bc);
inline const Color greyDark = Color::hex(0x8d867d);
inline const Color white = Color::hex(0xffffff);
inline const Color ink = Color::hex(0x4a3020);
}  // namespace palette

void roundedRect(cairo_t* cr, double x, double y, double w, double h, double r);
void ellipse(cairo_t* cr, double cx, double cy, double rx, double ry);
// Regular star with n points.
void star(cairo_t* cr, double cx, double cy, double rOuter, double rInner, int points, double rotation = 0);
void heart(cairo_t* cr, double cx, double cy, double size);

// Fills the current path with a top-to-bottom gradient (top colour, bottom
// colour) over y0..y1, keeps the path.
void fillVertical(cairo_t* cr, const Color& top, const Color& bottom, double y0, double y1);
// Strokes the current path with round joins, keeps the path.
void strokeSoft(cairo_t* cr, const Color& c, double width);
// Fill with a gradient then a soft outline; consumes the path.
void fillOutlined(cairo_t* cr, const Color& top, const Color& bottom, double y0, double y1,
                  const Color& line, double lineWidth);
// A soft shadow ellipse (for things standing on the floor).
void groundShadow(cairo_t* cr, double cx, double cy, double rx, double ry, double alpha = 0.22);
// A white gloss band over the upper part of a rounded rect.
void gloss(cairo_t* cr, double x, double y, double w, double h, double r, double alpha = 0.35);

// A rounded panel with outline, gradient and gloss: the base of buttons.
struct PanelStyle {
    Color top = palette::cream;
    Color bottom = palette::creamDark;
    Color line = palette::outline;
    double lineWidth = 2;
    double radius = 10;
    bool glossy = true;
    double shadowDy = 2;  // solid darker lip under the panel; 0 = none
};
void panel(cairo_t* cr, double x, double y, double w, double h, const PanelStyle& s);

} // namespace artgen
