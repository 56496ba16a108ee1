#pragma once
// Runs a play script against the running game, frame by frame at 60 frames
// per second of frame time, headless or in a window.
#include <functional>
#include <string>

#include "app/FrameDriver.h"
#include "app/PlayScript.h"

class ScriptRunner {
public:
    static constexpr float kFrame = 1.0f / 60;

    explicit ScriptRunner(FrameDriver& driver) : driver_(driver) {}

    // Runs every command; false with error() set when a command failed
    // (a capture or dump that could not be written). Returns early, true,
    // when the app ends.
    bool run(const std::vector<playscript::Command>& commands);
    // The failure of the last run (empty when it succeeded).
    const std::string& error() const { return error_; }
    // The app has ended (window closed, quit chosen in the game).
    bool ended() const { return ended_; }

private:
    // n frames; the last one is drawn for a capture when shown.
    bool frames(int n, bool shown = false);
    bool frames(double seconds);
    bool runOne(const playscript::Command& c);

    FrameDriver& driver_;
    std::string error_;
    bool ended_ = false;
};
