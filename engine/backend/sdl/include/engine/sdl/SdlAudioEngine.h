#pragma once
// Sound effects and looping music through SDL_mixer.
//
// When no audio device can be opened (no sound card, SDL_AUDIODRIVER=dummy
// refused, a headless CI machine) the engine keeps working without sound: it
// records every request as NullAudioEngine does and keeps the music state,
// so the game behaves the same with or without a device.
#include "engine/AudioEngine.h"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

struct Mix_Chunk;
typedef struct _Mix_Music Mix_Music;

namespace engine::sdl {

class SdlSystem;

class SdlAudioEngine : public AudioEngine {
public:
    struct Options {
        // Turns a sound file name into a path (default: unchanged).
        std::function<std::string(const std::string&)> resolve;
        // false: never touch the audio device (recording only).
        bool openDevice = true;
    };

    SdlAudioEngine();
    explicit SdlAudioEngine(Options options);
    ~SdlAudioEngine() override;

    void preloadEffect(const std::string& file) override;
    void playEffect(const std::string& file) override;
    void playBackgroundMusic(const std::string& file, bool loop) override;
    void pauseBackgroundMusic() override;
    void resumeBackgroundMusic() override;
    void stopBackgroundMusic() override;
    bool isBackgroundMusicPlaying() const override;

    // Whether sound actually reaches a device.
    bool hasDevice() const { return device_; }
    // Every request, in order (same record as NullAudioEngine keeps).
    const std::vector<NullAudioEngine::Call>& calls() const { return calls_; }
    void clearCalls() { calls_.clear(); }
    // Effects held in memory after preload or first play.
    std::size_t cachedEffects() const { return chunks_.size(); }
    // The music file last started (empty when stopped).
    const std::string& currentMusic() const { return musicFile_; }

private:
    Mix_Chunk* chunk(const std::string& file);
    std::string resolve(const std::string& file) const;

    Options options_;
    std::unique_ptr<SdlSystem> system_;
    bool device_ = false;
    std::map<std::string, Mix_Chunk*> chunks_;
    Mix_Music* music_ = nullptr;
    std::string musicBytes_;  // the file music_ streams from, kept while it plays
    std::string musicFile_;
    bool playing_ = false; // started and neither stopped nor finished (recording mode)
    bool paused_ = false;
    std::vector<NullAudioEngine::Call> calls_;
};

} // namespace engine::sdl
