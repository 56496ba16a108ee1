#pragma once
// Where SDL keeps the pixels of pictures.
//
// SDL clears every surface it makes (each texture of the software renderer
// is one), so the pages of a picture are first touched one by one by that
// clearing: for the 17 MB of the first yard frame, thousands of page faults,
// the largest cost of the start on a virtual machine. Installed, SDL's big
// blocks (256 KiB and more) are mapped on pages of their own, brought in by
// one call (huge pages where the system allows them) and given back to the
// system as soon as they are freed; smaller blocks stay with SDL's allocator.
//
// Installed by the first SdlSystem (before SDL starts); blocks SDL took
// before are freed where they came from. Under AddressSanitizer nothing is
// installed, so that its checks still see every block.
#include <cstddef>

namespace engine::sdl {

void installPixelMemory();

// Blocks held in pages of their own now (for tests).
std::size_t pixelMemoryBlocks();

} // namespace engine::sdl
