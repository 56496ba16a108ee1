// Util: random draws, text helpers and the shared ratio rules.
#include <cmath>
#include <cstring>
#include <memory>
#include <random>

#include "data/Util.h"

// Empty pieces between separators are kept, but a separator at the end adds none: "a,,b," gives
// "a", "" and "b". Empty text gives no pieces.
std::vector<std::string> Util::split(const std::string& text, char separator) {
    std::vector<std::string> out;
    std::size_t pos = 0;
    while (pos < text.size()) {
        std::size_t next = text.find(separator, pos);
        if (next == std::string::npos) {
            out.push_back(text.substr(pos));
            break;
        }
        out.push_back(text.substr(pos, next - pos));
        pos = next + 1;
    }
    return out;
}

void Util::replaceAll(std::string& text, const std::string& from, const std::string& to) {
    if (from.empty()) return; // would match everywhere and never end
    std::size_t pos = 0;
    while ((pos = text.find(from, pos)) != std::string::npos) {
        text.replace(pos, from.size(), to);
        // Continues behind the inserted text; otherwise replacing "a" with "aa" would never end.
        pos += to.size();
    }
}

int Util::utf8Length(const char* text) {
    if (text == nullptr) return 0;
    const auto* p = reinterpret_cast<const unsigned char*>(text);
    std::size_t len = std::strlen(text);
    std::size_t i = 0;
    // A leading byte order mark is skipped and not counted.
    if (len > 2 && p[0] == 0xEF && p[1] == 0xBB && p[2] == 0xBF) i = 3;
    int count = 0;
    while (i < len) {
        unsigned char b = p[i];
        std::size_t step = 1;
        if (b >= 0x80) {
            // The set bits below the top one tell how many bytes follow: 0xE3 has bits 6 and 5
            // set, so the step is 3. Clearing the two lowest bits ends the run at six bytes. A
            // character cut off at the end still counts as one.
            unsigned masked = b & 0xFC;
            for (int bit = 6; bit >= 0 && (masked & (1u << bit)); --bit) ++step;
        }
        i += step;
        ++count;
    }
    return count;
}

int Util::randomFromDraws(std::uint32_t a, std::uint32_t b, double x) {
    if (!(x >= 1.0)) return 0; // also NaN
    // (a + b·2^32) / 2^64 rounds to exactly 1.0 for the largest draws, which
    // would give x itself: clamp to the largest integer below x.
    double u = (static_cast<double>(a) + static_cast<double>(b) * 4294967296.0) / (4294967296.0 * 4294967296.0);
    // For x = 3 the limit is 2, and for x = 2.5 it is also 2, so the result stays below x.
    double limit = std::ceil(x) - 1.0;
    double r = std::trunc(u * x);
    if (r > limit) r = limit;
    // Casting a double beyond the int range is undefined behaviour.
    if (r > 2147483647.0) r = 2147483647.0;
    return static_cast<int>(r);
}

namespace {
// Set by setRandomSeed: one generator for the whole run, so a run repeats.
std::unique_ptr<std::mt19937> g_seeded;
} // namespace

// Passing no seed returns randomBelow to a fresh device-seeded generator for each call.
void Util::setRandomSeed(std::optional<std::uint32_t> seed) {
    g_seeded = seed ? std::make_unique<std::mt19937>(*seed) : nullptr;
}

int Util::randomBelow(double x) {
    if (!(x >= 1.0)) return 0;
    if (g_seeded) {
        // The draws are separate statements because the order in which arguments are evaluated is
        // not fixed, and a seeded run must repeat.
        std::uint32_t a = (*g_seeded)();
        std::uint32_t b = (*g_seeded)();
        return randomFromDraws(a, b, x);
    }
    std::random_device device;
    std::mt19937 generator(static_cast<std::uint32_t>(device()));
    std::uint32_t a = generator();
    std::uint32_t b = generator();
    return randomFromDraws(a, b, x);
}

double Util::ratio(double numerator, double divisor) {
    // Also catches a NaN divisor.
    if (!(divisor > 0)) return 0;
    return numerator / divisor;
}

// Order and extra foods do not matter: "3 7" is met by "7 5 3". An empty eatable list is met by
// anything.
bool Util::isFavouritesEaten(const std::string& eatable, const std::string& food) {
    auto eaten = split(food, ' ');
    for (const auto& wanted : split(eatable, ' ')) {
        if (wanted.empty()) continue;
        bool found = false;
        for (const auto& e : eaten)
            if (!e.empty() && catalogue::toInt(e) == catalogue::toInt(wanted)) found = true;
        if (!found) return false;
    }
    return true;
}

int Util::resultPercent(int satisfaction, int target, bool favouritesEaten) {
    if (target <= 0) return 0;
    float x = static_cast<float>(satisfaction) / static_cast<float>(target);
    // A full score needs the favourites too: 120 of 100 gives 120 with them but 95 without, below
    // the 100 that successfulDepartures asks for.
    if (x >= 1.0f && !favouritesEaten) x = 0.95f;
    float p = x * 100.0f;
    if (p >= 2147483647.0f) return 2147483647;
    if (p <= -2147483647.0f) return -2147483647;
    return static_cast<int>(p);
}

// Follows the same 0.95 rule as resultPercent, but keeps the result between 0 and 1.
float Util::satisfactionGauge(int satisfaction, int target, bool favouritesEaten) {
    if (target <= 0) return 0;
    float r = static_cast<float>(satisfaction) / static_cast<float>(target);
    if (r >= 1.0f && !favouritesEaten) r = 0.95f;
    if (r >= 1.0f) r = 1.0f;
    if (r < 0) r = 0;
    return r;
}
