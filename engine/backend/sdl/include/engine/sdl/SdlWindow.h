#pragma once
// The desktop window and its input, turned into the engine's terms.
//
// Input rules:
// - The mouse is a single touch (id 0): press = began, motion with the left
//   button held = moved, release = ended, also when the release happens
//   outside the window (the mouse is captured while the button is down).
// - Real touches come as touches (ids from 1 up); SDL's synthetic events
//   (mouse from touch, touch from mouse) are switched off and filtered, so
//   no touch is ever reported twice.
// - Escape and the AC Back key are the back key (KeyCode::Back, 6);
//   Backspace and Return are passed on for the edit box; M (without Ctrl,
//   Alt or the system key) as KeyCode::M, for the game to decide.
// - F11 switches between the window and the full screen (the window
//   handles it itself; the picture stays letterboxed).
// - Text input and IME composition are passed on for the edit box.
// - Minimised or hidden = background; restored or shown = foreground.
//   Closing the window (or the app's quit request) = quit.
// Positions are in design points (origin bottom left, y up) through the
// window's show-all placement; they may lie outside the design area.
#include "engine/Event.h"
#include "engine/sdl/Canvas.h"

#include <SDL.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace engine::sdl {

class SdlSystem;

struct InputEvent {
    enum class Type {
        TouchBegan,
        TouchMoved,
        TouchEnded,
        TouchCancelled,
        Key,          // key pressed or released: keyCode, pressed
        TextInput,    // committed text
        TextEditing,  // IME composition: text, cursor, selection length
        Background,
        Foreground,
        Resized,
        ToggleFullscreen,  // F11 pressed
        Quit
    };
    Type type = Type::Quit;
    int touchId = 0;
    float x = 0, y = 0;
    KeyCode keyCode = KeyCode::None;
    bool pressed = false;
    std::string text;
    int cursor = 0, selection = 0;
};

// Turns SDL events into input events. Separate from the window so that it
// can be driven with made-up events.
class InputTranslator {
public:
    // windowW/H: window size in SDL's window coordinates; the viewport is
    // in output pixels (they differ on high-DPI displays).
    void setGeometry(int windowW, int windowH, const Viewport& vp, float designH);
    std::vector<InputEvent> translate(const SDL_Event& e);
    bool inBackground() const { return background_; }
    bool mouseDown() const { return mouseDown_; }

private:
    void toDesign(float wx, float wy, float& x, float& y) const;
    int windowW_ = 1, windowH_ = 1;
    Viewport vp_;
    float designH_ = 568;
    bool mouseDown_ = false;
    bool background_ = false;
    std::map<SDL_FingerID, int> fingers_;
    int nextFinger_ = 1;
};

class SdlWindow {
public:
    struct Options {
        std::string title = "Quillbrook";
        int width = 640, height = 1136; // pixels at content scale 2
        float designW = 320, designH = 568, contentScale = 2;
        bool vsync = true;
        // Shrinks the window (aspect kept) when it would not fit on the
        // display, so no part of the screen lies beyond its edge.
        bool fitToDisplay = true;
        // Where the window's top-left corner goes (screen coordinates), e.g.
        // where it was last time. Centred when not given, or when the window
        // would not lie wholly within a display's usable area there.
        bool positioned = false;
        int x = 0, y = 0;
    };

    // The window's size in pixels and its position as a window (not in full
    // screen, not maximised): what to open it with next time.
    struct Placement {
        int width = 0, height = 0;
        int x = 0, y = 0;
    };

    // The largest size of the same aspect as w × h that fits into the
    // usable area (w × h itself when it fits).
    static void fitSize(int& w, int& h, int usableW, int usableH);

    // Null when no display is available.
    static std::unique_ptr<SdlWindow> open(const Options& options);
    static std::unique_ptr<SdlWindow> open() { return open(Options{}); }
    ~SdlWindow();

    SDL_Window* sdl() const { return window_; }
    Canvas& canvas() { return *renderer_; }
    // The canvas, to share with the engine's renderer (it keeps the window).
    const std::shared_ptr<Canvas>& sharedCanvas() const { return renderer_; }
    // Pending events, translated. Keeps the placement current on resize.
    std::vector<InputEvent> pollEvents();
    bool inBackground() const { return input_.inBackground(); }

    // Full screen (the desktop's resolution) or back to the window's
    // earlier size and position.
    void toggleFullscreen();
    bool isFullscreen() const;
    // The last size and position the window had as a window.
    Placement placement() const { return windowed_; }

    // Text input for the edit box; rect in design points (for the IME
    // candidate window).
    void startTextInput(const RectF& designRect);
    void stopTextInput();

private:
    SdlWindow() = default;
    void updateGeometry();
    // Notes the current size and position while the window is a window.
    void notePlacement();
    std::unique_ptr<SdlSystem> system_;
    SDL_Window* window_ = nullptr;
    std::shared_ptr<Canvas> renderer_;
    InputTranslator input_;
    Options options_;
    Placement windowed_;
};

} // namespace engine::sdl
