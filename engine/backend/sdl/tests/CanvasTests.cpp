// Software drawing: placement, quads in every orientation, tint, nine-slice,
// clipping, text and offscreen targets, read back pixel by pixel.
#include "TestPictures.h"
#include "engine/sdl/Canvas.h"
#include "engine/sdl/ChangedRegion.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>

using namespace engine::sdl;
using namespace testpics;

namespace {

// Alpha is not compared. The tolerance absorbs rounding in scaling and blending, and the non-fatal
// checks let one run report every wrong pixel.
void expectColor(SDL_Surface* s, int x, int y, Px want, int tol = 3) {
    const Px p = pixel(s, x, y);
    EXPECT_NEAR(p.r, want.r, tol) << "at " << x << "," << y;
    EXPECT_NEAR(p.g, want.g, tol) << "at " << x << "," << y;
    EXPECT_NEAR(p.b, want.b, tol) << "at " << x << "," << y;
}

constexpr Px kRed{255, 0, 0, 255}, kGreen{0, 255, 0, 255}, kBlue{0, 0, 255, 255}, kWhite{255, 255, 255, 255},
    kBlack{0, 0, 0, 255};

// The frame is 640 × 1136 pixels for a design area of 320 × 568 points, so one point is 2 pixels.
// Design y grows upwards and pixel rows downwards: row = (568 - y) * 2, used throughout these
// tests.
class CanvasFixture : public ::testing::Test {
protected:
    void SetUp() override {
        canvas = Canvas::headless(640, 1136);
        // A fatal failure here makes gtest skip the test body, so the tests can use canvas without
        // a null check.
        ASSERT_TRUE(canvas);
    }
    // The fixture owns the returned surface. A test must not free it, and may read several frames
    // and compare them.
    SDL_Surface* frame() {
        SDL_Surface* s = canvas->readPixels();
        frames.push_back(s);
        return s;
    }
    // Runs even when an ASSERT has left the test early, so the surfaces are freed on that path
    // too.
    void TearDown() override {
        for (SDL_Surface* s : frames) SDL_FreeSurface(s);
    }
    std::unique_ptr<Canvas> canvas;
    std::vector<SDL_Surface*> frames;
};

} // namespace

TEST(Viewport, ShowAllKeepsTheWholeDesignAreaCentred) {
    struct Case { int w, h; float scale, ox, oy; };
    // The smaller of the two ratios wins and the rest is split evenly. 1280 × 1136: min(4, 2) = 2,
    // leaving 1280 - 640 = 640, so 320 on each side. 640 × 2000: min(2, 3.52) = 2, leaving 864, so
    // 432 above and below.
    for (const Case& c : {Case{640, 1136, 2, 0, 0}, Case{1280, 1136, 2, 320, 0}, Case{640, 2000, 2, 0, 432},
                          Case{320, 568, 1, 0, 0}, Case{1000, 1000, 1000.0f / 568, (1000 - 320 * 1000.0f / 568) / 2, 0}}) {
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
        const Viewport v = Viewport::showAll(c.w, c.h, 320, 568);
        EXPECT_FLOAT_EQ(v.scale, c.scale);
        EXPECT_FLOAT_EQ(v.offsetX, c.ox);
        EXPECT_FLOAT_EQ(v.offsetY, c.oy);
        float x, y;
        // Window y grows downwards and design y upwards, so the upper left corner of the shown
        // area must map to (0, 568), not to the origin.
        v.toDesign(c.ox, c.oy, x, y, 568); // top-left of the design area
        EXPECT_NEAR(x, 0, 1e-3);
        EXPECT_NEAR(y, 568, 1e-3);
    }
}

TEST(CanvasBars, LetterboxIsBlackAndNothingIsDrawnInIt) {
    auto canvas = Canvas::headless(800, 1136); // 80 px bars left and right
    ASSERT_TRUE(canvas);
    canvas->beginFrame({10, 20, 30, 255});
    // At scale 2 with an 80 px offset, -50..450 points would reach from pixel -20 to 980, over
    // both bars. Only clipping to the design area keeps them black.
    canvas->draw(SolidDraw{{-50, 0, 500, 568}, {}, {255, 0, 0, 255}}); // wider than the design area
    canvas->endFrame();
    SDL_Surface* s = canvas->readPixels();
    ASSERT_EQ(s->w, 800);
    // The middles of the left bar (0..80) and the right bar (720..800). The clear colour differs
    // from black by more than the tolerance, so a bar filled with it would fail as well.
    expectColor(s, 40, 500, kBlack);
    expectColor(s, 760, 500, kBlack);
    expectColor(s, 400, 500, kRed);
    SDL_FreeSurface(s);
}

TEST_F(CanvasFixture, QuadsLandUprightFlippedAndTurned) {
    // The textures take their pixels from the surfaces, which remain the caller's to free. Both
    // can go before anything is drawn.
    SDL_Surface* pic = quadrants(10); // 20 × 20 px = 10 × 10 points
    TexturePtr tex = canvas->textureFromSurface(pic);
    SDL_Surface* turned = turnedClockwise(pic);
    TexturePtr atlas = canvas->textureFromSurface(turned);
    SDL_FreeSurface(turned);
    SDL_FreeSurface(pic);

    // Each case draws the picture into the 10 × 10 point square at (100, 100)
    // and names the colours expected in its top-left, top-right,
    // bottom-left and bottom-right quarters.
    struct Case {
        const char* name;
        // The draw holds a plain texture pointer, so tex and atlas have to stay alive until the
        // loop over the cases is done.
        SpriteDraw draw;
        Px tl, tr, bl, br;
    };
    SpriteDraw plain;
    plain.texture = tex.get();
    plain.source = {0, 0, 20, 20};
    plain.quad = {0, 0, 10, 10};
    plain.transform = Affine::translation(100, 100);
    SpriteDraw flipX = plain;
    flipX.flipX = true;
    SpriteDraw flipY = plain;
    flipY.flipY = true;
    SpriteDraw rotated = plain; // a clockwise quarter turn around the square's centre
    // Read from the right: the centre (5, 5) goes to the origin, the quad turns, then moves to
    // (105, 105). The upper left corner (0, 10) becomes (-5, 5), then (5, 5), and lands at (110,
    // 110), so red shows at the top right.
    rotated.transform = Affine::translation(105, 105) * Affine::rotationDegrees(90) * Affine::translation(-5, -5);
    SpriteDraw fromAtlas = plain; // stored turned in the atlas, shown upright
    fromAtlas.texture = atlas.get();
    fromAtlas.rotated = true;
    SpriteDraw mirroredByScale = plain; // negative scale mirrors like flipX
    // Scaling by -1 sends x 0..10 to 0..-10. Translating by 110 instead of 100 brings the mirrored
    // quad back onto 100..110, so the same sample points apply.
    mirroredByScale.transform = Affine::translation(110, 100) * Affine::scaling(-1, 1);
    const Case cases[] = {
        {"plain", plain, kRed, kGreen, kBlue, kWhite},
        {"flipX", flipX, kGreen, kRed, kWhite, kBlue},
        {"flipY", flipY, kBlue, kWhite, kRed, kGreen},
        {"rotated 90", rotated, kBlue, kRed, kWhite, kGreen},
        {"atlas rotated frame", fromAtlas, kRed, kGreen, kBlue, kWhite},
        {"negative scale", mirroredByScale, kGreen, kRed, kWhite, kBlue},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        canvas->beginFrame();
        canvas->draw(c.draw);
        canvas->endFrame();
        SDL_Surface* s = frame();
        // Design (100..110, 100..110) → pixels x 200..220, y (568-110)*2 = 916..936.
        expectColor(s, 205, 921, c.tl);
        // Each sample lies in the middle of a 10 px quarter, 5 px from the nearest edges, where
        // filtering at the colour borders does not reach.
        expectColor(s, 215, 921, c.tr);
        expectColor(s, 205, 931, c.bl);
        expectColor(s, 215, 931, c.br);
        expectColor(s, 195, 921, kBlack); // nothing outside the quad
        expectColor(s, 225, 931, kBlack);
    }
}

TEST_F(CanvasFixture, FreelyTurnedQuadsCoverTheirDiamond) {
    SDL_Surface* red = blank(40, 40);
    fill(red, 0, 0, 40, 40, 255, 0, 0);
    TexturePtr tex = canvas->textureFromSurface(red);
    SDL_FreeSurface(red);
    SpriteDraw s;
    s.texture = tex.get();
    s.source = {0, 0, 40, 40};
    // The quad is centred on the origin, so the rotation turns it about its own middle and the
    // translation alone sets where that middle lands.
    s.quad = {-10, -10, 20, 20};
    // The fractions matter: 100.25 points is pixel 200.5, between two columns, and 180.5 is pixel
    // 361. A picture kept from the first position must neither stay there nor show a wrong shape.
    for (float x : {100.0f, 100.25f, 180.5f}) { // the cached picture follows the quad
        SCOPED_TRACE(x);
        s.transform = Affine::translation(x, 200) * Affine::rotationDegrees(45);
        canvas->beginFrame();
        canvas->draw(s);
        canvas->endFrame();
        SDL_Surface* f = frame();
        // lround takes a half away from zero, so 200.5 is sampled around column 201. The samples
        // keep about 2 px or more from the diamond's edge, which leaves room for that.
        const int cx = static_cast<int>(std::lround(x * 2)), cy = (568 - 200) * 2;
        expectColor(f, cx, cy, kRed);
        expectColor(f, cx + 26, cy, kRed);       // towards a tip (tips at ±28 px)
        expectColor(f, cx, cy - 26, kRed);
        // The half diagonal is 20 * √2, about 28 px, and a point is inside when |dx| + |dy| stays
        // below it. 18 + 18 = 36 is outside, though an unturned square of ±20 px would cover it.
        expectColor(f, cx + 18, cy + 18, kBlack); // a corner of the upright square: outside the diamond
        expectColor(f, cx - 18, cy - 18, kBlack);
        expectColor(f, cx + 32, cy, kBlack);
    }
}

TEST_F(CanvasFixture, TintAndOpacityModulateAndBlend) {
    SDL_Surface* white = blank(8, 8);
    fill(white, 0, 0, 8, 8, 255, 255, 255);
    TexturePtr tex = canvas->textureFromSurface(white);
    SDL_FreeSurface(white);
    canvas->beginFrame({0, 0, 255, 255});
    SpriteDraw s;
    s.texture = tex.get();
    s.source = {0, 0, 8, 8};
    s.quad = {0, 0, 4, 4};
    s.transform = Affine::translation(10, 10);
    // White times the tint gives the tint itself, and alpha 255 lets no blue through, so the
    // expected pixel is exactly this colour.
    s.color = {255, 128, 0, 255}; // tint only
    canvas->draw(s);
    s.transform = Affine::translation(20, 10);
    // Red and green: 255 * 128 / 255 = 128 over a background of 0. Blue is 255 in both picture and
    // background and so stays 255.
    s.color = {255, 255, 255, 128}; // half opacity over blue
    canvas->draw(s);
    // Black at alpha 100 keeps 155/255 of what lies below: blue 255 becomes 155.
    canvas->draw(SolidDraw{{30, 10, 4, 4}, {}, {0, 0, 0, 100}}); // dimming layer alpha 100
    canvas->endFrame();
    SDL_Surface* f = frame();
    // Design y 12 is the middle of the three 4-point squares, which start at y 10. Columns 24, 44
    // and 64 are their middles at x 12, 22 and 32.
    const int y = (568 - 12) * 2;
    expectColor(f, 24, y, {255, 128, 0, 255});
    expectColor(f, 44, y, {128, 128, 255, 255}, 4);
    expectColor(f, 64, y, {0, 0, 155, 255}, 4);
}

TEST_F(CanvasFixture, NineSliceKeepsCornersAndStretchesTheCentre) {
    // 30 × 30 px: a 10 px red frame around a green centre.
    SDL_Surface* pic = blank(30, 30);
    fill(pic, 0, 0, 30, 30, 255, 0, 0);
    fill(pic, 10, 10, 10, 10, 0, 255, 0);
    TexturePtr tex = canvas->textureFromSurface(pic);
    SDL_Surface* turned = turnedClockwise(pic);
    TexturePtr atlas = canvas->textureFromSurface(turned);
    SDL_FreeSurface(turned);
    SDL_FreeSurface(pic);
    // The same checks run on the upright picture and on the turned copy. With rotated set, both
    // must give the same box on screen.
    for (bool rotated : {false, true}) {
        SCOPED_TRACE(rotated ? "rotated frame" : "upright");
        SliceDraw n;
        n.texture = rotated ? atlas.get() : tex.get();
        n.rotated = rotated;
        n.source = {0, 0, 30, 30};
        // Insets are in texture pixels, the quad in points. The box is 200 × 80 px, so the 10 px
        // centre of the source stretches to 180 × 60 px while the frame keeps its width.
        n.insetLeft = n.insetRight = n.insetTop = n.insetBottom = 10;
        n.quad = {0, 0, 100, 40};
        n.transform = Affine::translation(50, 50);
        canvas->beginFrame();
        canvas->draw(n);
        canvas->endFrame();
        SDL_Surface* f = frame();
        // Box: x 100..300 px, y (568-90)*2 = 956 .. 1036 px. Corners and
        // edges stay 10 px (5 points) thick.
        expectColor(f, 104, 960, kRed);
        expectColor(f, 200, 960, kRed);   // top edge
        expectColor(f, 200, 1031, kRed);  // bottom edge
        expectColor(f, 296, 1000, kRed);  // right edge
        // 15 px from the left and 14 px from the top, past the 10 px frame. Stretching the picture
        // as a whole would make the frame about 67 px wide and 27 px high, and this pixel red.
        expectColor(f, 115, 970, kGreen); // just inside the frame
        expectColor(f, 200, 996, kGreen); // centre
        // The lower frame begins at row 1036 - 10 = 1026, so row 1025 is the last green one.
        expectColor(f, 285, 1025, kGreen);
    }
}

TEST_F(CanvasFixture, ClipsNestAndPop) {
    canvas->beginFrame();
    canvas->pushClip({0, 0, 100, 100});
    canvas->pushClip({50, 50, 100, 100}); // intersection: 50..100
    // The rectangle covers the whole design area, so whatever stays black was cut away by the
    // clips.
    canvas->draw(SolidDraw{{0, 0, 320, 568}, {}, {255, 0, 0, 255}});
    canvas->popClip();
    canvas->popClip();
    canvas->draw(SolidDraw{{200, 200, 10, 10}, {}, {0, 255, 0, 255}});
    canvas->endFrame();
    SDL_Surface* f = frame();
    // Each sample tests one rule, at design y 75. Pixel 150 is x 75, inside both clips. Pixel 50
    // is x 25, inside the outer clip only. Pixel 250 is x 125, inside the inner clip as pushed but
    // beyond the outer one.
    expectColor(f, 150, (568 - 75) * 2, kRed);
    expectColor(f, 50, (568 - 75) * 2, kBlack);  // outside the inner clip
    expectColor(f, 250, (568 - 75) * 2, kBlack); // outside the outer clip
    expectColor(f, 410, (568 - 205) * 2, kGreen); // after popping: whole area again
}

TEST_F(CanvasFixture, TextLinesDrawInsideTheirBoxAndAreCached) {
    canvas->beginFrame({255, 255, 255, 255});
    TextLineDraw t;
    t.text = "是否购入？";
    t.size = 20;
    t.x = 0;
    // The line's top is 40 above the origin set by the translation, so the text hangs down from
    // design y 300 + 40 = 340. The scan below takes 300..340 as its box.
    t.top = 40;
    t.transform = Affine::translation(100, 300);
    t.color = {0, 0, 0, 255};
    canvas->draw(t);
    canvas->endFrame();
    SDL_Surface* f = frame();
    // Measured with the canvas's own fonts and in design points, so the width can be compared with
    // dx without scaling.
    const float width = canvas->fonts().measure("Helvetica", 20, t.text, 0).width;
    int dark = 0, strayDark = 0;
    for (int y = 0; y < f->h; y += 2)
        for (int x = 0; x < f->w; x += 2) {
            // Every second pixel is read in both directions, one sample per point. Light pixels
            // are passed over, which leaves out the background and the faint edges of the smoothed
            // glyphs.
            if (pixel(f, x, y).r > 100) continue;
            const float dx = x / 2.0f, dy = 568 - y / 2.0f;
            const bool inside = dx >= 100 && dx <= 100 + width && dy <= 340 && dy >= 300;
            (inside ? dark : strayDark) += 1;
        }
    // The count guards against an empty picture, which would pass the stray check on its own.
    EXPECT_GT(dark, 50);
    EXPECT_EQ(strayDark, 0);
    EXPECT_EQ(canvas->stats().cachedTexts, 1u);
    // Unused texts leave the cache after a while.
    for (int i = 0; i < 130; ++i) {
        // These frames draw no text, so the cached line goes unused for 130 frames in a row,
        // longer than the cache keeps it.
        canvas->beginFrame();
        canvas->endFrame();
    }
    EXPECT_EQ(canvas->stats().cachedTexts, 0u);
}

TEST_F(CanvasFixture, RenderTargetCapturesAWorldAreaAndLeavesTheScreenAlone) {
    canvas->beginFrame({0, 255, 0, 255});
    // The size is in points: 50 × 40 gives 100 × 80 pixels at the canvas's scale of 2. The target
    // is made and filled in the middle of a screen frame.
    auto target = canvas->createTarget({0, 0, 50, 40});
    ASSERT_TRUE(target);
    EXPECT_EQ(target->pixelWidth(), 100);
    EXPECT_EQ(target->pixelHeight(), 80);
    canvas->beginTarget(*target, {0, 0, 255, 255});
    canvas->draw(SolidDraw{{0, 0, 10, 10}, {}, {255, 0, 0, 255}}); // bottom-left corner of the target
    canvas->endTarget();
    // Drawn after endTarget, so it must land on the screen again. The white sample further down
    // proves that the screen frame went on.
    canvas->draw(SolidDraw{{100, 100, 10, 10}, {}, {255, 255, 255, 255}});
    canvas->endFrame();

    SDL_Surface* pic = canvas->readTarget(*target);
    ASSERT_NE(pic, nullptr);
    // Handed to the fixture, which frees it together with the screen frames.
    frames.push_back(pic);
    EXPECT_EQ(pic->w, 100);
    EXPECT_EQ(pic->h, 80);
    // The red square is 20 px wide and high at the bottom left, so it fills columns 0..20 and rows
    // 60..80 of the target's picture.
    expectColor(pic, 5, 75, kRed);
    expectColor(pic, 50, 20, kBlue);
    SDL_Surface* screen = frame();
    // Row 1130 is 3 points above the bottom edge and column 10 is x 5. The red square would cover
    // this spot if it had gone to the screen.
    expectColor(screen, 10, 1130, kGreen); // the target's drawing did not reach the screen
    expectColor(screen, 205, (568 - 105) * 2, kWhite);

    // A target's picture can be drawn like any texture.
    canvas->beginFrame();
    SpriteDraw s;
    s.texture = target->texture().get();
    // The source is the target's size in pixels, the quad the same area in points. Red must show
    // at the bottom left again, which a picture drawn upside down would fail.
    s.source = {0, 0, 100, 80};
    s.quad = {0, 0, 50, 40};
    canvas->draw(s);
    canvas->endFrame();
    SDL_Surface* again = frame();
    expectColor(again, 5, 1130, kRed);
    expectColor(again, 50, 1100, kBlue);
}

TEST_F(CanvasFixture, TexturesLoadFromFilesAndSurviveTheCanvas) {
    const std::string path = ::testing::TempDir() + "canvas_pic_" + std::to_string(::getpid()) + ".bmp";
    SDL_Surface* pic = quadrants(4);
    ASSERT_EQ(SDL_SaveBMP(pic, path.c_str()), 0);
    SDL_FreeSurface(pic);
    TexturePtr t = canvas->loadTexture(path);
    // The file is gone before the second load, so that load can only be answered from the cache.
    std::remove(path.c_str());
    ASSERT_TRUE(t);
    EXPECT_EQ(t->width(), 8);
    EXPECT_EQ(canvas->loadTexture(path), t); // cached
    EXPECT_EQ(canvas->loadTexture(::testing::TempDir() + "missing.png"), nullptr);
    // From here t is the remaining owner of the texture, whose canvas is gone. TearDown only walks
    // the list of frames, so a null canvas does not matter there.
    canvas.reset(); // the texture outlives its canvas without a double free
    t.reset();
}

TEST(ChangedRegion, RectanglesStayDisjointAndInsideTheBounds) {
    struct Case {
        const char* what;
        std::vector<SDL_Rect> added, want;
    };
    // The bridge traced: {0,0,10,10} with {8,8,25,12} gives {0,0,33,20}. That overlaps
    // {30,18,10,10} at x 30..33 and y 18..20, so one box {0,0,40,28} is left. Uniting once is not
    // enough; the grown box has to be checked against the others again.
    const Case cases[] = {
        {"apart: kept apart", {{0, 0, 10, 10}, {20, 0, 10, 10}}, {{0, 0, 10, 10}, {20, 0, 10, 10}}},
        {"touching edges do not overlap", {{0, 0, 10, 10}, {10, 0, 10, 10}}, {{0, 0, 10, 10}, {10, 0, 10, 10}}},
        {"overlapping: their bounding box", {{0, 0, 10, 10}, {5, 5, 10, 10}}, {{0, 0, 15, 15}}},
        // The union of the first and the bridge overlaps the third.
        {"a bridge unites all", {{0, 0, 10, 10}, {30, 18, 10, 10}, {8, 8, 25, 12}}, {{0, 0, 40, 28}}},
        {"cut to the bounds", {{-5, -5, 10, 10}, {95, 95, 20, 20}}, {{0, 0, 5, 5}, {95, 95, 5, 5}}},
        {"outside: nothing", {{100, 0, 10, 10}, {0, -10, 10, 10}}, {}},
    };
    for (const Case& c : cases) {
        ChangedRegion region({0, 0, 100, 100});
        for (const SDL_Rect& r : c.added) region.add(r);
        EXPECT_EQ(region.rects().size(), c.want.size()) << c.what;
        // The order of the rectangles is left open. The wanted ones differ from each other, so an
        // equal count and a match for each mean the same set.
        for (const SDL_Rect& w : c.want)
            EXPECT_TRUE(std::any_of(region.rects().begin(), region.rects().end(),
                                    [&](const SDL_Rect& r) { return SDL_RectEquals(&r, &w); }))
                << c.what << ": " << w.x << "," << w.y << " " << w.w << "x" << w.h;
    }
    // Many small changes are held in a few rectangles.
    ChangedRegion many({0, 0, 1000, 100});
    // Forty 5 px squares with gaps of 15 px between them, x 0..785. None overlap, so they have to
    // be united over the gaps to stay within 16 rectangles.
    for (int i = 0; i < 40; ++i) many.add({i * 20, 0, 5, 5});
    EXPECT_LE(many.rects().size(), 16u);
    // Uniting may cover more than was added but must lose nothing: each square still lies whole in
    // one held rectangle.
    for (int i = 0; i < 40; ++i) EXPECT_TRUE(many.contains({i * 20, 0, 5, 5})) << i;
}

TEST(ChangedRegion, ARectangleIsHeldOnlyWhollyByOne) {
    ChangedRegion region({0, 0, 100, 100});
    region.add({0, 0, 50, 50});
    region.add({60, 0, 40, 50});
    EXPECT_TRUE(region.contains({10, 10, 20, 20}));
    // It spans x 40..70 and the gap is 50..60. The test is against single rectangles, so touching
    // two of them is not being contained, while intersects needs only one.
    EXPECT_FALSE(region.contains({40, 10, 30, 20})) << "across the gap between two";
    EXPECT_TRUE(region.intersects({40, 10, 30, 20}));
    // Cut to the bounds it is x 70..100 and y 0..10, which lies inside the second rectangle.
    EXPECT_TRUE(region.contains({70, -20, 40, 30})) << "its part outside the bounds does not count";
    EXPECT_FALSE(region.intersects({0, 60, 100, 10}));
    // The rectangles are disjoint, so the area is a plain sum: 2500 + 2000 = 4500.
    EXPECT_EQ(region.area(), 50 * 50 + 40 * 50);
}
