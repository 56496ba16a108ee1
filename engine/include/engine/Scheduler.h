#pragma once
// Per-frame updates and interval timers.
//
// Order within one Scheduler::update(dt):
//   1. per-frame updates (Node::update), by priority (lower first), equal
//      priorities in the order they were scheduled;
//   2. timers, in the order they were created (a timer whose key is reused
//      keeps its place).
// A timer or update scheduled during the pass first runs in the next frame;
// one unscheduled during the pass does not run again, not even later in the
// same pass. A timer that is due several times within one dt runs that many
// times (each call receives the interval as dt), unless it is unscheduled
// by one of those calls. Targets that are not running or are paused are
// skipped and their timers do not advance. Timers without a target (nullptr)
// are global and always run.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace engine {

class Node;

class Scheduler {
public:
    using Callback = std::function<void(float)>;

    void schedule(Callback callback, Node* target, float interval, unsigned repeat, float delay,
                  const std::string& key);
    void unschedule(const std::string& key, Node* target);
    void unscheduleAllForTarget(Node* target);
    bool isScheduled(const std::string& key, const Node* target) const;
    void scheduleUpdate(Node* target, int priority);
    void unscheduleUpdate(Node* target);
    void update(float dt);
    void unscheduleAll();
    // The same as target->pause() / resume(): also pauses its actions and listeners.
    static void pauseTarget(Node* target);
    static void resumeTarget(Node* target);
    std::size_t timerCount() const;

private:
    struct Timer {
        Callback callback;
        Node* target = nullptr;
        std::string key;
        double interval = 0, delay = 0, elapsed = 0;
        unsigned repeat = 0, calls = 0;
        bool useDelay = false;
        bool dead = false;
        std::uint64_t serial = 0;
    };
    struct UpdateEntry {
        Node* target = nullptr;
        int priority = 0;
        std::uint64_t order = 0;
        bool dead = false;
        std::uint64_t serial = 0;
    };
    void fire(Timer& t, float dt);
    std::vector<std::unique_ptr<Timer>> timers_;
    std::vector<UpdateEntry> updates_;
    std::uint64_t order_ = 0;
    std::uint64_t serial_ = 1;
    bool updating_ = false;
    std::uint64_t passSerial_ = 0;
};

} // namespace engine
