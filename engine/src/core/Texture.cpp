/*
 * Keeps one texture per full path and puts off reading PNG pixels until they are wanted.
 * TextureCache::addImage() needs just the size; the pixels come later through handle(), one at a
 * time, or through request() and loadRequested(), as a batch. Both ways end in adopt(), which
 * either stores the renderer's handle or marks the texture unreadable. Handles belong to one
 * renderer, so the generation noted at creation is compared before loading or unloading.
 */
#include "engine/Texture.h"

#include <unistd.h>

#include "engine/Director.h"
#include "engine/Log.h"
#include "engine/RegularFile.h"
#include "engine/Renderer.h"

namespace engine {

Size Texture::getContentSize() const {
    float s = Director::getInstance()->getContentScaleFactor();
    return Size(static_cast<float>(width_) / s, static_cast<float>(height_) / s);
}

std::uint64_t Texture::handle() const {
    // An unreadable texture answers 0 at once, so a bad file is not read again on each draw.
    if (handle_ != 0 || unreadable_) return handle_;
    Director* d = Director::getInstance();
    if (d->rendererGeneration() != rendererGeneration_) return 0;  // made for a renderer since replaced
    TextureInfo info;
    // A failed load is turned into handle 0, which adopt() records as unreadable.
    if (!d->getRenderer().loadTexture(path_, info)) info.handle = 0;
    adopt(info);
    return handle_;
}

bool Texture::adopt(const TextureInfo& info) const {
    if (info.handle == 0) {
        QB_LOGW("texture: %s cannot be read", path_.c_str());
        unreadable_ = true;
        return false;
    }
    if (info.widthPx != width_ || info.heightPx != height_) {
        QB_LOGW("texture: %s is %d x %d, its header said %d x %d", path_.c_str(), info.widthPx, info.heightPx,
                width_, height_);
        // Sizes from the header may already be built into frames and layout, so a picture of
        // another size is refused. Its handle is released here because the texture does not store
        // it.
        Director::getInstance()->getRenderer().unloadTexture(info.handle);
        unreadable_ = true;
        return false;
    }
    handle_ = info.handle;
    return true;
}

void Texture::request() {
    // The requested_ flag keeps a texture from entering the batch twice.
    if (handle_ != 0 || unreadable_ || requested_) return;
    requested_ = true;
    Director::getInstance()->getTextureCache()->requested_.emplace_back(this);
}

Texture::~Texture() {
    // A texture can outlive the renderer that loaded it (setRenderer); then
    // its handle means nothing to the current one.
    Director* d = Director::getInstance();
    if (handle_ && d->rendererGeneration() == rendererGeneration_) d->getRenderer().unloadTexture(handle_);
}

Texture* TextureCache::addImage(const std::string& nameOrPath) {
    Director* d = Director::getInstance();
    std::string path = d->fullPathForFilename(nameOrPath);
    if (path.empty()) {
        QB_LOGW("texture: %s not found", nameOrPath.c_str());
        return nullptr;
    }
    auto it = textures_.find(path);
    // The cache keeps its reference; a caller that wants the texture beyond its removal from the
    // cache must hold one too.
    if (it != textures_.end()) return it->second.get();
    // Both renderers read pictures by path: a name that is no regular file
    // of a picture's size (a directory, a FIFO, a huge file) is skipped here
    // before either of them opens it.
    if (const int fd = openRegularFile(path, kMaxFileBytes); fd >= 0) {
        ::close(fd);
    } else {
        QB_LOGW("texture: %s skipped", path.c_str());
        return nullptr;
    }
    auto* t = new Texture();
    t->path_ = path;
    t->rendererGeneration_ = d->rendererGeneration();
    // Frees the new texture on the early return below.
    RefPtr<Texture> keep = RefPtr<Texture>::adopt(t);
    // A PNG is read when first drawn; any other picture now, to know its size.
    if (!readPngSize(path, t->width_, t->height_)) {
        TextureInfo info;
        if (!d->getRenderer().loadTexture(path, info)) {
            QB_LOGW("texture: %s cannot be read", path.c_str());
            return nullptr;
        }
        t->width_ = info.widthPx;
        t->height_ = info.heightPx;
        t->handle_ = info.handle;
    }
    // Stored only once the size is known, so a picture that failed is tried afresh by the next
    // call.
    textures_[path] = keep;
    return t;
}

void TextureCache::loadRequested() {
    if (requested_.empty()) return;
    std::vector<RefPtr<Texture>> batch;
    // Swapping first means requests made during the load go into the next batch, while batch keeps
    // these textures alive for the raw pointers in load.
    batch.swap(requested_);
    std::vector<std::string> paths;
    std::vector<Texture*> load;
    Director* d = Director::getInstance();
    for (auto& t : batch) {
        // Cleared for skipped textures too, so they can be requested again.
        t->requested_ = false;
        if (t->handle_ != 0 || t->unreadable_ || t->rendererGeneration_ != d->rendererGeneration()) continue;
        // A texture nothing but this batch holds any more is not worth reading.
        if (t->getReferenceCount() <= 1) continue;
        paths.push_back(t->path_);
        load.push_back(t.get());
    }
    if (load.empty()) return;
    const std::vector<TextureInfo> infos = d->getRenderer().loadTextures(paths);
    // Answers are matched to textures by position; a list that is too short is filled up with
    // empty infos.
    for (std::size_t i = 0; i < load.size(); ++i) load[i]->adopt(i < infos.size() ? infos[i] : TextureInfo{});
}

Texture* TextureCache::getTextureForKey(const std::string& nameOrPath) const {
    auto it = textures_.find(nameOrPath);
    // The name is tried as a stored full path first, and resolved through the file search only
    // when that misses.
    if (it == textures_.end()) it = textures_.find(Director::getInstance()->fullPathForFilename(nameOrPath));
    return it == textures_.end() ? nullptr : it->second.get();
}

void TextureCache::removeTexture(Texture* texture) {
    for (auto it = textures_.begin(); it != textures_.end(); ++it)
        if (it->second.get() == texture) {
            textures_.erase(it);
            return;
        }
}

void TextureCache::removeTextureForKey(const std::string& nameOrPath) {
    if (Texture* t = getTextureForKey(nameOrPath)) removeTexture(t);
}

void TextureCache::removeUnusedTextures() {
    for (auto it = textures_.begin(); it != textures_.end();) {
        // A count of 1 is the cache's own reference. A texture waiting in requested_ has a second
        // one and stays.
        if (it->second->getReferenceCount() == 1) it = textures_.erase(it);
        else ++it;
    }
}

// Textures held elsewhere live on, but addImage() will then create a new object for the same path.
void TextureCache::removeAllTextures() {
    requested_.clear();
    textures_.clear();
}

} // namespace engine
