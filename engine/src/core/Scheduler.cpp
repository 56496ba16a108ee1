/*
 * Calls per-frame updates by priority, then keyed timers in creation order, skipping targets that
 * are paused or not running. Unscheduling during a pass only marks an entry dead, and the entry is
 * erased when the pass ends, so callbacks may add and remove entries while the loops run. Entries
 * added during a pass carry its serial and first run in the next one. Each live entry with a
 * target is counted once in that node's timerCount_, so every path that marks one dead must also
 * lower the count.
 */
#include "engine/Scheduler.h"

#include <algorithm>

#include "engine/Action.h"
#include "engine/Node.h"

namespace engine {

namespace {
constexpr double kEps = Action::kTimeEpsilon;
// A timer without a target is never held back.
bool active(const Node* t) { return !t || (t->isRunning() && !t->isPaused()); }
} // namespace

void Scheduler::schedule(Callback callback, Node* target, float interval, unsigned repeat, float delay,
                         const std::string& key) {
    if (!callback) return;
    for (auto& t : timers_)
        if (!t->dead && t->target == target && t->key == key) {
            // Same key: new settings, same place in the order.
            t->callback = std::move(callback);
            t->interval = std::max(0.0f, interval);
            t->repeat = repeat;
            t->delay = std::max(0.0f, delay);
            t->useDelay = delay > 0;
            // Time and call count start over, but timerCount_ stays as it is because this is still
            // the same live entry.
            t->elapsed = 0;
            t->calls = 0;
            return;
        }
    auto t = std::make_unique<Timer>();
    t->callback = std::move(callback);
    t->target = target;
    t->key = key;
    // Negative values become 0, and an interval of 0 means every frame.
    t->interval = std::max(0.0f, interval);
    t->repeat = repeat;
    t->delay = std::max(0.0f, delay);
    t->useDelay = delay > 0;
    t->serial = updating_ ? passSerial_ : 0;
    if (target) ++target->timerCount_;
    timers_.push_back(std::move(t));
}

void Scheduler::unschedule(const std::string& key, Node* target) {
    for (auto& t : timers_)
        if (!t->dead && t->target == target && t->key == key) {
            // Not erased here, since update() may be walking the list; the end of the next pass
            // removes it.
            t->dead = true;
            if (target) --target->timerCount_;
            return;
        }
}

void Scheduler::unscheduleAllForTarget(Node* target) {
    if (!target) return;
    for (auto& t : timers_)
        if (!t->dead && t->target == target) {
            t->dead = true;
            --target->timerCount_;
        }
    unscheduleUpdate(target);
}

bool Scheduler::isScheduled(const std::string& key, const Node* target) const {
    for (const auto& t : timers_)
        if (!t->dead && t->target == target && t->key == key) return true;
    return false;
}

void Scheduler::scheduleUpdate(Node* target, int priority) {
    if (!target) return;
    for (auto& u : updates_)
        if (!u.dead && u.target == target) {
            // Asking again with the same priority keeps the node's place in the order.
            if (u.priority == priority) return;
            u.dead = true;  // re-added below with the new priority
            --target->timerCount_;
            break;
        }
    UpdateEntry e;
    e.target = target;
    e.priority = priority;
    e.order = ++order_;
    e.serial = updating_ ? passSerial_ : 0;
    ++target->timerCount_;
    // Sorted by priority, then by order of scheduling.
    auto it = std::upper_bound(updates_.begin(), updates_.end(), e, [](const UpdateEntry& a, const UpdateEntry& b) {
        return a.priority != b.priority ? a.priority < b.priority : a.order < b.order;
    });
    if (updating_) {
        // Do not disturb the pass under way: appended, sorted after it.
        updates_.push_back(e);
    } else {
        updates_.insert(it, e);
    }
}

void Scheduler::unscheduleUpdate(Node* target) {
    for (auto& u : updates_)
        if (!u.dead && u.target == target) {
            u.dead = true;
            --target->timerCount_;
            return;
        }
}

void Scheduler::fire(Timer& t, float dt) {
    // Keeps the node alive until the callback returns, even if the callback drops the last other
    // reference.
    RefPtr<Node> guard(t.target);
    Callback cb = t.callback;  // the callback may reschedule and replace its own function
    cb(dt);
}

void Scheduler::update(float dtf) {
    const double dt = dtf;
    updating_ = true;
    passSerial_ = ++serial_;

    // 1. per-frame updates
    const std::size_t nu = updates_.size();
    // The bound was read before the loop, so entries appended by an update stay outside it.
    for (std::size_t i = 0; i < nu; ++i) {
        // Copied because an append may move the vector's storage during the call.
        UpdateEntry e = updates_[i];
        // The dead flag is tested first: the target of a dead entry may already be freed.
        if (e.dead || e.serial == passSerial_ || !active(e.target)) continue;
        RefPtr<Node> guard(e.target);
        e.target->update(dtf);
    }

    // 2. timers, in creation order
    const std::size_t nt = timers_.size();
    for (std::size_t i = 0; i < nt; ++i) {
        // The pointer holds while timers_ grows, because each Timer has its own allocation and
        // none is erased before the loops end.
        Timer* t = timers_[i].get();
        if (t->dead || t->serial == passSerial_ || !active(t->target)) continue;
        t->elapsed += dt;
        const bool forever = t->repeat == REPEAT_FOREVER;
        // repeat counts the calls after the first: 0 gives one call, 2 gives three.
        auto finished = [&] { return !forever && t->calls > t->repeat; };
        auto kill = [&] {
            if (!t->dead) {
                t->dead = true;
                if (t->target) --t->target->timerCount_;
            }
        };
        if (t->useDelay) {
            if (t->elapsed + kEps < t->delay) continue;
            t->useDelay = false;
            // Time beyond the delay counts towards the first interval: a delay of 1 reached at
            // 1.25 leaves 0.25.
            t->elapsed -= t->delay;
            ++t->calls;
            fire(*t, static_cast<float>(t->delay));
            if (t->dead) continue;
            if (finished()) { kill(); continue; }
            // The delayed call was this frame's call; without this the every-frame branch would
            // fire again at once.
            if (t->interval <= 0) { t->elapsed = 0; continue; }
        }
        if (t->interval <= 0) {
            // Every frame.
            t->elapsed = 0;
            ++t->calls;
            fire(*t, dtf);
            if (!t->dead && finished()) kill();
            continue;
        }
        // A long frame catches up: with interval 0.5 and 1.2 elapsed it fires twice and keeps 0.2.
        // The tolerance lets a sum that rounding left just short still count.
        while (!t->dead && t->elapsed + kEps >= t->interval) {
            t->elapsed -= t->interval;
            ++t->calls;
            fire(*t, static_cast<float>(t->interval));
            // A dead timer's target may be gone: the call may have freed it.
            if (t->dead) break;
            if (finished()) kill();
            else if (!active(t->target)) break;
        }
        // Firing within the tolerance can leave a tiny negative remainder.
        if (t->elapsed < 0) t->elapsed = 0;
    }

    updating_ = false;
    updates_.erase(std::remove_if(updates_.begin(), updates_.end(), [](const UpdateEntry& u) { return u.dead; }),
                   updates_.end());
    // Puts entries appended during the pass in their place; scheduling order decides between equal
    // priorities.
    std::stable_sort(updates_.begin(), updates_.end(), [](const UpdateEntry& a, const UpdateEntry& b) {
        return a.priority != b.priority ? a.priority < b.priority : a.order < b.order;
    });
    timers_.erase(std::remove_if(timers_.begin(), timers_.end(), [](const std::unique_ptr<Timer>& t) { return t->dead; }),
                  timers_.end());
}

void Scheduler::unscheduleAll() {
    for (auto& t : timers_)
        if (!t->dead) {
            t->dead = true;
            if (t->target) --t->target->timerCount_;
        }
    for (auto& u : updates_)
        if (!u.dead) {
            u.dead = true;
            --u.target->timerCount_;
        }
    // During a pass the entries stay, because update() still holds pointers and indexes into both
    // lists.
    if (!updating_) {
        timers_.clear();
        updates_.clear();
    }
}

void Scheduler::pauseTarget(Node* target) {
    if (target) target->pause();
}

void Scheduler::resumeTarget(Node* target) {
    if (target) target->resume();
}

// Counts keyed timers only, not per-frame updates.
std::size_t Scheduler::timerCount() const {
    std::size_t n = 0;
    for (const auto& t : timers_)
        if (!t->dead) ++n;
    return n;
}

} // namespace engine
