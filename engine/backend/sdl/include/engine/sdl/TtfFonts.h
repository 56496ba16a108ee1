#pragma once
// TrueType text for the SDL backend: which font file stands behind each font
// name, line breaking to a wrap width, measuring in points and rendering at
// the pixel density of the window.
//
// Font names. The game asks for the system fonts "Helvetica" and
// "Helvetica-Bold"; every text it shows is Chinese, so they map to a CJK face:
//   "Helvetica"      -> Noto Sans CJK SC Regular (NotoSansCJK-Regular.ttc)
//   "Helvetica-Bold" -> Noto Sans CJK SC Bold    (NotoSansCJK-Bold.ttc)
// from Debian's fonts-noto-cjk. The face of the collection is chosen by its
// family name, not by a fixed index. QB_FONT_REGULAR / QB_FONT_BOLD
// ("path" or "path#faceIndex") override the files. A name ending in .ttf,
// .otf or .ttc is opened as that file (through the resolver). Any other name
// falls back to the regular face.
//
// A font file is mapped into memory once; each face of it is opened once and
// serves every size (the CJK collections are about 20 MB each, and FreeType
// takes milliseconds to open one of their faces). The face of a collection
// is found by reading the collection's name tables, without opening faces.
//
// Measuring and rendering share one layout, so the size a label reports
// headless is exactly the size it has on screen. Sizes are in points; glyphs
// are rasterised at pointSize × pixelsPerPoint (the content scale, 2).
#include <SDL.h>
#include <SDL_ttf.h>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace engine::sdl {

class SdlSystem;

enum class TextAlign { Left, Center, Right };
enum class TextVAlign { Top, Center, Bottom };

struct FontFace {
    std::string path;
    long index = 0;
};

// Extent of a text in points.
struct TextExtent {
    float width = 0;
    float height = 0;
};

class FontLibrary {
public:
    // Lines of one text after wrapping, in pixels.
    struct Layout {
        std::vector<std::string> lines;
        std::vector<int> lineWidths;
        int widthPx = 0;    // widest line
        int lineSkipPx = 0; // distance between baselines
        int heightPx = 0;   // lines × line skip (0 for an empty text)
    };

    explicit FontLibrary(float pixelsPerPoint = 2.0f);
    ~FontLibrary();
    FontLibrary(const FontLibrary&) = delete;
    FontLibrary& operator=(const FontLibrary&) = delete;

    float pixelsPerPoint() const { return ppp_; }
    // Turns a font file name into a path (default: unchanged).
    void setResolver(std::function<std::string(const std::string&)> resolve);

    // The face behind a font name (see the mapping above); empty path when
    // no usable font file exists.
    FontFace faceFor(const std::string& fontName);
    // Replaces the face of a name (e.g. a font shipped with the resources).
    void setFace(const std::string& fontName, FontFace face);
    // True when the regular face opens: every text can be drawn.
    bool ok();

    // The opened font at a point size; null when no face is available. One
    // font serves every size of a face: the pointer is set to this size
    // until the next call asks for another size of the same face.
    TTF_Font* font(const std::string& fontName, float pointSize);

    // Wraps text to wrapWidth points (0 = no wrapping; '\n' always breaks).
    // Breaks between words of Latin text and between any two CJK characters,
    // never before closing punctuation nor after opening punctuation.
    Layout layout(const std::string& fontName, float pointSize, const std::string& text,
                  float wrapWidth);
    // Size of the laid-out text in points.
    TextExtent measure(const std::string& fontName, float pointSize, const std::string& text,
                       float wrapWidth);

    // Renders white text on a transparent surface (tint it with a colour
    // modulation). boxWidth/boxHeight in points (0 = fit the text): lines are
    // aligned horizontally within the box width and the block vertically
    // within the box height, clipped to the box. Null for an empty text or
    // when no font is available. The caller frees the surface.
    // One line of text, white on transparent, as tall as the font (ascent
    // at the top). Null for an empty text or when no font is available.
    SDL_Surface* renderLine(const std::string& fontName, float pointSize, const std::string& text);
    // Ascent and line skip of a font in pixels.
    int ascentPx(const std::string& fontName, float pointSize);

    SDL_Surface* renderText(const std::string& fontName, float pointSize, const std::string& text,
                            float boxWidth, float boxHeight, TextAlign align, TextVAlign valign);

private:
    struct FontFile;
    struct OpenFace {
        TTF_Font* font = nullptr;
        int px = 0;  // the size it is set to
    };
    FontFace findFace(const std::string& fontName);
    // The file's bytes in memory (null when it cannot be mapped).
    const FontFile* mapped(const std::string& path);
    TTF_Font* open(const std::string& path, int px, long index);

    std::unique_ptr<SdlSystem> system_; // SDL_ttf stays up while fonts are open
    float ppp_;
    std::function<std::string(const std::string&)> resolve_;
    std::map<std::string, FontFace> faces_;
    // Each font file mapped into memory once, by path: faces are opened from
    // those bytes and read their glyphs there, with no system call.
    std::map<std::string, std::unique_ptr<FontFile>> files_;
    // One opened font per face (path, index), set to each size as it is
    // asked for: FreeType takes several milliseconds to open a face of the
    // CJK collections, and a size change costs next to nothing.
    std::map<std::pair<std::string, long>, OpenFace> open_;
    std::unordered_map<std::string, Layout> layouts_;
};

// Splits UTF-8 text into code points (invalid bytes become U+FFFD).
std::vector<char32_t> decodeUtf8(const std::string& text);

} // namespace engine::sdl
