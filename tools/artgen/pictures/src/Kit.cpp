/*
 * Draws the shared pieces of the picture sheets straight into a cairo context: framed controls and
 * cards, coins, paw prints, cats, a person and simple pointers. Shapes are built back to front, so
 * a later part hides the loose ends of an earlier one, and the sizes of parts are mostly fractions
 * of the size passed in. The larger figures call the smaller ones: a sitting cat ends by drawing
 * its head, the person wears a paw print, and buttons, ribbons and badges send their words through
 * one text helper. Colour schemes travel as plain values. Cairo's current path and pen settings
 * are shared state, so a helper should be entered with no path pending, and dashes are wrapped in
 * save and restore.
 */
#include "Kit.h"

#include <algorithm>
#include <cmath>

namespace pics {

using namespace artgen;

// The values are positional and must follow the field order of Scheme: top, bottom, line, text,
// textLine. Most schemes put white words inside an outline of the same colour as the border; cream
// and lemon turn this round, with dark words and a pale outline, because white would vanish on
// their light bodies.
Scheme schemeWarm() { return {Color::hex(0xffb27a), Color::hex(0xf47f62), Color::hex(0xa2482e), pal::white, Color::hex(0xa2482e)}; }
Scheme schemeCool() { return {Color::hex(0xc9d9e6), Color::hex(0x93aec4), Color::hex(0x566e84), pal::white, Color::hex(0x566e84)}; }
Scheme schemeGreen() { return {Color::hex(0xb4e38e), Color::hex(0x74bf5a), Color::hex(0x3f7a31), pal::white, Color::hex(0x3f7a31)}; }
Scheme schemeCream() { return {Color::hex(0xfffaf0), Color::hex(0xf2dfbd), pal::woodDark, pal::woodDark, pal::cream}; }
Scheme schemePink() { return {Color::hex(0xffc6d3), Color::hex(0xf28aa5), Color::hex(0xb24a69), pal::white, Color::hex(0xb24a69)}; }
Scheme schemeSky() { return {Color::hex(0xb9e3fa), Color::hex(0x72b8e6), Color::hex(0x35739e), pal::white, Color::hex(0x35739e)}; }
Scheme schemeLemon() { return {Color::hex(0xfff0a8), Color::hex(0xf7c948), Color::hex(0xa67a12), Color::hex(0x7a4a12), Color::hex(0xfff6d0)}; }
Scheme schemeLavender() { return {Color::hex(0xdccff5), Color::hex(0xa98fde), Color::hex(0x5e4a94), pal::white, Color::hex(0x5e4a94)}; }

void put(Atlas& atlas, const std::string& name, Canvas& c) { atlas.add(name, c.take()); }

// Only the fields set here differ from the TextStyle defaults, so a change to those defaults, for
// example the shadow, reaches every text drawn through this helper.
void label(cairo_t* cr, const std::string& text, double cx, double cy, double size, const Color& fill,
           const Color& outline, double outlineWidth, double maxWidth) {
    TextStyle ts;
    ts.size = size;
    ts.fill = fill;
    ts.outline = outline;
    ts.outlineWidth = outlineWidth;
    ts.maxWidth = maxWidth;
    drawText(cr, text, cx, cy, ts);
}

// Sizes left at their defaults follow from h. For h = 40 the border is 2.4, the corner radius
// 16.8, the lip 2.8 and the type 18.4 points, and the words may take w - 20. A fontSize of 0 or
// less and a negative radius ask for these values, while a radius of 0 is kept and gives square
// corners. An empty text leaves a blank button for other artwork.
void textButton(cairo_t* cr, double w, double h, const std::string& text, const Scheme& s, double fontSize,
                double radius) {
    PanelStyle ps;
    ps.top = s.top;
    ps.bottom = s.bottom;
    ps.line = s.line;
    // The clamp keeps the border visible on small buttons and light on large ones: h = 20 would
    // give 1.2 and gets 1.5, h = 50 would give 3 and gets 2.5.
    ps.lineWidth = std::clamp(h * 0.06, 1.5, 2.5);
    ps.radius = radius >= 0 ? radius : h * 0.42;
    ps.shadowDy = std::max(2.0, h * 0.07);
    panel(cr, 0, 0, w, h, ps);
    if (!text.empty()) {
        double fs = fontSize > 0 ? fontSize : h * 0.46;
        // The words are centred on the face without its lip: for h = 40 they sit at y 19.1 instead
        // of 20, so they look centred on the raised part.
        label(cr, text, w / 2, (h - ps.shadowDy) / 2 + 0.5, fs, s.text, s.textLine, std::max(1.5, fs * 0.14),
              w - h * 0.5);
    }
}

// For h = 40 the tails are 20 wide, the body runs from y 1.5 to 32.8 and the tails from 11.2 to
// 38, so they hang below it. The words may take w - h - 16 points, so w has to be clearly larger
// than h.
void titleRibbon(cairo_t* cr, double w, double h, const std::string& text, const Scheme& s) {
    // Tails first, folded behind the body.
    double tail = h * 0.5, inset = h * 0.18;
    for (int side = 0; side < 2; ++side) {
        // dir mirrors one outline for both ends. A tail reaches 1.3 tail widths inwards, past the
        // point where the body starts, so no gap shows at the fold; the point at 0.45 cuts the
        // swallowtail notch.
        double x0 = side == 0 ? 1 : w - 1, dir = side == 0 ? 1 : -1;
        cairo_move_to(cr, x0, h * 0.28);
        cairo_line_to(cr, x0 + dir * tail * 1.3, h * 0.28);
        cairo_line_to(cr, x0 + dir * tail * 1.3, h - 2);
        cairo_line_to(cr, x0, h - 2);
        cairo_line_to(cr, x0 + dir * tail * 0.45, (h * 0.28 + h - 2) / 2);
        cairo_close_path(cr);
        fillOutlined(cr, s.bottom.darker(0.08), s.bottom.darker(0.18), 0, h, s.line, 1.8);
    }
    roundedRect(cr, tail, 1.5, w - 2 * tail, h - inset - 1.5, h * 0.3);
    fillOutlined(cr, s.top, s.bottom, 0, h - inset, s.line, 2.2);
    gloss(cr, tail + 2, 3, w - 2 * tail - 4, h - inset - 6, h * 0.25, 0.4);
    // Stitching along the body.
    cairo_save(cr);
    roundedRect(cr, tail + 4, 5, w - 2 * tail - 8, h - inset - 9.5, h * 0.22);
    // The dash pattern belongs to the cairo state, so the save and restore around it keep later
    // outlines from coming out dashed.
    double dash[] = {2.5, 2.5};
    cairo_set_dash(cr, dash, 2, 0);
    setColor(cr, pal::white.withAlpha(0.6));
    cairo_set_line_width(cr, 1);
    cairo_stroke(cr);
    cairo_restore(cr);
    label(cr, text, w / 2, (h - inset) / 2 + 1.5, h * 0.46, s.text, s.textLine, 2.2, w - 2 * tail - 16);
}

// The shadow ends at y + h and the face at y + h - 3.5, so a soft strip shows along the bottom
// while the card stays inside the given box. The dashed border lies about five points inside the
// face, and its radius is kept at 2 or more when the card's own radius is small.
void card(cairo_t* cr, double x, double y, double w, double h, double radius, Color body, Color edge) {
    // Soft drop shadow.
    roundedRect(cr, x + 2, y + 4, w - 4, h - 4, radius);
    setColor(cr, Color{0.3, 0.18, 0.08, 0.25});
    cairo_fill(cr);
    roundedRect(cr, x + 1.5, y + 1.5, w - 3, h - 5, radius);
    fillOutlined(cr, body.lighter(0.3), body, y, y + h, edge, 3);
    cairo_save(cr);
    roundedRect(cr, x + 6, y + 6, w - 12, h - 15, std::max(2.0, radius - 4));
    double dash[] = {3, 3};
    cairo_set_dash(cr, dash, 2, 0);
    setColor(cr, edge.withAlpha(0.35));
    cairo_set_line_width(cr, 1.2);
    cairo_stroke(cr);
    cairo_restore(cr);
}

// The rim is a sixteen-point star whose inner radius is 0.86 of the outer one, so it reads as a
// scalloped stamp. The words are limited to 1.6 r, a little less than the full width of the badge.
void badge(cairo_t* cr, double cx, double cy, double r, const std::string& text, const Scheme& s, double fontSize) {
    star(cr, cx, cy, r, r * 0.86, 16);
    fillOutlined(cr, s.top, s.bottom, cy - r, cy + r, s.line, 1.6);
    ellipse(cr, cx, cy, r * 0.72, r * 0.72);
    setColor(cr, pal::white.withAlpha(0.35));
    cairo_set_line_width(cr, 1);
    cairo_stroke(cr);
    label(cr, text, cx, cy, fontSize, s.text, s.textLine, 1.6, r * 1.6);
}

void koban(cairo_t* cr, double cx, double cy, double rx, double ry, bool gold) {
    Color top = gold ? Color::hex(0xffe58a) : Color::hex(0xf4f6f8);
    Color bottom = gold ? Color::hex(0xe7a92c) : Color::hex(0xaab3bd);
    Color line = gold ? Color::hex(0x9a6512) : Color::hex(0x66707a);
    ellipse(cr, cx, cy, rx, ry);
    fillOutlined(cr, top, bottom, cy - ry, cy + ry, line, std::max(1.0, rx * 0.12));
    ellipse(cr, cx, cy, rx * 0.72, ry * 0.78);
    setColor(cr, line.withAlpha(0.45));
    cairo_set_line_width(cr, std::max(0.6, rx * 0.07));
    cairo_stroke(cr);
    // Horizontal struck lines, like an old oval coin.
    for (int i = -2; i <= 2; ++i) {
        double yy = cy + i * ry * 0.22;
        // The line lengths follow the ellipse equation for the inner oval, whose half height is
        // 0.78 ry. The middle line is 0.5 rx to either side, the next 0.48 and the outermost 0.41.
        // The factor 0.5 keeps them clear of the inner oval's 0.72 rx, and the max keeps the
        // square root valid if the spacing is widened.
        double half = rx * 0.5 * std::sqrt(std::max(0.0, 1 - std::pow(i * 0.22 / 0.78, 2)));
        cairo_move_to(cr, cx - half, yy);
        cairo_line_to(cr, cx + half, yy);
    }
    setColor(cr, line.withAlpha(0.3));
    cairo_set_line_width(cr, std::max(0.5, rx * 0.05));
    cairo_stroke(cr);
    ellipse(cr, cx - rx * 0.35, cy - ry * 0.45, rx * 0.22, ry * 0.14);
    setColor(cr, pal::white.withAlpha(0.75));
    cairo_fill(cr);
}

// s is close to the full width of the print, not a radius: the outer toes reach 0.46 s to either
// side, the upper toes 0.46 s above the centre and the pad 0.44 s below it.
void paw(cairo_t* cr, double cx, double cy, double s, const Color& c) {
    setColor(cr, c);
    ellipse(cr, cx, cy + s * 0.18, s * 0.32, s * 0.26);
    cairo_fill(cr);
    const double toes[4][2] = {{-0.34, -0.12}, {-0.12, -0.32}, {0.12, -0.32}, {0.34, -0.12}};
    for (auto& t : toes) {
        ellipse(cr, cx + t[0] * s, cy + t[1] * s, s * 0.12, s * 0.14);
        cairo_fill(cr);
    }
}

// Everything scales with r except the outline, which never gets thinner than 1 point, so small
// icon heads keep a readable edge. The ears go first and the head oval covers their bases. They
// rise to 1.05 r above the centre, so a canvas needs more room above the centre than below.
void catHead(cairo_t* cr, double cx, double cy, double r, const MiniCat& m) {
    Color line = pal::outline;
    double lw = std::max(1.0, r * 0.08);
    // Ears.
    for (int s = -1; s <= 1; s += 2) {
        cairo_move_to(cr, cx + s * r * 0.85, cy - r * 0.15);
        cairo_line_to(cr, cx + s * r * 0.75, cy - r * 1.05);
        cairo_line_to(cr, cx + s * r * 0.2, cy - r * 0.7);
        cairo_close_path(cr);
        fillOutlined(cr, m.coat, m.coat.darker(0.08), cy - r, cy, line, lw);
        cairo_move_to(cr, cx + s * r * 0.72, cy - r * 0.3);
        cairo_line_to(cr, cx + s * r * 0.68, cy - r * 0.82);
        cairo_line_to(cr, cx + s * r * 0.35, cy - r * 0.62);
        cairo_close_path(cr);
        setColor(cr, pal::pink);
        cairo_fill(cr);
    }
    ellipse(cr, cx, cy, r, r * 0.86);
    fillVertical(cr, m.coat.lighter(0.15), m.coat.darker(0.05), cy - r, cy + r);
    if (m.stripes) {
        cairo_save(cr);
        // The clip keeps the stripes inside the head. The path is not part of what cairo_restore
        // brings back and the stroke has used it up, which is why the oval is traced again below
        // before it is outlined.
        cairo_clip_preserve(cr);
        setColor(cr, m.patch);
        cairo_set_line_width(cr, r * 0.12);
        for (int i = -1; i <= 1; ++i) {
            cairo_move_to(cr, cx + i * r * 0.25, cy - r * 0.9);
            cairo_line_to(cr, cx + i * r * 0.2, cy - r * 0.5);
        }
        cairo_stroke(cr);
        cairo_restore(cr);
    }
    cairo_new_path(cr);
    ellipse(cr, cx, cy, r, r * 0.86);
    strokeSoft(cr, line, lw);
    cairo_new_path(cr);
    // Eyes.
    for (int s = -1; s <= 1; s += 2) {
        double ex = cx + s * r * 0.4, ey = cy + r * 0.02;
        if (m.eyesClosed) {
            // With y growing downwards, 0.15 pi to 0.85 pi is the lower part of the circle, so a
            // closed eye hangs like a small bowl.
            cairo_arc(cr, ex, ey - r * 0.05, r * 0.15, 0.15 * M_PI, 0.85 * M_PI);
            setColor(cr, pal::ink);
            cairo_set_line_width(cr, lw);
            cairo_stroke(cr);
        } else {
            ellipse(cr, ex, ey, r * 0.14, r * 0.18);
            setColor(cr, pal::ink);
            cairo_fill(cr);
            ellipse(cr, ex, ey + r * 0.02, r * 0.09, r * 0.12);
            setColor(cr, m.eye);
            cairo_fill(cr);
            // The glint is shifted left in both eyes instead of being mirrored by s, so the light
            // seems to come from one side.
            ellipse(cr, ex - r * 0.04, ey - r * 0.07, r * 0.05, r * 0.05);
            setColor(cr, pal::white);
            cairo_fill(cr);
        }
    }
    // Nose, mouth, cheeks.
    cairo_move_to(cr, cx - r * 0.08, cy + r * 0.22);
    cairo_line_to(cr, cx + r * 0.08, cy + r * 0.22);
    cairo_line_to(cr, cx, cy + r * 0.31);
    cairo_close_path(cr);
    setColor(cr, pal::pinkDark);
    cairo_fill(cr);
    cairo_move_to(cr, cx, cy + r * 0.31);
    cairo_curve_to(cr, cx, cy + r * 0.42, cx - r * 0.18, cy + r * 0.44, cx - r * 0.22, cy + r * 0.34);
    cairo_move_to(cr, cx, cy + r * 0.31);
    cairo_curve_to(cr, cx, cy + r * 0.42, cx + r * 0.18, cy + r * 0.44, cx + r * 0.22, cy + r * 0.34);
    setColor(cr, pal::ink);
    cairo_set_line_width(cr, lw * 0.8);
    cairo_stroke(cr);
    for (int s = -1; s <= 1; s += 2) {
        ellipse(cr, cx + s * r * 0.62, cy + r * 0.28, r * 0.15, r * 0.09);
        setColor(cr, pal::pink.withAlpha(0.6));
        cairo_fill(cr);
        // Whiskers.
        for (int k = 0; k < 2; ++k) {
            // The upper whisker rises by 0.08 r towards its tip and the lower one stays level.
            // Both end at 1.05 r, just outside the head.
            cairo_move_to(cr, cx + s * r * 0.55, cy + r * (0.2 + k * 0.12));
            cairo_line_to(cr, cx + s * r * 1.05, cy + r * (0.12 + k * 0.2));
        }
        setColor(cr, line.withAlpha(0.6));
        cairo_set_line_width(cr, lw * 0.5);
        cairo_stroke(cr);
    }
}

// The parts add up to about the full height: for height 100 the body is 55 tall, the head has
// radius 26 and its centre is 69.3 above baseY, and the ear tips reach about 97. facingRight swaps
// the side of the tail and shifts the chest and head; the face itself is always seen from the
// front.
void miniCat(cairo_t* cr, double cx, double baseY, double height, const MiniCat& m) {
    double r = height * 0.26;  // head radius
    double bodyH = height * 0.55, bodyW = height * 0.5;
    double dir = m.facingRight ? 1 : -1;
    Color line = pal::outline;
    double lw = std::max(1.0, height * 0.025);
    groundShadow(cr, cx, baseY - height * 0.02, bodyW * 0.7, height * 0.06);
    // Tail curling around.
    cairo_move_to(cr, cx - dir * bodyW * 0.35, baseY - height * 0.08);
    cairo_curve_to(cr, cx - dir * bodyW * 1.0, baseY - height * 0.1, cx - dir * bodyW * 1.0, baseY - height * 0.45,
                   cx - dir * bodyW * 0.8, baseY - height * 0.55);
    setColor(cr, line);
    cairo_set_line_width(cr, height * 0.11);
    // Stroking the same curve twice gives an outlined tail: first the full width in the line
    // colour, then 2 lw less in the coat colour. At height 20 this leaves 0.2 of coat, so much
    // smaller cats would need a thinner line.
    cairo_stroke_preserve(cr);
    setColor(cr, m.coat);
    cairo_set_line_width(cr, height * 0.11 - lw * 2);
    cairo_stroke(cr);
    // Body (a soft pear).
    double top = baseY - bodyH;
    cairo_move_to(cr, cx, top);
    cairo_curve_to(cr, cx + bodyW * 0.45, top, cx + bodyW * 0.6, baseY - bodyH * 0.3, cx + bodyW * 0.5, baseY - 1);
    cairo_line_to(cr, cx - bodyW * 0.5, baseY - 1);
    cairo_curve_to(cr, cx - bodyW * 0.6, baseY - bodyH * 0.3, cx - bodyW * 0.45, top, cx, top);
    cairo_close_path(cr);
    fillVertical(cr, m.coat.lighter(0.1), m.coat.darker(0.06), top, baseY);
    if (m.stripes) {
        cairo_save(cr);
        cairo_clip_preserve(cr);
        setColor(cr, m.patch);
        cairo_set_line_width(cr, height * 0.045);
        for (int i = 0; i < 3; ++i) {
            double yy = top + bodyH * (0.3 + i * 0.2);
            cairo_move_to(cr, cx - dir * bodyW * 0.6, yy);
            cairo_line_to(cr, cx - dir * bodyW * 0.2, yy + bodyH * 0.05);
        }
        cairo_stroke(cr);
        cairo_restore(cr);
    }
    strokeSoft(cr, line, lw);
    cairo_new_path(cr);
    // Chest.
    ellipse(cr, cx + dir * bodyW * 0.05, top + bodyH * 0.45, bodyW * 0.22, bodyH * 0.28);
    setColor(cr, pal::white.withAlpha(0.75));
    cairo_fill(cr);
    // Front paws.
    for (int s = -1; s <= 1; s += 2) {
        ellipse(cr, cx + s * bodyW * 0.18, baseY - height * 0.04, bodyW * 0.14, height * 0.05);
        fillOutlined(cr, m.coat.lighter(0.2), m.coat, baseY - height * 0.1, baseY, line, lw);
    }
    catHead(cr, cx + dir * bodyW * 0.1, top - r * 0.55, r, m);
}

// The figure is laid out on a plan 100 units high and multiplied by s. The ears of the headband
// reach about 105 units above baseY, a little over the given height, so leave room above.
void owner(cairo_t* cr, double cx, double baseY, double height, bool waving) {
    double s = height / 100.0;
    Color line = pal::outline;
    Color skin = Color::hex(0xffe1c8), hair = Color::hex(0x8a5432), apron = Color::hex(0xfff6e4),
          shirt = Color::hex(0xf28aa5);
    double lw = 2 * s;
    // Body: shirt with apron.
    double top = baseY - 48 * s;
    cairo_move_to(cr, cx - 26 * s, baseY);
    cairo_curve_to(cr, cx - 26 * s, top + 10 * s, cx - 18 * s, top, cx, top);
    cairo_curve_to(cr, cx + 18 * s, top, cx + 26 * s, top + 10 * s, cx + 26 * s, baseY);
    cairo_close_path(cr);
    fillOutlined(cr, shirt.lighter(0.15), shirt, top, baseY, line, lw);
    roundedRect(cr, cx - 16 * s, top + 10 * s, 32 * s, 40 * s, 6 * s);
    fillOutlined(cr, apron, pal::creamDark, top, baseY, line, lw * 0.8);
    paw(cr, cx, top + 28 * s, 12 * s, pal::pinkDark.withAlpha(0.8));
    // Arms.
    for (int side = -1; side <= 1; side += 2) {
        // Only the arm on the right of the picture can be raised, so that branch uses plain
        // right-hand offsets without side. The hand position further down must follow the end of
        // whichever sleeve curve was drawn.
        bool up = waving && side == 1;
        cairo_move_to(cr, cx + side * 20 * s, top + 8 * s);
        if (up)
            cairo_curve_to(cr, cx + 34 * s, top + 2 * s, cx + 40 * s, top - 10 * s, cx + 38 * s, top - 22 * s);
        else
            cairo_curve_to(cr, cx + side * 30 * s, top + 14 * s, cx + side * 30 * s, top + 28 * s,
                           cx + side * 24 * s, top + 36 * s);
        setColor(cr, line);
        cairo_set_line_width(cr, 11 * s);
        cairo_stroke_preserve(cr);
        setColor(cr, shirt);
        cairo_set_line_width(cr, 11 * s - 2 * lw);
        cairo_stroke(cr);
        double hx = up ? cx + 38 * s : cx + side * 24 * s, hy = up ? top - 24 * s : top + 38 * s;
        ellipse(cr, hx, hy, 5 * s, 5 * s);
        fillOutlined(cr, skin, skin.darker(0.05), hy - 5 * s, hy + 5 * s, line, lw * 0.8);
    }
    // Head.
    double hy = top - 22 * s, hr = 24 * s;
    ellipse(cr, cx, hy - 4 * s, hr * 1.08, hr * 1.02);  // hair back
    fillOutlined(cr, hair.lighter(0.1), hair, hy - hr, hy + hr, line, lw);
    // The face is smaller than the hair oval behind it and sits 6 units lower, which leaves hair
    // showing around the top and sides before the fringe is added.
    ellipse(cr, cx, hy + 2 * s, hr * 0.9, hr * 0.85);
    fillOutlined(cr, skin, skin.darker(0.04), hy - hr, hy + hr, line, lw);
    // Fringe.
    cairo_move_to(cr, cx - hr * 0.95, hy - 2 * s);
    cairo_curve_to(cr, cx - hr * 0.9, hy - hr * 1.05, cx + hr * 0.9, hy - hr * 1.05, cx + hr * 0.95, hy - 2 * s);
    cairo_curve_to(cr, cx + hr * 0.5, hy - hr * 0.45, cx, hy - hr * 0.7, cx - hr * 0.2, hy - hr * 0.35);
    cairo_curve_to(cr, cx - hr * 0.4, hy - hr * 0.6, cx - hr * 0.7, hy - hr * 0.4, cx - hr * 0.95, hy - 2 * s);
    cairo_close_path(cr);
    fillOutlined(cr, hair.lighter(0.15), hair, hy - hr, hy, line, lw);
    // Cat-ear headband.
    for (int side = -1; side <= 1; side += 2) {
        cairo_move_to(cr, cx + side * hr * 0.3, hy - hr * 0.9);
        cairo_line_to(cr, cx + side * hr * 0.75, hy - hr * 1.45);
        cairo_line_to(cr, cx + side * hr * 0.95, hy - hr * 0.65);
        cairo_close_path(cr);
        fillOutlined(cr, hair.lighter(0.1), hair, hy - hr * 1.5, hy, line, lw);
        cairo_move_to(cr, cx + side * hr * 0.45, hy - hr * 0.9);
        cairo_line_to(cr, cx + side * hr * 0.72, hy - hr * 1.25);
        cairo_line_to(cr, cx + side * hr * 0.83, hy - hr * 0.8);
        cairo_close_path(cr);
        setColor(cr, pal::pink);
        cairo_fill(cr);
    }
    // Face.
    for (int side = -1; side <= 1; side += 2) {
        double ex = cx + side * hr * 0.38, ey = hy + 4 * s;
        ellipse(cr, ex, ey, 3.2 * s, 4.2 * s);
        setColor(cr, pal::ink);
        cairo_fill(cr);
        ellipse(cr, ex - 1 * s, ey - 1.5 * s, 1.2 * s, 1.2 * s);
        setColor(cr, pal::white);
        cairo_fill(cr);
        ellipse(cr, cx + side * hr * 0.62, hy + 11 * s, 4 * s, 2.4 * s);
        setColor(cr, pal::pink.withAlpha(0.7));
        cairo_fill(cr);
    }
    cairo_arc(cr, cx, hy + 10 * s, 4 * s, 0.15 * M_PI, 0.85 * M_PI);
    setColor(cr, pal::ink);
    cairo_set_line_width(cr, 1.6 * s);
    cairo_stroke(cr);
}

// The head takes half the width and the shaft 0.44 of the height. For 40 by 30 the shaft runs from
// y 8.4 to 21.6. The 2-point margin leaves room for half of the 2.5-point outline.
void arrowLeft(cairo_t* cr, double x, double y, double w, double h, const Color& top, const Color& bottom) {
    double head = w * 0.5, shaft = h * 0.44;
    cairo_move_to(cr, x + 2, y + h / 2);
    cairo_line_to(cr, x + head, y + 2);
    cairo_line_to(cr, x + head, y + (h - shaft) / 2);
    cairo_line_to(cr, x + w - 2, y + (h - shaft) / 2);
    cairo_line_to(cr, x + w - 2, y + (h + shaft) / 2);
    cairo_line_to(cr, x + head, y + (h + shaft) / 2);
    cairo_line_to(cr, x + head, y + h - 2);
    cairo_close_path(cr);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    fillOutlined(cr, top, bottom, y, y + h, pal::outline, 2.5);
}

// The two left corners are rounded by curves with both control points on the corner itself; the
// tip relies on the round line join. That join stays set on the context after the call.
void triangleRight(cairo_t* cr, double x, double y, double w, double h, const Color& top, const Color& bottom) {
    double r = std::min(w, h) * 0.12;
    cairo_move_to(cr, x + 2 + r, y + 2);
    cairo_line_to(cr, x + w - 2, y + h / 2);
    cairo_line_to(cr, x + 2 + r, y + h - 2);
    cairo_curve_to(cr, x + 2, y + h - 2, x + 2, y + h - 2, x + 2, y + h - 2 - r);
    cairo_line_to(cr, x + 2, y + 2 + r);
    cairo_curve_to(cr, x + 2, y + 2, x + 2, y + 2, x + 2 + r, y + 2);
    cairo_close_path(cr);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    fillOutlined(cr, top, bottom, y, y + h, pal::outline, 2.2);
}

// In each quarter both control points lie 0.12 r from the centre lines, which pulls the sides
// inwards and leaves four thin points.
void sparkle(cairo_t* cr, double cx, double cy, double r, const Color& c) {
    cairo_move_to(cr, cx, cy - r);
    cairo_curve_to(cr, cx + r * 0.12, cy - r * 0.12, cx + r * 0.12, cy - r * 0.12, cx + r, cy);
    cairo_curve_to(cr, cx + r * 0.12, cy + r * 0.12, cx + r * 0.12, cy + r * 0.12, cx, cy + r);
    cairo_curve_to(cr, cx - r * 0.12, cy + r * 0.12, cx - r * 0.12, cy + r * 0.12, cx - r, cy);
    cairo_curve_to(cr, cx - r * 0.12, cy - r * 0.12, cx - r * 0.12, cy - r * 0.12, cx, cy - r);
    cairo_close_path(cr);
    setColor(cr, c);
    cairo_fill(cr);
}

} // namespace pics
