#pragma once
// Sound effects and looping music. The game decides whether sound is on;
// the engine plays what it is asked to.
#include <memory>
#include <string>
#include <vector>

namespace engine {

class AudioEngine {
public:
    virtual ~AudioEngine() = default;
    virtual void preloadEffect(const std::string& file) = 0;
    virtual void playEffect(const std::string& file) = 0;
    virtual void playBackgroundMusic(const std::string& file, bool loop) = 0;
    virtual void pauseBackgroundMusic() = 0;
    virtual void resumeBackgroundMusic() = 0;
    virtual void stopBackgroundMusic() = 0;
    virtual bool isBackgroundMusicPlaying() const = 0;

    // The installed engine (a NullAudioEngine until a backend installs one).
    static AudioEngine& get();
    static void install(std::unique_ptr<AudioEngine> engine);
};

// Plays nothing; records every request so tests can check what was asked.
class NullAudioEngine : public AudioEngine {
public:
    struct Call {
        std::string what;  // "preload", "effect", "music", "pause", "resume", "stop"
        std::string file;
    };
    void preloadEffect(const std::string& file) override;
    void playEffect(const std::string& file) override;
    void playBackgroundMusic(const std::string& file, bool loop) override;
    void pauseBackgroundMusic() override;
    void resumeBackgroundMusic() override;
    void stopBackgroundMusic() override;
    bool isBackgroundMusicPlaying() const override;

    const std::vector<Call>& calls() const { return calls_; }
    void clear() { calls_.clear(); }

private:
    std::vector<Call> calls_;
    bool playing_ = false;
    bool paused_ = false;
};

} // namespace engine
