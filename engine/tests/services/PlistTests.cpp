/*
 * Checks the property-list reader and writer, which share the Value type. Literal texts and a
 * sprite atlas fixture are parsed and inspected, a written value is parsed back and compared, and
 * malformed, cut or deeply nested texts must end in an error. The file-level tests work in a
 * scratch directory of their own, and the last one also watches what a failed write logs.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "engine/Log.h"
#include "engine/Plist.h"

using engine::Value;
using engine::ValueMap;
using engine::ValueVector;
namespace fs = std::filesystem;

namespace {

// Reads the raw bytes of a file. One that cannot be opened gives an empty string, because the
// stream iterator then starts at its end.
std::string slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// A new directory for each object, deleted with its contents when the object goes out of scope,
// also when a failed ASSERT leaves the test early.
struct TempDir {
    fs::path path;
    TempDir() {
        // mkdtemp writes the final name over the X characters, so this has to be a writable array
        // and not a pointer to a literal.
        char tmpl[] = "/tmp/qb_plist_XXXXXX";
        path = ::mkdtemp(tmpl);
    }
    ~TempDir() { fs::remove_all(path); }
};

} // namespace

TEST(Plist, ReadsSpriteAtlasFormat2) {
    auto r = engine::readPlistFile(std::string(QB_TEST_FIXTURES) + "/atlas_v2.plist");
    ASSERT_TRUE(r.ok) << r.error;
    const Value& frames = r.value["frames"];
    ASSERT_TRUE(frames.isDict());
    EXPECT_EQ(frames.size(), 2u);
    const Value& f0 = frames["cat_01_walk_0.png"];
    EXPECT_EQ(f0["frame"].asString(), "{{2,2},{64,64}}");
    EXPECT_TRUE(f0["rotated"].isBool());
    EXPECT_FALSE(f0["rotated"].asBool());
    const Value& f1 = frames["cat_01_walk_1.png"];
    EXPECT_TRUE(f1["rotated"].asBool());
    EXPECT_EQ(f1["offset"].asString(), "{-1,2}");
    EXPECT_EQ(r.value["metadata"]["format"].asInt(), 2);
    EXPECT_TRUE(r.value["metadata"]["format"].isInteger());
    EXPECT_EQ(r.value["metadata"]["textureFileName"].asString(), "cats.png");
}

TEST(Plist, ReadsEveryScalarKind) {
    auto r = engine::parsePlist(R"(<?xml version="1.0"?>
<!DOCTYPE plist SYSTEM "x.dtd">
<plist version="1.0"><dict>
  <!-- a comment -->
  <key>i</key><integer> -42 </integer>
  <key>big</key><integer>9223372036854775807</integer>
  <key>r</key><real>2.5e-3</real>
  <key>ri</key><real>+7</real>
  <key>t</key><true/>
  <key>f</key><false/>
  <key>s</key><string>a &amp; b &lt;c&gt; &#x263A; &#65;</string>
  <key>cdata</key><string><![CDATA[<raw> & text]]></string>
  <key>empty</key><string/>
  <key>d</key><date>2024-01-02T03:04:05Z</date>
  <key>arr</key><array><integer>1</integer><string>two</string><array/></array>
</dict></plist>)");
    ASSERT_TRUE(r.ok) << r.error;
    const Value& v = r.value;
    // Blanks around a number are dropped: the element holds " -42 ". Strings keep theirs, as the
    // round trip below checks.
    EXPECT_EQ(v["i"].asInt(), -42);
    EXPECT_EQ(v["big"].asInt(), INT64_MAX);
    EXPECT_TRUE(v["r"].isReal());
    EXPECT_DOUBLE_EQ(v["r"].asDouble(), 2.5e-3);
    EXPECT_DOUBLE_EQ(v["ri"].asDouble(), 7.0);
    EXPECT_TRUE(v["t"].asBool());
    EXPECT_TRUE(v["f"].isBool());
    EXPECT_FALSE(v["f"].asBool());
    // Named, hexadecimal and decimal references all resolve: &#x263A; gives the bytes E2 98 BA,
    // and &#65; gives A.
    EXPECT_EQ(v["s"].asString(), "a & b <c> \xE2\x98\xBA A");
    EXPECT_EQ(v["cdata"].asString(), "<raw> & text");
    // The kind is checked too, because an absent member would also read as an empty string.
    EXPECT_TRUE(v["empty"].isString());
    EXPECT_EQ(v["empty"].asString(), "");
    EXPECT_EQ(v["d"].asString(), "2024-01-02T03:04:05Z");
    ASSERT_EQ(v["arr"].size(), 3u);
    EXPECT_EQ(v["arr"].at(1).asString(), "two");
    EXPECT_TRUE(v["arr"].at(2).isArray());
}

TEST(Plist, WriteThenReadGivesTheSameValue) {
    ValueMap m;
    // Texts that a simple writer or reader would change: markup that needs escaping, blanks that
    // might be trimmed, carriage returns that XML parsers turn into line feeds, and control
    // characters that XML 1.0 does not allow at all.
    const std::vector<std::string> texts = {
        "",
        "plain",
        "\xE7\x8C\xAB\xE3\x82\xAB\xE3\x83\x95\xE3\x82\xA7 \xF0\x9F\x90\x88",  // CJK and an emoji
        "a/b\\c", "\"quoted\" 'single'", "<dict><key>x</key></dict>", "&amp; literally",
        " leading and trailing ", " ", "\t\n", "\r\n line\rends\n", "\x01\x02 control \x1f",
        "]]> cdata end",
    };
    ValueVector arr;
    // Each text goes in twice, as a dictionary member and as an array element.
    for (std::size_t i = 0; i < texts.size(); ++i) {
        m["text" + std::to_string(i)] = Value(texts[i]);
        arr.push_back(Value(texts[i]));
    }
    m["key with <angle> & \"quote\" / slash"] = Value(1);
    m["min"] = Value(std::int64_t(INT64_MIN));
    m["max"] = Value(std::int64_t(INT64_MAX));
    m["real"] = Value(0.1);
    // The smallest positive double. Number conversions may flag it as a range error, yet it must
    // neither be refused nor become zero.
    m["tiny"] = Value(5e-324);
    m["t"] = Value(true);
    m["f"] = Value(false);
    m["arr"] = Value(arr);
    m["emptyArr"] = Value(ValueVector{});
    m["emptyDict"] = Value(ValueMap{});
    m["nested"] = Value(ValueMap{{"listArray", Value(ValueVector{Value("a.b.c"), Value(ValueMap{{"k", Value(2)}})})}});
    const Value original(m);

    auto r = engine::parsePlist(engine::writePlist(original));
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_TRUE(r.value == original);
    // The comparison above only tells that something differs; this loop names the text that
    // changed.
    for (std::size_t i = 0; i < texts.size(); ++i)
        EXPECT_EQ(r.value["text" + std::to_string(i)].asString(), texts[i]) << "text " << i;
}

TEST(Plist, MalformedInputGivesAnError) {
    // The bare elements are refused for their content and not for lacking a plist wrapper, since
    // the nesting test below accepts a bare array. The last entry states its length because a
    // plain literal would stop at the NUL: 8 bytes of opening tag, 3 of content and 9 of closing
    // tag make 20.
    const std::vector<std::string> bad = {
        "",
        "garbage",
        "<plist>",
        "<plist></plist>",
        "<plist><dict/><dict/></plist>",
        "<dict><key>a</key></dict>",                            // key without value
        "<dict><string>x</string></dict>",                      // value without key
        "<dict><key>a</key><foo/></dict>",                      // unknown element
        "<dict>text<key>a</key><true/></dict>",                 // stray text
        "<array><integer>12x</integer></array>",
        "<integer></integer>",
        "<integer>99999999999999999999</integer>",              // too big for 64 bits
        "<integer>-99999999999999999999</integer>",
        "<real>1e999</real>",
        "<real>nan</real>",
        "<real>inf</real>",
        "<real>1.5.2</real>",
        "<string>a<b/>c</string>",
        "<dict><key>a</key><string>x</string>",                 // unclosed
        "<dict><key>a</key><string>x</dict></string>",          // crossed
        std::string("<string>a\0b</string>", 20),
    };
    for (const auto& text : bad) {
        auto r = engine::parsePlist(text);
        EXPECT_FALSE(r.ok) << "accepted: " << text;
        EXPECT_FALSE(r.error.empty()) << text;
        // No partly built tree may come back with an error.
        EXPECT_TRUE(r.value.isNull()) << text;
    }
}

TEST(Plist, EveryTruncationOfAnAtlasIsAnError) {
    const std::string full = slurp(std::string(QB_TEST_FIXTURES) + "/atlas_v2.plist");
    // One past the closing tag. Bytes after it, such as a final line break, are left out, because
    // a prefix that reaches this point is already a complete document.
    const auto end = full.rfind("</plist>") + std::string("</plist>").size();
    for (std::size_t n = 0; n < end; ++n) {
        auto r = engine::parsePlist(full.substr(0, n));
        ASSERT_FALSE(r.ok) << "prefix of " << n << " bytes accepted";
    }
    // The uncut text must parse, or the loop above would prove nothing: an unreadable fixture
    // fails here.
    EXPECT_TRUE(engine::parsePlist(full.substr(0, end)).ok);
}

TEST(Plist, DeepNestingIsRefusedWithoutCrashing) {
    // The deeper text would overflow the stack of a reader that recurses without a limit. The
    // exact limit is left open: 200 levels must be refused and the 50 below accepted.
    for (int depth : {200, 100000}) {
        std::string text;
        for (int i = 0; i < depth; ++i) text += "<array>";
        for (int i = 0; i < depth; ++i) text += "</array>";
        auto r = engine::parsePlist(text);
        EXPECT_FALSE(r.ok) << depth;
    }
    std::string ok;
    for (int i = 0; i < 50; ++i) ok += "<array>";
    for (int i = 0; i < 50; ++i) ok += "</array>";
    EXPECT_TRUE(engine::parsePlist(ok).ok);
}

TEST(Plist, FilesAreWrittenAtomicallyAndReadBack) {
    TempDir dir;
    const std::string path = (dir.path / "rewardInfo.svd").string();
    Value info(ValueMap{{"appId", Value("app1")}, {"reward", Value("r")}, {"value", Value("100")},
                        {"limit", Value("2030-01-01 00:00:00")}});
    ASSERT_TRUE(engine::writePlistFile(path, info));
    // Replacing leaves no temporary files behind.
    ASSERT_TRUE(engine::writePlistFile(path, Value(ValueMap{{"appId", Value("app2")}})));
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path), fs::directory_iterator()), 1);
    auto r = engine::readPlistFile(path);
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(r.value["appId"].asString(), "app2");
    // One member and not four: the second write replaces the old content and does not merge into
    // it.
    EXPECT_EQ(r.value.size(), 1u);
}

TEST(Plist, FileErrorsAreReportedNotThrown) {
    TempDir dir;
    auto missing = engine::readPlistFile((dir.path / "none.plist").string());
    EXPECT_FALSE(missing.ok);
    EXPECT_NE(missing.error.find("none.plist"), std::string::npos);
    // On Linux a directory can be opened for reading and only the read itself fails, so this takes
    // another path than the absent file.
    EXPECT_FALSE(engine::readPlistFile(dir.path.string()).ok);  // a directory

    std::vector<std::string> logged;
    // The sink refers to the local vector, so it has to be reset before the test can return. That
    // is why the reset comes ahead of the ASSERT below, which may leave early.
    engine::setLogSink([&](engine::LogLevel, const std::string& line) { logged.push_back(line); });
    EXPECT_FALSE(engine::writePlistFile((dir.path / "no/such/dir/x.plist").string(), Value(1)));
    engine::resetLogSink();
    ASSERT_EQ(logged.size(), 1u);
    EXPECT_NE(logged[0].find("x.plist"), std::string::npos);
}
