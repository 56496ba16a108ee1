/*
 * Turns a key-value map into checksummed text and back. Writing builds the header and entry lines,
 * then hashes exactly those bytes for the trailer. Reading checks header, trailer and checksum
 * before it looks at an entry, and a failure at any point leaves the output map empty with a
 * reason set. Escaping ties the two together, since a raw tab or line feed from a key or text
 * would be taken for structure.
 */
#include "services/KeyValueFile.h"

#include <charconv>
#include <cstdio>

namespace engine::detail {
namespace {

// The parser uses this text's length, 7, as a literal in several places, so both must change
// together.
constexpr const char* kHeader = "QBKV 1\n";

// Going through unsigned char keeps bytes from 0x80 up from being sign-extended, which would make
// the sum depend on the platform's char. Changing a constant makes existing files fail their
// checksum.
std::uint64_t fnv1a(const char* p, std::size_t n) {
    std::uint64_t h = 1469598103934665603ull;
    for (std::size_t i = 0; i < n; ++i) {
        h ^= static_cast<unsigned char>(p[i]);
        h *= 1099511628211ull;
    }
    return h;
}

void escapeTo(std::string& out, const std::string& s) {
    for (unsigned char c : s) {
        switch (c) {
        case '\\': out += "\\\\"; break;
        case '\t': out += "\\t"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        default:
            if (c < 0x20 || c == 0x7f) {
                char buf[5];
                std::snprintf(buf, sizeof buf, "\\x%02x", c);
                out += buf;
            } else {
                out += static_cast<char>(c);
            }
        }
    }
}

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Replaces out and may leave it half filled on failure, so callers must drop it then. Unknown
// escapes are refused, not copied.
bool unescape(std::string_view in, std::string& out) {
    out.clear();
    out.reserve(in.size());
    for (std::size_t i = 0; i < in.size(); ++i) {
        char c = in[i];
        if (c != '\\') {
            out += c;
            continue;
        }
        if (++i >= in.size()) return false;
        switch (in[i]) {
        case '\\': out += '\\'; break;
        case 't': out += '\t'; break;
        case 'n': out += '\n'; break;
        case 'r': out += '\r'; break;
        case 'x': {
            // i stands on the x here. For \x41 the size is 4 and i is 1, so 3 is still in range
            // and the digits give 4 * 16 + 1 = 65, an A.
            if (i + 2 >= in.size()) return false;
            int hi = hexDigit(in[i + 1]), lo = hexDigit(in[i + 2]);
            if (hi < 0 || lo < 0) return false;
            out += static_cast<char>(hi * 16 + lo);
            i += 2;
            break;
        }
        default: return false;
        }
    }
    return true;
}

} // namespace

std::string serializeKeyValues(const KvMap& entries) {
    std::string out = kHeader;
    for (const auto& [key, value] : entries) {
        if (auto b = std::get_if<bool>(&value)) {
            out += "b\t";
            escapeTo(out, key);
            out += *b ? "\t1\n" : "\t0\n";
        } else if (auto i = std::get_if<std::int32_t>(&value)) {
            out += "i\t";
            escapeTo(out, key);
            out += '\t';
            out += std::to_string(*i);
            out += '\n';
        } else {
            out += "s\t";
            escapeTo(out, key);
            out += '\t';
            escapeTo(out, std::get<std::string>(value));
            out += '\n';
        }
    }
    char trailer[64];
    // The sum is taken before the trailer is appended, so it covers the same bytes that the parser
    // hashes up to lastStart.
    std::snprintf(trailer, sizeof trailer, "end\t%zu\t%016llx\n", entries.size(),
                  static_cast<unsigned long long>(fnv1a(out.data(), out.size())));
    out += trailer;
    return out;
}

bool parseKeyValues(const std::string& text, KvMap& out, std::string& error, bool checkSum) {
    out.clear();
    auto fail = [&](std::string why) {
        error = std::move(why);
        out.clear();
        return false;
    };
    const std::string_view all(text);
    if (all.empty()) return fail("file is empty");
    if (all.substr(0, 7) != kHeader) return fail("not a key-value file (bad header)");
    if (all.back() != '\n') return fail("file is cut short (no final line end)");

    // The trailer is the last line.
    const std::size_t lastStart = all.rfind('\n', all.size() - 2) + 1;
    // Without an earlier line end rfind gives npos, and adding 1 wraps to 0, so a lone header also
    // ends here.
    if (lastStart < 7) return fail("file is cut short (no trailer)");
    const std::string_view trailer = all.substr(lastStart, all.size() - lastStart - 1);
    if (trailer.substr(0, 4) != "end\t") return fail("file is cut short (no trailer)");
    const std::string_view rest = trailer.substr(4);
    const auto tab = rest.find('\t');
    if (tab == std::string_view::npos || rest.size() - tab - 1 != 16) return fail("malformed trailer");
    std::size_t count = 0;
    auto rc = std::from_chars(rest.data(), rest.data() + tab, count);
    // from_chars stops at the first character it cannot use, so comparing the end pointer is what
    // rejects a count such as 12x.
    if (rc.ec != std::errc() || rc.ptr != rest.data() + tab) return fail("malformed trailer count");
    std::uint64_t sum = 0;
    auto rs = std::from_chars(rest.data() + tab + 1, rest.data() + rest.size(), sum, 16);
    if (rs.ec != std::errc() || rs.ptr != rest.data() + rest.size()) return fail("malformed trailer checksum");
    if (checkSum && sum != fnv1a(all.data(), lastStart)) return fail("checksum mismatch (file damaged)");

    std::size_t pos = 7;
    std::size_t line = 1;
    std::string key, str;
    // The byte before lastStart is a line end, so the find below succeeds for each line.
    while (pos < lastStart) {
        ++line;
        const std::size_t nl = all.find('\n', pos);
        const std::string_view l = all.substr(pos, nl - pos);
        pos = nl + 1;
        const std::string where = "line " + std::to_string(line) + ": ";
        if (l.size() < 3 || l[1] != '\t') return fail(where + "malformed entry");
        const std::string_view body = l.substr(2);
        const auto sep = body.find('\t');
        if (sep == std::string_view::npos) return fail(where + "entry without value");
        if (!unescape(body.substr(0, sep), key)) return fail(where + "bad escape in key");
        const std::string_view val = body.substr(sep + 1);
        KvValue value;
        switch (l[0]) {
        case 'b':
            if (val != "0" && val != "1") return fail(where + "bad bool");
            value = (val == "1");
            break;
        case 'i': {
            std::int32_t i = 0;
            // Values outside int32, such as 2147483648, come back as an error code, not a wrapped
            // number.
            auto r = std::from_chars(val.data(), val.data() + val.size(), i);
            if (val.empty() || r.ec != std::errc() || r.ptr != val.data() + val.size())
                return fail(where + "bad integer");
            value = i;
            break;
        }
        case 's':
            if (!unescape(val, str)) return fail(where + "bad escape in text");
            value = str;
            break;
        default: return fail(where + "unknown entry type");
        }
        // Keys are compared after unescaping, so a and \x61 count as duplicates; emplace refuses
        // the second instead of overwriting.
        if (!out.emplace(key, std::move(value)).second) return fail(where + "duplicate key");
    }
    if (out.size() != count) return fail("entry count mismatch");
    return true;
}

} // namespace engine::detail
