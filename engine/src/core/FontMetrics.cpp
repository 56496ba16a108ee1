/*
 * Splits UTF-8 text into characters and breaks it into measured lines. seqLen decides how many
 * bytes make one character; the utf8 functions and the approximate measuring all step by it and so
 * agree on where characters start. breakLines wraps with whatever measure function it is given,
 * and ApproxFontMetrics::layout supplies one that estimates widths from the font size alone.
 */
#include "engine/FontMetrics.h"

#include <algorithm>

namespace engine {

namespace {
// Bytes of the UTF-8 sequence starting at s[i] (1 for an invalid byte).
std::size_t seqLen(const std::string& s, std::size_t i) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    // The lead byte gives the length: 0xC3 >> 5 is 6, so two bytes; 0xE2 >> 4 is 14, so three;
    // 0xF0 >> 3 is 30, so four. A stray continuation byte counts as one.
    std::size_t n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 1;
    // A sequence cut off by the end of the string counts as one byte, so callers neither read past
    // the end nor stop advancing.
    if (i + n > s.size()) return 1;
    for (std::size_t k = 1; k < n; ++k)
        if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return 1;
    return n;
}
} // namespace

std::vector<std::string> utf8Split(const std::string& s) {
    std::vector<std::string> out;
    for (std::size_t i = 0; i < s.size();) {
        std::size_t n = seqLen(s, i);
        out.push_back(s.substr(i, n));
        i += n;
    }
    return out;
}

std::size_t utf8Length(const std::string& s) {
    std::size_t count = 0;
    for (std::size_t i = 0; i < s.size(); i += seqLen(s, i)) ++count;
    return count;
}

// Gives the whole string when it has fewer than chars characters.
std::string utf8Prefix(const std::string& s, std::size_t chars) {
    std::size_t i = 0;
    for (std::size_t c = 0; c < chars && i < s.size(); ++c) i += seqLen(s, i);
    return s.substr(0, i);
}

TextLayout breakLines(const std::string& text, float wrapWidth, float lineHeight, float ascent,
                      const std::function<float(const std::string&)>& measure) {
    TextLayout out;
    out.lineHeight = lineHeight;
    out.ascent = ascent;
    if (text.empty()) return out;
    std::size_t start = 0;
    while (true) {
        std::size_t nl = text.find('\n', start);
        std::string para = text.substr(start, nl == std::string::npos ? std::string::npos : nl - start);
        if (wrapWidth <= 0) {
            out.lines.push_back({para, measure(para)});
        } else {
            std::vector<std::string> chars = utf8Split(para);
            std::string line;
            std::size_t i = 0;
            // An empty paragraph still takes up a line, so "a\n\nb" gives three lines.
            if (chars.empty()) out.lines.push_back({"", 0});
            while (i < chars.size()) {
                std::string candidate = line + chars[i];
                // An empty line takes its first character however wide it is; otherwise a
                // character wider than wrapWidth would loop forever.
                if (line.empty() || measure(candidate) <= wrapWidth) {
                    line = std::move(candidate);
                    ++i;
                    continue;
                }
                // Too wide: break at the last space of the line when there is one.
                std::size_t sp = line.rfind(' ');
                if (chars[i] == " ") {
                    out.lines.push_back({line, measure(line)});
                    line.clear();
                    ++i;  // the space at the break is dropped
                } else if (sp != std::string::npos && sp > 0) {
                    std::string head = line.substr(0, sp);
                    out.lines.push_back({head, measure(head)});
                    // The unfinished word moves to the next line and chars[i] is tried again. With
                    // every character 1 wide and wrapWidth 5, "ab cdef" fills "ab cd", fails on
                    // "e", and ends as "ab" and "cdef".
                    line = line.substr(sp + 1);
                } else {
                    // No space to break at, so the word itself is split here.
                    out.lines.push_back({line, measure(line)});
                    line.clear();
                }
            }
            if (!line.empty()) out.lines.push_back({line, measure(line)});
        }
        if (nl == std::string::npos) break;
        // After a final newline start equals text.size(), which substr accepts, and the text ends
        // with an empty line.
        start = nl + 1;
    }
    float w = 0;
    for (const TextLine& l : out.lines) w = std::max(w, l.width);
    out.size = Size(w, lineHeight * static_cast<float>(out.lines.size()));
    return out;
}

TextLayout ApproxFontMetrics::layout(const std::string& text, const std::string& fontName, float fontSize,
                                     float wrapWidth) const {
    const bool bold = fontName.find("Bold") != std::string::npos;
    // At size 20, "A b" in a regular font measures 11 + 6 + 11 = 28. Characters outside ASCII
    // count as a full 20 each.
    const float ascii = (bold ? 0.6f : 0.55f) * fontSize;
    auto measure = [&](const std::string& s) {
        float w = 0;
        for (std::size_t i = 0; i < s.size();) {
            std::size_t n = seqLen(s, i);
            if (n == 1 && s[i] == ' ') w += 0.3f * fontSize;
            else if (n == 1 && static_cast<unsigned char>(s[i]) < 0x80) w += ascii;
            else w += fontSize;
            i += n;
        }
        return w;
    };
    return breakLines(text, wrapWidth, 1.2f * fontSize, 0.95f * fontSize, measure);
}

} // namespace engine
