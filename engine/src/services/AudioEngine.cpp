/*
 * Holds the one installed audio engine, and implements the silent default, which plays nothing but
 * records each call and tracks whether music would be playing.
 */
#include "engine/AudioEngine.h"

namespace engine {
namespace {
std::unique_ptr<AudioEngine>& installed() {
    static std::unique_ptr<AudioEngine> e = std::make_unique<NullAudioEngine>();
    return e;
}
} // namespace

// The reference is good only until the next install(), which destroys the engine it replaces.
AudioEngine& AudioEngine::get() { return *installed(); }

void AudioEngine::install(std::unique_ptr<AudioEngine> engine) {
    // Null brings back the silent engine, so get() always has an object to return.
    installed() = engine ? std::move(engine) : std::make_unique<NullAudioEngine>();
}

void NullAudioEngine::preloadEffect(const std::string& file) { calls_.push_back({"preload", file}); }
void NullAudioEngine::playEffect(const std::string& file) { calls_.push_back({"effect", file}); }

void NullAudioEngine::playBackgroundMusic(const std::string& file, bool loop) {
    calls_.push_back({"music", file});
    playing_ = true;
    paused_ = false;
}

void NullAudioEngine::pauseBackgroundMusic() {
    calls_.push_back({"pause", ""});
    // Without music there is nothing to pause.
    if (playing_) paused_ = true;
}

void NullAudioEngine::resumeBackgroundMusic() {
    calls_.push_back({"resume", ""});
    paused_ = false;
}

void NullAudioEngine::stopBackgroundMusic() {
    calls_.push_back({"stop", ""});
    playing_ = false;
    paused_ = false;
}

bool NullAudioEngine::isBackgroundMusicPlaying() const { return playing_ && !paused_; }

} // namespace engine
