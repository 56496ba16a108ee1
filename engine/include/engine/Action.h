#pragma once
// Actions: changes of a node over time, run by the ActionManager
// (Node::runAction). An action instance runs on one node at a time.
//
// Time is exact across frame rates: an action that ends within a frame hands
// the rest of the frame's time to what follows it (the next action of a
// sequence, the next round of a repeat), so sixty steps of 1/60 s and one
// step of 1 s reach the same state with the same callbacks. A step ends an
// interval when its elapsed time is within 1 µs of the duration.
#include <functional>
#include <initializer_list>
#include <vector>

#include "engine/Ref.h"
#include "engine/Types.h"

namespace engine {

class Animation;
class Node;

class Action : public Ref {
public:
    static constexpr int INVALID_TAG = -1;
    static constexpr double kTimeEpsilon = 1e-6;

    int getTag() const { return tag_; }
    void setTag(int tag) { tag_ = tag; }
    Node* getTarget() const { return target_; }
    float getDuration() const { return static_cast<float>(duration_); }

    // Captures the start state; called when the action starts running.
    virtual void startWithTarget(Node* target);
    // Ends the action early (no more changes to the target).
    virtual void stop();
    virtual bool isDone() const { return done_; }
    bool isStopped() const { return stopped_; }
    // Moves the action on by dt seconds; returns the part of dt left over
    // when it finished within this step (0 otherwise).
    virtual double advance(double dt) = 0;

protected:
    Action() = default;
    Node* target_ = nullptr;
    int tag_ = INVALID_TAG;
    double duration_ = 0;
    bool done_ = false;
    bool stopped_ = false;

private:
    friend class ActionManager;
    std::uint64_t addedSerial_ = 0;
};

using FiniteTimeAction = Action;

class ActionInterval : public Action {
public:
    double advance(double dt) override;
    void startWithTarget(Node* target) override;
    double getElapsed() const { return elapsed_; }

protected:
    // t from 0 to 1.
    virtual void update(float t) = 0;
    double elapsed_ = 0;
};

class ActionInstant : public Action {
public:
    double advance(double dt) override;

protected:
    virtual void execute() = 0;
};

// ---- instants
class CallFunc : public ActionInstant {
public:
    static CallFunc* create(std::function<void()> fn);

protected:
    void execute() override;
    std::function<void()> fn_;
};

class Show : public ActionInstant {
public:
    static Show* create();

protected:
    void execute() override;
};

class Hide : public ActionInstant {
public:
    static Hide* create();

protected:
    void execute() override;
};

// Removes the target from its parent (with cleanup).
class RemoveSelf : public ActionInstant {
public:
    static RemoveSelf* create();

protected:
    void execute() override;
};

// ---- intervals
class DelayTime : public ActionInterval {
public:
    static DelayTime* create(float duration);

protected:
    void update(float) override {}
};

class MoveTo : public ActionInterval {
public:
    static MoveTo* create(float duration, const Vec2& to);
    void startWithTarget(Node* target) override;

protected:
    void update(float t) override;
    Vec2 from_, to_;
};

class MoveBy : public ActionInterval {
public:
    static MoveBy* create(float duration, const Vec2& delta);
    void startWithTarget(Node* target) override;

protected:
    void update(float t) override;
    Vec2 from_, delta_;
};

class ScaleTo : public ActionInterval {
public:
    static ScaleTo* create(float duration, float s) { return create(duration, s, s); }
    static ScaleTo* create(float duration, float sx, float sy);
    void startWithTarget(Node* target) override;

protected:
    void update(float t) override;
    float fromX_ = 1, fromY_ = 1, toX_ = 1, toY_ = 1;
};

// Multiplies the scale the target has when it starts.
class ScaleBy : public ScaleTo {
public:
    static ScaleBy* create(float duration, float s) { return create(duration, s, s); }
    static ScaleBy* create(float duration, float sx, float sy);
    void startWithTarget(Node* target) override;

protected:
    float byX_ = 1, byY_ = 1;
};

class RotateTo : public ActionInterval {
public:
    static RotateTo* create(float duration, float degrees);
    void startWithTarget(Node* target) override;

protected:
    void update(float t) override;
    float from_ = 0, to_ = 0;
};

class RotateBy : public ActionInterval {
public:
    static RotateBy* create(float duration, float degrees);
    void startWithTarget(Node* target) override;

protected:
    void update(float t) override;
    float from_ = 0, by_ = 0;
};

class FadeTo : public ActionInterval {
public:
    static FadeTo* create(float duration, std::uint8_t opacity);
    void startWithTarget(Node* target) override;

protected:
    void update(float t) override;
    std::uint8_t from_ = 255, to_ = 255;
};

class FadeIn : public FadeTo {
public:
    static FadeIn* create(float duration);
};

class FadeOut : public FadeTo {
public:
    static FadeOut* create(float duration);
};

class TintTo : public ActionInterval {
public:
    static TintTo* create(float duration, std::uint8_t r, std::uint8_t g, std::uint8_t b);
    void startWithTarget(Node* target) override;

protected:
    void update(float t) override;
    Color3B from_, to_;
};

// Toggles visibility times times; the visibility at the start is restored
// at the end (and when stopped).
class Blink : public ActionInterval {
public:
    static Blink* create(float duration, int times);
    void startWithTarget(Node* target) override;
    void stop() override;

protected:
    void update(float t) override;
    int times_ = 1;
    bool originalVisible_ = true;
};

// Moves through the points along a cardinal spline; tension 0 is a
// Catmull-Rom curve, 1 gives straight lines.
class CardinalSplineTo : public ActionInterval {
public:
    static CardinalSplineTo* create(float duration, const std::vector<Vec2>& points, float tension);

protected:
    void update(float t) override;
    std::vector<Vec2> points_;
    float tension_ = 0;
};

// Shows the frames of an animation on a Sprite target.
class Animate : public ActionInterval {
public:
    static Animate* create(Animation* animation);
    void startWithTarget(Node* target) override;
    void stop() override;
    Animation* getAnimation() const { return animation_.get(); }

protected:
    void update(float t) override;
    RefPtr<Animation> animation_;
    RefPtr<Ref> originalFrame_;
    int lastIndex_ = -1;
};

// ---- composites
class Sequence : public Action {
public:
    // Sequence::create(a, b, c) or (a, b, c, nullptr).
    template <class... A>
    static Sequence* create(Action* first, A... rest) {
        std::vector<Action*> v{first};
        (push(v, rest), ...);
        return createWithVector(v);
    }
    static Sequence* createWithVector(const std::vector<Action*>& actions);
    void startWithTarget(Node* target) override;
    void stop() override;
    double advance(double dt) override;

protected:
    static void push(std::vector<Action*>& v, Action* a) { if (a) v.push_back(a); }
    static void push(std::vector<Action*>&, std::nullptr_t) {}
    std::vector<RefPtr<Action>> actions_;
    std::size_t current_ = 0;
};

class Spawn : public Action {
public:
    template <class... A>
    static Spawn* create(Action* first, A... rest) {
        std::vector<Action*> v{first};
        (push(v, rest), ...);
        return createWithVector(v);
    }
    static Spawn* createWithVector(const std::vector<Action*>& actions);
    void startWithTarget(Node* target) override;
    void stop() override;
    double advance(double dt) override;

protected:
    static void push(std::vector<Action*>& v, Action* a) { if (a) v.push_back(a); }
    static void push(std::vector<Action*>&, std::nullptr_t) {}
    std::vector<RefPtr<Action>> actions_;
    double elapsed_ = 0;
};

class Repeat : public Action {
public:
    static Repeat* create(Action* action, unsigned times);
    void startWithTarget(Node* target) override;
    void stop() override;
    double advance(double dt) override;

protected:
    RefPtr<Action> inner_;
    unsigned times_ = 1, count_ = 0;
};

// Never done. An inner action of no duration runs once per frame.
class RepeatForever : public Action {
public:
    static RepeatForever* create(Action* action);
    void startWithTarget(Node* target) override;
    void stop() override;
    double advance(double dt) override;
    Action* getInnerAction() const { return inner_.get(); }

protected:
    RefPtr<Action> inner_;
};

} // namespace engine
