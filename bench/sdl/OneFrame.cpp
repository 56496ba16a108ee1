// The floor of a start: a minimal SDL program that presents one frame, the
// game's size, in software (as the headless game draws), and quits. Run as a
// whole process by bench/app's start benchmark; SDL_VIDEODRIVER=dummy
// unless the environment names a driver.
#include <SDL.h>

#include <cstdio>
#include <cstdlib>

int main() {
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        std::fprintf(stderr, "SDL: %s\n", SDL_GetError());
        return 1;
    }
    SDL_Window* window = SDL_CreateWindow("floor", 0, 0, 640, 1136, SDL_WINDOW_HIDDEN);
    SDL_Renderer* renderer = window ? SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE) : nullptr;
    const bool ok = renderer != nullptr && SDL_SetRenderDrawColor(renderer, 40, 90, 60, 255) == 0 &&
                    SDL_RenderClear(renderer) == 0;
    if (ok) SDL_RenderPresent(renderer);
    if (renderer) SDL_DestroyRenderer(renderer);
    if (window) SDL_DestroyWindow(window);
    SDL_Quit();
    return ok ? 0 : 1;
}
