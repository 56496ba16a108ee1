#pragma once
// The backend interface. The core walks the running scene in draw order and
// issues one call per visible thing to the installed Renderer; a backend
// turns these into pixels (engine/backend/sdl) or into nothing
// (NullRenderer, engine/backend/null), but every backend must report the real
// pixel size of each texture it loads, since layout and hit tests depend on it.
//
// Coordinates. Every draw command carries a rectangle in the node's own space
// (points, origin bottom-left of the node's content) and the node-to-world
// transform. World space is the design area: points, origin bottom-left,
// 320 × 568 for the game. The backend maps world points to its target:
//   - the window: through Director::getViewport() (show-all letterboxing);
//   - a capture target (beginCapture): 1 point = content scale pixels, world
//     (0, 0) at the bottom-left pixel of the image.
// Colours are not premultiplied; alpha 255 is opaque. Blending is ordinary
// "source over".
#include <cstdint>
#include <memory>
#include <functional>
#include <string>
#include <vector>

#include "engine/FontMetrics.h"
#include "engine/Types.h"

namespace engine {

class Texture;

struct TextureInfo {
    int widthPx = 0;
    int heightPx = 0;
    std::uint64_t handle = 0;  // backend's own id, given back in draw commands
};

// A textured quad: the source rectangle of a texture drawn into dest.
struct QuadDraw {
    const Texture* texture = nullptr;
    // Source in texture pixels, origin top-left of the image. Its size is the
    // size of the picture as shown. When rotated, the picture is stored in the
    // atlas turned 90° clockwise and occupies source.size.height wide ×
    // source.size.width high pixels starting at source.origin.
    Rect source;
    bool rotated = false;
    // Mirror the picture inside dest (left-right, top-bottom).
    bool flipX = false;
    bool flipY = false;
    Rect dest;                    // node space, points
    AffineTransform transform;    // node space → world points
    Color4B color;                // multiply tint (rgb) and opacity (a)
};

// A solid rectangle (colour layers).
struct RectDraw {
    Rect dest;
    AffineTransform transform;
    Color4B color;
};

// Text already laid out by the installed FontMetrics. Line i has its top at
// box.getMaxY() − i × layout.lineHeight (minus the vertical alignment offset
// below) and is placed horizontally inside box by the alignment:
// Left → box.minX, Center → box.midX − width/2, Right → box.maxX − width.
// vOffset moves all lines down from the top of box (vertical alignment).
struct TextDraw {
    const TextLayout* layout = nullptr;
    std::string fontName;
    float fontSize = 12;
    Rect box;                     // node space, points
    TextHAlignment hAlign = TextHAlignment::Left;
    float vOffset = 0;
    AffineTransform transform;
    Color4B color;
};

// A nine-slice picture (edit box background): the source is cut by the cap
// insets (pixels from each edge of the source) into 3 × 3 parts; corners keep
// their size (in points = pixels ÷ content scale), edges and centre stretch to
// fill dest.
struct NineSliceDraw {
    const Texture* texture = nullptr;
    Rect source;
    bool rotated = false;
    float insetLeft = 0, insetRight = 0, insetTop = 0, insetBottom = 0;  // pixels
    Rect dest;
    AffineTransform transform;
    Color4B color;
};

class Renderer {
public:
    virtual ~Renderer() = default;

    // Loads an image file (PNG at least). Returns false when the file cannot
    // be read; then nothing is kept.
    virtual bool loadTexture(const std::string& fullPath, TextureInfo& out) = 0;
    // Loads several pictures at once; a backend may read them on several
    // threads. One entry per path, in order; handle 0 where a picture could
    // not be read. The default loads them one after another.
    virtual std::vector<TextureInfo> loadTextures(const std::vector<std::string>& fullPaths) {
        std::vector<TextureInfo> out(fullPaths.size());
        for (std::size_t i = 0; i < fullPaths.size(); ++i)
            if (!loadTexture(fullPaths[i], out[i])) out[i] = TextureInfo{};
        return out;
    }
    virtual void unloadTexture(std::uint64_t handle) = 0;

    // One frame of the window. clear is the colour outside and behind the
    // scene (black).
    virtual void beginFrame(Color4B clear) = 0;
    virtual void endFrame() = 0;

    virtual void drawQuad(const QuadDraw& q) = 0;
    virtual void drawRect(const RectDraw& r) = 0;
    virtual void drawText(const TextDraw& t) = 0;
    virtual void drawNineSlice(const NineSliceDraw& n) = 0;

    // Offscreen target: the draw calls between beginCapture and endCapture go
    // into a widthPx × heightPx image cleared to clear (and not to the window);
    // endCapture writes it as a PNG file and returns whether that worked.
    // Captures do not nest.
    virtual bool beginCapture(int widthPx, int heightPx, Color4B clear) = 0;
    virtual bool endCapture(const std::string& pngPath) = 0;
    // The same, with the PNG encoded off the frame where the backend can:
    // done(ok) runs on the main thread once the file is written (or failed).
    // Returns false when the capture could not even be taken (done is then
    // not called). The default encodes at once.
    virtual bool endCaptureAsync(const std::string& pngPath, std::function<void(bool ok)> done) {
        const bool ok = endCapture(pngPath);
        if (done) done(ok);
        return true;
    }

    // Called when the engine wants text typed into an edit box (true) or no
    // longer (false). Headless backends ignore it; tests type with
    // Director::injectText.
    virtual void setTextInputActive(bool /*active*/) {}
};

// Draws nothing. Textures keep their real sizes (read from the PNG header);
// captures write a PNG of the right size filled with the clear colour.
// Counts what it was asked to draw, for tests and benchmarks.
class NullRenderer : public Renderer {
public:
    struct Counts {
        std::size_t frames = 0, quads = 0, rects = 0, texts = 0, nineSlices = 0, captures = 0;
    };

    bool loadTexture(const std::string& fullPath, TextureInfo& out) override;
    void unloadTexture(std::uint64_t handle) override;
    void beginFrame(Color4B clear) override;
    void endFrame() override;
    void drawQuad(const QuadDraw& q) override;
    void drawRect(const RectDraw& r) override;
    void drawText(const TextDraw& t) override;
    void drawNineSlice(const NineSliceDraw& n) override;
    bool beginCapture(int widthPx, int heightPx, Color4B clear) override;
    bool endCapture(const std::string& pngPath) override;

    const Counts& counts() const { return counts_; }
    void resetCounts() { counts_ = {}; }

private:
    Counts counts_;
    std::uint64_t nextHandle_ = 1;
    int captureW_ = 0, captureH_ = 0;
    Color4B captureClear_;
    bool capturing_ = false;
};

// Reads width and height from a PNG file's IHDR chunk; false when the file is
// not a PNG.
bool readPngSize(const std::string& path, int& width, int& height);
// Writes a PNG of the given RGBA pixels (rows top to bottom), uncompressed.
bool writePngRgba(const std::string& path, int width, int height, const std::uint8_t* rgba);

} // namespace engine
