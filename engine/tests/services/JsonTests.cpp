/*
 * Feeds literal texts to engine::parseJson and checks its result from both sides: a tree that can
 * be walked on success, or an error message and a null value on failure. The accepted texts pin
 * how numbers, escapes and absent members read. The refused ones pin the grammar, the 64-bit range
 * and the nesting limit.
 */
#include <gtest/gtest.h>

#include <climits>

#include "engine/Json.h"

using engine::Value;

TEST(Json, ParsesAnAppListReplyIntoAWalkableValue) {
    auto r = engine::parseJson(R"([
        {"packagename": "com.example.one", "appId": "A1", "extra": [1, 2.5, true, null]},
        {"packagename": "", "appId": 7},
        "not an object"
    ])");
    ASSERT_TRUE(r.ok) << r.error;
    ASSERT_TRUE(r.value.isArray());
    ASSERT_EQ(r.value.size(), 3u);
    EXPECT_EQ(r.value.at(0)["packagename"].asString(), "com.example.one");
    EXPECT_EQ(r.value.at(0)["appId"].asString(), "A1");
    const Value& extra = r.value.at(0)["extra"];
    EXPECT_TRUE(extra.at(0).isInteger());
    EXPECT_TRUE(extra.at(1).isReal());
    EXPECT_TRUE(extra.at(2).asBool());
    EXPECT_TRUE(extra.at(3).isNull());
    // Wrong types and missing members read as empty values.
    EXPECT_EQ(r.value.at(1)["appId"].asString(), "");
    EXPECT_EQ(r.value.at(2)["packagename"].asString(), "");
    EXPECT_TRUE(r.value.at(99).isNull());
    EXPECT_EQ(r.value["x"].size(), 0u);
}

TEST(Json, NumbersAndStrings) {
    auto r = engine::parseJson(
        R"({"min": -9223372036854775808, "max": 9223372036854775807, "r": -1.5e3,)"
        R"( "u": "caf\u00e9 \ud83d\ude00 \"q\" \/", "dup": 1, "dup": 2})");
    ASSERT_TRUE(r.ok) << r.error;
    // Both ends of the signed 64-bit range must come back exactly; a detour through double would
    // round the maximum up to 9223372036854775808.
    EXPECT_EQ(r.value["min"].asInt(), INT64_MIN);
    EXPECT_EQ(r.value["max"].asInt(), INT64_MAX);
    EXPECT_DOUBLE_EQ(r.value["r"].asDouble(), -1500.0);
    // The surrogate pair d83d de00 must join into one code point, U+1F600, which takes four bytes
    // in UTF-8.
    EXPECT_EQ(r.value["u"].asString(), "caf\xC3\xA9 \xF0\x9F\x98\x80 \"q\" /");
    // Of two members with the same key, the later one wins.
    EXPECT_EQ(r.value["dup"].asInt(), 2);
    auto scalar = engine::parseJson(" \"-9999\" ");
    ASSERT_TRUE(scalar.ok);
    EXPECT_EQ(scalar.value.asString(), "-9999");
}

TEST(Json, BadInputGivesAnError) {
    const std::vector<std::string> bad = {
        "", "   ", "[", "]", "{\"a\":}", "[1,]", "{\"a\" 1}", "[] x", "{'a': 1}", "[01]",
        "[1e999]", "[-1e999]", "[9223372036854775808]", "[-9223372036854775809]",
        "[123456789012345678901234567890]", "\"\xff\xfe\"", "\"unterminated", "[\"\\ud800\"]",
        "nul", "-9999x", "/* c */ []",
    };
    for (const auto& text : bad) {
        auto r = engine::parseJson(text);
        EXPECT_FALSE(r.ok) << "accepted: " << text;
        EXPECT_FALSE(r.error.empty()) << text;
        EXPECT_TRUE(r.value.isNull()) << text;
    }
}

TEST(Json, DeepNestingIsRefusedWithoutCrashing) {
    // A million levels would exhaust the stack of a parser that recurses without a limit. The
    // limit must lie between the 100 levels accepted below and 300.
    for (std::size_t depth : {300u, 1000000u}) {
        auto r = engine::parseJson(std::string(depth, '[') + std::string(depth, ']'));
        EXPECT_FALSE(r.ok) << depth;
        auto open = engine::parseJson(std::string(depth, '['));
        EXPECT_FALSE(open.ok);
    }
    auto fine = engine::parseJson(std::string(100, '[') + std::string(100, ']'));
    EXPECT_TRUE(fine.ok) << fine.error;
}
