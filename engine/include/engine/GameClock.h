#pragma once
// The game clock: the one "now" that every date and time rule of the game reads.
//
// By default it follows the system clock. Tests, the play-script runner and
// fast-forward play switch it to manual mode (set) and then move it explicitly
// (advance), or let the director advance it with frame time. Frame time (dt)
// is separate and never read from here.
#include <ctime>

namespace engine {

class GameClock {
public:
    static GameClock& instance();

    // Seconds since the epoch (UTC), fractional.
    double nowPrecise() const;
    // Whole seconds since the epoch (UTC).
    std::time_t now() const;

    // Manual mode: the clock stands at t until advanced.
    void set(double epochSeconds);
    // Moves the clock by the given seconds (either mode; in system mode it
    // becomes an offset from the system clock).
    void advance(double seconds);
    // Back to the system clock with no offset, time scale 1.
    void useSystemTime();
    bool isManual() const { return manual_; }

    // Frame hook, called by the director once per frame with the frame's dt.
    // In manual mode the clock advances by dt × time scale; in system mode
    // the time scale makes the clock run faster than the system clock.
    void onFrame(double dt);
    void setTimeScale(double scale);
    double timeScale() const { return scale_; }

private:
    GameClock() = default;
    bool manual_ = false;
    double manualNow_ = 0;   // manual mode
    double offset_ = 0;      // system mode: added to the system clock
    double scale_ = 1.0;
    double scaleOrigin_ = 0; // system mode with scale != 1: real time the scale started
};

} // namespace engine
