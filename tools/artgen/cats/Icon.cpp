#include "Icon.h"

#include <algorithm>

#include "CatDraw.h"
#include "artgen/Shapes.h"

namespace qbcats {

artgen::Image drawAppIcon(int size) {
    const double s = size;
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, size, size);
    cairo_t* cr = cairo_create(surface);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);

    // Outlines scale with the icon but never fall below one pixel; the
    // smallest sizes give the head more of the tile and drop the lip.
    const double line = std::max(1.0, s / 40.0);
    const bool tiny = size <= 24;

    // The tile: a soft mint square with the house's brown outline and a
    // darker lip, as the game's buttons have.
    const double m = tiny ? 0.5 : s * 0.055, r = s * 0.2;
    const double lip = tiny ? 0.0 : s * 0.035;
    if (lip > 0) {
        artgen::roundedRect(cr, m, m + lip, s - 2 * m, s - 2 * m - lip, r);
        artgen::setColor(cr, artgen::palette::mintDark);
        cairo_fill(cr);
    }
    artgen::roundedRect(cr, m, m, s - 2 * m, s - 2 * m - lip, r);
    artgen::fillVertical(cr, artgen::palette::mint.lighter(0.35), artgen::palette::mint, m, s - m);
    cairo_new_path(cr);
    if (size >= 32) artgen::gloss(cr, m, m, s - 2 * m, s - 2 * m - lip, r, 0.3);
    artgen::roundedRect(cr, m, m, s - 2 * m, s - 2 * m - lip, r);
    artgen::strokeSoft(cr, tiny ? artgen::palette::mintDark : artgen::palette::outline, line);
    cairo_new_path(cr);

    // The head, happy, a little below the middle so the ears fit the tile.
    // The cat routine draws in units where its outline is kOutlineWidth
    // wide: scale so that it comes out `line` pixels wide.
    const double unit = line / kOutlineWidth;
    if (const Kind* cat = findKind(1)) {
        cairo_save(cr);
        cairo_scale(cr, unit, unit);
        const double headR = s * (tiny ? 0.34 : 0.3) / unit;
        paintHead(cr, *cat, {s * 0.5 / unit, s * (tiny ? 0.6 : 0.56) / unit}, headR, 0, 0, Expr::Happy, false,
                  !tiny);
        cairo_restore(cr);
    }
    // A small heart beside the ear where there is room for one.
    if (size >= 48) {
        cairo_new_path(cr);
        artgen::heart(cr, s * 0.82, s * 0.21, s * 0.11);
        artgen::setColor(cr, artgen::palette::pink);
        cairo_fill_preserve(cr);
        artgen::strokeSoft(cr, artgen::palette::pinkDark, line * 0.8);
        cairo_new_path(cr);
    }
    cairo_destroy(cr);
    cairo_surface_flush(surface);
    return artgen::Image(surface);
}

} // namespace qbcats
