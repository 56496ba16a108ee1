/*
 * Keeps the registered listeners and passes touches and keys to them in priority order. Each
 * dispatch works on a sorted snapshot from ordered, so callbacks may add or remove listeners
 * freely, and registered_ tells whether a listener in the snapshot still counts. A touch is
 * offered to listeners when it begins; those that claim it have its ID stored in claimed_ and are
 * the ones to get its later phases. A listener's node_ is a plain pointer, so nodes must remove
 * their listeners before they die, and listenerCount_ on the node tells them whether there are
 * any.
 */
#include <algorithm>

#include "engine/Director.h"
#include "engine/Event.h"
#include "engine/Log.h"
#include "engine/Node.h"

namespace engine {

EventListenerTouchOneByOne* EventListenerTouchOneByOne::create() {
    auto* l = new EventListenerTouchOneByOne();
    l->autorelease();
    return l;
}

EventListenerKeyboard* EventListenerKeyboard::create() {
    auto* l = new EventListenerKeyboard();
    l->autorelease();
    return l;
}

void EventDispatcher::addEventListenerWithSceneGraphPriority(EventListener* listener, Node* node) {
    if (!listener || !node) return;
    if (listener->registered_) {
        QB_LOGW("event listener added twice");
        return;
    }
    listener->registered_ = true;
    listener->node_ = node;
    listener->priority_ = 0;
    // A rising number shared by both kinds of listener, used to break ties when sorting.
    listener->order_ = ++order_;
    ++node->listenerCount_;
    listeners_.emplace_back(listener);
}

void EventDispatcher::addEventListenerWithFixedPriority(EventListener* listener, int priority) {
    if (!listener) return;
    // ordered takes priority 0 to mean a listener with a node and reads its node_, so a fixed
    // listener with that value would lead it to a null pointer.
    if (priority == 0) {
        QB_LOGW("fixed priority 0 is reserved for scene-graph listeners");
        return;
    }
    if (listener->registered_) {
        QB_LOGW("event listener added twice");
        return;
    }
    listener->registered_ = true;
    listener->node_ = nullptr;
    listener->priority_ = priority;
    listener->order_ = ++order_;
    listeners_.emplace_back(listener);
}

void EventDispatcher::removeEventListener(EventListener* listener) {
    if (!listener || !listener->registered_) return;
    for (auto it = listeners_.begin(); it != listeners_.end(); ++it)
        if (it->get() == listener) {
            // Erasing may drop the last reference, and the fields are still written after it.
            RefPtr<EventListener> keep = *it;
            listeners_.erase(it);
            keep->registered_ = false;
            if (keep->node_) --keep->node_->listenerCount_;
            keep->node_ = nullptr;
            return;
        }
}

void EventDispatcher::removeEventListenersForTarget(Node* node) {
    if (!node) return;
    // Holds the removed listeners until the walk is over, so releasing one, with whatever its
    // callbacks captured, cannot change listeners_ in mid-loop.
    std::vector<RefPtr<EventListener>> keep;
    for (auto it = listeners_.begin(); it != listeners_.end();) {
        if ((*it)->node_ == node) {
            keep.push_back(*it);
            (*it)->registered_ = false;
            (*it)->node_ = nullptr;
            --node->listenerCount_;
            it = listeners_.erase(it);
        } else {
            ++it;
        }
    }
}

void EventDispatcher::removeAllEventListeners() {
    std::vector<RefPtr<EventListener>> old;
    // The list is emptied before the listeners are touched or released. A dispatch in progress
    // still holds its snapshot and skips them because registered_ is false.
    old.swap(listeners_);
    for (auto& l : old) {
        l->registered_ = false;
        if (l->node_) --l->node_->listenerCount_;
        l->node_ = nullptr;
    }
}

std::size_t EventDispatcher::listenerCount() const { return listeners_.size(); }

namespace {
// Numbers the running scene's nodes in draw order.
void numberDrawOrder(Node* n, std::uint64_t& counter, std::vector<std::pair<Node*, std::uint64_t>>& out) {
    const auto& kids = n->getChildren();
    std::size_t i = 0;
    for (; i < kids.size() && kids[i]->getLocalZOrder() < 0; ++i) numberDrawOrder(kids[i].get(), counter, out);
    out.emplace_back(n, ++counter);
    for (; i < kids.size(); ++i) numberDrawOrder(kids[i].get(), counter, out);
}
} // namespace

std::vector<RefPtr<EventListener>> EventDispatcher::ordered(EventListener::Type type) {
    std::vector<RefPtr<EventListener>> out;
    bool sceneGraph = false;
    for (auto& l : listeners_)
        if (l->type_ == type) {
            out.push_back(l);
            sceneGraph = sceneGraph || l->node_;
        }
    // The whole scene is walked only when a listener of this type is attached to a node.
    if (sceneGraph) {
        for (auto& l : out)
            if (l->node_) l->node_->drawOrder_ = 0;
        if (Scene* s = Director::getInstance()->getRunningScene()) {
            std::uint64_t counter = 0;
            std::vector<std::pair<Node*, std::uint64_t>> order;
            numberDrawOrder(s, counter, order);
            for (auto& [n, k] : order) n->drawOrder_ = k;
        }
    }
    // Negative fixed priorities, then the scene graph (drawn last first),
    // then positive fixed priorities; ties by registration.
    auto rank = [](const EventListener& l) { return l.priority_ < 0 ? 0 : l.priority_ == 0 ? 1 : 2; };
    // With fixed priorities -5 and 3 and two nodes drawn 1st and 4th, the order is -5, the 4th
    // node, the 1st node, 3.
    std::stable_sort(out.begin(), out.end(), [&](const RefPtr<EventListener>& a, const RefPtr<EventListener>& b) {
        int ra = rank(*a), rb = rank(*b);
        if (ra != rb) return ra < rb;
        if (ra == 1) {
            if (a->node_->drawOrder_ != b->node_->drawOrder_) return a->node_->drawOrder_ > b->node_->drawOrder_;
            return a->order_ > b->order_;  // on one node, the later listener first
        }
        if (a->priority_ != b->priority_) return a->priority_ < b->priority_;
        return a->order_ < b->order_;
    });
    return out;
}

// A fixed listener needs only to be registered and enabled. One with a node also needs that node
// running, not paused, and visible along with all its ancestors.
bool EventDispatcher::hears(const EventListener& l) const {
    if (!l.registered_ || !l.enabled_) return false;
    if (!l.node_) return true;
    return l.node_->isRunning() && !l.node_->isPaused() && l.node_->isVisibleInTree();
}

void EventDispatcher::dispatchTouch(TouchPhase phase, Touch& touch) {
    std::vector<RefPtr<EventListener>> list = ordered(EventListener::Type::TouchOneByOne);
    Event event(Event::Type::Touch);
    for (auto& base : list) {
        auto* l = static_cast<EventListenerTouchOneByOne*>(base.get());
        // Keeps the node alive while its own callback runs. For a listener removed earlier in this
        // pass node_ is null, and the registered_ checks skip it.
        RefPtr<Node> guard(l->node_);
        event.current_ = l->node_;
        if (phase == TouchPhase::Began) {
            if (!hears(*l) || !l->onTouchBegan) continue;
            bool claimed = l->onTouchBegan(&touch, &event);
            // A listener that removed itself inside onTouchBegan gets no claim and does not stop
            // the touch.
            if (claimed && l->registered_) {
                l->claimed_.insert(touch.getID());
                // Listeners further down are not offered the touch, so they hold no claim and hear
                // nothing of its later phases.
                if (l->swallow_) break;
            }
        } else {
            if (!l->claimed_.count(touch.getID())) continue;
            // The claim ends before the checks below, so a listener skipped as disabled or paused
            // does not keep a stale touch ID.
            if (phase == TouchPhase::Ended || phase == TouchPhase::Cancelled) l->claimed_.erase(touch.getID());
            // A claimer hears the rest of its touch even if hidden meanwhile,
            // but not once removed or when its node left the scene.
            if (!l->registered_ || !l->enabled_ || (l->node_ && (!l->node_->isRunning() || l->node_->isPaused())))
                continue;
            if (phase == TouchPhase::Moved && l->onTouchMoved) l->onTouchMoved(&touch, &event);
            if (phase == TouchPhase::Ended && l->onTouchEnded) l->onTouchEnded(&touch, &event);
            if (phase == TouchPhase::Cancelled && l->onTouchCancelled) l->onTouchCancelled(&touch, &event);
            if (l->swallow_) break;
        }
        if (event.isStopped()) break;
    }
}

void EventDispatcher::dispatchKey(KeyCode code, bool pressed) {
    std::vector<RefPtr<EventListener>> list = ordered(EventListener::Type::Keyboard);
    Event event(Event::Type::Keyboard);
    for (auto& base : list) {
        auto* l = static_cast<EventListenerKeyboard*>(base.get());
        if (!l->registered_ || !l->enabled_) continue;
        // Unlike a new touch, a key reaches nodes that are hidden, as long as they are running and
        // not paused.
        if (l->node_ && (!l->node_->isRunning() || l->node_->isPaused())) continue;
        RefPtr<Node> guard(l->node_);
        event.current_ = l->node_;
        if (pressed && l->onKeyPressed) l->onKeyPressed(code, &event);
        if (!pressed && l->onKeyReleased) l->onKeyReleased(code, &event);
        if (event.isStopped()) break;
    }
}

} // namespace engine
