#pragma once
// Textures are loaded by the installed Renderer (see Renderer.h) and shared
// through the TextureCache. Sizes are in pixels; divide by the content scale
// (Director::getContentScaleFactor(), 2 for the game's "hd" art) for points.
//
// A PNG's pixels are read only when they are going to be drawn: its size
// comes from the file's header at once; a sprite that shows the texture
// requests it, and the next drawn frame loads every requested texture
// before it draws (several at a time where the renderer can), so no frame
// shows a picture missing. A frame nobody draws loads nothing.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "engine/Ref.h"
#include "engine/Types.h"

namespace engine {

class Renderer;
struct TextureInfo;

class Texture : public Ref {
public:
    int pixelsWide() const { return width_; }
    int pixelsHigh() const { return height_; }
    // Content size in points (pixels ÷ content scale).
    Size getContentSize() const;
    const std::string& path() const { return path_; }
    // What the renderer that loaded the texture uses to find it again; loads
    // the pixels when that has not happened yet. 0 when they cannot be read.
    std::uint64_t handle() const;
    bool isLoaded() const { return handle_ != 0; }
    // The texture is going to be shown: the next drawn frame loads it first.
    void request();

    ~Texture() override;

private:
    friend class TextureCache;
    Texture() = default;
    // Takes what the renderer reported; false (and the texture stays
    // unreadable) when it failed or disagrees with the header's size.
    bool adopt(const TextureInfo& info) const;
    int width_ = 0, height_ = 0;
    std::string path_;
    mutable std::uint64_t handle_ = 0;
    mutable bool unreadable_ = false;
    bool requested_ = false;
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
    // Loads every requested texture not loaded yet, in one batch (the
    // director calls it before it draws a frame or a capture).
    void loadRequested();

private:
    friend class Texture;
    std::map<std::string, RefPtr<Texture>> textures_;
    std::vector<RefPtr<Texture>> requested_;
};

} // namespace engine
