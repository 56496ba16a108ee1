/*
 * Plays sound effects and one background track through SDL_mixer. Each request is first noted in
 * calls_ and then passed to the mixer, but only if an output device was opened; without one, the
 * log and the music flags are all that change. Effects are decoded once and kept by file name
 * until destruction. Music is loaded anew at each start, and its bytes live in a member as long as
 * the mixer may read them.
 */
#include "engine/sdl/SdlAudioEngine.h"

#include "engine/Log.h"
#include "engine/RegularFile.h"
#include "engine/sdl/SdlSystem.h"

#include <SDL.h>
#include <SDL_mixer.h>

namespace engine::sdl {

SdlAudioEngine::SdlAudioEngine() : SdlAudioEngine(Options{}) {}

SdlAudioEngine::SdlAudioEngine(Options options) : options_(std::move(options)) {
    if (!options_.openDevice) return;
    // device_ turns true only at the very end, so each early return leaves an object that still
    // records calls but does not touch the mixer.
    system_ = std::make_unique<SdlSystem>(SdlSystem::Audio);
    if (!system_->ok()) {
        QB_LOGW("no audio subsystem; sound is recorded only");
        return;
    }
    Mix_Init(MIX_INIT_MP3 | MIX_INIT_OGG);
    if (Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
        QB_LOGW("cannot open the audio device (%s); sound is recorded only", Mix_GetError());
        return;
    }
    Mix_AllocateChannels(16);
    device_ = true;
}

SdlAudioEngine::~SdlAudioEngine() {
    // Sounds stop first, then their data is freed, then the mixer closes. system_ is a member and
    // goes after this body, so SDL audio is still up for all of it.
    if (device_) {
        Mix_HaltChannel(-1);
        Mix_HaltMusic();
    }
    for (auto& [file, c] : chunks_)
        if (c != nullptr) Mix_FreeChunk(c);
    if (music_ != nullptr) Mix_FreeMusic(music_);
    if (device_) {
        Mix_CloseAudio();
        Mix_Quit();
    }
}

// Without a resolver, or when it returns an empty path, the name is used as the path.
std::string SdlAudioEngine::resolve(const std::string& file) const {
    if (!options_.resolve) return file;
    std::string p = options_.resolve(file);
    return p.empty() ? file : p;
}

Mix_Chunk* SdlAudioEngine::chunk(const std::string& file) {
    auto it = chunks_.find(file);
    // A null entry is a hit too: that file failed before.
    if (it != chunks_.end()) return it->second;
    // Read as a regular file of a bounded size, then decoded from memory.
    std::string bytes;
    Mix_Chunk* c = nullptr;
    if (readRegularFile(resolve(file), bytes))
        c = Mix_LoadWAV_RW(SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size())), 1);
    if (c == nullptr) QB_LOGW("cannot load sound %s: %s", file.c_str(), Mix_GetError());
    // A missing file is remembered as such: no reload on every play.
    chunks_.emplace(file, c);
    return c;
}

void SdlAudioEngine::preloadEffect(const std::string& file) {
    calls_.push_back({"preload", file});
    if (device_) chunk(file);
}

void SdlAudioEngine::playEffect(const std::string& file) {
    calls_.push_back({"effect", file});
    if (!device_) return;
    // Channel -1 takes the first free one; with all 16 busy the effect is not heard.
    if (Mix_Chunk* c = chunk(file)) Mix_PlayChannel(-1, c, 0);
}

void SdlAudioEngine::playBackgroundMusic(const std::string& file, bool loop) {
    calls_.push_back({"music", file});
    // Set before the device check, so that isBackgroundMusicPlaying() also answers without a
    // device.
    playing_ = true;
    paused_ = false;
    musicFile_ = file;
    if (!device_) return;
    Mix_HaltMusic();
    // The old track reads from musicBytes_, so it must be freed before that buffer is filled
    // again.
    if (music_ != nullptr) {
        Mix_FreeMusic(music_);
        music_ = nullptr;
    }
    // Music streams from its bytes while it plays: they stay with music_.
    if (readRegularFile(resolve(file), musicBytes_))
        music_ = Mix_LoadMUS_RW(SDL_RWFromConstMem(musicBytes_.data(), static_cast<int>(musicBytes_.size())), 1);
    if (music_ == nullptr) {
        QB_LOGW("cannot load music %s: %s", file.c_str(), Mix_GetError());
        playing_ = false;
        return;
    }
    if (Mix_PlayMusic(music_, loop ? -1 : 1) != 0) {
        QB_LOGW("cannot play music %s: %s", file.c_str(), Mix_GetError());
        playing_ = false;
    }
}

void SdlAudioEngine::pauseBackgroundMusic() {
    calls_.push_back({"pause", ""});
    // A pause with nothing playing leaves no mark.
    if (playing_) paused_ = true;
    if (device_) Mix_PauseMusic();
}

void SdlAudioEngine::resumeBackgroundMusic() {
    calls_.push_back({"resume", ""});
    paused_ = false;
    if (device_) Mix_ResumeMusic();
}

void SdlAudioEngine::stopBackgroundMusic() {
    calls_.push_back({"stop", ""});
    playing_ = false;
    paused_ = false;
    musicFile_.clear();
    // The halted track stays loaded until the next start or the destructor.
    if (device_) Mix_HaltMusic();
}

bool SdlAudioEngine::isBackgroundMusicPlaying() const {
    // The mixer knows when a track ended by itself; the flags do not.
    if (device_) return Mix_PlayingMusic() != 0 && Mix_PausedMusic() == 0;
    return playing_ && !paused_;
}

} // namespace engine::sdl
