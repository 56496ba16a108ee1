/*
 * Opens the application window with its renderer and turns SDL's event queue into input events in
 * design points. Opening sets the hints, starts the SDL parts, creates window and renderer, then
 * corrects size and place for pixel density and display. After that, polling drains the queue: a
 * size change first refreshes the geometry, then each event passes through the translator, which
 * remembers pressed touches and the background state between calls. The last windowed size and
 * position are kept so that leaving the full screen can restore them.
 */
#include "engine/sdl/SdlWindow.h"

#include "engine/Log.h"
#include "engine/sdl/SdlSystem.h"

#include <algorithm>
#include <cmath>

namespace engine::sdl {

// Sizes of zero or less become 1, because toDesign divides by them. This has to be called again
// after each size change, or touches land in the wrong place.
void InputTranslator::setGeometry(int windowW, int windowH, const Viewport& vp, float designH) {
    windowW_ = windowW > 0 ? windowW : 1;
    windowH_ = windowH > 0 ? windowH : 1;
    vp_ = vp;
    designH_ = designH;
}

// With a window 800 wide and an output of 1600 pixels, wx = 100 becomes px = 200; the viewport
// then turns that pixel into design points.
void InputTranslator::toDesign(float wx, float wy, float& x, float& y) const {
    // Window coordinates → output pixels → design points.
    const float px = wx * static_cast<float>(vp_.outputW) / static_cast<float>(windowW_);
    const float py = wy * static_cast<float>(vp_.outputH) / static_cast<float>(windowH_);
    vp_.toDesign(px, py, x, y, designH_);
}

// One SDL event can give no event, one, or several, in the order the caller should handle them.
// All of them are copies of the same ev, so a field set for one push is still set in the next.
std::vector<InputEvent> InputTranslator::translate(const SDL_Event& e) {
    std::vector<InputEvent> out;
    InputEvent ev;
    auto touch = [&](InputEvent::Type t, int id, float wx, float wy) {
        ev.type = t;
        ev.touchId = id;
        toDesign(wx, wy, ev.x, ev.y);
        out.push_back(ev);
    };
    switch (e.type) {
    case SDL_MOUSEBUTTONDOWN:
        // Only the left button counts as a touch, and mouse events that SDL makes from a finger
        // are dropped because the finger reports itself.
        if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) break;
        if (mouseDown_) {
            // The release of the previous press never arrived (focus went
            // elsewhere meanwhile): that touch is over.
            touch(InputEvent::Type::TouchCancelled, 0, static_cast<float>(e.button.x), static_cast<float>(e.button.y));
        }
        mouseDown_ = true;
        touch(InputEvent::Type::TouchBegan, 0, static_cast<float>(e.button.x), static_cast<float>(e.button.y));
        break;
    case SDL_MOUSEMOTION:
        // Without a button held, motion is mere hovering and gives no event. The mouse uses touch
        // id 0 throughout.
        if (e.motion.which == SDL_TOUCH_MOUSEID || !mouseDown_) break;
        touch(InputEvent::Type::TouchMoved, 0, static_cast<float>(e.motion.x), static_cast<float>(e.motion.y));
        break;
    case SDL_MOUSEBUTTONUP:
        if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT || !mouseDown_) break;
        mouseDown_ = false;
        touch(InputEvent::Type::TouchEnded, 0, static_cast<float>(e.button.x), static_cast<float>(e.button.y));
        break;
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP: {
        if (e.tfinger.touchId == SDL_MOUSE_TOUCHID) break; // made up from the mouse
        // SDL gives finger positions as fractions of the window; scaling them to window
        // coordinates lets fingers and mouse share the same conversion. In a window 800 wide, 0.25
        // becomes 200.
        const float wx = e.tfinger.x * static_cast<float>(windowW_);
        const float wy = e.tfinger.y * static_cast<float>(windowH_);
        auto it = fingers_.find(e.tfinger.fingerId);
        if (e.type == SDL_FINGERDOWN) {
            // A second press of a finger already known is ignored, so it keeps its id and began is
            // not sent twice.
            if (it != fingers_.end()) break;
            // Ids are counted up and not taken from SDL, so a finger that lifts and presses again
            // is a new touch.
            const int id = nextFinger_++;
            fingers_[e.tfinger.fingerId] = id;
            touch(InputEvent::Type::TouchBegan, id, wx, wy);
        } else if (it != fingers_.end()) {
            const int id = it->second;
            // The id was copied above because erasing makes the iterator invalid. Motion or
            // release of an unknown finger, such as one cancelled on the way to the background,
            // never gets here.
            if (e.type == SDL_FINGERUP) fingers_.erase(it);
            touch(e.type == SDL_FINGERUP ? InputEvent::Type::TouchEnded : InputEvent::Type::TouchMoved, id, wx, wy);
        }
        break;
    }
    case SDL_KEYDOWN:
    case SDL_KEYUP:
        // Auto-repeat is dropped, F11 included: holding it down would otherwise flip the mode
        // again and again.
        if (e.key.repeat != 0) break;
        if (e.key.keysym.sym == SDLK_F11) {
            if (e.type == SDL_KEYDOWN) {
                ev.type = InputEvent::Type::ToggleFullscreen;
                out.push_back(ev);
            }
            break;
        }
        ev.type = InputEvent::Type::Key;
        ev.pressed = e.type == SDL_KEYDOWN;
        switch (e.key.keysym.sym) {
        case SDLK_ESCAPE:
        case SDLK_AC_BACK: ev.keyCode = KeyCode::Back; break;
        case SDLK_BACKSPACE: ev.keyCode = KeyCode::Backspace; break;
        case SDLK_RETURN:
        case SDLK_KP_ENTER: ev.keyCode = KeyCode::Enter; break;
        case SDLK_m:
            // Ctrl+M and the like belong to the system or the input method.
            ev.keyCode = (e.key.keysym.mod & (KMOD_CTRL | KMOD_ALT | KMOD_GUI)) == 0 ? KeyCode::M : KeyCode::None;
            break;
        default: ev.keyCode = KeyCode::None;
        }
        // Keys without a code of their own give nothing here; typed characters arrive separately
        // as SDL_TEXTINPUT.
        if (ev.keyCode != KeyCode::None) out.push_back(ev);
        break;
    case SDL_TEXTINPUT:
        ev.type = InputEvent::Type::TextInput;
        ev.text = e.text.text;
        out.push_back(ev);
        break;
    case SDL_TEXTEDITING:
        ev.type = InputEvent::Type::TextEditing;
        ev.text = e.edit.text;
        ev.cursor = e.edit.start;
        ev.selection = e.edit.length;
        out.push_back(ev);
        break;
    case SDL_APP_WILLENTERBACKGROUND:
    case SDL_APP_DIDENTERFOREGROUND:
    case SDL_WINDOWEVENT: {
        // Mobile lifecycle events and desktop window events end in the same two flags. background_
        // filters the repeats: minimized followed by hidden gives one Background, and an exposed
        // event while already in the foreground gives nothing.
        bool toBackground = e.type == SDL_APP_WILLENTERBACKGROUND;
        bool toForeground = e.type == SDL_APP_DIDENTERFOREGROUND;
        if (e.type == SDL_WINDOWEVENT) {
            const auto w = e.window.event;
            toBackground = w == SDL_WINDOWEVENT_MINIMIZED || w == SDL_WINDOWEVENT_HIDDEN;
            toForeground = w == SDL_WINDOWEVENT_RESTORED || w == SDL_WINDOWEVENT_SHOWN ||
                           w == SDL_WINDOWEVENT_MAXIMIZED || w == SDL_WINDOWEVENT_EXPOSED;
            if (w == SDL_WINDOWEVENT_SIZE_CHANGED) {
                ev.type = InputEvent::Type::Resized;
                out.push_back(ev);
            }
            // Only the mouse press is cancelled here. Losing the focus does not by itself mean
            // background, so fingers stay tracked.
            if (w == SDL_WINDOWEVENT_FOCUS_LOST && mouseDown_) {
                // Another window takes the mouse: the press will not be released here.
                mouseDown_ = false;
                ev.type = InputEvent::Type::TouchCancelled;
                ev.touchId = 0;
                out.push_back(ev);
            }
            if (w == SDL_WINDOWEVENT_CLOSE) {
                ev.type = InputEvent::Type::Quit;
                out.push_back(ev);
            }
        }
        if (toBackground && !background_) {
            background_ = true;
            // A touch in progress will never see its end: cancel it.
            if (mouseDown_) {
                mouseDown_ = false;
                ev.type = InputEvent::Type::TouchCancelled;
                ev.touchId = 0;
                out.push_back(ev);
            }
            // Cancellations come before Background, so the receiver has closed its touches by the
            // time it is told to pause.
            for (const auto& [finger, id] : fingers_) {
                ev.type = InputEvent::Type::TouchCancelled;
                ev.touchId = id;
                out.push_back(ev);
            }
            fingers_.clear();
            ev.type = InputEvent::Type::Background;
            out.push_back(ev);
        } else if (toForeground && background_) {
            background_ = false;
            ev.type = InputEvent::Type::Foreground;
            out.push_back(ev);
        }
        break;
    }
    case SDL_QUIT:
        ev.type = InputEvent::Type::Quit;
        out.push_back(ev);
        break;
    default: break;
    }
    return out;
}

namespace {

// The rectangle must fit entirely into the usable area of a single display; a window straddling
// two displays does not count. Displays whose bounds cannot be read are skipped.
bool liesOnADisplay(const SDL_Rect& r) {
    for (int i = 0; i < SDL_GetNumVideoDisplays(); ++i) {
        SDL_Rect b;
        if (SDL_GetDisplayUsableBounds(i, &b) != 0) continue;
        if (r.x >= b.x && r.y >= b.y && r.x + r.w <= b.x + b.w && r.y + r.h <= b.y + b.h) return true;
    }
    return false;
}

} // namespace

void SdlWindow::fitSize(int& w, int& h, int usableW, int usableH) {
    // The size is only ever reduced: one that already fits, or a size or area that is not
    // positive, is left alone.
    if (w <= 0 || h <= 0 || usableW <= 0 || usableH <= 0 || (w <= usableW && h <= usableH)) return;
    // The smaller ratio keeps the proportions while both sides fit. 1000x2000 in an area of
    // 1600x1000 gives ratios 1.6 and 0.5, so the result is 500x1000.
    const double k = std::min(static_cast<double>(usableW) / w, static_cast<double>(usableH) / h);
    w = std::max(1, static_cast<int>(w * k));
    h = std::max(1, static_cast<int>(h * k));
}

std::unique_ptr<SdlWindow> SdlWindow::open(const Options& options) {
    // One touch, one event: no mouse from touches, no touches from the mouse.
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    // While a button is held SDL captures the mouse, so a drag that leaves the window still
    // reports its motion and release.
    SDL_SetHint(SDL_HINT_MOUSE_AUTO_CAPTURE, "1");
    // Android's back button then arrives as SDLK_AC_BACK, which the translator maps to Back, and
    // does not close the activity by itself.
    SDL_SetHint(SDL_HINT_ANDROID_TRAP_BACK_BUTTON, "1");
    SDL_SetHint(SDL_HINT_IME_SHOW_UI, "1");
    SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
    std::unique_ptr<SdlWindow> w(new SdlWindow());
    w->options_ = options;
    w->system_ = std::make_unique<SdlSystem>(SdlSystem::Video | SdlSystem::Text | SdlSystem::Images);
    // A failure of any of the three parts, text and PNG support included, means no window at all.
    if (!w->system_->ok()) return nullptr;
    const int startX = options.positioned ? options.x : static_cast<int>(SDL_WINDOWPOS_CENTERED);
    const int startY = options.positioned ? options.y : static_cast<int>(SDL_WINDOWPOS_CENTERED);
    w->window_ = SDL_CreateWindow(options.title.c_str(), startX, startY, options.width, options.height,
                                  SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI | SDL_WINDOW_SHOWN);
    if (w->window_ == nullptr) {
        QB_LOGE("cannot open a window: %s", SDL_GetError());
        return nullptr;
    }
    SDL_SetWindowMinimumSize(w->window_, 160, 284);
    w->renderer_ = Canvas::forWindow(w->window_, options.vsync);
    if (!w->renderer_) {
        w->window_ = nullptr; // destroyed by forWindow
        return nullptr;
    }
    // Content scale and design size must be set before the viewport is read below and before
    // updateGeometry hands it to the translator.
    w->renderer_->setContentScale(options.contentScale);
    w->renderer_->setDesignSize(options.designW, options.designH);
    // The size asked for is in pixels; on a high-DPI display one window
    // coordinate covers several pixels.
    {
        int ww = 0, wh = 0;
        SDL_GetWindowSize(w->window_, &ww, &wh);
        const Viewport vp = w->renderer_->viewport();
        int tw = ww, th = wh;
        if (ww > 0 && vp.outputW > ww) {
            // For a requested width of 1200 with 2400 output pixels across 1200 window
            // coordinates, density is 2 and tw becomes 600, which covers the 1200 pixels asked
            // for.
            const double density = static_cast<double>(vp.outputW) / ww;
            tw = static_cast<int>(options.width / density);
            th = static_cast<int>(options.height / density);
        }
        int top = 0, left = 0, bottom = 0, right = 0;
        // The usable area has to hold the frame as well, so the borders are taken off before
        // fitting. They start at zero in case the platform reports none.
        SDL_GetWindowBordersSize(w->window_, &top, &left, &bottom, &right);
        SDL_Rect usable;
        if (options.fitToDisplay && SDL_GetDisplayUsableBounds(SDL_GetWindowDisplayIndex(w->window_), &usable) == 0)
            fitSize(tw, th, usable.w - left - right, usable.h - top - bottom);
        if (tw != ww || th != wh) SDL_SetWindowSize(w->window_, tw, th);
        // A remembered place counts only where the whole window, frame
        // included, is on a display (the displays may have changed since).
        const SDL_Rect framed{options.x - left, options.y - top, tw + left + right, th + top + bottom};
        const bool keepPlace = options.positioned && liesOnADisplay(framed);
        // Resizing keeps the top left corner, so a window centred at creation is off centre after
        // a size change and has to be centred again. A remembered place that no longer fits on a
        // display is given up too.
        if ((options.positioned && !keepPlace) || (!options.positioned && (tw != ww || th != wh)))
            SDL_SetWindowPosition(w->window_, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED);
    }
    SDL_StopTextInput(); // only while an edit box is active
    // Making the renderer may hide and show the window again (SDL recreates
    // it for the new surface); the app starts in the foreground, so those
    // are not lifecycle changes.
    SDL_PumpEvents();
    // Flushing removes only what is already queued, hence the pump just before. It also discards
    // size changes, so geometry and placement are read directly afterwards.
    SDL_FlushEvent(SDL_WINDOWEVENT);
    w->updateGeometry();
    w->notePlacement();
    return w;
}

// The body runs before any member is destroyed, so the renderer goes while system_ still keeps SDL
// running.
SdlWindow::~SdlWindow() { renderer_.reset(); }

void SdlWindow::updateGeometry() {
    int ww = 0, wh = 0;
    SDL_GetWindowSize(window_, &ww, &wh);
    input_.setGeometry(ww, wh, renderer_->viewport(), renderer_->designHeight());
}

// Records the normal windowed state: the size in output pixels, the position in window
// coordinates. Full screen, maximized and minimized states are skipped, since they would overwrite
// the values needed to come back.
void SdlWindow::notePlacement() {
    if ((SDL_GetWindowFlags(window_) & (SDL_WINDOW_FULLSCREEN | SDL_WINDOW_MAXIMIZED | SDL_WINDOW_MINIMIZED)) != 0)
        return;
    const Viewport vp = renderer_->viewport();
    if (vp.outputW <= 0 || vp.outputH <= 0) return;
    windowed_.width = vp.outputW;
    windowed_.height = vp.outputH;
    SDL_GetWindowPosition(window_, &windowed_.x, &windowed_.y);
}

bool SdlWindow::isFullscreen() const { return (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN) != 0; }

void SdlWindow::toggleFullscreen() {
    if (!isFullscreen()) {
        // This must happen before the switch; afterwards the full screen flag makes notePlacement
        // return without recording.
        notePlacement();
        if (SDL_SetWindowFullscreen(window_, SDL_WINDOW_FULLSCREEN_DESKTOP) != 0)
            QB_LOGW("cannot switch to the full screen: %s", SDL_GetError());
    } else {
        SDL_SetWindowFullscreen(window_, 0);
        // Without a window manager (or on SDL's dummy display) the window
        // keeps the screen's size: give it back its own.
        int ww = 0, wh = 0;
        SDL_GetWindowSize(window_, &ww, &wh);
        const Viewport vp = renderer_->viewport();
        // windowed_ holds pixels but SDL_SetWindowSize expects window coordinates. With density 2,
        // a stored width of 1200 is set as 600; when the two units agree the density is 1.
        const double density = ww > 0 && vp.outputW > ww ? static_cast<double>(vp.outputW) / ww : 1.0;
        SDL_SetWindowSize(window_, static_cast<int>(windowed_.width / density),
                          static_cast<int>(windowed_.height / density));
        SDL_SetWindowPosition(window_, windowed_.x, windowed_.y);
    }
    updateGeometry();
}

std::vector<InputEvent> SdlWindow::pollEvents() {
    std::vector<InputEvent> all;
    SDL_Event e;
    while (SDL_PollEvent(&e) != 0) {
        // The new geometry must be in place before translating, because touches later in the same
        // queue already refer to the new window size.
        if (e.type == SDL_WINDOWEVENT && e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) updateGeometry();
        if (e.type == SDL_WINDOWEVENT &&
            (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED || e.window.event == SDL_WINDOWEVENT_MOVED))
            notePlacement();
        for (InputEvent& ev : input_.translate(e)) {
            // The toggle is carried out here and does not reach the caller.
            if (ev.type == InputEvent::Type::ToggleFullscreen) toggleFullscreen();  // its resize comes as events
            else all.push_back(std::move(ev));
        }
    }
    return all;
}

void SdlWindow::startTextInput(const RectF& r) {
    const Viewport vp = renderer_->viewport();
    int ww = 0, wh = 0;
    SDL_GetWindowSize(window_, &ww, &wh);
    const float kx = vp.outputW > 0 ? static_cast<float>(ww) / static_cast<float>(vp.outputW) : 1;
    const float ky = vp.outputH > 0 ? static_cast<float>(wh) / static_cast<float>(vp.outputH) : 1;
    const float designH = renderer_->designHeight();
    SDL_Rect rect{static_cast<int>((vp.offsetX + r.x * vp.scale) * kx),
                  static_cast<int>((vp.offsetY + (designH - r.y - r.h) * vp.scale) * ky),
                  static_cast<int>(r.w * vp.scale * kx), static_cast<int>(r.h * vp.scale * ky)};
    // The input method places its candidate list by this rectangle, so it is set before text input
    // starts.
    SDL_SetTextInputRect(&rect);
    SDL_StartTextInput();
}

void SdlWindow::stopTextInput() { SDL_StopTextInput(); }

} // namespace engine::sdl
