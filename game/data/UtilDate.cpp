// Util: date-time texts and their differences, all on the game clock.
#include <cmath>
#include <cstdio>
#include <ctime>

#include "data/Util.h"
#include "engine/GameClock.h"

namespace {

std::string format(const std::tm& tm) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday,
                  tm.tm_hour, tm.tm_min, tm.tm_sec);
    return buf;
}

std::string localText(std::time_t t) {
    std::tm tm{};
    localtime_r(&t, &tm);
    return format(tm);
}

// Reads "%d-%d-%d %d:%d:%d" (the time part may be missing: midnight).
// False when the text does not even hold a date.
bool parse(const std::string& text, std::tm& tm) {
    int y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0;
    int n = std::sscanf(text.c_str(), "%d-%d-%d %d:%d:%d", &y, &mo, &d, &h, &mi, &s);
    if (n < 3) return false;
    if (n < 6) {
        if (n < 4) h = 0;
        if (n < 5) mi = 0;
        s = 0;
    }
    tm = std::tm{};
    tm.tm_year = y - 1900;
    tm.tm_mon = mo - 1;
    tm.tm_mday = d;
    tm.tm_hour = h;
    tm.tm_min = mi;
    tm.tm_sec = s;
    tm.tm_isdst = -1;
    return true;
}

// A text that is no date-time reads as the epoch: long past for every caller.
double localSeconds(const std::string& text) {
    std::tm tm;
    if (!parse(text, tm)) return 0;
    std::time_t t = std::mktime(&tm);
    return t == static_cast<std::time_t>(-1) ? 0 : static_cast<double>(t);
}

double utcSeconds(const std::string& text) {
    std::tm tm;
    if (!parse(text, tm)) return 0;
    tm.tm_isdst = 0;
    return static_cast<double>(timegm(&tm));
}

std::time_t now() { return engine::GameClock::instance().now(); }

} // namespace

std::string Util::nowText() { return localText(now()); }

std::string Util::nowUtcText() {
    std::time_t t = now();
    std::tm tm{};
    gmtime_r(&t, &tm);
    return format(tm);
}

std::string Util::futureText(double seconds) {
    double sum = std::trunc(static_cast<double>(now()) + seconds);
    return localText(static_cast<std::time_t>(sum));
}

double Util::secondsSince(const std::string& text) { return static_cast<double>(now()) - localSeconds(text); }

double Util::secondsSinceUtc(const std::string& text) {
    return utcSeconds(nowUtcText()) - utcSeconds(text);
}

double Util::secondsBetween(const std::string& first, const std::string& second) {
    return localSeconds(second) - localSeconds(first);
}
