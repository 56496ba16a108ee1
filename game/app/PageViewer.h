#pragma once
// Web pages inside the game, for a desktop where no browser opens: a page
// of the game server (terms, privacy, support, credits) is fetched with the
// game's HTTP client and its text shown in a notice, a page at a time. Any
// other address, or a page that cannot be fetched, is shown as a notice
// with the address, so a link always shows the player something.
#include <string>

namespace PageViewer {

struct PageText {
    std::string title;  // the page's <title>
    std::string text;   // paragraphs apart by an empty line, list items as "・…"
};
// The readable text of one of the server's HTML pages (entities decoded,
// markup and the style sheet left out, the title not repeated in the text).
PageText textOf(const std::string& html);

// Shows url in the running scene: at once a notice that the page is being
// read, replaced by the page or by the address when the reply comes.
void show(const std::string& url);

} // namespace PageViewer
