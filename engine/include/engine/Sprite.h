#pragma once
// Sprite frames, the atlas cache and sprites.
#include <map>
#include <string>

#include "engine/Node.h"
#include "engine/Texture.h"
#include "engine/TextureUse.h"

namespace engine {

// A picture inside a texture. Pixel values as in the atlas; sizes in points
// are pixels ÷ content scale.
class SpriteFrame : public Ref {
public:
    // rectPx: where the (trimmed) picture lies in the texture, its size as
    // shown (unrotated). offsetPx: centre of the trimmed picture minus centre
    // of the original, y up. originalSizePx: the untrimmed size.
    static SpriteFrame* create(Texture* texture, const Rect& rectPx, bool rotated = false,
                               const Vec2& offsetPx = {}, const Size& originalSizePx = {});
    Texture* getTexture() const { return texture_.get(); }
    const Rect& getRectInPixels() const { return rect_; }
    bool isRotated() const { return rotated_; }
    const Vec2& getOffsetInPixels() const { return offset_; }
    const Size& getOriginalSizeInPixels() const { return original_; }
    // Untrimmed size in points: the content size of a sprite showing it.
    Size getOriginalSize() const;
    Rect getRect() const;  // rectPx in points
    const std::string& getName() const { return name_; }

private:
    friend class SpriteFrameCache;
    friend class Sprite;
    SpriteFrame() = default;
    RefPtr<Texture> texture_;
    Rect rect_;
    bool rotated_ = false;
    Vec2 offset_;
    Size original_;
    std::string name_;
};

// Frames by name, from .plist atlases (XML property list, format 2: a
// "frames" dictionary whose entries carry "frame", "offset", "rotated",
// "sourceColorRect" and "sourceSize"; "metadata" names the texture file,
// which is looked up next to the plist first; a frame on another sheet of
// the atlas names its own "textureFileName"). Owned by the Director.
class SpriteFrameCache {
public:
    static SpriteFrameCache* getInstance();

    // Loads every frame of the atlas; false (and a log line) when the file,
    // its texture or its format is bad. Frames already cached under the same
    // name are replaced.
    bool addSpriteFramesWithFile(const std::string& plist);
    // The same with the texture given explicitly.
    bool addSpriteFramesWithFile(const std::string& plist, const std::string& textureFile);
    void addSpriteFrame(SpriteFrame* frame, const std::string& name);
    SpriteFrame* getSpriteFrameByName(const std::string& name) const;
    bool hasSpriteFrame(const std::string& name) const { return frames_.count(name) != 0; }
    void removeSpriteFrameByName(const std::string& name);
    void removeSpriteFramesFromFile(const std::string& plist);
    void removeSpriteFrames();
    std::size_t count() const { return frames_.size(); }

private:
    std::map<std::string, RefPtr<SpriteFrame>> frames_;
    std::map<std::string, std::vector<std::string>> byFile_;
};

class Sprite : public Node {
public:
    // A sprite with no picture (content size 0 until a frame is set).
    static Sprite* create();
    // From an image file (a resource name or a path): the whole texture.
    static Sprite* create(const std::string& imageFile);
    static Sprite* createWithSpriteFrameName(const std::string& frameName);
    static Sprite* createWithSpriteFrame(SpriteFrame* frame);
    static Sprite* createWithTexture(Texture* texture);
    const char* className() const override { return "Sprite"; }

    // Replaces the picture; the content size becomes the frame's original
    // size. A missing name leaves the sprite unchanged and returns false.
    bool setSpriteFrame(const std::string& frameName);
    void setSpriteFrame(SpriteFrame* frame);
    SpriteFrame* getSpriteFrame() const { return frame_.get(); }
    // Switches to a whole image file.
    bool setTexture(const std::string& imageFile);
    void setTexture(Texture* texture);
    Texture* getTexture() const { return frame_ ? frame_->getTexture() : nullptr; }
    // Shows only this part (points, origin top-left of the frame's picture).
    void setTextureRect(const Rect& rectPoints);
    Rect getTextureRect() const;

    void setFlippedX(bool f) { flipX_ = f; }
    void setFlippedY(bool f) { flipY_ = f; }
    bool isFlippedX() const { return flipX_; }
    bool isFlippedY() const { return flipY_; }
    // Name of the frame or image file shown (for descriptions).
    const std::string& getPictureName() const { return pictureName_; }

    void draw(Renderer& r, const AffineTransform& nodeToWorld, std::uint8_t opacity) override;
    void describe(NodeInfo& info) const override;
    void onEnter() override;
    void onExit() override;

protected:
    Sprite();
    // Holds a use of the texture while in the running scene.
    void updateTextureUse();
    RefPtr<SpriteFrame> frame_;
    TextureUse use_;
    Rect rectPx_;        // shown part of the frame, texture pixels
    Vec2 quadOrigin_;    // where the quad starts in node space, points
    Size quadSize_;      // points
    bool flipX_ = false, flipY_ = false;
    std::string pictureName_;
};

} // namespace engine
