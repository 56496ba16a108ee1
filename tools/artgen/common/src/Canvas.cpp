#include "artgen/Canvas.h"

#include <cmath>

namespace artgen {

void setColor(cairo_t* cr, const Color& c) { cairo_set_source_rgba(cr, c.r, c.g, c.b, c.a); }

Image& Image::operator=(Image&& o) noexcept {
    if (this != &o) {
        if (surface_) cairo_surface_destroy(surface_);
        surface_ = o.surface_;
        o.surface_ = nullptr;
    }
    return *this;
}

Image::~Image() {
    if (surface_) cairo_surface_destroy(surface_);
}

int Image::pixelWidth() const { return surface_ ? cairo_image_surface_get_width(surface_) : 0; }
int Image::pixelHeight() const { return surface_ ? cairo_image_surface_get_height(surface_) : 0; }

bool Image::writePng(const std::string& path, std::string* error) const {
    if (!surface_) {
        if (error) *error = "no image for " + path;
        return false;
    }
    cairo_status_t st = cairo_surface_write_to_png(surface_, path.c_str());
    if (st != CAIRO_STATUS_SUCCESS) {
        if (error) *error = "cannot write " + path + ": " + cairo_status_to_string(st);
        return false;
    }
    return true;
}

Canvas::Canvas(double widthPt, double heightPt) : w_(widthPt), h_(heightPt) {
    int pw = std::max(1, static_cast<int>(std::ceil(widthPt * kPixelsPerPoint - 1e-6)));
    int ph = std::max(1, static_cast<int>(std::ceil(heightPt * kPixelsPerPoint - 1e-6)));
    surface_ = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, pw, ph);
    cr_ = cairo_create(surface_);
    cairo_scale(cr_, kPixelsPerPoint, kPixelsPerPoint);
    cairo_set_line_join(cr_, CAIRO_LINE_JOIN_ROUND);
    cairo_set_line_cap(cr_, CAIRO_LINE_CAP_ROUND);
}

Canvas::~Canvas() {
    if (cr_) cairo_destroy(cr_);
    if (surface_) cairo_surface_destroy(surface_);
}

Image Canvas::take() {
    if (cr_) {
        cairo_destroy(cr_);
        cr_ = nullptr;
    }
    cairo_surface_flush(surface_);
    cairo_surface_t* s = surface_;
    surface_ = nullptr;
    return Image(s);
}

Image tinted(const Image& src, const Color& c) {
    int w = src.pixelWidth(), h = src.pixelHeight();
    cairo_surface_t* out = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
    cairo_t* cr = cairo_create(out);
    setColor(cr, c);
    cairo_mask_surface(cr, src.surface(), 0, 0);
    cairo_destroy(cr);
    cairo_surface_flush(out);
    return Image(out);
}

} // namespace artgen
