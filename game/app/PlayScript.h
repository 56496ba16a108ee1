#pragma once
// The play-script language: one command per line, driving the game as a
// player would (touches in design points, origin bottom-left), moving the
// game clock, and capturing or describing what is on screen.
//
//   wait SECONDS                 run frames for that much frame time
//   press X Y | move X Y | release X Y | tap X Y
//   drag X1 Y1 X2 Y2 SECONDS     press, move in steps, release
//   key back                     the back key
//   type TEXT                    enter text into the focused edit box and confirm
//   clock +SECONDS | clock -SECONDS | clock YYYY-MM-DD HH:MM:SS
//   time-scale N                 game clock runs N times faster than frame time
//   background SECONDS           go to the background, move the clock, return
//   capture FILE.png | dump FILE.json
//   quit
// Blank lines and lines starting with '#' are ignored. On the control
// channel `dump` may also stand alone: the scene is sent back as the answer.
#include <optional>
#include <string>
#include <vector>

namespace playscript {

enum class Op { Wait, Press, Move, Release, Tap, Drag, KeyBack, Type, ClockShift, ClockSet, TimeScale,
                Background, Capture, Dump, Quit };

struct Command {
    Op op;
    int line = 0;                 // 1-based line number in the script
    std::vector<double> numbers;  // coordinates, seconds, scale
    std::string text;             // text to type, file name, or the clock text
    long long epoch = 0;          // ClockSet: the local time as seconds since the epoch
};

struct ParseResult {
    bool ok = false;
    std::vector<Command> commands;
    std::string error;  // "line N: ..." when !ok
};

// Where the commands come from: a script file, or the control channel.
enum class Source { Script, Channel };

ParseResult parse(const std::string& script, Source source = Source::Script);

// "YYYY-MM-DD HH:MM:SS" in local time → seconds since the epoch.
std::optional<long long> parseLocalDateTime(const std::string& text);

} // namespace playscript
