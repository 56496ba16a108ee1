#pragma once
// Text through pango, so Chinese renders with the CJK font.
#include <cairo.h>

#include <string>

#include "artgen/Canvas.h"

namespace artgen {

inline constexpr const char* kFontFamily = "Noto Sans CJK SC";

enum class Align { Left, Center, Right };

struct TextStyle {
    double size = 14;          // points (pango absolute size, in the canvas's units)
    bool bold = true;
    Color fill = Color::hex(0xffffff);
    Color outline = Color::hex(0x7a4a2a);
    double outlineWidth = 0;   // points; 0 = none. Drawn behind the fill.
    Color shadow = Color{0, 0, 0, 0};  // soft drop shadow when alpha > 0
    double shadowDy = 1.0;
    Align align = Align::Center;
    double maxWidth = 0;       // > 0: shrink the font until the text fits
    double letterSpacing = 0;  // points
};

struct TextSize {
    double width = 0, height = 0;
};

TextSize measureText(cairo_t* cr, const std::string& utf8, const TextStyle& style);

// Draws utf8 so that its box is centred vertically on cy; x is the left edge,
// the centre or the right edge according to style.align. Returns the box used.
TextSize drawText(cairo_t* cr, const std::string& utf8, double x, double cy, const TextStyle& style);

} // namespace artgen
