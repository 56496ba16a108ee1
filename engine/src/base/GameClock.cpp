/*
 * Supplies game time either from a manually driven value or from the system clock with an offset
 * and a scale. Setting a time enters manual mode, where frames move the clock; useSystemTime()
 * leaves it and clears every adjustment.
 */
#include "engine/GameClock.h"

#include <chrono>

namespace engine {
namespace {
double systemNow() {
    using namespace std::chrono;
    return duration<double>(system_clock::now().time_since_epoch()).count();
}
} // namespace

GameClock& GameClock::instance() {
    static GameClock clock;
    return clock;
}

double GameClock::nowPrecise() const {
    if (manual_) return manualNow_;
    double real = systemNow();
    // Only time since scaleOrigin_ is scaled. With origin 1000, offset 50 and scale 2, a system
    // time of 1010 gives 1000 + 50 + 10 * 2 = 1070.
    if (scale_ != 1.0) return scaleOrigin_ + offset_ + (real - scaleOrigin_) * scale_;
    return real + offset_;
}

std::time_t GameClock::now() const { return static_cast<std::time_t>(nowPrecise()); }

void GameClock::set(double epochSeconds) {
    manual_ = true;
    manualNow_ = epochSeconds;
}

void GameClock::advance(double seconds) {
    if (manual_) manualNow_ += seconds;
    else offset_ += seconds;
}

void GameClock::useSystemTime() {
    manual_ = false;
    manualNow_ = 0;
    offset_ = 0;
    scale_ = 1.0;
    scaleOrigin_ = 0;
}

void GameClock::onFrame(double dt) {
    if (manual_) manualNow_ += dt * scale_;
}

void GameClock::setTimeScale(double scale) {
    if (scale <= 0) scale = 1.0;
    if (!manual_) {
        // Keep "now" continuous across the change of scale.
        double current = nowPrecise();
        scaleOrigin_ = systemNow();
        offset_ = current - scaleOrigin_;
    }
    scale_ = scale;
}

} // namespace engine
