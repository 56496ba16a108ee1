#pragma once
// The engine's backend interface (engine::Renderer) on an SDL canvas, and the
// TrueType font metrics (engine::FontMetrics) that go with it.
//
// Install both before loading any texture:
//   auto canvas = window->sharedCanvas();            // or Canvas::headless(640, 1136)
//   auto metrics = std::make_shared<TtfFontMetrics>(canvas->sharedFonts());
//   director->setRenderer(std::make_unique<SdlRenderer>(canvas));
//   director->setFontMetrics(metrics);
// (installSdlBackend in SdlApp.h does exactly this.)
#include "engine/FontMetrics.h"
#include "engine/Renderer.h"
#include "engine/sdl/Canvas.h"
#include "engine/sdl/ChangedRegion.h"
#include "engine/sdl/PngWriter.h"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <variant>
#include <vector>

namespace engine::sdl {

// Real font metrics: the same faces, sizes and line breaking the canvas draws
// with, so that a headless run lays out labels exactly as the window does.
// Lines break at '\n' and, with a wrap width, between Latin words or between
// any two CJK characters, keeping closing punctuation off the start of a line.
class TtfFontMetrics : public engine::FontMetrics {
public:
    explicit TtfFontMetrics(float contentScale = 2.0f);
    explicit TtfFontMetrics(std::shared_ptr<FontLibrary> fonts);
    TextLayout layout(const std::string& text, const std::string& fontName, float fontSize,
                      float wrapWidth) const override;
    const std::shared_ptr<FontLibrary>& fonts() const { return fonts_; }

private:
    std::shared_ptr<FontLibrary> fonts_;
};

class SdlRenderer : public engine::Renderer {
public:
    explicit SdlRenderer(std::shared_ptr<Canvas> canvas);
    ~SdlRenderer() override;

    bool loadTexture(const std::string& fullPath, TextureInfo& out) override;
    // Decoded on a few threads, straight into the textures.
    std::vector<TextureInfo> loadTextures(const std::vector<std::string>& fullPaths) override;
    void unloadTexture(std::uint64_t handle) override;
    void beginFrame(Color4B clear) override;
    void endFrame() override;
    void drawQuad(const engine::QuadDraw& q) override;
    void drawRect(const engine::RectDraw& r) override;
    void drawText(const engine::TextDraw& t) override;
    void drawNineSlice(const engine::NineSliceDraw& n) override;
    bool beginCapture(int widthPx, int heightPx, Color4B clear) override;
    // Encodes and writes the PNG before it returns.
    bool endCapture(const std::string& pngPath) override;
    void setTextInputActive(bool active) override;

    // Ends a capture without blocking the frame: the picture is copied now,
    // encoded on the worker thread, and done(ok) runs on the main thread
    // (through the poster, else at pngWriter().poll()). False when the capture could not
    // even be read (then done is not called).
    bool endCaptureAsync(const std::string& pngPath, std::function<void(bool ok)> done) override;
    // Ends a capture and hands over its pixels (RGBA, caller frees).
    SDL_Surface* endCaptureToSurface();

    // Writes the next drawn frame (window or headless) as PNG when it is
    // complete, before it is shown (fast compression); done(ok) is called
    // right then.
    void captureNextFrame(const std::string& pngPath, std::function<void(bool ok)> done = {});

    Canvas& canvas() { return *canvas_; }
    const std::shared_ptr<Canvas>& sharedCanvas() const { return canvas_; }
    AsyncPngWriter& pngWriter();
    // How completions reach the main thread (installSdlBackend passes
    // Director::runOnMainThread). Set before the first asynchronous capture.
    void setMainThreadPoster(AsyncPngWriter::Poster poster) { poster_ = std::move(poster); }
    // Called on setTextInputActive (the window starts or stops text input).
    void setTextInputHandler(std::function<void(bool)> handler) { textInput_ = std::move(handler); }
    std::size_t loadedTextures() const { return textures_.size(); }
    // On a window a frame is drawn only when its draw commands differ from
    // those of the frame on show (the window keeps its picture), so an idle
    // screen costs no rendering. The next frame is drawn in any case after
    // this call (the window was exposed or resized).
    void redrawNextFrame() { redraw_ = true; }
    // Window frames drawn and left out since the renderer started; of those
    // drawn, how many were drawn only where they differ from the frame on
    // show.
    std::uint64_t framesDrawn() const { return framesDrawn_; }
    std::uint64_t framesKept() const { return framesKept_; }
    std::uint64_t framesDrawnInPart() const { return framesInPart_; }
    // In software a window frame is drawn again only where its commands
    // differ from those on show (on by default; off draws every changed
    // frame whole, to compare).
    void setPartialRedraw(bool on) { partialRedraw_ = on; }

private:
    void paint(const engine::QuadDraw& q);
    void paint(const engine::RectDraw& r);
    void paint(const engine::TextDraw& t);
    void paint(const engine::NineSliceDraw& n);
    bool deferring() const { return frameOpen_ && !capture_ && canvas_->hasWindow(); }
    // Starts the key of the next deferred command.
    void nextCommand() { frameStarts_.push_back(frameKey_.size()); }
    // Where the frame being built differs from the one on show, or false
    // when it must be drawn whole.
    bool findChangedRegion(ChangedRegion& region) const;

    std::shared_ptr<Canvas> canvas_;
    std::map<std::uint64_t, TexturePtr> textures_;
    std::uint64_t nextHandle_ = 1;
    std::unique_ptr<RenderTarget> capture_;
    std::unique_ptr<AsyncPngWriter> writer_;
    std::function<void(bool)> textInput_;
    AsyncPngWriter::Poster poster_;
    std::string framePath_;
    std::function<void(bool)> frameDone_;
    // The window frame being built: its commands and what tells it apart.
    bool frameOpen_ = false;
    Color4B clear_;
    // Pointers in the commands (textures, text layouts) stay valid until the
    // frame ends, when they are drawn.
    std::vector<std::variant<engine::QuadDraw, engine::RectDraw, engine::TextDraw, engine::NineSliceDraw>> pending_;
    // Each command's key is frameKey_ from its start to the next one's (the
    // clear colour comes first); its reach is where it draws.
    std::string frameKey_, shownKey_;
    std::vector<std::size_t> frameStarts_, shownStarts_;
    std::vector<Canvas::Reach> frameReach_, shownReach_;
    int shownW_ = 0, shownH_ = 0;
    bool redraw_ = true;
    bool partialRedraw_ = true;
    std::uint64_t framesDrawn_ = 0, framesKept_ = 0, framesInPart_ = 0;
};

} // namespace engine::sdl
