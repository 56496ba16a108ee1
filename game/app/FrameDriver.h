#pragma once
// What a play script drives: one frame at a time, and a capture of the
// frame last drawn (the window, or the headless renderer).
#include <string>

class FrameDriver {
public:
    virtual ~FrameDriver() = default;
    // Runs one frame of dt seconds (input already injected). shown: the
    // frame is captured next, so it must be drawn; a headless driver may
    // leave the others undrawn. False when the app was asked to end (window
    // closed, quit chosen).
    virtual bool frame(float dt, bool shown) = 0;
    // Writes the current frame as PNG.
    virtual bool capture(const std::string& path) = 0;
};
