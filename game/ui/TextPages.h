#pragma once
// A long text cut into pages of a box: at most perPage lines each, its
// paragraphs (lines between empty lines) kept whole on one page when they
// fit on one, so a page never begins with the last words of the one before.
#include <cstddef>
#include <string>
#include <vector>

namespace ui {

// lines: the text as the box breaks it, an empty line between paragraphs.
// Each page is its lines joined by line feeds; no page starts or ends with
// an empty line. At least one page, empty for an empty text.
std::vector<std::string> textPages(const std::vector<std::string>& lines, std::size_t perPage);

} // namespace ui
