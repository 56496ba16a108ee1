#pragma once
// Intrusive reference counting for everything that lives in the scene graph
// (nodes, actions, listeners, textures, frames, animations).
//
// Rules:
// - create() functions return a raw pointer that is "autoreleased": the
//   object is kept alive until the end of the current frame (Director::step
//   drains the pool; Director::reset and AutoreleasePool::drain do too). Keep
//   it by adding it to a parent, running it, caching it, or holding a RefPtr.
// - A parent holds a reference to each child; the action manager, the
//   scheduler and the event dispatcher do NOT hold references to their
//   targets: a node's actions, timers and listeners end with the node.
// - While the engine calls user code for a node (timer, action, listener)
//   it holds a temporary reference, so removing the node from inside its own
//   callback is safe.
// - Single-threaded: only the main thread touches reference counts.
#include <concepts>
#include <cstdint>
#include <utility>
#include <vector>

namespace engine {

class Ref {
public:
    Ref(const Ref&) = delete;
    Ref& operator=(const Ref&) = delete;
    virtual ~Ref() = default;

    void retain() { ++refs_; }
    void release() {
        if (--refs_ == 0) delete this;
    }
    // Releases once at the end of the frame.
    Ref* autorelease();
    int getReferenceCount() const { return refs_; }

protected:
    Ref() = default;

private:
    int refs_ = 1;
};

// A strong reference.
template <class T>
class RefPtr {
public:
    RefPtr() = default;
    RefPtr(std::nullptr_t) {}
    RefPtr(T* p) : p_(p) { if (p_) p_->retain(); }
    RefPtr(const RefPtr& o) : p_(o.p_) { if (p_) p_->retain(); }
    RefPtr(RefPtr&& o) noexcept : p_(o.p_) { o.p_ = nullptr; }
    template <class U>
    RefPtr(const RefPtr<U>& o) : p_(o.get()) { if (p_) p_->retain(); }
    ~RefPtr() { if (p_) p_->release(); }
    RefPtr& operator=(RefPtr o) noexcept { std::swap(p_, o.p_); return *this; }

    T* get() const { return p_; }
    T* operator->() const { return p_; }
    T& operator*() const { return *p_; }
    explicit operator bool() const { return p_ != nullptr; }
    bool operator==(const RefPtr& o) const { return p_ == o.p_; }
    bool operator==(const T* o) const { return p_ == o; }
    void reset() { RefPtr().swapWith(*this); }
    void swapWith(RefPtr& o) noexcept { std::swap(p_, o.p_); }

    // Takes over a reference the caller already owns (no retain).
    static RefPtr adopt(T* p) { RefPtr r; r.p_ = p; return r; }

private:
    T* p_ = nullptr;
};

// Objects released at the end of the frame.
class AutoreleasePool {
public:
    static AutoreleasePool& instance();
    void add(Ref* r) { objects_.push_back(r); }
    // Releases everything added so far (objects added while draining are
    // released too).
    void drain();
    std::size_t size() const { return objects_.size(); }

private:
    std::vector<Ref*> objects_;
};

inline Ref* Ref::autorelease() {
    AutoreleasePool::instance().add(this);
    return this;
}

// The usual create(): new T(args...), then init() when T has one (false
// frees it and gives nullptr), then autoreleased.
//   static GameLayer* create() { return engine::makeRef<GameLayer>(); }
template <class T, class... A>
T* makeRef(A&&... args) {
    T* p = new T(std::forward<A>(args)...);
    if constexpr (requires { { p->init() } -> std::convertible_to<bool>; }) {
        if (!p->init()) {
            delete p;
            return nullptr;
        }
    }
    p->autorelease();
    return p;
}

} // namespace engine
