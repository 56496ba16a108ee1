/*
 * Fetches a page of the game server, turns its HTML into plain text and shows that in a notice, or
 * shows the bare address when there is nothing to read. show puts up a waiting notice first and
 * ties the request to it; the reply goes through textOf, a single pass that writes to the title or
 * the text, with breakLines for spacing and decodeEntity for characters. No document tree is
 * built: a few local variables carry the state.
 */
#include "app/PageViewer.h"

#include <cctype>
#include <cstdint>
#include <cstdlib>

#include "engine/Director.h"
#include "engine/HttpClient.h"
#include "online/Online.h"
#include "screens/NoticeLayer.h"

namespace PageViewer {
namespace {

const char* const kUnreachableTitle = "无法打开网页";

void showAddress(const std::string& url) {
    NoticeLayer::showOverRunningScene(kUnreachableTitle, "没有能打开网页的浏览器。\n网址：" + url);
}

void appendUtf8(std::string& out, std::uint32_t c) {
    // Zero, surrogates and values past the Unicode range become U+FFFD, so the output stays valid
    // UTF-8. Otherwise the value picks one to four bytes: U+4E2D takes three, E4 B8 AD.
    if (c == 0 || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) c = 0xFFFD;
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// "&amp;" and its kind at html[i] (on '&'): appends the character and
// returns the length taken, or 0 when it is no entity we know.
std::size_t decodeEntity(const std::string& html, std::size_t i, std::string& out) {
    const std::size_t end = html.find(';', i);
    // A bare & may have its next semicolon far away, so the distance is held to 10 characters;
    // this also keeps a number to 8 digits at most, which fits 32 bits. On 0 the caller copies the
    // & as ordinary text.
    if (end == std::string::npos || end - i > 10) return 0;
    const std::string name = html.substr(i + 1, end - i - 1);
    static const std::pair<const char*, const char*> named[] = {
        {"amp", "&"}, {"lt", "<"}, {"gt", ">"}, {"quot", "\""}, {"apos", "'"}, {"nbsp", " "}};
    for (const auto& [n, text] : named)
        if (name == n) {
            out += text;
            return end - i + 1;
        }
    if (name.size() > 1 && name[0] == '#') {
        const bool hex = name[1] == 'x' || name[1] == 'X';
        const std::string digits = name.substr(hex ? 2 : 1);
        // strtoul would take a sign or stop at a stray letter, so the digits are checked first:
        // &#x4E2D; passes 4E2D in base 16, while &#x; is left as text.
        if (digits.empty() || digits.find_first_not_of(hex ? "0123456789abcdefABCDEF" : "0123456789") != std::string::npos)
            return 0;
        appendUtf8(out, static_cast<std::uint32_t>(std::strtoul(digits.c_str(), nullptr, hex ? 16 : 10)));
        return end - i + 1;
    }
    return 0;
}

void trimEnd(std::string& out) {
    while (!out.empty() && (out.back() == ' ' || out.back() == '\n')) out.pop_back();
}

// Ends the text with at least n line breaks (none at its start).
void breakLines(std::string& out, std::size_t n) {
    while (!out.empty() && out.back() == ' ') out.pop_back();
    if (out.empty()) return;
    const std::size_t last = out.find_last_not_of('\n');
    // Counts the breaks already there, so calls in a row do not pile up: "a\n" with n = 2 gets one
    // more. If the text is nothing but breaks, last is npos and the unsigned sum still gives the
    // full size.
    const std::size_t have = out.size() - 1 - last;
    if (have < n) out.append(n - have, '\n');
}

} // namespace

PageText textOf(const std::string& html) {
    PageText page;
    std::string* into = &page.text;
    std::string skipUntil;  // the closing tag of an element left out
    bool afterHeading = false;  // a heading sits right on its paragraph
    for (std::size_t i = 0; i < html.size();) {
        const char c = html[i];
        if (c == '<') {
            const std::size_t close = html.find('>', i);
            if (close == std::string::npos) break;
            std::string tag = html.substr(i + 1, close - i - 1);
            i = close + 1;
            const bool ending = !tag.empty() && tag[0] == '/';
            if (ending) tag.erase(0, 1);
            // Drops attributes and the slash of a self-closing br, so only the name is compared;
            // the slash of a closing tag had to go first, or the name would come out empty.
            tag = tag.substr(0, tag.find_first_of(" \t\r\n/"));
            for (char& ch : tag) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
            if (!skipUntil.empty()) {
                // Only the closing tag of the same name ends the skipping; tags in between have no
                // effect.
                if (ending && tag == skipUntil) skipUntil.clear();
                continue;
            }
            if (!ending && (tag == "style" || tag == "script" || tag == "h1")) {
                skipUntil = tag;
            } else if (tag == "title") {
                into = ending ? &page.text : &page.title;
            } else if (tag == "h2" || tag == "h3") {
                breakLines(*into, ending ? 1 : 2);
                afterHeading = ending;
            } else if (tag == "p" || tag == "ul" || tag == "ol") {
                // After a closed h2 or h3 the paragraph starts on the very next line; elsewhere an
                // empty line sets it apart.
                breakLines(*into, !ending && afterHeading ? 1 : 2);
            } else if (tag == "li") {
                breakLines(*into, 1);
                if (!ending) *into += "・";
            } else if (tag == "br") {
                breakLines(*into, 1);
            }
            continue;
        }
        if (!skipUntil.empty()) {
            ++i;
            continue;
        }
        if (c == '&') {
            if (const std::size_t n = decodeEntity(html, i, *into)) {
                i += n;
                continue;
            }
        }
        if (c == ' ' || c == '\t' || c == '\r' || c == '\n') {
            // Source line breaks and indentation are one space at most.
            if (!into->empty() && into->back() != ' ' && into->back() != '\n') *into += ' ';
        } else {
            *into += c;
            afterHeading = false;
        }
        ++i;
    }
    trimEnd(page.text);
    while (!page.title.empty() && page.title.back() == ' ') page.title.pop_back();
    return page;
}

void show(const std::string& url) {
    // Only the game server's own pages are fetched and shown as text.
    const std::string base = online::pageUrl("");
    // The address must start with the server's base and go on past it; with no base known, each
    // address is just shown.
    if (base.empty() || url.size() <= base.size() || url.compare(0, base.size(), base) != 0) {
        showAddress(url);
        return;
    }
    NoticeLayer::showOverRunningScene("请稍候", "正在读取网页……");
    auto* scene = engine::Director::getInstance()->getRunningScene();
    auto* reading = scene ? scene->getChildByTag(NoticeLayer::kTag) : nullptr;
    if (!reading) return;
    // Closing the notice (or leaving the scene) before the reply drops it.
    engine::HttpClient::getInstance().post(
        url, "", "page",
        [url](const engine::HttpResponse& r) {
            // A failed request, a status other than 200 and a page without text all end as empty
            // text and so show the address.
            const PageText page = r.succeeded && r.status == 200 ? textOf(r.body) : PageText{};
            if (page.text.empty()) showAddress(url);
            else NoticeLayer::showOverRunningScene(page.title.empty() ? "Quillbrook" : page.title, page.text);
        },
        reading->lifeToken());
}

} // namespace PageViewer
