/*
 * Reads texture atlases from plists into named frames, and keeps for each sprite the one frame it
 * shows. Frames hold their measures in pixels; what leaves them for layout is divided by the
 * content scale factor. Changing a sprite's picture, by name, by texture or by rectangle, ends in
 * setSpriteFrame(SpriteFrame*), which works out the quad and content size that draw() later hands
 * to the renderer. That method also overwrites pictureName_, so callers wanting another name set
 * it afterwards.
 */
#include "engine/Sprite.h"

#include <cstdlib>
#include <filesystem>

#include "engine/Director.h"
#include "engine/Log.h"
#include "engine/NodeInfo.h"
#include "engine/Plist.h"
#include "engine/Renderer.h"

namespace engine {

namespace {
// Pixels per point: pixels divided by this give points. Sprites store the result, so a factor
// changed later reaches them when their frame is next set.
float scale() { return Director::getInstance()->getContentScaleFactor(); }

// The numbers in "{{x,y},{w,h}}" or "{x,y}", in order.
std::vector<float> numbers(const std::string& s) {
    std::vector<float> out;
    const char* p = s.c_str();
    while (*p) {
        if ((*p >= '0' && *p <= '9') || *p == '-' || *p == '+' || *p == '.') {
            char* end = nullptr;
            float v = std::strtof(p, &end);
            // A lone sign or dot starts no number; without this step the loop would stay on it
            // forever.
            if (end == p) { ++p; continue; }
            out.push_back(v);
            p = end;
        } else {
            ++p;
        }
    }
    return out;
}
// Wants exactly four numbers, so "{{2,3},{10,20}}" gives x 2, y 3, width 10, height 20. On failure
// r keeps its old value.
bool parseRect(const Value& v, Rect& r) {
    auto n = numbers(v.asString());
    if (n.size() != 4) return false;
    r = Rect(n[0], n[1], n[2], n[3]);
    return true;
}
// Leaves a and b alone on failure, which lets callers preset defaults.
bool parsePair(const Value& v, float& a, float& b) {
    auto n = numbers(v.asString());
    if (n.size() != 2) return false;
    a = n[0];
    b = n[1];
    return true;
}
} // namespace

// ---- SpriteFrame

SpriteFrame* SpriteFrame::create(Texture* texture, const Rect& rectPx, bool rotated, const Vec2& offsetPx,
                                 const Size& originalSizePx) {
    if (!texture) return nullptr;
    auto* f = new SpriteFrame();
    f->texture_ = texture;
    f->rect_ = rectPx;
    f->rotated_ = rotated;
    f->offset_ = offsetPx;
    // Without a usable untrimmed size the frame counts as untrimmed: a 30 x 20 rectangle with
    // original size 0 x 0 gets 30 x 20.
    f->original_ = (originalSizePx.width > 0 && originalSizePx.height > 0) ? originalSizePx : rectPx.size;
    f->autorelease();
    return f;
}

Size SpriteFrame::getOriginalSize() const { return original_ / scale(); }

Rect SpriteFrame::getRect() const {
    float s = scale();
    return Rect(rect_.origin / s, rect_.size / s);
}

// ---- SpriteFrameCache

SpriteFrameCache* SpriteFrameCache::getInstance() { return Director::getInstance()->getSpriteFrameCache(); }

bool SpriteFrameCache::addSpriteFramesWithFile(const std::string& plist) { return addSpriteFramesWithFile(plist, ""); }

// Returns false only before any frame is registered. After that a malformed frame, or one whose
// sheet is missing, is logged and skipped, and the call still returns true.
bool SpriteFrameCache::addSpriteFramesWithFile(const std::string& plist, const std::string& textureFile) {
    Director* d = Director::getInstance();
    std::string path = d->fullPathForFilename(plist);
    if (path.empty()) {
        QB_LOGW("atlas %s not found", plist.c_str());
        return false;
    }
    PlistResult res = readPlistFile(path);
    if (!res.ok || !res.value.isDict()) {
        QB_LOGW("atlas %s: %s", plist.c_str(), res.ok ? "not a dictionary" : res.error.c_str());
        return false;
    }
    const Value& frames = res.value["frames"];
    const Value& meta = res.value["metadata"];
    if (!frames.isDict()) {
        QB_LOGW("atlas %s has no frames", plist.c_str());
        return false;
    }
    int format = static_cast<int>(meta["format"].asInt());
    // An atlas that states no format is read as format 2. Formats 1 and 2 share their key names,
    // format 3 has its own.
    if (meta["format"].isNull()) format = 2;
    if (format != 1 && format != 2 && format != 3) {
        QB_LOGW("atlas %s: format %d not supported", plist.c_str(), format);
        return false;
    }

    // A texture named by the atlas: looked up next to the atlas first.
    auto sheet = [&](const std::string& name) -> Texture* {
        // With the error_code overload a file system error counts as "not there" instead of
        // throwing, and the name then goes through the normal file search.
        std::filesystem::path sibling = std::filesystem::path(path).parent_path() / name;
        std::error_code ec;
        if (std::filesystem::is_regular_file(sibling, ec)) return d->getTextureCache()->addImage(sibling.string());
        return d->getTextureCache()->addImage(name);
    };
    // The texture: given, or named by the metadata, or the atlas's own name
    // with .png. A frame on another sheet names its own ("textureFileName").
    Texture* tex = nullptr;
    std::string texName = textureFile;
    if (texName.empty()) {
        texName = meta["realTextureFileName"].asString();
        if (texName.empty()) texName = meta["textureFileName"].asString();
        // For "ui/hero.plist" this gives "hero.png"; the directory can go because sheet() looks
        // beside the atlas first.
        if (texName.empty()) texName = std::filesystem::path(plist).replace_extension(".png").filename().string();
        tex = sheet(texName);
    } else {
        tex = d->getTextureCache()->addImage(texName);
    }
    if (!tex) {
        QB_LOGW("atlas %s: texture %s missing", plist.c_str(), texName.c_str());
        return false;
    }
    // Sheets named by single frames, each looked up once per call. A failed lookup is kept as
    // null, so it is not repeated for the next frame on that sheet.
    std::map<std::string, Texture*> pages;

    std::vector<std::string> names;
    for (const auto& [name, f] : frames.asDict()) {
        Rect rect;
        bool rotated = false;
        float ox = 0, oy = 0, sw = 0, sh = 0;
        bool ok;
        if (format == 3) {
            ok = parseRect(f["textureRect"], rect) && parsePair(f["spriteSourceSize"], sw, sh);
            // The result is ignored on purpose of the defaults above: a missing or malformed
            // offset stays 0,0.
            parsePair(f["spriteOffset"], ox, oy);
            rotated = f["textureRotated"].asBool();
        } else {
            ok = parseRect(f["frame"], rect) && parsePair(f["sourceSize"], sw, sh);
            parsePair(f["offset"], ox, oy);
            rotated = f["rotated"].asBool();
        }
        if (!ok || rect.size.width < 0 || rect.size.height < 0) {
            QB_LOGW("atlas %s: frame %s is malformed", plist.c_str(), name.c_str());
            continue;
        }
        Texture* frameTex = tex;
        // A texture chosen by the caller overrides the sheets that frames name for themselves.
        if (const std::string page = f["textureFileName"].asString(); !page.empty() && textureFile.empty()) {
            auto [at, fresh] = pages.emplace(page, nullptr);
            if (fresh) at->second = sheet(page);
            frameTex = at->second;
            if (!frameTex) {
                QB_LOGW("atlas %s: frame %s: texture %s missing", plist.c_str(), name.c_str(), page.c_str());
                continue;
            }
        }
        SpriteFrame* frame = SpriteFrame::create(frameTex, rect, rotated, Vec2(ox, oy), Size(sw, sh));
        addSpriteFrame(frame, name);
        names.push_back(name);
    }
    // The key is the plist name as passed, not the resolved path, so removeSpriteFramesFromFile()
    // needs the same spelling.
    auto& list = byFile_[plist];
    list.insert(list.end(), names.begin(), names.end());
    return true;
}

// A frame already stored under this name is replaced. The frame takes on the name too, and
// setSpriteFrame() passes it on as the picture name.
void SpriteFrameCache::addSpriteFrame(SpriteFrame* frame, const std::string& name) {
    if (!frame) return;
    frame->name_ = name;
    frames_[name] = frame;
}

SpriteFrame* SpriteFrameCache::getSpriteFrameByName(const std::string& name) const {
    auto it = frames_.find(name);
    return it == frames_.end() ? nullptr : it->second.get();
}

void SpriteFrameCache::removeSpriteFrameByName(const std::string& name) { frames_.erase(name); }

void SpriteFrameCache::removeSpriteFramesFromFile(const std::string& plist) {
    auto it = byFile_.find(plist);
    if (it == byFile_.end()) return;
    // Erasing goes by name alone. Sprites showing one of these frames hold their own reference and
    // keep drawing it.
    for (const auto& n : it->second) frames_.erase(n);
    byFile_.erase(it);
}

void SpriteFrameCache::removeSpriteFrames() {
    frames_.clear();
    byFile_.clear();
}

// ---- Sprite

Sprite::Sprite() { setAnchorPoint(Vec2(0.5f, 0.5f)); }

Sprite* Sprite::create() {
    auto* s = new Sprite();
    s->autorelease();
    return s;
}

Sprite* Sprite::create(const std::string& imageFile) {
    Texture* t = Director::getInstance()->getTextureCache()->addImage(imageFile);
    if (!t) return nullptr;
    Sprite* s = createWithTexture(t);
    // createWithTexture() has put the texture's full path here; the name the caller used replaces
    // it.
    s->pictureName_ = imageFile;
    return s;
}

Sprite* Sprite::createWithSpriteFrameName(const std::string& frameName) {
    SpriteFrame* f = SpriteFrameCache::getInstance()->getSpriteFrameByName(frameName);
    if (!f) {
        QB_LOGW("sprite frame %s not found", frameName.c_str());
        return nullptr;
    }
    return createWithSpriteFrame(f);
}

Sprite* Sprite::createWithSpriteFrame(SpriteFrame* frame) {
    if (!frame) return nullptr;
    Sprite* s = create();
    s->setSpriteFrame(frame);
    return s;
}

Sprite* Sprite::createWithTexture(Texture* texture) {
    if (!texture) return nullptr;
    Sprite* s = create();
    s->setTexture(texture);
    return s;
}

bool Sprite::setSpriteFrame(const std::string& frameName) {
    SpriteFrame* f = SpriteFrameCache::getInstance()->getSpriteFrameByName(frameName);
    if (!f) {
        QB_LOGW("sprite frame %s not found", frameName.c_str());
        return false;
    }
    setSpriteFrame(f);
    return true;
}

// Null is ignored and leaves the current picture in place.
void Sprite::setSpriteFrame(SpriteFrame* frame) {
    if (!frame) return;
    frame_ = frame;
    // Has to follow the assignment, since it reads the texture from frame_.
    updateTextureUse();
    pictureName_ = frame->getName();
    rectPx_ = frame->getRectInPixels();
    const float s = scale();
    const Size orig = frame->getOriginalSizeInPixels();
    const Vec2 off = frame->getOffsetInPixels();
    // Places the trimmed picture inside its untrimmed area. With original 100 x 80, rectangle 60 x
    // 40, offset (5,-10) and scale 2 the origin is (20+5, 20-10)/2 = (12.5, 5), the quad 30 x 20
    // and the content size 50 x 40.
    quadOrigin_ = Vec2((orig.width - rectPx_.size.width) / 2 + off.x, (orig.height - rectPx_.size.height) / 2 + off.y) / s;
    quadSize_ = rectPx_.size / s;
    // The untrimmed size is used, so frames trimmed differently from one original keep the same
    // content size and anchor point.
    setContentSize(orig / s);
}

bool Sprite::setTexture(const std::string& imageFile) {
    Texture* t = Director::getInstance()->getTextureCache()->addImage(imageFile);
    if (!t) return false;
    setTexture(t);
    pictureName_ = imageFile;
    return true;
}

void Sprite::setTexture(Texture* texture) {
    if (!texture) return;
    Rect r(0, 0, static_cast<float>(texture->pixelsWide()), static_cast<float>(texture->pixelsHigh()));
    auto* f = new SpriteFrame();
    f->texture_ = texture;
    f->rect_ = r;
    f->original_ = r.size;
    // adopt() takes over the reference that new created; once this local goes, the sprite's frame_
    // keeps the frame alive.
    RefPtr<SpriteFrame> frame = RefPtr<SpriteFrame>::adopt(f);
    setSpriteFrame(frame.get());
    pictureName_ = texture->path();
}

// Takes points and stores pixels: at scale 2, (10,0) with 20 x 30 becomes (20,0) with 40 x 60. The
// content size becomes that of the rectangle, and without a current frame nothing happens.
void Sprite::setTextureRect(const Rect& rectPoints) {
    if (!frame_) return;
    const float s = scale();
    // A new frame is built because the current one may be shared with the cache and other sprites.
    auto* f = new SpriteFrame();
    f->texture_ = frame_->texture_;
    f->rect_ = Rect(rectPoints.origin * s, rectPoints.size * s);
    f->original_ = f->rect_.size;
    f->name_ = frame_->name_;
    RefPtr<SpriteFrame> frame = RefPtr<SpriteFrame>::adopt(f);
    std::string keep = pictureName_;
    setSpriteFrame(frame.get());
    pictureName_ = keep;
}

Rect Sprite::getTextureRect() const {
    const float s = scale();
    return Rect(rectPx_.origin / s, rectPx_.size / s);
}

void Sprite::draw(Renderer& r, const AffineTransform& nodeToWorld, std::uint8_t opacity) {
    if (!frame_ || opacity == 0) return;
    QuadDraw q;
    q.texture = frame_->getTexture();
    q.source = rectPx_;
    q.rotated = frame_->isRotated();
    q.flipX = flipX_;
    q.flipY = flipY_;
    const Size& cs = getContentSize();
    // A flip mirrors the quad's place within the content size as well as its pixels. With width
    // 50, origin 12.5 and quad width 30, x becomes 50 - 12.5 - 30 = 7.5.
    float x = flipX_ ? cs.width - quadOrigin_.x - quadSize_.width : quadOrigin_.x;
    float y = flipY_ ? cs.height - quadOrigin_.y - quadSize_.height : quadOrigin_.y;
    q.dest = Rect(x, y, quadSize_.width, quadSize_.height);
    q.transform = nodeToWorld;
    q.color = Color4B(getColor(), opacity);
    r.drawQuad(q);
}

void Sprite::onEnter() {
    Node::onEnter();
    // Follows Node::onEnter() because updateTextureUse() depends on isRunning(); onExit() keeps
    // the same order.
    updateTextureUse();
}

void Sprite::onExit() {
    Node::onExit();
    updateTextureUse();
}

// Reports the texture as in use only while the sprite is running and has a frame; otherwise the
// use is set to null.
void Sprite::updateTextureUse() { use_.set(isRunning() && frame_ ? frame_->getTexture() : nullptr); }

void Sprite::describe(NodeInfo& info) const {
    Node::describe(info);
    info.flipX = flipX_;
    info.flipY = flipY_;
    info.picture = pictureName_;
}

} // namespace engine
