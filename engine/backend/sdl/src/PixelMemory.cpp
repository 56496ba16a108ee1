#include "engine/sdl/PixelMemory.h"

#include <SDL.h>

#include <sys/mman.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <unordered_map>

#if defined(__SANITIZE_ADDRESS__)
#define QB_PIXEL_MEMORY 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QB_PIXEL_MEMORY 0
#endif
#endif
#ifndef QB_PIXEL_MEMORY
#define QB_PIXEL_MEMORY 1
#endif

namespace engine::sdl {
namespace {

constexpr std::size_t kBigBlock = 256 * 1024;
constexpr std::size_t kHugePage = 2 * 1024 * 1024;

// PixelMemory objects alive on this thread.
thread_local int scopes = 0;

SDL_malloc_func sdlMalloc = nullptr;
SDL_calloc_func sdlCalloc = nullptr;
SDL_realloc_func sdlRealloc = nullptr;
SDL_free_func sdlFree = nullptr;

// The blocks mapped here, with their sizes. Never destroyed: SDL may free a
// block after static destructors ran.
struct Blocks {
    std::mutex mutex;
    std::unordered_map<void*, std::size_t> sizes;
};
Blocks& registry() {
    static Blocks* b = new Blocks();
    return *b;
}

// A block on pages of its own; huge pages need it aligned to their size.
void* mapBlock(std::size_t size) {
    const bool huge = size >= kHugePage;
    const std::size_t span = huge ? size + kHugePage : size;
    void* p = ::mmap(nullptr, span, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED) return nullptr;
    auto* start = static_cast<std::uint8_t*>(p);
    if (huge) {
        auto* aligned = reinterpret_cast<std::uint8_t*>(
            (reinterpret_cast<std::uintptr_t>(start) + kHugePage - 1) & ~(std::uintptr_t(kHugePage) - 1));
        if (aligned > start) ::munmap(start, static_cast<std::size_t>(aligned - start));
        const std::size_t tail = static_cast<std::size_t>(start + span - (aligned + size));
        if (tail > 0) ::munmap(aligned + size, tail);
        start = aligned;
        ::madvise(start, size, MADV_HUGEPAGE);
    }
#ifdef MADV_POPULATE_WRITE
    // All pages in one call rather than a fault for each (older kernels
    // refuse it: then they come one by one, as before).
    ::madvise(start, size, MADV_POPULATE_WRITE);
#endif
    Blocks& b = registry();
    std::lock_guard<std::mutex> lock(b.mutex);
    b.sizes.emplace(start, size);
    return start;
}

// The size of a block mapped here (and forgets it when `take`); 0 for one
// of SDL's own.
std::size_t mappedSize(void* p, bool take) {
    Blocks& b = registry();
    std::lock_guard<std::mutex> lock(b.mutex);
    auto it = b.sizes.find(p);
    if (it == b.sizes.end()) return 0;
    const std::size_t size = it->second;
    if (take) b.sizes.erase(it);
    return size;
}

void* SDLCALL allocate(size_t size) {
    if (size < kBigBlock || scopes == 0) return sdlMalloc(size);
    void* p = mapBlock(size);
    return p != nullptr ? p : sdlMalloc(size);
}

void* SDLCALL allocateZeroed(size_t count, size_t each) {
    if (each != 0 && count > SIZE_MAX / each) return nullptr;
    if (count * each < kBigBlock || scopes == 0) return sdlCalloc(count, each);
    void* p = mapBlock(count * each);  // fresh pages are zero
    return p != nullptr ? p : sdlCalloc(count, each);
}

void SDLCALL release(void* p) {
    if (p == nullptr) return;
    if (const std::size_t size = mappedSize(p, true)) ::munmap(p, size);
    else sdlFree(p);
}

void* SDLCALL reallocate(void* p, size_t size) {
    const std::size_t old = p != nullptr ? mappedSize(p, false) : 0;
    if (old == 0) return p == nullptr ? allocate(size) : sdlRealloc(p, size);  // SDL's own block stays SDL's
    void* moved = allocate(size);
    if (moved == nullptr) return nullptr;
    std::memcpy(moved, p, std::min(old, size));
    release(p);
    return moved;
}

} // namespace

PixelMemory::PixelMemory() { ++scopes; }

PixelMemory::~PixelMemory() { --scopes; }

void PixelMemory::install() {
#if QB_PIXEL_MEMORY
    static const bool installed = [] {
        SDL_GetMemoryFunctions(&sdlMalloc, &sdlCalloc, &sdlRealloc, &sdlFree);
        return SDL_SetMemoryFunctions(allocate, allocateZeroed, reallocate, release) == 0;
    }();
    (void)installed;
#endif
}

std::size_t PixelMemory::blocks() {
    Blocks& b = registry();
    std::lock_guard<std::mutex> lock(b.mutex);
    return b.sizes.size();
}

} // namespace engine::sdl
