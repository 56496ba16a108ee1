// XML property lists. tinyxml2 builds the element tree (it bounds element
// depth itself); we turn that into Values with every step checked, and write
// plists ourselves so escaping is exactly what our reader expects back.
#include "engine/Plist.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <tinyxml2.h>

#include "data/AtomicFile.h"
#include "engine/Log.h"
#include "engine/RegularFile.h"

namespace engine {
namespace {

using tinyxml2::XMLElement;
using tinyxml2::XMLNode;

// Bounds the recursion of convert(). The top object has depth 0, so depth 128 is still accepted
// and 129 is refused.
constexpr int kMaxDepth = 128;

std::string trimmed(const std::string& s) {
    const char* ws = " \t\r\n";
    auto b = s.find_first_not_of(ws);
    if (b == std::string::npos) return {};
    auto e = s.find_last_not_of(ws);
    return s.substr(b, e - b + 1);
}

// Turns elements into Values. The first failure stops the whole conversion, and error keeps its
// line and reason.
struct Reader {
    std::string error;

    bool fail(const XMLElement* e, const std::string& what) {
        error = "line " + std::to_string(e ? e->GetLineNum() : 0) + ": " + what;
        return false;
    }

    // Concatenated text (and CDATA) of an element that must hold nothing else.
    bool textOf(const XMLElement* e, std::string& out) {
        out.clear();
        // Pieces split by a comment are joined: "a", a comment and "b" give "ab".
        for (const XMLNode* n = e->FirstChild(); n; n = n->NextSibling()) {
            if (auto t = n->ToText()) {
                out += t->Value();
            } else if (n->ToElement()) {
                return fail(e, std::string("unexpected element <") + n->Value() + "> inside <" + e->Name() + ">");
            }
            // comments and unknown nodes are ignored
        }
        return true;
    }

    // Dictionaries and arrays hold only elements (and comments).
    bool onlyElements(const XMLElement* e) {
        for (const XMLNode* n = e->FirstChild(); n; n = n->NextSibling()) {
            // Indentation between elements does not count as stray text, as the parser drops text
            // made only of whitespace.
            if (n->ToText()) return fail(e, std::string("stray text inside <") + e->Name() + ">");
        }
        return true;
    }

    // Calls itself for the items of dictionaries and arrays. out is assigned only when the element
    // and all it contains were converted.
    bool convert(const XMLElement* e, Value& out, int depth) {
        if (depth > kMaxDepth) return fail(e, "nesting too deep");
        const char* name = e->Name();
        if (std::strcmp(name, "dict") == 0) {
            if (!onlyElements(e)) return false;
            ValueMap map;
            // Each turn handles a key and the element after it: k is moved onto the value at the
            // end, and the loop step goes on to the next key.
            for (const XMLElement* k = e->FirstChildElement(); k; k = k->NextSiblingElement()) {
                if (std::strcmp(k->Name(), "key") != 0)
                    return fail(k, std::string("expected <key> in <dict>, found <") + k->Name() + ">");
                std::string key;
                // Keys are not trimmed, so " a" and "a" are different entries.
                if (!textOf(k, key)) return false;
                const XMLElement* v = k->NextSiblingElement();
                if (!v) return fail(k, "key \"" + key + "\" has no value");
                Value item;
                if (!convert(v, item, depth + 1)) return false;
                // When a key occurs twice, the later value wins.
                map[key] = std::move(item);
                k = v;
            }
            out = Value(std::move(map));
            return true;
        }
        if (std::strcmp(name, "array") == 0) {
            if (!onlyElements(e)) return false;
            ValueVector arr;
            for (const XMLElement* c = e->FirstChildElement(); c; c = c->NextSiblingElement()) {
                Value item;
                if (!convert(c, item, depth + 1)) return false;
                arr.push_back(std::move(item));
            }
            out = Value(std::move(arr));
            return true;
        }
        if (std::strcmp(name, "string") == 0 || std::strcmp(name, "date") == 0 ||
            std::strcmp(name, "data") == 0) {
            std::string s;
            if (!textOf(e, s)) return false;
            // Strings keep their outer whitespace, while dates and data lose it. Both stay plain
            // text: data is not decoded, and writePlist() would write either back as a string.
            if (std::strcmp(name, "string") != 0) s = trimmed(s);
            out = Value(std::move(s));
            return true;
        }
        if (std::strcmp(name, "integer") == 0) {
            std::string s;
            if (!textOf(e, s)) return false;
            s = trimmed(s);
            const char* b = s.data();
            const char* end = s.data() + s.size();
            // from_chars takes no leading plus sign, so "+42" is read from the 4 on.
            if (b != end && *b == '+') ++b;
            std::int64_t v = 0;
            auto r = std::from_chars(b, end, v);
            // Checked ahead of the general test to give its own message, for example for
            // 9223372036854775808, one above the largest 64-bit value.
            if (r.ec == std::errc::result_out_of_range) return fail(e, "integer out of range: " + s);
            // The whole text must be used up: "12px" stops at the p and is refused rather than
            // read as 12.
            if (s.empty() || r.ec != std::errc() || r.ptr != end) return fail(e, "not an integer: \"" + s + "\"");
            out = Value(v);
            return true;
        }
        if (std::strcmp(name, "real") == 0) {
            std::string s;
            if (!textOf(e, s)) return false;
            s = trimmed(s);
            const char* b = s.data();
            const char* end = s.data() + s.size();
            if (b != end && *b == '+') ++b;
            double v = 0;
            // Unlike strtod, from_chars ignores the locale, so "1.5" reads the same everywhere.
            auto r = std::from_chars(b, end, v);
            if (r.ec == std::errc::result_out_of_range) return fail(e, "real out of range: " + s);
            if (s.empty() || r.ec != std::errc() || r.ptr != end) return fail(e, "not a real: \"" + s + "\"");
            // from_chars also accepts "inf" and "nan"; they are refused here.
            if (!std::isfinite(v)) return fail(e, "real is not finite: " + s);
            out = Value(v);
            return true;
        }
        if (std::strcmp(name, "true") == 0 || std::strcmp(name, "false") == 0) {
            if (e->FirstChildElement()) return fail(e, std::string("<") + name + "> must be empty");
            // The first letter is enough, as the name is known to be "true" or "false".
            out = Value(name[0] == 't');
            return true;
        }
        return fail(e, std::string("unknown element <") + name + ">");
    }
};

void escapeTo(std::string& out, const std::string& s) {
    // A text of only whitespace would be dropped by the parser, so every one of
    // its characters goes out as a character reference.
    const bool allSpace = !s.empty() && s.find_first_not_of(" \t\r\n") == std::string::npos;
    // As unsigned char, UTF-8 bytes from 0x80 up are not mistaken for control characters below
    // 0x20.
    for (unsigned char c : s) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        default:
            // A carriage return goes out as a reference even within other text, because XML
            // parsing turns a bare one into a newline: "a", CR, "b" becomes "a&#13;b". Tabs and
            // newlines stay literal unless the text is all whitespace.
            if (c < 0x20 && (allSpace || (c != '\t' && c != '\n'))) {
                out += "&#" + std::to_string(c) + ";";
            } else if (c == ' ' && allSpace) {
                out += "&#32;";
            } else {
                out += static_cast<char>(c);
            }
        }
    }
}

// Appends v to out at the given tab depth and calls itself for nested items one level deeper.
void writeValue(std::string& out, const Value& v, int indent) {
    const std::string pad(static_cast<std::size_t>(indent), '\t');
    switch (v.type()) {
    // Plists have no null element, so a null comes back as an empty string.
    case Value::Type::Null:
        out += pad + "<string></string>\n";
        break;
    case Value::Type::Bool:
        out += pad + (v.asBool() ? "<true/>\n" : "<false/>\n");
        break;
    case Value::Type::Integer:
        out += pad + "<integer>" + std::to_string(v.asInt()) + "</integer>\n";
        break;
    case Value::Type::Real: {
        double d = v.asDouble();
        char buf[64];
        // convert() refuses a real that is not finite, so writing one would make the whole file
        // unreadable.
        if (!std::isfinite(d)) {
            QB_LOGW("plist: a non-finite real is written as 0");
            d = 0;
        }
        // Gives the shortest text that reads back as the same double. 3.0 becomes "3", and the
        // <real> tag is what keeps it from returning as an integer.
        auto r = std::to_chars(buf, buf + sizeof buf, d);
        out += pad + "<real>" + std::string(buf, r.ptr) + "</real>\n";
        break;
    }
    case Value::Type::String:
        out += pad + "<string>";
        escapeTo(out, v.asString());
        out += "</string>\n";
        break;
    case Value::Type::Array:
        // convert() reads the short form back as an empty array; the empty dictionary below works
        // likewise.
        if (v.size() == 0) {
            out += pad + "<array/>\n";
            break;
        }
        out += pad + "<array>\n";
        for (const auto& item : v.asArray()) writeValue(out, item, indent + 1);
        out += pad + "</array>\n";
        break;
    case Value::Type::Dict:
        if (v.size() == 0) {
            out += pad + "<dict/>\n";
            break;
        }
        out += pad + "<dict>\n";
        for (const auto& [key, item] : v.asDict()) {
            out += pad + "\t<key>";
            escapeTo(out, key);
            out += "</key>\n";
            writeValue(out, item, indent + 1);
        }
        out += pad + "</dict>\n";
        break;
    }
}

} // namespace

// ok is set as the last step, so a result without it carries an error text and a null value.
PlistResult parsePlist(const std::string& xml) {
    PlistResult result;
    // tinyxml2 works on C strings and would stop at the NUL, silently ignoring what follows.
    if (xml.find('\0') != std::string::npos) {
        result.error = "NUL byte in XML text";
        return result;
    }
    // The first argument turns entity decoding on, so "&amp;" comes back as "&". Preserving
    // whitespace keeps the blanks at the ends of strings.
    tinyxml2::XMLDocument doc(true, tinyxml2::PRESERVE_WHITESPACE);
    if (doc.Parse(xml.data(), xml.size()) != tinyxml2::XML_SUCCESS) {
        result.error = std::string("XML error: ") + doc.ErrorStr();
        return result;
    }
    const XMLElement* root = doc.RootElement();
    if (!root) {
        result.error = "no root element";
        return result;
    }
    const XMLElement* top = root;
    // The <plist> wrapper is optional: a bare <dict> as root is converted directly.
    if (std::strcmp(root->Name(), "plist") == 0) {
        top = root->FirstChildElement();
        if (!top) {
            result.error = "empty <plist>";
            return result;
        }
        if (top->NextSiblingElement()) {
            result.error = "<plist> holds more than one object";
            return result;
        }
    }
    Reader reader;
    if (!reader.convert(top, result.value, 0)) {
        result.value = Value();
        result.error = reader.error;
        return result;
    }
    result.ok = true;
    return result;
}

PlistResult readPlistFile(const std::string& path) {
    std::string text;
    if (!readRegularFile(path, text)) {
        PlistResult r;
        r.error = "cannot read " + path;
        return r;
    }
    PlistResult r = parsePlist(text);
    if (!r.ok) r.error = path + ": " + r.error;
    return r;
}

std::string writePlist(const Value& value) {
    std::string out =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<plist version=\"1.0\">\n";
    writeValue(out, value, 0);
    out += "</plist>\n";
    return out;
}

// The text is complete in memory before the file is touched. On failure the reason is logged, the
// caller gets just false, and the old file stays.
bool writePlistFile(const std::string& path, const Value& value) {
    std::string error;
    if (!detail::writeFileAtomically(path, writePlist(value), &error)) {
        QB_LOGE("plist: cannot write %s (%s)", path.c_str(), error.c_str());
        return false;
    }
    return true;
}

} // namespace engine
