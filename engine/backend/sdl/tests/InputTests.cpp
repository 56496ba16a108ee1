// Window input turned into touches, keys, text and lifecycle events.
#include "engine/sdl/SdlWindow.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace engine::sdl;
using Type = InputEvent::Type;
using engine::KeyCode;

namespace {

// Checks how SDL events become the engine's input events, first in InputTranslator alone and then
// through a real SdlWindow. Small builders make the SDL events; the Input fixture feeds them to
// one translator, which remembers geometry, the pressed mouse button, live fingers and background
// state, so the order of events within a test matters. The Window tests push events into SDL's own
// queue and read them back with pollEvents(), which also carries out the full-screen switch. They
// skip themselves when no window can be opened.
SDL_Event mouseButton(Uint32 type, int x, int y, Uint32 which = 0, Uint8 button = SDL_BUTTON_LEFT) {
    SDL_Event e{};
    e.type = type;
    e.button.which = which;
    e.button.button = button;
    e.button.x = x;
    e.button.y = y;
    return e;
}
SDL_Event mouseMove(int x, int y, Uint32 which = 0) {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.which = which;
    e.motion.x = x;
    e.motion.y = y;
    return e;
}
// Unlike mouse positions, finger positions are fractions of the window, from 0 to 1. The default
// touch device is an ordinary one, not the id SDL gives to touches made from the mouse.
SDL_Event finger(Uint32 type, SDL_FingerID id, float x, float y, SDL_TouchID touch = 1) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.touchId = touch;
    e.tfinger.fingerId = id;
    e.tfinger.x = x;
    e.tfinger.y = y;
    return e;
}
SDL_Event window(SDL_WindowEventID w) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = static_cast<Uint8>(w);
    return e;
}
// A non-zero repeat marks a key-down that SDL sends again while the key is held.
SDL_Event key(Uint32 type, SDL_Keycode sym, Uint8 repeat = 0) {
    SDL_Event e{};
    e.type = type;
    e.key.keysym.sym = sym;
    e.key.repeat = repeat;
    return e;
}

class Input : public ::testing::Test {
protected:
    // A 640 × 1136 window with a 1:1 drawable unless a test says otherwise.
    void SetUp() override { in.setGeometry(640, 1136, Viewport::showAll(640, 1136, 320, 568), 568); }
    // One SDL event may give no input event, one or several; they are collected in order, and the
    // translator's state carries over from one call to the next.
    std::vector<InputEvent> feed(std::initializer_list<SDL_Event> events) {
        std::vector<InputEvent> all;
        for (const SDL_Event& e : events)
            for (auto& ev : in.translate(e)) all.push_back(ev);
        return all;
    }
    // Comparing the whole list of types catches surplus events as well as missing ones.
    static std::vector<Type> types(const std::vector<InputEvent>& v) {
        std::vector<Type> t;
        for (const auto& e : v) t.push_back(e.type);
        return t;
    }
    InputTranslator in;
};

} // namespace

TEST_F(Input, WindowPositionsBecomeDesignPoints) {
    struct Case { const char* name; int ww, wh, ow, oh; int mx, my; float x, y; };
    // Design points have their origin at the bottom left, so y is flipped. With the bars, the 320
    // point wide design is drawn at scale 2 and takes 640 of 1280 pixels, leaving 320 on each
    // side: mouse x 320 becomes 0, and y 568 becomes 568 - 284 = 284. On the high-DPI row, x 160
    // is pixel 320 of the drawable, which is again 160 points. Outside positions are not clamped:
    // y 1200 becomes 568 - 600 = -32.
    for (const Case& c : {
             Case{"corner top-left", 640, 1136, 640, 1136, 0, 0, 0, 568},
             Case{"corner bottom-right", 640, 1136, 640, 1136, 640, 1136, 320, 0},
             Case{"bars left and right", 1280, 1136, 1280, 1136, 320, 568, 0, 284},
             Case{"high-DPI drawable", 320, 568, 640, 1136, 160, 284, 160, 284},
             Case{"outside the window", 640, 1136, 640, 1136, -40, 1200, -20, -32},
         }) {
        SCOPED_TRACE(c.name);
        in.setGeometry(c.ww, c.wh, Viewport::showAll(c.ow, c.oh, 320, 568), 568);
        // The release ends the touch, so the next case does not begin with the button still down.
        auto ev = feed({mouseButton(SDL_MOUSEBUTTONDOWN, c.mx, c.my), mouseButton(SDL_MOUSEBUTTONUP, c.mx, c.my)});
        ASSERT_EQ(ev.size(), 2u);
        EXPECT_NEAR(ev[0].x, c.x, 1e-3);
        EXPECT_NEAR(ev[0].y, c.y, 1e-3);
    }
}

TEST_F(Input, TheMouseIsOneTouchEndingEvenOutsideTheWindow) {
    auto ev = feed({mouseMove(10, 10), // no button: no touch
                    mouseButton(SDL_MOUSEBUTTONDOWN, 100, 100), mouseMove(120, 100),
                    mouseButton(SDL_MOUSEBUTTONDOWN, 120, 100, 0, SDL_BUTTON_RIGHT), // other buttons ignored
                    mouseButton(SDL_MOUSEBUTTONUP, 900, -50), // released outside
                    mouseMove(130, 100)});
    EXPECT_EQ(types(ev), (std::vector<Type>{Type::TouchBegan, Type::TouchMoved, Type::TouchEnded}));
    for (const auto& e : ev) EXPECT_EQ(e.touchId, 0);
    // The release at 900 pixels comes out as 450 points, beyond the 320 point design width, so a
    // drag keeps its true end position.
    EXPECT_NEAR(ev[2].x, 450, 1e-3);
    EXPECT_FALSE(in.mouseDown());
}

TEST_F(Input, APressWhoseReleaseWasLostIsCancelled) {
    auto ev = feed({mouseButton(SDL_MOUSEBUTTONDOWN, 10, 10), window(SDL_WINDOWEVENT_FOCUS_LOST),
                    mouseButton(SDL_MOUSEBUTTONUP, 10, 10), // after the cancel: nothing
                    mouseButton(SDL_MOUSEBUTTONDOWN, 20, 20),
                    mouseButton(SDL_MOUSEBUTTONDOWN, 30, 30), // the release in between never came
                    mouseButton(SDL_MOUSEBUTTONUP, 30, 30)});
    // Losing focus cancels the first touch, which makes its later release silent. The press at 30
    // then yields two events, a cancel for the touch still open and a new begin, so each begin is
    // matched by one end or cancel.
    EXPECT_EQ(types(ev), (std::vector<Type>{Type::TouchBegan, Type::TouchCancelled, Type::TouchBegan,
                                            Type::TouchCancelled, Type::TouchBegan, Type::TouchEnded}));
}

// SDL can mirror a finger as mouse events and the mouse as a finger, marking the copies with
// special ids. Letting them through would count one contact twice.
TEST_F(Input, RealTouchesCountOnceAndSyntheticEventsAreDropped) {
    auto ev = feed({finger(SDL_FINGERDOWN, 7, 0.5f, 0.5f),
                    mouseButton(SDL_MOUSEBUTTONDOWN, 320, 568, SDL_TOUCH_MOUSEID), // mouse made from the finger
                    mouseMove(330, 568, SDL_TOUCH_MOUSEID),
                    finger(SDL_FINGERMOTION, 7, 0.25f, 0.5f),
                    finger(SDL_FINGERDOWN, 3, 0.1f, 0.1f, SDL_MOUSE_TOUCHID), // touch made from the mouse
                    finger(SDL_FINGERUP, 7, 0.25f, 0.5f),
                    finger(SDL_FINGERMOTION, 7, 0.3f, 0.5f)}); // already ended
    EXPECT_EQ(types(ev), (std::vector<Type>{Type::TouchBegan, Type::TouchMoved, Type::TouchEnded}));
    // Id 0 is the mouse's touch, so fingers start at 1 and the two cannot be confused.
    EXPECT_GE(ev[0].touchId, 1);
    EXPECT_EQ(ev[2].touchId, ev[0].touchId);
    // Half of 640 pixels is 320, or 160 design points; the move to a quarter gives 80.
    EXPECT_NEAR(ev[0].x, 160, 1e-3);
    EXPECT_NEAR(ev[1].x, 80, 1e-3);
}

TEST_F(Input, BackKeyEditingKeysAndText) {
    SDL_Event text{};
    text.type = SDL_TEXTINPUT;
    std::strcpy(text.text.text, "猫");
    SDL_Event edit{};
    edit.type = SDL_TEXTEDITING;
    std::strcpy(edit.edit.text, "mao");
    edit.edit.start = 3;
    // Nine SDL events give seven: the repeated Escape is dropped, and so is the A key, because
    // typed characters arrive as text input instead. Escape gives both a press and a release.
    auto ev = feed({key(SDL_KEYDOWN, SDLK_ESCAPE), key(SDL_KEYDOWN, SDLK_ESCAPE, 1), key(SDL_KEYUP, SDLK_ESCAPE),
                    key(SDL_KEYDOWN, SDLK_AC_BACK), key(SDL_KEYDOWN, SDLK_a), key(SDL_KEYDOWN, SDLK_BACKSPACE),
                    key(SDL_KEYDOWN, SDLK_RETURN), edit, text});
    ASSERT_EQ(types(ev), (std::vector<Type>{Type::Key, Type::Key, Type::Key, Type::Key, Type::Key, Type::TextEditing,
                                            Type::TextInput}));
    // The number is compared rather than an enumerator, so renumbering KeyCode would fail here.
    EXPECT_EQ(static_cast<int>(ev[0].keyCode), 6);
    EXPECT_TRUE(ev[0].pressed);
    EXPECT_FALSE(ev[1].pressed);
    EXPECT_EQ(ev[2].keyCode, KeyCode::Back);
    EXPECT_EQ(ev[3].keyCode, KeyCode::Backspace);
    EXPECT_EQ(ev[4].keyCode, KeyCode::Enter);
    EXPECT_EQ(ev[5].text, "mao");
    EXPECT_EQ(ev[5].cursor, 3);
    EXPECT_EQ(ev[6].text, "猫");
}

TEST_F(Input, MIsAKeyForTheGameAndF11SwitchesTheScreen) {
    SDL_Event ctrlM = key(SDL_KEYDOWN, SDLK_m);
    ctrlM.key.keysym.mod = KMOD_LCTRL;
    SDL_Event shiftM = key(SDL_KEYDOWN, SDLK_m);
    shiftM.key.keysym.mod = KMOD_LSHIFT;
    // Of the M keys, the repeat and Ctrl+M are dropped. F11 acts on the first key-down alone;
    // reacting to repeats would switch the screen back and forth while it is held.
    auto ev = feed({key(SDL_KEYDOWN, SDLK_m), key(SDL_KEYDOWN, SDLK_m, 1), key(SDL_KEYUP, SDLK_m), ctrlM, shiftM,
                    key(SDL_KEYDOWN, SDLK_F11), key(SDL_KEYDOWN, SDLK_F11, 1), key(SDL_KEYUP, SDLK_F11)});
    ASSERT_EQ(types(ev), (std::vector<Type>{Type::Key, Type::Key, Type::Key, Type::ToggleFullscreen}));
    EXPECT_EQ(ev[0].keyCode, KeyCode::M);
    EXPECT_TRUE(ev[0].pressed);
    EXPECT_FALSE(ev[1].pressed);
    EXPECT_EQ(ev[2].keyCode, KeyCode::M) << "Shift+M is still M";
}

TEST_F(Input, MinimiseIsBackgroundRestoreIsForegroundCloseIsQuit) {
    auto ev = feed({mouseButton(SDL_MOUSEBUTTONDOWN, 10, 10), window(SDL_WINDOWEVENT_MINIMIZED),
                    window(SDL_WINDOWEVENT_HIDDEN), // already in the background
                    mouseButton(SDL_MOUSEBUTTONUP, 10, 10), // its touch was cancelled
                    window(SDL_WINDOWEVENT_RESTORED), window(SDL_WINDOWEVENT_SHOWN),
                    window(SDL_WINDOWEVENT_HIDDEN), window(SDL_WINDOWEVENT_SHOWN), window(SDL_WINDOWEVENT_CLOSE)});
    // The cancel comes before Background, so no touch is left open while the window is away.
    // Minimised and hidden count as one state, as do restored and shown: a second event of the
    // same kind adds nothing.
    EXPECT_EQ(types(ev), (std::vector<Type>{Type::TouchBegan, Type::TouchCancelled, Type::Background,
                                            Type::Foreground, Type::Background, Type::Foreground, Type::Quit}));
    EXPECT_FALSE(in.inBackground());
}

TEST(Window, ShrinksToFitTheDisplayKeepingItsShape) {
    struct Case { int w, h, uw, uh, ew, eh; };
    // A window that fits is not enlarged. At 1040 usable rows the width becomes 640 × 1040 / 1136
    // = 585.9, cut to 585; at 500 columns the height becomes 887.5, cut to 887. Usable bounds of 0
    // × 0 leave the size alone.
    for (const Case& c : {Case{640, 1136, 1920, 1200, 640, 1136}, Case{640, 1136, 1920, 1040, 585, 1040},
                          Case{640, 1136, 500, 2000, 500, 887}, Case{640, 1136, 0, 0, 640, 1136}}) {
        int w = c.w, h = c.h;
        SdlWindow::fitSize(w, h, c.uw, c.uh);
        EXPECT_EQ(w, c.ew);
        EXPECT_EQ(h, c.eh);
    }
}

TEST(Window, OpensTitledResizableAtTheDesignSizeTimesTwo) {
    SdlWindow::Options o;
    o.fitToDisplay = false; // the dummy display is smaller than the window
    auto w = SdlWindow::open(o);
    // A machine without a usable video driver skips the test instead of failing it.
    if (!w) GTEST_SKIP() << "no video driver";
    EXPECT_STREQ(SDL_GetWindowTitle(w->sdl()), "Quillbrook");
    int ww = 0, wh = 0;
    SDL_GetWindowSize(w->sdl(), &ww, &wh);
    EXPECT_EQ(ww, 640);
    EXPECT_EQ(wh, 1136);
    EXPECT_NE(SDL_GetWindowFlags(w->sdl()) & SDL_WINDOW_RESIZABLE, 0u);
    const Viewport vp = w->canvas().viewport();
    // 640 pixels over the 320 point design width.
    EXPECT_FLOAT_EQ(vp.scale, 2.0f);
    // Quitting through SDL's queue comes out as a quit event.
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);
    bool sawQuit = false;
    // Opening the window may have queued events of its own, so the quit is looked for among all of
    // them.
    for (const auto& e : w->pollEvents()) sawQuit = sawQuit || e.type == Type::Quit;
    EXPECT_TRUE(sawQuit);
}

namespace {
// Runs the window's event queue (as the main loop does) and says whether a
// resize came out of it.
bool pollForResize(SdlWindow& w) {
    bool resized = false;
    // Several rounds, because a switch made while polling can queue its resize for a later poll.
    // The loop does not stop at the first hit, so leftovers are drained and cannot satisfy the
    // next check.
    for (int i = 0; i < 5; ++i)
        for (const auto& e : w.pollEvents()) resized = resized || e.type == Type::Resized;
    return resized;
}
void pushKey(SDL_Keycode sym) {
    // Both halves are sent as a real key press would; the release must not switch the screen
    // again.
    SDL_Event down = key(SDL_KEYDOWN, sym), up = key(SDL_KEYUP, sym);
    SDL_PushEvent(&down);
    SDL_PushEvent(&up);
}
} // namespace

TEST(Window, OpensWhereItWasAndF11GoesToTheFullScreenAndBack) {
    SdlWindow::Options o;
    o.fitToDisplay = false;
    o.width = 500;
    o.height = 700;
    o.positioned = true;
    o.x = 100;
    o.y = 50;
    auto w = SdlWindow::open(o);
    if (!w) GTEST_SKIP() << "no video driver";
    auto expectPlacement = [](const SdlWindow::Placement& p, int wpx, int hpx, int x, int y) {
        EXPECT_EQ(p.width, wpx);
        EXPECT_EQ(p.height, hpx);
        EXPECT_EQ(p.x, x);
        EXPECT_EQ(p.y, y);
    };
    expectPlacement(w->placement(), 500, 700, 100, 50);
    int x = 0, y = 0;
    SDL_GetWindowPosition(w->sdl(), &x, &y);
    EXPECT_EQ(x, 100);
    EXPECT_EQ(y, 50);

    pushKey(SDLK_F11);
    EXPECT_TRUE(pollForResize(*w));
    EXPECT_TRUE(w->isFullscreen());
    SDL_Rect display;
    ASSERT_EQ(SDL_GetDisplayBounds(0, &display), 0);
    // Full screen covers the display's whole bounds, and the canvas has to follow the new output
    // size.
    EXPECT_EQ(w->canvas().viewport().outputW, display.w);
    EXPECT_EQ(w->canvas().viewport().outputH, display.h);
    expectPlacement(w->placement(), 500, 700, 100, 50);  // the window to come back to

    pushKey(SDLK_F11);
    EXPECT_TRUE(pollForResize(*w));
    EXPECT_FALSE(w->isFullscreen());
    // Leaving full screen must restore the canvas as well as the window, or drawing would still be
    // laid out for the display.
    EXPECT_EQ(w->canvas().viewport().outputW, 500);
    EXPECT_EQ(w->canvas().viewport().outputH, 700);
    expectPlacement(w->placement(), 500, 700, 100, 50);

    // Resized by the player: that is the size to remember.
    SDL_SetWindowSize(w->sdl(), 400, 600);
    EXPECT_TRUE(pollForResize(*w));
    expectPlacement(w->placement(), 400, 600, 100, 50);
}

TEST(Window, ARememberedPlaceOffEveryDisplayIsCentred) {
    SdlWindow::Options o;
    o.fitToDisplay = false;
    o.width = 400;
    o.height = 600;
    o.positioned = true;
    // Only x is out of reach here, yet both coordinates are replaced by centred ones below.
    o.x = 5000;
    o.y = 50;
    auto w = SdlWindow::open(o);
    if (!w) GTEST_SKIP() << "no video driver";
    SDL_Rect display;
    ASSERT_EQ(SDL_GetDisplayUsableBounds(0, &display), 0);
    int x = 0, y = 0;
    SDL_GetWindowPosition(w->sdl(), &x, &y);
    // Centring is done within the usable bounds, which leave out areas such as a taskbar, and
    // starts from the display's own origin. A usable width of 1024 at origin 0 would give x =
    // (1024 - 400) / 2 = 312.
    EXPECT_EQ(x, display.x + (display.w - 400) / 2);
    EXPECT_EQ(y, display.y + (display.h - 600) / 2);
}
