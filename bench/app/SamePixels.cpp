// Whether pictures hold the same pixels, whatever their encoding (captures
// of two builds may be compressed differently):
//   bench_same_pixels A.png B.png [A2.png B2.png ...]
// prints "same" or "DIFFER" for each pair (and why); exit status 1 when any
// pair differs or cannot be read. Decoded with SDL_image, compared as RGBA.
#include <SDL.h>
#include <SDL_image.h>

#include <cstdio>
#include <cstring>
#include <string>

namespace {

SDL_Surface* rgba(const char* path) {
    SDL_Surface* s = IMG_Load(path);
    if (s == nullptr) return nullptr;
    SDL_Surface* c = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(s);
    return c;
}

// "" when the same, else what differs.
std::string compare(const char* a, const char* b) {
    SDL_Surface* x = rgba(a);
    SDL_Surface* y = rgba(b);
    std::string why;
    if (x == nullptr || y == nullptr) {
        why = std::string("unreadable: ") + (x ? b : a);
    } else if (x->w != y->w || x->h != y->h) {
        why = "sizes differ";
    } else {
        long differing = 0;
        for (int row = 0; row < x->h; ++row) {
            const auto* p = static_cast<const Uint8*>(x->pixels) + row * x->pitch;
            const auto* q = static_cast<const Uint8*>(y->pixels) + row * y->pitch;
            for (int i = 0; i < x->w; ++i) differing += std::memcmp(p + 4 * i, q + 4 * i, 4) != 0;
        }
        if (differing > 0) why = std::to_string(differing) + " pixels differ";
    }
    if (x) SDL_FreeSurface(x);
    if (y) SDL_FreeSurface(y);
    return why;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 3 || argc % 2 == 0) {
        std::fprintf(stderr, "usage: %s A.png B.png [A2.png B2.png ...]\n", argv[0]);
        return 2;
    }
    int status = 0;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string why = compare(argv[i], argv[i + 1]);
        if (why.empty()) {
            std::printf("same   %s\n", argv[i]);
        } else {
            std::printf("DIFFER %s (%s)\n", argv[i], why.c_str());
            status = 1;
        }
    }
    return status;
}
