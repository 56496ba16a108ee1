/*
 * Plays parsed commands into the game by injecting input or moving the clock, and runs frames
 * through the driver. Input goes in before the frame that is to see it, so press and release each
 * get a frame of their own. Once the driver reports the end of the app, ended_ stays set across
 * runs: frames runs nothing more and run returns true before its next command.
 */
#include "app/ScriptRunner.h"

#include <cmath>

#include "app/App.h"
#include "app/TreeDump.h"
#include "engine/Director.h"
#include "engine/Event.h"
#include "engine/GameClock.h"

using playscript::Op;

bool ScriptRunner::frames(int n, bool shown) {
    for (int i = 0; i < n && !ended_; ++i)
        if (!driver_.frame(kFrame, shown && i == n - 1)) ended_ = true;
    return !ended_;
}

// Rounds to the nearest frame: 0.5 s gives 30 frames, 0.005 s gives none. The argument's type
// picks the overload, so frames(1) is one frame but frames(1.0) is sixty.
bool ScriptRunner::frames(double seconds) { return frames(static_cast<int>(std::lround(seconds * 60))); }

bool ScriptRunner::run(const std::vector<playscript::Command>& commands) {
    error_.clear();
    for (const auto& c : commands) {
        if (ended_) return true;
        if (!runOne(c)) {
            if (error_.empty()) error_ = "line " + std::to_string(c.line) + ": failed";
            return false;
        }
        // Commands after quit are ignored. It does not set ended_, so a caller who must know of a
        // quit has to look at the commands.
        if (c.op == Op::Quit) return true;
    }
    return true;
}

bool ScriptRunner::runOne(const playscript::Command& c) {
    auto* director = engine::Director::getInstance();
    auto& clock = engine::GameClock::instance();
    const auto& n = c.numbers;
    switch (c.op) {
    case Op::Wait:
        frames(n[0]);
        return true;
    case Op::Press:
        director->injectTouchBegan(0, engine::Vec2(n[0], n[1]));
        frames(1);
        return true;
    case Op::Move:
        director->injectTouchMoved(0, engine::Vec2(n[0], n[1]));
        frames(1);
        return true;
    case Op::Release:
        director->injectTouchEnded(0, engine::Vec2(n[0], n[1]));
        frames(1);
        return true;
    case Op::Tap:
        director->injectTouchBegan(0, engine::Vec2(n[0], n[1]));
        frames(1);
        director->injectTouchEnded(0, engine::Vec2(n[0], n[1]));
        frames(1);
        return true;
    case Op::Drag: {
        const engine::Vec2 from(n[0], n[1]), to(n[2], n[3]);
        // At least one step, so that a drag of 0 seconds still moves to its end point. A drag of
        // 0.5 s makes 30 moves, 32 frames with the press and the release.
        const int steps = std::max(1, static_cast<int>(std::lround(n[4] * 60)));
        director->injectTouchBegan(0, from);
        frames(1);
        for (int i = 1; i <= steps; ++i) {
            const float t = static_cast<float>(i) / steps;
            director->injectTouchMoved(0, engine::Vec2(from.x + (to.x - from.x) * t, from.y + (to.y - from.y) * t));
            frames(1);
        }
        director->injectTouchEnded(0, to);
        frames(1);
        return true;
    }
    case Op::KeyBack:
        director->injectKeyTap(engine::KeyCode::Back);
        frames(1);
        return true;
    case Op::Type:
        director->injectText(c.text);
        frames(1);
        director->injectKeyTap(engine::KeyCode::Enter);
        frames(1);
        return true;
    case Op::ClockShift:
        clock.advance(n[0]);
        return true;
    case Op::ClockSet:
        clock.set(static_cast<double>(c.epoch));
        return true;
    case Op::TimeScale:
        clock.setTimeScale(n[0]);
        return true;
    case Op::Background:
        App::didEnterBackground();
        frames(1);  // a stopped loop runs no frame
        // The clock moves while the game is in the background, so the return finds the time
        // already gone by.
        clock.advance(n[0]);
        App::willEnterForeground();
        frames(1);
        return true;
    case Op::Capture:
        frames(1, true);  // make sure what was asked for is drawn
        if (!driver_.capture(c.text)) {
            error_ = "line " + std::to_string(c.line) + ": could not write " + c.text;
            return false;
        }
        return true;
    case Op::Dump:
        // Runs no frame first: the scene is written as the last command left it.
        if (!TreeDump::writeJson(director->getRunningScene(), c.text)) {
            error_ = "line " + std::to_string(c.line) + ": could not write " + c.text;
            return false;
        }
        return true;
    case Op::Quit:
        return true;
    }
    return true;
}
