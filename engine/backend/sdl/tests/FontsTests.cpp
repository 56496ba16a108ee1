// Font mapping, measuring and line breaking against the real CJK faces.
#include "engine/sdl/SdlRenderer.h"
#include "engine/sdl/TtfFonts.h"

#include <gtest/gtest.h>

#include <string>

using namespace engine::sdl;

namespace {

// Checks FontLibrary from face lookup through measuring and layout to rendered surfaces, with the
// real font files and no mocks. Sizes and width limits go in as points. Measured extents come back
// in points, while layouts and surfaces are in pixels, twice as many at the fixture's scale. The
// rendering tests compare surfaces with what layout() and font() report for the same text, so the
// two paths must agree. The last test does the same for TtfFontMetrics against the library it
// holds.
std::string joined(const FontLibrary::Layout& l) {
    std::string s;
    for (const auto& line : l.lines) s += line;
    return s;
}

class Fonts : public ::testing::Test {
protected:
    // GoogleTest builds a new fixture for each test, so no test sees fonts another one loaded.
    FontLibrary lib{2.0f};
};

} // namespace

TEST_F(Fonts, SystemNamesMapToNotoSansCjkScFaces) {
    ASSERT_TRUE(lib.ok()) << "fonts-noto-cjk must be installed";
    struct Case { const char* name; const char* file; const char* style; };
    for (const Case& c : {Case{"Helvetica", "NotoSansCJK-Regular.ttc", "Regular"},
                          Case{"Helvetica-Bold", "NotoSansCJK-Bold.ttc", "Bold"},
                          Case{"SomethingElse", "NotoSansCJK-Regular.ttc", "Regular"}}) {
        SCOPED_TRACE(c.name);
        const FontFace face = lib.faceFor(c.name);
        EXPECT_NE(face.path.find(c.file), std::string::npos) << face.path;
        TTF_Font* f = lib.font(c.name, 12);
        ASSERT_NE(f, nullptr);
        // A .ttc file packs several regional faces together, so the path alone does not show that
        // the SC one was picked; the family name does.
        EXPECT_STREQ(TTF_FontFaceFamilyName(f), "Noto Sans CJK SC");
        EXPECT_STREQ(TTF_FontFaceStyleName(f), c.style);
        // 12 points are rasterised at 24 pixels (content scale 2).
        EXPECT_GT(TTF_FontHeight(f), 24);
        // The upper bound catches a scale applied twice, which would give a 48 pixel em.
        EXPECT_LT(TTF_FontHeight(f), 40);
    }
}

TEST_F(Fonts, MeasuresInPointsAtContentScale) {
    const TextExtent e = lib.measure("Helvetica", 12, "读取中", 0);
    // CJK glyphs are one em wide: 3 × 12 points.
    EXPECT_NEAR(e.width, 36, 1.0);
    TTF_Font* f = lib.font("Helvetica", 12);
    // The line skip is in pixels, so halving it gives points; one skip also shows that a width of
    // 0 left the text on one line.
    EXPECT_FLOAT_EQ(e.height, TTF_FontLineSkip(f) / 2.0f);
    // Bold is measured with the bold face: Latin text gets wider.
    EXPECT_GT(lib.measure("Helvetica-Bold", 12, "Shop Menu", 0).width,
              lib.measure("Helvetica", 12, "Shop Menu", 0).width);
    EXPECT_EQ(lib.measure("Helvetica", 12, "", 0).width, 0);
    EXPECT_EQ(lib.measure("Helvetica", 12, "", 0).height, 0);
}

TEST_F(Fonts, WrapsChineseBetweenCharactersWithoutLosingAny) {
    const std::string text = "这只猫今天很开心，它吃了很多好吃的东西。是否购入？还要再来一次吗？";
    const auto l = lib.layout("Helvetica", 12, text, 100);
    // The 33 full-width characters take 24 pixels each, about 792 in all, so lines of 200 pixels
    // must number at least four.
    ASSERT_GT(l.lines.size(), 2u);
    EXPECT_EQ(joined(l), text);
    // rfind(p, 0) can match only at the very start, so a result of 0 means the line begins with
    // that mark.
    for (std::size_t i = 0; i < l.lines.size(); ++i) {
        SCOPED_TRACE(l.lines[i]);
        EXPECT_LE(l.lineWidths[i], 200); // 100 points = 200 pixels
        // Closing punctuation never starts a line.
        for (const char* p : {"，", "。", "？"}) EXPECT_NE(l.lines[i].rfind(p, 0), 0u);
    }
    EXPECT_EQ(l.heightPx, static_cast<int>(l.lines.size()) * l.lineSkipPx);
}

TEST_F(Fonts, WrapsLatinAtSpacesAndCutsOverlongWords) {
    auto l = lib.layout("Helvetica", 12, "alpha beta gamma delta", 60);
    ASSERT_GT(l.lines.size(), 1u);
    for (const auto& line : l.lines) {
        EXPECT_NE(line.front(), ' ');
        EXPECT_NE(line.back(), ' ');
    }
    // The space at a break belongs to neither line, so one is put back between lines before
    // comparing.
    std::string words;
    for (const auto& line : l.lines) words += (words.empty() ? "" : " ") + line;
    EXPECT_EQ(words, "alpha beta gamma delta");

    // With no space to break at, the word is cut between letters and nothing is dropped, so the
    // lines join without spaces.
    l = lib.layout("Helvetica", 12, "abcdefghijklmnopqrstuvwxyz", 40);
    ASSERT_GT(l.lines.size(), 1u);
    EXPECT_EQ(joined(l), "abcdefghijklmnopqrstuvwxyz");
    for (int w : l.lineWidths) EXPECT_LE(w, 80);
}

TEST_F(Fonts, HardBreaksKeepEmptyLines) {
    // Width 0 leaves only the newlines to break at; two of them make three lines, the middle one
    // empty.
    const auto l = lib.layout("Helvetica", 12, "上\n\n下", 0);
    ASSERT_EQ(l.lines.size(), 3u);
    EXPECT_EQ(l.lines[1], "");
    EXPECT_EQ(l.lineWidths[1], 0);
}

TEST_F(Fonts, RenderedLineIsWhiteCoverageAsTallAsTheFont) {
    SDL_Surface* s = lib.renderLine("Helvetica", 12, "是否购入？");
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->h, TTF_FontHeight(lib.font("Helvetica", 12)));
    EXPECT_NEAR(s->w, lib.layout("Helvetica", 12, "是否购入？", 0).widthPx, 2);
    // RGBA32 fixes the byte order in memory on every platform, so p[3] below is alpha and p[0] is
    // red.
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_RGBA32, 0);
    int opaque = 0;
    const auto* px = static_cast<const Uint8*>(rgba->pixels);
    for (int y = 0; y < rgba->h; ++y)
        for (int x = 0; x < rgba->w; ++x) {
            const Uint8* p = px + y * rgba->pitch + x * 4;
            if (p[3] > 200) {
                ++opaque;
                EXPECT_EQ(p[0], 255);
            }
        }
    // Without this count a blank surface would pass, since the colour check runs only on nearly
    // opaque pixels.
    EXPECT_GT(opaque, 100);
    SDL_FreeSurface(rgba);
    SDL_FreeSurface(s);
    EXPECT_EQ(lib.renderLine("Helvetica", 12, ""), nullptr);
}

TEST_F(Fonts, RenderedBlockWrapsAndAlignsInItsBox) {
    const std::string text = "猫咪们很喜欢这个玩具，放在院子里就会有猫来玩。";
    const auto l = lib.layout("Helvetica", 12, text, 100);
    ASSERT_GT(l.lines.size(), 1u);
    struct Case { TextAlign align; TextVAlign valign; };
    for (const Case& c : {Case{TextAlign::Left, TextVAlign::Top}, Case{TextAlign::Center, TextVAlign::Center},
                          Case{TextAlign::Right, TextVAlign::Bottom}}) {
        SDL_Surface* s = lib.renderText("Helvetica", 12, text, 100, 150, c.align, c.valign);
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->w, 200);
        EXPECT_EQ(s->h, 300);
        // Rows and columns with ink.
        SDL_Surface* rgba = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_RGBA32, 0);
        // These start values mean no ink found: top stays -1 on a blank surface and the assertion
        // after the loop stops the test.
        int top = -1, bottom = -1, left = s->w, right = -1;
        for (int y = 0; y < rgba->h; ++y)
            for (int x = 0; x < rgba->w; ++x)
                if (static_cast<const Uint8*>(rgba->pixels)[y * rgba->pitch + x * 4 + 3] > 128) {
                    if (top < 0) top = y;
                    bottom = y;
                    left = std::min(left, x);
                    right = std::max(right, x);
                }
        SDL_FreeSurface(rgba);
        SDL_FreeSurface(s);
        ASSERT_GE(top, 0);
        // Rows the text block leaves free: a 120 pixel block would leave 180, so centred ink
        // should start near row 90.
        const int slackY = 300 - l.heightPx;
        switch (c.valign) {
        case TextVAlign::Top: EXPECT_LT(top, 12); break;
        case TextVAlign::Center: EXPECT_NEAR(top, slackY / 2, 14); break;
        case TextVAlign::Bottom: EXPECT_GT(bottom, 300 - 20); break;
        }
        switch (c.align) {
        case TextAlign::Left: EXPECT_LT(left, 6); break;
        case TextAlign::Right: EXPECT_GT(right, 200 - 6); break;
        // right is the last inked column, so 200 - 1 - right counts the empty columns after it;
        // centring makes both margins about equal.
        case TextAlign::Center: EXPECT_NEAR(left, 200 - 1 - right, 6); break;
        }
    }
}

TEST_F(Fonts, EngineMetricsAgreeWithTheLibrary) {
    TtfFontMetrics metrics(2.0f);
    const auto tl = metrics.layout("读取中…\n是否购入？", "Helvetica-Bold", 14, 0);
    ASSERT_EQ(tl.lines.size(), 2u);
    EXPECT_EQ(tl.lines[0].text, "读取中…");
    EXPECT_GT(tl.ascent, 0);
    EXPECT_GT(tl.lineHeight, tl.ascent);
    EXPECT_FLOAT_EQ(tl.size.height, 2 * tl.lineHeight);
    EXPECT_FLOAT_EQ(tl.size.width, std::max(tl.lines[0].width, tl.lines[1].width));
    // Same text and size, but measure() takes the font name first where layout() above takes the
    // text first.
    const auto e = metrics.fonts()->measure("Helvetica-Bold", 14, "读取中…\n是否购入？", 0);
    EXPECT_FLOAT_EQ(e.width, tl.size.width);
}
