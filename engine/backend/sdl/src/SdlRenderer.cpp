/*
 * Paints quads, rectangles, text and nine-slices on a Canvas, at once or, while deferring() holds,
 * from a queue. For a window, beginFrame() empties the queue, each draw call adds its command to
 * pending_ and its bytes to frameKey_, and endFrame() compares that key with the one of the frame
 * on show. An equal frame is not painted, a similar one may be repainted in part, and otherwise
 * all is drawn. Captures go to a target of their own, which is read back as a surface and saved as
 * PNG, directly or through a background writer.
 */
#include "engine/sdl/SdlRenderer.h"

#include "engine/Log.h"
#include "engine/Texture.h"

#include <cmath>
#include <string_view>

namespace engine::sdl {
namespace {

Affine toAffine(const AffineTransform& t) { return {t.a, t.b, t.c, t.d, t.tx, t.ty}; }
RectF toRect(const Rect& r) { return {r.origin.x, r.origin.y, r.size.width, r.size.height}; }
Rgba toRgba(Color4B c) { return {c.r, c.g, c.b, c.a}; }

// What tells one frame's draw commands from another's, field by field.
template <class T>
void put(std::string& key, const T& v) {
    // Copies the raw bytes, so structs are put field by field: padding between fields could differ
    // for equal values. A 0.0 and a -0.0 also count as different, which costs no more than a
    // repaint.
    key.append(reinterpret_cast<const char*>(&v), sizeof v);
}
// The length goes first so that neighbouring strings cannot run together: "ab", "c" and "a", "bc"
// give different keys.
void put(std::string& key, const std::string& v) {
    put(key, v.size());
    key += v;
}
void put(std::string& key, const Rect& r) {
    put(key, r.origin.x);
    put(key, r.origin.y);
    put(key, r.size.width);
    put(key, r.size.height);
}
void put(std::string& key, const AffineTransform& t) {
    for (float f : {t.a, t.b, t.c, t.d, t.tx, t.ty}) put(key, f);
}
void put(std::string& key, Color4B c) {
    for (std::uint8_t b : {c.r, c.g, c.b, c.a}) put(key, b);
}

} // namespace

TtfFontMetrics::TtfFontMetrics(float contentScale) : fonts_(std::make_shared<FontLibrary>(contentScale)) {}

TtfFontMetrics::TtfFontMetrics(std::shared_ptr<FontLibrary> fonts) : fonts_(std::move(fonts)) {
    // Replaces a null library, so that layout() can use fonts_ without a check.
    if (!fonts_) fonts_ = std::make_shared<FontLibrary>(2.0f);
}

// The library lays out in pixels and callers work in points, so each measure is divided by the
// pixels per point: at 2, a line skip of 30 pixels becomes 15 points.
TextLayout TtfFontMetrics::layout(const std::string& text, const std::string& fontName, float fontSize,
                                  float wrapWidth) const {
    const float ppp = fonts_->pixelsPerPoint();
    const FontLibrary::Layout l = fonts_->layout(fontName, fontSize, text, wrapWidth);
    TextLayout out;
    out.lineHeight = static_cast<float>(l.lineSkipPx) / ppp;
    out.ascent = static_cast<float>(fonts_->ascentPx(fontName, fontSize)) / ppp;
    for (std::size_t i = 0; i < l.lines.size(); ++i)
        out.lines.push_back({l.lines[i], static_cast<float>(l.lineWidths[i]) / ppp});
    out.size = Size(static_cast<float>(l.widthPx) / ppp, static_cast<float>(l.heightPx) / ppp);
    return out;
}

SdlRenderer::SdlRenderer(std::shared_ptr<Canvas> canvas) : canvas_(std::move(canvas)) {}

SdlRenderer::~SdlRenderer() {
    // Goes first, while the rest of the renderer still exists.
    writer_.reset(); // finishes queued pictures
    capture_.reset();
    textures_.clear();
}

bool SdlRenderer::loadTexture(const std::string& fullPath, TextureInfo& out) {
    TexturePtr t = canvas_->loadTexture(fullPath, false);
    if (!t) return false;
    out.widthPx = t->width();
    out.heightPx = t->height();
    // The counter only grows, so a handle kept after unloadTexture() finds no texture rather than
    // someone else's.
    out.handle = nextHandle_++;
    textures_.emplace(out.handle, std::move(t));
    return true;
}

std::vector<TextureInfo> SdlRenderer::loadTextures(const std::vector<std::string>& fullPaths) {
    std::vector<TexturePtr> loaded = canvas_->loadTextures(fullPaths);
    // One entry per loaded slot, in the same order; a picture that failed keeps its default
    // TextureInfo.
    std::vector<TextureInfo> out(loaded.size());
    for (std::size_t i = 0; i < loaded.size(); ++i) {
        if (!loaded[i]) continue;
        out[i].widthPx = loaded[i]->width();
        out[i].heightPx = loaded[i]->height();
        out[i].handle = nextHandle_++;
        textures_.emplace(out[i].handle, std::move(loaded[i]));
    }
    return out;
}

// Handles are looked up when painting, so a queued command that still names this one draws
// nothing.
void SdlRenderer::unloadTexture(std::uint64_t handle) { textures_.erase(handle); }

void SdlRenderer::beginFrame(Color4B clear) {
    if (capture_) endCaptureToSurface(); // an unfinished capture must not swallow the frame
    frameOpen_ = true;
    if (!canvas_->hasWindow()) {
        canvas_->beginFrame(toRgba(clear));
        return;
    }
    // With a window nothing is painted yet: endFrame() needs the whole key before it can tell
    // whether the canvas has to be touched.
    clear_ = clear;
    pending_.clear();
    frameKey_.clear();
    frameStarts_.clear();
    // The clear colour comes before the first command's bytes; findChangedRegion() relies on that
    // place.
    put(frameKey_, clear);
}

namespace {

// The bytes of command i, from its start to the next start or, for the last one, to the end of the
// key. With starts 4 and 30 in a key of 50 bytes, command 1 is bytes 30 to 49. The view holds only
// until the key changes.
std::string_view commandKey(const std::string& key, const std::vector<std::size_t>& starts, std::size_t i) {
    const std::size_t end = i + 1 < starts.size() ? starts[i + 1] : key.size();
    return std::string_view(key).substr(starts[i], end - starts[i]);
}

} // namespace

// Collects the boxes of the commands that differ between the shown frame and the new one. False
// means that the clear colour changed and the whole output must be drawn. Going from A B C D to A
// X C D, head is 1 and tail is 2, so just the boxes of B and X are added.
bool SdlRenderer::findChangedRegion(ChangedRegion& region) const {
    // With no commands the whole key is the clear colour.
    const std::size_t clearOld = shownStarts_.empty() ? shownKey_.size() : shownStarts_.front();
    const std::size_t clearNew = frameStarts_.empty() ? frameKey_.size() : frameStarts_.front();
    if (std::string_view(shownKey_).substr(0, clearOld) != std::string_view(frameKey_).substr(0, clearNew))
        return false;
    // The commands before the first difference and after the last one draw
    // the same pixels as before; a pixel that none of the others reaches,
    // in either frame, is left as it is.
    const std::size_t n0 = shownStarts_.size(), n1 = frameStarts_.size();
    std::size_t head = 0, tail = 0;
    while (head < std::min(n0, n1) && commandKey(shownKey_, shownStarts_, head) == commandKey(frameKey_, frameStarts_, head))
        ++head;
    // Taking head off the limit keeps the two runs from overlapping. From A A to A, head is 1 and
    // tail must stay 0, which leaves the dropped second A as the change.
    while (tail < std::min(n0, n1) - head &&
           commandKey(shownKey_, shownStarts_, n0 - 1 - tail) == commandKey(frameKey_, frameStarts_, n1 - 1 - tail))
        ++tail;
    // The old boxes count as well: what moved away has to be wiped where it was.
    for (std::size_t i = head; i < n0 - tail; ++i) region.add(shownReach_[i].box);
    for (std::size_t i = head; i < n1 - tail; ++i) region.add(frameReach_[i].box);
    // A command that samples differently when clipped is drawn whole.
    for (bool grown = true; grown;) {
        // An added box can make the region touch another such command, so passes repeat until one
        // adds nothing.
        grown = false;
        for (const Canvas::Reach& r : frameReach_)
            if (!r.exact && region.intersects(r.box) && !region.contains(r.box)) {
                region.add(r.box);
                grown = true;
            }
    }
    return true;
}

void SdlRenderer::endFrame() {
    frameOpen_ = false;
    const Viewport vp = canvas_->viewport();
    ChangedRegion region({0, 0, vp.outputW, vp.outputH});
    bool partial = false;
    if (canvas_->hasWindow()) {
        // Same bytes, so same picture: neither paint() nor the canvas's endFrame() runs. A wanted
        // screenshot or a forced redraw goes on regardless.
        if (!redraw_ && framePath_.empty() && frameKey_ == shownKey_) {
            ++framesKept_;
            pending_.clear();
            return;
        }
        frameReach_.resize(pending_.size());
        for (std::size_t i = 0; i < pending_.size(); ++i) {
            // Runs each command through paint() once just to learn its reach. The results are
            // stored by the command's index, which is how findChangedRegion() pairs a box with its
            // bytes.
            canvas_->beginMeasure();
            std::visit([this](const auto& c) { paint(c); }, pending_[i]);
            frameReach_[i] = canvas_->endMeasure();
        }
        const bool sameOutput = vp.outputW == shownW_ && vp.outputH == shownH_;
        // A partial redraw builds on the pixels of the last frame, so it needs the same output
        // size and no forced redraw. findChangedRegion() stands last because it fills region,
        // which matters only once the other conditions hold.
        partial = partialRedraw_ && canvas_->isSoftware() && !redraw_ && sameOutput && findChangedRegion(region);
        redraw_ = false;
        ++framesDrawn_;
        if (partial) {
            ++framesInPart_;
            // Each rectangle is built up again from the clear colour, with every command that
            // touches it in the queued order. Unchanged commands below or above the changed one
            // must be painted too, or they would be missing there.
            for (const SDL_Rect& r : region.rects()) {
                canvas_->beginRegion(r, toRgba(clear_));
                for (std::size_t i = 0; i < pending_.size(); ++i)
                    if (SDL_HasIntersection(&frameReach_[i].box, &r))
                        std::visit([this](const auto& c) { paint(c); }, pending_[i]);
            }
        } else {
            canvas_->beginFrame(toRgba(clear_));
            for (const auto& command : pending_) std::visit([this](const auto& c) { paint(c); }, command);
        }
        pending_.clear();
        // Swapped, not copied: the old frame's buffers are used again for the next one, after
        // beginFrame() has cleared the key and the starts and the reaches have been resized.
        shownKey_.swap(frameKey_);
        shownStarts_.swap(frameStarts_);
        shownReach_.swap(frameReach_);
        shownW_ = vp.outputW;
        shownH_ = vp.outputH;
    }
    if (!framePath_.empty()) {
        const bool ok = canvas_->savePng(framePath_, PngCompression::Fast);
        // The request is cleared before the callback runs, so that the callback can ask for
        // another frame with captureNextFrame() and not have it wiped here.
        framePath_.clear();
        auto done = std::move(frameDone_);
        frameDone_ = nullptr;
        if (done) done(ok);
    }
    // The rectangles are named only after a partial redraw; null stands for the whole output.
    canvas_->endFrame(partial ? &region.rects() : nullptr);
}

// One request is held at a time: a second one before the frame ends replaces the first, whose
// callback is then not called.
void SdlRenderer::captureNextFrame(const std::string& pngPath, std::function<void(bool ok)> done) {
    framePath_ = pngPath;
    frameDone_ = std::move(done);
}

// The key must hold everything paint() reads from the command. A field that is painted but not put
// here could change without the frame being drawn again. The leading letter tells the kinds of
// command apart.
void SdlRenderer::drawQuad(const engine::QuadDraw& q) {
    if (deferring()) {
        nextCommand();
        put(frameKey_, 'q');
        put(frameKey_, q.texture ? q.texture->handle() : 0);
        put(frameKey_, q.source);
        for (bool b : {q.rotated, q.flipX, q.flipY}) put(frameKey_, b);
        put(frameKey_, q.dest);
        put(frameKey_, q.transform);
        put(frameKey_, q.color);
        pending_.emplace_back(q);
        return;
    }
    paint(q);
}

// A quad with no texture, or with one that has been unloaded, is skipped.
void SdlRenderer::paint(const engine::QuadDraw& q) {
    if (q.texture == nullptr) return;
    auto it = textures_.find(q.texture->handle());
    if (it == textures_.end()) return;
    SpriteDraw s;
    s.texture = it->second.get();
    s.source = toRect(q.source);
    s.rotated = q.rotated;
    s.quad = toRect(q.dest);
    s.flipX = q.flipX;
    s.flipY = q.flipY;
    s.transform = toAffine(q.transform);
    s.color = toRgba(q.color);
    canvas_->draw(s);
}

void SdlRenderer::drawRect(const engine::RectDraw& r) {
    if (deferring()) {
        nextCommand();
        put(frameKey_, 'r');
        put(frameKey_, r.dest);
        put(frameKey_, r.transform);
        put(frameKey_, r.color);
        pending_.emplace_back(r);
        return;
    }
    paint(r);
}

void SdlRenderer::paint(const engine::RectDraw& r) {
    canvas_->draw(SolidDraw{toRect(r.dest), toAffine(r.transform), toRgba(r.color)});
}

void SdlRenderer::drawText(const engine::TextDraw& t) {
    if (deferring()) {
        // Checked before nextCommand(), since the key is built from the layout's lines.
        if (t.layout == nullptr) return;
        nextCommand();
        put(frameKey_, 't');
        // The content goes in, not the pointer, so a layout built again with the same lines still
        // counts as unchanged.
        for (const TextLine& line : t.layout->lines) {
            put(frameKey_, line.text);
            put(frameKey_, line.width);
        }
        put(frameKey_, t.layout->lineHeight);
        put(frameKey_, t.fontName);
        put(frameKey_, t.fontSize);
        put(frameKey_, t.box);
        put(frameKey_, t.hAlign);
        put(frameKey_, t.vOffset);
        put(frameKey_, t.transform);
        put(frameKey_, t.color);
        pending_.emplace_back(t);
        return;
    }
    paint(t);
}

void SdlRenderer::paint(const engine::TextDraw& t) {
    if (t.layout == nullptr) return;
    const float top = t.box.getMaxY() - t.vOffset;
    for (std::size_t i = 0; i < t.layout->lines.size(); ++i) {
        const TextLine& line = t.layout->lines[i];
        // An empty line draws nothing but keeps its place, as positions come from i.
        if (line.text.empty()) continue;
        TextLineDraw d;
        d.font = t.fontName;
        d.size = t.fontSize;
        d.text = line.text;
        d.top = top - static_cast<float>(i) * t.layout->lineHeight;
        switch (t.hAlign) {
        case TextHAlignment::Left: d.x = t.box.getMinX(); break;
        case TextHAlignment::Center: d.x = t.box.getMidX() - line.width / 2; break;
        case TextHAlignment::Right: d.x = t.box.getMaxX() - line.width; break;
        }
        d.transform = toAffine(t.transform);
        d.color = toRgba(t.color);
        canvas_->draw(d);
    }
}

// Queued like a quad; the four insets are part of the key because they move the inner cuts.
void SdlRenderer::drawNineSlice(const engine::NineSliceDraw& n) {
    if (deferring()) {
        nextCommand();
        put(frameKey_, 'n');
        put(frameKey_, n.texture ? n.texture->handle() : 0);
        put(frameKey_, n.source);
        put(frameKey_, n.rotated);
        for (float f : {n.insetLeft, n.insetRight, n.insetTop, n.insetBottom}) put(frameKey_, f);
        put(frameKey_, n.dest);
        put(frameKey_, n.transform);
        put(frameKey_, n.color);
        pending_.emplace_back(n);
        return;
    }
    paint(n);
}

void SdlRenderer::paint(const engine::NineSliceDraw& n) {
    if (n.texture == nullptr) return;
    auto it = textures_.find(n.texture->handle());
    if (it == textures_.end()) return;
    SliceDraw d;
    d.texture = it->second.get();
    d.source = toRect(n.source);
    d.rotated = n.rotated;
    d.insetLeft = n.insetLeft;
    d.insetRight = n.insetRight;
    d.insetTop = n.insetTop;
    d.insetBottom = n.insetBottom;
    d.quad = toRect(n.dest);
    d.transform = toAffine(n.transform);
    d.color = toRgba(n.color);
    canvas_->draw(d);
}

// Takes its size in pixels, while the target is made in points: 200 by 100 pixels at a content
// scale of 2 become 100 by 50. On false no capture is open, not even one that was open before.
bool SdlRenderer::beginCapture(int widthPx, int heightPx, Color4B clear) {
    if (capture_) {
        QB_LOGW("captures do not nest; the open one is dropped");
        canvas_->endTarget();
        capture_.reset();
    }
    if (widthPx <= 0 || heightPx <= 0) return false;
    const float cs = canvas_->contentScale();
    capture_ = canvas_->createTarget({0, 0, static_cast<float>(widthPx) / cs, static_cast<float>(heightPx) / cs});
    if (!capture_) return false;
    canvas_->beginTarget(*capture_, toRgba(clear));
    return true;
}

SDL_Surface* SdlRenderer::endCaptureToSurface() {
    if (!capture_) return nullptr;
    // Read before the target is closed and dropped. The capture ends even when reading gives null.
    // The caller has to free the surface, as endCapture() does.
    SDL_Surface* s = canvas_->readTarget(*capture_);
    canvas_->endTarget();
    capture_.reset();
    return s;
}

bool SdlRenderer::endCapture(const std::string& pngPath) {
    SDL_Surface* s = endCaptureToSurface();
    if (s == nullptr) return false;
    const bool ok = savePng(s, pngPath);
    SDL_FreeSurface(s);
    return ok;
}

AsyncPngWriter& SdlRenderer::pngWriter() {
    // Made on first use, and given the poster at that moment.
    if (!writer_) {
        writer_ = std::make_unique<AsyncPngWriter>();
        if (poster_) writer_->setPoster(poster_);
    }
    return *writer_;
}

// False means that nothing was queued and done will not be called. Unlike in endCapture(), the
// surface is not freed here but passes to the writer.
bool SdlRenderer::endCaptureAsync(const std::string& pngPath, std::function<void(bool ok)> done) {
    SDL_Surface* s = endCaptureToSurface();
    if (s == nullptr) return false;
    pngWriter().write(s, pngPath, [done = std::move(done)](bool ok, const std::string&) {
        if (done) done(ok);
    });
    return true;
}

void SdlRenderer::setTextInputActive(bool active) {
    if (textInput_) textInput_(active);
}

} // namespace engine::sdl
