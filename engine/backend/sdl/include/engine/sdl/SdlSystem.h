#pragma once
// Reference-counted start and stop of the SDL libraries the backend uses.
// Several owners (renderer, fonts, audio, tests) may hold a SdlSystem at once;
// each library is started on the first request and stopped with the last
// holder. All calls belong to the main thread.
#include <cstdint>

namespace engine::sdl {

class SdlSystem {
public:
    enum Part : std::uint32_t {
        Core = 0,        // SDL itself (timers, events, surfaces)
        Video = 1u << 0, // windows and the display (not needed for software drawing)
        Audio = 1u << 1, // audio subsystem (the mixer opens the device itself)
        Text = 1u << 2,  // SDL_ttf
        Images = 1u << 3 // SDL_image (PNG)
    };

    // Starts the requested parts; ok() tells whether every one came up.
    explicit SdlSystem(std::uint32_t parts);
    ~SdlSystem();
    SdlSystem(const SdlSystem&) = delete;
    SdlSystem& operator=(const SdlSystem&) = delete;

    bool ok() const { return ok_; }

private:
    std::uint32_t held_ = 0; // parts this holder took a reference on
    bool core_ = false;
    bool ok_ = true;
};

} // namespace engine::sdl
