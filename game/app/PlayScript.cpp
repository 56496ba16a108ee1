/*
 * Turns play-script text into a list of checked commands, without running anything. parse takes
 * the script line by line, splits each into words, and lets the first word choose how the rest is
 * read: as numbers, as free text from the raw line, or as a file name. The first bad line discards
 * the whole result, so a caller gets either every command or an error.
 */
#include "app/PlayScript.h"

#include <cmath>
#include <cstdio>
#include <ctime>
#include <sstream>

namespace playscript {
namespace {

bool parseNumber(const std::string& s, double& out) {
    if (s.empty()) return false;
    char* end = nullptr;
    out = std::strtod(s.c_str(), &end);
    // The number must use up the whole word, so "2s" fails; overflow, "inf" and "nan" are kept out
    // by isfinite.
    return end && *end == '\0' && std::isfinite(out);
}

std::string trim(const std::string& s) {
    std::size_t a = s.find_first_not_of(" \t");
    if (a == std::string::npos) return {};
    std::size_t b = s.find_last_not_of(" \t");
    return s.substr(a, b - a + 1);
}

std::vector<std::string> words(const std::string& line) {
    std::istringstream in(line);
    std::vector<std::string> w;
    for (std::string s; in >> s;) w.push_back(s);
    return w;
}

} // namespace

std::optional<long long> parseLocalDateTime(const std::string& text) {
    int y, mo, d, h, mi, s;
    char tail;
    // The trailing %c matches only when something follows the seconds, raising the count to 7;
    // exactly 6 therefore means nothing was left over.
    if (std::sscanf(text.c_str(), "%4d-%2d-%2d %2d:%2d:%2d%c", &y, &mo, &d, &h, &mi, &s, &tail) != 6) return std::nullopt;
    if (mo < 1 || mo > 12 || d < 1 || d > 31 || h < 0 || h > 23 || mi < 0 || mi > 59 || s < 0 || s > 60)
        return std::nullopt;
    std::tm tm{};
    // tm counts years from 1900 and months from 0, so May 2024 is stored as 124 and 4.
    tm.tm_year = y - 1900;
    tm.tm_mon = mo - 1;
    tm.tm_mday = d;
    tm.tm_hour = h;
    tm.tm_min = mi;
    tm.tm_sec = s;
    // Lets mktime work out whether daylight saving time holds at that moment; 0 would shift summer
    // times by an hour where it is kept.
    tm.tm_isdst = -1;
    std::time_t t = std::mktime(&tm);
    if (t == static_cast<std::time_t>(-1)) return std::nullopt;
    return static_cast<long long>(t);
}

ParseResult parse(const std::string& script, Source source) {
    ParseResult result;
    std::istringstream in(script);
    std::string raw;
    int lineNo = 0;
    auto fail = [&](const std::string& why) {
        result.ok = false;
        result.commands.clear();
        result.error = "line " + std::to_string(lineNo) + ": " + why;
        return result;
    };
    while (std::getline(in, raw)) {
        ++lineNo;
        if (!raw.empty() && raw.back() == '\r') raw.pop_back();
        std::size_t first = raw.find_first_not_of(" \t");
        if (first == std::string::npos || raw[first] == '#') continue;
        std::string line = raw.substr(first);
        auto w = words(line);
        const std::string& name = w[0];
        Command c{Op::Quit, lineNo, {}, {}, 0};

        auto numbersAfter = [&](std::size_t count) -> bool {
            if (w.size() != count + 1) return false;
            for (std::size_t i = 1; i <= count; ++i) {
                double v;
                if (!parseNumber(w[i], v)) return false;
                c.numbers.push_back(v);
            }
            return true;
        };

        if (name == "wait" || name == "background" || name == "time-scale") {
            c.op = name == "wait" ? Op::Wait : name == "background" ? Op::Background : Op::TimeScale;
            if (!numbersAfter(1) || c.numbers[0] < 0 || (c.op == Op::TimeScale && c.numbers[0] <= 0))
                return fail("'" + name + "' needs one number" + (c.op == Op::TimeScale ? " above 0" : " of seconds, 0 or more"));
        } else if (name == "press" || name == "move" || name == "release" || name == "tap") {
            c.op = name == "press" ? Op::Press : name == "move" ? Op::Move : name == "release" ? Op::Release : Op::Tap;
            if (!numbersAfter(2)) return fail("'" + name + "' needs X Y in design points");
        } else if (name == "drag") {
            c.op = Op::Drag;
            if (!numbersAfter(5) || c.numbers[4] < 0) return fail("'drag' needs X1 Y1 X2 Y2 SECONDS");
        } else if (name == "key") {
            c.op = Op::KeyBack;
            if (w.size() != 2 || w[1] != "back") return fail("'key' knows only 'key back'");
        } else if (name == "type") {
            c.op = Op::Type;
            if (w.size() < 2 || (line[4] != ' ' && line[4] != '\t')) return fail("'type' needs the text to type");
            // Cut from the line and not from the words, so that spaces inside the text survive:
            // "type a  b" gives "a  b".
            c.text = trim(line.substr(4));
        } else if (name == "clock") {
            std::string rest = trim(line.substr(5));
            double v;
            // The sign tells a shift from a date: "+90" gives a shift of 90 seconds, while "90" is
            // tried as a date and refused.
            if (!rest.empty() && (rest[0] == '+' || rest[0] == '-') && parseNumber(rest, v)) {
                c.op = Op::ClockShift;
                c.numbers.push_back(v);
            } else if (auto t = parseLocalDateTime(rest)) {
                c.op = Op::ClockSet;
                c.text = rest;
                c.epoch = *t;
            } else {
                return fail("'clock' needs +SECONDS, -SECONDS or YYYY-MM-DD HH:MM:SS");
            }
        } else if (name == "dump" && w.size() == 1 && source == Source::Channel) {
            // Tested before the branch below, which would refuse a dump without a file name.
            c.op = Op::Dump;  // no file: the answer carries the scene
        } else if (name == "capture" || name == "dump") {
            c.op = name == "capture" ? Op::Capture : Op::Dump;
            const char* ext = c.op == Op::Capture ? ".png" : ".json";
            // The size test refuses a bare ".png" and keeps the subtraction from wrapping below
            // zero.
            if (w.size() != 2 || w[1].size() <= std::string(ext).size() ||
                w[1].compare(w[1].size() - std::string(ext).size(), std::string::npos, ext) != 0)
                return fail("'" + name + "' needs one file name ending in " + ext);
            c.text = w[1];
        } else if (name == "quit") {
            c.op = Op::Quit;
            if (w.size() != 1) return fail("'quit' takes nothing");
        } else {
            return fail("unknown command '" + name + "'");
        }
        result.commands.push_back(std::move(c));
    }
    result.ok = true;
    return result;
}

} // namespace playscript
