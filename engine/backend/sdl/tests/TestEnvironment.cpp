// Every test process runs without a display or a sound card: SDL's dummy
// video and audio drivers unless the caller chose others.
#include <cstdlib>

namespace {
const bool kDummyDrivers = [] {
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    return true;
}();
} // namespace

// SDL itself loses a few small allocations (its error text of threads it did
// not start, parts of the dummy video driver): a few hundred bytes per
// process, none of them ours. Read by LeakSanitizer in the sanitized build.
extern "C" const char* __lsan_default_suppressions() { return "leak:libSDL2-2.0.so\n"; }
