#pragma once
// Drawing for the SDL backend, on a window's renderer or, headless, on a
// software renderer that paints into a surface (no display needed).
//
// Coordinates. Draw calls are given in the engine's world space: design
// points, origin at the bottom left, y up. Each call carries the affine
// transform from its node's local space to world space and a quad in local
// points. The renderer maps world space onto the output with show-all
// letterboxing of the design area (bars are black; nothing is drawn outside
// the design area), or onto an offscreen target.
//
// Textures are in pixels: at content scale 2 a picture of 2w × 2h pixels
// fills w × h points and is drawn one texel per pixel in a 640 × 1136 window.
//
// Fast paths. An unrotated, unflipped quad whose transform keeps axes goes
// through SDL_RenderCopyF (a plain or scaled blit in software); everything
// else (rotation, skew, flips, atlas frames stored rotated) is two textured
// triangles through SDL_RenderGeometry. Tint and opacity are colour and alpha
// modulation.
#include "engine/sdl/PngWriter.h"
#include "engine/sdl/TtfFonts.h"

#include <SDL.h>

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace engine::sdl {

struct Rgba {
    std::uint8_t r = 255, g = 255, b = 255, a = 255;
};

// x' = a·x + c·y + tx,  y' = b·x + d·y + ty
struct Affine {
    float a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;

    static Affine translation(float x, float y) { return {1, 0, 0, 1, x, y}; }
    static Affine scaling(float sx, float sy) { return {sx, 0, 0, sy, 0, 0}; }
    static Affine rotationDegrees(float clockwise); // clockwise on screen, like node rotation
    // this ∘ o: applies o first, then this.
    Affine operator*(const Affine& o) const {
        return {a * o.a + c * o.b, b * o.a + d * o.b, a * o.c + c * o.d,
                b * o.c + d * o.d, a * o.tx + c * o.ty + tx, b * o.tx + d * o.ty + ty};
    }
    void apply(float x, float y, float& ox, float& oy) const {
        ox = a * x + c * y + tx;
        oy = b * x + d * y + ty;
    }
};

struct RectF {
    float x = 0, y = 0, w = 0, h = 0;
};

class Canvas;
class SdlSystem;

// A picture on the GPU (or in the software renderer's memory).
class CanvasTexture {
public:
    ~CanvasTexture();
    CanvasTexture(const CanvasTexture&) = delete;
    CanvasTexture& operator=(const CanvasTexture&) = delete;
    int width() const { return w_; }  // pixels
    int height() const { return h_; }
    SDL_Texture* handle() const { return tex_; }
    // Every pixel fully opaque: may be copied without blending.
    bool opaque() const { return opaque_; }

private:
    friend class Canvas;
    CanvasTexture(SDL_Texture* t, int w, int h, std::weak_ptr<bool> alive) : tex_(t), w_(w), h_(h), alive_(std::move(alive)) {}
    SDL_Texture* tex_;
    int w_, h_;
    bool opaque_ = false;
    // Software drawing only: a view of the texture's own pixels, and upright
    // copies of mirrored or stored-rotated regions, so that those draw as
    // plain blits.
    SDL_Surface* pixels_ = nullptr;
    std::map<std::array<int, 7>, std::shared_ptr<CanvasTexture>> prepared_;
    struct CachedTurn {
        std::shared_ptr<CanvasTexture> tex;
        float offsetX = 0, offsetY = 0; // top-left of the picture from the transform's origin, pixels
    };
    std::map<std::array<int, 12>, CachedTurn> turned_;
    std::size_t turnedPixels_ = 0;
    std::map<std::array<int, 4>, SDL_Rect> content_; // non-transparent part of a region
    SDL_BlendMode mode_ = SDL_BLENDMODE_BLEND;
    std::weak_ptr<bool> alive_; // the renderer frees its textures itself when it goes first
};
using TexturePtr = std::shared_ptr<CanvasTexture>;

// A textured quad: a sprite, an atlas frame, an image.
struct SpriteDraw {
    const CanvasTexture* texture = nullptr;
    // Region of the texture in pixels (y down). For a frame stored rotated,
    // x/y is the top-left of the stored region and w/h the frame's upright
    // size (the region occupies h × w pixels), as in the atlas files.
    RectF source;
    bool rotated = false; // stored turned 90° clockwise
    RectF quad;           // where the picture lies in local points (y up)
    bool flipX = false, flipY = false;
    Affine transform;     // local → world
    Rgba color;           // tint and opacity
};

struct SolidDraw {
    RectF quad;
    Affine transform;
    Rgba color;
};

// One line of text, rendered by the font library and cached as a texture.
// Its top-left lies at (x, top) in local points.
struct TextLineDraw {
    std::string font = "Helvetica";
    float size = 12;
    std::string text;
    float x = 0, top = 0;
    Affine transform;
    Rgba color;
};

// A stretchable picture: corners keep their size, edges stretch one way,
// the centre both ways.
struct SliceDraw {
    const CanvasTexture* texture = nullptr;
    RectF source;                                  // pixels, upright size
    bool rotated = false;                          // stored turned 90° clockwise
    float insetLeft = 0, insetTop = 0, insetRight = 0, insetBottom = 0; // pixels of the source
    RectF quad;                                    // local points
    Affine transform;
    Rgba color;
};

// Show-all placement of the design area on an output.
struct Viewport {
    float scale = 1;          // pixels per design point
    float offsetX = 0, offsetY = 0; // pixels from the output's top-left
    int outputW = 0, outputH = 0;

    static Viewport showAll(int outputW, int outputH, float designW, float designH);
    // Output pixel (y down) → design point (y up).
    void toDesign(float px, float py, float& x, float& y, float designH) const;
};

// An offscreen picture of a world area, for captures and the camera.
class RenderTarget {
public:
    ~RenderTarget() = default;
    const RectF& area() const { return area_; }     // world points it covers
    int pixelWidth() const { return tex_->width(); }
    int pixelHeight() const { return tex_->height(); }
    // The picture as a texture that can itself be drawn.
    const TexturePtr& texture() const { return tex_; }

private:
    friend class Canvas;
    RenderTarget(TexturePtr t, RectF area) : tex_(std::move(t)), area_(area) {}
    TexturePtr tex_;
    RectF area_;
};

class Canvas {
public:
    struct Stats {
        int drawCalls = 0;     // quads, rects and texts issued this frame
        int geometryCalls = 0; // of which went through triangles
        int turnedCalls = 0;   // of which were rotated blits (software)
        std::size_t cachedTexts = 0;
    };

    // On a window's renderer (accelerated with vsync when available, else
    // software). Takes the window: it is destroyed with the canvas. Null on
    // failure (the window is then destroyed too).
    static std::unique_ptr<Canvas> forWindow(SDL_Window* window, bool vsync = true);
    // Headless: a software renderer painting into a surface of w × h pixels.
    static std::unique_ptr<Canvas> headless(int widthPx, int heightPx);
    ~Canvas();
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;

    void setDesignSize(float w, float h);
    float designWidth() const { return designW_; }
    float designHeight() const { return designH_; }
    // Pixels per point of the pictures and texts (2).
    void setContentScale(float s);
    float contentScale() const { return contentScale_; }
    // Placement on the current output (recomputed when the window resizes).
    Viewport viewport() const;
    bool isSoftware() const { return software_; }
    bool hasWindow() const { return window_ != nullptr; }
    SDL_Renderer* sdl() const { return ren_; }
    SDL_Surface* surface() const { return surface_; } // headless only
    FontLibrary& fonts() { return *fonts_; }
    const std::shared_ptr<FontLibrary>& sharedFonts() const { return fonts_; }
    // Shares a font library (e.g. with the font metrics the layout uses).
    void setFonts(std::shared_ptr<FontLibrary> fonts);

    // One frame: clears to black, fills the design area with `clear`, and
    // confines drawing to the design area.
    void beginFrame(Rgba clear = {0, 0, 0, 255});
    // Part of a frame over the one on show: fills `region` (output pixels,
    // within the design area) with `clear` and confines drawing to it, so
    // that the draw calls that follow give its pixels exactly as a whole
    // frame would (exactly: see Reach). Several regions may follow one
    // another before endFrame.
    void beginRegion(const SDL_Rect& region, Rgba clear);

    // Where a draw call reaches on the output, found without drawing
    // (between beginMeasure and endMeasure, draw calls only measure).
    struct Reach {
        SDL_Rect box{0, 0, 0, 0}; // output pixels; empty when nothing shows
        // Its pixels come out the same whatever the clip: plain copies and
        // fills do, scaled copies and triangles may sample differently when
        // clipped, so they must be drawn whole.
        bool exact = true;
    };
    void beginMeasure();
    Reach endMeasure();
    void draw(const SpriteDraw& s);
    void draw(const SolidDraw& r);
    void draw(const TextLineDraw& t);
    void draw(const SliceDraw& n);
    // Drawing clipped to a world rectangle (nested clips intersect).
    void pushClip(const RectF& world);
    void popClip();
    // Shows the frame on a window; ages the text cache. With `changed`, only
    // those rectangles of a software window are sent to the display (the
    // rest is as it was).
    void endFrame(const std::vector<SDL_Rect>* changed = nullptr);
    const Stats& stats() const { return stats_; }

    // The current output as a new RGBA surface (caller frees); null on failure.
    SDL_Surface* readPixels();
    // The current output written as a PNG file (PngWriter.h), read straight
    // into the encoder's memory; false (the old file untouched) on failure.
    bool savePng(const std::string& path, PngCompression compression);

    // Pictures. Loaded files are cached by path until removed. PNGs are
    // decoded straight into the texture's pixels (software) or through one
    // buffer (GPU).
    TexturePtr loadTexture(const std::string& path, bool cache = true);
    // Several pictures at once, decoded on a few threads (not cached); null
    // where one cannot be read.
    std::vector<TexturePtr> loadTextures(const std::vector<std::string>& paths);
    TexturePtr textureFromSurface(SDL_Surface* surface);
    void removeTexture(const std::string& path);
    void removeAllTextures();
    std::size_t cachedTextures() const { return textures_.size(); }

    // Offscreen: a target covering a world area at the content scale.
    std::unique_ptr<RenderTarget> createTarget(const RectF& worldArea);
    // Draw calls between begin and end go into the target (cleared first).
    void beginTarget(RenderTarget& target, Rgba clear = {0, 0, 0, 0});
    void endTarget();
    // The target's picture as a new RGBA surface (caller frees).
    SDL_Surface* readTarget(RenderTarget& target);

private:
    Canvas(std::unique_ptr<SdlSystem> system, SDL_Renderer* r, SDL_Surface* surface, SDL_Window* window,
           bool software);
    void applyView();
    Affine worldToPixels() const;
    void drawTextured(const CanvasTexture* tex, const RectF& src, bool rotated, const RectF& quad, bool flipX,
                      bool flipY, const Affine& transform, Rgba color);
    void drawSolid(const RectF& quad, const Affine& transform, Rgba color);
    void setBlend(const CanvasTexture& tex, SDL_BlendMode mode);
    bool trimToContent(const CanvasTexture& tex, SDL_Rect& src, SDL_FRect& dst);
    bool drawTurned(const CanvasTexture& tex, const RectF& src, const RectF& quad, const Affine& m, Rgba color);
    const CanvasTexture* prepared(const CanvasTexture& tex, const RectF& src, bool rotated, bool flipX, bool flipY);
    TexturePtr makeTexture(SDL_Surface* surface);
    TexturePtr wrapTexture(SDL_Texture* t, int w, int h, bool opaque, SDL_Surface* view);
    void submitQuad(SDL_Texture* tex, const SDL_Vertex (&v)[4], bool quarterTurned);
    void setClip();
    // The size of the current output (the target's or the window's), pixels.
    bool outputSize(int& w, int& h) const;
    // Copies the current output as RGBA32 rows, pitch bytes apart.
    bool readPixelsInto(void* rgba, int pitch);
    void reach(const SDL_FRect& box, bool exact);

    std::unique_ptr<SdlSystem> system_; // first in, last out: SDL stays up while the canvas lives
    SDL_Renderer* ren_;
    SDL_Surface* surface_; // owned, headless only
    SDL_Window* window_;   // owned by window canvases: it must outlive the SDL renderer
    bool software_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
    float designW_ = 320, designH_ = 568, contentScale_ = 2;
    std::shared_ptr<FontLibrary> fonts_;

    // Current view: world → output pixels, and the clip stack in pixels.
    Affine view_;
    SDL_Rect baseClip_{0, 0, 0, 0};
    std::vector<SDL_Rect> clips_;
    RenderTarget* target_ = nullptr;

    std::map<std::string, TexturePtr> textures_;
    struct CachedText {
        TexturePtr tex;
        std::uint64_t lastUsed = 0;
    };
    std::unordered_map<std::string, CachedText> texts_;
    std::uint64_t frame_ = 0;
    Stats stats_;
    bool inFrame_ = false; // begun and not yet ended
    bool measuring_ = false;
    Reach measured_;
    Stats statsBeforeMeasure_;
};

} // namespace engine::sdl
