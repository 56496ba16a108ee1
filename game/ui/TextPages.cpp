#include "ui/TextPages.h"

#include <algorithm>

namespace ui {

std::vector<std::string> textPages(const std::vector<std::string>& lines, std::size_t perPage) {
    perPage = std::max<std::size_t>(perPage, 1);
    // The paragraphs, as runs of lines.
    std::vector<std::vector<std::string>> paragraphs;
    bool inParagraph = false;
    for (const std::string& line : lines) {
        if (line.empty()) {
            inParagraph = false;
            continue;
        }
        if (!inParagraph) paragraphs.emplace_back();
        paragraphs.back().push_back(line);
        inParagraph = true;
    }
    std::vector<std::vector<std::string>> pages(1);
    for (const auto& paragraph : paragraphs) {
        auto* page = &pages.back();
        const std::size_t gap = page->empty() ? 0 : 1;
        // A paragraph that does not fit the rest of this page but fits a page
        // of its own starts the next page; a longer one fills pages line by line.
        if (page->size() + gap + paragraph.size() > perPage && paragraph.size() <= perPage && !page->empty()) {
            pages.emplace_back();
            page = &pages.back();
        } else if (gap && page->size() + 1 < perPage) {
            page->push_back("");
        } else if (gap) {
            pages.emplace_back();
            page = &pages.back();
        }
        for (const std::string& line : paragraph) {
            if (page->size() == perPage) {
                pages.emplace_back();
                page = &pages.back();
            }
            page->push_back(line);
        }
    }
    std::vector<std::string> out;
    for (const auto& page : pages) {
        std::string text;
        for (std::size_t i = 0; i < page.size(); ++i) text += (i ? "\n" : "") + page[i];
        out.push_back(text);
    }
    return out;
}

} // namespace ui
