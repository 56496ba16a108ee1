#pragma once
// The game window's size and place between runs: "window.txt" in the data
// directory, written when the window closes. A missing or broken file is
// no memory at all (the window opens at its default size).
//
//   size 640 1136       window size in pixels
//   position 320 32     top-left corner on the screen (optional)
#include <optional>
#include <string>

class WindowMemory {
public:
    struct Geometry {
        int width = 0, height = 0;
        bool positioned = false;
        int x = 0, y = 0;
    };
    static constexpr const char* kFileName = "window.txt";

    // nullopt unless the text names a sensible size.
    static std::optional<Geometry> parse(const std::string& text);
    static std::string format(const Geometry& g);

    static std::optional<Geometry> load();
    // Atomic replace; false when it could not be written.
    static bool save(const Geometry& g);
};
