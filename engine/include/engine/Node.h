#pragma once
// The scene graph: Node, Scene, Layer, LayerColor.
//
// Geometry. A node's content is the rectangle (0, 0) – contentSize in its own
// space. Its position is where its anchor point (fractions of the content
// size, default (0, 0) for a Node, (0.5, 0.5) for sprites and labels) sits in
// the parent's space. Scale multiplies around the anchor; rotation is in
// degrees, clockwise positive. Nodes that ignore the anchor for their
// position (Scene, Layer, Menu) put their content's origin at the position.
//
// Draw order. Children with a negative local z are drawn before their parent,
// the others after it; among children, lower z first and equal z in order of
// arrival (reorderChild counts as a new arrival).
//
// Lifetime: see Ref.h. Removing a node with cleanup (the default) stops its
// actions, timers and listeners and expires its life token.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/Ref.h"
#include "engine/Types.h"

namespace engine {

class Action;
class ActionManager;
class EventDispatcher;
class Renderer;
class Scheduler;
class Touch;
struct NodeInfo;

class Node : public Ref {
public:
    static constexpr int INVALID_TAG = -1;

    static Node* create();
    // Class name for descriptions ("Node", "Sprite", ...).
    virtual const char* className() const { return "Node"; }

    // ---- tree
    virtual void addChild(Node* child);
    virtual void addChild(Node* child, int localZOrder);
    virtual void addChild(Node* child, int localZOrder, int tag);
    // The first child with the tag (in draw order); nullptr when none.
    Node* getChildByTag(int tag) const;
    template <class T>
    T* getChildByTag(int tag) const { return dynamic_cast<T*>(getChildByTag(tag)); }
    Node* getChildByName(const std::string& name) const;
    // In draw order. Copy the vector before adding or removing children while
    // walking it.
    const std::vector<RefPtr<Node>>& getChildren() const { return sortedChildren(); }
    std::size_t getChildrenCount() const { return children_.size(); }
    Node* getParent() const { return parent_; }
    void removeFromParent() { removeFromParentAndCleanup(true); }
    void removeFromParentAndCleanup(bool cleanup);
    virtual void removeChild(Node* child, bool cleanup = true);
    // Removes the first child with the tag; nothing when there is none.
    void removeChildByTag(int tag, bool cleanup = true);
    void removeAllChildren() { removeAllChildrenWithCleanup(true); }
    virtual void removeAllChildrenWithCleanup(bool cleanup);
    void reorderChild(Node* child, int localZOrder);
    void setLocalZOrder(int z);
    int getLocalZOrder() const { return z_; }
    void setTag(int tag) { tag_ = tag; }
    int getTag() const { return tag_; }
    void setName(const std::string& name) { name_ = name; }
    const std::string& getName() const { return name_; }
    // What the back key does while this node is shown: what its close,
    // "no" or "cancel" button does (empty for most nodes).
    void setBackAction(std::function<void()> action) { backAction_ = std::move(action); }
    const std::function<void()>& backAction() const { return backAction_; }

    // ---- geometry
    void setPosition(const Vec2& p);
    void setPosition(float x, float y) { setPosition(Vec2(x, y)); }
    const Vec2& getPosition() const { return position_; }
    void getPosition(float* x, float* y) const { *x = position_.x; *y = position_.y; }
    void setPositionX(float x) { setPosition(Vec2(x, position_.y)); }
    void setPositionY(float y) { setPosition(Vec2(position_.x, y)); }
    float getPositionX() const { return position_.x; }
    float getPositionY() const { return position_.y; }
    virtual void setAnchorPoint(const Vec2& a);
    const Vec2& getAnchorPoint() const { return anchor_; }
    Vec2 getAnchorPointInPoints() const { return {anchor_.x * size_.width, anchor_.y * size_.height}; }
    virtual void setContentSize(const Size& s);
    const Size& getContentSize() const { return size_; }
    void setScale(float s) { setScale(s, s); }
    void setScale(float sx, float sy);
    void setScaleX(float sx) { setScale(sx, scaleY_); }
    void setScaleY(float sy) { setScale(scaleX_, sy); }
    float getScale() const { return scaleX_; }
    float getScaleX() const { return scaleX_; }
    float getScaleY() const { return scaleY_; }
    void setRotation(float degrees);
    float getRotation() const { return rotation_; }
    void setIgnoreAnchorPointForPosition(bool ignore);
    bool isIgnoreAnchorPointForPosition() const { return ignoreAnchor_; }

    virtual void setVisible(bool v) { visible_ = v; }
    bool isVisible() const { return visible_; }
    // Visible itself and every ancestor visible.
    bool isVisibleInTree() const;
    virtual void setOpacity(std::uint8_t o) { opacity_ = o; }
    std::uint8_t getOpacity() const { return opacity_; }
    virtual void setColor(const Color3B& c) { color_ = c; }
    const Color3B& getColor() const { return color_; }
    // When enabled the children's drawn opacity is multiplied by this node's
    // (on for menus and menu items, off elsewhere).
    void setCascadeOpacityEnabled(bool on) { cascadeOpacity_ = on; }
    bool isCascadeOpacityEnabled() const { return cascadeOpacity_; }

    // Content rectangle in the parent's space (scale and rotation applied),
    // as an axis-aligned box.
    Rect getBoundingBox() const;
    AffineTransform getNodeToParentTransform() const;
    AffineTransform getNodeToWorldTransform() const;
    AffineTransform getWorldToNodeTransform() const;
    Vec2 convertToNodeSpace(const Vec2& world) const;
    Vec2 convertToWorldSpace(const Vec2& local) const;
    // The same relative to the anchor point.
    Vec2 convertToNodeSpaceAR(const Vec2& world) const;
    Vec2 convertToWorldSpaceAR(const Vec2& local) const;
    Vec2 convertTouchToNodeSpace(const Touch* touch) const;
    Vec2 convertTouchToNodeSpaceAR(const Touch* touch) const;

    // ---- actions (run while the node is running and not paused)
    Action* runAction(Action* action);
    void stopAllActions();
    void stopAction(Action* action);
    void stopActionByTag(int tag);
    void stopAllActionsByTag(int tag);
    Action* getActionByTag(int tag) const;
    std::size_t getNumberOfRunningActions() const;

    // ---- timers (run while the node is running and not paused)
    using TimerCallback = std::function<void(float)>;
    void scheduleUpdate() { scheduleUpdateWithPriority(0); }
    void scheduleUpdateWithPriority(int priority);
    void unscheduleUpdate();
    virtual void update(float /*dt*/) {}
    // Calls callback every interval seconds (0 = every frame). repeat is the
    // number of calls after the first (REPEAT_FOREVER for no end); delay is
    // the wait before the first call (without a delay the first call comes
    // one interval after scheduling). A key already in use replaces the
    // timer's interval, repeat and delay.
    void schedule(TimerCallback callback, float interval, const std::string& key);
    void schedule(TimerCallback callback, float interval, unsigned repeat, float delay,
                  const std::string& key);
    void scheduleOnce(TimerCallback callback, float delay, const std::string& key);
    void unschedule(const std::string& key);
    void unscheduleAllCallbacks();
    bool isScheduled(const std::string& key) const;
    // Pauses actions, timers and listeners of this node only.
    void pause() { paused_ = true; }
    void resume() { paused_ = false; }
    bool isPaused() const { return paused_; }

    // ---- lifecycle
    // onEnter: the node (or an ancestor) was added to the running scene.
    virtual void onEnter();
    virtual void onExit();
    // Stops actions, timers and listeners of this node and its children and
    // expires their life tokens.
    virtual void cleanup();
    bool isRunning() const { return running_; }
    // Expires when the node is cleaned up or destroyed; give it as the
    // owner of asynchronous requests (HttpClient::post) made for this node.
    std::weak_ptr<const void> lifeToken() const;

    // ---- drawing
    virtual void visit(Renderer& r, const AffineTransform& parentToWorld, std::uint8_t parentOpacity);
    virtual void draw(Renderer& /*r*/, const AffineTransform& /*nodeToWorld*/, std::uint8_t /*opacity*/) {}

    // ---- descriptions (play scripts, tests)
    virtual void describe(NodeInfo& info) const;

    ~Node() override;

protected:
    Node();
    void markTransformDirty() { transformDirty_ = true; }

private:
    friend class ActionManager;
    friend class Scheduler;
    friend class EventDispatcher;
    void insertChild(Node* child, int z);
    void detachChild(std::size_t index, bool cleanup);
    // The children in draw order. A child that does not arrive last in that
    // order is appended and the list sorted once when next read, so building
    // a node of n children costs O(n log n) whatever their z.
    const std::vector<RefPtr<Node>>& sortedChildren() const;

    mutable std::vector<RefPtr<Node>> children_;
    mutable bool childrenUnsorted_ = false;
    Node* parent_ = nullptr;
    int tag_ = INVALID_TAG;
    int z_ = 0;
    std::uint64_t arrival_ = 0;
    std::string name_;
    std::function<void()> backAction_;

    Vec2 position_;
    Vec2 anchor_;
    Size size_;
    float scaleX_ = 1, scaleY_ = 1;
    float rotation_ = 0;
    bool ignoreAnchor_ = false;
    bool visible_ = true;
    bool cascadeOpacity_ = false;
    std::uint8_t opacity_ = 255;
    Color3B color_;

    bool running_ = false;
    bool paused_ = false;
    mutable bool transformDirty_ = true;
    mutable AffineTransform toParent_;

    // Owned by the managers (friends).
    std::vector<RefPtr<Action>> actions_;
    int actionSlot_ = -1;
    bool actionHoles_ = false;  // stopped actions leave empty slots until the next update
    int timerCount_ = 0;
    int listenerCount_ = 0;
    std::uint64_t drawOrder_ = 0;
    mutable std::shared_ptr<const int> life_;
};

constexpr unsigned REPEAT_FOREVER = 0xfffffffeu;

// The root of what is shown. Its content size is the visible size.
class Scene : public Node {
public:
    static Scene* create();
    const char* className() const override { return "Scene"; }

protected:
    Scene();
};

// A full-screen container (content size = visible size, origin at its position).
class Layer : public Node {
public:
    static Layer* create();
    const char* className() const override { return "Layer"; }

protected:
    Layer();
};

// A layer filled with one colour; its opacity is the colour's alpha.
class LayerColor : public Layer {
public:
    static LayerColor* create();
    static LayerColor* create(const Color4B& color);
    static LayerColor* create(const Color4B& color, float width, float height);
    const char* className() const override { return "LayerColor"; }
    void draw(Renderer& r, const AffineTransform& nodeToWorld, std::uint8_t opacity) override;
    void describe(NodeInfo& info) const override;

protected:
    LayerColor() = default;
};

} // namespace engine
