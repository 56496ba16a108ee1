/*
 * Menus whose items act as buttons for a single tracked touch. Menu registers one touch listener
 * on entering the scene; a touch that begins on an item selects it, moving changes the selection,
 * and lifting activates the item under tracking. tracked_ and trackedTouch_ hold that state
 * between callbacks and are cleared before an item's callback runs. MenuItemSprite shows one of up
 * to three images, picked again after each change of state or image.
 */
#include "engine/Menu.h"

#include "engine/Director.h"
#include "engine/Event.h"
#include "engine/NodeInfo.h"

namespace engine {

// ---- MenuItem

MenuItem::MenuItem() {
    setAnchorPoint(Vec2(0.5f, 0.5f));
    setCascadeOpacityEnabled(true);
}

void MenuItem::activate() {
    if (!enabled_ || !callback_) return;
    RefPtr<Node> self(this);  // the callback may remove the item or its menu
    // A copy, so the callable stays alive even if the callback replaces callback_ while it is
    // running.
    Callback cb = callback_;
    cb(this);
}

Rect MenuItem::rectInWorld() const {
    return getNodeToWorldTransform().apply(Rect(0, 0, getContentSize().width, getContentSize().height));
}

void MenuItem::describe(NodeInfo& info) const {
    Node::describe(info);
    info.enabled = enabled_;
}

// ---- MenuItemSprite

MenuItemSprite* MenuItemSprite::create(Node* normal, Node* selected, Callback callback) {
    return create(normal, selected, nullptr, std::move(callback));
}

MenuItemSprite* MenuItemSprite::create(Node* normal, Node* selected, Node* disabled, Callback callback) {
    auto* m = new MenuItemSprite();
    m->autorelease();
    m->setNormalImage(normal);
    m->setSelectedImage(selected);
    m->setDisabledImage(disabled);
    m->setCallback(std::move(callback));
    return m;
}

namespace {
// Swaps the image held in slot, removing the old one with cleanup. The new node must have no
// parent yet, as Node::addChild refuses one that has.
void place(Node* owner, RefPtr<Node>& slot, Node* n) {
    if (slot.get() == n) return;
    if (slot) owner->removeChild(slot.get(), true);
    slot = n;
    if (n) {
        // Puts the image's lower left corner on the item's origin, so the image covers the item's
        // content box.
        n->setAnchorPoint(Vec2(0, 0));
        n->setPosition(0, 0);
        owner->addChild(n);
    }
}
} // namespace

void MenuItemSprite::setNormalImage(Node* n) {
    place(this, normal_, n);
    // The normal image alone sets the item's size, and with it the area that reacts to touches.
    if (n) setContentSize(n->getContentSize());
    updateImages();
}
void MenuItemSprite::setSelectedImage(Node* n) {
    place(this, selected_img_, n);
    updateImages();
}
void MenuItemSprite::setDisabledImage(Node* n) {
    place(this, disabled_, n);
    updateImages();
}
void MenuItemSprite::selected() {
    MenuItem::selected();
    updateImages();
}
void MenuItemSprite::unselected() {
    MenuItem::unselected();
    updateImages();
}
void MenuItemSprite::setEnabled(bool e) {
    MenuItem::setEnabled(e);
    updateImages();
}

// Leaves at most one image visible. disabled_ and selected_img_ are images, while enabled_ and
// selected_ are states. A state without its own image falls back to the normal one.
void MenuItemSprite::updateImages() {
    Node* show = normal_.get();
    if (!enabled_ && disabled_) show = disabled_.get();
    else if (enabled_ && selected_ && selected_img_) show = selected_img_.get();
    for (Node* n : {normal_.get(), selected_img_.get(), disabled_.get()})
        if (n) n->setVisible(n == show);
}

void MenuItemSprite::describe(NodeInfo& info) const {
    MenuItem::describe(info);
    Node* shown = normal_.get();
    // Reports the picture of the image now visible, so the description follows the item's state.
    for (Node* n : {normal_.get(), selected_img_.get(), disabled_.get()})
        if (n && n->isVisible()) shown = n;
    if (shown) {
        NodeInfo inner;
        shown->describe(inner);
        info.picture = inner.picture;
    }
}

// ---- Menu

Menu::Menu() {
    Director* d = Director::getInstance();
    setIgnoreAnchorPointForPosition(true);
    setAnchorPoint(Vec2(0.5f, 0.5f));
    setContentSize(d->getVisibleSize());
    Vec2 o = d->getVisibleOrigin();
    Size s = d->getVisibleSize();
    // With the anchor ignored, the content origin lands on this position, so an item at (0, 0)
    // appears at the centre of the visible area: (240, 160) for 480 by 320 starting at the origin.
    setPosition(o.x + s.width / 2, o.y + s.height / 2);
    setCascadeOpacityEnabled(true);
}

Menu* Menu::create() {
    auto* m = new Menu();
    m->autorelease();
    return m;
}

Menu* Menu::createWithArray(const std::vector<MenuItem*>& items) {
    Menu* m = create();
    for (MenuItem* i : items) m->addChild(i);
    return m;
}

void Menu::addChild(Node* child) { Node::addChild(child); }
void Menu::addChild(Node* child, int z) { Node::addChild(child, z); }
void Menu::addChild(Node* child, int z, int tag) { Node::addChild(child, z, tag); }

void Menu::removeChild(Node* child, bool cleanup) {
    // Forgets the item, so the end of the current touch does not activate one that has left the
    // menu.
    if (tracked_ && tracked_.get() == child) tracked_.reset();
    Node::removeChild(child, cleanup);
}

void Menu::alignItemsHorizontallyWithPadding(float padding) {
    // Starting at -padding cancels the one padding too many that the loop adds. Three items 40
    // wide with padding 10 give 140, and their centres land at -50, 0 and 50.
    float width = -padding;
    for (auto& c : getChildren()) width += c->getContentSize().width * c->getScaleX() + padding;
    float x = -width / 2;
    for (auto& c : getChildren()) {
        float w = c->getContentSize().width * c->getScaleX();
        c->setPosition(x + w / 2, 0);
        x += w + padding;
    }
}

void Menu::alignItemsVerticallyWithPadding(float padding) {
    float height = -padding;
    for (auto& c : getChildren()) height += c->getContentSize().height * c->getScaleY() + padding;
    // Fills from the top down, as y grows upwards. Heights 20 and 30 with padding 10 total 60,
    // which puts the centres at 20 and -15.
    float y = height / 2;
    for (auto& c : getChildren()) {
        float h = c->getContentSize().height * c->getScaleY();
        c->setPosition(0, y - h / 2);
        y -= h + padding;
    }
}

void Menu::setSwallowTouches(bool s) {
    swallow_ = s;
    if (listener_) listener_->setSwallowTouches(s);
}

MenuItem* Menu::itemAt(const Vec2& world) const {
    const auto& kids = getChildren();
    for (auto it = kids.rbegin(); it != kids.rend(); ++it) {  // the one drawn last first
        auto* item = dynamic_cast<MenuItem*>(it->get());
        // Hidden and disabled items are passed over, so an item beneath one can still be hit.
        if (item && item->isVisible() && item->isEnabled() && item->rectInWorld().containsPoint(world)) return item;
    }
    return nullptr;
}

void Menu::onEnter() {
    Node::onEnter();
    if (listener_ && listener_->isRegistered()) return;
    listener_ = EventListenerTouchOneByOne::create();
    listener_->setSwallowTouches(swallow_);
    listener_->onTouchBegan = [this](Touch* t, Event*) {
        // One touch at a time: a second finger is refused while an item is tracked.
        if (!enabled_ || tracked_) return false;
        MenuItem* item = itemAt(t->getLocation());
        if (!item) return false;
        tracked_ = item;
        trackedTouch_ = t->getID();
        item->selected();
        return true;
    };
    listener_->onTouchMoved = [this](Touch* t, Event*) {
        if (t->getID() != trackedTouch_) return;
        // Off every item, tracked_ becomes null but the touch stays claimed, so sliding back onto
        // an item selects it again.
        MenuItem* item = enabled_ ? itemAt(t->getLocation()) : nullptr;
        if (item == tracked_.get()) return;
        if (tracked_) tracked_->unselected();
        tracked_ = item;
        if (item) item->selected();
    };
    listener_->onTouchEnded = [this](Touch* t, Event*) {
        if (t->getID() != trackedTouch_) return;
        // The local reference keeps the item alive while the tracking state is cleared. That comes
        // before activate, whose callback may remove this menu or its items.
        RefPtr<MenuItem> item = tracked_;
        tracked_.reset();
        trackedTouch_ = -1;
        if (!item) return;
        item->unselected();
        if (enabled_) item->activate();
    };
    listener_->onTouchCancelled = [this](Touch* t, Event*) {
        if (t->getID() != trackedTouch_) return;
        // A cancelled touch undoes the selection without activating anything.
        if (tracked_) tracked_->unselected();
        tracked_.reset();
        trackedTouch_ = -1;
    };
    Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener_.get(), this);
}

void Menu::describe(NodeInfo& info) const {
    Node::describe(info);
    info.enabled = enabled_;
}

void Menu::onExit() {
    if (listener_) Director::getInstance()->getEventDispatcher()->removeEventListener(listener_.get());
    // Safe to drop even from inside one of the listener's own callbacks, because the dispatcher's
    // snapshot still holds a reference.
    listener_.reset();
    // With the listener gone the end of the touch will not arrive, so the selection is undone
    // here.
    if (tracked_) tracked_->unselected();
    tracked_.reset();
    trackedTouch_ = -1;
    Node::onExit();
}

} // namespace engine
