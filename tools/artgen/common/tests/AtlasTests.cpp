// The atlas writer: packing never overlaps or overflows, the result does not
// depend on the order frames were added, and faults are reported.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include <unistd.h>

#include "artgen/Atlas.h"
#include "artgen/Canvas.h"
#include "artgen/ContactSheet.h"
#include "artgen/Text.h"

namespace {
namespace fs = std::filesystem;

// Checks packing, plist text, paging, canvas scale and text by feeding small inputs to the library
// and reading the results back. Tests that write an atlas pack solid box() images into a TempDir,
// then inspect the files with slurp() or pngSize(). Packing and plist text are also tested without
// files, on PlacedFrame values alone. box() takes points while sheets and PlacedFrame count
// pixels, so a 30 by 20 box is expected as 60 by 40.
artgen::Image box(double w, double h) {
    artgen::Canvas c(w, h);
    cairo_rectangle(c.cr(), 0, 0, w, h);
    artgen::setColor(c.cr(), artgen::Color::hex(0x336699));
    cairo_fill(c.cr());
    return c.take();
}

// A file that cannot be opened gives an empty string, so a missing file shows up in the caller's
// checks and not here.
std::string slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream o;
    o << in.rdbuf();
    return o.str();
}

// The process id keeps test processes running at the same time apart. Within one process the path
// is the same each time, so only one TempDir may be alive at once, and files must be read before
// it goes out of scope.
struct TempDir {
    fs::path path = fs::temp_directory_path() / ("artgen_test_" + std::to_string(::getpid()));
    TempDir() { fs::create_directories(path); }
    ~TempDir() { fs::remove_all(path); }
};

// A PNG starts with an 8-byte signature and a 4-byte chunk length, so "IHDR" sits at byte 12, the
// width at 16 and the height at 20, both big-endian. Bytes 0, 0, 0, 60 read as 60. The unsigned
// casts stop bytes above 127 from turning negative. On false, w and h are left untouched.
bool pngSize(const fs::path& p, int* w, int* h) {
    std::string b = slurp(p);
    if (b.size() < 24 || b.compare(12, 4, "IHDR") != 0) return false;
    auto be = [&](int o) {
        return (static_cast<unsigned char>(b[o]) << 24) | (static_cast<unsigned char>(b[o + 1]) << 16) |
               (static_cast<unsigned char>(b[o + 2]) << 8) | static_cast<unsigned char>(b[o + 3]);
    };
    *w = be(16);
    *h = be(20);
    return true;
}

TEST(ArtgenAtlas, PacksWithoutOverlapInsideTheSheet) {
    std::vector<artgen::PlacedFrame> frames;
    // The remainders give mixed but repeatable sizes, 10 to 99 wide and 8 to 77 high; frame 1 is
    // 47 by 61.
    for (int i = 0; i < 60; ++i) frames.push_back({"f" + std::to_string(i), 0, 0, 10 + (i * 37) % 90, 8 + (i * 53) % 70, ""});
    int W = 0, H = 0;
    ASSERT_TRUE(artgen::packFrames(frames, 1024, &W, &H));
    for (size_t i = 0; i < frames.size(); ++i) {
        const auto& a = frames[i];
        EXPECT_TRUE(a.x >= 0 && a.y >= 0 && a.x + a.w <= W && a.y + a.h <= H) << a.name;
        for (size_t j = i + 1; j < frames.size(); ++j) {
            const auto& b = frames[j];
            // The comparisons are strict, so frames that merely share an edge don't count as
            // overlapping.
            EXPECT_FALSE(a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h) << a.name << " " << b.name;
        }
    }
}

TEST(ArtgenAtlas, OverflowAndDuplicatesAreErrors) {
    std::vector<artgen::PlacedFrame> big = {{"huge", 0, 0, 300, 20, ""}};
    int W = 0, H = 0;
    EXPECT_FALSE(artgen::packFrames(big, 256, &W, &H));

    TempDir dir;
    artgen::Atlas twice("twice");
    twice.add("a.png", box(4, 4));
    // add() takes the repeated name without complaint; the error has to come from write() and must
    // name the frame.
    twice.add("a.png", box(4, 4));
    std::string err;
    EXPECT_FALSE(twice.write(dir.path.string(), &err));
    EXPECT_NE(err.find("a.png"), std::string::npos) << err;

    artgen::Atlas empty("empty");
    // An Image without a surface has nothing to pack, so write() must fail. err is cleared first
    // so that the message can only come from this call.
    empty.add("none.png", artgen::Image());
    err.clear();
    EXPECT_FALSE(empty.write(dir.path.string(), &err));
    EXPECT_FALSE(err.empty());
}

TEST(ArtgenAtlas, SameFramesSameFilesWhateverTheOrder) {
    TempDir dir;
    // The second pass adds the frames backwards, but the size follows the name: n3.png is 7 by 40
    // points in both.
    for (int order = 0; order < 2; ++order) {
        artgen::Atlas a("sheet" + std::to_string(order));
        const double sizes[4][2] = {{10, 20}, {30, 5}, {12, 12}, {7, 40}};
        for (int k = 0; k < 4; ++k) {
            int i = order ? 3 - k : k;
            a.add("n" + std::to_string(i) + ".png", box(sizes[i][0], sizes[i][1]));
        }
        std::string err;
        ASSERT_TRUE(a.write(dir.path.string(), &err)) << err;
    }
    std::string p0 = slurp(dir.path / "sheet0.plist"), p1 = slurp(dir.path / "sheet1.plist");
    // Only the texture names differ.
    size_t at = 0;
    while ((at = p1.find("sheet1.png", at)) != std::string::npos) p1.replace(at, 10, "sheet0.png");
    EXPECT_EQ(p0, p1);
    // Whole files are compared, so both the placement and the pixels have to match.
    EXPECT_EQ(slurp(dir.path / "sheet0.png"), slurp(dir.path / "sheet1.png"));
}

TEST(ArtgenAtlas, PlistStatesPixelSizesAndFormat2) {
    // The names are given out of order to test sorting, and the ampersand tests XML escaping.
    // Sizes are already pixels here, so 20 by 10 must appear unchanged.
    std::vector<artgen::PlacedFrame> frames = {{"b.png", 2, 0, 20, 10, ""}, {"a&b.png", 0, 12, 4, 6, ""}};
    std::string xml = artgen::atlasPlist(frames, 32, 32, "s.png");
    for (const char* want : {"<key>a&amp;b.png</key>", "<string>{{2,0},{20,10}}</string>", "<string>{0,0}</string>",
                             "<false/>", "<string>{{0,0},{20,10}}</string>", "<string>{20,10}</string>",
                             "<integer>2</integer>", "<string>{32,32}</string>", "<key>realTextureFileName</key>"})
        EXPECT_NE(xml.find(want), std::string::npos) << want;
    EXPECT_LT(xml.find("a&amp;b.png"), xml.find("<key>b.png"));  // names sorted
}

TEST(ArtgenAtlas, PagesAreSheetsOfTheirOwnNamedInTheFrames) {
    TempDir dir;
    // Returning the frame's own name as its page gives solo.png a sheet to itself; the other
    // frames are grouped by the part before the underscore.
    artgen::Atlas a("paged", 4096, [](const std::string& frame) {
        return frame == "solo.png" ? frame : artgen::pagePerStem("paged", '_')(frame);
    });
    a.add("cat001_01.png", box(10, 10));
    a.add("cat001_02.png", box(12, 8));
    a.add("cat002_01.png", box(9, 9));
    a.add("solo.png", box(30, 20));
    std::string err;
    ASSERT_TRUE(a.write(dir.path.string(), &err)) << err;
    int w = 0, h = 0;
    // A frame alone is its sheet, exactly its size.
    ASSERT_TRUE(pngSize(dir.path / "solo.png", &w, &h));
    EXPECT_EQ(w, 60);
    EXPECT_EQ(h, 40);
    EXPECT_TRUE(fs::exists(dir.path / "paged-cat001.png"));
    EXPECT_TRUE(fs::exists(dir.path / "paged-cat002.png"));
    EXPECT_FALSE(fs::exists(dir.path / "paged.png")) << "no frame is on the atlas's own sheet";
    const std::string xml = slurp(dir.path / "paged.plist");
    // The metadata names the first sheet; the frames of the others name theirs.
    EXPECT_NE(xml.find("<key>textureFileName</key>\n\t\t<string>paged-cat001.png</string>"), std::string::npos) << xml;
    // Indentation tells the two uses of the key apart: two tabs before the value in the metadata,
    // three inside a frame.
    EXPECT_NE(xml.find("<key>textureFileName</key>\n\t\t\t<string>paged-cat002.png</string>"), std::string::npos);
    EXPECT_NE(xml.find("<key>textureFileName</key>\n\t\t\t<string>solo.png</string>"), std::string::npos);
    EXPECT_EQ(xml.find("<key>textureFileName</key>\n\t\t\t<string>paged-cat001.png</string>"), std::string::npos)
        << "a frame on the metadata's sheet names none";
}

TEST(ArtgenCanvas, PointsAreTwoPixels) {
    artgen::Image img = box(60, 12.5);
    EXPECT_EQ(img.pixelWidth(), 120);
    EXPECT_EQ(img.pixelHeight(), 25);
}

TEST(ArtgenText, ChineseTextHasInk) {
    // The CJK font must be found: a missing font would draw boxes or nothing.
    artgen::Canvas c(80, 30);
    artgen::TextStyle ts;
    ts.size = 20;
    ts.fill = artgen::Color::hex(0x000000);
    artgen::TextSize size = artgen::drawText(c.cr(), "食物商店", 40, 15, ts);
    // Four full-width characters at size 20 should come to about 80 points, so the limits leave 20
    // on either side for differences between fonts.
    EXPECT_GT(size.width, 60);
    EXPECT_LT(size.width, 100);
    artgen::Image img = c.take();
    // The surface still belongs to img, so img must outlive the reads through data.
    cairo_surface_t* s = img.surface();
    const unsigned char* data = cairo_image_surface_get_data(s);
    int stride = cairo_image_surface_get_stride(s), inked = 0;
    for (int y = 0; y < img.pixelHeight(); ++y)
        for (int x = 0; x < img.pixelWidth(); ++x) inked += data[y * stride + x * 4 + 3] > 128;
    // The canvas is 160 by 60 pixels, 9600 in all, so more than about 4 percent must be over half
    // opaque.
    EXPECT_GT(inked, 400);
}

} // namespace
