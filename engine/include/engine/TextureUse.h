#pragma once
// A node's use of the texture it shows, held while the node is in the
// running scene: the node sets it to its texture when it enters the scene or
// changes picture there, and to null when it leaves. A texture in use keeps
// its pixels (and is loaded before the next drawn frame); one nobody uses may
// give them back (Texture.h).
#include "engine/Ref.h"
#include "engine/Texture.h"

namespace engine {

class TextureUse {
public:
    TextureUse() = default;
    ~TextureUse() { set(nullptr); }
    TextureUse(const TextureUse&) = delete;
    TextureUse& operator=(const TextureUse&) = delete;

    // Moves the use to another texture (null: none).
    void set(Texture* texture) {
        if (texture == texture_.get()) return;
        if (texture) texture->addUse();
        if (texture_) texture_->removeUse();
        texture_ = texture;
    }
    Texture* get() const { return texture_.get(); }

private:
    RefPtr<Texture> texture_;
};

} // namespace engine
