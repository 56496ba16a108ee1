#pragma once
// Runs a play script against the running game, frame by frame at 60 frames
// per second of frame time, headless or in a window.
#include <functional>
#include <string>

#include "PlayScript.h"

class FrameDriver {
public:
    virtual ~FrameDriver() = default;
    // Runs one frame of dt seconds (input already injected). False when the
    // app was asked to end (window closed, quit chosen).
    virtual bool frame(float dt) = 0;
    // Writes the current frame as PNG.
    virtual bool capture(const std::string& path) = 0;
};

class ScriptRunner {
public:
    static constexpr float kFrame = 1.0f / 60;

    explicit ScriptRunner(FrameDriver& driver) : driver_(driver) {}

    // Runs every command; false with error() set when a command failed
    // (a capture or dump that could not be written). Returns early, true,
    // when the app ends.
    bool run(const std::vector<playscript::Command>& commands);
    const std::string& error() const { return error_; }

private:
    bool frames(int n);
    bool frames(double seconds);
    bool runOne(const playscript::Command& c);

    FrameDriver& driver_;
    std::string error_;
    bool ended_ = false;
};
