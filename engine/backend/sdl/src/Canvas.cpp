#include "engine/sdl/Canvas.h"

#include "engine/Log.h"
#include "engine/sdl/SdlSystem.h"

#include <SDL_image.h>

#include <algorithm>
#include <cmath>

namespace engine::sdl {

Affine Affine::rotationDegrees(float clockwise) {
    const float r = -clockwise * static_cast<float>(M_PI) / 180.0f;
    const float c = std::cos(r), s = std::sin(r);
    return {c, s, -s, c, 0, 0};
}

CanvasTexture::~CanvasTexture() {
    if (tex_ != nullptr && !alive_.expired()) SDL_DestroyTexture(tex_);
}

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

void Viewport::toDesign(float px, float py, float& x, float& y, float designH) const {
    x = (px - offsetX) / scale;
    y = designH - (py - offsetY) / scale;
}

std::unique_ptr<Canvas> Canvas::forWindow(SDL_Window* window, bool vsync) {
    if (window == nullptr) return nullptr;
    auto system = std::make_unique<SdlSystem>(SdlSystem::Video | SdlSystem::Text | SdlSystem::Images);
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
    Uint32 flags = SDL_RENDERER_ACCELERATED | SDL_RENDERER_TARGETTEXTURE;
    if (vsync) flags |= SDL_RENDERER_PRESENTVSYNC;
    SDL_Renderer* r = SDL_CreateRenderer(window, -1, flags);
    bool software = false;
    if (r == nullptr) {
        QB_LOGW("no accelerated renderer (%s); drawing in software", SDL_GetError());
        r = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE | SDL_RENDERER_TARGETTEXTURE);
        software = true;
    }
    if (r == nullptr) {
        QB_LOGE("cannot create a renderer: %s", SDL_GetError());
        SDL_DestroyWindow(window);
        return nullptr;
    }
    SDL_RendererInfo info;
    if (SDL_GetRendererInfo(r, &info) == 0) software = (info.flags & SDL_RENDERER_SOFTWARE) != 0;
    return std::unique_ptr<Canvas>(new Canvas(std::move(system), r, nullptr, window, software));
}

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
    applyView();
}

Canvas::~Canvas() {
    texts_.clear();
    textures_.clear();
    fonts_.reset(); // closes its fonts while SDL_ttf still runs (unless shared)
    alive_.reset(); // textures still held elsewhere must not free into a dead renderer
    SDL_DestroyRenderer(ren_);
    if (surface_ != nullptr) SDL_FreeSurface(surface_);
    if (window_ != nullptr) SDL_DestroyWindow(window_);
}

void Canvas::setDesignSize(float w, float h) {
    if (w > 0 && h > 0) {
        designW_ = w;
        designH_ = h;
    }
    applyView();
}

void Canvas::setContentScale(float s) {
    if (s <= 0 || s == contentScale_) return;
    contentScale_ = s;
    if (fonts_->pixelsPerPoint() != s) fonts_ = std::make_shared<FontLibrary>(s);
    texts_.clear();
}

void Canvas::setFonts(std::shared_ptr<FontLibrary> fonts) {
    if (!fonts) return;
    fonts_ = std::move(fonts);
    texts_.clear();
}

Viewport Canvas::viewport() const {
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(ren_, &w, &h);
    return Viewport::showAll(w, h, designW_, designH_);
}

void Canvas::applyView() {
    const Viewport vp = viewport();
    view_ = {vp.scale, 0, 0, -vp.scale, vp.offsetX, vp.offsetY + designH_ * vp.scale};
    const int x0 = static_cast<int>(std::lround(vp.offsetX));
    const int y0 = static_cast<int>(std::lround(vp.offsetY));
    const int x1 = static_cast<int>(std::lround(vp.offsetX + designW_ * vp.scale));
    const int y1 = static_cast<int>(std::lround(vp.offsetY + designH_ * vp.scale));
    baseClip_ = {x0, y0, x1 - x0, y1 - y0};
}

void Canvas::setClip() {
    const SDL_Rect& r = clips_.empty() ? baseClip_ : clips_.back();
    SDL_RenderSetClipRect(ren_, &r);
}

void Canvas::beginFrame(Rgba clear) {
    if (target_ != nullptr) endTarget();
    clips_.clear();
    stats_ = {};
    applyView();
    SDL_RenderSetClipRect(ren_, nullptr);
    SDL_SetRenderDrawColor(ren_, 0, 0, 0, 255);
    SDL_RenderClear(ren_);
    SDL_SetRenderDrawBlendMode(ren_, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(ren_, clear.r, clear.g, clear.b, clear.a);
    SDL_RenderFillRect(ren_, &baseClip_);
    setClip();
}

void Canvas::endFrame() {
    if (target_ != nullptr) endTarget();
    if (window_ != nullptr) SDL_RenderPresent(ren_);
    else SDL_RenderFlush(ren_);
    ++frame_;
    // Texts not drawn for two seconds are dropped; they come back on demand.
    for (auto it = texts_.begin(); it != texts_.end();) {
        if (frame_ - it->second.lastUsed > 120) it = texts_.erase(it);
        else ++it;
    }
    stats_.cachedTexts = texts_.size();
}

void Canvas::drawTextured(const CanvasTexture* tex, const RectF& src, bool rotated, const RectF& quad, bool flipX,
                            bool flipY, const Affine& transform, Rgba color) {
    if (tex == nullptr || tex->tex_ == nullptr || quad.w == 0 || quad.h == 0 || color.a == 0) return;
    ++stats_.drawCalls;
    const Affine m = view_ * transform;
    constexpr float eps = 1e-5f;
    if (!rotated && !flipX && !flipY && std::fabs(m.b) < eps && std::fabs(m.c) < eps && m.a > 0 && m.d < 0 &&
        quad.w > 0 && quad.h > 0) {
        float x = 0, y = 0;
        m.apply(quad.x, quad.y + quad.h, x, y);
        const SDL_FRect dst{x, y, m.a * quad.w, -m.d * quad.h};
        const SDL_Rect s{static_cast<int>(std::lround(src.x)), static_cast<int>(std::lround(src.y)),
                         static_cast<int>(std::lround(src.w)), static_cast<int>(std::lround(src.h))};
        SDL_SetTextureColorMod(tex->tex_, color.r, color.g, color.b);
        SDL_SetTextureAlphaMod(tex->tex_, color.a);
        SDL_RenderCopyF(ren_, tex->tex_, &s, &dst);
        return;
    }
    ++stats_.geometryCalls;
    SDL_SetTextureColorMod(tex->tex_, 255, 255, 255);
    SDL_SetTextureAlphaMod(tex->tex_, 255);
    const float tw = static_cast<float>(tex->w_), th = static_cast<float>(tex->h_);
    // (s, t): position in the upright picture, s to the right, t downwards.
    auto uv = [&](float s, float t) {
        if (flipX) s = 1 - s;
        if (flipY) t = 1 - t;
        SDL_FPoint p;
        if (rotated) p = {src.x + (1 - t) * src.h, src.y + s * src.w};
        else p = {src.x + s * src.w, src.y + t * src.h};
        return SDL_FPoint{p.x / tw, p.y / th};
    };
    const SDL_Color c{color.r, color.g, color.b, color.a};
    SDL_Vertex v[4];
    const float xs[2] = {quad.x, quad.x + quad.w};
    const float ys[2] = {quad.y + quad.h, quad.y}; // top, bottom
    for (int j = 0; j < 2; ++j) {
        for (int i = 0; i < 2; ++i) {
            SDL_Vertex& vx = v[j * 2 + i];
            m.apply(xs[i], ys[j], vx.position.x, vx.position.y);
            vx.color = c;
            vx.tex_coord = uv(static_cast<float>(i), static_cast<float>(j));
        }
    }
    submitQuad(tex->tex_, v, rotated || (std::fabs(m.a) < eps && std::fabs(m.d) < eps));
}

void Canvas::submitQuad(SDL_Texture* tex, const SDL_Vertex (&v)[4], bool quarterTurned) {
    // v: top-left, top-right, bottom-left, bottom-right.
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
    SDL_Vertex& c = f[4];
    c.position = {(v[0].position.x + v[3].position.x) / 2, (v[0].position.y + v[3].position.y) / 2};
    c.tex_coord = {(v[0].tex_coord.x + v[3].tex_coord.x) / 2, (v[0].tex_coord.y + v[3].tex_coord.y) / 2};
    static const int fan[12] = {4, 0, 1, 4, 1, 3, 4, 3, 2, 4, 2, 0};
    SDL_RenderGeometry(ren_, tex, f, 5, fan, 12);
}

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
        const SDL_FRect r{std::min(x0, x1), std::min(y0, y1), std::fabs(x1 - x0), std::fabs(y1 - y0)};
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
    submitQuad(nullptr, v, false);
}

void Canvas::draw(const SpriteDraw& s) {
    drawTextured(s.texture, s.source, s.rotated, s.quad, s.flipX, s.flipY, s.transform, s.color);
}

void Canvas::draw(const SolidDraw& r) { drawSolid(r.quad, r.transform, r.color); }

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
        it = texts_.emplace(std::move(key), CachedText{tex, frame_}).first;
    }
    it->second.lastUsed = frame_;
    const CanvasTexture* tex = it->second.tex.get();
    if (tex == nullptr) return;
    const float w = static_cast<float>(tex->width()) / contentScale_;
    const float h = static_cast<float>(tex->height()) / contentScale_;
    drawTextured(tex, {0, 0, static_cast<float>(tex->width()), static_cast<float>(tex->height())}, false,
                 {t.x, t.top - h, w, h}, false, false, t.transform, t.color);
}

void Canvas::draw(const SliceDraw& n) {
    if (n.texture == nullptr || n.quad.w <= 0 || n.quad.h <= 0) return;
    const float W = n.source.w, H = n.source.h;
    const float L = std::clamp(n.insetLeft, 0.0f, W), R = std::clamp(n.insetRight, 0.0f, W - L);
    const float T = std::clamp(n.insetTop, 0.0f, H), B = std::clamp(n.insetBottom, 0.0f, H - T);
    // Corners keep their size in points unless the quad is too small for them.
    float l = L / contentScale_, r = R / contentScale_, t = T / contentScale_, b = B / contentScale_;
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
            if (n.rotated) {
                // Upright cell (x, y) of the frame lies in the stored region at
                // (H - y - h, x) measured from its top-left.
                src = {n.source.x + (H - sy[j + 1]), n.source.y + sx[i], sx[i + 1] - sx[i], sy[j + 1] - sy[j]};
            }
            drawTextured(n.texture, src, n.rotated, q, false, false, n.transform, n.color);
        }
}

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
    const SDL_Rect& cur = clips_.empty() ? baseClip_ : clips_.back();
    SDL_Rect out;
    if (!SDL_IntersectRect(&r, &cur, &out)) out = {cur.x, cur.y, 0, 0};
    clips_.push_back(out);
    setClip();
}

void Canvas::popClip() {
    if (!clips_.empty()) clips_.pop_back();
    setClip();
}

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

TexturePtr Canvas::textureFromSurface(SDL_Surface* surface) {
    if (surface == nullptr) return nullptr;
    SDL_Texture* t = SDL_CreateTextureFromSurface(ren_, surface);
    if (t == nullptr) {
        QB_LOGE("cannot make a texture: %s", SDL_GetError());
        return nullptr;
    }
    SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(t, SDL_ScaleModeLinear);
    return TexturePtr(new CanvasTexture(t, surface->w, surface->h, alive_));
}

TexturePtr Canvas::loadTexture(const std::string& path, bool cache) {
    if (cache) {
        auto it = textures_.find(path);
        if (it != textures_.end()) return it->second;
    }
    SDL_Surface* s = IMG_Load(path.c_str());
    if (s == nullptr) {
        QB_LOGW("cannot load picture %s: %s", path.c_str(), IMG_GetError());
        return nullptr;
    }
    TexturePtr t = textureFromSurface(s);
    SDL_FreeSurface(s);
    if (t && cache) textures_.emplace(path, t);
    return t;
}

void Canvas::removeTexture(const std::string& path) { textures_.erase(path); }
void Canvas::removeAllTextures() { textures_.clear(); }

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

void Canvas::beginTarget(RenderTarget& target, Rgba clear) {
    if (target_ != nullptr) endTarget();
    target_ = &target;
    SDL_SetRenderTarget(ren_, target.tex_->tex_);
    const RectF& a = target.area_;
    const float cs = contentScale_;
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
    SDL_SetRenderTarget(ren_, nullptr);
    clips_.clear();
    applyView();
    setClip();
}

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
