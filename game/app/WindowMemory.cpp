/*
 * Keeps a window geometry as a few lines of text in the writable directory. load passes the file's
 * text to parse, and save writes what format makes of a geometry, so a word or an order changed in
 * format has to change in parse too. The range limits are applied only when reading.
 */
#include "app/WindowMemory.h"

#include <sstream>

#include "engine/FileUtils.h"

namespace {

// Sizes beyond these are not a window anyone had: a broken file.
constexpr int kMinWidth = 160, kMinHeight = 284, kMaxSide = 16384, kMaxOffset = 100000;
// Two short lines: a larger file is no window memory and is not read.
constexpr std::size_t kMaxFileBytes = 4096;

std::string path() { return engine::FileUtils::getInstance().getWritablePath() + WindowMemory::kFileName; }

} // namespace

std::optional<WindowMemory::Geometry> WindowMemory::parse(const std::string& text) {
    Geometry g;
    bool sized = false;
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream in(line);
        std::string word, rest;
        long long a = 0, b = 0;
        if (!(in >> word) || word[0] == '#') continue;
        // True only for exactly two integers: the read of rest has to fail, so 640 1136 7 is no
        // pair. Held as long long, 4294967936 stays too large instead of wrapping to 640.
        const bool pair = static_cast<bool>(in >> a >> b) && !(in >> rest);
        if (word == "size") {
            if (!pair || a < kMinWidth || b < kMinHeight || a > kMaxSide || b > kMaxSide) return std::nullopt;
            g.width = static_cast<int>(a);
            g.height = static_cast<int>(b);
            // A bad position falls through and is ignored like an unknown word, while a bad size
            // refuses the whole text.
            sized = true;
        } else if (word == "position" && pair && a >= -kMaxOffset && a <= kMaxOffset && b >= -kMaxOffset &&
                   b <= kMaxOffset) {
            g.positioned = true;
            g.x = static_cast<int>(a);
            g.y = static_cast<int>(b);
        }
    }
    if (!sized) return std::nullopt;
    return g;
}

std::string WindowMemory::format(const Geometry& g) {
    std::string s = "size " + std::to_string(g.width) + " " + std::to_string(g.height) + "\n";
    if (g.positioned) s += "position " + std::to_string(g.x) + " " + std::to_string(g.y) + "\n";
    return s;
}

std::optional<WindowMemory::Geometry> WindowMemory::load() {
    return parse(engine::FileUtils::getInstance().getStringFromFile(path(), kMaxFileBytes));
}

bool WindowMemory::save(const Geometry& g) {
    return engine::FileUtils::getInstance().writeFileAtomically(path(), format(g));
}
