#pragma once
// Small pictures made in the tests, and pixel reading.
#include <SDL.h>

#include <cstdint>

namespace testpics {

struct Px {
    int r, g, b, a;
};

inline Px pixel(SDL_Surface* s, int x, int y) {
    SDL_Surface* c = s->format->format == SDL_PIXELFORMAT_RGBA32 ? s : SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_RGBA32, 0);
    const auto* p = static_cast<const Uint8*>(c->pixels) + y * c->pitch + x * 4;
    Px out{p[0], p[1], p[2], p[3]};
    if (c != s) SDL_FreeSurface(c);
    return out;
}

inline void fill(SDL_Surface* s, int x, int y, int w, int h, Uint8 r, Uint8 g, Uint8 b, Uint8 a = 255) {
    SDL_Rect rc{x, y, w, h};
    SDL_FillRect(s, &rc, SDL_MapRGBA(s->format, r, g, b, a));
}

inline SDL_Surface* blank(int w, int h) {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
    SDL_FillRect(s, nullptr, 0);
    return s;
}

// 2n × 2n: red top-left, green top-right, blue bottom-left, white bottom-right.
inline SDL_Surface* quadrants(int n) {
    SDL_Surface* s = blank(2 * n, 2 * n);
    fill(s, 0, 0, n, n, 255, 0, 0);
    fill(s, n, 0, n, n, 0, 255, 0);
    fill(s, 0, n, n, n, 0, 0, 255);
    fill(s, n, n, n, n, 255, 255, 255);
    return s;
}

// The same picture turned 90° clockwise (as an atlas stores a rotated frame).
inline SDL_Surface* turnedClockwise(SDL_Surface* src) {
    SDL_Surface* out = blank(src->h, src->w);
    for (int y = 0; y < src->h; ++y)
        for (int x = 0; x < src->w; ++x) {
            const Px p = pixel(src, x, y);
            // (x, y) → (h - 1 - y, x)
            fill(out, src->h - 1 - y, x, 1, 1, p.r, p.g, p.b, p.a);
        }
    return out;
}

} // namespace testpics
