// Sound through SDL_mixer on the dummy audio driver, and the silent fallback
// when no device can be opened.
#include "engine/sdl/SdlAudioEngine.h"

#include <gtest/gtest.h>

#include <SDL.h>

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

using engine::sdl::SdlAudioEngine;

namespace {

// A short 16-bit mono WAV tone, written by hand.
std::string writeTone(const std::string& name, int millis) {
    // Tests run as parallel processes: each writes its own files.
    const std::string path = ::testing::TempDir() + std::to_string(::getpid()) + "_" + name;
    // Integer arithmetic: 200 ms gives 22050 * 200 / 1000 = 4410 samples, 100 ms gives 2205. The
    // product is formed before the division, so a tone of about 97 seconds or more would overflow
    // int.
    const int rate = 22050, samples = rate * millis / 1000;
    std::vector<std::int16_t> pcm(static_cast<std::size_t>(samples));
    // A square wave: the sign changes every 25 samples, so one period is 50 samples and the pitch
    // 22050 / 50 = 441 Hz.
    for (int i = 0; i < samples; ++i) pcm[static_cast<std::size_t>(i)] = static_cast<std::int16_t>((i / 25 % 2) ? 3000 : -3000);
    // Both helpers copy the value's bytes as they lie in memory. WAV fields are little-endian, so
    // the header comes out right only on a little-endian host.
    auto u32 = [](std::ofstream& o, std::uint32_t v) { o.write(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [](std::ofstream& o, std::uint16_t v) { o.write(reinterpret_cast<const char*>(&v), 2); };
    std::ofstream o(path, std::ios::binary);
    const std::uint32_t bytes = static_cast<std::uint32_t>(pcm.size() * 2);
    // The RIFF size counts what follows its own field, 36 header bytes plus the samples. For 4410
    // samples that is 36 + 8820 = 8856, in a file of 8864 bytes.
    o.write("RIFF", 4); u32(o, 36 + bytes); o.write("WAVEfmt ", 8);
    // Format block: 16 bytes long, PCM, one channel, sample rate, bytes per second, 2 bytes per
    // sample frame, 16 bits. The rate * 2 has to change along with the channel count or sample
    // width.
    u32(o, 16); u16(o, 1); u16(o, 1); u32(o, rate); u32(o, rate * 2); u16(o, 2); u16(o, 16);
    o.write("data", 4); u32(o, bytes);
    o.write(reinterpret_cast<const char*>(pcm.data()), bytes);
    // The stream is flushed and closed by its destructor on return, so the caller gets the path of
    // a complete file.
    return path;
}

std::vector<std::string> whats(const SdlAudioEngine& a) {
    std::vector<std::string> out;
    for (const auto& c : a.calls()) out.push_back(c.what);
    return out;
}

// Music state after each step, the same with and without a device.
void checkMusicCycle(SdlAudioEngine& audio, const std::string& music) {
    // The engine must come in with no music playing. The cycle leaves it stopped again and adds
    // music, pause, resume and stop to the recorded calls, which the callers compare.
    EXPECT_FALSE(audio.isBackgroundMusicPlaying());
    audio.playBackgroundMusic(music, true);
    EXPECT_TRUE(audio.isBackgroundMusicPlaying());
    EXPECT_EQ(audio.currentMusic(), music);
    audio.pauseBackgroundMusic();
    EXPECT_FALSE(audio.isBackgroundMusicPlaying());
    audio.resumeBackgroundMusic();
    EXPECT_TRUE(audio.isBackgroundMusicPlaying());
    audio.stopBackgroundMusic();
    EXPECT_FALSE(audio.isBackgroundMusicPlaying());
    EXPECT_EQ(audio.currentMusic(), "");
}

} // namespace

TEST(SdlAudio, PlaysEffectsAndLoopingMusicOnADevice) {
    const std::string tone = writeTone("tone.wav", 200);
    SdlAudioEngine audio;
    ASSERT_TRUE(audio.hasDevice()) << "the dummy audio driver should open";
    audio.preloadEffect(tone);
    EXPECT_EQ(audio.cachedEffects(), 1u);
    audio.playEffect(tone);
    audio.playEffect(tone);
    // Both plays reuse the sound that preloadEffect put in the cache under the same path.
    EXPECT_EQ(audio.cachedEffects(), 1u); // loaded once
    checkMusicCycle(audio, tone);
    EXPECT_EQ(whats(audio), (std::vector<std::string>{"preload", "effect", "effect", "music", "pause", "resume", "stop"}));
    std::remove(tone.c_str());
}

TEST(SdlAudio, ResolvesNamesAndSurvivesMissingFiles) {
    const std::string tone = writeTone("resolved.wav", 100);
    SdlAudioEngine::Options o;
    // The resolver holds tone by reference, so tone is declared before the engine and outlives it.
    o.resolve = [&](const std::string& name) { return name == "button.mp3" ? tone : std::string(); };
    SdlAudioEngine audio(o);
    ASSERT_TRUE(audio.hasDevice());
    audio.playEffect("button.mp3");
    EXPECT_EQ(audio.cachedEffects(), 1u);
    audio.playEffect("nothing-here.mp3"); // logged, no crash
    audio.playBackgroundMusic("BGM.mp3", true);
    EXPECT_FALSE(audio.isBackgroundMusicPlaying()); // nothing could be loaded
    // Pause and resume after a failed start must not turn the state to playing, since there is no
    // music to go on with.
    audio.pauseBackgroundMusic();
    audio.resumeBackgroundMusic();
    EXPECT_FALSE(audio.isBackgroundMusicPlaying());
    std::remove(tone.c_str());
}

TEST(SdlAudio, WithoutADeviceItRecordsAndKeepsTheMusicState) {
    struct Case { const char* name; bool openDevice; const char* driver; };
    for (const Case& c : {Case{"device not wanted", false, nullptr}, Case{"device fails to open", true, "no-such-driver"}}) {
        SCOPED_TRACE(c.name);
        const char* old = std::getenv("SDL_AUDIODRIVER");
        // The value is copied because setenv may invalidate the pointer from getenv. Afterwards
        // old serves only to tell whether the variable was set.
        const std::string saved = old != nullptr ? old : "";
        if (c.driver != nullptr) setenv("SDL_AUDIODRIVER", c.driver, 1);
        SdlAudioEngine::Options o;
        o.openDevice = c.openDevice;
        SdlAudioEngine audio(o);
        // SDL reads the variable when audio is opened, so it can be put back once the engine is
        // constructed, before a check can end the test early.
        if (old != nullptr) setenv("SDL_AUDIODRIVER", saved.c_str(), 1);
        else unsetenv("SDL_AUDIODRIVER");
        EXPECT_FALSE(audio.hasDevice());
        audio.preloadEffect("button.mp3");
        audio.playEffect("button.mp3");
        checkMusicCycle(audio, "BGM.mp3");
        EXPECT_EQ(whats(audio), (std::vector<std::string>{"preload", "effect", "music", "pause", "resume", "stop"}));
        EXPECT_EQ(audio.calls()[0].file, "button.mp3");
        // Pausing with nothing playing leaves it not playing after a resume.
        audio.clearCalls();
        // The cycle above ended with a stop, so this resume has no current music to bring back.
        audio.resumeBackgroundMusic();
        EXPECT_FALSE(audio.isBackgroundMusicPlaying());
    }
}
