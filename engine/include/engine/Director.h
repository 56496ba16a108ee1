#pragma once
// The Director runs the frame loop.
//
// ONE FRAME (step(dt)), in this order:
//   0. scene change: a scene given to replaceScene (or runWithScene) since
//      the last frame becomes the running scene (the old one leaves and is
//      cleaned up; the new one enters);
//   1. GameClock::instance().onFrame(dt);
//   2. input: queued touches, keys and text, in arrival order;
//   3. scheduler: per-frame updates, then timers (see Scheduler.h);
//   4. actions (see ActionManager.h);
//   5. network poll hook (setNetworkPoll; the app wires HttpClient::poll);
//   6. main-thread queue: functions posted with runOnMainThread (from any
//      thread) before this stage began, in posting order;
//   7. draw: the running scene, through the installed Renderer (skipped
//      when the frame is not shown: step(dt, false));
//   8. the autorelease pool is drained, and the texture cache gives back the
//      pixels of textures nobody uses beyond its budget (TextureCache::trim).
// While the director is paused (pause()), stages 1, 3 and 4 are skipped.
// While the frame loop is stopped (stopAnimation, the app is in the
// background) step does nothing and returns false.
//
// Screen geometry: design resolution 320 × 568 with show-all and content
// scale 2 by default. With show-all the whole design area is visible, so the
// visible size is the design size and the visible origin (0, 0); the window
// shows it scaled uniformly and centred (getViewport).
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "engine/Event.h"
#include "engine/Node.h"
#include "engine/Types.h"

namespace engine {

class ActionManager;
class AnimationCache;
class EditBox;
class FontMetrics;
class Renderer;
class Scene;
class Scheduler;
class SpriteFrameCache;
class TextureCache;

enum class ResolutionPolicy { ShowAll, ExactFit, NoBorder, FixedWidth, FixedHeight };

// Where the design area lands in the window, in window pixels (origin top-left).
struct Viewport {
    float x = 0, y = 0, width = 0, height = 0;
    float scale = 1;  // window pixels per design point
};

class Director {
public:
    // Never destroyed (reset() empties it).
    static Director* getInstance();

    // ---- scenes
    // Runs the first scene at once when none is running; otherwise the same
    // as replaceScene.
    void runWithScene(Scene* scene);
    // Takes effect at the start of the next frame.
    void replaceScene(Scene* scene);
    Scene* getRunningScene() const { return running_.get(); }
    Scene* getNextScene() const { return next_.get(); }

    // ---- frame loop
    // Runs exactly one frame; false when the loop is stopped or when called
    // from inside a frame (a frame never nests). draw false leaves out stage
    // 7 for a frame nobody looks at (headless runs draw only the frames a
    // capture shows); nothing else of the frame depends on it.
    bool step(float dt, bool draw = true);
    void stopAnimation() { animating_ = false; }
    void startAnimation() { animating_ = true; }
    bool isAnimationRunning() const { return animating_; }
    // Paused: frames still run input, network, queue and drawing, but the
    // scheduler and the actions stand still (the game clock too).
    void pause() { paused_ = true; }
    void resume() { paused_ = false; }
    bool isPaused() const { return paused_; }
    // dt of the frame being run (or of the last one).
    float getDeltaTime() const { return dt_; }
    void setAnimationInterval(double seconds) { interval_ = seconds; }
    double getAnimationInterval() const { return interval_; }
    std::uint64_t getTotalFrames() const { return frames_; }
    double getTotalTime() const { return totalTime_; }
    // Set by the backend on quit (the game's "end the app").
    void end() { endRequested_ = true; }
    bool isEndRequested() const { return endRequested_; }

    // Thread-safe: fn runs on the main thread in stage 6 of a later frame.
    void runOnMainThread(std::function<void()> fn);
    // Stage 5 of each frame (empty by default).
    void setNetworkPoll(std::function<void()> poll) { networkPoll_ = std::move(poll); }

    // ---- input (queued, delivered in stage 2 of the next frame)
    // Locations in world points (design area, origin bottom-left).
    void injectTouchBegan(int id, Vec2 location);
    void injectTouchMoved(int id, Vec2 location);
    void injectTouchEnded(int id, Vec2 location);
    void injectTouchCancelled(int id, Vec2 location);
    void injectKey(KeyCode code, bool pressed);
    // Both press and release.
    void injectKeyTap(KeyCode code) { injectKey(code, true); injectKey(code, false); }
    // UTF-8 text typed into the edit box being edited.
    void injectText(const std::string& utf8);
    // Converts a window pixel (origin top-left) to world points.
    Vec2 windowToWorld(float px, float py) const;

    // ---- geometry
    void setDesignResolutionSize(float width, float height, ResolutionPolicy policy);
    Size getDesignResolutionSize() const { return design_; }
    ResolutionPolicy getResolutionPolicy() const { return policy_; }
    // The window's size in pixels (default: the design size × content scale).
    void setFrameSize(float widthPx, float heightPx);
    Size getFrameSize() const { return frame_; }
    Size getVisibleSize() const;
    Vec2 getVisibleOrigin() const;
    Size getWinSize() const { return design_; }
    Viewport getViewport() const;
    void setContentScaleFactor(float s) { contentScale_ = s > 0 ? s : 1; }
    float getContentScaleFactor() const { return contentScale_; }

    // ---- services of the core
    Scheduler* getScheduler() { return scheduler_.get(); }
    ActionManager* getActionManager() { return actions_.get(); }
    EventDispatcher* getEventDispatcher() { return events_.get(); }
    TextureCache* getTextureCache() { return textures_.get(); }
    SpriteFrameCache* getSpriteFrameCache() { return frames_cache_.get(); }
    AnimationCache* getAnimationCache() { return animations_.get(); }

    // The renderer (a NullRenderer until a backend installs one). Installing
    // another renderer empties the texture and frame caches.
    void setRenderer(std::unique_ptr<Renderer> renderer);
    Renderer& getRenderer() { return *renderer_; }
    // Counts setRenderer calls (textures remember which renderer loaded them).
    std::uint64_t rendererGeneration() const { return rendererGen_; }
    // Font metrics for labels (ApproxFontMetrics until one is installed).
    void setFontMetrics(std::shared_ptr<FontMetrics> metrics);
    const FontMetrics& getFontMetrics() const { return *metrics_; }

    // Resource lookup for images and atlases: name → full path, "" when not
    // found. The app installs FileUtils::fullPathForFilename; the default
    // accepts a name only when it is an existing path.
    void setFileLocator(std::function<std::string(const std::string&)> locator);
    std::string fullPathForFilename(const std::string& name) const;

    // The edit box receiving typed text (set by EditBox).
    void setTextInputTarget(EditBox* box);
    EditBox* getTextInputTarget() const { return textTarget_; }

    // Ends the running scene, drops every action, timer, listener, cache and
    // queued input, drains the autorelease pool and restores the defaults
    // (geometry, NullRenderer, ApproxFontMetrics, loop running). Keeps the
    // file locator. For tests and for restarts.
    void reset();

private:
    Director();
    void swapScenes();
    void processInput();
    struct Input {
        enum class Kind { Touch, Key, Text } kind = Kind::Touch;
        EventDispatcher::TouchPhase phase = EventDispatcher::TouchPhase::Began;
        int id = 0;
        Vec2 location;
        KeyCode key = KeyCode::None;
        bool pressed = false;
        std::string text;
    };
    void queueTouch(EventDispatcher::TouchPhase phase, int id, Vec2 location);

    std::unique_ptr<Scheduler> scheduler_;
    std::unique_ptr<ActionManager> actions_;
    std::unique_ptr<EventDispatcher> events_;
    std::unique_ptr<Renderer> renderer_;
    std::uint64_t rendererGen_ = 1;
    std::unique_ptr<TextureCache> textures_;
    std::unique_ptr<SpriteFrameCache> frames_cache_;
    std::unique_ptr<AnimationCache> animations_;
    std::shared_ptr<FontMetrics> metrics_;
    std::function<std::string(const std::string&)> locator_;

    RefPtr<Scene> running_, next_;
    bool animating_ = true;
    bool paused_ = false;
    bool inStep_ = false;
    float dt_ = 0;
    bool endRequested_ = false;
    double interval_ = 1.0 / 60;
    std::uint64_t frames_ = 0;
    double totalTime_ = 0;

    Size design_{320, 568};
    ResolutionPolicy policy_ = ResolutionPolicy::ShowAll;
    Size frame_{640, 1136};
    float contentScale_ = 2;

    std::vector<Input> input_;
    std::vector<Touch> touches_;  // touches down, by id
    std::function<void()> networkPoll_;
    std::mutex queueMutex_;
    std::vector<std::function<void()>> queue_;
    EditBox* textTarget_ = nullptr;
};

} // namespace engine
