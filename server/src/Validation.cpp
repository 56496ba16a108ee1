/*
 * Splits a form body into decoded fields and tests single values against fixed formats. decodeForm
 * passes keys and values through percentDecode, which relies on hexValue; isValidDateTime reads
 * its fields with parseNumber, which has isDigits refuse signs and blanks first. No function here
 * keeps state between calls.
 */
#include "Validation.h"

#include <cstdint>

namespace qbserver {
namespace {

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

bool percentDecode(std::string_view in, std::string& out) {
    out.clear();
    out.reserve(in.size());
    for (std::size_t i = 0; i < in.size(); ++i) {
        char c = in[i];
        if (c == '+') {
            out.push_back(' ');
        } else if (c == '%') {
            // Both digits must lie inside the input: "%4" has size 2, so 0 + 2 >= 2 refuses it
            // before in[2] is read.
            if (i + 2 >= in.size()) return false;
            int hi = hexValue(in[i + 1]);
            int lo = hexValue(in[i + 2]);
            if (hi < 0 || lo < 0) return false;
            out.push_back(static_cast<char>(hi * 16 + lo));
            i += 2;
        } else {
            out.push_back(c);
        }
    }
    return true;
}

bool isDigits(std::string_view s) {
    if (s.empty()) return false;
    for (char c : s)
        if (c < '0' || c > '9') return false;
    return true;
}

} // namespace

bool decodeForm(std::string_view body, FormFields& out) {
    out.clear();
    std::size_t pos = 0;
    // The bound includes body.size(), where find and substr are still valid; an empty body yields
    // one empty pair and returns true with no fields.
    while (pos <= body.size()) {
        std::size_t amp = body.find('&', pos);
        if (amp == std::string_view::npos) amp = body.size();
        std::string_view pair = body.substr(pos, amp - pos);
        pos = amp + 1;
        if (pair.empty()) continue;
        std::size_t eq = pair.find('=');
        std::string key, value;
        // Without '=', eq is npos and the whole pair becomes the key, with an empty value.
        // Splitting before decoding keeps an escaped "%26" or "%3D" as data.
        if (!percentDecode(pair.substr(0, eq), key)) return false;
        if (eq != std::string_view::npos && !percentDecode(pair.substr(eq + 1), value)) return false;
        if (key.empty()) return false;
        // Keys are compared after decoding, so "a=1&%61=2" counts as a duplicate. On failure, out
        // keeps the fields stored before it.
        if (!out.emplace(std::move(key), std::move(value)).second) return false;
    }
    return true;
}

std::optional<std::int64_t> parseNumber(std::string_view text, std::int64_t min, std::int64_t max) {
    if (!isDigits(text) || text.size() > 19) return std::nullopt;
    std::uint64_t v = 0;
    for (char c : text) v = v * 10 + static_cast<std::uint64_t>(c - '0');  // 19 digits fit in 64 bits
    // Nineteen nines fit in 64 unsigned bits but exceed INT64_MAX, so this must come before the
    // cast.
    if (v > static_cast<std::uint64_t>(INT64_MAX)) return std::nullopt;
    const auto n = static_cast<std::int64_t>(v);
    if (n < min || n > max) return std::nullopt;
    return n;
}

bool isValidOwnerName(std::string_view name) {
    auto len = utf8Length(name);
    return len && *len >= 1 && *len <= 20 && nameCharactersAllowed(name);
}

bool isValidDateTime(std::string_view t) {
    if (t.size() != 19 || t[4] != '-' || t[7] != '-' || t[10] != ' ' || t[13] != ':' || t[16] != ':')
        return false;
    auto field = [&](std::size_t at, std::size_t n, int lo, int hi) -> std::optional<int> {
        auto v = parseNumber(t.substr(at, n), lo, hi);
        if (!v) return std::nullopt;
        return static_cast<int>(*v);
    };
    auto year = field(0, 4, 1970, 9999);
    auto month = field(5, 2, 1, 12);
    auto day = field(8, 2, 1, 31);
    auto hour = field(11, 2, 0, 23);
    auto minute = field(14, 2, 0, 59);
    auto second = field(17, 2, 0, 59);
    if (!year || !month || !day || !hour || !minute || !second) return false;
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    int limit = days[*month - 1];
    // 2000 is a leap year through the 400 rule, 2100 is not, so "2100-02-29 00:00:00" is refused.
    bool leap = (*year % 4 == 0 && *year % 100 != 0) || *year % 400 == 0;
    if (*month == 2 && leap) limit = 29;
    return *day <= limit;
}

bool isValidDeviceId(std::string_view text) {
    if (text.empty() || text.size() > 128) return false;
    // Bytes from 0x80 up fail either way: a signed char makes them negative, an unsigned one puts
    // them above 0x7F.
    for (char c : text)
        if (c <= 0x20 || c >= 0x7F) return false;
    return true;
}

bool isValidWord(std::string_view text, std::size_t maxLength) {
    if (text.empty() || text.size() > maxLength) return false;
    for (char c : text) {
        bool ok = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
        if (!ok) return false;
    }
    return true;
}

bool isValidOwnerSecret(std::string_view text) {
    if (text.size() != 32) return false;
    for (char c : text)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    return true;
}

} // namespace qbserver
