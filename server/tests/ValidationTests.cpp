/*
 * Pins down how a request body becomes fields and which single values are accepted, mostly with
 * tables of good and bad input run through one loop. Decoding and the value checks are tested
 * apart at first. The last test joins them by handing whatever decodeForm accepts from generated
 * bytes to the checks. The tests share no state, so they can run in any order.
 */
#include <gtest/gtest.h>

#include "Validation.h"

using namespace qbserver;

TEST(FormDecoding, DecodesStandardFormBodies) {
    struct Case {
        const char* body;
        bool ok;
        FormFields fields;
    };
    // A leading or doubled & adds no field, and a key without a value gives an empty string, so
    // "&&a=&b" yields two fields. A repeated key, an empty key or a % without two hex digits
    // refuses the whole body.
    const Case cases[] = {
        {"&type=1&ownerNo=7", true, {{"type", "1"}, {"ownerNo", "7"}}},
        {"&ownerName=a+b%20c&uuid=x", true, {{"ownerName", "a b c"}, {"uuid", "x"}}},
        {"&owner=%E7%8C%AB%25", true, {{"owner", "\xE7\x8C\xAB%"}}},
        {"&arrival=2026-01-02 03:04:05", true, {{"arrival", "2026-01-02 03:04:05"}}},
        {"&&a=&b", true, {{"a", ""}, {"b", ""}}},
        {"", true, {}},
        {"&a=%zz", false, {}},
        {"&a=%4", false, {}},
        {"&a=%", false, {}},
        {"&a=1&a=2", false, {}},
        {"&=1", false, {}},
    };
    for (const auto& c : cases) {
        FormFields out;
        EXPECT_EQ(decodeForm(c.body, out), c.ok) << c.body;
        // What a refused body leaves in out is not pinned down.
        if (c.ok) {
            EXPECT_EQ(out, c.fields) << c.body;
        }
    }
}

TEST(FieldChecks, NumbersAreDigitsWithinRange) {
    EXPECT_EQ(parseNumber("0", 0, 10), 0);
    EXPECT_EQ(parseNumber("2147483647", 1, 2147483647), 2147483647);
    // 2147483648 is one above the upper bound, and the twenty nines exceed 64 bits, so a parser
    // that wrapped around would be caught.
    for (const char* bad : {"", "-1", "+1", " 1", "1 ", "1a", "0x10", "2147483648", "99999999999999999999"})
        EXPECT_FALSE(parseNumber(bad, 1, 2147483647)) << bad;
    EXPECT_FALSE(parseNumber("0", 1, 10));
}

TEST(FieldChecks, OwnerNamesWithinTwentyCharactersOfTheAllowedSet) {
    std::string twentyCjk;
    for (int i = 0; i < 20; ++i) twentyCjk += "\xE7\x8C\xAB";  // 猫
    EXPECT_TRUE(isValidOwnerName(twentyCjk));
    // Twenty of these characters take 60 bytes, so the limit counts characters and not bytes; the
    // added letter is the 21st.
    EXPECT_FALSE(isValidOwnerName(twentyCjk + "a"));
    EXPECT_TRUE(isValidOwnerName("\xF0\x9F\x90\xB1" + std::string(19, 'a')));  // a 4-byte character counts once
    EXPECT_TRUE(isValidOwnerName("tama chan"));
    // The last four are malformed UTF-8: an overlong NUL, an encoded surrogate, a three-byte
    // character cut after two bytes, and a byte UTF-8 never uses.
    for (const char* bad : {"", "a,b", "a%b", "a;b", "a:b", "a'b", "a\"b", "a?b", "a&b", "a!b", "a\nb", "a\tb",
                            "a\x7f", "\xC0\x80", "\xED\xA0\x80", "\xE7\x8C", "\xFF"})
        EXPECT_FALSE(isValidOwnerName(bad)) << bad;
}

TEST(FieldChecks, NameCharactersRefuseControlsDirectionMarksSeparatorsAndBlankNames) {
    // Some literals are split because a hex escape swallows every hex digit after it: "\xAE"
    // followed directly by abc would be read as one oversized escape.
    const std::pair<const char*, bool> cases[] = {
        {"tama", true},
        {"tama chan", true},
        {"\xE5\xB0\x8F\xE3\x80\x80\xE7\x8C\xAB", true},  // an ideographic space inside
        {"caf\xC3\xA9", true},
        {"a\xC2\x85", false},      // U+0085 next line, a C1 control
        {"a\xC2\x9F", false},      // U+009F
        {"a\x01", false},
        {"\xE2\x80\xAE" "abc", false},  // U+202E right-to-left override
        {"a\xE2\x80\xAA", false},  // U+202A embedding
        {"a\xE2\x81\xA6", false},  // U+2066 isolate
        {"a\xE2\x81\xA9", false},  // U+2069 pop isolate
        {"a\xE2\x80\x8E", false},  // U+200E left-to-right mark
        {"a\xE2\x80\xA8" "b", false},  // U+2028 line separator
        {"a\xE2\x80\xA9" "b", false},  // U+2029 paragraph separator
        {" ", false},
        {"   ", false},
        {"\xE3\x80\x80", false},  // ideographic space alone
        {"\xC2\xA0 ", false},      // no-break space and a space
        {"\xE2\x80\x8B", false},  // zero-width space alone
        {"", false},
    };
    for (const auto& [name, ok] : cases) EXPECT_EQ(nameCharactersAllowed(name), ok) << name;
}

TEST(FieldChecks, DateTimesNameRealMoments) {
    // 2000 is a leap year because 400 divides it; 1900, in the refused list, is not, as only 100
    // does.
    for (const char* good : {"2026-12-22 23:59:59", "2024-02-29 00:00:00", "2000-02-29 12:00:00"})
        EXPECT_TRUE(isValidDateTime(good)) << good;
    for (const char* bad : {"2026-02-29 00:00:00", "1900-02-29 00:00:00", "2026-13-01 00:00:00",
                            "2026-04-31 00:00:00", "2026-01-01 24:00:00", "2026-01-01 00:60:00",
                            "2026-1-01 00:00:00", "2026-01-01T00:00:00", "2026-01-01 00:00:00 ", "", "x"})
        EXPECT_FALSE(isValidDateTime(bad)) << bad;
}

TEST(FormDecoding, ArbitraryBytesAreDecodedOrRefusedWithoutHarm) {
    // The fixed seed gives the same 3000 bodies on every run, so a failure can be repeated.
    std::uint32_t seed = 777;
    auto next = [&] {
        seed = seed * 1664525u + 1013904223u;
        // The low bits of such a generator repeat after short periods, so they are dropped.
        return seed >> 8;
    };
    const std::string alphabet = "&=%+0123456789abcdefABCDEF \xE7\x8C\xAB";
    for (int i = 0; i < 3000; ++i) {
        std::string body;
        std::size_t len = next() % 48;
        for (std::size_t k = 0; k < len; ++k)
            body.push_back(next() % 5 == 0 ? static_cast<char>(next() & 0xFF) : alphabet[next() % alphabet.size()]);
        FormFields f;
        if (!decodeForm(body, f)) continue;
        for (const auto& [key, value] : f) {
            EXPECT_FALSE(key.empty());
            // The results are ignored: these calls only have to return for any decoded value.
            isValidOwnerName(value);
            isValidDateTime(value);
            parseNumber(value, 0, 2147483647);
        }
    }
}
