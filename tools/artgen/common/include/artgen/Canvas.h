#pragma once
// A drawing surface measured in points. Pixels are points x 2 ("hd"), so a
// 60 x 40 point canvas is a 120 x 80 pixel ARGB32 cairo image surface, and
// the cairo context comes pre-scaled: draw in points.
#include <cairo.h>

#include <memory>
#include <string>

namespace artgen {

inline constexpr double kPixelsPerPoint = 2.0;

struct Color {
    double r = 0, g = 0, b = 0, a = 1;
    static Color hex(unsigned rgb, double a = 1.0) {
        return {((rgb >> 16) & 0xff) / 255.0, ((rgb >> 8) & 0xff) / 255.0, (rgb & 0xff) / 255.0, a};
    }
    Color withAlpha(double na) const { return {r, g, b, na}; }
    // t = 0 gives this colour, t = 1 gives o.
    Color mix(const Color& o, double t) const {
        return {r + (o.r - r) * t, g + (o.g - g) * t, b + (o.b - b) * t, a + (o.a - a) * t};
    }
    Color lighter(double t) const { return mix({1, 1, 1, a}, t); }
    Color darker(double t) const { return mix({0, 0, 0, a}, t); }
};

void setColor(cairo_t* cr, const Color& c);

// Owns a cairo image surface. Move-only.
class Image {
public:
    Image() = default;
    explicit Image(cairo_surface_t* s) : surface_(s) {}  // takes ownership
    Image(Image&& o) noexcept : surface_(o.surface_) { o.surface_ = nullptr; }
    Image& operator=(Image&& o) noexcept;
    Image(const Image&) = delete;
    Image& operator=(const Image&) = delete;
    ~Image();

    cairo_surface_t* surface() const { return surface_; }
    int pixelWidth() const;
    int pixelHeight() const;
    bool valid() const { return surface_ != nullptr; }
    // PNG at its pixel size; false with a message in *error on failure.
    bool writePng(const std::string& path, std::string* error = nullptr) const;

private:
    cairo_surface_t* surface_ = nullptr;
};

class Canvas {
public:
    // Size in points; the pixel size is rounded up to whole pixels.
    Canvas(double widthPt, double heightPt);
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;
    ~Canvas();

    cairo_t* cr() const { return cr_; }
    double width() const { return w_; }
    double height() const { return h_; }
    // Finishes drawing and hands the surface over; the canvas is spent.
    Image take();

private:
    double w_, h_;
    cairo_surface_t* surface_ = nullptr;
    cairo_t* cr_ = nullptr;
};

// Flattens the picture to one colour, keeping its alpha (used for checks
// and silhouettes).
Image tinted(const Image& src, const Color& c);

} // namespace artgen
