#pragma once
// The part of a window frame that must be drawn again: a few disjoint
// rectangles of output pixels. A rectangle added over others is united with
// them (their bounding box), so that no pixel lies in two of them and a
// picture drawn once per rectangle blends once. Past a few rectangles they
// become one. Everything is cut to the bounds (the output).
#include <SDL.h>

#include <cstdint>
#include <vector>

namespace engine::sdl {

class ChangedRegion {
public:
    explicit ChangedRegion(const SDL_Rect& bounds) : bounds_(bounds) {}
    void add(const SDL_Rect& r);
    bool empty() const { return rects_.empty(); }
    bool intersects(const SDL_Rect& r) const;
    // What of r lies within the bounds lies wholly inside one rectangle.
    bool contains(const SDL_Rect& r) const;
    const std::vector<SDL_Rect>& rects() const { return rects_; }
    std::int64_t area() const;

private:
    SDL_Rect bounds_;
    std::vector<SDL_Rect> rects_;
};

} // namespace engine::sdl
