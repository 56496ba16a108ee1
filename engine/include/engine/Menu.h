#pragma once
// Menus of picture buttons. A Menu claims (and swallows) a touch that begins
// on one of its enabled, visible items; the item shows its pressed picture
// while the finger is on it and its callback runs when the finger lifts on it.
#include <functional>
#include <vector>

#include "engine/Node.h"

namespace engine {

class EventListenerTouchOneByOne;
class Sprite;

class MenuItem : public Node {
public:
    using Callback = std::function<void(Ref* sender)>;
    const char* className() const override { return "MenuItem"; }
    void setCallback(Callback cb) { callback_ = std::move(cb); }
    virtual void setEnabled(bool e) { enabled_ = e; }
    bool isEnabled() const { return enabled_; }
    bool isSelected() const { return selected_; }
    virtual void selected() { selected_ = true; }
    virtual void unselected() { selected_ = false; }
    // Runs the callback with this item as the sender (when enabled).
    virtual void activate();
    // Hit rectangle in world space (the content rectangle, transformed).
    Rect rectInWorld() const;
    void describe(NodeInfo& info) const override;

protected:
    MenuItem();
    Callback callback_;
    bool enabled_ = true;
    bool selected_ = false;
};

// Normal, pressed (selected) and optional disabled pictures, each a Sprite
// child at the item's origin. The item's content size is the normal picture's.
class MenuItemSprite : public MenuItem {
public:
    static MenuItemSprite* create(Node* normal, Node* selected, Callback callback);
    static MenuItemSprite* create(Node* normal, Node* selected, Node* disabled, Callback callback);
    const char* className() const override { return "MenuItemSprite"; }
    Node* getNormalImage() const { return normal_.get(); }
    Node* getSelectedImage() const { return selected_img_.get(); }
    Node* getDisabledImage() const { return disabled_.get(); }
    void setNormalImage(Node* n);
    void setSelectedImage(Node* n);
    void setDisabledImage(Node* n);
    void selected() override;
    void unselected() override;
    void setEnabled(bool e) override;
    void describe(NodeInfo& info) const override;

protected:
    MenuItemSprite() = default;
    void updateImages();
    RefPtr<Node> normal_, selected_img_, disabled_;
};

class Menu : public Node {
public:
    static Menu* create();
    static Menu* createWithArray(const std::vector<MenuItem*>& items);
    // Menu::create(a, b, c) or Menu::create(a, b, c, nullptr).
    template <class... Items>
    static Menu* create(MenuItem* first, Items... rest) {
        std::vector<MenuItem*> v{first};
        (pushItem(v, rest), ...);
        return createWithArray(v);
    }
    const char* className() const override { return "Menu"; }

    void addChild(Node* child) override;
    void addChild(Node* child, int z) override;
    void addChild(Node* child, int z, int tag) override;
    void removeChild(Node* child, bool cleanup = true) override;

    // Items side by side, centred on the menu's origin; padding between them.
    void alignItemsHorizontally() { alignItemsHorizontallyWithPadding(5); }
    void alignItemsHorizontallyWithPadding(float padding);
    // Items top to bottom, centred on the menu's origin.
    void alignItemsVertically() { alignItemsVerticallyWithPadding(5); }
    void alignItemsVerticallyWithPadding(float padding);

    void setEnabled(bool e) { enabled_ = e; }
    bool isEnabled() const { return enabled_; }
    void setSwallowTouches(bool s);

    void onEnter() override;
    void onExit() override;
    void describe(NodeInfo& info) const override;

protected:
    Menu();
    MenuItem* itemAt(const Vec2& world) const;
    static void pushItem(std::vector<MenuItem*>& v, MenuItem* i) { if (i) v.push_back(i); }
    static void pushItem(std::vector<MenuItem*>&, std::nullptr_t) {}
    bool enabled_ = true;
    bool swallow_ = true;
    RefPtr<EventListenerTouchOneByOne> listener_;
    RefPtr<MenuItem> tracked_;
    int trackedTouch_ = -1;
};

} // namespace engine
