/*
 * Turns a manifest of name patterns, plist atlases, PNG headers and C++ source text into plain
 * data that tests can compare. The manifest reader passes patterns through `expand` and keeps the
 * results by kind and in one joint set. `literalKnown` then checks a literal, as collected by
 * `resourceLiterals`, against those sets, treating printf conversions as wildcards. The functions
 * share no mutable state and report bad input through error strings, error lists or a false
 * result, so a caller has to look at those before using the data.
 */
#include "ResourceNames.h"

#include <tinyxml2.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

namespace rn {
namespace fs = std::filesystem;

// Binary mode keeps line endings as they are in the file. A file that cannot be opened gives an
// empty string, just like an empty file.
std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream o;
    o << in.rdbuf();
    return o.str();
}

// Expands the first brace group and recurses on the text after it, so the leftmost group varies
// slowest: "x_{1,2}_{a,b}" has head "x_", choices 1 and 2, and tails "_a" and "_b", giving x_1_a,
// x_1_b, x_2_a, x_2_b. `error` is written on failure but not cleared on success, so pass in an
// empty string.
std::vector<std::string> expand(const std::string& pattern, std::string* error) {
    size_t open = pattern.find('{');
    if (open == std::string::npos) {
        if (pattern.find('}') != std::string::npos) {
            if (error) *error = "unbalanced '}' in " + pattern;
            return {};
        }
        // The recursion ends here. An empty tail also returns one empty string, without which the
        // product below would yield nothing for a pattern that ends in a group.
        return {pattern};
    }
    size_t close = pattern.find('}', open);
    if (close == std::string::npos) {
        if (error) *error = "unclosed '{' in " + pattern;
        return {};
    }
    std::string body = pattern.substr(open + 1, close - open - 1);
    std::vector<std::string> choices;
    size_t dots = body.find("..");
    if (dots != std::string::npos) {
        std::string a = body.substr(0, dots), b = body.substr(dots + 2);
        // Both bounds must be plain digits before std::stoi sees them, as it throws on text that
        // does not start with a number.
        bool digits = !a.empty() && !b.empty() && a.find_first_not_of("0123456789") == std::string::npos &&
                      b.find_first_not_of("0123456789") == std::string::npos;
        if (!digits || std::stoi(a) > std::stoi(b)) {
            if (error) *error = "bad range {" + body + "} in " + pattern;
            return {};
        }
        for (int i = std::stoi(a); i <= std::stoi(b); ++i) {
            std::string s = std::to_string(i);
            // Pads to the width of the first bound but never cuts: 001..003 gives 001, 002, 003,
            // while 8..10 gives 8, 9, 10.
            if (s.size() < a.size()) s = std::string(a.size() - s.size(), '0') + s;
            choices.push_back(s);
        }
    } else {
        std::stringstream ss(body);
        for (std::string item; std::getline(ss, item, ',');) choices.push_back(item);
        if (choices.empty()) {
            if (error) *error = "empty braces in " + pattern;
            return {};
        }
    }
    std::string head = pattern.substr(0, open), inner;
    // Failure of the rest is recognised by its message, not by the empty list, and makes the whole
    // pattern fail.
    std::vector<std::string> tails = expand(pattern.substr(close + 1), &inner);
    if (!inner.empty()) {
        if (error) *error = inner;
        return {};
    }
    std::vector<std::string> out;
    for (const auto& c : choices)
        for (const auto& t : tails) out.push_back(head + c + t);
    return out;
}

// Collects problems instead of stopping at the first: a bad line is noted with its number and
// skipped, and reading goes on. A kind gets its key in `byKind` once a line of that kind is
// accepted, so looking up an unused kind with at() throws.
Manifest readManifest(const std::string& path) {
    Manifest m;
    std::ifstream in(path);
    if (!in) {
        m.errors.push_back("cannot read " + path);
        return m;
    }
    int lineNo = 0;
    for (std::string line; std::getline(in, line);) {
        ++lineNo;
        size_t hash = line.find('#');
        // Cutting at '#' first turns a comment line into an empty one, which the failed read of
        // `kind` then skips.
        if (hash != std::string::npos) line.resize(hash);
        std::istringstream ls(line);
        std::string kind, pattern, extra;
        if (!(ls >> kind)) continue;
        // Reading `extra` has to fail: a third word on the line is an error.
        if (!(ls >> pattern) || (ls >> extra)) {
            m.errors.push_back(path + ":" + std::to_string(lineNo) + ": expected '<kind> <pattern>'");
            continue;
        }
        static const std::set<std::string> kinds = {"atlas", "file", "frame", "catframe", "sound", "runtime"};
        if (!kinds.count(kind)) {
            m.errors.push_back(path + ":" + std::to_string(lineNo) + ": unknown kind " + kind);
            continue;
        }
        // Runtime entries stay out of `all`, so they are not taken for names that a printf format
        // could match.
        if (kind == "runtime") {  // kept as written: these are formats
            m.byKind[kind].insert(pattern);
            continue;
        }
        std::string err;
        auto names = expand(pattern, &err);
        if (!err.empty()) {
            m.errors.push_back(path + ":" + std::to_string(lineNo) + ": " + err);
            continue;
        }
        // The same name may be both a file and a frame (bg01.png), not twice
        // in one kind.
        for (auto& n : names) {
            if (!m.byKind[kind].insert(n).second)
                m.errors.push_back(path + ":" + std::to_string(lineNo) + ": listed twice: " + n);
            m.all.insert(n);
        }
    }
    return m;
}

namespace {

// sscanf returns the number of converted fields, so fewer than two means a malformed pair. A null
// string is accepted and gives false, which lets callers pass GetText() directly.
bool parsePair(const char* s, int* a, int* b) { return s && std::sscanf(s, "{%d,%d}", a, b) == 2; }
bool parseRect(const char* s, int* x, int* y, int* w, int* h) {
    return s && std::sscanf(s, "{{%d,%d},{%d,%d}}", x, y, w, h) == 4;
}

// The value element following <key>name</key> in a plist dict.
const tinyxml2::XMLElement* dictValue(const tinyxml2::XMLElement* dict, const char* name) {
    // Keys and values are siblings in a plist dict, so the value is the element right after its
    // key. A null dict gives null, which allows lookups to be chained without a check at each
    // step.
    for (auto* k = dict ? dict->FirstChildElement("key") : nullptr; k; k = k->NextSiblingElement("key"))
        if (k->GetText() && std::string(k->GetText()) == name) return k->NextSiblingElement();
    return nullptr;
}

} // namespace

// Each early return leaves `ok` false with a reason in `error`. `frames` may already hold the
// entries read before a bad one, so test `ok` first.
AtlasInfo readAtlas(const std::string& path) {
    AtlasInfo info;
    tinyxml2::XMLDocument doc;
    if (doc.LoadFile(path.c_str()) != tinyxml2::XML_SUCCESS) {
        info.error = "not readable XML: " + path;
        return info;
    }
    auto* plist = doc.FirstChildElement("plist");
    auto* top = plist ? plist->FirstChildElement("dict") : nullptr;
    auto* frames = dictValue(top, "frames");
    auto* meta = dictValue(top, "metadata");
    if (!frames || std::string(frames->Name()) != "dict" || !meta || std::string(meta->Name()) != "dict") {
        info.error = "no frames/metadata dicts in " + path;
        return info;
    }
    auto* format = dictValue(meta, "format");
    if (!format || !format->GetText() || std::string(format->GetText()) != "2") {
        info.error = "metadata format is not 2 in " + path;
        return info;
    }
    auto* tex = dictValue(meta, "textureFileName");
    if (!tex || !tex->GetText() || !parsePair(dictValue(meta, "size") ? dictValue(meta, "size")->GetText() : nullptr,
                                              &info.width, &info.height)) {
        info.error = "metadata lacks textureFileName or size in " + path;
        return info;
    }
    info.texture = tex->GetText();
    for (auto* k = frames->FirstChildElement("key"); k; k = k->NextSiblingElement("key")) {
        auto* d = k->NextSiblingElement();
        // The frame starts with the atlas's own sheet, and a textureFileName inside its dict
        // replaces that below.
        AtlasInfo::Frame f{k->GetText() ? k->GetText() : "", 0, 0, 0, 0, info.texture};
        auto* fr = d ? dictValue(d, "frame") : nullptr;
        auto* rot = d ? dictValue(d, "rotated") : nullptr;
        // `rotated` only has to be present here, whereas `frame` must parse into all four numbers.
        if (!fr || !parseRect(fr->GetText(), &f.x, &f.y, &f.w, &f.h) || !rot) {
            info.error = "frame " + f.name + " lacks frame/rotated in " + path;
            return info;
        }
        if (auto* page = dictValue(d, "textureFileName"); page && page->GetText()) f.texture = page->GetText();
        info.frames.push_back(f);
    }
    info.ok = true;
    return info;
}

bool pngSize(const std::string& path, int* w, int* h) {
    std::ifstream in(path, std::ios::binary);
    // The 24 bytes are the 8-byte signature, the chunk length, the type IHDR at offset 12, then
    // width at 16 and height at 20, both big-endian. Width bytes 0, 0, 5, 0 make 5 << 8 = 1280.
    // The outputs stay untouched when the function returns false.
    unsigned char b[24] = {};
    if (!in.read(reinterpret_cast<char*>(b), 24)) return false;
    static const unsigned char sig[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    if (!std::equal(sig, sig + 8, b) || std::string(reinterpret_cast<char*>(b + 12), 4) != "IHDR") return false;
    *w = (b[16] << 24) | (b[17] << 16) | (b[18] << 8) | b[19];
    *h = (b[20] << 24) | (b[21] << 16) | (b[22] << 8) | b[23];
    return true;
}

// A single pass that consumes each comment, character literal and string as a whole, so a //
// inside a string does not start a comment and a quote inside a comment does not start a string.
// Results keep source order and duplicates.
std::vector<std::string> resourceLiterals(const std::string& src) {
    std::vector<std::string> out;
    // Skip comments; collect "…" literals (no raw strings in the game's code).
    for (size_t i = 0; i < src.size(); ++i) {
        if (src.compare(i, 2, "//") == 0) {
            i = src.find('\n', i);
            if (i == std::string::npos) break;
            continue;
        }
        if (src.compare(i, 2, "/*") == 0) {
            i = src.find("*/", i + 2);
            if (i == std::string::npos) break;
            ++i;
            continue;
        }
        if (src[i] == '\'') {  // a character literal such as '"'
            size_t j = i + 1;
            while (j < src.size() && src[j] != '\'') j += src[j] == '\\' ? 2 : 1;
            i = j;
            continue;
        }
        if (src[i] != '"') continue;
        std::string lit;
        size_t j = i + 1;
        for (; j < src.size() && src[j] != '"'; ++j) {
            // An escaped character is taken without its backslash, so \" does not end the literal.
            if (src[j] == '\\' && j + 1 < src.size()) ++j;
            lit += src[j];
        }
        i = j;
        // Percent signs are allowed so that formats such as "itemC_%02d.png" pass. A bare ".png"
        // fails because a name must come first.
        static const std::regex res(R"(^[A-Za-z0-9_%\-]+(\.[A-Za-z0-9_%\-]+)*\.(png|mp3|plist)$)");
        if (std::regex_match(lit, res)) out.push_back(lit);
    }
    return out;
}

namespace {

// printf format → regex; false when it has no conversion.
bool formatRegex(const std::string& fmt, std::string* re) {
    // "itemC_%02d.png" becomes itemC_[0-9]{2,}\.png. The width is a minimum, as in printf, where
    // 100 still prints three digits. A conversion other than d, i, u or s, or a trailing lone
    // percent sign, gives false, and `re` is then left unset.
    bool conv = false;
    std::string out;
    for (size_t i = 0; i < fmt.size(); ++i) {
        char c = fmt[i];
        if (c == '%') {
            if (i + 1 < fmt.size() && fmt[i + 1] == '%') {
                out += '%';
                ++i;
                continue;
            }
            size_t j = i + 1;
            bool zero = j < fmt.size() && fmt[j] == '0';
            if (zero) ++j;
            int width = 0;
            while (j < fmt.size() && std::isdigit(static_cast<unsigned char>(fmt[j]))) width = width * 10 + (fmt[j++] - '0');
            if (j >= fmt.size()) return false;
            char t = fmt[j];
            if (t == 'd' || t == 'i' || t == 'u')
                out += zero && width > 0 ? "[0-9]{" + std::to_string(width) + ",}" : "[0-9]+";
            else if (t == 's')
                out += "[A-Za-z0-9_\\-]*";
            else
                return false;
            conv = true;
            i = j;
            continue;
        }
        // Regex metacharacters are escaped so that the dot before an extension matches just a dot.
        if (std::string(".^$|()[]{}*+?\\").find(c) != std::string::npos) out += '\\';
        out += c;
    }
    *re = out;
    return conv;
}

} // namespace

// Tries the cheap exact lookups first and builds a regex only if they miss. A runtime entry must
// equal the literal character for character, while a format is known once a single manifest name
// matches it in full.
bool literalKnown(const std::string& literal, const Manifest& m) {
    auto rt = m.byKind.find("runtime");
    if (rt != m.byKind.end() && rt->second.count(literal)) return true;
    if (m.all.count(literal)) return true;
    std::string re;
    if (!formatRegex(literal, &re)) return false;
    std::regex r(re);
    for (const auto& n : m.all)
        if (std::regex_match(n, r)) return true;
    return false;
}

std::vector<std::string> sourceFiles(const std::string& dir) {
    std::vector<std::string> out;
    std::error_code ec;
    // An error ends the walk quietly and the files found so far are returned, so a wrong directory
    // shows up as an empty list.
    for (auto it = fs::recursive_directory_iterator(dir, ec); !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
        const auto& p = it->path();
        if (it->is_directory() && (p.filename() == "tests" || p.filename() == "testdata")) {
            // Keeps the iterator from descending into this folder. The starting directory is not
            // itself an entry, so it is walked whatever its name.
            it.disable_recursion_pending();
            continue;
        }
        auto ext = p.extension().string();
        if (it->is_regular_file() && (ext == ".cpp" || ext == ".h" || ext == ".hpp" || ext == ".cc"))
            out.push_back(p.string());
    }
    // Directory order is unspecified; sorting keeps the reports stable between machines.
    std::sort(out.begin(), out.end());
    return out;
}

} // namespace rn
