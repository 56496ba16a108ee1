/*
 * Turns font names into open SDL_ttf fonts, breaks text into lines and renders it to surfaces. A
 * name passes through faceFor() to a path and face index, font() opens that face, layout()
 * measures and wraps with it, and renderText() draws the lines. Faces, file mappings, fonts and
 * layouts are cached in the library. One TTF_Font serves all sizes of a face, so what font()
 * returns has the asked size only until the next call for that face. Work is done in pixels;
 * points are multiplied by ppp_ on the way in.
 */
#include "engine/sdl/TtfFonts.h"

#include "engine/Log.h"
#include "engine/RegularFile.h"
#include "engine/sdl/SdlSystem.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace engine::sdl {
namespace {

struct CodePoint {
    char32_t cp;
    std::size_t begin; // byte offset in the text
    std::size_t end;
};

// Splits UTF-8 into code points whose byte ranges cover the text without gaps. Malformed input
// gives U+FFFD and moves on by at least one byte, so the loop ends. E3 81 82 has length 3: the
// lead byte leaves 3, then 3 * 64 + 1 = 0xC1, then 0xC1 * 64 + 2 = 0x3042.
std::vector<CodePoint> decode(const std::string& s) {
    std::vector<CodePoint> out;
    std::size_t i = 0;
    while (i < s.size()) {
        const auto b = static_cast<unsigned char>(s[i]);
        // The high bits of the lead byte give the length; 0 marks a byte that cannot start a
        // sequence.
        int len = b < 0x80 ? 1 : (b >> 5) == 6 ? 2 : (b >> 4) == 14 ? 3 : (b >> 3) == 30 ? 4 : 0;
        char32_t cp = 0xFFFD;
        if (len == 0 || i + len > s.size()) {
            len = 1;
        } else {
            cp = len == 1 ? b : static_cast<char32_t>(b & (0x7F >> len));
            for (int k = 1; k < len; ++k) {
                const auto c = static_cast<unsigned char>(s[i + k]);
                // The byte that breaks the sequence is not swallowed: E3 41 42 gives U+FFFD, then
                // A and B.
                if ((c >> 6) != 2) {
                    cp = 0xFFFD;
                    len = k;
                    break;
                }
                cp = (cp << 6) | (c & 0x3F);
            }
        }
        out.push_back({cp, i, i + static_cast<std::size_t>(len)});
        i += static_cast<std::size_t>(len);
    }
    return out;
}

bool isSpace(char32_t c) { return c == ' ' || c == '\t' || c == 0x3000; }

// Characters that never start a line (they stay with the text before them).
bool noBreakBefore(char32_t c) {
    static const std::u32string set =
        U",.!?:;)]}%\u3001\u3002\uFF0C\uFF0E\uFF01\uFF1F\uFF1A\uFF1B\uFF09\u300D\u300F\u3011"
        U"\u3009\u300B\u3015\u2026\u2025\u30FC\u2019\u201D\u301C\uFF5E\u30FB\u00B7\uFF05";
    return set.find(c) != std::u32string::npos;
}

// Characters that never end a line (they stay with the text after them).
bool noBreakAfter(char32_t c) {
    static const std::u32string set = U"([{\uFF08\u300C\u300E\u3010\u3008\u300A\u3014\u2018\u201C";
    return set.find(c) != std::u32string::npos;
}

// Latin-like letters form words; from U+2000 on (punctuation, CJK, fullwidth
// forms) every character may be broken around.
bool joinsWord(char32_t c) { return c < 0x2000 && !isSpace(c); }

// Measures at the size the font has now, so font() must have set it. Empty text and a failed
// measurement both count as 0.
int textWidth(TTF_Font* font, const std::string& s) {
    if (s.empty()) return 0;
    int w = 0, h = 0;
    if (TTF_SizeUTF8(font, s.c_str(), &w, &h) != 0) return 0;
    return w;
}

std::string rtrimSpaces(std::string s) {
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.pop_back();
    // U+3000 at the end (3 bytes E3 80 80)
    while (s.size() >= 3 && s.compare(s.size() - 3, 3, "\xE3\x80\x80") == 0) s.resize(s.size() - 3);
    return s;
}

// Units that must not be split: a word, or one CJK character, with the
// punctuation glued to it; spaces are units of their own.
std::vector<std::string> breakUnits(const std::string& para) {
    // "Hello, 世界。" gives the units "Hello,", a space, "世" and "界。". Joined again, the units give
    // the paragraph unchanged.
    const auto cps = decode(para);
    std::vector<std::string> units;
    std::vector<bool> spaceUnit;
    std::size_t i = 0;
    while (i < cps.size()) {
        std::size_t j = i + 1;
        if (isSpace(cps[i].cp)) {
            while (j < cps.size() && isSpace(cps[j].cp)) ++j;
        } else {
            // Only the first character decides whether a word is gathered. "「あ」" becomes one unit:
            // the bracket takes the letter after it, then the closing one sticks to that.
            if (joinsWord(cps[i].cp))
                while (j < cps.size() && joinsWord(cps[j].cp)) ++j;
            // Opening punctuation holds on to what follows.
            while (j < cps.size() && noBreakAfter(cps[j - 1].cp) && !isSpace(cps[j].cp)) ++j;
            // Closing punctuation sticks to what precedes.
            while (j < cps.size() && noBreakBefore(cps[j].cp)) ++j;
        }
        units.push_back(para.substr(cps[i].begin, cps[j - 1].end - cps[i].begin));
        i = j;
    }
    return units;
}

} // namespace

std::vector<char32_t> decodeUtf8(const std::string& text) {
    std::vector<char32_t> out;
    for (const auto& c : decode(text)) out.push_back(c.cp);
    return out;
}

// Owns one mapping and unmaps it when destroyed. A copy would unmap the same memory twice, so
// copying is ruled out.
struct FontLibrary::FontFile {
    void* data = nullptr;
    std::size_t size = 0;
    FontFile(void* d, std::size_t n) : data(d), size(n) {}
    FontFile(const FontFile&) = delete;
    FontFile& operator=(const FontFile&) = delete;
    ~FontFile() { ::munmap(data, size); }
};

namespace {

// The whole file mapped read-only; null when it cannot be (then the font is
// read from the file as SDL_ttf does by itself). SDL's memory streams take an
// int size.
void* mapWhole(const std::string& path, std::size_t& size) {
    const int fd = openRegularFile(path, static_cast<std::size_t>(INT_MAX), &size);
    if (fd < 0) return nullptr;
    // mmap refuses a length of 0, so an empty file counts as not mappable. The mapping stays valid
    // after the descriptor is closed.
    void* data = size > 0 ? ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0) : MAP_FAILED;
    ::close(fd);
    return data == MAP_FAILED ? nullptr : data;
}

} // namespace

// Maps each path once. A failure is kept as null and not tried again. Open fonts read from these
// bytes, so an entry must not be removed while a font uses it.
const FontLibrary::FontFile* FontLibrary::mapped(const std::string& path) {
    auto it = files_.find(path);
    if (it == files_.end()) {
        std::size_t size = 0;
        void* data = mapWhole(path, size);
        it = files_.emplace(path, data ? std::make_unique<FontFile>(data, size) : nullptr).first;
    }
    return it->second.get();
}

TTF_Font* FontLibrary::open(const std::string& path, int px, long index) {
    const FontFile* file = mapped(path);
    if (file == nullptr) return TTF_OpenFontIndex(path.c_str(), px, index);
    SDL_RWops* rw = SDL_RWFromConstMem(file->data, static_cast<int>(file->size));
    // The 1 lets SDL_ttf close the stream together with the font; the memory behind it still
    // belongs to files_.
    return rw ? TTF_OpenFontIndexRW(rw, 1, px, index) : nullptr;
}

// A scale of zero or less becomes 1, because measure() divides by it.
FontLibrary::FontLibrary(float pixelsPerPoint)
    : system_(std::make_unique<SdlSystem>(SdlSystem::Text)), ppp_(pixelsPerPoint > 0 ? pixelsPerPoint : 1.0f) {}

FontLibrary::~FontLibrary() {
    // Fonts are closed in the body, while the mapped files they read from and the SDL_ttf held by
    // system_ still exist.
    for (auto& [key, f] : open_)
        if (f.font != nullptr) TTF_CloseFont(f.font);
}

// Has to be set before a font file name is first used: faceFor() remembers what it found and does
// not ask again.
void FontLibrary::setResolver(std::function<std::string(const std::string&)> resolve) {
    resolve_ = std::move(resolve);
}

// The cached layouts were measured with the old face, so they are dropped. faceFor() looks only
// under "Helvetica", "Helvetica-Bold" and font file names, so a face set under another name is not
// used.
void FontLibrary::setFace(const std::string& fontName, FontFace face) {
    faces_[fontName] = std::move(face);
    layouts_.clear();
}

namespace {

// Numbers in font files are big-endian, whatever the machine.
std::uint32_t be16(const std::uint8_t* p) { return (std::uint32_t(p[0]) << 8) | p[1]; }
std::uint32_t be32(const std::uint8_t* p) { return (be16(p) << 16) | be16(p + 2); }

// Whether the face whose table directory starts at `face` names `family` as
// its family (typographic or plain, in English) in its name table.
bool faceHasFamily(const std::uint8_t* data, std::size_t size, std::size_t face, const std::string& family) {
    // Offsets come from the file, so each is compared with the size first and then subtracted from
    // it; adding them up could overflow. The table directory is 12 bytes, followed by records of
    // 16 bytes each.
    if (face > size || size - face < 12) return false;
    const std::size_t tables = be16(data + face + 4);
    if ((size - face - 12) / 16 < tables) return false;
    for (std::size_t t = 0; t < tables; ++t) {
        const std::uint8_t* rec = data + face + 12 + 16 * t;
        if (std::memcmp(rec, "name", 4) != 0) continue;
        // Counted from the start of the file, not of the face, also within a collection.
        const std::size_t at = be32(rec + 8), length = be32(rec + 12);
        if (at > size || size - at < length || length < 6) return false;
        const std::uint8_t* name = data + at;
        const std::size_t count = be16(name + 2), strings = be16(name + 4);
        // The name table has a header of 6 bytes and records of 12; the strings lie at an offset
        // from the table's start.
        if ((length - 6) / 12 < count || strings > length) return false;
        for (std::size_t i = 0; i < count; ++i) {
            const std::uint8_t* r = name + 6 + 12 * i;
            const std::uint32_t platform = be16(r), encoding = be16(r + 2), language = be16(r + 4), id = be16(r + 6);
            const std::size_t len = be16(r + 8), off = strings + be16(r + 10);
            // Id 1 is the family and 16 the typographic family. A record whose string would leave
            // the table is passed over, and the search goes on.
            if ((id != 1 && id != 16) || off > length || length - off < len) continue;
            const std::uint8_t* str = name + off;
            std::string text;
            if (platform == 3 && (encoding == 0 || encoding == 1) && language == 0x409) {
                // Each unit below 0x80 keeps its low byte and any other becomes a question mark,
                // so a name in another script does not match a plain ASCII family.
                for (std::size_t k = 0; k + 1 < len; k += 2)  // UTF-16BE; family names are ASCII
                    text += be16(str + k) < 0x80 ? static_cast<char>(str[k + 1]) : '?';
            } else if (platform == 1 && encoding == 0 && language == 0) {
                text.assign(reinterpret_cast<const char*>(str), len);
            } else {
                continue;
            }
            if (text == family) return true;
        }
        return false;
    }
    return false;
}

// The face of a font file or collection whose family is `family`, read from
// the name tables; -1 when none is.
long faceIndexOf(const std::uint8_t* data, std::size_t size, const std::string& family) {
    if (size < 12) return -1;
    // Without the collection tag the file is a single font, whose only face is 0.
    if (std::memcmp(data, "ttcf", 4) != 0) return faceHasFamily(data, size, 0, family) ? 0 : -1;
    const std::size_t faces = be32(data + 8);
    // Checked before the list of 4-byte face offsets, which starts at byte 12, is read.
    if ((size - 12) / 4 < faces) return -1;
    for (std::size_t i = 0; i < faces; ++i)
        if (faceHasFamily(data, size, be32(data + 12 + 4 * i), family)) return static_cast<long>(i);
    return -1;
}

// Reads a value such as "fonts/a.ttc#2" as path "fonts/a.ttc" and face 2. The last # counts, so
// the path may hold others. An unset or empty variable gives an empty path, which means no face.
FontFace faceFromEnv(const char* var) {
    const char* v = std::getenv(var);
    if (v == nullptr || *v == '\0') return {};
    std::string s = v;
    FontFace face;
    const auto hash = s.rfind('#');
    if (hash != std::string::npos) {
        face.index = std::strtol(s.c_str() + hash + 1, nullptr, 10);
        s.resize(hash);
    }
    face.path = s;
    return face;
}

bool fileExists(const std::string& path) {
    SDL_RWops* rw = SDL_RWFromFile(path.c_str(), "rb");
    if (rw == nullptr) return false;
    SDL_RWclose(rw);
    return true;
}

// The index of the family's face in a file; -1 when unknown.
using FaceFinder = std::function<long(const std::string& path, const std::string& family)>;

// The environment variable wins, and its path is taken without looking whether the file exists.
// After that the first directory that has the file is used.
FontFace systemFace(bool bold, const FaceFinder& find) {
    FontFace env = faceFromEnv(bold ? "QB_FONT_BOLD" : "QB_FONT_REGULAR");
    if (!env.path.empty()) return env;
    const char* file = bold ? "NotoSansCJK-Bold.ttc" : "NotoSansCJK-Regular.ttc";
    const char* dirs[] = {"/usr/share/fonts/opentype/noto/", "/usr/share/fonts/noto-cjk/",
                          "/usr/share/fonts/google-noto-cjk/", "/usr/share/fonts/truetype/noto/"};
    for (const char* d : dirs) {
        const std::string path = std::string(d) + file;
        if (!fileExists(path)) continue;
        // A collection holds several faces, so the wanted one is looked up by its family name;
        // when that fails, the first face is taken.
        const long idx = find(path, "Noto Sans CJK SC");
        return {path, idx < 0 ? 0 : idx};
    }
    // This goes one level deep at most: the regular search ends with an empty face.
    if (bold) return systemFace(false, find); // a regular face is better than none
    return {};
}

bool isFontFile(const std::string& name) {
    auto ends = [&](const char* suf) {
        const std::string s = suf;
        // The name must be longer than the suffix, so ".ttf" alone is not a font file.
        return name.size() > s.size() && name.compare(name.size() - s.size(), s.size(), s) == 0;
    };
    return ends(".ttf") || ends(".otf") || ends(".ttc") || ends(".TTF") || ends(".OTF");
}

} // namespace

FontFace FontLibrary::findFace(const std::string& fontName) {
    // Searching maps the file through mapped(), and open() then uses the same mapping.
    const FaceFinder find = [this](const std::string& path, const std::string& family) {
        const FontFile* file = mapped(path);
        return file ? faceIndexOf(static_cast<const std::uint8_t*>(file->data), file->size, family) : -1;
    };
    if (fontName == "Helvetica-Bold") return systemFace(true, find);
    if (isFontFile(fontName)) {
        const std::string path = resolve_ ? resolve_(fontName) : fontName;
        // An empty path from the resolver counts as not found, like a file that cannot be opened;
        // both fall through to the regular system face.
        if (!path.empty() && fileExists(path)) return {path, 0};
        QB_LOGW("font file %s not found; using the regular face", fontName.c_str());
    }
    return systemFace(false, find);
}

// All names that are neither the bold one nor a font file share the "Helvetica" entry, so the
// system is searched once for them, however many names are in use.
FontFace FontLibrary::faceFor(const std::string& fontName) {
    const std::string key = fontName == "Helvetica-Bold" || isFontFile(fontName) ? fontName : "Helvetica";
    auto it = faces_.find(key);
    if (it == faces_.end()) it = faces_.emplace(key, findFace(key)).first;
    return it->second;
}

// Tries the whole way from name to open font with the regular face.
bool FontLibrary::ok() { return font("Helvetica", 12) != nullptr; }

TTF_Font* FontLibrary::font(const std::string& fontName, float pointSize) {
    // 12.5 points at 2 pixels per point are 25 pixels; tiny or negative sizes are raised to 1.
    const int px = std::max(1, static_cast<int>(std::lround(pointSize * ppp_)));
    const FontFace face = faceFor(fontName);
    // The key has no size and no name, so names that lead to the same face share one font.
    auto it = open_.find({face.path, face.index});
    if (it == open_.end()) {
        TTF_Font* f = nullptr;
        if (face.path.empty()) QB_LOGE("no font file for %s", fontName.c_str());
        else if ((f = open(face.path, px, face.index)) == nullptr)
            QB_LOGE("cannot open font %s: %s", face.path.c_str(), TTF_GetError());
        // A failure is remembered too: no retry every frame.
        it = open_.emplace(std::make_pair(face.path, face.index), OpenFace{f, px}).first;
    }
    OpenFace& opened = it->second;
    // The open font is resized instead of opened a second time. On failure px keeps its old value,
    // so the next call tries again.
    if (opened.font != nullptr && opened.px != px) {
        if (TTF_SetFontSize(opened.font, px) != 0) {
            QB_LOGE("cannot set font %s to %d pixels: %s", face.path.c_str(), px, TTF_GetError());
            return nullptr;
        }
        opened.px = px;
    }
    return opened.font;
}

// Breaks text into lines no wider than wrapWidth where possible and measures them in pixels.
// Results are cached, but not for a font that failed to open or for empty text, which gives a line
// skip and no lines.
FontLibrary::Layout FontLibrary::layout(const std::string& fontName, float pointSize,
                                        const std::string& text, float wrapWidth) {
    // 0 means no wrapping.
    const int wrapPx = wrapWidth > 0 ? static_cast<int>(std::lround(wrapWidth * ppp_)) : 0;
    // The separators keep the fields apart, and the text comes last so that whatever it holds
    // cannot be taken for another field. The size counts in steps of 1/64 point: 12.5 becomes 800.
    std::string key = fontName;
    key += '\x1f';
    key += std::to_string(std::lround(pointSize * 64));
    key += '\x1f';
    key += std::to_string(wrapPx);
    key += '\x1f';
    key += text;
    if (auto it = layouts_.find(key); it != layouts_.end()) return it->second;

    Layout out;
    TTF_Font* f = font(fontName, pointSize);
    if (f == nullptr) return out;
    out.lineSkipPx = TTF_FontLineSkip(f);
    if (text.empty()) return out;

    // Trailing spaces are cut before measuring, so that centred and right-aligned lines are placed
    // by their visible text.
    auto pushLine = [&](const std::string& line) {
        std::string l = rtrimSpaces(line);
        const int w = textWidth(f, l);
        out.lines.push_back(std::move(l));
        out.lineWidths.push_back(w);
        out.widthPx = std::max(out.widthPx, w);
    };

    std::size_t start = 0;
    // One round per paragraph. Text that ends in a newline gets an empty last line: "a\n" gives
    // two lines.
    while (true) {
        std::size_t nl = text.find('\n', start);
        std::string para = text.substr(start, nl == std::string::npos ? std::string::npos : nl - start);
        // Lets text with CR LF line ends through without a stray character.
        if (!para.empty() && para.back() == '\r') para.pop_back();
        if (wrapPx <= 0 || textWidth(f, para) <= wrapPx) {
            pushLine(para);
        } else {
            std::string line;
            for (const std::string& unit : breakUnits(para)) {
                const bool space = isSpace(decode(unit).front().cp);
                if (space) {
                    // Spaces at the start of a line are dropped; those within it are added without
                    // a width check, since pushLine() trims them if the line ends there.
                    if (!line.empty()) line += unit;
                    continue;
                }
                std::string candidate = line + unit;
                // Fills greedily. With room for five equal letters, "aaa bbb" first holds "aaa ",
                // then "aaa bbb" is too wide, so "aaa" is pushed and "bbb" starts the next line.
                if (line.empty() || textWidth(f, rtrimSpaces(candidate)) <= wrapPx) {
                    line = std::move(candidate);
                } else {
                    pushLine(line);
                    line = unit;
                }
                // A unit wider than the whole line is cut between characters.
                while (textWidth(f, line) > wrapPx) {
                    const auto cps = decode(line);
                    // Starts at 1 so that each piece takes at least one character and the loop
                    // makes progress. With characters 10 pixels wide and a limit of 25, "abcde" is
                    // cut into "ab", "cd" and "e"; the "e" stays in line, and the next unit may
                    // join it.
                    std::size_t cut = 1;
                    while (cut < cps.size() && textWidth(f, line.substr(0, cps[cut].end)) <= wrapPx) ++cut;
                    // No character is left to move to another line, as with a single one wider
                    // than the limit, so it stays too wide.
                    if (cut >= cps.size()) break;
                    pushLine(line.substr(0, cps[cut - 1].end));
                    line = line.substr(cps[cut - 1].end);
                }
            }
            pushLine(line);
        }
        if (nl == std::string::npos) break;
        start = nl + 1;
    }
    out.heightPx = static_cast<int>(out.lines.size()) * out.lineSkipPx;
    // Texts that keep changing, such as counters, would otherwise grow the cache without end.
    // Dropping it all costs only new measurements.
    if (layouts_.size() > 4096) layouts_.clear();
    layouts_.emplace(std::move(key), out);
    return out;
}

// The same layout as for drawing, turned back into points.
TextExtent FontLibrary::measure(const std::string& fontName, float pointSize, const std::string& text,
                                float wrapWidth) {
    const Layout l = layout(fontName, pointSize, text, wrapWidth);
    return {static_cast<float>(l.widthPx) / ppp_, static_cast<float>(l.heightPx) / ppp_};
}

// Renders in white without wrapping. The caller frees the surface; null means empty text, no font
// or a failed rendering.
SDL_Surface* FontLibrary::renderLine(const std::string& fontName, float pointSize, const std::string& text) {
    TTF_Font* f = font(fontName, pointSize);
    if (f == nullptr || text.empty()) return nullptr;
    SDL_Surface* s = TTF_RenderUTF8_Blended(f, text.c_str(), SDL_Color{255, 255, 255, 255});
    if (s == nullptr) QB_LOGW("cannot render text: %s", TTF_GetError());
    return s;
}

// 0 when the font cannot be opened.
int FontLibrary::ascentPx(const std::string& fontName, float pointSize) {
    TTF_Font* f = font(fontName, pointSize);
    return f != nullptr ? TTF_FontAscent(f) : 0;
}

// Draws the wrapped text into a new surface that the caller must free. A box side of zero or less
// takes its size from the text. Null means that there was nothing to draw or that the font or the
// surface failed.
SDL_Surface* FontLibrary::renderText(const std::string& fontName, float pointSize, const std::string& text,
                                     float boxWidth, float boxHeight, TextAlign align, TextVAlign valign) {
    const Layout l = layout(fontName, pointSize, text, boxWidth);
    // Asked for after layout(), and needed even so: a cached layout does not touch the font, which
    // may still have the size of another text.
    TTF_Font* f = font(fontName, pointSize);
    if (f == nullptr || l.lines.empty()) return nullptr;
    const int w = boxWidth > 0 ? static_cast<int>(std::lround(boxWidth * ppp_)) : l.widthPx;
    const int h = boxHeight > 0 ? static_cast<int>(std::lround(boxHeight * ppp_)) : l.heightPx;
    if (w <= 0 || h <= 0) return nullptr;
    SDL_Surface* out = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
    if (out == nullptr) return nullptr;
    // White with zero alpha: blending white glyphs onto it keeps the colour
    // white and only builds up coverage in alpha.
    SDL_FillRect(out, nullptr, SDL_MapRGBA(out->format, 255, 255, 255, 0));
    int y = 0;
    // Text taller than the box gives a negative start: 60 pixels in a box of 40 begin at -10, and
    // the blit cuts off both ends equally.
    if (valign == TextVAlign::Center) y = (h - l.heightPx) / 2;
    else if (valign == TextVAlign::Bottom) y = h - l.heightPx;
    const SDL_Color white{255, 255, 255, 255};
    for (std::size_t i = 0; i < l.lines.size(); ++i, y += l.lineSkipPx) {
        // A line that is skipped here or fails below still takes up its height, because y moves on
        // in the loop header.
        if (l.lines[i].empty()) continue;
        SDL_Surface* line = TTF_RenderUTF8_Blended(f, l.lines[i].c_str(), white);
        if (line == nullptr) continue;
        int x = 0;
        // In a box 200 wide, a line of 80 starts at 60 when centred and at 120 when right-aligned.
        if (align == TextAlign::Center) x = (w - l.lineWidths[i]) / 2;
        else if (align == TextAlign::Right) x = w - l.lineWidths[i];
        SDL_Rect dst{x, y, line->w, line->h};
        SDL_SetSurfaceBlendMode(line, SDL_BLENDMODE_BLEND);
        SDL_BlitSurface(line, nullptr, out, &dst);
        SDL_FreeSurface(line);
    }
    return out;
}

} // namespace engine::sdl
