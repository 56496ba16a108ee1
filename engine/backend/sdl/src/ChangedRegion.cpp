/*
 * Keeps a changed area as a short list of rectangles clipped to bounds_. Adding merges overlapping
 * entries into their bounding box, so the list stays disjoint but may cover spots never added. The
 * queries scan that list.
 */
#include "engine/sdl/ChangedRegion.h"

namespace engine::sdl {

namespace {

constexpr std::size_t kMostRects = 16;

} // namespace

void ChangedRegion::add(const SDL_Rect& r) {
    SDL_Rect grown;
    if (!SDL_IntersectRect(&r, &bounds_, &grown)) return;
    // A merge enlarges grown, which may then overlap entries already passed, so the scan restarts
    // until none is hit.
    for (bool merged = true; merged;) {
        merged = false;
        for (auto it = rects_.begin(); it != rects_.end(); ++it)
            if (SDL_HasIntersection(&grown, &*it)) {
                SDL_UnionRect(&grown, &*it, &grown);
                rects_.erase(it);
                merged = true;
                break;
            }
    }
    rects_.push_back(grown);
    // A 17th disjoint entry collapses the list into one bounding box.
    if (rects_.size() > kMostRects) {
        SDL_Rect all = rects_.front();
        for (const SDL_Rect& e : rects_) SDL_UnionRect(&all, &e, &all);
        rects_.assign(1, all);
    }
}

bool ChangedRegion::intersects(const SDL_Rect& r) const {
    for (const SDL_Rect& e : rects_)
        if (SDL_HasIntersection(&r, &e)) return true;
    return false;
}

bool ChangedRegion::contains(const SDL_Rect& whole) const {
    SDL_Rect r;
    if (!SDL_IntersectRect(&whole, &bounds_, &r)) return true; // nothing of it is left to hold
    // A single entry must hold all of r; two abutting entries that jointly cover it still give
    // false.
    for (const SDL_Rect& e : rects_)
        if (r.x >= e.x && r.y >= e.y && r.x + r.w <= e.x + e.w && r.y + r.h <= e.y + e.h) return true;
    return false;
}

std::int64_t ChangedRegion::area() const {
    std::int64_t a = 0;
    // Disjoint entries mean no overlap is counted twice.
    for (const SDL_Rect& e : rects_) a += static_cast<std::int64_t>(e.w) * e.h;
    return a;
}

} // namespace engine::sdl
