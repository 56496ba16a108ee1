/*
 * Runs the program frame by frame: step() swaps in a waiting scene, advances the clock, delivers
 * input, runs timers, actions and queued work, draws, then frees what the frame released. Scene
 * replacements and injected input are only recorded when asked for and take effect in a later
 * step; the first runWithScene() enters its scene at once. Only the main-thread queue is guarded
 * by a mutex, so the other state belongs to the thread that calls step(). setRenderer() and
 * reset() empty the texture and frame caches before the renderer changes.
 */
#include "engine/Director.h"

#include <algorithm>
#include <filesystem>

#include "engine/ActionManager.h"
#include "engine/Animation.h"
#include "engine/EditBox.h"
#include "engine/FontMetrics.h"
#include "engine/GameClock.h"
#include "engine/Log.h"
#include "engine/Renderer.h"
#include "engine/Scheduler.h"
#include "engine/Sprite.h"
#include "engine/Texture.h"

namespace engine {

AutoreleasePool& AutoreleasePool::instance() {
    static AutoreleasePool* pool = new AutoreleasePool();  // never destroyed, like the Director
    return *pool;
}

void AutoreleasePool::drain() {
    // Releasing may free objects whose destructors autorelease others.
    while (!objects_.empty()) {
        // The list is swapped out first because a release may append to objects_, which would
        // invalidate a loop running over it.
        std::vector<Ref*> batch;
        batch.swap(objects_);
        for (Ref* r : batch) r->release();
    }
}

Director* Director::getInstance() {
    // Never deleted, so destructors that run during program exit can still call getInstance().
    static Director* d = new Director();
    return d;
}

// renderer_ and metrics_ start with stand-by implementations and their setters replace null with
// the same ones, so callers need no null check.
Director::Director()
    : scheduler_(std::make_unique<Scheduler>()),
      actions_(std::make_unique<ActionManager>()),
      events_(std::make_unique<EventDispatcher>()),
      renderer_(std::make_unique<NullRenderer>()),
      textures_(std::make_unique<TextureCache>()),
      frames_cache_(std::make_unique<SpriteFrameCache>()),
      animations_(std::make_unique<AnimationCache>()),
      metrics_(std::make_shared<ApproxFontMetrics>()) {}

// ---- scenes

void Director::runWithScene(Scene* scene) {
    if (!scene) return;
    if (running_ || next_) {
        replaceScene(scene);
        return;
    }
    // Set before onEnter(), so a runWithScene() call made from there goes through replaceScene().
    running_ = scene;
    scene->onEnter();
}

void Director::replaceScene(Scene* scene) {
    if (!scene) return;
    // Only the last scene asked for before the swap is kept; an earlier waiting one is dropped
    // without being entered here.
    next_ = scene;
}

void Director::swapScenes() {
    if (!next_) return;
    // Keeps the outgoing scene alive through onExit() and cleanup() once running_ has moved on.
    RefPtr<Scene> old = running_;
    running_ = next_;
    // Cleared before the callbacks below, so a replaceScene() made in one of them survives until
    // the next frame.
    next_.reset();
    if (old && old != running_) {
        if (old->isRunning()) old->onExit();
        old->cleanup();
    }
    if (!running_->isRunning()) running_->onEnter();
}

// ---- frame loop

bool Director::step(float dt, bool draw) {
    if (!animating_) return false;
    if (inStep_) {
        QB_LOGW("Director::step called from inside a frame; ignored");
        return false;
    }
    inStep_ = true;
    dt_ = dt;
    // 0. scene change
    swapScenes();
    // 1. game clock
    if (!paused_) GameClock::instance().onFrame(dt);
    // 2. input
    processInput();
    // 3. scheduler, 4. actions
    if (!paused_) {
        scheduler_->update(dt);
        actions_->update(dt);
    }
    // 5. network replies
    if (networkPoll_) networkPoll_();
    // 6. main-thread queue
    std::vector<std::function<void()>> work;
    {
        // Jobs run after the lock is released, so one may call runOnMainThread() without deadlock;
        // what it adds waits for the next frame.
        std::lock_guard<std::mutex> lock(queueMutex_);
        work.swap(queue_);
    }
    for (auto& fn : work)
        if (fn) fn();
    // 7. draw
    if (draw) {
        textures_->loadRequested();  // what this frame shows, read before it is drawn
        renderer_->beginFrame(Color4B(0, 0, 0, 255));
        if (running_) running_->visit(*renderer_, AffineTransform::identity(), 255);
        renderer_->endFrame();
    }
    // 8. end of frame: what nobody uses any more lets go of its pixels
    AutoreleasePool::instance().drain();
    // Comes after the drain: nodes freed there end their texture uses, and trim() can then count
    // those pixels as idle.
    textures_->trim();
    // Paused frames count too; paused_ holds back only the clock, the timers and the actions.
    ++frames_;
    totalTime_ += dt;
    inStep_ = false;
    return true;
}

void Director::runOnMainThread(std::function<void()> fn) {
    std::lock_guard<std::mutex> lock(queueMutex_);
    queue_.push_back(std::move(fn));
}

// ---- input

void Director::queueTouch(EventDispatcher::TouchPhase phase, int id, Vec2 location) {
    Input in;
    in.kind = Input::Kind::Touch;
    in.phase = phase;
    in.id = id;
    in.location = location;
    input_.push_back(std::move(in));
}

void Director::injectTouchBegan(int id, Vec2 p) { queueTouch(EventDispatcher::TouchPhase::Began, id, p); }
void Director::injectTouchMoved(int id, Vec2 p) { queueTouch(EventDispatcher::TouchPhase::Moved, id, p); }
void Director::injectTouchEnded(int id, Vec2 p) { queueTouch(EventDispatcher::TouchPhase::Ended, id, p); }
void Director::injectTouchCancelled(int id, Vec2 p) { queueTouch(EventDispatcher::TouchPhase::Cancelled, id, p); }

void Director::injectKey(KeyCode code, bool pressed) {
    Input in;
    in.kind = Input::Kind::Key;
    in.key = code;
    in.pressed = pressed;
    input_.push_back(std::move(in));
}

void Director::injectText(const std::string& utf8) {
    Input in;
    in.kind = Input::Kind::Text;
    in.text = utf8;
    input_.push_back(std::move(in));
}

void Director::processInput() {
    std::vector<Input> batch;
    // Events injected by a handler land in the emptied input_ and wait for the next frame.
    batch.swap(input_);
    for (Input& in : batch) {
        switch (in.kind) {
        case Input::Kind::Touch: {
            using P = EventDispatcher::TouchPhase;
            auto it = std::find_if(touches_.begin(), touches_.end(), [&](const Touch& t) { return t.id_ == in.id; });
            if (in.phase == P::Began) {
                if (it != touches_.end()) {
                    // A begin for a touch still down: end the old one first.
                    Touch old = *it;
                    touches_.erase(it);
                    events_->dispatchTouch(P::Cancelled, old);
                }
                Touch t;
                t.id_ = in.id;
                t.location_ = t.previous_ = t.start_ = in.location;
                touches_.push_back(t);
                // Handlers get a copy, since one that calls reset() clears touches_ while the
                // event is still being delivered.
                Touch copy = t;
                events_->dispatchTouch(P::Began, copy);
            } else {
                if (it == touches_.end()) break;  // no such touch down
                // A touch begun at (10, 10) and moved to (15, 10) has previous (10, 10) and
                // location (15, 10); its start stays (10, 10).
                it->previous_ = it->location_;
                it->location_ = in.location;
                Touch copy = *it;
                if (in.phase != P::Moved) touches_.erase(it);
                events_->dispatchTouch(in.phase, copy);
            }
            break;
        }
        case Input::Kind::Key:
            if (textTarget_ && in.pressed && in.key == KeyCode::Backspace) {
                // The box calls its delegate, which may drop the last other reference to it.
                RefPtr<Node> keep(textTarget_);
                textTarget_->deleteBackward();
            } else if (textTarget_ && in.pressed && in.key == KeyCode::Enter) {
                RefPtr<Node> keep(textTarget_);
                textTarget_->pressReturn();
            }
            events_->dispatchKey(in.key, in.pressed);
            break;
        case Input::Kind::Text:
            if (textTarget_) textTarget_->insertText(in.text);
            break;
        }
    }
}

Vec2 Director::windowToWorld(float px, float py) const {
    Viewport v = getViewport();
    if (v.scale <= 0) return {};
    // Window y runs down and world y up. With a 320x568 design in a 640x1136 frame the scale is 2,
    // so (100, 200) becomes (50, 468).
    return Vec2((px - v.x) / v.scale, design_.height - (py - v.y) / v.scale);
}

// ---- geometry

void Director::setDesignResolutionSize(float width, float height, ResolutionPolicy policy) {
    // Sizes of zero or less are ignored because getViewport() divides by the design size; the
    // policy is taken either way.
    if (width > 0 && height > 0) design_ = Size(width, height);
    policy_ = policy;
}

void Director::setFrameSize(float w, float h) {
    if (w > 0 && h > 0) frame_ = Size(w, h);
}

Size Director::getVisibleSize() const {
    // Show-all keeps the whole design area visible.
    return design_;
}

Vec2 Director::getVisibleOrigin() const { return Vec2(0, 0); }

Viewport Director::getViewport() const {
    Viewport v;
    float sx = frame_.width / design_.width, sy = frame_.height / design_.height;
    // The smaller ratio fits the whole design area and the rest becomes equal borders: 320x568 in
    // 800x1136 gives ratios 2.5 and 2, scale 2, width 640 and x = 80.
    v.scale = std::min(sx, sy);
    v.width = design_.width * v.scale;
    v.height = design_.height * v.scale;
    v.x = (frame_.width - v.width) / 2;
    v.y = (frame_.height - v.height) / 2;
    return v;
}

// ---- services

void Director::setRenderer(std::unique_ptr<Renderer> renderer) {
    if (!renderer) renderer = std::make_unique<NullRenderer>();
    // Done while the old renderer still exists, because the cached textures were loaded by it.
    frames_cache_->removeSpriteFrames();
    textures_->removeAllTextures();
    renderer_ = std::move(renderer);
    ++rendererGen_;
}

void Director::setFontMetrics(std::shared_ptr<FontMetrics> metrics) {
    metrics_ = metrics ? std::move(metrics) : std::make_shared<ApproxFontMetrics>();
}

void Director::setFileLocator(std::function<std::string(const std::string&)> locator) {
    locator_ = std::move(locator);
}

std::string Director::fullPathForFilename(const std::string& name) const {
    if (name.empty()) return {};
    // An installed locator decides alone; without one the name must itself be the path of a
    // regular file. Empty means not found.
    if (locator_) return locator_(name);
    std::error_code ec;
    return std::filesystem::is_regular_file(name, ec) ? name : std::string();
}

void Director::setTextInputTarget(EditBox* box) {
    if (textTarget_ == box) return;
    bool was = textTarget_ != nullptr;
    textTarget_ = box;
    bool now = box != nullptr;
    // The renderer hears only of changes between no target and some target, not of a direct move
    // from one box to another.
    if (was != now) renderer_->setTextInputActive(now);
}

void Director::reset() {
    // Closed first, while the box and its scene still exist, so its delegate hears that editing
    // ended.
    if (textTarget_) textTarget_->closeKeyboard();
    textTarget_ = nullptr;
    RefPtr<Scene> old = running_;
    running_.reset();
    next_.reset();
    if (old) {
        if (old->isRunning()) old->onExit();
        old->cleanup();
    }
    old.reset();
    // The scene is gone by now, so its nodes are freed before the services they use are emptied.
    AutoreleasePool::instance().drain();
    actions_->removeAllActions();
    scheduler_->unscheduleAll();
    events_->removeAllEventListeners();
    animations_->clear();
    frames_cache_->removeSpriteFrames();
    textures_->removeAllTextures();
    input_.clear();
    touches_.clear();
    {
        std::lock_guard<std::mutex> lock(queueMutex_);
        queue_.clear();
    }
    networkPoll_ = nullptr;
    // Clearing the caches, listeners and queue can release further objects; these go before the
    // renderer is replaced. The file locator stays installed.
    AutoreleasePool::instance().drain();
    renderer_ = std::make_unique<NullRenderer>();
    ++rendererGen_;
    metrics_ = std::make_shared<ApproxFontMetrics>();
    animating_ = true;
    paused_ = false;
    dt_ = 0;
    endRequested_ = false;
    interval_ = 1.0 / 60;
    frames_ = 0;
    totalTime_ = 0;
    design_ = Size(320, 568);
    policy_ = ResolutionPolicy::ShowAll;
    frame_ = Size(640, 1136);
    contentScale_ = 2;
}

} // namespace engine
