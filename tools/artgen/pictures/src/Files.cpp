// The single picture files: the title screen and the promotional picture.
#include <cmath>

#include "Kit.h"
#include "Sheets.h"

namespace pics {

using namespace artgen;

namespace {

// Both lines scale from size, so one number sets the whole sign: at size 44 the second line is
// 27.3 points high and sits 41.8 below cy. Its style starts as a copy of the first, so it keeps
// the shadow colour and the shadow offset worked out for the larger line.
void logo(cairo_t* cr, double cx, double cy, double size) {
    TextStyle ts;
    ts.size = size;
    ts.fill = Color::hex(0xfff6e4);
    ts.outline = pal::woodDark;
    ts.outlineWidth = size * 0.12;
    ts.shadow = Color{0.3, 0.18, 0.08, 0.35};
    ts.shadowDy = size * 0.08;
    drawText(cr, "Quillbrook", cx, cy, ts);
    TextStyle sub = ts;
    sub.size = size * 0.62;
    sub.fill = Color::hex(0xffb3c4);
    sub.outline = Color::hex(0xb24a69);
    sub.outlineWidth = size * 0.09;
    drawText(cr, "猫咪咖啡店", cx, cy + size * 0.95, sub);
}

// k is taken modulo 5, so a longer loop repeats the coats: cats 5 and 6 of promoPicture look like
// 0 and 1. Remainder 0 keeps the MiniCat defaults; remainder 3 changes the colours but keeps the
// default stripes.
MiniCat coat(int k) {
    MiniCat m;
    switch (k % 5) {
    case 1: m.coat = Color::hex(0x5a5552); m.patch = Color::hex(0x3a3532); m.eye = Color::hex(0xe8c040); m.stripes = false; break;
    case 2: m.coat = Color::hex(0xfffaf2); m.patch = Color::hex(0xf0a040); m.eye = Color::hex(0x5a9fcf); m.stripes = false; break;
    case 3: m.coat = Color::hex(0xb8b4b0); m.patch = Color::hex(0x7a7672); m.eye = Color::hex(0x7fbf5e); break;
    case 4: m.coat = Color::hex(0xf4e4cc); m.patch = Color::hex(0x8a6a52); m.eye = Color::hex(0x5a9fcf); m.stripes = false; break;
    default: break;
    }
    return m;
}

} // namespace

Image titleScreen() {
    Canvas c(320, 568);
    cairo_t* cr = c.cr();
    // The café room behind a soft wash, the logo on a hanging sign, cats below.
    Image bg = furnishedRoom(1, 1);
    cairo_save(cr);
    cairo_scale(cr, 0.5, 0.5);  // the background is in pixels; the canvas in points
    cairo_set_source_surface(cr, bg.surface(), 0, 0);
    cairo_paint(cr);
    cairo_restore(cr);
    // The wash is stronger at the top (alpha 0.55) than at the bottom (0.25), which quietens the
    // room behind the logo and leaves the floor clearer. cairo_set_source holds its own reference,
    // so the pattern can be destroyed after the fill.
    cairo_rectangle(cr, 0, 0, 320, 568);
    cairo_pattern_t* p = cairo_pattern_create_linear(0, 0, 0, 568);
    cairo_pattern_add_color_stop_rgba(p, 0, 1, 0.97, 0.92, 0.55);
    cairo_pattern_add_color_stop_rgba(p, 1, 1, 0.9, 0.85, 0.25);
    cairo_set_source(cr, p);
    cairo_fill(cr);
    cairo_pattern_destroy(p);
    // Hanging sign.
    for (int s = -1; s <= 1; s += 2) {
        // The ropes lean inwards, from x 70 to 80 and from 250 to 240. They end at y 150, below
        // the board's top edge at 134, so the board has to be drawn after them to hide the ends.
        cairo_move_to(cr, 160 + s * 90, 0);
        cairo_line_to(cr, 160 + s * 80, 150);
    }
    setColor(cr, pal::woodDark);
    cairo_set_line_width(cr, 2.5);
    cairo_stroke(cr);
    roundedRect(cr, 30, 140, 260, 120, 24);
    setColor(cr, Color{0.3, 0.18, 0.08, 0.3});
    cairo_fill(cr);
    roundedRect(cr, 28, 134, 264, 120, 24);
    fillOutlined(cr, pal::woodLight, pal::wood, 134, 254, pal::woodDark, 3);
    roundedRect(cr, 38, 144, 244, 100, 18);
    strokeSoft(cr, pal::cream.withAlpha(0.6), 1.5);
    cairo_new_path(cr);
    logo(cr, 160, 182, 44);
    for (int i = 0; i < 5; ++i) sparkle(cr, 40 + i * 60, 120 + (i % 2) * 16, 5, pal::white.withAlpha(0.9));
    // Cats on the floor.
    double xs[5] = {60, 120, 185, 250, 150};
    double ys[5] = {430, 470, 440, 480, 520};
    double hs[5] = {70, 80, 66, 76, 60};
    for (int i = 0; i < 5; ++i) {
        MiniCat m = coat(i);
        m.facingRight = i % 2;
        m.eyesClosed = i == 3;
        miniCat(cr, xs[i], ys[i], hs[i], m);
    }
    paw(cr, 40, 540, 14, pal::woodDark.withAlpha(0.3));
    paw(cr, 280, 350, 12, pal::woodDark.withAlpha(0.3));
    return c.take();
}

Image promoPicture() {
    // A banner over the pink room with cats gathered on the floor.
    Canvas c(480, 320);
    cairo_t* cr = c.cr();
    Image bg = furnishedRoom(3, 1);
    cairo_save(cr);
    // The shift comes before the scale so that 40 counts in canvas points; after the scale it
    // would move the room by only 20.
    cairo_translate(cr, 0, 40);
    cairo_scale(cr, 0.5, 0.5);  // pixels of the room to points
    cairo_set_source_surface(cr, bg.surface(), 0, 0);
    cairo_paint(cr);
    cairo_restore(cr);
    cairo_rectangle(cr, 0, 0, 480, 70);
    fillVertical(cr, Color::hex(0xfffaf0), Color::hex(0xffe4ea), 0, 70);
    cairo_new_path(cr);
    cairo_move_to(cr, 0, 70);
    // 24 steps of 20 span the 480-point width, and odd steps dip from 70 to 78, giving the banner
    // a zigzag lower edge.
    for (int i = 0; i <= 24; ++i) cairo_line_to(cr, i * 20, 70 + (i % 2 ? 8 : 0));
    cairo_line_to(cr, 480, 0);
    cairo_line_to(cr, 0, 0);
    cairo_close_path(cr);
    setColor(cr, Color::hex(0xfffaf0));
    cairo_fill(cr);
    logo(cr, 240, 26, 28);
    // The comparison adds 340 from the third paw on, so the paws stand at x 30, 50, 410 and 430,
    // two on either side of the logo.
    for (int i = 0; i < 4; ++i) paw(cr, 30 + i * 20 + (i > 1) * 340, 30, 12, Color::hex(0xf28aa5, 0.5));
    for (int i = 0; i < 7; ++i) {
        MiniCat m = coat(i);
        m.facingRight = i % 2 == 0;
        m.eyesClosed = i == 5;
        miniCat(cr, 46 + i * 65, 268 + (i % 3) * 16, 64 + (i % 2) * 10, m);
    }
    for (int i = 0; i < 3; ++i) {
        heart(cr, 120 + i * 120, 212 + (i % 2) * 10, 12);
        setColor(cr, Color::hex(0xf28aa5, 0.85));
        cairo_fill(cr);
    }
    return c.take();
}

} // namespace pics
