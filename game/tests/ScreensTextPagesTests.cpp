// A long notice cut into pages: paragraphs kept whole where they fit.
#include <gtest/gtest.h>

#include "ui/TextPages.h"

namespace {

TEST(TextPages, ParagraphsStayWholeOnAPage) {
    struct Case {
        const char* name;
        std::vector<std::string> lines;
        std::size_t perPage;
        std::vector<std::string> pages;
    };
    const Case cases[] = {
        {"all on one page", {"a", "", "b1", "b2"}, 4, {"a\n\nb1\nb2"}},
        // Cut by lines, the second page would hold "c3" alone.
        {"a paragraph that does not fit moves whole",
         {"a", "", "b", "", "c1", "c2", "c3"}, 6, {"a\n\nb", "c1\nc2\nc3"}},
        {"a paragraph longer than a page fills pages", {"a1", "a2", "a3", "a4", "a5"}, 2, {"a1\na2", "a3\na4", "a5"}},
        {"no page starts or ends with a gap", {"", "a1", "a2", "", "", "b", ""}, 2, {"a1\na2", "b"}},
        {"an empty text is one empty page", {}, 5, {""}},
    };
    for (const Case& c : cases) EXPECT_EQ(ui::textPages(c.lines, c.perPage), c.pages) << c.name;
}

} // namespace
