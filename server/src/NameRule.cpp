/*
 * Judges text supplied as UTF-8: it counts the code points and decides whether a name is made of
 * acceptable characters. Both public functions rest on one strict decoder, so malformed bytes are
 * refused before any character rule counts. No state is kept between calls.
 */
#include "qbserver/NameRule.h"

#include <cstdint>
#include <vector>

namespace qbserver {
namespace {

// Decodes well-formed UTF-8; false on any malformed sequence.
bool decodeUtf8(std::string_view s, std::vector<std::uint32_t>* out) {
    std::size_t i = 0;
    while (i < s.size()) {
        auto b = static_cast<unsigned char>(s[i]);
        std::size_t len;
        std::uint32_t cp;
        // The lead byte fixes the length. C0 and C1 are left out because they could only encode
        // values below 0x80, so two-byte sequences need no overlong check later.
        if (b < 0x80) { len = 1; cp = b; }
        else if (b >= 0xC2 && b <= 0xDF) { len = 2; cp = b & 0x1F; }
        else if (b >= 0xE0 && b <= 0xEF) { len = 3; cp = b & 0x0F; }
        else if (b >= 0xF0 && b <= 0xF4) { len = 4; cp = b & 0x07; }
        else return false;
        // Without this, a sequence cut off at the end would be read past the view.
        if (i + len > s.size()) return false;
        for (std::size_t k = 1; k < len; ++k) {
            auto cb = static_cast<unsigned char>(s[i + k]);
            if ((cb & 0xC0) != 0x80) return false;
            cp = (cp << 6) | (cb & 0x3F);
        }
        // Refuses overlong forms, values above 0x10FFFF and surrogates: ED A0 80 decodes to 0xD800
        // and fails.
        if ((len == 3 && cp < 0x800) || (len == 4 && (cp < 0x10000 || cp > 0x10FFFF)) ||
            (cp >= 0xD800 && cp <= 0xDFFF))
            return false;
        if (out) out->push_back(cp);
        i += len;
    }
    return true;
}

bool isControl(std::uint32_t cp) { return cp < 0x20 || (cp >= 0x7F && cp <= 0x9F); }

bool isDirectionControl(std::uint32_t cp) {
    return cp == 0x200E || cp == 0x200F || (cp >= 0x202A && cp <= 0x202E) || (cp >= 0x2066 && cp <= 0x2069) ||
           cp == 0x061C;
}

// White space (Unicode White_Space) and the zero-width characters that show
// nothing either.
bool isBlank(std::uint32_t cp) {
    return cp == 0x20 || cp == 0xA0 || cp == 0x1680 || (cp >= 0x2000 && cp <= 0x200D) || cp == 0x202F ||
           cp == 0x205F || cp == 0x2060 || cp == 0x3000 || cp == 0xFEFF;
}

} // namespace

std::optional<std::size_t> utf8Length(std::string_view text) {
    std::size_t count = 0;
    for (char c : text)
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++count;
    // The count of non-continuation bytes equals the code points only in well-formed text, so it
    // is returned only after this check.
    if (!decodeUtf8(text, nullptr)) return std::nullopt;
    return count;
}

bool nameCharactersAllowed(std::string_view name) {
    std::vector<std::uint32_t> cps;
    if (!decodeUtf8(name, &cps)) return false;
    bool onlyBlank = true;
    for (std::uint32_t cp : cps) {
        if (isControl(cp) || isDirectionControl(cp) || cp == 0x2028 || cp == 0x2029) return false;
        if (cp < 0x80 && kForbiddenNamePunctuation.find(static_cast<char>(cp)) != std::string_view::npos)
            return false;
        if (!isBlank(cp)) onlyBlank = false;
    }
    // An empty name never clears the flag, so it is refused like one made only of blanks.
    return !onlyBlank;
}

} // namespace qbserver
