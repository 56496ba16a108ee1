/*
 * Drives the audio service and the message box through their replaceable back ends. The audio test
 * installs a recording engine, works it through the global accessor, then compares the music state
 * and the call log. The message box test routes text to a lambda, then removes it and expects the
 * text in the log instead.
 */
#include <gtest/gtest.h>

#include "TempDir.h"
#include "engine/AudioEngine.h"
#include "engine/MessageBox.h"

using engine::AudioEngine;
using engine::NullAudioEngine;

TEST(AudioEngine, NullEngineRecordsWhatWasAskedAndTracksMusicState) {
    auto owned = std::make_unique<NullAudioEngine>();
    // install() takes ownership, so this raw pointer is kept to reach calls() and clear(). It is
    // not used once another engine replaces this one.
    NullAudioEngine* null = owned.get();
    AudioEngine::install(std::move(owned));
    AudioEngine& audio = AudioEngine::get();
    EXPECT_EQ(&audio, null);

    audio.preloadEffect("button.mp3");
    audio.playEffect("button.mp3");
    EXPECT_FALSE(audio.isBackgroundMusicPlaying());
    audio.playBackgroundMusic("BGM.mp3", true);
    EXPECT_TRUE(audio.isBackgroundMusicPlaying());
    audio.pauseBackgroundMusic();
    EXPECT_FALSE(audio.isBackgroundMusicPlaying());
    audio.resumeBackgroundMusic();
    EXPECT_TRUE(audio.isBackgroundMusicPlaying());
    audio.stopBackgroundMusic();
    EXPECT_FALSE(audio.isBackgroundMusicPlaying());
    audio.resumeBackgroundMusic();  // nothing to resume after a stop
    EXPECT_FALSE(audio.isBackgroundMusicPlaying());

    std::vector<std::string> seen;
    for (const auto& c : null->calls()) seen.push_back(c.what + ":" + c.file);
    // The last resume is listed although it started nothing: the log holds requests, not their
    // effects.
    const std::vector<std::string> expected = {"preload:button.mp3", "effect:button.mp3", "music:BGM.mp3",
                                               "pause:", "resume:", "stop:", "resume:"};
    EXPECT_EQ(seen, expected);
    null->clear();
    EXPECT_TRUE(null->calls().empty());

    // Installing nothing puts a fresh null engine back rather than leaving none.
    AudioEngine::install(nullptr);
    EXPECT_NE(dynamic_cast<NullAudioEngine*>(&AudioEngine::get()), nullptr);
}

TEST(MessageBox, GoesToTheInstalledHandlerOrTheLog) {
    std::vector<std::pair<std::string, std::string>> shown;
    engine::setMessageBoxHandler([&](const std::string& t, const std::string& m) { shown.emplace_back(t, m); });
    engine::messageBox("notice_url", "http://example.invalid/rule.php");
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].first, "notice_url");
    EXPECT_EQ(shown[0].second, "http://example.invalid/rule.php");

    // The handler captured shown by reference, so it has to be gone before this test returns.
    engine::setMessageBoxHandler(nullptr);
    LogCapture log;
    engine::messageBox("title", "text");
    EXPECT_TRUE(log.contains("title"));
    EXPECT_EQ(shown.size(), 1u);
}
