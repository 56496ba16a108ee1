// Every picture, frame and sound the game names exists in the generated
// resources; every atlas parses and fits its sheet; every resource name in
// the game's sources is in the manifest (so new names get checked too).
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <sstream>

#include "ResourceNames.h"

namespace {
namespace fs = std::filesystem;

// Atlases, their sheets and the single pictures are all looked up here; the sounds lie one level
// up, directly under QB_RESOURCE_ROOT.
const std::string kHd = std::string(QB_RESOURCE_ROOT) + "/hd";

// The cats atlases come from the cats generator.
bool checked(const std::string& atlas) { return QB_CHECK_CATS || atlas.rfind("cats", 0) != 0; }

// Parsed on the first call and shared by all the tests. Parse errors stay in `errors` for
// ReadsCleanly to report, so the other tests work with whatever was read.
const rn::Manifest& manifest() {
    static const rn::Manifest m = rn::readManifest(QB_MANIFEST);
    return m;
}

// Frame name → atlases that hold it, over every atlas of the manifest.
struct Loaded {
    // One entry is added per occurrence, so a list longer than one means a duplicate name, even
    // when a single atlas holds the name twice.
    std::map<std::string, std::vector<std::string>> frames;
    std::vector<std::string> errors;
};
// Built once, by a lambda called on the spot, so that the name lookups below don't parse every
// atlas again. It keeps only names; tests that need rectangles call readAtlas themselves.
const Loaded& loaded() {
    static const Loaded l = [] {
        Loaded out;
        for (const auto& a : manifest().byKind.at("atlas")) {
            if (!checked(a)) continue;
            rn::AtlasInfo info = rn::readAtlas(kHd + "/" + a);
            // An atlas that fails to parse adds no frames. Its names then turn up as missing in
            // the frame tests as well, so look at the errors reported by ParseAndFitTheirSheets
            // first.
            if (!info.ok) {
                out.errors.push_back(a + ": " + info.error);
                continue;
            }
            for (const auto& f : info.frames) out.frames[f.name].push_back(a);
        }
        return out;
    }();
    return l;
}

// Formats names for a failure message, one per line. With 23 names and the default `max`, it
// prints 20 and then "… and 3 more"; the size check also keeps the unsigned subtraction from
// wrapping.
std::string list(const std::vector<std::string>& v, size_t max = 20) {
    std::ostringstream o;
    for (size_t i = 0; i < v.size() && i < max; ++i) o << "\n  " << v[i];
    if (v.size() > max) o << "\n  … and " << v.size() - max << " more";
    return o.str();
}

// Gathers every missing name before the one expectation, so a single run shows the whole gap.
// `kind` must exist in the manifest, since at() throws otherwise.
void expectFrames(const std::string& kind) {
    std::vector<std::string> missing;
    for (const auto& n : manifest().byKind.at(kind))
        if (!loaded().frames.count(n)) missing.push_back(n);
    EXPECT_TRUE(missing.empty()) << missing.size() << " " << kind << " names not in any atlas:" << list(missing);
}

TEST(ResourceManifest, ExpandsRangesAndChoices) {
    struct Case { const char* pattern; std::vector<std::string> names; bool error; };
    // "{8..10}" has a first bound one character wide, so 8 and 9 get no zero. With two groups the
    // last one varies fastest. A descending range and an unmatched brace on either side must each
    // fail with no names.
    const Case cases[] = {
        {"plain.png", {"plain.png"}, false},
        {"cat{001..003}.png", {"cat001.png", "cat002.png", "cat003.png"}, false},
        {"b{8..10}", {"b8", "b9", "b10"}, false},
        {"x_{1,2}_{a,b}", {"x_1_a", "x_1_b", "x_2_a", "x_2_b"}, false},
        {"bad{3..1}", {}, true},
        {"open{1,2", {}, true},
        {"close}", {}, true},
    };
    for (const auto& c : cases) {
        // Fresh for each pattern, because a non-empty message is what marks an error and an old
        // one must not carry over.
        std::string err;
        EXPECT_EQ(rn::expand(c.pattern, &err), c.names) << c.pattern;
        EXPECT_EQ(!err.empty(), c.error) << c.pattern << ": " << err;
    }
}

TEST(ResourceManifest, ReadsCleanly) {
    EXPECT_TRUE(manifest().errors.empty()) << list(manifest().errors);
    // Except for "runtime", these kinds are fetched elsewhere with at(), which throws on an absent
    // key; here a missing kind is reported by name.
    for (const char* kind : {"atlas", "file", "frame", "catframe", "sound", "runtime"})
        EXPECT_TRUE(manifest().byKind.count(kind)) << kind;
}

TEST(ResourceAtlases, ParseAndFitTheirSheets) {
    EXPECT_TRUE(loaded().errors.empty()) << list(loaded().errors);
    for (const auto& a : manifest().byKind.at("atlas")) {
        if (!checked(a)) continue;
        rn::AtlasInfo info = rn::readAtlas(kHd + "/" + a);
        ASSERT_TRUE(info.ok) << a << ": " << info.error;
        int w = 0, h = 0;
        ASSERT_TRUE(rn::pngSize(kHd + "/" + info.texture, &w, &h)) << a << ": texture " << info.texture << " missing";
        EXPECT_EQ(w, info.width) << a;
        EXPECT_EQ(h, info.height) << a;
        EXPECT_FALSE(info.frames.empty()) << a;
        // Each frame lies inside its own sheet (an atlas may have several).
        std::map<std::string, std::pair<int, int>> sheets;
        for (const auto& f : info.frames) {
            // emplace leaves an existing entry alone and sets `fresh` only on the first sight of a
            // sheet, so each PNG header is read once per atlas, straight into the map entry.
            auto [at, fresh] = sheets.emplace(f.texture, std::pair<int, int>{0, 0});
            if (fresh) {
                EXPECT_TRUE(rn::pngSize(kHd + "/" + f.texture, &at->second.first, &at->second.second))
                    << a << ": sheet " << f.texture << " missing";
            }
            const auto [sw, sh] = at->second;
            // Edges may touch the border: on a sheet 1024 wide, x 1000 with w 24 fits (1024 <=
            // 1024), while w 25 does not.
            EXPECT_TRUE(f.x >= 0 && f.y >= 0 && f.w > 0 && f.h > 0 && f.x + f.w <= sw && f.y + f.h <= sh)
                << a << ": " << f.name << " outside its sheet " << f.texture;
        }
        // Packed frames of one sheet must not share pixels.
        for (size_t i = 0; i < info.frames.size(); ++i)
            for (size_t j = i + 1; j < info.frames.size(); ++j) {
                const auto &p = info.frames[i], &q = info.frames[j];
                // The strict comparisons let neighbours touch: a frame at x 0 with w 10 and one at
                // x 10 do not overlap, as 10 < 10 is false. Frames on different sheets never count
                // as overlapping.
                bool overlap = p.texture == q.texture && p.x < q.x + q.w && q.x < p.x + p.w && p.y < q.y + q.h &&
                               q.y < p.y + p.h;
                EXPECT_FALSE(overlap) << a << ": " << p.name << " overlaps " << q.name;
            }
    }
}

TEST(ResourceAtlases, NoFrameNameInTwoAtlases) {
    std::vector<std::string> twice;
    for (const auto& [name, atlases] : loaded().frames)
        if (atlases.size() > 1) twice.push_back(name + " in " + atlases[0] + " and " + atlases[1]);
    EXPECT_TRUE(twice.empty()) << list(twice);
}

TEST(ResourcePictures, FramesExist) { expectFrames("frame"); }

TEST(ResourcePictures, CatFramesExist) {
    // Without that target, checked() keeps the cats atlases out of loaded(), so the lookup would
    // report their frames as missing.
    if (!QB_CHECK_CATS) GTEST_SKIP() << "no qb_cats target in this build: cat frames not generated";
    expectFrames("catframe");
}

TEST(ResourcePictures, FilesExist) {
    for (const auto& f : manifest().byKind.at("file")) {
        int w = 0, h = 0;
        EXPECT_TRUE(rn::pngSize(kHd + "/" + f, &w, &h)) << f << " missing or not a PNG";
    }
}

TEST(ResourcePictures, BackgroundFileMatchesItsFrames) {
    // The yard shows bg01.png as a file and swaps in the frames bg01…bg06,
    // keeping the file's size as the texture rectangle.
    int w = 0, h = 0;
    ASSERT_TRUE(rn::pngSize(kHd + "/bg01.png", &w, &h));
    EXPECT_EQ(w, 1280);
    EXPECT_EQ(h, 1136);
    rn::AtlasInfo info = rn::readAtlas(kHd + "/parts2.plist");
    ASSERT_TRUE(info.ok) << info.error;
    // Counted so that the loop cannot pass by matching nothing. The length test takes names shaped
    // like "bg01.png", eight characters, and leaves out longer ones with the same prefix.
    int found = 0;
    for (const auto& f : info.frames)
        if (f.name.size() == 8 && f.name.rfind("bg0", 0) == 0) {
            ++found;
            EXPECT_EQ(f.w, w) << f.name;
            EXPECT_EQ(f.h, h) << f.name;
            // Each background is a sheet of its own under its own name, so
            // the yard's file and frame bg01.png are one picture.
            EXPECT_EQ(f.texture, f.name);
        }
    EXPECT_EQ(found, 6);
}

TEST(ResourceSounds, Exist) {
    if (!QB_CHECK_SOUNDS) GTEST_SKIP() << "no qb_sounds target in this build: sounds not generated";
    for (const auto& s : manifest().byKind.at("sound")) {
        std::string data = rn::readFile(std::string(QB_RESOURCE_ROOT) + "/" + s);
        // Must stop the test here, because the checks below index the first bytes.
        ASSERT_GE(data.size(), 4u) << s << " missing or empty";
        bool id3 = data.compare(0, 3, "ID3") == 0;
        // An MPEG audio frame starts with eleven set bits: 0xff, then the top three bits of the
        // next byte, e.g. 0xfb & 0xe0 == 0xe0. The casts matter where char is signed, since 0xff
        // would compare as -1.
        bool sync = static_cast<unsigned char>(data[0]) == 0xff && (static_cast<unsigned char>(data[1]) & 0xe0) == 0xe0;
        EXPECT_TRUE(id3 || sync) << s << " is not an MP3";
    }
}

TEST(ResourceContent, HelpTopicFramesExist) {
    // playinfo.csv names each topic's button frame in its second field.
    std::string csv = rn::readFile(std::string(QB_CONTENT_SOURCES) + "/playinfo.csv");
    if (csv.empty()) GTEST_SKIP() << "no playinfo.csv yet";
    std::vector<std::string> missing;
    std::istringstream in(csv);
    int line = 0;
    // Rows are split at '\r', so with CRLF endings each '\n' is left at the head of the next row
    // and removed there. A file with bare '\n' endings would come out as one row, be taken for the
    // header, and fail the line count below.
    for (std::string row; std::getline(in, row, '\r');) {
        if (!row.empty() && row[0] == '\n') row.erase(0, 1);
        if (line++ == 0 || row.empty()) continue;
        std::istringstream fields(row);
        std::string no, frame;
        std::getline(fields, no, ',');
        std::getline(fields, frame, ',');
        // The two checks are independent: a name absent from both the atlases and the manifest is
        // listed twice. A row without a comma gives an empty name, which is looked up like any
        // other.
        if (!loaded().frames.count(frame)) missing.push_back(frame);
        if (!manifest().all.count(frame)) missing.push_back(frame + " (not in the manifest)");
    }
    EXPECT_GT(line, 1);
    EXPECT_TRUE(missing.empty()) << list(missing);
}

TEST(ResourceScanner, FindsAndJudgesLiterals) {
    // Holds the cases that can mislead a scanner: both comment styles, a bare extension, a quote
    // inside a character literal and an escaped quote. Misreading either quote would shift the
    // pairing of those after it and lose the names that follow.
    const std::string src = R"(
        // "commented.png" is not code
        auto a = ui::sprite("popup002.png");
        snprintf(b, sizeof b, "itemC_%02d.png", n);
        const char* ext = ".png";  /* "block.png" */
        play("button.mp3"); load("parts.plist"); char q = '"'; std::string s = "x\"y";
        snprintf(c, sizeof c, "nosuch_%02d.png", n);
        save("lanternken.png"); pic("typo01.png");
    )";
    std::vector<std::string> lits = rn::resourceLiterals(src);
    const std::vector<std::string> want = {"popup002.png", "itemC_%02d.png", "button.mp3", "parts.plist",
                                           "nosuch_%02d.png", "lanternken.png", "typo01.png"};
    EXPECT_EQ(lits, want);
    struct Case { const char* literal; bool known; };
    // Judged against the real manifest, so changing its entries can change these answers.
    // "typo01.png" shows the split of work: the scanner must find it, and literalKnown must reject
    // it.
    const Case cases[] = {{"popup002.png", true},  {"itemC_%02d.png", true},   {"itemB_%02d%s.png", true},
                          {"cat%03d_%02d.png", true}, {"button.mp3", true},     {"parts.plist", true},
                          {"lanternken.png", true}, {"%d.png", true},          {"nosuch_%02d.png", false},
                          {"typo01.png", false},    {"itemD_%03d.png", false}, {"tv%d.png", true}};
    for (const auto& c : cases) EXPECT_EQ(rn::literalKnown(c.literal, manifest()), c.known) << c.literal;
}

TEST(ResourceScanner, GameSourcesNameOnlyListedResources) {
    std::vector<std::string> files = rn::sourceFiles(QB_GAME_SOURCES);
    // An empty list, say from a wrong path, would otherwise let the test pass without checking
    // anything.
    ASSERT_FALSE(files.empty()) << "no sources under " << QB_GAME_SOURCES;
    std::vector<std::string> unknown;
    for (const auto& f : files)
        for (const auto& lit : rn::resourceLiterals(rn::readFile(f)))
            if (!rn::literalKnown(lit, manifest()))
                unknown.push_back(fs::relative(f, QB_GAME_SOURCES).string() + ": \"" + lit + "\"");
    EXPECT_TRUE(unknown.empty()) << "names used by the game but not in tools/artgen/manifest.txt"
                                 << " (add them there, and make the generator draw them):" << list(unknown, 50);
}

} // namespace
