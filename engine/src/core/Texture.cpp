#include "engine/Texture.h"

#include "engine/Director.h"
#include "engine/Log.h"
#include "engine/Renderer.h"

namespace engine {

Size Texture::getContentSize() const {
    float s = Director::getInstance()->getContentScaleFactor();
    return Size(static_cast<float>(width_) / s, static_cast<float>(height_) / s);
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
    if (it != textures_.end()) return it->second.get();
    TextureInfo info;
    Renderer& r = d->getRenderer();
    if (!r.loadTexture(path, info)) {
        QB_LOGW("texture: %s cannot be read", path.c_str());
        return nullptr;
    }
    auto* t = new Texture();
    t->width_ = info.widthPx;
    t->height_ = info.heightPx;
    t->handle_ = info.handle;
    t->path_ = path;
    t->rendererGeneration_ = d->rendererGeneration();
    textures_[path] = RefPtr<Texture>::adopt(t);
    return t;
}

Texture* TextureCache::getTextureForKey(const std::string& nameOrPath) const {
    auto it = textures_.find(nameOrPath);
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
        if (it->second->getReferenceCount() == 1) it = textures_.erase(it);
        else ++it;
    }
}

void TextureCache::removeAllTextures() { textures_.clear(); }

} // namespace engine
