/*
 * Changes node properties over time through small reference-counted actions. startWithTarget()
 * records the starting state, advance() consumes frame time, and intervals turn elapsed time into
 * a progress value for update(). What advance() returns is the time it did not need, which
 * composites pass on to the next child so that chains do not lose part of a frame. An action that
 * finishes is done; one that is stopped drops its target, and composites check for that after each
 * child because a callback may stop them.
 */
#include "engine/Action.h"

#include <algorithm>
#include <cmath>

#include "engine/Animation.h"
#include "engine/Node.h"
#include "engine/Sprite.h"

namespace engine {

namespace {
// Hands the creation reference to the autorelease pool, so a caller that wants to keep the action
// past the next drain must hold its own reference, as the action manager and the composites do.
template <class T>
T* made(T* a) {
    a->autorelease();
    return a;
}
float lerp(float a, float b, float t) { return a + (b - a) * t; }
std::uint8_t lerp8(std::uint8_t a, std::uint8_t b, float t) {
    // Rounds rather than truncates: halfway from 0 to 255 is 127.5, which becomes 128. Progress
    // must stay within 0 to 1 for the result to fit a byte.
    return static_cast<std::uint8_t>(std::lround(lerp(a, b, t)));
}
// Below this an interval counts as having no duration.
constexpr double kNoDuration = 2 * Action::kTimeEpsilon;
} // namespace

// Clearing both flags is what lets Repeat and RepeatForever run the same instance again.
void Action::startWithTarget(Node* target) {
    target_ = target;
    done_ = false;
    stopped_ = false;
}

void Action::stop() {
    stopped_ = true;
    target_ = nullptr;
}

void ActionInterval::startWithTarget(Node* target) {
    Action::startWithTarget(target);
    elapsed_ = 0;
}

double ActionInterval::advance(double dt) {
    if (done_ || stopped_) return dt;
    elapsed_ += dt;
    // The tolerance lets an interval end on the frame where the summed steps fall short by only a
    // rounding error; that is also why the leftover below is clamped at zero.
    if (elapsed_ >= duration_ - kTimeEpsilon) {
        done_ = true;
        update(1.0f);
        return std::max(0.0, elapsed_ - duration_);
    }
    update(duration_ > 0 ? static_cast<float>(elapsed_ / duration_) : 1.0f);
    return 0;
}

double ActionInstant::advance(double dt) {
    if (done_ || stopped_) return dt;
    // Set before execute() so that code called from it already sees this action as done; a lookup
    // by tag, for example, skips it.
    done_ = true;
    execute();
    // An instant uses no time, so the next action in a sequence gets the full step.
    return dt;
}

// ---- instants

CallFunc* CallFunc::create(std::function<void()> fn) {
    auto* a = new CallFunc();
    a->fn_ = std::move(fn);
    return made(a);
}
void CallFunc::execute() {
    if (fn_) {
        // The function may stop this action (and so release its captures'
        // owner); run a copy.
        auto fn = fn_;
        fn();
    }
}

Show* Show::create() { return made(new Show()); }
void Show::execute() { if (target_) target_->setVisible(true); }
Hide* Hide::create() { return made(new Hide()); }
void Hide::execute() { if (target_) target_->setVisible(false); }
RemoveSelf* RemoveSelf::create() { return made(new RemoveSelf()); }
void RemoveSelf::execute() { if (target_) target_->removeFromParent(); }

// ---- intervals

DelayTime* DelayTime::create(float d) {
    auto* a = new DelayTime();
    a->duration_ = std::max(0.0f, d);
    return made(a);
}

MoveTo* MoveTo::create(float d, const Vec2& to) {
    auto* a = new MoveTo();
    a->duration_ = std::max(0.0f, d);
    a->to_ = to;
    return made(a);
}
void MoveTo::startWithTarget(Node* t) {
    ActionInterval::startWithTarget(t);
    // Read at start and not at creation, so a move placed later in a sequence begins wherever the
    // earlier steps left the node.
    from_ = t->getPosition();
}
void MoveTo::update(float t) {
    if (target_) target_->setPosition(lerp(from_.x, to_.x, t), lerp(from_.y, to_.y, t));
}

MoveBy* MoveBy::create(float d, const Vec2& delta) {
    auto* a = new MoveBy();
    a->duration_ = std::max(0.0f, d);
    a->delta_ = delta;
    return made(a);
}
void MoveBy::startWithTarget(Node* t) {
    ActionInterval::startWithTarget(t);
    from_ = t->getPosition();
}
void MoveBy::update(float t) {
    // Computed from the recorded start and not added to the current position, so rounding does not
    // build up. Two of these running on one node therefore do not add up: the one updated last
    // sets the position.
    if (target_) target_->setPosition(from_ + delta_ * t);
}

ScaleTo* ScaleTo::create(float d, float sx, float sy) {
    auto* a = new ScaleTo();
    a->duration_ = std::max(0.0f, d);
    a->toX_ = sx;
    a->toY_ = sy;
    return made(a);
}
void ScaleTo::startWithTarget(Node* t) {
    ActionInterval::startWithTarget(t);
    fromX_ = t->getScaleX();
    fromY_ = t->getScaleY();
}
void ScaleTo::update(float t) {
    if (target_) target_->setScale(lerp(fromX_, toX_, t), lerp(fromY_, toY_, t));
}

ScaleBy* ScaleBy::create(float d, float sx, float sy) {
    auto* a = new ScaleBy();
    a->duration_ = std::max(0.0f, d);
    a->byX_ = sx;
    a->byY_ = sy;
    return made(a);
}
void ScaleBy::startWithTarget(Node* t) {
    // The base call must come first because it fills fromX_ and fromY_. A node at scale 2 with
    // factor 1.5 ends at 3, and repeating the action takes it from 3 to 4.5.
    ScaleTo::startWithTarget(t);
    toX_ = fromX_ * byX_;
    toY_ = fromY_ * byY_;
}

RotateTo* RotateTo::create(float d, float deg) {
    auto* a = new RotateTo();
    a->duration_ = std::max(0.0f, d);
    a->to_ = deg;
    return made(a);
}
void RotateTo::startWithTarget(Node* t) {
    ActionInterval::startWithTarget(t);
    from_ = t->getRotation();
}
void RotateTo::update(float t) {
    // Plain interpolation with no wrap at 360: going from 350 to 10 turns back through 340
    // degrees, not forward through 20.
    if (target_) target_->setRotation(lerp(from_, to_, t));
}

RotateBy* RotateBy::create(float d, float deg) {
    auto* a = new RotateBy();
    a->duration_ = std::max(0.0f, d);
    a->by_ = deg;
    return made(a);
}
void RotateBy::startWithTarget(Node* t) {
    ActionInterval::startWithTarget(t);
    from_ = t->getRotation();
}
void RotateBy::update(float t) {
    if (target_) target_->setRotation(from_ + by_ * t);
}

FadeTo* FadeTo::create(float d, std::uint8_t o) {
    auto* a = new FadeTo();
    a->duration_ = std::max(0.0f, d);
    a->to_ = o;
    return made(a);
}
void FadeTo::startWithTarget(Node* t) {
    ActionInterval::startWithTarget(t);
    from_ = t->getOpacity();
}
void FadeTo::update(float t) {
    if (target_) target_->setOpacity(lerp8(from_, to_, t));
}
FadeIn* FadeIn::create(float d) {
    auto* a = new FadeIn();
    a->duration_ = std::max(0.0f, d);
    a->to_ = 255;
    return made(a);
}
FadeOut* FadeOut::create(float d) {
    auto* a = new FadeOut();
    a->duration_ = std::max(0.0f, d);
    a->to_ = 0;
    return made(a);
}

TintTo* TintTo::create(float d, std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    auto* a = new TintTo();
    a->duration_ = std::max(0.0f, d);
    a->to_ = Color3B(r, g, b);
    return made(a);
}
void TintTo::startWithTarget(Node* t) {
    ActionInterval::startWithTarget(t);
    from_ = t->getColor();
}
void TintTo::update(float t) {
    if (target_)
        target_->setColor(Color3B(lerp8(from_.r, to_.r, t), lerp8(from_.g, to_.g, t), lerp8(from_.b, to_.b, t)));
}

Blink* Blink::create(float d, int times) {
    auto* a = new Blink();
    a->duration_ = std::max(0.0f, d);
    a->times_ = std::max(1, times);
    return made(a);
}
void Blink::startWithTarget(Node* t) {
    ActionInterval::startWithTarget(t);
    originalVisible_ = t->isVisible();
}
void Blink::update(float t) {
    if (!target_) return;
    if (t >= 1.0f) {
        target_->setVisible(originalVisible_);
        return;
    }
    float slice = 1.0f / static_cast<float>(times_);
    // Each slice starts with the opposite visibility and ends with the original one. With times_ =
    // 2 a slice is 0.5: for a visible node, progress 0.1 hides it and 0.3 shows it again.
    float m = std::fmod(t, slice);
    target_->setVisible(m > slice / 2 ? originalVisible_ : !originalVisible_);
}
void Blink::stop() {
    // Restores visibility when the blink is cut short. It must run before the base stop(), which
    // clears target_.
    if (target_) target_->setVisible(originalVisible_);
    ActionInterval::stop();
}

CardinalSplineTo* CardinalSplineTo::create(float d, const std::vector<Vec2>& points, float tension) {
    auto* a = new CardinalSplineTo();
    a->duration_ = std::max(0.0f, d);
    a->points_ = points;
    a->tension_ = tension;
    return made(a);
}
// Moves along a curve through points_, which are absolute positions: at progress 0 the node is
// placed on the first point, wherever it stood before.
void CardinalSplineTo::update(float t) {
    if (!target_ || points_.empty()) return;
    const std::size_t n = points_.size();
    if (n == 1) {
        target_->setPosition(points_[0]);
        return;
    }
    const float segments = static_cast<float>(n - 1);
    std::size_t p;
    float lt;
    if (t >= 1.0f) {
        p = n - 1;
        lt = 1.0f;
    } else {
        // The whole part picks the segment and the fraction is the place within it. With 4 points
        // there are 3 segments, so t = 0.5 gives 1.5: halfway between points 1 and 2.
        p = static_cast<std::size_t>(t * segments);
        lt = t * segments - static_cast<float>(p);
    }
    // Neighbours beyond either end repeat the end point. This also makes t = 1 land on the last
    // point, where p + 1 would lie outside the list.
    auto at = [&](long i) { return points_[static_cast<std::size_t>(std::clamp<long>(i, 0, long(n) - 1))]; };
    long pi = static_cast<long>(p);
    Vec2 p0 = at(pi - 1), p1 = at(pi), p2 = at(pi + 1), p3 = at(pi + 2);
    // Cardinal spline basis; s = (1 − tension) / 2 scales the tangents.
    float s = (1 - tension_) / 2;
    float t2 = lt * lt, t3 = t2 * lt;
    // The four weights add up to 1 for any tension. With tension 0 and lt = 0.5 they are -0.0625,
    // 0.5625, 0.5625 and -0.0625. Tension 1 makes s zero, which leaves straight lines between the
    // points.
    float b1 = s * (-t3 + 2 * t2 - lt);
    float b2 = s * (-t3 + t2) + (2 * t3 - 3 * t2 + 1);
    float b3 = s * (t3 - 2 * t2 + lt) + (-2 * t3 + 3 * t2);
    float b4 = s * (t3 - t2);
    target_->setPosition(p0.x * b1 + p1.x * b2 + p2.x * b3 + p3.x * b4,
                         p0.y * b1 + p1.y * b2 + p2.y * b3 + p3.y * b4);
}

Animate* Animate::create(Animation* animation) {
    if (!animation) return nullptr;
    auto* a = new Animate();
    a->animation_ = animation;
    // Taken once, so frames added to the animation later do not lengthen this action.
    a->duration_ = animation->getDuration();
    return made(a);
}
void Animate::startWithTarget(Node* t) {
    ActionInterval::startWithTarget(t);
    // No real index equals -1, so the first update sets a frame. The original frame is retained
    // because the sprite may drop it while the animation runs; it stays empty for a node that is
    // not a Sprite.
    lastIndex_ = -1;
    auto* s = dynamic_cast<Sprite*>(t);
    originalFrame_ = s ? RefPtr<Ref>(s->getSpriteFrame()) : RefPtr<Ref>();
}
void Animate::update(float t) {
    auto* s = dynamic_cast<Sprite*>(target_);
    const auto& frames = animation_->getFrames();
    if (!s || frames.empty()) return;
    const std::size_t n = frames.size();
    const std::size_t total = n * animation_->getLoops();
    // Progress is spread over all loops. With 4 frames and 2 loops there are 8 steps: t = 0.6
    // gives 4.8, so step 4, which is frame 0 of the second loop. At t = 1 the step would be 8 and
    // is pulled back to 7.
    std::size_t k = static_cast<std::size_t>(static_cast<double>(t) * static_cast<double>(total));
    if (k >= total) k = total - 1;
    int index = static_cast<int>(k % n);
    if (t >= 1.0f && animation_->getRestoreOriginalFrame() && originalFrame_) {
        s->setSpriteFrame(static_cast<SpriteFrame*>(originalFrame_.get()));
        lastIndex_ = -1;
        return;
    }
    if (index != lastIndex_) {
        s->setSpriteFrame(frames[static_cast<std::size_t>(index)].get());
        lastIndex_ = index;
    }
}
void Animate::stop() {
    // Restores the frame when the animation is interrupted as well as after it ends, and must do
    // so before the base stop() clears target_.
    if (animation_ && animation_->getRestoreOriginalFrame() && originalFrame_)
        if (auto* s = dynamic_cast<Sprite*>(target_)) s->setSpriteFrame(static_cast<SpriteFrame*>(originalFrame_.get()));
    originalFrame_.reset();
    ActionInterval::stop();
}

// ---- composites

Sequence* Sequence::createWithVector(const std::vector<Action*>& actions) {
    auto* a = new Sequence();
    for (Action* x : actions)
        if (x) {
            // Null entries are skipped. The list holds a reference to each child, so the children
            // live as long as the sequence.
            a->actions_.emplace_back(x);
            a->duration_ += x->getDuration();
        }
    return made(a);
}
void Sequence::startWithTarget(Node* t) {
    Action::startWithTarget(t);
    current_ = 0;
    // Only the first child starts here; each later one starts when its turn comes and so records
    // the state left by the one before.
    if (!actions_.empty()) actions_[0]->startWithTarget(t);
}
void Sequence::stop() {
    // Only the current child can be in progress; the target check skips it if it has already been
    // stopped.
    if (current_ < actions_.size() && actions_[current_]->getTarget()) actions_[current_]->stop();
    Action::stop();
}
double Sequence::advance(double dt) {
    if (done_ || stopped_) return dt;
    if (actions_.empty()) {
        done_ = true;
        return dt;
    }
    Node* target = target_;
    double left = dt;
    while (true) {
        // The sequence keeps its actions while it runs; the manager keeps the sequence.
        Action* cur = actions_[current_].get();
        // Leftover time flows into the next child within the same call. With a 0.5 delay followed
        // by a move, a step of 0.7 ends the delay, returns 0.2, and the move starts and advances
        // by 0.2.
        left = cur->advance(left);
        if (stopped_) return 0;  // a callback stopped us
        if (!cur->isDone()) return 0;
        if (++current_ == actions_.size()) {
            done_ = true;
            return left;
        }
        actions_[current_]->startWithTarget(target);
    }
}

Spawn* Spawn::createWithVector(const std::vector<Action*>& actions) {
    auto* a = new Spawn();
    for (Action* x : actions)
        if (x) {
            a->actions_.emplace_back(x);
            // Children run side by side, so the longest one sets the duration.
            a->duration_ = std::max<double>(a->duration_, x->getDuration());
        }
    return made(a);
}
void Spawn::startWithTarget(Node* t) {
    Action::startWithTarget(t);
    elapsed_ = 0;
    for (auto& a : actions_) a->startWithTarget(t);
}
void Spawn::stop() {
    for (auto& a : actions_)
        if (a->getTarget()) a->stop();
    Action::stop();
}
double Spawn::advance(double dt) {
    if (done_ || stopped_) return dt;
    elapsed_ += dt;
    bool all = true;
    for (std::size_t i = 0; i < actions_.size(); ++i) {
        Action* a = actions_[i].get();
        // Each unfinished child gets the full step, since they share the time instead of passing
        // it on.
        if (!a->isDone()) a->advance(dt);
        if (stopped_) return 0;
        all = all && a->isDone();
    }
    if (!all) return 0;
    done_ = true;
    // Finishing depends on the children, but the leftover is measured against the longest:
    // durations 1 and 2 with 2.1 elapsed return about 0.1. An empty group finishes at once and
    // returns the whole step.
    return std::max(0.0, elapsed_ - duration_);
}

Repeat* Repeat::create(Action* action, unsigned times) {
    if (!action) return nullptr;
    auto* a = new Repeat();
    a->inner_ = action;
    // A count of 0 is treated as 1.
    a->times_ = std::max(1u, times);
    a->duration_ = static_cast<double>(action->getDuration()) * a->times_;
    return made(a);
}
void Repeat::startWithTarget(Node* t) {
    Action::startWithTarget(t);
    count_ = 0;
    inner_->startWithTarget(t);
}
void Repeat::stop() {
    if (inner_->getTarget()) inner_->stop();
    Action::stop();
}
double Repeat::advance(double dt) {
    if (done_ || stopped_) return dt;
    Node* target = target_;
    double left = dt;
    while (true) {
        // One step can span several passes. With an inner duration of 0.5, 3 times and a step of
        // 1.2, two passes finish and the third receives 0.2. An inner action without duration runs
        // all its passes in one call, bounded by times_.
        left = inner_->advance(left);
        if (stopped_) return 0;
        if (!inner_->isDone()) return 0;
        if (++count_ >= times_) {
            done_ = true;
            return left;
        }
        inner_->startWithTarget(target);
    }
}

RepeatForever* RepeatForever::create(Action* action) {
    if (!action) return nullptr;
    auto* a = new RepeatForever();
    a->inner_ = action;
    return made(a);
}
void RepeatForever::startWithTarget(Node* t) {
    Action::startWithTarget(t);
    inner_->startWithTarget(t);
}
void RepeatForever::stop() {
    if (inner_->getTarget()) inner_->stop();
    Action::stop();
}
// Does not set done_, so it ends only through stop(), and a sequence never gets past it.
double RepeatForever::advance(double dt) {
    if (stopped_) return 0;
    Node* target = target_;
    double left = dt;
    while (true) {
        left = inner_->advance(left);
        if (stopped_) return 0;
        if (!inner_->isDone()) return 0;
        // Restarted before the duration check so that the inner action is ready for the next
        // frame. From twice kTimeEpsilon upwards a pass cannot finish on zero leftover time, so
        // the loop ends.
        inner_->startWithTarget(target);
        // Without a duration the inner action would repeat without end.
        if (inner_->getDuration() < kNoDuration) return 0;
    }
}

} // namespace engine
