/*
 * Owns the cairo surfaces that drawings are made on, converts points to pixels, and saves the
 * result as PNG. A Canvas is drawn on through its scaled context; take then ends the drawing and
 * passes the surface to an Image, leaving the canvas with nothing to free. An Image destroys its
 * surface when it dies or is assigned over, and can be written to a file or used as the mask for a
 * recoloured copy.
 */
#include "artgen/Canvas.h"

#include <png.h>

#include <csetjmp>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

#include <cmath>

namespace artgen {

void setColor(cairo_t* cr, const Color& c) { cairo_set_source_rgba(cr, c.r, c.g, c.b, c.a); }

// The old surface is released before the new one is taken, so self-assignment must be skipped or
// it would destroy the surface being kept. The source ends up empty and its destructor frees
// nothing.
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

namespace {

// The pixels as cairo's own PNG writer gives them (colours divided by alpha,
// rounded; RGB when every pixel is opaque), written with libpng without row
// filters: for these flat-shaded drawings the files come out smaller than
// with libpng's adaptive choice, and the game decodes them several times
// faster (a filtered row must be undone byte by byte).
bool writeUnfilteredPng(cairo_surface_t* surface, const std::string& path, std::string* error) {
    // Drawing still pending must reach memory before the pixels are read directly.
    cairo_surface_flush(surface);
    const int w = cairo_image_surface_get_width(surface), h = cairo_image_surface_get_height(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    const unsigned char* data = cairo_image_surface_get_data(surface);
    // A pixel is one 32-bit word in native byte order with alpha in the top byte. Rows are stride
    // bytes apart, which need not equal four times the width.
    auto pixel = [&](int x, int y) {
        std::uint32_t p;
        std::memcpy(&p, data + static_cast<std::ptrdiff_t>(y) * stride + x * 4, 4);
        return p;
    };
    // The scan stops at the first pixel that is not opaque. A fully opaque image is stored with
    // three bytes per pixel instead of four.
    bool opaque = true;
    for (int y = 0; y < h && opaque; ++y)
        for (int x = 0; x < w && opaque; ++x) opaque = (pixel(x, y) >> 24) == 0xFF;
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) {
        if (error) *error = "cannot write " + path;
        return false;
    }
    const int channels = opaque ? 3 : 4;
    std::vector<png_byte> row(static_cast<std::size_t>(w) * static_cast<std::size_t>(channels));
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    bool ok = png && info;
    // libpng reports errors by jumping back here (nothing to unwind since).
    if (ok && setjmp(png_jmpbuf(png))) ok = false;
    if (ok) {
        png_init_io(png, f);
        png_set_IHDR(png, info, static_cast<png_uint_32>(w), static_cast<png_uint_32>(h), 8,
                     opaque ? PNG_COLOR_TYPE_RGB : PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE,
                     PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
        png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
        png_write_info(png, info);
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                const std::uint32_t p = pixel(x, y);
                const unsigned a = p >> 24;
                png_byte* out = &row[static_cast<std::size_t>(x) * static_cast<std::size_t>(channels)];
                for (int c = 0; c < 3; ++c) {
                    const unsigned v = (p >> (16 - 8 * c)) & 0xFF;
                    // Cairo stores colours multiplied by alpha, while PNG wants them plain. With v
                    // = 64 and a = 128 this gives (16320 + 64) / 128 = 128, half of a being added
                    // for rounding. Alpha 0 is split off because it would divide by zero.
                    out[c] = static_cast<png_byte>(a == 0 ? 0 : a == 255 ? v : (v * 255 + a / 2) / a);
                }
                if (!opaque) out[3] = static_cast<png_byte>(a);
            }
            png_write_row(png, row.data());
        }
        png_write_end(png, info);
    }
    // Reached after success and after a libpng error alike, so the structures are released on both
    // paths.
    png_destroy_write_struct(&png, &info);
    // fclose stands first so that the file is closed even when ok is already false; its result
    // also catches errors in flushing the last bytes.
    ok = std::fclose(f) == 0 && ok;
    if (!ok && error) *error = "cannot write " + path;
    return ok;
}

} // namespace

bool Image::writePng(const std::string& path, std::string* error) const {
    if (!surface_) {
        if (error) *error = "no image for " + path;
        return false;
    }
    return writeUnfilteredPng(surface_, path, error);
}

// Sizes are rounded up to whole pixels, at least 1. The small subtraction stops floating-point
// noise from adding a pixel: at two pixels per point 12.5 gives 25, while 12.6 gives 26.
Canvas::Canvas(double widthPt, double heightPt) : w_(widthPt), h_(heightPt) {
    int pw = std::max(1, static_cast<int>(std::ceil(widthPt * kPixelsPerPoint - 1e-6)));
    int ph = std::max(1, static_cast<int>(std::ceil(heightPt * kPixelsPerPoint - 1e-6)));
    surface_ = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, pw, ph);
    cr_ = cairo_create(surface_);
    // From here on callers draw in points, and line widths scale along.
    cairo_scale(cr_, kPixelsPerPoint, kPixelsPerPoint);
    cairo_set_line_join(cr_, CAIRO_LINE_JOIN_ROUND);
    cairo_set_line_cap(cr_, CAIRO_LINE_CAP_ROUND);
}

Canvas::~Canvas() {
    if (cr_) cairo_destroy(cr_);
    if (surface_) cairo_surface_destroy(surface_);
}

// Ends the canvas's life as a drawing target: the context goes first, then the surface changes
// owner. Call it once, after the last drawing.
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

// Uses the alpha of src alone as a stencil, so its own colours are lost. Alphas multiply: a
// half-covered pixel tinted with alpha 0.5 ends at 0.25. The result has the pixel size of src.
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
