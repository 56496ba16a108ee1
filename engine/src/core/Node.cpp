/*
 * The base of the scene tree, with child ownership, transforms, lifecycle and drawing, plus the
 * plain Scene, Layer and LayerColor nodes. Parents own their children through RefPtr while parent_
 * is a plain pointer, cleared when the child is detached or the parent dies. Child order and the
 * local matrix are computed lazily behind dirty flags. onEnter, onExit and cleanup run down the
 * tree, and visit carries the transform and opacity down as it draws. Actions, timers and
 * listeners are kept by Director's managers, so they must be removed before the node is gone.
 */
#include "engine/Node.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/Action.h"
#include "engine/ActionManager.h"
#include "engine/Director.h"
#include "engine/Event.h"
#include "engine/Log.h"
#include "engine/NodeInfo.h"
#include "engine/Renderer.h"
#include "engine/Scheduler.h"

namespace engine {

namespace {
// One rising counter for all nodes. It gives siblings of equal z a fixed order, which std::sort
// alone would not keep.
std::uint64_t nextArrival() {
    static std::uint64_t n = 0;
    return ++n;
}
} // namespace

Node::Node() = default;

Node::~Node() {
    // Actions, timers and listeners belong to the node and end with it.
    Director* d = Director::getInstance();
    // The slot and the counters spare a call into each manager when the node has nothing
    // registered there.
    if (actionSlot_ >= 0 || !actions_.empty()) d->getActionManager()->removeAllActionsFromTarget(this);
    if (timerCount_ > 0) d->getScheduler()->unscheduleAllForTarget(this);
    if (listenerCount_ > 0) d->getEventDispatcher()->removeEventListenersForTarget(this);
    // A child may outlive this node if something else holds it, and its parent_ would then dangle.
    for (auto& c : children_) c->parent_ = nullptr;
}

Node* Node::create() {
    auto* n = new Node();
    n->autorelease();
    return n;
}

// ---- tree

void Node::addChild(Node* child) { addChild(child, child ? child->z_ : 0, child ? child->tag_ : INVALID_TAG); }
// The null checks let a null child get as far as the full overload, which ignores it.
void Node::addChild(Node* child, int localZOrder) { addChild(child, localZOrder, child ? child->tag_ : INVALID_TAG); }

// The other overloads end here. A null child, the node itself, a child that already has a parent,
// or one of this node's ancestors is turned away, the last two with a warning.
void Node::addChild(Node* child, int localZOrder, int tag) {
    if (!child || child == this) return;
    if (child->parent_) {
        QB_LOGW("addChild: node already has a parent");
        return;
    }
    for (Node* p = this; p; p = p->parent_)
        if (p == child) {
            QB_LOGW("addChild: node would become its own ancestor");
            return;
        }
    child->tag_ = tag;
    insertChild(child, localZOrder);
    child->parent_ = this;
    child->markTransformDirty();
    // Comes last, so the child's onEnter already sees its parent, tag and z order. If this node is
    // not running, the child enters later through Node::onEnter.
    if (running_) child->onEnter();
}

void Node::insertChild(Node* child, int z) {
    child->z_ = z;
    child->arrival_ = nextArrival();
    // Sorted by z; a new arrival goes after every child with the same z.
    if (!children_.empty() && children_.back()->z_ > z) childrenUnsorted_ = true;
    children_.push_back(RefPtr<Node>(child));
}

// Sorts on demand, so adding many children costs one sort at the next read. Code that walks the
// children in order should come through here rather than use children_ directly.
const std::vector<RefPtr<Node>>& Node::sortedChildren() const {
    if (childrenUnsorted_) {
        std::sort(children_.begin(), children_.end(), [](const RefPtr<Node>& a, const RefPtr<Node>& b) {
            return a->z_ != b->z_ ? a->z_ < b->z_ : a->arrival_ < b->arrival_;
        });
        childrenUnsorted_ = false;
    }
    return children_;
}

// With duplicate tags, the first child in draw order wins.
Node* Node::getChildByTag(int tag) const {
    for (const auto& c : sortedChildren())
        if (c->tag_ == tag) return c.get();
    return nullptr;
}

Node* Node::getChildByName(const std::string& name) const {
    for (const auto& c : sortedChildren())
        if (c->name_ == name) return c.get();
    return nullptr;
}

void Node::removeFromParentAndCleanup(bool cleanup) {
    if (parent_) parent_->removeChild(this, cleanup);
}

void Node::detachChild(std::size_t index, bool doCleanup) {
    RefPtr<Node> child = children_[index];  // alive until the end of this call
    // onExit and cleanup run while parent_ is still set, so the child can reach its parent from
    // both.
    if (child->running_) child->onExit();
    if (doCleanup) child->cleanup();
    child->parent_ = nullptr;
    // onExit may have changed the children; find the child again.
    auto it = std::find(children_.begin(), children_.end(), child);
    if (it != children_.end()) children_.erase(it);
}

void Node::removeChild(Node* child, bool doCleanup) {
    if (!child) return;
    for (std::size_t i = 0; i < children_.size(); ++i)
        if (children_[i].get() == child) {
            detachChild(i, doCleanup);
            return;
        }
}

void Node::removeChildByTag(int tag, bool doCleanup) {
    // Removes only the first match; other children with the same tag stay.
    if (Node* c = getChildByTag(tag)) removeChild(c, doCleanup);
}

void Node::removeAllChildrenWithCleanup(bool doCleanup) {
    std::vector<RefPtr<Node>> old;
    sortedChildren();
    // Empties the list before any callback runs, so a child added from an onExit goes into the new
    // list and does not disturb the loop.
    old.swap(children_);
    for (auto& c : old) {
        if (c->running_) c->onExit();
        if (doCleanup) c->cleanup();
        c->parent_ = nullptr;
    }
}

void Node::reorderChild(Node* child, int localZOrder) {
    if (!child || child->parent_ != this) return;
    auto it = std::find(children_.begin(), children_.end(), child);
    if (it == children_.end()) return;
    RefPtr<Node> keep = *it;
    children_.erase(it);
    // Insertion gives a new arrival number, so even with its z unchanged the child moves behind
    // siblings of the same z: A, B becomes B, A after reordering A. The child neither exits nor
    // enters.
    insertChild(child, localZOrder);
}

void Node::setLocalZOrder(int z) {
    // The parent has to place the child again, since writing z_ alone would leave its list in the
    // old order.
    if (parent_) parent_->reorderChild(this, z);
    else z_ = z;
}

// ---- geometry

void Node::setPosition(const Vec2& p) {
    position_ = p;
    // Only the node's own matrix is cached. World matrices are built by walking up the parents, so
    // descendants need no marking.
    transformDirty_ = true;
}

void Node::setAnchorPoint(const Vec2& a) {
    anchor_ = a;
    transformDirty_ = true;
}

void Node::setContentSize(const Size& s) {
    size_ = s;
    transformDirty_ = true;
}

void Node::setScale(float sx, float sy) {
    scaleX_ = sx;
    scaleY_ = sy;
    transformDirty_ = true;
}

void Node::setRotation(float degrees) {
    rotation_ = degrees;
    transformDirty_ = true;
}

void Node::setIgnoreAnchorPointForPosition(bool ignore) {
    ignoreAnchor_ = ignore;
    transformDirty_ = true;
}

bool Node::isVisibleInTree() const {
    for (const Node* n = this; n; n = n->parent_)
        if (!n->visible_) return false;
    return true;
}

AffineTransform Node::getNodeToParentTransform() const {
    if (transformDirty_) {
        // position · rotation (clockwise) · scale · (−anchor)
        Vec2 ap = getAnchorPointInPoints();
        float c = 1, s = 0;
        if (rotation_ != 0) {
            // Degrees count clockwise, so the sign is flipped for cos and sin: 90 gives c = 0 and
            // s = -1, and with scale 1 the point (1, 0) turns to (0, -1).
            float r = -rotation_ * std::numbers::pi_v<float> / 180.0f;
            c = std::cos(r);
            s = std::sin(r);
        }
        AffineTransform t;
        t.a = c * scaleX_;
        t.b = s * scaleX_;
        t.c = -s * scaleY_;
        t.d = c * scaleY_;
        // The anchor point maps to the position (or, ignoring the anchor, the
        // content origin does).
        Vec2 off = ignoreAnchor_ ? Vec2(0, 0) : ap;
        // The offset after scale and rotation. With an anchor of (50, 25) in points, scale 2 and
        // position (200, 100), o is (100, 50) and the translation is (100, 50), so the anchor
        // lands on 50 * 2 + 100 = 200 and 25 * 2 + 50 = 100.
        Vec2 o = Vec2(t.a * off.x + t.c * off.y, t.b * off.x + t.d * off.y);
        t.tx = position_.x - o.x;
        t.ty = position_.y - o.y;
        toParent_ = t;
        transformDirty_ = false;
    }
    return toParent_;
}

AffineTransform Node::getNodeToWorldTransform() const {
    AffineTransform t = getNodeToParentTransform();
    // Each parent is multiplied on the left, so a point goes through this node's matrix first and
    // the root's last.
    for (const Node* p = parent_; p; p = p->parent_) t = p->getNodeToParentTransform() * t;
    return t;
}

AffineTransform Node::getWorldToNodeTransform() const { return getNodeToWorldTransform().inverse(); }

Rect Node::getBoundingBox() const {
    return getNodeToParentTransform().apply(Rect(0, 0, size_.width, size_.height));
}

Vec2 Node::convertToNodeSpace(const Vec2& world) const { return getWorldToNodeTransform().apply(world); }
Vec2 Node::convertToWorldSpace(const Vec2& local) const { return getNodeToWorldTransform().apply(local); }
// The AR variants measure from the anchor point instead of the content origin: with an anchor of
// (50, 25) in points, node position (60, 30) becomes (10, 5).
Vec2 Node::convertToNodeSpaceAR(const Vec2& world) const {
    return convertToNodeSpace(world) - getAnchorPointInPoints();
}
Vec2 Node::convertToWorldSpaceAR(const Vec2& local) const {
    return convertToWorldSpace(local + getAnchorPointInPoints());
}
Vec2 Node::convertTouchToNodeSpace(const Touch* touch) const {
    // A null touch gives a default Vec2 instead of a crash.
    return touch ? convertToNodeSpace(touch->getLocation()) : Vec2();
}
Vec2 Node::convertTouchToNodeSpaceAR(const Touch* touch) const {
    return touch ? convertToNodeSpaceAR(touch->getLocation()) : Vec2();
}

// ---- actions

Action* Node::runAction(Action* action) {
    if (!action) return nullptr;
    Director::getInstance()->getActionManager()->addAction(action, this);
    return action;
}
void Node::stopAllActions() { Director::getInstance()->getActionManager()->removeAllActionsFromTarget(this); }
void Node::stopAction(Action* action) {
    // An action that runs on another node is left alone.
    if (action && action->getTarget() == this) Director::getInstance()->getActionManager()->removeAction(action);
}
void Node::stopActionByTag(int tag) { Director::getInstance()->getActionManager()->removeActionByTag(tag, this); }
void Node::stopAllActionsByTag(int tag) {
    Director::getInstance()->getActionManager()->removeAllActionsByTag(tag, this);
}
Action* Node::getActionByTag(int tag) const {
    return Director::getInstance()->getActionManager()->getActionByTag(tag, this);
}
std::size_t Node::getNumberOfRunningActions() const {
    return Director::getInstance()->getActionManager()->getNumberOfRunningActionsInTarget(this);
}

// ---- timers

void Node::scheduleUpdateWithPriority(int priority) {
    Director::getInstance()->getScheduler()->scheduleUpdate(this, priority);
}
void Node::unscheduleUpdate() { Director::getInstance()->getScheduler()->unscheduleUpdate(this); }
void Node::schedule(TimerCallback callback, float interval, const std::string& key) {
    // Repeats forever with no initial delay.
    schedule(std::move(callback), interval, REPEAT_FOREVER, 0, key);
}
void Node::schedule(TimerCallback callback, float interval, unsigned repeat, float delay, const std::string& key) {
    Director::getInstance()->getScheduler()->schedule(std::move(callback), this, interval, repeat, delay, key);
}
void Node::scheduleOnce(TimerCallback callback, float delay, const std::string& key) {
    // No interval and no repeats, so the delay alone sets when the call comes.
    schedule(std::move(callback), 0, 0, delay, key);
}
void Node::unschedule(const std::string& key) { Director::getInstance()->getScheduler()->unschedule(key, this); }
void Node::unscheduleAllCallbacks() { Director::getInstance()->getScheduler()->unscheduleAllForTarget(this); }
bool Node::isScheduled(const std::string& key) const {
    return Director::getInstance()->getScheduler()->isScheduled(key, this);
}

// ---- lifecycle

void Node::onEnter() {
    // Set before the children are entered, so a child added from some onEnter below enters at once
    // through addChild, and the running_ check in the loop keeps it from entering twice.
    running_ = true;
    // A copy, because a child's onEnter may change the list. The parent_ check skips a child that
    // was removed meanwhile.
    std::vector<RefPtr<Node>> kids = sortedChildren();
    for (auto& c : kids)
        if (c->parent_ == this && !c->running_) c->onEnter();
}

void Node::onExit() {
    // Cleared first, so a child added while the others are leaving does not enter.
    running_ = false;
    std::vector<RefPtr<Node>> kids = sortedChildren();
    for (auto& c : kids)
        if (c->parent_ == this && c->running_) c->onExit();
}

void Node::cleanup() {
    Director* d = Director::getInstance();
    d->getActionManager()->removeAllActionsFromTarget(this);
    if (timerCount_ > 0) d->getScheduler()->unscheduleAllForTarget(this);
    if (listenerCount_ > 0) d->getEventDispatcher()->removeEventListenersForTarget(this);
    // Expires the tokens handed out by lifeToken, so their holders can tell that the node was
    // cleaned up even if it is still referenced.
    life_.reset();
    std::vector<RefPtr<Node>> kids = sortedChildren();
    for (auto& c : kids) c->cleanup();
}

// The token is made on first request, and its value means nothing. After a cleanup the next
// request makes a new one, while the old ones stay expired.
std::weak_ptr<const void> Node::lifeToken() const {
    if (!life_) life_ = std::make_shared<const int>(0);
    return life_;
}

// ---- drawing

void Node::visit(Renderer& r, const AffineTransform& parentToWorld, std::uint8_t parentOpacity) {
    if (!visible_) return;
    const AffineTransform world = parentToWorld * getNodeToParentTransform();
    // Adding 127 rounds to the nearest value: 200 and 200 give 40127 / 255 = 157, where plain
    // division would give 156.
    const std::uint8_t op = static_cast<std::uint8_t>((static_cast<unsigned>(opacity_) * parentOpacity + 127) / 255);
    // Without cascading the children start from 255, so they also ignore the opacity of ancestors
    // further up.
    const std::uint8_t childOp = cascadeOpacity_ ? op : 255;
    // A reference and a fixed count, so draw and the children's visits must not add or remove
    // children of this node.
    const auto& kids = sortedChildren();
    std::size_t i = 0;
    const std::size_t n = kids.size();
    for (; i < n && kids[i]->z_ < 0; ++i) kids[i]->visit(r, world, childOp);
    // Children with negative z are drawn behind the node and the rest in front. The event
    // dispatcher numbers nodes in this same order to find the topmost one.
    draw(r, world, op);
    for (; i < n; ++i) kids[i]->visit(r, world, childOp);
}

// Overrides call this first and then add or replace fields of their own.
void Node::describe(NodeInfo& info) const {
    info.className = className();
    info.tag = tag_;
    info.name = name_;
    info.z = z_;
    info.position = position_;
    info.anchor = anchor_;
    info.contentSize = size_;
    info.scaleX = scaleX_;
    info.scaleY = scaleY_;
    info.rotation = rotation_;
    info.visible = visible_;
    info.opacity = opacity_;
    info.color = color_;
    info.worldBox = getNodeToWorldTransform().apply(Rect(0, 0, size_.width, size_.height));
    info.actions = getNumberOfRunningActions();
}

// ---- Scene, Layer, LayerColor

Scene::Scene() {
    // Ignoring the anchor puts the content origin on the position, so a scene at (0, 0) spans the
    // visible size from there.
    setIgnoreAnchorPointForPosition(true);
    setAnchorPoint(Vec2(0.5f, 0.5f));
    setContentSize(Director::getInstance()->getVisibleSize());
}

Scene* Scene::create() {
    auto* s = new Scene();
    s->autorelease();
    return s;
}

Layer::Layer() {
    setIgnoreAnchorPointForPosition(true);
    setAnchorPoint(Vec2(0.5f, 0.5f));
    setContentSize(Director::getInstance()->getVisibleSize());
}

Layer* Layer::create() {
    auto* l = new Layer();
    l->autorelease();
    return l;
}

// Fully transparent by default, so draw skips it until an opacity is set.
LayerColor* LayerColor::create() { return create(Color4B(0, 0, 0, 0)); }

LayerColor* LayerColor::create(const Color4B& color) {
    Size s = Director::getInstance()->getVisibleSize();
    return create(color, s.width, s.height);
}

LayerColor* LayerColor::create(const Color4B& color, float width, float height) {
    auto* l = new LayerColor();
    l->setContentSize(Size(width, height));
    l->setColor(Color3B(color.r, color.g, color.b));
    // The alpha is kept as node opacity, and draw combines the colour with the final opacity that
    // visit works out.
    l->setOpacity(color.a);
    l->autorelease();
    return l;
}

void LayerColor::draw(Renderer& r, const AffineTransform& nodeToWorld, std::uint8_t opacity) {
    if (opacity == 0) return;
    RectDraw d;
    d.dest = Rect(0, 0, getContentSize().width, getContentSize().height);
    d.transform = nodeToWorld;
    d.color = Color4B(getColor(), opacity);
    r.drawRect(d);
}

void LayerColor::describe(NodeInfo& info) const { Node::describe(info); }

} // namespace engine
