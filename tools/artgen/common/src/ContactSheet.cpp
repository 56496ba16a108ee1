/*
 * Draws a set of images as a labelled grid on a single PNG, for looking them over by eye. A copy
 * of the items is sorted by name, the grid and surface are sized from their number, and the cells
 * are then painted back to front: checkerboard, image, dimensions, name. All coordinates are
 * pixels, since the context is not scaled. The return value and error text come from the PNG
 * writer.
 */
#include "artgen/ContactSheet.h"

#include <algorithm>
#include <cmath>

#include "artgen/Text.h"

namespace artgen {

bool writeContactSheet(const std::string& path, const std::string& title,
                       const std::vector<ContactItem>& itemsIn, std::string* error, int cell, int columns) {
    std::vector<ContactItem> items = itemsIn;
    std::sort(items.begin(), items.end(), [](const auto& a, const auto& b) { return a.name < b.name; });
    const int label = 16, pad = 6, header = 36;
    // At least one column, so an empty list does not divide by zero below. Ten items in four
    // columns need (10 + 3) / 4 = 3 rows.
    int cols = std::max(1, std::min(columns, static_cast<int>(items.size())));
    int rows = static_cast<int>((items.size() + cols - 1) / cols);
    int cw = cell + pad * 2, ch = cell + label + pad * 2;
    // An empty list still gets the height of one row.
    int W = cols * cw, H = header + std::max(rows, 1) * ch;

    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, W, H);
    cairo_t* cr = cairo_create(s);
    cairo_set_source_rgb(cr, 0.93, 0.93, 0.93);
    cairo_paint(cr);
    TextStyle ts;
    ts.size = 18;
    ts.fill = Color::hex(0x333333);
    ts.align = Align::Left;
    drawText(cr, title + "  (" + std::to_string(items.size()) + " frames)", 8, header / 2.0, ts);

    TextStyle ls;
    ls.size = 10;
    ls.bold = false;
    ls.fill = Color::hex(0x222222);
    // Long names shrink towards the cell width instead of running into their neighbours.
    ls.maxWidth = cw - 2;
    for (size_t i = 0; i < items.size(); ++i) {
        int cx = static_cast<int>(i % cols) * cw, cy = header + static_cast<int>(i / cols) * ch;
        // Checkerboard behind the frame so alpha is visible.
        for (int yy = 0; yy < cell; yy += 10)
            for (int xx = 0; xx < cell; xx += 10) {
                bool dark = ((xx / 10) + (yy / 10)) % 2;
                cairo_set_source_rgb(cr, dark ? 0.78 : 0.86, dark ? 0.78 : 0.86, dark ? 0.80 : 0.88);
                // The last squares are trimmed at the cell edge: in a cell of 96 the square
                // starting at 90 is 6 wide.
                cairo_rectangle(cr, cx + pad + xx, cy + pad + yy, std::min(10, cell - xx), std::min(10, cell - yy));
                cairo_fill(cr);
            }
        // An item without a usable image keeps its checkerboard and name, so the gap is visible on
        // the sheet.
        const Image* img = items[i].image;
        if (img && img->valid()) {
            double iw = img->pixelWidth(), ih = img->pixelHeight();
            // Shrinks but does not enlarge. A 200x100 image in a cell of 100 gets scale 0.5 and is
            // drawn 50 high, 25 below the top of the cell area.
            double sc = std::min({1.0, cell / iw, cell / ih});
            double ox = cx + pad + (cell - iw * sc) / 2, oy = cy + pad + (cell - ih * sc) / 2;
            // Keeps the shift and scale to this image; the labels after it are placed in sheet
            // pixels.
            cairo_save(cr);
            cairo_translate(cr, ox, oy);
            cairo_scale(cr, sc, sc);
            cairo_set_source_surface(cr, img->surface(), 0, 0);
            cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
            cairo_paint(cr);
            cairo_restore(cr);
            // Half the pixel size, which is the size in points; an odd 25 is shown as 12.
            std::string dims = std::to_string(static_cast<int>(iw / 2)) + "x" + std::to_string(static_cast<int>(ih / 2));
            TextStyle ds = ls;
            ds.size = 8;
            ds.align = Align::Right;
            ds.fill = Color::hex(0x0050a0);
            drawText(cr, dims, cx + cw - pad, cy + pad + 6, ds);
        }
        drawText(cr, items[i].name, cx + cw / 2.0, cy + pad + cell + label / 2.0 + 2, ls);
    }
    // The context is released before the Image takes over the surface it was drawing on.
    cairo_destroy(cr);
    Image sheet(s);
    return sheet.writePng(path, error);
}

} // namespace artgen
