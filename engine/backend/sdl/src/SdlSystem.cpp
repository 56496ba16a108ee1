/*
 * Starts and stops SDL and its add-on libraries by counting users, so that several SdlSystem
 * objects can share them. The constructor brings up the core and then the wanted parts, and notes
 * in core_ and held_ what it got; the destructor gives back exactly that. The counts are plain
 * globals without a lock, so objects must not be made or destroyed on two threads at once.
 */
#include "engine/sdl/SdlSystem.h"

#include "engine/Log.h"
#include "engine/sdl/PixelMemory.h"

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>

namespace engine::sdl {
namespace {

int coreRefs = 0;
int videoRefs = 0;
int audioRefs = 0;
int textRefs = 0;
int imageRefs = 0;

// Only the first user runs start. A failed start leaves the count at 0, so the next object tries
// again.
bool acquire(int& refs, bool (*start)()) {
    if (refs == 0 && !start()) return false;
    ++refs;
    return true;
}

void release(int& refs, void (*stop)()) {
    // The last user stops the part.
    if (refs > 0 && --refs == 0) stop();
}

bool startCore() {
    PixelMemory::install();  // before SDL makes its first surface
    if (SDL_Init(0) != 0) {
        QB_LOGE("SDL init failed: %s", SDL_GetError());
        return false;
    }
    return true;
}
bool startVideo() {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        QB_LOGW("SDL video init failed: %s", SDL_GetError());
        return false;
    }
    return true;
}
bool startAudio() {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        QB_LOGW("SDL audio init failed: %s", SDL_GetError());
        return false;
    }
    return true;
}
bool startText() {
    if (TTF_Init() != 0) {
        QB_LOGE("SDL_ttf init failed: %s", TTF_GetError());
        return false;
    }
    return true;
}
bool startImages() {
    if ((IMG_Init(IMG_INIT_PNG) & IMG_INIT_PNG) == 0) {
        QB_LOGE("SDL_image PNG support missing: %s", IMG_GetError());
        return false;
    }
    return true;
}

} // namespace

SdlSystem::SdlSystem(std::uint32_t parts) {
    if (!acquire(coreRefs, startCore)) {
        ok_ = false;
        return;
    }
    core_ = true;
    struct Entry { Part part; int* refs; bool (*start)(); };
    const Entry entries[] = {{Video, &videoRefs, startVideo},
                             {Audio, &audioRefs, startAudio},
                             {Text, &textRefs, startText},
                             {Images, &imageRefs, startImages}};
    for (const Entry& e : entries) {
        if ((parts & e.part) == 0) continue;
        // A part that fails clears ok_ but does not end the loop: the others are still started and
        // held.
        if (acquire(*e.refs, e.start)) held_ |= e.part;
        else ok_ = false;
    }
}

SdlSystem::~SdlSystem() {
    // The reverse of the order of starting, with SDL itself last because the others rest on it.
    if ((held_ & Images) != 0) release(imageRefs, [] { IMG_Quit(); });
    if ((held_ & Text) != 0) release(textRefs, [] { TTF_Quit(); });
    if ((held_ & Audio) != 0) release(audioRefs, [] { SDL_QuitSubSystem(SDL_INIT_AUDIO); });
    if ((held_ & Video) != 0) release(videoRefs, [] { SDL_QuitSubSystem(SDL_INIT_VIDEO); });
    if (core_) release(coreRefs, [] { SDL_Quit(); });
}

} // namespace engine::sdl
