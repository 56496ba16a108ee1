#pragma once
// Touches and keys.
//
// One-by-one touch listeners: onTouchBegan returns whether the listener
// claims the touch; moved, ended and cancelled go only to the listeners that
// claimed it. A claiming listener that swallows stops the touch from reaching
// the listeners after it. Order: fixed-priority listeners with a negative
// priority (lowest first), then scene-graph listeners (the node drawn last
// first), then fixed priorities above 0. A scene-graph listener only hears
// while its node is running, not paused and visible with all its ancestors.
// Listeners may be added or removed, and nodes removed, inside any callback:
// dispatch works on a snapshot and skips what was removed meanwhile.
//
// Touch locations are in world points (the design area, origin bottom-left).
#include <functional>
#include <set>
#include <vector>

#include "engine/Ref.h"
#include "engine/Types.h"

namespace engine {

class Node;

class Touch {
public:
    int getID() const { return id_; }
    Vec2 getLocation() const { return location_; }
    Vec2 getPreviousLocation() const { return previous_; }
    Vec2 getStartLocation() const { return start_; }
    Vec2 getDelta() const { return location_ - previous_; }

    int id_ = 0;
    Vec2 location_, previous_, start_;
};

class Event {
public:
    enum class Type { Touch, Keyboard };
    explicit Event(Type t) : type_(t) {}
    Type getType() const { return type_; }
    void stopPropagation() { stopped_ = true; }
    bool isStopped() const { return stopped_; }
    // The node of the listener being called (scene-graph listeners).
    Node* getCurrentTarget() const { return current_; }

    Node* current_ = nullptr;

private:
    Type type_;
    bool stopped_ = false;
};

// Key codes; the device's back key is 6 (Escape on a desktop keyboard maps to it).
enum class KeyCode : int {
    None = 0,
    Back = 6,
    Escape = 6,
    Backspace = 7,
    Tab = 8,
    Enter = 35,
    Space = 59,
    Menu = 15,
    LeftArrow = 26,
    RightArrow = 27,
    UpArrow = 28,
    DownArrow = 29,
    // Letter keys carry their capital's character code; only the ones a
    // game listens to are named.
    M = 'M',
};

class EventListener : public Ref {
public:
    enum class Type { TouchOneByOne, Keyboard };
    Type getType() const { return type_; }
    void setEnabled(bool e) { enabled_ = e; }
    bool isEnabled() const { return enabled_; }
    bool isRegistered() const { return registered_; }
    Node* getSceneGraphNode() const { return node_; }
    int getFixedPriority() const { return priority_; }

protected:
    explicit EventListener(Type t) : type_(t) {}

private:
    friend class EventDispatcher;
    Type type_;
    bool enabled_ = true;
    bool registered_ = false;
    Node* node_ = nullptr;
    int priority_ = 0;
    std::uint64_t order_ = 0;
};

class EventListenerTouchOneByOne : public EventListener {
public:
    static EventListenerTouchOneByOne* create();
    void setSwallowTouches(bool s) { swallow_ = s; }
    bool isSwallowTouches() const { return swallow_; }

    std::function<bool(Touch*, Event*)> onTouchBegan;
    std::function<void(Touch*, Event*)> onTouchMoved;
    std::function<void(Touch*, Event*)> onTouchEnded;
    std::function<void(Touch*, Event*)> onTouchCancelled;

private:
    friend class EventDispatcher;
    EventListenerTouchOneByOne() : EventListener(Type::TouchOneByOne) {}
    bool swallow_ = false;
    std::set<int> claimed_;
};

class EventListenerKeyboard : public EventListener {
public:
    static EventListenerKeyboard* create();
    std::function<void(KeyCode, Event*)> onKeyPressed;
    std::function<void(KeyCode, Event*)> onKeyReleased;

private:
    EventListenerKeyboard() : EventListener(Type::Keyboard) {}
};

class EventDispatcher {
public:
    // The listener belongs to the node: removed with it (cleanup or destruction).
    void addEventListenerWithSceneGraphPriority(EventListener* listener, Node* node);
    // priority must not be 0 (0 is refused with a log line).
    void addEventListenerWithFixedPriority(EventListener* listener, int priority);
    void removeEventListener(EventListener* listener);
    void removeEventListenersForTarget(Node* node);
    void removeAllEventListeners();
    std::size_t listenerCount() const;

    enum class TouchPhase { Began, Moved, Ended, Cancelled };
    // Delivers one touch phase now (the Director calls this in its input
    // stage; tests may call it directly).
    void dispatchTouch(TouchPhase phase, Touch& touch);
    void dispatchKey(KeyCode code, bool pressed);

private:
    std::vector<RefPtr<EventListener>> ordered(EventListener::Type type);
    bool hears(const EventListener& l) const;
    std::vector<RefPtr<EventListener>> listeners_;
    std::uint64_t order_ = 0;
};

} // namespace engine
