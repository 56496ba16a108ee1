/*
 * Draws the engine's pictures, solid quads, text lines and nine-slices through an SDL renderer, on
 * a window or on a software surface without a display. Drawing happens between beginFrame (or
 * beginRegion) and endFrame: view_ turns y-up design points into y-down pixels, the clip stack
 * limits where they land, and stats_ counts the calls. Between beginMeasure and endMeasure the
 * same draw calls take the same paths but record the box they would touch instead of painting.
 * With a GPU, turned or mirrored pictures go out as triangles; in software they are first sought
 * as upright or turned copies, cached on the source texture, that can be blitted. Render targets
 * borrow the same view and clip state, so beginTarget replaces it and endTarget computes it again
 * for the main output. Renderer calls stay on the calling thread; loading pictures hands just file
 * reading and decoding to helper threads.
 */
#include "engine/sdl/Canvas.h"

#include "engine/Log.h"
#include "engine/sdl/PngReader.h"
#include "engine/sdl/SdlSystem.h"

#include <SDL_image.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <thread>

namespace engine::sdl {

// The angle is negated because local space has y up, where a positive mathematical angle turns
// counter-clockwise. For 90 the matrix is {0, -1, 1, 0}, so the point (1, 0) goes to (0, -1): from
// right to down, a clockwise quarter turn.
Affine Affine::rotationDegrees(float clockwise) {
    const float r = -clockwise * static_cast<float>(M_PI) / 180.0f;
    const float c = std::cos(r), s = std::sin(r);
    return {c, s, -s, c, 0, 0};
}

// Order matters: pixels_ is a surface laid over memory that belongs to tex_, so it is freed before
// the texture. Destroying the renderer already destroys its textures, so once the canvas has
// dropped alive_ the SDL texture is left alone here.
CanvasTexture::~CanvasTexture() {
    prepared_.clear();
    content_.clear();
    turned_.clear();
    if (pixels_ != nullptr) SDL_FreeSurface(pixels_);
    if (tex_ != nullptr && !alive_.expired()) SDL_DestroyTexture(tex_);
}

// Takes the smaller of the two scales so the whole design fits, and centres it. An 800×1136 output
// with a 320×568 design gives min(2.5, 2) = 2 and offsets (80, 0), leaving an 80 pixel bar on each
// side. A size of zero or less returns the default placement and avoids the division.
Viewport Viewport::showAll(int outputW, int outputH, float designW, float designH) {
    Viewport v;
    v.outputW = outputW;
    v.outputH = outputH;
    if (outputW <= 0 || outputH <= 0 || designW <= 0 || designH <= 0) return v;
    v.scale = std::min(static_cast<float>(outputW) / designW, static_cast<float>(outputH) / designH);
    v.offsetX = (static_cast<float>(outputW) - designW * v.scale) / 2.0f;
    v.offsetY = (static_cast<float>(outputH) - designH * v.scale) / 2.0f;
    return v;
}

// Undoes the placement of showAll and turns y upwards. With scale 2, offsets (80, 0) and a design
// height of 568, pixel (80, 1136) becomes (0, 0), the bottom left corner. Pixels in the bars give
// points outside the design.
void Viewport::toDesign(float px, float py, float& x, float& y, float designH) const {
    x = (px - offsetX) / scale;
    y = designH - (py - offsetY) / scale;
}

namespace {

// An OpenGL driver that rasterises on the CPU (Mesa's llvmpipe or softpipe)
// spends many times what the software renderer does on a frame: that one
// blits only the visible part of each picture, on one thread.
bool rasterisesOnCpu(SDL_Renderer* r) {
    // The prefix also matches the OpenGL ES drivers, whose names start the same way. Asking for
    // the GL renderer string needs a current context, so r must have just been created on this
    // thread; with no answer the driver counts as a real GPU.
    SDL_RendererInfo info;
    if (SDL_GetRendererInfo(r, &info) != 0 || std::strncmp(info.name, "opengl", 6) != 0) return false;
    using GetString = const unsigned char* (*)(unsigned);
    auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
    constexpr unsigned kGlRenderer = 0x1F01;
    const auto* name = getString ? reinterpret_cast<const char*>(getString(kGlRenderer)) : nullptr;
    return name && (std::strstr(name, "llvmpipe") || std::strstr(name, "softpipe") ||
                    std::strstr(name, "Software Rasterizer"));
}

// Whether the system has a GPU to render on: a render node under /dev/dri
// (every Linux GPU driver offers one). Without it OpenGL can only rasterise
// on the CPU, and is not even started.
bool hasRenderNode() {
    // With the error code a missing /dev/dri gives an empty iteration instead of an exception, and
    // the result is then false.
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator("/dev/dri", ec))
        if (entry.path().filename().string().rfind("renderD", 0) == 0) return true;
    return false;
}

} // namespace

// Takes ownership of the window: the canvas destroys it, and so does the failure path here, so the
// caller must not use it after a null result. The accelerated renderer is tried first, then the
// software one on the same window. A null window returns null with nothing started.
std::unique_ptr<Canvas> Canvas::forWindow(SDL_Window* window, bool vsync) {
    if (window == nullptr) return nullptr;
    auto system = std::make_unique<SdlSystem>(SdlSystem::Video | SdlSystem::Text | SdlSystem::Images);
    // Textures created later take their scaling quality from this hint, so it is set before the
    // renderer exists.
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
    Uint32 flags = SDL_RENDERER_ACCELERATED | SDL_RENDERER_TARGETTEXTURE;
    if (vsync) flags |= SDL_RENDERER_PRESENTVSYNC;
    // SDL also fills this hint from the environment. A driver picked that way is respected: it is
    // tried even without a render node and is kept even if it draws on the CPU.
    const bool driverChosen = SDL_GetHint(SDL_HINT_RENDER_DRIVER) != nullptr;
    SDL_Renderer* r = nullptr;
    if (driverChosen || hasRenderNode()) {
        // Should the driver turn out to be llvmpipe, which is given up
        // below, its rasteriser threads would stay behind and wake for
        // nothing: it starts none (other drivers do not read this).
        if (!driverChosen) setenv("LP_NUM_THREADS", "0", 0);
        r = SDL_CreateRenderer(window, -1, flags);
        if (r == nullptr) {
            QB_LOGW("no accelerated renderer (%s); drawing in software", SDL_GetError());
        } else if (!driverChosen && rasterisesOnCpu(r)) {
            QB_LOGD("the OpenGL driver draws on the CPU; drawing in software");
            SDL_DestroyRenderer(r);
            r = nullptr;
        }
    } else {
        QB_LOGD("no GPU; drawing in software");
    }
    bool software = false;
    if (r == nullptr) {
        // The window's own framebuffer, not one shown through OpenGL (which
        // SDL would otherwise start to find out whether it could).
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
        r = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE | SDL_RENDERER_TARGETTEXTURE);
        software = true;
    }
    if (r == nullptr) {
        QB_LOGE("cannot create a renderer: %s", SDL_GetError());
        SDL_DestroyWindow(window);
        return nullptr;
    }
    SDL_RendererInfo info;
    // Asked of the renderer itself, since a driver chosen by the hint may be the software one
    // although it came from the first attempt. software_ decides which drawing paths and texture
    // kinds are used, so it has to match the real renderer.
    if (SDL_GetRendererInfo(r, &info) == 0) software = (info.flags & SDL_RENDERER_SOFTWARE) != 0;
    return std::unique_ptr<Canvas>(new Canvas(std::move(system), r, nullptr, window, software));
}

// The renderer draws straight into s, which the canvas keeps and frees after the renderer. Video
// is not requested, so no display is needed. Returns null for an empty size or when SDL fails.
std::unique_ptr<Canvas> Canvas::headless(int widthPx, int heightPx) {
    if (widthPx <= 0 || heightPx <= 0) return nullptr;
    auto system = std::make_unique<SdlSystem>(SdlSystem::Text | SdlSystem::Images);
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, widthPx, heightPx, 32, SDL_PIXELFORMAT_ARGB8888);
    if (s == nullptr) return nullptr;
    SDL_Renderer* r = SDL_CreateSoftwareRenderer(s);
    if (r == nullptr) {
        QB_LOGE("cannot create a software renderer: %s", SDL_GetError());
        SDL_FreeSurface(s);
        return nullptr;
    }
    return std::unique_ptr<Canvas>(new Canvas(std::move(system), r, s, nullptr, true));
}

Canvas::Canvas(std::unique_ptr<SdlSystem> system, SDL_Renderer* r, SDL_Surface* surface, SDL_Window* window,
               bool software)
    : system_(std::move(system)), ren_(r), surface_(surface), window_(window), software_(software),
      fonts_(std::make_shared<FontLibrary>(contentScale_)) {
    // Gives view_ and baseClip_ real values before the first frame, so that clips and measuring do
    // not depend on beginFrame having run.
    applyView();
}

// The cached texts and pictures go first, while alive_ still stands, so those nobody else holds
// destroy their SDL textures normally. The surface and the window go after the renderer that draws
// on them, and system_, being a member, is released after this body, with SDL still running until
// then.
Canvas::~Canvas() {
    texts_.clear();
    textures_.clear();
    fonts_.reset(); // closes its fonts while SDL_ttf still runs (unless shared)
    alive_.reset(); // textures still held elsewhere must not free into a dead renderer
    SDL_DestroyRenderer(ren_);
    if (surface_ != nullptr) SDL_FreeSurface(surface_);
    if (window_ != nullptr) SDL_DestroyWindow(window_);
}

// Sizes of zero or less keep the earlier design size, but the view is computed again either way,
// which also picks up a changed output size.
void Canvas::setDesignSize(float w, float h) {
    if (w > 0 && h > 0) {
        designW_ = w;
        designH_ = h;
    }
    applyView();
}

// Cached text lines were rasterised at the old density, so they are dropped. The font library is
// replaced unless it already has the new density; others sharing the old one keep it. view_ needs
// no update, as it depends on the output and design sizes, not on this scale.
void Canvas::setContentScale(float s) {
    if (s <= 0 || s == contentScale_) return;
    contentScale_ = s;
    if (fonts_->pixelsPerPoint() != s) fonts_ = std::make_shared<FontLibrary>(s);
    texts_.clear();
}

// Text lines are sized by dividing their pixels by contentScale_, so a library with another
// pixelsPerPoint draws text larger or smaller than asked: at 4 pixels per point and content scale
// 2, twice the size. A null library is ignored.
void Canvas::setFonts(std::shared_ptr<FontLibrary> fonts) {
    if (!fonts) return;
    fonts_ = std::move(fonts);
    texts_.clear();
}

// SDL reports the size of the current render target here when one is set, so the answer describes
// the main output just while none is.
Viewport Canvas::viewport() const {
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(ren_, &w, &h);
    return Viewport::showAll(w, h, designW_, designH_);
}

void Canvas::applyView() {
    const Viewport vp = viewport();
    // Scales and flips y: on a 640×1136 output with a 320×568 design this is {2, 0, 0, -2, 0,
    // 1136}, so design point (0, 0) lands on pixel row 1136 and (0, 568) on row 0.
    view_ = {vp.scale, 0, 0, -vp.scale, vp.offsetX, vp.offsetY + designH_ * vp.scale};
    // The edges are rounded, not the width, so the clip ends on the pixels nearest to the true
    // edges even when the offset has a fraction.
    const int x0 = static_cast<int>(std::lround(vp.offsetX));
    const int y0 = static_cast<int>(std::lround(vp.offsetY));
    const int x1 = static_cast<int>(std::lround(vp.offsetX + designW_ * vp.scale));
    const int y1 = static_cast<int>(std::lround(vp.offsetY + designH_ * vp.scale));
    baseClip_ = {x0, y0, x1 - x0, y1 - y0};
}

// The innermost pushed clip already lies within those below it, so it alone is enough; without one
// the design area (or the current region or target) limits drawing.
void Canvas::setClip() {
    const SDL_Rect& r = clips_.empty() ? baseClip_ : clips_.back();
    SDL_RenderSetClipRect(ren_, &r);
}

// Starts a whole frame. applyView also widens baseClip_ again after a beginRegion had narrowed it,
// and clips left over from the last frame are dropped.
void Canvas::beginFrame(Rgba clear) {
    if (target_ != nullptr) endTarget();
    clips_.clear();
    stats_ = {};
    inFrame_ = true;
    applyView();
    SDL_RenderSetClipRect(ren_, nullptr);
    const Viewport vp = viewport();
    if (baseClip_.x > 0 || baseClip_.y > 0 || baseClip_.w < vp.outputW || baseClip_.h < vp.outputH) {
        SDL_SetRenderDrawColor(ren_, 0, 0, 0, 255); // the bars
        SDL_RenderClear(ren_);
    }
    // Without blending the fill replaces the old pixels, alpha included; a clear colour that is
    // not opaque would otherwise mix with the previous frame.
    SDL_SetRenderDrawBlendMode(ren_, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(ren_, clear.r, clear.g, clear.b, clear.a);
    SDL_RenderFillRect(ren_, &baseClip_);
    setClip();
}

// Redraws one part of the picture and leaves the rest as it is, bars included. It may be called
// several times before endFrame; the statistics then add up over the regions. The caller repeats
// the draw commands for each region, and the narrowed baseClip_ cuts them to it.
void Canvas::beginRegion(const SDL_Rect& region, Rgba clear) {
    if (target_ != nullptr) endTarget();
    if (!inFrame_) stats_ = {}; // the first region of a frame
    inFrame_ = true;
    clips_.clear();
    applyView();
    SDL_Rect inside;
    // A region outside the design area becomes an empty clip at its corner. It must stay a
    // rectangle, since passing SDL a null clip would lift the limit altogether.
    if (!SDL_IntersectRect(&region, &baseClip_, &inside)) inside = {baseClip_.x, baseClip_.y, 0, 0};
    baseClip_ = inside; // until the next frame or region
    SDL_RenderSetClipRect(ren_, nullptr);
    SDL_SetRenderDrawBlendMode(ren_, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(ren_, clear.r, clear.g, clear.b, clear.a);
    SDL_RenderFillRect(ren_, &baseClip_);
    setClip();
}

// From here to endMeasure the draw calls report to reach() instead of painting. They still fill
// the caches (text lines, upright and turned copies), so the real drawing that follows finds them
// ready. The statistics are saved because those calls count as usual.
void Canvas::beginMeasure() {
    measuring_ = true;
    measured_ = {};
    statsBeforeMeasure_ = stats_;
}

// Puts back the counters, so measured commands are not counted twice once they are drawn.
Canvas::Reach Canvas::endMeasure() {
    measuring_ = false;
    stats_ = statsBeforeMeasure_;
    return measured_;
}

// Adds one draw to the measured box. The box is not cut to the current clip, so it can be larger
// than what is really painted, but not smaller.
void Canvas::reach(const SDL_FRect& box, bool exact) {
    // Rounded out, and a pixel more: the software renderer truncates the
    // corners it is given.
    const int x0 = static_cast<int>(std::floor(box.x)) - 1, y0 = static_cast<int>(std::floor(box.y)) - 1;
    // With x = 10.3 and width 5.2 the left edge becomes 10 - 1 = 9 and the right edge 16 + 1 = 17,
    // so r is 8 pixels wide.
    const int x1 = static_cast<int>(std::ceil(box.x + box.w)) + 1, y1 = static_cast<int>(std::ceil(box.y + box.h)) + 1;
    const SDL_Rect r{x0, y0, x1 - x0, y1 - y0};
    // A width of zero means nothing was measured yet; a union with that empty box would be
    // pointless, so the first box is taken as it is.
    if (measured_.box.w <= 0) measured_.box = r;
    else SDL_UnionRect(&measured_.box, &r, &measured_.box);
    // One inexact draw makes the whole result inexact, and later exact ones do not change that.
    measured_.exact = measured_.exact && exact;
}

// Shows the frame. With a list of changed rectangles a software window gets just those copied to
// the screen; an empty list shows nothing new. A GPU window is presented whole whatever the list
// says, and a headless canvas just finishes its pixels.
void Canvas::endFrame(const std::vector<SDL_Rect>* changed) {
    if (target_ != nullptr) endTarget();
    if (window_ != nullptr && changed != nullptr && software_) {
        // SDL queues drawing commands; without the flush the rectangles would be copied to the
        // screen before the drawing had reached the window's surface.
        SDL_RenderFlush(ren_);
        if (!changed->empty())
            SDL_UpdateWindowSurfaceRects(window_, changed->data(), static_cast<int>(changed->size()));
    } else if (window_ != nullptr) {
        SDL_RenderPresent(ren_);
    } else {
        SDL_RenderFlush(ren_);
    }
    ++frame_;
    inFrame_ = false;
    // Texts not drawn for two seconds are dropped; they come back on demand.
    for (auto it = texts_.begin(); it != texts_.end();) {
        // Counted in finished frames, not in time: a text last drawn while frame_ was 10 goes when
        // frame_ reaches 131.
        if (frame_ - it->second.lastUsed > 120) it = texts_.erase(it);
        else ++it;
    }
    stats_.cachedTexts = texts_.size();
}

// Remembers the mode on the texture to spare SDL the repeated call. Changing the blend mode of a
// texture already in use without going through here would leave mode_ stale, and a needed change
// could be skipped.
void Canvas::setBlend(const CanvasTexture& tex, SDL_BlendMode mode) {
    if (tex.mode_ == mode) return;
    const_cast<CanvasTexture&>(tex).mode_ = mode;
    SDL_SetTextureBlendMode(tex.tex_, mode);
}

// src is the region in the texture, with its width and height those of the upright picture even
// when it is stored rotated; quad is in local points, y up. In order of preference a draw becomes
// a blit from an upright copy, a blit of a cached turned picture, a plain scaled copy, or two
// triangles. The first two are for software; when they cannot serve, the draw falls through to the
// later ones.
void Canvas::drawTextured(const CanvasTexture* tex, const RectF& src, bool rotated, const RectF& quad, bool flipX,
                            bool flipY, const Affine& transform, Rgba color) {
    if (tex == nullptr || tex->tex_ == nullptr || quad.w == 0 || quad.h == 0 || color.a == 0) return;
    const Affine m = view_ * transform;
    constexpr float eps = 1e-5f;
    const bool axisAligned = std::fabs(m.b) < eps && std::fabs(m.c) < eps;
    if (software_ && quad.w > 0 && quad.h > 0) {
        // Software: mirrored or stored-rotated pictures are drawn from an
        // upright copy, as blits; turned quads as rotated blits. Triangles
        // are many times slower there.
        bool fx = flipX, fy = flipY;
        if (axisAligned) {
            // A flip and a mirroring transform cancel out: flipX under a negative m.a gives fx =
            // false. For y the test is m.d > 0, because view_ already flips y and an unmirrored
            // drawing therefore has a negative m.d.
            fx = fx != (m.a < 0);
            fy = fy != (m.d > 0);
        }
        if (rotated || fx || fy) {
            if (const CanvasTexture* up = prepared(*tex, src, rotated, fx, fy)) {
                // The copy carries the transform's mirroring: undo it about
                // the quad's centre.
                Affine unmirrored = transform;
                // Multiplying by x → 2 * quad.x + quad.w - x swaps the quad's sides without moving
                // it: with x = 10 and width 20, 10 becomes 30 and 30 becomes 10. The nested call
                // then sees an unmirrored transform and asks for no further copy.
                if (axisAligned && m.a < 0) unmirrored = unmirrored * Affine{-1, 0, 0, 1, 2 * quad.x + quad.w, 0};
                if (axisAligned && m.d > 0) unmirrored = unmirrored * Affine{1, 0, 0, -1, 0, 2 * quad.y + quad.h};
                drawTextured(up, {0, 0, static_cast<float>(up->w_), static_cast<float>(up->h_)}, false, quad, false,
                             false, unmirrored, color);
                return;
            }
        }
        // Flips are excluded here because drawTurned samples the region as stored. A flipped
        // picture that also turns arrives through the upright copy above, by the nested call.
        if (!axisAligned && !rotated && !flipX && !flipY && drawTurned(*tex, src, quad, m, color)) return;
    }
    ++stats_.drawCalls;
    // A plain copy is possible just for an upright, unmirrored placement. The quad's top left
    // corner is (x, y + h) in local space: under {2, 0, 0, -2, 0, 1136} the quad (10, 20, 50, 30)
    // starts at pixel (20, 1036) and is 100×60.
    if (!rotated && !flipX && !flipY && axisAligned && m.a > 0 && m.d < 0 && quad.w > 0 && quad.h > 0) {
        float x = 0, y = 0;
        m.apply(quad.x, quad.y + quad.h, x, y);
        SDL_FRect dst{x, y, m.a * quad.w, -m.d * quad.h};
        SDL_Rect s{static_cast<int>(std::lround(src.x)), static_cast<int>(std::lround(src.y)),
                   static_cast<int>(std::lround(src.w)), static_cast<int>(std::lround(src.h))};
        if (software_ && !trimToContent(*tex, s, dst)) return; // nothing visible
        if (measuring_) {
            // The software renderer copies without scaling when the sizes
            // match once truncated.
            reach(dst, static_cast<int>(dst.w) == s.w && static_cast<int>(dst.h) == s.h);
            return;
        }
        SDL_SetTextureColorMod(tex->tex_, color.r, color.g, color.b);
        SDL_SetTextureAlphaMod(tex->tex_, color.a);
        // An opaque picture at full alpha hides what lies below, so copying without blending gives
        // the same pixels for less work. The colour tint is applied in both modes.
        setBlend(*tex, tex->opaque_ && color.a == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
        SDL_RenderCopyF(ren_, tex->tex_, &s, &dst);
        return;
    }
    ++stats_.geometryCalls;
    // The tint travels in the vertices on this path, so the texture's own modulation, left over
    // from an earlier copy, is set to neutral.
    if (!measuring_) {
        SDL_SetTextureColorMod(tex->tex_, 255, 255, 255);
        SDL_SetTextureAlphaMod(tex->tex_, 255);
        setBlend(*tex, SDL_BLENDMODE_BLEND);
    }
    const float tw = static_cast<float>(tex->w_), th = static_cast<float>(tex->h_);
    // (s, t): position in the upright picture, s to the right, t downwards.
    auto uv = [&](float s, float t) {
        if (flipX) s = 1 - s;
        if (flipY) t = 1 - t;
        SDL_FPoint p;
        // The stored region is src.h wide and src.w tall. A 30×20 frame stored at (100, 50) has
        // its upright top left corner at (120, 50) and its bottom left at (100, 50).
        if (rotated) p = {src.x + (1 - t) * src.h, src.y + s * src.w};
        else p = {src.x + s * src.w, src.y + t * src.h};
        return SDL_FPoint{p.x / tw, p.y / th};
    };
    const SDL_Color c{color.r, color.g, color.b, color.a};
    SDL_Vertex v[4];
    const float xs[2] = {quad.x, quad.x + quad.w};
    const float ys[2] = {quad.y + quad.h, quad.y}; // top, bottom
    // Fills v row by row from the top, the order submitQuad expects; changing it would twist the
    // quad.
    for (int j = 0; j < 2; ++j) {
        for (int i = 0; i < 2; ++i) {
            SDL_Vertex& vx = v[j * 2 + i];
            m.apply(xs[i], ys[j], vx.position.x, vx.position.y);
            vx.color = c;
            vx.tex_coord = uv(static_cast<float>(i), static_cast<float>(j));
        }
    }
    // Either a rotated region or a transform with no diagonal part swaps the texture's axes
    // relative to the screen, which is the case that needs the fan.
    submitQuad(tex->tex_, v, rotated || (std::fabs(m.a) < eps && std::fabs(m.d) < eps));
}

void Canvas::submitQuad(SDL_Texture* tex, const SDL_Vertex (&v)[4], bool quarterTurned) {
    // v: top-left, top-right, bottom-left, bottom-right.
    if (measuring_) {
        // Four corners give the bounding box. It is reported as inexact, since triangles do not
        // copy pixels one to one.
        float x0 = v[0].position.x, y0 = v[0].position.y, x1 = x0, y1 = y0;
        for (const SDL_Vertex& p : v) {
            x0 = std::min(x0, p.position.x);
            y0 = std::min(y0, p.position.y);
            x1 = std::max(x1, p.position.x);
            y1 = std::max(y1, p.position.y);
        }
        reach({x0, y0, x1 - x0, y1 - y0}, false);
        return;
    }
    if (!software_ || !quarterTurned) {
        static const int idx[6] = {0, 1, 3, 0, 3, 2};
        SDL_RenderGeometry(ren_, tex, v, 4, idx, 6);
        return;
    }
    // SDL's software renderer turns pairs of triangles that form an
    // axis-aligned rectangle back into a blit and gets quarter-turned texture
    // coordinates wrong on the way; a fan around the centre is never taken
    // for a rectangle.
    SDL_Vertex f[5] = {v[0], v[1], v[2], v[3], v[0]};
    // c starts as a copy of v[0] and so has the quad's colour, which the callers give equally to
    // the four corners. The midpoint of two opposite corners is the centre of a parallelogram, so
    // position and texture coordinates stay in step and the four triangles show the same picture
    // as two would.
    SDL_Vertex& c = f[4];
    c.position = {(v[0].position.x + v[3].position.x) / 2, (v[0].position.y + v[3].position.y) / 2};
    c.tex_coord = {(v[0].tex_coord.x + v[3].tex_coord.x) / 2, (v[0].tex_coord.y + v[3].tex_coord.y) / 2};
    static const int fan[12] = {4, 0, 1, 4, 1, 3, 4, 3, 2, 4, 2, 0};
    SDL_RenderGeometry(ren_, tex, f, 5, fan, 12);
}

// Shrinks src and dst to the visible part of an unscaled picture; false means the region is wholly
// transparent and the draw can be skipped. A 64×64 region whose visible part is 40×30 at (12, 20),
// drawn at (100, 200), becomes a 40×30 blit at (112, 220).
bool Canvas::trimToContent(const CanvasTexture& tex, SDL_Rect& src, SDL_FRect& dst) {
    // Software blits cost per pixel: leave out the fully transparent margin
    // of the region (found once per region).
    if (tex.pixels_ == nullptr || tex.opaque_ || src.w <= 0 || src.h <= 0) return true;
    // The scan below reads the pixels directly, so a region reaching beyond the picture is left
    // untrimmed for SDL to handle.
    if (src.x < 0 || src.y < 0 || src.x + src.w > tex.w_ || src.y + src.h > tex.h_) return true;
    const std::array<int, 4> key{src.x, src.y, src.w, src.h};
    // The found boxes are kept for the life of the texture, which is right as long as its pixels
    // do not change after it was made.
    auto& cache = const_cast<CanvasTexture&>(tex).content_;
    auto it = cache.find(key);
    if (it == cache.end()) {
        // Starts inside out, so the first visible pixel sets all four bounds; x1 still at -1 after
        // the scan means there was none, stored as a box of width 0.
        int x0 = src.w, y0 = src.h, x1 = -1, y1 = -1;
        const SDL_Surface* in = tex.pixels_;
        for (int y = 0; y < src.h; ++y) {
            const auto* row = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(in->pixels) + (src.y + y) * in->pitch) + src.x;
            for (int x = 0; x < src.w; ++x)
                if ((row[x] >> 24) != 0) {
                    x0 = std::min(x0, x);
                    x1 = std::max(x1, x);
                    y0 = std::min(y0, y);
                    y1 = std::max(y1, y);
                }
        }
        SDL_Rect c = x1 < 0 ? SDL_Rect{0, 0, 0, 0} : SDL_Rect{x0, y0, x1 - x0 + 1, y1 - y0 + 1};
        if (cache.size() > 1024) cache.clear();
        it = cache.emplace(key, c).first;
    }
    const SDL_Rect c = it->second;
    if (c.w == 0) return false;
    if (c.w == src.w && c.h == src.h) return true;
    const float kx = dst.w / static_cast<float>(src.w), ky = dst.h / static_cast<float>(src.h);
    if (kx != 1.0f || ky != 1.0f) return true; // scaled: keep the exact sampling of the whole region
    dst = {dst.x + static_cast<float>(c.x) * kx, dst.y + static_cast<float>(c.y) * ky, static_cast<float>(c.w) * kx,
           static_cast<float>(c.h) * ky};
    src = {src.x + c.x, src.y + c.y, c.w, c.h};
    return true;
}

// Returns true when the draw is dealt with, including when there is nothing visible to paint, and
// false when the caller should use triangles. The caller has to pass a positive quad size and a
// region that is neither flipped nor stored rotated.
bool Canvas::drawTurned(const CanvasTexture& tex, const RectF& src, const RectF& quad, const Affine& m, Rgba color) {
    // The quad turned and scaled on screen: rasterised once on the CPU into
    // an upright picture of its bounding box (bilinear), cached by angle
    // and scale, and blitted. Turns that stay put cost a blit per frame.
    if (tex.pixels_ == nullptr) return false;
    const int x0 = static_cast<int>(std::lround(src.x)), y0 = static_cast<int>(std::lround(src.y));
    const int sw = static_cast<int>(std::lround(src.w)), sh = static_cast<int>(std::lround(src.h));
    if (sw <= 0 || sh <= 0 || x0 < 0 || y0 < 0 || x0 + sw > tex.w_ || y0 + sh > tex.h_) return false;
    // Pixel-space corners of the quad.
    float px[4], py[4];
    m.apply(quad.x, quad.y + quad.h, px[0], py[0]);
    m.apply(quad.x + quad.w, quad.y + quad.h, px[1], py[1]);
    m.apply(quad.x, quad.y, px[2], py[2]);
    m.apply(quad.x + quad.w, quad.y, px[3], py[3]);
    // Whole pixels around the turned corners, so the cached picture can later be blitted without
    // scaling.
    const float minX = std::floor(*std::min_element(px, px + 4)), maxX = std::ceil(*std::max_element(px, px + 4));
    const float minY = std::floor(*std::min_element(py, py + 4)), maxY = std::ceil(*std::max_element(py, py + 4));
    const int bw = static_cast<int>(maxX - minX), bh = static_cast<int>(maxY - minY);
    // A huge box would cost much time and memory to rasterise and hold; the caller draws it as
    // triangles instead.
    if (bw <= 0 || bh <= 0 || bw > 4096 || bh > 4096) return false;
    // Key: source region, quad and the linear part of m (quantised). The
    // picture is reused wherever the quad moves (placed to the nearest
    // pixel), so a turned sprite walking across the yard stays cached.
    auto q = [](float v) { return static_cast<int>(std::lround(v * 4096)); };
    // The translation is left out on purpose, so moving does not make a new picture. Matrix parts
    // are kept in steps of 1/4096 and the quad in steps of 1/64 point: 1.73205 becomes 7094, and
    // angles closer together than that share one picture.
    const std::array<int, 12> key{x0, y0, sw, sh, q(m.a), q(m.b), q(m.c), q(m.d),
                                  static_cast<int>(std::lround(quad.x * 64)), static_cast<int>(std::lround(quad.y * 64)),
                                  static_cast<int>(std::lround(quad.w * 64)), static_cast<int>(std::lround(quad.h * 64))};
    auto& cache = const_cast<CanvasTexture&>(tex).turned_;
    auto it = cache.find(key);
    if (it == cache.end()) {
        SDL_Surface* out = SDL_CreateRGBSurfaceWithFormat(0, bw, bh, 32, SDL_PIXELFORMAT_ARGB8888);
        if (out == nullptr) return false;
        // Pixel centre (X, Y) → local point → source texel.
        const Affine mi = [&] {
            // The inverse of the 2×2 part swaps the diagonal, negates the other two and divides by
            // the determinant; the translation is the inverse applied to (-tx, -ty). Going from
            // screen to source gives each output pixel a value, with no holes.
            const float det = m.a * m.d - m.b * m.c;
            const float id = 1.0f / det;
            return Affine{m.d * id, -m.b * id, -m.c * id, m.a * id, (m.c * m.ty - m.d * m.tx) * id,
                          (m.b * m.tx - m.a * m.ty) * id};
        }();
        // Texels per local unit: a 64 texel wide region on a quad 32 points wide gives ku = 2.
        const float ku = static_cast<float>(sw) / quad.w, kv = static_cast<float>(sh) / quad.h;
        const SDL_Surface* in = tex.pixels_;
        auto texel = [&](int u, int v) -> Uint32 {
            // Beyond the region counts as transparent, which softens the turned edges and keeps
            // neighbouring pictures in the same texture from showing through.
            if (u < 0 || v < 0 || u >= sw || v >= sh) return 0;
            return reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(in->pixels) + (y0 + v) * in->pitch)[x0 + u];
        };
        for (int Y = 0; Y < bh; ++Y) {
            auto* row = reinterpret_cast<Uint32*>(static_cast<Uint8*>(out->pixels) + Y * out->pitch);
            for (int X = 0; X < bw; ++X) {
                float lx, ly;
                mi.apply(minX + X + 0.5f, minY + Y + 0.5f, lx, ly);
                // Local (y up) → texel coordinates (y down), centred.
                const float fu = (lx - quad.x) * ku - 0.5f, fv = (quad.y + quad.h - ly) * kv - 0.5f;
                // Farther out none of the four texels can lie in the region. The margin of one
                // texel is kept because a pixel just outside still blends with the edge.
                if (fu < -1 || fv < -1 || fu > sw || fv > sh) {
                    row[X] = 0;
                    continue;
                }
                const int u = static_cast<int>(std::floor(fu)), v = static_cast<int>(std::floor(fv));
                const float du = fu - u, dv = fv - v;
                const Uint32 c00 = texel(u, v), c10 = texel(u + 1, v), c01 = texel(u, v + 1), c11 = texel(u + 1, v + 1);
                // Bilinear on premultiplied colour, so transparent texels add no colour.
                float acc[4] = {0, 0, 0, 0};
                const float wts[4] = {(1 - du) * (1 - dv), du * (1 - dv), (1 - du) * dv, du * dv};
                const Uint32 cs[4] = {c00, c10, c01, c11};
                for (int k = 0; k < 4; ++k) {
                    // Colour is weighted by alpha and divided by the summed alpha below. Opaque
                    // red and a transparent texel at half weight each give alpha 127.5 and red 255
                    // * 127.5 / 127.5 = 255: pure red at alpha 128, not a darkened edge.
                    const float a = static_cast<float>(cs[k] >> 24) * wts[k];
                    acc[3] += a;
                    acc[0] += static_cast<float>((cs[k] >> 16) & 0xFF) * a;
                    acc[1] += static_cast<float>((cs[k] >> 8) & 0xFF) * a;
                    acc[2] += static_cast<float>(cs[k] & 0xFF) * a;
                }
                // Such a pixel would round to alpha 0 anyway, and leaving here avoids dividing by
                // a sum of zero.
                if (acc[3] < 0.5f) {
                    row[X] = 0;
                    continue;
                }
                const auto ch = [&](float v) { return static_cast<Uint32>(std::clamp(v / acc[3] + 0.5f, 0.0f, 255.0f)); };
                const Uint32 alpha = static_cast<Uint32>(std::clamp(acc[3] + 0.5f, 0.0f, 255.0f));
                row[X] = (alpha << 24) | (ch(acc[0]) << 16) | (ch(acc[1]) << 8) | ch(acc[2]);
            }
        }
        TexturePtr t = makeTexture(out); // software: keeps a view of its pixels, trimmed like any picture
        SDL_FreeSurface(out);
        if (!t) return false;
        // Spinning sprites must not grow the cache without bound.
        auto& held = const_cast<CanvasTexture&>(tex).turnedPixels_;
        // held counts pixels, not bytes, for this one source texture, and is tested before adding.
        // Sixteen pictures of 512×512 reach the limit exactly, a seventeenth still goes in, and
        // the next new one empties the cache first. The counter must be reset together with the
        // cache.
        if (cache.size() >= 64 || held > (4u << 20)) {
            cache.clear();
            held = 0;
        }
        held += static_cast<std::size_t>(bw) * static_cast<std::size_t>(bh);
        // The corner is stored relative to the translation, so a later draw can place the picture
        // from its own m.tx. With minX = 80 and tx = 100.4 the offset is -20.4; at tx = 103.1 the
        // blit starts at round(82.7) = 83.
        it = cache.emplace(key, CanvasTexture::CachedTurn{std::move(t), minX - m.tx, minY - m.ty}).first;
    }
    const CanvasTexture& up = *it->second.tex;
    ++stats_.drawCalls;
    ++stats_.turnedCalls;
    SDL_Rect s{0, 0, up.w_, up.h_};
    SDL_FRect dst{std::round(m.tx + it->second.offsetX), std::round(m.ty + it->second.offsetY),
                  static_cast<float>(up.w_), static_cast<float>(up.h_)};
    if (!trimToContent(up, s, dst)) return true;
    if (measuring_) {
        // Position and size are whole pixels and nothing is scaled, so the box is exact.
        reach(dst, true);
        return true;
    }
    SDL_SetTextureColorMod(up.tex_, color.r, color.g, color.b);
    SDL_SetTextureAlphaMod(up.tex_, color.a);
    // Blending is needed even for an opaque source: the corners of the bounding box outside the
    // turned quad are transparent.
    setBlend(up, SDL_BLENDMODE_BLEND);
    SDL_RenderCopyF(ren_, up.tex_, &s, &dst);
    return true;
}

// A rectangle that stays aligned with the screen is filled directly; a turned one goes out as two
// untextured triangles and is measured as inexact.
void Canvas::drawSolid(const RectF& quad, const Affine& transform, Rgba color) {
    if (quad.w == 0 || quad.h == 0 || color.a == 0) return;
    ++stats_.drawCalls;
    const Affine m = view_ * transform;
    constexpr float eps = 1e-5f;
    SDL_SetRenderDrawBlendMode(ren_, SDL_BLENDMODE_BLEND);
    if (std::fabs(m.b) < eps && std::fabs(m.c) < eps) {
        float x0, y0, x1, y1;
        m.apply(quad.x, quad.y, x0, y0);
        m.apply(quad.x + quad.w, quad.y + quad.h, x1, y1);
        // The view flips y and a transform may mirror, so the two opposite corners can come in
        // either order; SDL needs the smaller one and a positive size.
        const SDL_FRect r{std::min(x0, x1), std::min(y0, y1), std::fabs(x1 - x0), std::fabs(y1 - y0)};
        if (measuring_) {
            reach(r, true);
            return;
        }
        SDL_SetRenderDrawColor(ren_, color.r, color.g, color.b, color.a);
        SDL_RenderFillRectF(ren_, &r);
        return;
    }
    ++stats_.geometryCalls;
    const SDL_Color c{color.r, color.g, color.b, color.a};
    SDL_Vertex v[4];
    const float xs[2] = {quad.x, quad.x + quad.w};
    const float ys[2] = {quad.y + quad.h, quad.y};
    for (int j = 0; j < 2; ++j)
        for (int i = 0; i < 2; ++i) {
            SDL_Vertex& vx = v[j * 2 + i];
            m.apply(xs[i], ys[j], vx.position.x, vx.position.y);
            vx.color = c;
            vx.tex_coord = {0, 0};
        }
    // Without a texture there are no texture coordinates to go wrong, so the fan for quarter turns
    // is not needed.
    submitQuad(nullptr, v, false);
}

void Canvas::draw(const SpriteDraw& s) {
    drawTextured(s.texture, s.source, s.rotated, s.quad, s.flipX, s.flipY, s.transform, s.color);
}

void Canvas::draw(const SolidDraw& r) { drawSolid(r.quad, r.transform, r.color); }

// Each distinct line is rendered once and kept as a texture. Colour is not part of the key, since
// it is applied as a tint when drawing. The size is keyed in 1/64 point, so 12.5 becomes 800.
void Canvas::draw(const TextLineDraw& t) {
    if (t.text.empty() || t.color.a == 0) return;
    std::string key = t.font;
    key += '\x1f';
    key += std::to_string(std::lround(t.size * 64));
    key += '\x1f';
    key += t.text;
    auto it = texts_.find(key);
    if (it == texts_.end()) {
        SDL_Surface* s = fonts_->renderLine(t.font, t.size, t.text);
        TexturePtr tex = s != nullptr ? textureFromSurface(s) : nullptr;
        if (s != nullptr) SDL_FreeSurface(s);
        // A line that could not be rendered is kept as a null entry, so it is not tried again each
        // frame. While it is still asked for it stays; after that it ages out in endFrame like the
        // others.
        it = texts_.emplace(std::move(key), CachedText{tex, frame_}).first;
    }
    it->second.lastUsed = frame_;
    const CanvasTexture* tex = it->second.tex.get();
    if (tex == nullptr) return;
    // Back from pixels to points: a 200×48 texture at content scale 2 is 100×24. The quad starts
    // at top - h because y runs upwards and a quad is given by its lower edge.
    const float w = static_cast<float>(tex->width()) / contentScale_;
    const float h = static_cast<float>(tex->height()) / contentScale_;
    drawTextured(tex, {0, 0, static_cast<float>(tex->width()), static_cast<float>(tex->height())}, false,
                 {t.x, t.top - h, w, h}, false, false, t.transform, t.color);
}

// Cuts the frame into a 3×3 grid: the corners keep their size, the edges stretch along one
// direction and the middle along both. Cells without area are skipped, so up to nine draws result.
void Canvas::draw(const SliceDraw& n) {
    if (n.texture == nullptr || n.quad.w <= 0 || n.quad.h <= 0) return;
    const float W = n.source.w, H = n.source.h;
    // The second inset gets at most what the first one leaves, so the middle cannot turn negative:
    // for a width of 40 with insets 30 and 20, R becomes 10.
    const float L = std::clamp(n.insetLeft, 0.0f, W), R = std::clamp(n.insetRight, 0.0f, W - L);
    const float T = std::clamp(n.insetTop, 0.0f, H), B = std::clamp(n.insetBottom, 0.0f, H - T);
    // Corners keep their size in points unless the quad is too small for them.
    float l = L / contentScale_, r = R / contentScale_, t = T / contentScale_, b = B / contentScale_;
    // Both corners shrink by the same factor: 15 and 15 points on a quad 20 wide become 10 and 10,
    // with nothing left for the middle column.
    if (l + r > n.quad.w) {
        const float k = n.quad.w / (l + r);
        l *= k;
        r *= k;
    }
    if (t + b > n.quad.h) {
        const float k = n.quad.h / (t + b);
        t *= k;
        b *= k;
    }
    const float sx[4] = {0, L, W - R, W};
    const float sy[4] = {0, T, H - B, H}; // source rows, top down
    const float lx[4] = {n.quad.x, n.quad.x + l, n.quad.x + n.quad.w - r, n.quad.x + n.quad.w};
    const float top = n.quad.y + n.quad.h;
    const float ly[4] = {top, top - t, n.quad.y + b, n.quad.y}; // local rows, top down
    for (int j = 0; j < 3; ++j)
        for (int i = 0; i < 3; ++i) {
            RectF src{n.source.x + sx[i], n.source.y + sy[j], sx[i + 1] - sx[i], sy[j + 1] - sy[j]};
            const RectF q{lx[i], ly[j + 1], lx[i + 1] - lx[i], ly[j] - ly[j + 1]};
            if (src.w <= 0 || src.h <= 0 || q.w <= 0 || q.h <= 0) continue;
            // With a frame height of 20 and a top inset of 5, the upright top left cell starts 20
            // - 5 = 15 pixels into the stored region. Width and height stay those of the upright
            // cell, as drawTextured expects.
            if (n.rotated) {
                // Upright cell (x, y) of the frame lies in the stored region at
                // (H - y - h, x) measured from its top-left.
                src = {n.source.x + (H - sy[j + 1]), n.source.y + sx[i], sx[i + 1] - sx[i], sy[j + 1] - sy[j]};
            }
            drawTextured(n.texture, src, n.rotated, q, false, false, n.transform, n.color);
        }
}

// Takes a rectangle in design points, or in the target's area while one is open. The corners are
// sorted after the transform because view_ flips y. Pair it with popClip.
void Canvas::pushClip(const RectF& world) {
    float xs[4], ys[4];
    view_.apply(world.x, world.y, xs[0], ys[0]);
    view_.apply(world.x + world.w, world.y, xs[1], ys[1]);
    view_.apply(world.x, world.y + world.h, xs[2], ys[2]);
    view_.apply(world.x + world.w, world.y + world.h, xs[3], ys[3]);
    const int x0 = static_cast<int>(std::lround(*std::min_element(xs, xs + 4)));
    const int x1 = static_cast<int>(std::lround(*std::max_element(xs, xs + 4)));
    const int y0 = static_cast<int>(std::lround(*std::min_element(ys, ys + 4)));
    const int y1 = static_cast<int>(std::lround(*std::max_element(ys, ys + 4)));
    SDL_Rect r{x0, y0, x1 - x0, y1 - y0};
    // cur may refer into clips_, so it has to be used up before push_back, which can move the
    // vector's storage.
    const SDL_Rect& cur = clips_.empty() ? baseClip_ : clips_.back();
    SDL_Rect out;
    // The clip can only get smaller than the one around it; rectangles that do not meet give an
    // empty clip, not an unlimited one.
    if (!SDL_IntersectRect(&r, &cur, &out)) out = {cur.x, cur.y, 0, 0};
    clips_.push_back(out);
    setClip();
}

// A pop with nothing pushed is harmless: the clip simply stays at baseClip_.
void Canvas::popClip() {
    if (!clips_.empty()) clips_.pop_back();
    setClip();
}

// Copies the open target, or else the main output, into an RGBA surface the caller frees; null on
// failure. A window has to be read before it is presented, since SDL does not promise the content
// of its back buffer afterwards.
SDL_Surface* Canvas::readPixels() {
    int w = 0, h = 0;
    if (target_ != nullptr) {
        w = target_->pixelWidth();
        h = target_->pixelHeight();
    } else {
        SDL_GetRendererOutputSize(ren_, &w, &h);
    }
    if (w <= 0 || h <= 0) return nullptr;
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
    if (s == nullptr) return nullptr;
    SDL_RenderSetClipRect(ren_, nullptr);
    const int rc = SDL_RenderReadPixels(ren_, nullptr, SDL_PIXELFORMAT_RGBA32, s->pixels, s->pitch);
    setClip();
    if (rc != 0) {
        QB_LOGE("cannot read pixels: %s", SDL_GetError());
        SDL_FreeSurface(s);
        return nullptr;
    }
    return s;
}

namespace {

bool allOpaque(SDL_Surface* s) {
    if (s->format->Amask == 0) return true;
    // Pixels that cannot be read directly as 32 bits are reported as not opaque. That answer costs
    // just some blending, while a wrong yes would paint over what lies below.
    if (s->format->BytesPerPixel != 4 || SDL_MUSTLOCK(s)) return false;
    const Uint32 amask = s->format->Amask;
    for (int y = 0; y < s->h; ++y) {
        const auto* row = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(s->pixels) + y * s->pitch);
        for (int x = 0; x < s->w; ++x)
            if ((row[x] & amask) != amask) return false;
    }
    return true;
}

} // namespace

// The caller keeps the surface and may free it right after. If the conversion fails, the software
// texture is made from the original format, without a readable pixel view, so it cannot be trimmed
// or copied upright.
TexturePtr Canvas::textureFromSurface(SDL_Surface* surface) {
    if (surface == nullptr) return nullptr;
    if (!software_ || surface->format->format == SDL_PIXELFORMAT_ARGB8888) return makeTexture(surface);
    // In software the texture takes the target's pixel format, so that
    // drawing it is a plain blit without conversion.
    SDL_Surface* argb = SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_ARGB8888, 0);
    if (argb == nullptr) return makeTexture(surface);
    TexturePtr t = makeTexture(argb);
    SDL_FreeSurface(argb);
    return t;
}

TexturePtr Canvas::makeTexture(SDL_Surface* surface) {
    const int w = surface->w, h = surface->h;
    SDL_Texture* t = nullptr;
    SDL_Surface* view = nullptr;
    if (software_ && surface->format->format == SDL_PIXELFORMAT_ARGB8888) {
        // A streaming texture of the software renderer is a surface whose
        // pixels can be read in place: the upright copies, turned pictures
        // and trimming read them there, with no second copy of every picture.
        t = SDL_CreateTexture(ren_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, w, h);
        void* pixels = nullptr;
        int pitch = 0;
        if (t != nullptr && SDL_UpdateTexture(t, nullptr, surface->pixels, surface->pitch) == 0 &&
            SDL_LockTexture(t, nullptr, &pixels, &pitch) == 0) {
            // The view borrows the texture's memory and does not free it. The software renderer
            // keeps a streaming texture's pixels at the same address after unlocking, so the view
            // can be read for as long as the texture lives.
            view = SDL_CreateRGBSurfaceWithFormatFrom(pixels, w, h, 32, pitch, SDL_PIXELFORMAT_ARGB8888);
            SDL_UnlockTexture(t);
        }
        // Without the view the streaming texture has no advantage, so it is given up and an
        // ordinary one is made below.
        if (view == nullptr && t != nullptr) {
            SDL_DestroyTexture(t);
            t = nullptr;
        }
    }
    if (t == nullptr) t = SDL_CreateTextureFromSurface(ren_, surface);
    if (t == nullptr) {
        QB_LOGE("cannot make a texture: %s", SDL_GetError());
        return nullptr;
    }
    return wrapTexture(t, w, h, allOpaque(surface), view);
}

// Takes over both t and view; the CanvasTexture frees them. A wrong opaque flag shows at once, as
// such pictures are drawn without blending.
TexturePtr Canvas::wrapTexture(SDL_Texture* t, int w, int h, bool opaque, SDL_Surface* view) {
    SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(t, SDL_ScaleModeLinear);
    TexturePtr out(new CanvasTexture(t, w, h, alive_));
    out->opaque_ = opaque;
    out->pixels_ = view;
    return out;
}

// Makes, or finds, an upright and unflipped copy of a region for software blits. Null means no
// copy can be made and the caller uses another path. The pointer belongs to the texture's cache,
// and a later call for the same texture may empty that, so use it at once and do not keep it.
const CanvasTexture* Canvas::prepared(const CanvasTexture& tex, const RectF& src, bool rotated, bool flipX,
                                      bool flipY) {
    if (tex.pixels_ == nullptr) return nullptr;
    const int x0 = static_cast<int>(std::lround(src.x)), y0 = static_cast<int>(std::lround(src.y));
    const int w = static_cast<int>(std::lround(src.w)), h = static_cast<int>(std::lround(src.h));
    if (w <= 0 || h <= 0) return nullptr;
    // The region must lie inside the picture.
    const int sw = rotated ? h : w, sh = rotated ? w : h;
    if (x0 < 0 || y0 < 0 || x0 + sw > tex.w_ || y0 + sh > tex.h_) return nullptr;
    const std::array<int, 7> key{x0, y0, w, h, rotated, flipX, flipY};
    auto& cache = const_cast<CanvasTexture&>(tex).prepared_;
    if (auto it = cache.find(key); it != cache.end()) return it->second.get();
    SDL_Surface* out = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
    if (out == nullptr) return nullptr;
    const SDL_Surface* in = tex.pixels_;
    for (int v = 0; v < h; ++v) {
        auto* dst = reinterpret_cast<Uint32*>(static_cast<Uint8*>(out->pixels) + v * out->pitch);
        for (int u = 0; u < w; ++u) {
            // For each output pixel this finds the upright source pixel: with flipX and a width of
            // 4, column 0 reads column 3.
            const int su = flipX ? w - 1 - u : u, sv = flipY ? h - 1 - v : v;
            // Upright (su, sv) of a frame stored turned clockwise lies at
            // (h - 1 - sv, su) of the stored region.
            const int px = rotated ? x0 + (h - 1 - sv) : x0 + su;
            const int py = rotated ? y0 + su : y0 + sv;
            dst[u] = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(in->pixels) + py * in->pitch)[px];
        }
    }
    TexturePtr t = makeTexture(out);
    SDL_FreeSurface(out);
    if (!t) return nullptr;
    // Emptied before the new entry goes in, so the pointer returned here stays good.
    if (cache.size() > 256) cache.clear();
    return cache.emplace(key, std::move(t)).first->second.get();
}

// A failed load is not remembered, so asking for the same path again reads the file again. With
// cache set, the picture stays until removeTexture or removeAllTextures.
TexturePtr Canvas::loadTexture(const std::string& path, bool cache) {
    if (cache) {
        auto it = textures_.find(path);
        if (it != textures_.end()) return it->second;
    }
    TexturePtr t = loadTextures({path}).front();
    if (t && cache) textures_.emplace(path, t);
    return t;
}

namespace {

// Runs work(i) for i in [0, n) on up to four threads (the calling one
// included).
void parallelFor(std::size_t n, const std::function<void(std::size_t)>& work) {
    // hardware_concurrency may report 0, hence the 1. With n = 0 no helper starts and run()
    // returns at once.
    const std::size_t threads = std::min<std::size_t>({n, 4, std::max(1u, std::thread::hardware_concurrency())});
    std::atomic<std::size_t> next{0};
    auto run = [&] {
        // The shared counter hands each index to exactly one thread, so slow items do not hold up
        // a fixed share. work must cope with running for different i at the same time.
        for (std::size_t i; (i = next++) < n;) work(i);
    };
    std::vector<std::thread> helpers;
    for (std::size_t t = 1; t < threads; ++t) helpers.emplace_back(run);
    run();
    // Waiting here lets run, next and the caller's captured variables live on the stack.
    for (auto& h : helpers) h.join();
}

} // namespace

// The result has one entry per path in the same order, null where the picture could not be loaded.
// Four steps: open files in parallel, create textures here, decode in parallel, then finish the
// textures here.
std::vector<TexturePtr> Canvas::loadTextures(const std::vector<std::string>& paths) {
    struct Job {
        PngReader png;
        bool fast = false;            // a PNG the reader decodes
        SDL_Texture* tex = nullptr;
        std::uint8_t* pixels = nullptr;
        int pitch = 0;
        std::vector<std::uint8_t> buffer;  // GPU: decoded here, then uploaded
        bool ok = false, opaque = false;
    };
    std::vector<Job> jobs(paths.size());
    // Files and headers on the threads; textures only on this one.
    parallelFor(jobs.size(), [&](std::size_t i) { jobs[i].fast = jobs[i].png.open(paths[i]); });
    for (Job& j : jobs) {
        if (!j.fast) continue;
        const int w = j.png.width(), h = j.png.height();
        if (software_) {
            // The software renderer's streaming texture is a surface: the
            // picture is decoded into it, with no copy in between.
            j.tex = SDL_CreateTexture(ren_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, w, h);
            void* px = nullptr;
            // The texture stays locked while the helper threads write into it; the last loop
            // unlocks it.
            if (j.tex != nullptr && SDL_LockTexture(j.tex, nullptr, &px, &j.pitch) == 0) {
                j.pixels = static_cast<std::uint8_t*>(px);
            } else if (j.tex != nullptr) {
                SDL_DestroyTexture(j.tex);
                j.tex = nullptr;
            }
        } else {
            j.tex = SDL_CreateTexture(ren_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, w, h);
            j.pitch = w * 4;
            if (j.tex != nullptr) {
                j.buffer.resize(static_cast<std::size_t>(j.pitch) * static_cast<std::size_t>(h));
                j.pixels = j.buffer.data();
            }
        }
        if (j.tex == nullptr) QB_LOGE("cannot make a texture: %s", SDL_GetError());
    }
    parallelFor(jobs.size(), [&](std::size_t i) {
        Job& j = jobs[i];
        // Each call touches its own job alone, so no lock is needed. Jobs without a texture keep
        // ok = false.
        if (j.pixels != nullptr) j.ok = j.png.decode(j.pixels, j.pitch, &j.opaque);
    });
    std::vector<TexturePtr> out(jobs.size());
    for (std::size_t i = 0; i < jobs.size(); ++i) {
        Job& j = jobs[i];
        const int w = j.png.width(), h = j.png.height();
        if (j.tex != nullptr) {
            SDL_Surface* view = nullptr;
            if (software_) {
                if (j.ok) view = SDL_CreateRGBSurfaceWithFormatFrom(j.pixels, w, h, 32, j.pitch, SDL_PIXELFORMAT_ARGB8888);
                // Unlocked after a failed decode as well, before the texture is destroyed below.
                SDL_UnlockTexture(j.tex);
            } else if (j.ok) {
                j.ok = SDL_UpdateTexture(j.tex, nullptr, j.buffer.data(), j.pitch) == 0;
            }
            // On success the wrapped texture takes over tex and view. Otherwise the half-filled
            // texture is thrown away and the file gets a second chance through SDL_image.
            if (j.ok && (view != nullptr || !software_)) {
                out[i] = wrapTexture(j.tex, w, h, j.opaque, view);
                continue;
            }
            if (view != nullptr) SDL_FreeSurface(view);
            SDL_DestroyTexture(j.tex);
        }
        // Anything else (another kind of picture, a damaged file) through
        // SDL_image, from the bytes already read: what could not be read as a
        // file (no regular file, too large) is not opened again.
        const std::vector<std::uint8_t>& bytes = j.png.bytes();
        if (bytes.empty()) {
            QB_LOGW("cannot load picture %s: not read", paths[i].c_str());
            continue;
        }
        // The stream reads directly from the job's bytes, which stay alive until this function
        // returns; the 1 makes SDL_image close the stream, also on failure.
        SDL_Surface* s = IMG_Load_RW(SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size())), 1);
        if (s == nullptr) {
            QB_LOGW("cannot load picture %s: %s", paths[i].c_str(), IMG_GetError());
            continue;
        }
        out[i] = textureFromSurface(s);
        SDL_FreeSurface(s);
    }
    return out;
}

// Drops just the cache's reference: holders of the picture keep it, and the next cached load reads
// the file again.
void Canvas::removeTexture(const std::string& path) { textures_.erase(path); }
void Canvas::removeAllTextures() { textures_.clear(); }

// The area is in design points and the size follows the content scale, not the window: 100×50
// points at scale 2 make 200×100 pixels. No pixel view is attached, so the caches that assume
// unchanging pixels are not used for a target.
std::unique_ptr<RenderTarget> Canvas::createTarget(const RectF& area) {
    const int w = static_cast<int>(std::lround(area.w * contentScale_));
    const int h = static_cast<int>(std::lround(area.h * contentScale_));
    if (w <= 0 || h <= 0) return nullptr;
    SDL_Texture* t = SDL_CreateTexture(ren_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, w, h);
    if (t == nullptr) {
        QB_LOGE("cannot create a render target: %s", SDL_GetError());
        return nullptr;
    }
    SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
    return std::unique_ptr<RenderTarget>(new RenderTarget(TexturePtr(new CanvasTexture(t, w, h, alive_)), area));
}

// Redirects drawing into the target until endTarget; targets do not nest, so an open one is ended
// first. The canvas keeps a pointer, so the target must live until then. Clips pushed earlier are
// dropped and do not come back.
void Canvas::beginTarget(RenderTarget& target, Rgba clear) {
    if (target_ != nullptr) endTarget();
    target_ = &target;
    SDL_SetRenderTarget(ren_, target.tex_->tex_);
    const RectF& a = target.area_;
    const float cs = contentScale_;
    // Moves the area's top left corner to pixel (0, 0): for the area (10, 20, 100, 50) at scale 2
    // this is {2, 0, 0, -2, -20, 140}, so (10, 70) lands on (0, 0) and (10, 20) on (0, 100).
    view_ = {cs, 0, 0, -cs, -a.x * cs, (a.y + a.h) * cs};
    baseClip_ = {0, 0, target.pixelWidth(), target.pixelHeight()};
    clips_.clear();
    SDL_RenderSetClipRect(ren_, nullptr);
    SDL_SetRenderDrawColor(ren_, clear.r, clear.g, clear.b, clear.a);
    SDL_RenderClear(ren_);
    setClip();
}

void Canvas::endTarget() {
    if (target_ == nullptr) return;
    target_ = nullptr;
    // Must come before applyView, which asks SDL for the output size and would get the target's
    // size while it is still set.
    SDL_SetRenderTarget(ren_, nullptr);
    clips_.clear();
    applyView();
    setClip();
}

// Works whether the target is open or not. target_ is switched for the moment because readPixels
// takes its size from it; afterwards the earlier render target and its clip are put back. The
// caller frees the surface.
SDL_Surface* Canvas::readTarget(RenderTarget& target) {
    RenderTarget* prev = target_;
    if (prev != &target) SDL_SetRenderTarget(ren_, target.tex_->tex_);
    RenderTarget* saved = target_;
    target_ = &target;
    SDL_Surface* s = readPixels();
    target_ = saved;
    if (prev != &target) {
        SDL_SetRenderTarget(ren_, prev != nullptr ? prev->tex_->tex_ : nullptr);
        setClip();
    }
    return s;
}

} // namespace engine::sdl
