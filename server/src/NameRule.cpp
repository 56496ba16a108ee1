/*
 * Measures UTF-8 text in code points and decides whether a name's characters are acceptable. Both
 * public functions rely on one strict decoder, so malformed bytes are turned down before any rule
 * on characters applies.
 */
#include "qbserver/NameRule.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "NameRuleTables.h"

namespace qbserver {
namespace {

// Decodes well-formed UTF-8; false on any malformed sequence.
bool decodeUtf8(std::string_view s, std::vector<std::uint32_t>* out) {
    std::size_t i = 0;
    while (i < s.size()) {
        auto b = static_cast<unsigned char>(s[i]);
        std::size_t len;
        std::uint32_t cp;
        // 0xC0 and 0xC1 could only begin overlong two-byte forms, and bytes above 0xF4 only values
        // past U+10FFFF, so neither is accepted as a lead.
        if (b < 0x80) { len = 1; cp = b; }
        else if (b >= 0xC2 && b <= 0xDF) { len = 2; cp = b & 0x1F; }
        else if (b >= 0xE0 && b <= 0xEF) { len = 3; cp = b & 0x0F; }
        else if (b >= 0xF0 && b <= 0xF4) { len = 4; cp = b & 0x07; }
        else return false;
        // Must come before the loop, which reads len - 1 further bytes.
        if (i + len > s.size()) return false;
        for (std::size_t k = 1; k < len; ++k) {
            auto cb = static_cast<unsigned char>(s[i + k]);
            if ((cb & 0xC0) != 0x80) return false;
            // Each continuation byte adds six bits: E2 82 AC gives 0x2, 0x82, then 0x20AC.
            cp = (cp << 6) | (cb & 0x3F);
        }
        // Rejects overlong three- and four-byte forms, values past the Unicode range, and
        // surrogates.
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

// Code points that are not characters at all (U+FDD0..U+FDEF and the last
// two of every plane).
bool isNoncharacter(std::uint32_t cp) { return (cp >= 0xFDD0 && cp <= 0xFDEF) || (cp & 0xFFFE) == 0xFFFE; }

template <std::size_t N>
bool within(const nametables::CodeRange (&table)[N], std::uint32_t cp) {
    // The table must be sorted with no overlaps: only the last range starting at or before cp can
    // contain it.
    const auto* end = table + N;
    const auto* at = std::upper_bound(table, end, cp, [](std::uint32_t v, const nametables::CodeRange& r) {
        return v < r.first;
    });
    return at != table && cp <= (at - 1)->last;
}

} // namespace

std::optional<std::size_t> utf8Length(std::string_view text) {
    std::size_t count = 0;
    // Counts every byte that is not a continuation byte, which equals the code points only once
    // the decoder has accepted the text.
    for (char c : text)
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++count;
    if (!decodeUtf8(text, nullptr)) return std::nullopt;
    return count;
}

bool nameCharactersAllowed(std::string_view name) {
    std::vector<std::uint32_t> cps;
    if (!decodeUtf8(name, &cps)) return false;
    bool visible = false;
    for (std::size_t i = 0; i < cps.size(); ++i) {
        const std::uint32_t cp = cps[i];
        if (isControl(cp) || isDirectionControl(cp) || cp == 0x2028 || cp == 0x2029 || isNoncharacter(cp)) return false;
        // Without the ASCII test the cast would drop high bits, and U+012F would pass for '/'
        // (0x2F).
        if (cp < 0x80 && kForbiddenNamePunctuation.find(static_cast<char>(cp)) != std::string_view::npos)
            return false;
        const bool mark = within(nametables::kMarks, cp);
        if (mark && i == 0) return false;  // a mark with nothing to sit on
        // Marks and invisible characters alone do not make a name; an empty one fails too.
        if (!mark && !within(nametables::kInvisible, cp)) visible = true;
    }
    return visible;
}

} // namespace qbserver
