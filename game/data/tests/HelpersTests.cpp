// Text, CSV, random and ratio helpers: no database, no engine services.
#include <gtest/gtest.h>

#include <vector>

#include "data/CatalogueCsv.h"
#include "data/Util.h"

using catalogue::Catalogue;
using Fields = std::vector<std::string>;

TEST(Split, FieldRules) {
    struct Case {
        std::string text;
        Fields expected;
    };
    const Case cases[] = {
        {"a,,b", {"a", "", "b"}},
        {"a,b,", {"a", "b"}},
        {"", {}},
        {",", {""}},
        {",a", {"", "a"}},
        {"a", {"a"}},
        {"a,,", {"a", ""}},
    };
    for (const auto& c : cases) EXPECT_EQ(Util::split(c.text, ','), c.expected) << '"' << c.text << '"';
}

TEST(StrReplace, Rules) {
    struct Case {
        std::string text, from, to, expected;
    };
    const Case cases[] = {
        {"a/b/c", "/", "\n", "a\nb\nc"},
        {"aaa", "a", "aa", "aaaaaa"}, // inserted text is never searched again
        {"abc", "", "x", "abc"},      // empty pattern: unchanged, and it ends
        {"abab", "ab", "", ""},
        {"xyz", "q", "r", "xyz"},
    };
    for (const auto& c : cases) {
        std::string text = c.text;
        Util::replaceAll(text, c.from, c.to);
        EXPECT_EQ(text, c.expected) << c.text << " / " << c.from;
    }
}

TEST(StrlenUtf8, CountsCharacters) {
    struct Case {
        std::string text;
        int expected;
    };
    const Case cases[] = {
        {"主人名", 3},
        {"\xEF\xBB\xBF主人名", 3},          // byte-order mark skipped
        {"\xEF\xBB\xBF", 0},                 // nothing but the mark
        {"\xF0\x9F\x90\xB1" "cat", 4},       // four-byte character
        {"a\xC3\xA9z", 3},                   // two-byte character
        {"\x80\x80", 2},                     // stray continuation bytes count one each
        {"\xE4\xB8", 1},                     // truncated lead byte ends the walk
        {"", 0},
        {"\xEF\xBB", 1},                     // too short to be a mark: one cut-off character
    };
    for (const auto& c : cases) EXPECT_EQ(Util::utf8Length(c.text), c.expected) << c.text;
    EXPECT_EQ(Util::utf8Length(static_cast<const char*>(nullptr)), 0);
}

TEST(RandomBelow, StaysInRange) {
    bool seen[10] = {};
    for (int i = 0; i < 2000; ++i) {
        int r = Util::randomBelow(10);
        ASSERT_GE(r, 0);
        ASSERT_LT(r, 10);
        seen[r] = true;
    }
    for (bool s : seen) EXPECT_TRUE(s);
    EXPECT_EQ(Util::randomBelow(1), 0);
    EXPECT_EQ(Util::randomBelow(0), 0);
    EXPECT_EQ(Util::randomBelow(-5), 0);
}

TEST(RandomBelow, ASeedRepeatsTheSequence) {
    auto draws = [] {
        std::vector<int> v;
        for (int i = 0; i < 50; ++i) v.push_back(Util::randomBelow(29));
        return v;
    };
    Util::setRandomSeed(7);
    const auto first = draws();
    Util::setRandomSeed(7);
    EXPECT_EQ(draws(), first);
    Util::setRandomSeed(8);
    EXPECT_NE(draws(), first);
    Util::setRandomSeed(std::nullopt);
    for (int r : first) EXPECT_TRUE(r >= 0 && r < 29);
}

TEST(RandomBelow, ExtremeDrawsStayBelowX) {
    const std::uint32_t top = 0xFFFFFFFFu;
    // u rounds to exactly 1.0 here: the result would be x itself.
    EXPECT_EQ(Util::randomFromDraws(top, top, 10), 9);
    EXPECT_EQ(Util::randomFromDraws(top, top, 1), 0);
    EXPECT_EQ(Util::randomFromDraws(top, top, 2.5), 2);
    EXPECT_EQ(Util::randomFromDraws(0, 0, 10), 0);
    EXPECT_EQ(Util::randomFromDraws(0, 0x80000000u, 10), 5); // u = 0.5
    EXPECT_EQ(Util::randomFromDraws(0, 0xE6666666u, 10), 8); // u just below 0.9
    EXPECT_EQ(Util::randomFromDraws(top, top, 1e12), 2147483647);
}

TEST(CatalogueCsv, LinesAndRows) {
    // CR and CR LF give the same rows; the trailing LF is no line.
    const std::string cr = "h0,h1\r1,,Tama\r2,x,Mike\r";
    const std::string crlf = "h0,h1\r\n1,,Tama\r\n2,x,Mike\r\n";
    auto a = catalogue::rows(cr);
    auto b = catalogue::rows(crlf);
    ASSERT_EQ(a.size(), 2u);
    ASSERT_EQ(b.size(), 2u);
    EXPECT_EQ(a[0], (Fields{"1", "", "Tama"}));
    EXPECT_EQ(b[1], (Fields{"\n2", "x", "Mike"})); // the LF stays in field 0
    for (std::size_t i = 0; i < 2; ++i) EXPECT_EQ(catalogue::toInt(a[i][0]), catalogue::toInt(b[i][0]));

    // LF-only files are a single header line.
    EXPECT_TRUE(catalogue::rows("h\n1,a\n2,b\n").empty());
    // Blank and whitespace-only lines are no lines; short lines are rows.
    auto c = catalogue::rows("h\r\r \r\n\r5\r");
    ASSERT_EQ(c.size(), 1u);
    EXPECT_EQ(c[0], Fields{"5"});
    EXPECT_TRUE(catalogue::rows("").empty());
}

TEST(CatalogueCsv, ToInt) {
    struct Case {
        std::string text;
        int expected;
    };
    const Case cases[] = {{"12", 12},    {"\n7", 7},   {"  -3x", -3}, {"+4", 4},    {"", 0},
                          {"abc", 0},    {"1.9", 1},   {"-", 0},      {"99999999999", 2147483647},
                          {"-99999999999", -2147483647 - 1}};
    for (const auto& c : cases) EXPECT_EQ(catalogue::toInt(c.text), c.expected) << c.text;
}

TEST(CatalogueCsv, MappingAndSkips) {
    Fields kind = {"3", "x", "Tama", "2", "12", "100", "50", "1", "6", "7", "-1", "1 2", "4 5", "0", "1 2", "3", "hi"};
    auto v = catalogue::insertValues(Catalogue::CatKinds, kind);
    ASSERT_EQ(v.size(), 16u);
    EXPECT_EQ(std::get<std::int32_t>(v[0]), 3);
    EXPECT_EQ(std::get<std::string>(v[1]), "Tama");
    EXPECT_EQ(std::get<std::string>(v[7]), "1 2");     // eatable from field 11
    EXPECT_EQ(std::get<std::int32_t>(v[8]), 6);        // eatable_time from field 8
    EXPECT_EQ(std::get<std::int32_t>(v[10]), -1);      // stroke_like
    EXPECT_EQ(std::get<std::string>(v[14]), "hi");     // zukan_comment from field 16
    EXPECT_EQ(std::get<std::string>(v[15]), "3");      // weather from field 15

    EXPECT_TRUE(catalogue::isSkipped(Catalogue::CatKinds, Fields{"", "x", "n"}));
    EXPECT_TRUE(catalogue::isSkipped(Catalogue::CatKinds, Fields{"abc"}));
    EXPECT_TRUE(catalogue::insertValues(Catalogue::CatKinds, Fields{"\n0", "a"}).empty());
    EXPECT_TRUE(catalogue::isSkipped(Catalogue::Catnip, Fields{"1", "", "n", "10", "0", "0", "about"}));
    EXPECT_TRUE(catalogue::isSkipped(Catalogue::Catnip, Fields{"1", "", "n"})); // short: limit reads 0
    EXPECT_FALSE(catalogue::isSkipped(Catalogue::Food, Fields{}));                 // short food: empty row

    // Short line: missing fields read as empty text and 0.
    auto item = catalogue::insertValues(Catalogue::Item, Fields{"1", "", "Ball", "5"});
    ASSERT_EQ(item.size(), 9u);
    EXPECT_EQ(std::get<std::string>(item[1]), "");
    EXPECT_EQ(std::get<std::int32_t>(item[2]), 5);
    EXPECT_EQ(std::get<std::int32_t>(item[8]), 0);

    auto job = catalogue::insertValues(Catalogue::Job, Fields{"1", "", "Cafe", "4", "30", "about"});
    ASSERT_EQ(job.size(), 5u);
    EXPECT_EQ(std::get<std::int32_t>(job[2]), 30); // priceA from field 4
    EXPECT_EQ(std::get<std::int32_t>(job[3]), 0);  // priceB := 0
    EXPECT_EQ(std::get<std::int32_t>(job[4]), 4);  // expectedValue from field 3
}

TEST(Ratios, ZeroDivisorAndPercent) {
    EXPECT_EQ(Util::ratio(5, 0), 0);
    EXPECT_EQ(Util::ratio(5, -2), 0);
    EXPECT_DOUBLE_EQ(Util::ratio(1, 4), 0.25);
    EXPECT_EQ(Util::resultPercent(50, 0, true), 0);
    EXPECT_EQ(Util::resultPercent(50, 100, true), 50);
    EXPECT_EQ(Util::resultPercent(150, 100, true), 150);
    EXPECT_EQ(Util::resultPercent(150, 100, false), 95);
    EXPECT_EQ(Util::resultPercent(99, 100, false), 99);
    EXPECT_FLOAT_EQ(Util::satisfactionGauge(150, 100, true), 1.0f);
    EXPECT_FLOAT_EQ(Util::satisfactionGauge(150, 100, false), 0.95f);
    EXPECT_FLOAT_EQ(Util::satisfactionGauge(10, 0, true), 0.0f);
}

TEST(Ratios, FavouritesAsWholeNumbers) {
    EXPECT_TRUE(Util::isFavouritesEaten("", "3"));
    EXPECT_TRUE(Util::isFavouritesEaten("3 5", "5 1 3"));
    EXPECT_FALSE(Util::isFavouritesEaten("1", "11 21"));
    EXPECT_FALSE(Util::isFavouritesEaten("3 5", "3"));
    EXPECT_FALSE(Util::isFavouritesEaten("2", ""));
}
