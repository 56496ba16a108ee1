#pragma once
// Textures are loaded by the installed Renderer (see Renderer.h) and shared
// through the TextureCache. Sizes are in pixels; divide by the content scale
// (Director::getContentScaleFactor(), 2 for the game's "hd" art) for points.
#include <cstdint>
#include <map>
#include <string>

#include "engine/Ref.h"
#include "engine/Types.h"

namespace engine {

class Renderer;

class Texture : public Ref {
public:
    int pixelsWide() const { return width_; }
    int pixelsHigh() const { return height_; }
    // Content size in points (pixels ÷ content scale).
    Size getContentSize() const;
    const std::string& path() const { return path_; }
    // What the renderer that loaded the texture uses to find it again.
    std::uint64_t handle() const { return handle_; }

    ~Texture() override;

private:
    friend class TextureCache;
    Texture() = default;
    int width_ = 0, height_ = 0;
    std::string path_;
    std::uint64_t handle_ = 0;
    std::uint64_t rendererGeneration_ = 0;
};

// Textures by full path. Owned by the Director.
class TextureCache {
public:
    // Loads (or finds) the texture for a resource name or path; the name is
    // resolved through Director::fullPathForFilename. nullptr when the file is
    // missing or the renderer cannot read it.
    Texture* addImage(const std::string& nameOrPath);
    Texture* getTextureForKey(const std::string& nameOrPath) const;
    void removeTexture(Texture* texture);
    void removeTextureForKey(const std::string& nameOrPath);
    // Drops the textures nothing else uses.
    void removeUnusedTextures();
    void removeAllTextures();
    std::size_t count() const { return textures_.size(); }

private:
    std::map<std::string, RefPtr<Texture>> textures_;
};

} // namespace engine
