/*
 * Measures and draws UTF-8 text by laying it out with pango on a cairo context. Measuring and
 * drawing share the same two steps, finding a font size that suits maxWidth and building a layout
 * with it, so both return the same box for the same context and style. Drawing then paints shadow,
 * outline and fill in that order, each over the last. A layout belongs to the function that asked
 * for it, which must unref it.
 */
#include "artgen/Text.h"

#include <pango/pangocairo.h>

#include <algorithm>

namespace artgen {
namespace {

// The font size is passed apart from the style so that fittedSize can try smaller ones. The caller
// owns the returned layout.
PangoLayout* makeLayout(cairo_t* cr, const std::string& utf8, const TextStyle& style, double size) {
    PangoLayout* layout = pango_cairo_create_layout(cr);
    // Hinting and metrics off: positions must not depend on the pixel grid.
    PangoContext* ctx = pango_layout_get_context(layout);
    cairo_font_options_t* fo = cairo_font_options_create();
    cairo_font_options_set_hint_style(fo, CAIRO_HINT_STYLE_NONE);
    cairo_font_options_set_hint_metrics(fo, CAIRO_HINT_METRICS_OFF);
    cairo_font_options_set_antialias(fo, CAIRO_ANTIALIAS_GRAY);
    pango_cairo_context_set_font_options(ctx, fo);
    cairo_font_options_destroy(fo);
    // The context was altered directly, so the layout must be told to drop what it has cached.
    pango_layout_context_changed(layout);

    PangoFontDescription* desc = pango_font_description_new();
    pango_font_description_set_family(desc, kFontFamily);
    pango_font_description_set_weight(desc, style.bold ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
    pango_font_description_set_absolute_size(desc, size * PANGO_SCALE);
    pango_layout_set_font_description(layout, desc);
    pango_font_description_free(desc);
    // The spacing is taken from the style as it is and does not shrink with the font.
    if (style.letterSpacing != 0) {
        PangoAttrList* attrs = pango_attr_list_new();
        pango_attr_list_insert(attrs, pango_attr_letter_spacing_new(static_cast<int>(style.letterSpacing * PANGO_SCALE)));
        pango_layout_set_attributes(layout, attrs);
        pango_attr_list_unref(attrs);
    }
    // With -1 the text is read up to its first zero byte.
    pango_layout_set_text(layout, utf8.c_str(), -1);
    return layout;
}

// Uses the logical box, not the ink, so the height comes from the font's line and text stays level
// whether or not it has descenders.
TextSize layoutSize(PangoLayout* layout) {
    PangoRectangle ink, logical;
    pango_layout_get_extents(layout, &ink, &logical);
    return {static_cast<double>(logical.width) / PANGO_SCALE, static_cast<double>(logical.height) / PANGO_SCALE};
}

double fittedSize(cairo_t* cr, const std::string& utf8, const TextStyle& style) {
    double size = style.size;
    if (style.maxWidth <= 0) return size;
    // Shrinks by 6 percent a round: 20, 18.8, 17.67 and so on. After 40 rounds, at about 8 percent
    // of the first size, it gives up and returns that size even if the text is still too wide.
    for (int i = 0; i < 40; ++i) {
        PangoLayout* l = makeLayout(cr, utf8, style, size);
        TextSize ts = layoutSize(l);
        g_object_unref(l);
        if (ts.width + style.outlineWidth <= style.maxWidth) break;
        size *= 0.94;
    }
    return size;
}

} // namespace

TextSize measureText(cairo_t* cr, const std::string& utf8, const TextStyle& style) {
    PangoLayout* l = makeLayout(cr, utf8, style, fittedSize(cr, utf8, style));
    TextSize ts = layoutSize(l);
    g_object_unref(l);
    return ts;
}

// The returned box is that of the text alone; outline and shadow may reach beyond it.
TextSize drawText(cairo_t* cr, const std::string& utf8, double x, double cy, const TextStyle& style) {
    PangoLayout* layout = makeLayout(cr, utf8, style, fittedSize(cr, utf8, style));
    TextSize ts = layoutSize(layout);
    double left = x;
    if (style.align == Align::Center) left = x - ts.width / 2;
    if (style.align == Align::Right) left = x - ts.width;
    double top = cy - ts.height / 2;

    cairo_save(cr);
    // The shadow is stroked as well as filled when there is an outline, so that it is as broad as
    // the outlined text above it.
    if (style.shadow.a > 0) {
        cairo_move_to(cr, left, top + style.shadowDy);
        pango_cairo_layout_path(cr, layout);
        setColor(cr, style.shadow);
        if (style.outlineWidth > 0) {
            cairo_set_line_width(cr, style.outlineWidth * 2);
            cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
            cairo_stroke_preserve(cr);
        }
        cairo_fill(cr);
    }
    // A stroke lies half inside the letters, where the fill will cover it, so the width is
    // doubled: outlineWidth 2 strokes 4 and leaves 2 showing.
    if (style.outlineWidth > 0) {
        cairo_move_to(cr, left, top);
        pango_cairo_layout_path(cr, layout);
        setColor(cr, style.outline);
        cairo_set_line_width(cr, style.outlineWidth * 2);
        cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
        cairo_stroke(cr);
    }
    // Stroking and filling clear the current point, and the layout is shown from there, so it must
    // be set again.
    cairo_move_to(cr, left, top);
    setColor(cr, style.fill);
    pango_cairo_show_layout(cr, layout);
    cairo_restore(cr);
    g_object_unref(layout);
    return ts;
}

} // namespace artgen
