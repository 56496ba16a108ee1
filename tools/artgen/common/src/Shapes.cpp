/*
 * Builds cairo paths for simple shapes and paints them with gradients, outlines and highlights.
 * The outline functions just add a closed sub-path, leaving the caller to fill or stroke it;
 * fillVertical and strokeSoft keep the path so they can follow one another, and fillOutlined runs
 * both and then clears it. The shadow, gloss and panel painters build their own paths and use them
 * up, so they expect no path to be pending: cairo's save and restore do not cover the path.
 */
#include "artgen/Shapes.h"

#include <algorithm>
#include <cmath>

namespace artgen {

void roundedRect(cairo_t* cr, double x, double y, double w, double h, double r) {
    // Larger radii would make the corner arcs overlap: a 40x10 box asked for radius 8 gets 5.
    r = std::min({r, w / 2, h / 2});
    // Without a new sub-path, cairo would join the previous point to the first arc with a line.
    cairo_new_sub_path(cr);
    cairo_arc(cr, x + w - r, y + r, r, -M_PI / 2, 0);
    cairo_arc(cr, x + w - r, y + h - r, r, 0, M_PI / 2);
    cairo_arc(cr, x + r, y + h - r, r, M_PI / 2, M_PI);
    cairo_arc(cr, x + r, y + r, r, M_PI, 3 * M_PI / 2);
    cairo_close_path(cr);
}

void ellipse(cairo_t* cr, double cx, double cy, double rx, double ry) {
    // A zero scale would put the context into an error state, so a flat ellipse adds nothing.
    if (rx <= 0 || ry <= 0) return;
    cairo_save(cr);
    cairo_translate(cr, cx, cy);
    cairo_scale(cr, rx, ry);
    cairo_new_sub_path(cr);
    cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
    cairo_close_path(cr);
    // The path keeps its stretched form after the restore, while a later stroke gets an even line
    // width.
    cairo_restore(cr);
}

// Alternates outer and inner corners, starting straight up because y grows downwards. Five points
// make ten corners 36 degrees apart. The rotation is in radians, and positive values turn
// clockwise.
void star(cairo_t* cr, double cx, double cy, double rOuter, double rInner, int points, double rotation) {
    cairo_new_sub_path(cr);
    for (int i = 0; i < points * 2; ++i) {
        double a = rotation - M_PI / 2 + i * M_PI / points;
        double r = (i % 2 == 0) ? rOuter : rInner;
        double px = cx + std::cos(a) * r, py = cy + std::sin(a) * r;
        if (i == 0) cairo_move_to(cr, px, py);
        else cairo_line_to(cr, px, py);
    }
    cairo_close_path(cr);
}

// Two mirrored curves run from the bottom tip, 0.45 s below the centre, to the notch 0.3 s above
// it and back.
void heart(cairo_t* cr, double cx, double cy, double s) {
    cairo_new_sub_path(cr);
    cairo_move_to(cr, cx, cy + s * 0.45);
    cairo_curve_to(cr, cx - s * 0.9, cy - s * 0.1, cx - s * 0.45, cy - s * 0.75, cx, cy - s * 0.3);
    cairo_curve_to(cr, cx + s * 0.45, cy - s * 0.75, cx + s * 0.9, cy - s * 0.1, cx, cy + s * 0.45);
    cairo_close_path(cr);
}

// Beyond y0 and y1 the end colours simply continue, so the range need not match the shape's
// height.
void fillVertical(cairo_t* cr, const Color& top, const Color& bottom, double y0, double y1) {
    cairo_pattern_t* p = cairo_pattern_create_linear(0, y0, 0, y1);
    cairo_pattern_add_color_stop_rgba(p, 0, top.r, top.g, top.b, top.a);
    cairo_pattern_add_color_stop_rgba(p, 1, bottom.r, bottom.g, bottom.b, bottom.a);
    cairo_set_source(cr, p);
    cairo_fill_preserve(cr);
    // The context holds its own reference to the pattern, so ours can be dropped.
    cairo_pattern_destroy(p);
}

void strokeSoft(cairo_t* cr, const Color& c, double width) {
    setColor(cr, c);
    cairo_set_line_width(cr, width);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_stroke_preserve(cr);
}

void fillOutlined(cairo_t* cr, const Color& top, const Color& bottom, double y0, double y1,
                  const Color& line, double lineWidth) {
    // The line goes on top of the fill and hides its edge; half of its width lies outside the
    // path.
    fillVertical(cr, top, bottom, y0, y1);
    if (lineWidth > 0) strokeSoft(cr, line, lineWidth);
    cairo_new_path(cr);
}

void groundShadow(cairo_t* cr, double cx, double cy, double rx, double ry, double alpha) {
    cairo_save(cr);
    cairo_translate(cr, cx, cy);
    // A unit circle stretched to the radii lets one radial gradient serve for an ellipse; both
    // radii must be nonzero.
    cairo_scale(cr, rx, ry);
    cairo_pattern_t* p = cairo_pattern_create_radial(0, 0, 0, 0, 0, 1);
    cairo_pattern_add_color_stop_rgba(p, 0, 0.25, 0.15, 0.08, alpha);
    cairo_pattern_add_color_stop_rgba(p, 0.7, 0.25, 0.15, 0.08, alpha * 0.6);
    cairo_pattern_add_color_stop_rgba(p, 1, 0.25, 0.15, 0.08, 0);
    cairo_set_source(cr, p);
    cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
    cairo_fill(cr);
    cairo_pattern_destroy(p);
    cairo_restore(cr);
}

void gloss(cairo_t* cr, double x, double y, double w, double h, double r, double alpha) {
    cairo_save(cr);
    // Narrow shapes get a smaller margin: width 30 gives 2.4, and from 50 upwards it stays at 4.
    double inset = std::min(4.0, w * 0.08);
    roundedRect(cr, x + inset, y + inset * 0.6, w - inset * 2, h * 0.42, std::max(1.0, r - inset * 0.5));
    cairo_pattern_t* p = cairo_pattern_create_linear(0, y, 0, y + h * 0.45);
    cairo_pattern_add_color_stop_rgba(p, 0, 1, 1, 1, alpha);
    cairo_pattern_add_color_stop_rgba(p, 1, 1, 1, 1, alpha * 0.15);
    cairo_set_source(cr, p);
    cairo_fill(cr);
    cairo_pattern_destroy(p);
    cairo_restore(cr);
}

// The shadow is part of h, and the outline stays inside the box because the path is drawn in by
// half a line. With h = 40, shadowDy = 3 and lineWidth = 2 the body path runs from y + 1 to y +
// 36, and its stroke ends at y + 37.
void panel(cairo_t* cr, double x, double y, double w, double h, const PanelStyle& s) {
    double lw = s.lineWidth;
    double bodyH = h - s.shadowDy;
    double half = lw / 2;
    // Painted first, so that the body covers all but the strip sticking out below.
    if (s.shadowDy > 0) {
        roundedRect(cr, x + half, y + half + s.shadowDy, w - lw, bodyH - lw, s.radius);
        setColor(cr, s.line);
        cairo_fill(cr);
    }
    roundedRect(cr, x + half, y + half, w - lw, bodyH - lw, s.radius);
    fillOutlined(cr, s.top, s.bottom, y, y + bodyH, s.line, lw);
    // The gloss starts inside the line, where the corner radius is smaller by half the line width.
    if (s.glossy) gloss(cr, x + lw, y + lw, w - 2 * lw, bodyH - 2 * lw, s.radius - lw / 2);
}

} // namespace artgen
