#pragma once
// Textures are loaded by the installed Renderer (see Renderer.h) and shared
// through the TextureCache. Sizes are in pixels; divide by the content scale
// (Director::getContentScaleFactor(), 2 for the game's "hd" art) for points.
//
// A PNG's pixels are read only when they are going to be drawn: its size
// comes from the file's header at once; a node of the running scene that
// shows the texture (a sprite, an edit box's background) holds a use of it,
// and the next drawn frame loads every texture in use before it draws
// (several at a time where the renderer can), so no frame shows a picture
// missing. A frame nobody draws loads nothing, and a picture only nodes
// outside the running scene show is read when it is first drawn.
//
// Pixels of textures nobody uses are kept within a budget (TextureCache::
// setIdleBudget), the most recently used first; the rest are given back at
// the end of the frame and read again when next shown. So memory follows
// what the scene shows, not everything it ever showed.
#include <cstddef>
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
    // Bytes its pixels take while loaded (4 a pixel), else 0.
    std::size_t loadedBytes() const;
    // Nodes of the running scene showing it (see TextureUse).
    int uses() const { return uses_; }

    ~Texture() override;

private:
    friend class TextureCache;
    friend class TextureUse;
    Texture() = default;
    // The next drawn frame loads it first (while it is in use).
    void request();
    void addUse();
    void removeUse();
    // Gives the pixels back to the renderer; they are read again when next
    // drawn.
    void unload();
    // Takes what the renderer reported; false (and the texture stays
    // unreadable) when it failed or disagrees with the header's size.
    bool adopt(const TextureInfo& info) const;
    int width_ = 0, height_ = 0;
    std::string path_;
    mutable std::uint64_t handle_ = 0;
    mutable bool unreadable_ = false;
    bool requested_ = false;
    std::uint64_t rendererGeneration_ = 0;
    int uses_ = 0;
    std::uint64_t idleSince_ = 0;  // the cache's count of ended uses when its last one ended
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
    // Loads every requested texture in use and not loaded yet, in one batch
    // (the director calls it before it draws a frame or a capture).
    void loadRequested();

    // Memory kept for the pixels of textures nobody uses (default 16 MiB):
    // a picture shown again soon is not read again. Beyond it the least
    // recently used give theirs back, at the end of the frame (trim). The
    // pixels of textures in use are always kept, whatever they take.
    void setIdleBudget(std::size_t bytes);
    std::size_t idleBudget() const { return idleBudget_; }
    // Pixels loaded now: all of them, and those of textures nobody uses.
    std::size_t loadedBytes() const;
    std::size_t idleBytes() const;
    // Brings the idle pixels back within the budget (the director calls it
    // at the end of every frame; it does nothing when no use ended and
    // nothing was loaded since).
    void trim();

private:
    friend class Texture;
    std::map<std::string, RefPtr<Texture>> textures_;
    std::vector<RefPtr<Texture>> requested_;
    std::size_t idleBudget_ = 16u << 20;
    std::uint64_t endedUses_ = 0;
    bool trimDue_ = false;
};

} // namespace engine
