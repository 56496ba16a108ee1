#pragma once
// Text measurement. A Label's content size, its line breaks and the place of
// each line come from the installed FontMetrics, so a headless run lays text
// out exactly like the window does when both use the same metrics (the SDL
// backend provides the real font metrics; the game installs them in headless
// runs too). The built-in ApproxFontMetrics is deterministic and needs no
// font file: unit tests of the engine use it.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/Types.h"

namespace engine {

struct TextLine {
    std::string text;  // UTF-8, without the line break
    float width = 0;   // points
};

struct TextLayout {
    std::vector<TextLine> lines;  // top line first
    float lineHeight = 0;         // points from one baseline to the next
    float ascent = 0;             // points from the top of a line to its baseline
    Size size;                    // widest line × (lines × lineHeight)
};

class FontMetrics {
public:
    virtual ~FontMetrics() = default;
    // Breaks text at '\n' and, when wrapWidth > 0, wherever a line would get
    // wider than wrapWidth (at a space when there is one on the line, else
    // between characters; a single character wider than the wrap width still
    // gets a line of its own). fontName is a system font name such as
    // "Helvetica" or "Helvetica-Bold"; fontSize is in points.
    virtual TextLayout layout(const std::string& text, const std::string& fontName, float fontSize,
                              float wrapWidth) const = 0;
};

// Deterministic approximation: an ASCII character is 0.55 × size wide (0.6
// for bold fonts, names containing "Bold"), a space 0.3 × size, any other
// character 1.0 × size (CJK glyphs are square); line height 1.2 × size,
// ascent 0.95 × size.
class ApproxFontMetrics : public FontMetrics {
public:
    TextLayout layout(const std::string& text, const std::string& fontName, float fontSize,
                      float wrapWidth) const override;
};

// Shared line breaking for metrics that can measure a run of text: breaks
// text as FontMetrics::layout describes, using measure(utf8) → width.
// Backends with real fonts can use it to agree with the approximation's rules.
TextLayout breakLines(const std::string& text, float wrapWidth, float lineHeight, float ascent,
                      const std::function<float(const std::string&)>& measure);

// UTF-8 helpers (invalid bytes count as one character each).
std::size_t utf8Length(const std::string& s);
std::string utf8Prefix(const std::string& s, std::size_t chars);
std::vector<std::string> utf8Split(const std::string& s);  // one string per character

} // namespace engine
