#pragma once
// Where the pixels of a batch of new textures live.
//
// SDL clears every surface it makes (each texture of the software renderer
// is one), so the pages of a new picture were first touched one by one by
// that clearing: for the 17 MB of the first yard frame, thousands of page
// faults, the largest cost of the start on a virtual machine. While a
// PixelMemory is alive on a thread, SDL's big blocks (256 KiB and more) made
// on that thread are mapped on pages of their own, brought in by one call
// (huge pages where the system allows them), and given back to the system
// when freed. The canvas holds one while it makes a batch of textures, and
// on each thread that decodes them (the inflated rows, as big as the
// picture, are taken from SDL's allocator for that). Everything else stays with SDL's allocator, which reuses
// freed memory: surfaces SDL makes and drops while it draws must not pay for
// fresh pages each frame.
//
// The allocator is installed by the first SdlSystem (before SDL starts;
// blocks SDL took before are freed where they came from). Under
// AddressSanitizer nothing is installed, so that its checks still see every
// block.
#include <cstddef>

namespace engine::sdl {

class PixelMemory {
public:
    PixelMemory();
    ~PixelMemory();
    PixelMemory(const PixelMemory&) = delete;
    PixelMemory& operator=(const PixelMemory&) = delete;

    // Puts SDL's allocator in place (once; the first SdlSystem does it).
    static void install();
    // Blocks held on pages of their own now (for tests).
    static std::size_t blocks();
};

} // namespace engine::sdl
