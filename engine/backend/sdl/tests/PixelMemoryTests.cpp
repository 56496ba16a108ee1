// SDL's big blocks of a batch of textures on pages of their own: contents
// kept through every kind of resize, zeroed where asked, given back when
// freed; outside a batch SDL's allocator keeps them.
#include "engine/sdl/PixelMemory.h"
#include "engine/sdl/SdlSystem.h"

#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdint>
#include <vector>

using namespace engine::sdl;

namespace {

void fillPattern(void* p, std::size_t n) {
    auto* b = static_cast<std::uint8_t*>(p);
    for (std::size_t i = 0; i < n; ++i) b[i] = static_cast<std::uint8_t>(i * 31 + 7);
}

// How many of the first n bytes differ from the pattern.
std::size_t patternErrors(const void* p, std::size_t n) {
    const auto* b = static_cast<const std::uint8_t*>(p);
    std::size_t bad = 0;
    for (std::size_t i = 0; i < n; ++i) bad += b[i] != static_cast<std::uint8_t>(i * 31 + 7);
    return bad;
}

std::size_t nonZero(const void* p, std::size_t n) {
    const auto* b = static_cast<const std::uint8_t*>(p);
    std::size_t count = 0;
    for (std::size_t i = 0; i < n; ++i) count += b[i] != 0;
    return count;
}

} // namespace

TEST(PixelMemory, ABatchsBigBlocksGetPagesOfTheirOwnAndKeepTheirContents) {
    SdlSystem sdl(SdlSystem::Core);
    const std::size_t before = PixelMemory::blocks();
#if defined(__SANITIZE_ADDRESS__)
    const bool mapped = false;  // SDL keeps its own allocator under the sanitizer
#else
    const bool mapped = true;
#endif
    // Outside a batch SDL's allocator keeps every block: what SDL makes and
    // drops while it draws reuses freed memory.
    SDL_Surface* drawing = SDL_CreateRGBSurfaceWithFormat(0, 1136, 1280, 32, SDL_PIXELFORMAT_ARGB8888);
    ASSERT_NE(drawing, nullptr);
    EXPECT_EQ(PixelMemory::blocks(), before);
    SDL_FreeSurface(drawing);

    void* outlives = nullptr;
    {
        const PixelMemory batch;
        // A surface as big as the yard's background: zeroed, usable, given back.
        SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 1136, 1280, 32, SDL_PIXELFORMAT_ARGB8888);
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(PixelMemory::blocks(), before + (mapped ? 1 : 0));
        const std::size_t bytes = static_cast<std::size_t>(s->pitch) * static_cast<std::size_t>(s->h);
        EXPECT_EQ(nonZero(s->pixels, bytes), 0u);
        fillPattern(s->pixels, bytes);
        EXPECT_EQ(patternErrors(s->pixels, bytes), 0u);
        SDL_FreeSurface(s);
        EXPECT_EQ(PixelMemory::blocks(), before);

        // Resizes: big to bigger, to small (back to SDL's allocator), and a
        // small one grown big; the common part is kept each time.
        struct Step { std::size_t to; bool big; };
        const std::size_t first = 300 * 1024;
        void* p = SDL_malloc(first);
        ASSERT_NE(p, nullptr);
        fillPattern(p, first);
        std::size_t kept = first;
        for (const Step step : {Step{3 * 1024 * 1024, true}, Step{100, false}, Step{5 * 1024 * 1024, false}}) {
            SCOPED_TRACE(step.to);
            p = SDL_realloc(p, step.to);
            ASSERT_NE(p, nullptr);
            kept = std::min(kept, step.to);
            EXPECT_EQ(patternErrors(p, kept), 0u);
            EXPECT_EQ(PixelMemory::blocks(), before + (mapped && step.big ? 1 : 0));
        }
        SDL_free(p);
        EXPECT_EQ(PixelMemory::blocks(), before);

        void* zeroed = SDL_calloc(1024, 1024);
        ASSERT_NE(zeroed, nullptr);
        EXPECT_EQ(nonZero(zeroed, 1024 * 1024), 0u);
        SDL_free(zeroed);
        // (The sanitizer's own calloc aborts on it instead.)
        if (mapped) {
            EXPECT_EQ(SDL_calloc(SIZE_MAX / 2, 4), nullptr) << "an overflowing size is refused";
        }
        outlives = SDL_malloc(first);
        ASSERT_NE(outlives, nullptr);
    }
    // A texture outlives its batch: its block is still given back.
    EXPECT_EQ(PixelMemory::blocks(), before + (mapped ? 1 : 0));
    SDL_free(outlives);
    EXPECT_EQ(PixelMemory::blocks(), before);
}
