/*
 * Runs the actions attached to nodes, once per frame. Each node carries its own action list, and
 * targets_ lists the nodes that have one, with actionSlot_ as the node's index there. Callbacks
 * may add or remove actions and nodes during update(), so removal leaves empty entries whose
 * indexes stay valid, and these are squeezed out later.
 */
#include "engine/ActionManager.h"

#include <algorithm>

#include "engine/Action.h"
#include "engine/Node.h"

namespace engine {

void ActionManager::addAction(Action* action, Node* target) {
    if (!action || !target) return;
    if (action->getTarget() && !action->isStopped() && !action->isDone()) {
        // Already running somewhere: an action instance runs on one node at a time.
        return;
    }
    // An action added during a pass carries that pass's serial, so update() skips it until the
    // next frame.
    action->addedSerial_ = updating_ ? serial_ : 0;
    target->actions_.push_back(RefPtr<Action>(action));
    // A negative slot means the node is not in targets_ yet; this keeps it from being listed
    // twice.
    if (target->actionSlot_ < 0) {
        target->actionSlot_ = static_cast<int>(targets_.size());
        targets_.push_back(target);
    }
    action->startWithTarget(target);
}

namespace {
// Empties the slot (compacted at the next update) and stops the action.
void stopSlot(Node* target, RefPtr<Action>& slot, bool& holes) {
    // This reference keeps the action alive while stop() runs. The slot is emptied first, so
    // anything stop() triggers no longer finds the action in the list.
    RefPtr<Action> keep = slot;
    slot.reset();
    holes = true;
    keep->stop();
    (void)target;
}
} // namespace

void ActionManager::removeAction(Action* action) {
    if (!action) return;
    Node* t = action->getTarget();
    if (!t) return;
    // Only top-level actions are in this list, so passing a child of a sequence or another
    // composite removes nothing.
    for (auto& a : t->actions_)
        if (a.get() == action) {
            stopSlot(t, a, t->actionHoles_);
            return;
        }
}

void ActionManager::removeActionByTag(int tag, Node* target) {
    if (!target) return;
    for (auto& a : target->actions_)
        if (a && a->getTag() == tag) {
            stopSlot(target, a, target->actionHoles_);
            return;
        }
}

void ActionManager::removeAllActionsByTag(int tag, Node* target) {
    if (!target) return;
    for (auto& a : target->actions_)
        if (a && a->getTag() == tag) stopSlot(target, a, target->actionHoles_);
}

void ActionManager::removeAllActionsFromTarget(Node* target) {
    if (!target) return;
    std::vector<RefPtr<Action>> old;
    // The list is detached before any stop() runs, so actions added meanwhile go into a fresh list
    // and are not stopped here.
    old.swap(target->actions_);
    target->actionHoles_ = false;
    if (target->actionSlot_ >= 0) {
        targets_[static_cast<std::size_t>(target->actionSlot_)] = nullptr;
        target->actionSlot_ = -1;
        targetHoles_ = true;
    }
    for (auto& a : old)
        if (a) a->stop();
}

Action* ActionManager::getActionByTag(int tag, const Node* target) const {
    if (!target) return nullptr;
    for (const auto& a : target->actions_)
        if (a && a->getTag() == tag && !a->isDone()) return a.get();
    return nullptr;
}

std::size_t ActionManager::getNumberOfRunningActionsInTarget(const Node* target) const {
    if (!target) return 0;
    std::size_t n = 0;
    for (const auto& a : target->actions_)
        if (a && !a->isDone()) ++n;
    return n;
}

void ActionManager::update(float dt) {
    updating_ = true;
    const std::uint64_t pass = serial_;
    // Nodes listed during the pass lie beyond n and wait for the next frame. Entries are read by
    // index because targets_ may reallocate.
    const std::size_t n = targets_.size();
    for (std::size_t i = 0; i < n; ++i) {
        Node* t = targets_[i];
        if (!t || !t->running_ || t->paused_) continue;
        RefPtr<Node> guard(t);  // a callback may remove the node
        const std::size_t m = t->actions_.size();
        // The second bound matters when a callback empties the list, and m keeps newly added
        // entries out.
        for (std::size_t j = 0; j < m && j < t->actions_.size(); ++j) {
            Action* raw = t->actions_[j].get();
            if (!raw || raw->addedSerial_ == pass || raw->isStopped()) continue;
            RefPtr<Action> a(raw);  // a callback may stop it
            a->advance(dt);
            if (a->isDone() && !a->isStopped()) {
                // The callback may have removed the action or replaced the list, so the slot is
                // cleared only if it still holds this action.
                if (j < t->actions_.size() && t->actions_[j] == a) {
                    t->actions_[j].reset();
                    t->actionHoles_ = true;
                }
                a->stop();
            }
            // Cleaned up or paused by a callback: nothing more for this node.
            if (t->actionSlot_ < 0 || !t->running_ || t->paused_) break;
        }
        if (t->actionHoles_) {
            auto& v = t->actions_;
            // Erasing waits until the inner loop is over, since doing it earlier would shift
            // entries under index j.
            v.erase(std::remove_if(v.begin(), v.end(), [](const RefPtr<Action>& a) { return !a; }), v.end());
            t->actionHoles_ = false;
        }
        if (t->actions_.empty() && t->actionSlot_ >= 0) {
            targets_[static_cast<std::size_t>(t->actionSlot_)] = nullptr;
            t->actionSlot_ = -1;
            targetHoles_ = true;
        }
    }
    ++serial_;
    updating_ = false;
    if (targetHoles_) compact();
}

// Closes the gaps while keeping the order and renumbers the nodes: A, null, B becomes A in slot 0
// and B in slot 1.
void ActionManager::compact() {
    std::size_t w = 0;
    for (std::size_t r = 0; r < targets_.size(); ++r) {
        Node* t = targets_[r];
        if (!t) continue;
        t->actionSlot_ = static_cast<int>(w);
        targets_[w++] = t;
    }
    targets_.resize(w);
    targetHoles_ = false;
}

void ActionManager::removeAllActions() {
    std::vector<Node*> all = targets_;
    for (Node* t : all)
        if (t) removeAllActionsFromTarget(t);
    targets_.clear();
    targetHoles_ = false;
}

} // namespace engine
