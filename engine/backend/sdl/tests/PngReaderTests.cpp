// The game's PNGs decoded straight into ARGB pixels: the same pixels SDL_image
// reads, whatever filters the encoder chose; what the reader does not decode
// is left to SDL_image.
#include <gtest/gtest.h>

#include <SDL_image.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "TestPictures.h"
#include "engine/Renderer.h"
#include "engine/sdl/Canvas.h"
#include "engine/sdl/PngReader.h"
#include "engine/sdl/SdlSystem.h"

using engine::sdl::Canvas;
using engine::sdl::PngReader;

namespace {

// The process id keeps test programs that run at the same time from writing to each other's files.
std::string tempPath(const std::string& name) {
    return ::testing::TempDir() + "pngreader_" + std::to_string(::getpid()) + "_" + name;
}

// Gradients, noise and a soft alpha edge, so that the encoder uses every
// kind of row filter.
SDL_Surface* busyPicture(int w, int h, bool alpha) {
    // Both formats take 32 bits per pixel, RGB888 with one byte unused, so the loop can write
    // whole Uint32 words whether or not there is alpha.
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, alpha ? SDL_PIXELFORMAT_RGBA32 : SDL_PIXELFORMAT_RGB888);
    // A fixed seed makes the noise, and so the saved file, the same on every run.
    unsigned seed = 7;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // Unsigned arithmetic wraps, so the overflow here is well defined. The noise is taken
            // from bit 16 upwards because the low bits of such a generator repeat after short
            // periods.
            seed = seed * 1103515245u + 12345u;
            const Uint8 r = static_cast<Uint8>(x * 255 / w), g = static_cast<Uint8>(y * 255 / h);
            const Uint8 b = static_cast<Uint8>((y % 16 < 8) ? (seed >> 16) : (x ^ y));
            // The left half is opaque and the right half varies. With w = 61 the columns 0 to 29
            // get 255, and the pixel at x = 30, y = 0 gets 30 * 7 + 0 = 210, so an alpha picture
            // is never wholly opaque.
            const Uint8 a = alpha ? static_cast<Uint8>(x < w / 2 ? 255 : (x * 7 + y) & 0xFF) : 255;
            // The pitch counts bytes, so the row is found on a byte pointer before the cast to
            // pixels.
            auto* p = reinterpret_cast<Uint32*>(static_cast<Uint8*>(s->pixels) + y * s->pitch) + x;
            *p = SDL_MapRGBA(s->format, r, g, b, a);
        }
    return s;
}

// The pixels as ARGB8888 words, rows top to bottom.
std::vector<Uint32> argb(SDL_Surface* s) {
    // The conversion returns a new surface, which is freed below; the one passed in stays with the
    // caller.
    SDL_Surface* c = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_ARGB8888, 0);
    std::vector<Uint32> out;
    for (int y = 0; y < c->h; ++y) {
        // Rows may be padded up to the pitch. Copying just c->w words from each gives a tightly
        // packed result that can be compared with decoded().
        const auto* row = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(c->pixels) + y * c->pitch);
        out.insert(out.end(), row, row + c->w);
    }
    SDL_FreeSurface(c);
    return out;
}

std::vector<Uint32> decoded(const PngReader& png, bool* opaque) {
    std::vector<Uint32> px(static_cast<std::size_t>(png.width()) * static_cast<std::size_t>(png.height()));
    // An EXPECT is used because the ASSERT macros return without a value and need a void function.
    // If decoding fails, the test is marked failed but still gets a vector of the full size.
    EXPECT_TRUE(png.decode(reinterpret_cast<std::uint8_t*>(px.data()), png.width() * 4, opaque));
    return px;
}

class PngReading : public ::testing::Test {
protected:
    // Built anew for each test before its body runs and destroyed after it, so it outlives the
    // canvases and readers local to the test.
    engine::sdl::SdlSystem sdl{engine::sdl::SdlSystem::Images};
};

} // namespace

TEST_F(PngReading, DecodesWhatSdlImageReadsWhateverTheFilters) {
    struct Case {
        const char* name;
        bool alpha;
    } cases[] = {{"rgba.png", true}, {"rgb.png", false}};
    for (const Case& c : cases) {
        const std::string path = tempPath(c.name);
        // Odd sizes that are no multiple of 8 or 16 give rows of 244 bytes with alpha and 183
        // without, which shows up mistakes in row length.
        SDL_Surface* pic = busyPicture(61, 37, c.alpha);
        ASSERT_EQ(IMG_SavePNG(pic, path.c_str()), 0) << IMG_GetError();
        SDL_FreeSurface(pic);
        SDL_Surface* reference = IMG_Load(path.c_str());
        ASSERT_NE(reference, nullptr);
        PngReader png;
        ASSERT_TRUE(png.open(path)) << c.name;
        EXPECT_EQ(png.width(), 61);
        EXPECT_EQ(png.height(), 37);
        // Starts as false so that the picture without alpha passes only if decode() sets it to
        // true. The stored picture below starts from true for the opposite reason.
        bool opaque = false;
        EXPECT_EQ(decoded(png, &opaque), argb(reference)) << c.name;
        EXPECT_EQ(opaque, !c.alpha) << c.name;
        SDL_FreeSurface(reference);
        std::remove(path.c_str());
    }
    // The engine's own writer: stored blocks, no filters.
    const std::string path = tempPath("stored.png");
    std::vector<std::uint8_t> rgba = {255, 0, 0, 255, 0, 255, 0, 128, 0, 0, 255, 0, 10, 20, 30, 255};
    ASSERT_TRUE(engine::writePngRgba(path, 2, 2, rgba.data()));
    PngReader png;
    ASSERT_TRUE(png.open(path));
    bool opaque = true;
    // RGBA bytes become 0xAARRGGBB words: 10, 20, 30, 255 turns into 0xFF0A141E. The third pixel
    // keeps its blue at alpha 0, so colours must not be multiplied by alpha.
    const std::vector<Uint32> want = {0xFFFF0000u, 0x8000FF00u, 0x000000FFu, 0xFF0A141Eu};
    EXPECT_EQ(decoded(png, &opaque), want);
    EXPECT_FALSE(opaque);
    std::remove(path.c_str());
}

TEST_F(PngReading, OtherPicturesAndDamagedFilesAreRefusedOrLeftToSdlImage) {
    // A palette picture: not for this reader; the canvas still loads it.
    const std::string palette = tempPath("palette.png");
    SDL_Surface* indexed = SDL_CreateRGBSurfaceWithFormat(0, 4, 4, 8, SDL_PIXELFORMAT_INDEX8);
    SDL_Color colours[2] = {{255, 0, 0, 255}, {0, 0, 255, 255}};
    SDL_SetPaletteColors(indexed->format->palette, colours, 0, 2);
    ASSERT_EQ(IMG_SavePNG(indexed, palette.c_str()), 0);
    SDL_FreeSurface(indexed);
    // Used again at the end for the absent file, so a reader must still refuse properly after a
    // failed open().
    PngReader png;
    EXPECT_FALSE(png.open(palette));
    auto canvas = Canvas::headless(64, 64);
    ASSERT_TRUE(canvas);
    auto tex = canvas->loadTexture(palette, false);
    ASSERT_TRUE(tex);
    EXPECT_EQ(tex->width(), 4);

    // Cut inside its data: refused, and nothing else reads it either.
    const std::string cut = tempPath("cut.png");
    SDL_Surface* pic = busyPicture(40, 40, true);
    ASSERT_EQ(IMG_SavePNG(pic, cut.c_str()), 0);
    SDL_FreeSurface(pic);
    std::ifstream in(cut, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    in.close();
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file before the reader opens it.
    std::ofstream(cut, std::ios::binary | std::ios::trunc) << bytes.substr(0, bytes.size() / 2);
    PngReader damaged;
    // The damage may be noticed in either step: open() may refuse the file, or accept it and leave
    // decode() to fail.
    if (damaged.open(cut)) {
        bool opaque = false;
        std::vector<std::uint8_t> px(40 * 40 * 4);
        EXPECT_FALSE(damaged.decode(px.data(), 40 * 4, &opaque));
    }
    EXPECT_FALSE(canvas->loadTexture(cut, false));
    EXPECT_FALSE(png.open(tempPath("absent.png")));
    std::remove(palette.c_str());
    std::remove(cut.c_str());
}

TEST_F(PngReading, ABatchLoadsEachPictureAsAloneAndMarksTheFailures) {
    auto canvas = Canvas::headless(64, 64);
    ASSERT_TRUE(canvas);
    std::vector<std::string> paths;
    for (int i = 0; i < 6; ++i) {
        paths.push_back(tempPath("batch" + std::to_string(i) + ".png"));
        // Widths run from 10 to 15 and alpha alternates, so neighbouring pictures differ in both
        // checked properties and a result in the wrong slot is noticed.
        SDL_Surface* pic = busyPicture(10 + i, 12, i % 2 == 0);
        ASSERT_EQ(IMG_SavePNG(pic, paths.back().c_str()), 0);
        SDL_FreeSurface(pic);
    }
    // The absent file goes in the middle: pictures 0 to 2 keep their places and 3 to 5 move to 4
    // to 6. A failure must therefore hold its own slot and not shift the later ones.
    paths.insert(paths.begin() + 3, tempPath("absent.png"));
    const auto batch = canvas->loadTextures(paths);
    ASSERT_EQ(batch.size(), paths.size());
    for (std::size_t i = 0; i < paths.size(); ++i) {
        if (i == 3) {
            EXPECT_FALSE(batch[i]) << "the missing one";
            continue;
        }
        ASSERT_TRUE(batch[i]) << paths[i];
        auto alone = canvas->loadTexture(paths[i], false);
        EXPECT_EQ(batch[i]->width(), alone->width());
        EXPECT_EQ(batch[i]->opaque(), alone->opaque());
    }
    for (const auto& p : paths) std::remove(p.c_str());
}

// A directory or a FIFO under a picture's name, or a file far larger than any
// picture, is skipped (the others load) and never blocks the loader: the
// loading runs in a child the alarm ends if it does.
TEST_F(PngReading, WhatIsNoPictureFileIsSkippedWithoutBlocking) {
    const std::string folder = tempPath("folder.png"), pipe = tempPath("pipe.png"), huge = tempPath("huge.png"),
                      good = tempPath("good.png");
    ASSERT_TRUE(std::filesystem::create_directories(folder));
    // Opening a FIFO for reading normally waits until someone opens it for writing, and nobody
    // does here.
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    std::vector<std::uint8_t> rgba(4 * 4 * 4, 200);
    ASSERT_TRUE(engine::writePngRgba(good, 4, 4, rgba.data()));
    // Begins as the same valid picture as the good one, so it is the size of 200 MiB set below
    // that must get it skipped.
    ASSERT_TRUE(engine::writePngRgba(huge, 4, 4, rgba.data()));
    std::filesystem::resize_file(huge, std::uintmax_t{200} << 20);  // sparse: takes no room
    // If the loader hangs, SIGALRM kills the child after ten seconds, which does not count as exit
    // code 0. _Exit ends the child at once, without running destructors or exit handlers.
    ASSERT_EXIT(
        {
            ::alarm(10);
            auto canvas = Canvas::headless(64, 64);
            const auto t = canvas->loadTextures({folder, pipe, huge, good});
            std::_Exit(!t[0] && !t[1] && !t[2] && t[3] && t[3]->width() == 4 ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
    std::filesystem::remove(folder);
    for (const auto& p : {pipe, huge, good}) std::remove(p.c_str());
}
