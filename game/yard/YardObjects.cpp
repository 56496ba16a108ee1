/*
 * Keeps the bowls and items of the yard as paired records: a row in bowls_ or items_, and a child
 * node of the yard whose tag is worked out from the row's index. Loading and placing fill both
 * halves, and the lookups go from index to tag to node, so an index must not shift while its node
 * lives. Touch calls run as began, moved, ended: the first marks an object as grabbed, the second
 * carries it, and the last writes positions to the rows and through Util. Between touches,
 * update() measures perspective, pushes items apart and brings strays back to the floor. The hooks
 * must be set before an item is stored or taken out, or the discard question is cancelled.
 */
#include <algorithm>
#include <cmath>
#include <utility>
#include <cstdio>

#include "boot/ModalLayer.h"
#include "data/Keys.h"
#include "engine/Action.h"
#include "engine/Label.h"
#include "engine/Menu.h"
#include "ui/BackKey.h"
#include "ui/Ui.h"
#include "yard/Cat.h"
#include "yard/Food.h"
#include "yard/Item.h"
#include "yard/YardObjects.h"

namespace {

// Draw orders at creation. A bowl gets its measured depth from foodScaleAdjust, while an item
// keeps this one until scaleZorderAdjust is called for it.
constexpr int kBowlZ = 8;
constexpr int kItemZ = 9;

// Types whose animation starts as soon as their node is in the yard; the loading and placing code
// starts no others.
bool animatesFromStart(int type) { return type == 14 || type == 19 || type == 20; }

} // namespace

// ---- lookups

Item* YardObjects::itemByTag(int tag) const {
    // Without a yard node each lookup gives null, the same answer as for a tag with no node, so
    // callers need only one check.
    auto* yard = yard_.yardNode();
    return yard ? yard->getChildByTag<Item>(tag) : nullptr;
}

Food* YardObjects::bowlByTag(int tag) const {
    auto* yard = yard_.yardNode();
    return yard ? yard->getChildByTag<Food>(tag) : nullptr;
}

// Entries of items_ are overwritten or appended, not erased one by one, which keeps index k and
// its tag in step.
Item* YardObjects::itemAt(int k) const { return itemByTag(itemTag(k)); }
Food* YardObjects::bowlAt(int slot) const { return bowlByTag(kFoodBase + slot); }

// A tag with no bowl counts as not eaten from.
bool YardObjects::isBowlEatenFrom(int tag) const {
    const Food* bowl = bowlByTag(tag);
    return bowl && bowl->eating;
}

bool YardObjects::isItemStored(int tag) const {
    const Item* item = itemByTag(tag);
    return item && item->inStorage;
}

// The rectangle is centred on the node's position and uses its unscaled content size, so a touch
// area does not shrink with perspective. A 40 by 30 node whose world position is (100, 50) gives
// (80, 35, 40, 30). A missing node gives an empty rectangle.
engine::Rect YardObjects::convertWorldRect(int tag) const {
    auto* yard = yard_.yardNode();
    auto* node = yard ? yard->getChildByTag(tag) : nullptr;
    if (!node) return {};
    const engine::Vec2 p = yard->convertToWorldSpace(node->getPosition());
    const engine::Size s = node->getContentSize();
    return {p.x - s.width / 2, p.y - s.height / 2, s.width, s.height};
}

// Searches stored items too, as they keep their hidden nodes; callers that need one on the floor
// must check that themselves.
Item* YardObjects::itemByNo(int no) const {
    for (int k = 0; k < itemCount(); ++k)
        if (Item* item = itemAt(k); item && item->no == no) return item;
    return nullptr;
}

Util::Row YardObjects::itemCatalogueRow(int type) {
    // The offset applies from type 500 up; 499 is looked up unchanged.
    return Util::catalogueItem(type > 499 ? type - kEventItemOffset : type);
}

// The slot is blanked, not erased: erasing would shift the later rows away from the tags of their
// nodes. A number of 0 marks it free for placeNewBowl.
void YardObjects::bowlUsedUp(int no) {
    for (int k = 0; k < bowlSlotCount(); ++k)
        if (Food* b = bowlAt(k); b && b->no == no) b->removeFromParent();
    for (auto& slot : bowls_)
        if (!slot.empty() && slot[0] == no) slot = {0, 0, 2000, 2000};
}

// ---- loading and placing

void YardObjects::loadBowls() {
    bowls_ = Util::placedBowls();
    auto* yard = yard_.yardNode();
    if (!yard) return;
    for (std::size_t k = 0; k < bowls_.size(); ++k) {
        const auto& row = bowls_[k];
        // A skipped row still uses up its index, so the bowls after it keep the tags that match
        // their rows.
        if (row.size() < 4 || row[0] == 0) continue;
        Food* bowl = Food::create(row[1]);
        if (!bowl) continue;
        bowl->setPosition(static_cast<float>(row[2]), static_cast<float>(row[3]));
        bowl->no = row[0];
        yard->addChild(bowl, kBowlZ, kFoodBase + static_cast<int>(k));
    }
}

void YardObjects::loadItems() {
    items_ = Util::placedItems();
    auto* yard = yard_.yardNode();
    if (!yard) return;
    for (int k = 0; k < itemCount(); ++k) {
        const auto& row = items_[static_cast<std::size_t>(k)];
        if (row.size() < 5) continue;
        Item* item = Item::create(row[1]);
        if (!item) continue;
        // A stored item gets a node as well, only hidden, so takeItemOut can show it without
        // creating one.
        if (row[4] == 0) {
            item->inStorage = true;
            item->setVisible(false);
        }
        item->setPosition(static_cast<float>(row[2]), static_cast<float>(row[3]));
        item->no = row[0];
        yard->addChild(item, kItemZ, itemTag(k));
        if (animatesFromStart(row[1])) item->itemAnimationStart(item->no, row[1]);
    }
}

// The flag is cleared before anything can return early, so a missing yard or row does not leave it
// set. The newest bowl is taken to be the last row Util returns.
void YardObjects::placeNewBowl() {
    keys::set(keys::isNewFood, false);
    keys::flush();
    auto* yard = yard_.yardNode();
    const Util::IntRows rows = Util::placedBowls();
    if (!yard || rows.empty() || rows.back().size() < 4) return;
    const Util::IntRow& row = rows.back();
    const engine::Size vs = ui::visibleSize();
    // The middle of the screen is converted to yard coordinates, so the bowl appears where the
    // player is looking, wherever the yard is scrolled to.
    const engine::Vec2 place = yard->convertToNodeSpace(ui::visibleOrigin() + engine::Vec2(vs.width / 2, vs.height / 2));

    // A row already loaded when the yard was built (bought just before) is
    // placed where it is rather than shown twice.
    for (std::size_t k = 0; k < bowls_.size(); ++k)
        if (bowls_[k].size() >= 4 && bowls_[k][0] == row[0]) {
            Food* bowl = bowlAt(static_cast<int>(k));
            // The bowl passes itself along so that its own box does not count as an obstacle.
            const engine::Vec2 at = bowl ? freeSpotNear(place, bowl, true) : place;
            const int x = static_cast<int>(at.x), y = static_cast<int>(at.y);
            bowls_[k][2] = x;
            bowls_[k][3] = y;
            if (bowl) bowl->setPosition(at);
            Util::moveBowl(row[0], x, y);
            return;
        }

    // The size stands for "no free slot found". With bowl numbers 7, 0, 9 the new row replaces
    // index 1; with 7, 8, 9 slot stays 3 and the row is appended there.
    std::size_t slot = bowls_.size();
    for (std::size_t k = 0; k < bowls_.size(); ++k)
        if (!bowls_[k].empty() && bowls_[k][0] == 0) {
            slot = k;
            break;
        }
    if (slot == bowls_.size()) bowls_.push_back(row);
    else bowls_[slot] = row;

    engine::Vec2 at = place;
    if (Food* bowl = Food::create(row[1])) {
        at = freeSpotNear(place, bowl, true);
        bowl->setPosition(at);
        bowl->no = row[0];
        yard->addChild(bowl, kBowlZ, kFoodBase + static_cast<int>(slot));
    }
    const int x = static_cast<int>(at.x), y = static_cast<int>(at.y);
    // The row is written even if no node could be made, at the unadjusted middle of the view.
    // Indexes 2 and 3 exist because the row's length was checked above.
    bowls_[slot][2] = x;
    bowls_[slot][3] = y;
    Util::moveBowl(row[0], x, y);
}

// Works like placeNewBowl, but items have no free slots to reuse: an unknown item is appended. The
// fifth column becomes 1, the value loadItems reads as out on the floor.
void YardObjects::placeNewItem() {
    keys::set(keys::isNewItem, false);
    keys::flush();
    auto* yard = yard_.yardNode();
    const Util::IntRow row = Util::newestUnplacedItem();
    if (!yard || row.size() < 5) return;
    const engine::Size vs = ui::visibleSize();
    const engine::Vec2 place = yard->convertToNodeSpace(ui::visibleOrigin() + engine::Vec2(vs.width / 2, vs.height / 2));
    for (int k = 0; k < itemCount(); ++k)
        if (items_[static_cast<std::size_t>(k)].size() >= 5 && items_[static_cast<std::size_t>(k)][0] == row[0]) {
            // Loaded with the yard already: placed, not shown twice.
            Item* item = itemAt(k);
            const engine::Vec2 at = item ? freeSpotNear(place, item, false) : place;
            const int x = static_cast<int>(at.x), y = static_cast<int>(at.y);
            items_[static_cast<std::size_t>(k)] = {row[0], row[1], x, y, 1};
            if (item) {
                // The node takes the truncated coordinates, so it stands exactly where its row
                // says.
                item->setPosition(static_cast<float>(x), static_cast<float>(y));
                item->setVisible(true);
                item->inStorage = false;
            }
            Util::updatePlacedItem(row[0], x, y, 1);
            return;
        }
    Item* item = Item::create(row[1]);
    const engine::Vec2 at = item ? freeSpotNear(place, item, false) : place;
    const int x = static_cast<int>(at.x), y = static_cast<int>(at.y);
    // The row goes in before the node is tagged, since itemCount() - 1 below must be the index of
    // this new entry. It stays even if creation failed.
    items_.push_back({row[0], row[1], x, y, 1});
    if (item) {
        item->setPosition(static_cast<float>(x), static_cast<float>(y));
        item->no = row[0];
        yard->addChild(item, kItemZ, itemTag(itemCount() - 1));
        if (animatesFromStart(row[1])) item->itemAnimationStart(item->no, row[1]);
    }
    Util::updatePlacedItem(row[0], x, y, 1);
}

engine::Vec2 YardObjects::bowlOnFloor(engine::Vec2 p) const { return yard_.geometry().onFloor(p); }

// Margins depend on the piece's size: one 60 wide and 120 high gets 21 at the bottom, 55 at the
// top and none at the sides. A height of exactly 100 or a width of exactly 80 still counts as
// small.
engine::Vec2 YardObjects::itemOnFloor(engine::Vec2 p, engine::Size s) const {
    const YardGeometry& g = yard_.geometry();
    // Tall and wide pieces keep clear of the walls by their own margins.
    const float a = s.height > 100 ? 21 : 0, b = s.height > 100 ? 55 : 50;
    const float c = s.width > 80 ? 14 : 0, d = s.width > 80 ? 35 : 0;
    if (p.y - s.height / 2 < g.lowestY + a) p.y = g.lowestY + a;
    if (p.y + s.height / 2 > g.highestY - b) p.y = g.highestY - b;
    if (p.x - s.width / 2 < g.leftmostX + c) p.x = g.leftmostX + c;
    if (p.x + s.width / 2 > g.rightmostX - d) p.x = g.rightmostX - d;
    return p;
}

// Collects the boxes of the other objects, tries the wanted spot, then scans the floor for the
// nearest free one. The node must not be null, but it need not be in the yard yet.
engine::Vec2 YardObjects::freeSpotNear(engine::Vec2 want, const engine::Node* node, bool isBowl) const {
    std::vector<engine::Rect> taken;
    for (int k = 0; k < bowlSlotCount(); ++k)
        if (const Food* b = bowlAt(k); b && b != node) taken.push_back(b->getBoundingBox());
    // Stored items are left out, as their hidden nodes take up no floor.
    for (int k = 0; k < itemCount(); ++k)
        if (const Item* i = itemAt(k); i && i != node && i->isVisible() && !i->inStorage)
            taken.push_back(i->getBoundingBox());
    const engine::Size size = node->getContentSize();
    // Overlap is tested with the scaled box, while the floor limits for items use the unscaled
    // content size, as update() does.
    const engine::Size box = node->getBoundingBox().size;
    auto floorOf = [&](engine::Vec2 p) { return isBowl ? bowlOnFloor(p) : itemOnFloor(p, size); };
    auto isFree = [&](engine::Vec2 p) {
        const engine::Rect r(p.x - box.width / 2, p.y - box.height / 2, box.width, box.height);
        return std::none_of(taken.begin(), taken.end(), [&](const engine::Rect& t) { return r.intersectsRect(t); });
    };
    // Clamped first, so that the test and all distances below start from a spot the object can
    // really take.
    want = floorOf(want);
    if (isFree(want)) return want;
    // A grid over the floor is plenty: a few hundred spots, a dozen objects.
    const YardGeometry& g = yard_.geometry();
    constexpr float kStep = 8;
    engine::Vec2 best = want;
    // A negative distance means no free spot has been found yet.
    float bestDistance = -1;
    for (float y = g.lowestY; y <= g.highestY; y += kStep)
        for (float x = g.leftmostX; x <= g.rightmostX; x += kStep) {
            // Clamping can send several grid points near a wall to the same spot; the repeats cost
            // time but do not change the result.
            const engine::Vec2 p = floorOf({x, y});
            const float d = p.distance(want);
            // The cheap distance test comes first, so boxes are compared only for spots that would
            // improve the result. On a tie the earlier one stays, which is the lower row, then the
            // one further left.
            if ((bestDistance < 0 || d < bestDistance) && isFree(p)) {
                best = p;
                bestDistance = d;
            }
        }
    return best;
}

// ---- touches

bool YardObjects::touchBeganOnBowl(engine::Vec2 world) {
    // Where bowls overlap, the lowest slot wins, whichever is drawn in front.
    for (int k = 0; k < bowlSlotCount(); ++k) {
        Food* bowl = bowlAt(k);
        if (!bowl || !convertWorldRect(kFoodBase + k).containsPoint(world)) continue;
        yard_.gesture().objectTouched = true;
        bowl->grabbed = true;
        // Kept in world coordinates so touchMoved can tell a press from a carry.
        yard_.gesture().startX = world.x;
        yard_.gesture().startY = world.y;
        // Asked when it is let go, and only if it was not carried.
        pressedBowl_ = bowl->no;
        return true;
    }
    return false;
}

bool YardObjects::touchBeganOnItem(engine::Vec2 world) {
    for (int k = 0; k < itemCount(); ++k) {
        Item* item = itemAt(k);
        // The visibility check matters because stored items still have nodes that could otherwise
        // be hit.
        if (!item || !item->isVisible() || !convertWorldRect(itemTag(k)).containsPoint(world)) continue;
        yard_.gesture().objectTouched = true;
        item->grabbed = true;
        // A type 21 item on the move is halted first, so that its own animation does not compete
        // with the finger.
        if (item->type == 21 && item->moving && !item->inStorage) {
            item->itemAnimationStop(item->no, 21);
            item->moving = false;
        }
        return true;
    }
    return false;
}

// Objects jump to the finger, their position being set to it directly. A bowl being eaten from and
// an item whose player is not 0 stay where they are, even when grabbed.
void YardObjects::touchMoved(engine::Vec2 world) {
    auto* yard = yard_.yardNode();
    if (!yard) return;
    const engine::Vec2 q = yard->convertToNodeSpace(world);
    for (int k = 0; k < bowlSlotCount(); ++k)
        if (Food* bowl = bowlAt(k); bowl && bowl->grabbed && !bowl->eating) bowl->setPosition(q);
    // A bowl carried is not asked about.
    if (std::fabs(yard_.gesture().startX - world.x) > 5 || std::fabs(yard_.gesture().startY - world.y) > 5)
        pressedBowl_ = 0;
    // Null when the layer has no such panel; items can then be carried but not stored.
    auto* panel = yard_.layer().getChildByTag(kStoragePanel);
    for (int k = 0; k < itemCount(); ++k) {
        Item* item = itemAt(k);
        if (!item || !item->isVisible() || !item->grabbed || item->player != 0) continue;
        item->setPosition(q);
        yard_.gesture().itemDragged = true;
        const engine::Size s = item->getContentSize();
        // The probe is a small box at the finger, a tenth of the item's size: 8 by 6 for an 80 by
        // 60 item. So the finger has to reach the panel, not just the item's edge.
        if (panel && engine::Rect(world.x, world.y, s.width / 10, s.height / 10).intersectsRect(panel->getBoundingBox()))
            storeItem(item->no);
    }
}

// Writes back all bowls and visible items, not only the grabbed one, which also records items that
// keepItemsApart has pushed since the last release.
void YardObjects::touchEnded() {
    for (int k = 0; k < bowlSlotCount(); ++k) {
        Food* bowl = bowlAt(k);
        if (!bowl) continue;
        bowl->ready = true;
        bowl->grabbed = false;
        const int x = static_cast<int>(bowl->getPositionX()), y = static_cast<int>(bowl->getPositionY());
        Util::moveBowl(bowl->no, x, y);
        // The number is compared so that a position is not written into a row belonging to another
        // bowl.
        if (static_cast<std::size_t>(k) < bowls_.size() && bowls_[k].size() >= 4 &&
            bowls_[k][0] == bowl->no) {
            bowls_[k][2] = x;
            bowls_[k][3] = y;
        }
    }
    for (int k = 0; k < itemCount(); ++k) {
        Item* item = itemAt(k);
        // An item dropped into storage during this touch is hidden by now. Without this check it
        // would be written back as lying on the floor.
        if (!item || !item->isVisible()) continue;
        item->grabbed = false;
        const int x = static_cast<int>(item->getPositionX()), y = static_cast<int>(item->getPositionY());
        Util::updatePlacedItem(item->no, x, y, 1);
        auto& row = items_[static_cast<std::size_t>(k)];
        if (row.size() >= 5 && row[0] == item->no) row = {item->no, item->type, x, y, 1};
    }
    yard_.gesture().startX = yard_.gesture().startY = 0;
    yard_.gesture().itemDragged = false;
    // Reading and clearing in one step means a press asks at most once; 0 stands for no bowl. The
    // delayed call captures the number rather than the node, because the bowl may be gone by then.
    if (const int no = std::exchange(pressedBowl_, 0)) {
        // A moment after the release, as a tap's answer comes.
        yard_.later(0.1f, [this, no] { closeDiscardQuestion(no); });
    }
}

// Only a visible item matches, so a second call for one already stored does nothing.
void YardObjects::storeItem(int no) {
    for (int k = 0; k < itemCount(); ++k) {
        Item* item = itemAt(k);
        if (!item || !item->isVisible() || item->no != no) continue;
        Util::updatePlacedItem(no, 2000, 2000, 0);
        item->setVisible(false);
        item->inStorage = true;
        // Letting go here stops further moves of the same touch from dragging the hidden item.
        item->grabbed = false;
        item->setPosition(2000, 2000);
        items_[static_cast<std::size_t>(k)] = {no, item->type, 2000, 2000, 0};
        // Called after the row and node are changed, so a listener that reads items() sees the new
        // state.
        hooks_.drawerChanged();
        return;
    }
}

// ---- the discard popup

void YardObjects::closeDiscardQuestion(int no) {
    Food* bowl = nullptr;
    for (int k = 0; k < bowlSlotCount() && !bowl; ++k)
        if (Food* b = bowlAt(k); b && b->no == no) bowl = b;
    // Checked again because the call comes a moment after the release: the bowl may have been used
    // up or a cat may have begun to eat.
    if (!bowl || bowl->eating) return;
    const Util::Row about = Util::catalogueFood(bowl->type);
    if (about.size() < 3 || about[0].empty()) return;  // no catalogue row: nothing to ask about
    ui::playSound("button.mp3");

    const engine::Size vs = ui::visibleSize();
    const float cx = vs.width / 2, cy = vs.height / 2 + 56;
    auto* modal = ModalLayer::create();
    // The modal's tag is what pushDiscardBowl uses to remove the whole popup at once.
    yard_.layer().addChild(modal, kModal, kModal);
    if (auto* panel = ui::sprite("popup002.png")) {
        panel->setPosition(cx, cy);
        modal->addChild(panel, 1, kDiscardPanel);
    }
    char icon[32];
    // The type is padded to two digits: type 3 gives foodicon03.png.
    std::snprintf(icon, sizeof icon, "foodicon%02d.png", bowl->type);
    if (auto* picture = ui::sprite(icon)) {
        picture->setPosition(cx, cy + 35);
        modal->addChild(picture, 21);
    }
    auto* name = engine::Label::createWithSystemFont(about[2], "Helvetica", 14);
    name->setColor(engine::Color3B::black());
    name->setPosition(cx, cy + 15);
    modal->addChild(name, 51, 1151);
    auto* question = engine::Label::createWithSystemFont("要丢掉吗？", "Helvetica", 12);
    question->setColor(engine::Color3B::black());
    question->setPosition(cx, cy - 5);
    modal->addChild(question, 51, 1153);

    auto* menu = engine::Menu::create();
    // The bowl's number travels in the button's tag: bowl 12 gets 472, and pushDiscardBowl
    // subtracts 460 again. Both places must use the same offset.
    if (auto* yes = ui::button("buttonA_01.png", [this](engine::Ref* s) { pushDiscardBowl(s); }, no + 460))
        menu->addChild(yes);
    // This tag tells the shared close logic which popup to close.
    if (auto* cancel = ui::button("buttonA_02.png", [this](engine::Ref* s) { hooks_.close(s); }, kDiscardPanel)) {
        menu->addChild(cancel);
        ui::backPresses(modal, cancel);
    }
    // Must follow both addChild calls, because it lays out only the buttons already in the menu.
    menu->alignItemsHorizontallyWithPadding(10);
    menu->setPosition(cx, cy - 30);
    modal->addChild(menu, 51, 480);
}

void YardObjects::pushDiscardBowl(engine::Ref* sender) {
    auto* node = dynamic_cast<engine::Node*>(sender);
    if (!node) return;
    const int no = node->getTag() - 460;
    for (int k = 0; k < bowlSlotCount(); ++k) {
        Food* bowl = bowlAt(k);
        if (!bowl || bowl->no != no) continue;
        if (bowl->eating) return;  // the popup stays until "no"
        ui::playSound("button.mp3");
        Util::deleteBowl(no);
        bowl->removeFromParent();
        // Blanked in place like a used-up bowl, so later slots keep their tags and a new bowl can
        // take this one.
        if (static_cast<std::size_t>(k) < bowls_.size()) bowls_[k] = {0, 0, 2000, 2000};
        yard_.layer().removeChildByTag(kModal);
        return;
    }
}

// ---- keeping objects on the floor

void YardObjects::lifePerspective(int tag, bool bowl) {
    // The adjust call has to come first: it records the step that objectStep then reads back. If
    // the node is missing, nothing is copied.
    if (bowl) {
        foodScaleAdjust(tag);
        if (Food* f = bowlByTag(tag)) {
            const rules::Perspective p = objectStep(tag);
            f->scale = p.scale;
            f->depth = p.depth;
        }
    } else {
        scaleAdjust(tag);
        if (Item* i = itemByTag(tag)) {
            const rules::Perspective p = objectStep(tag);
            i->scale = p.scale;
            i->depth = p.depth;
        }
    }
}

// Perspective is applied before the grabbed check, so a bowl or item changes size while it is
// carried up or down. Only then are free-standing objects clamped to the floor.
void YardObjects::update(float) {
    for (int k = 0; k < bowlSlotCount(); ++k) {
        Food* bowl = bowlAt(k);
        if (!bowl) continue;
        lifePerspective(kFoodBase + k, true);
        if (bowl->grabbed || bowl->eating) continue;
        const engine::Vec2 p = bowlOnFloor(bowl->getPosition());
        if (p != bowl->getPosition()) bowl->setPosition(p);
    }
    for (int k = 0; k < itemCount(); ++k) {
        Item* item = itemAt(k);
        if (!item || !item->isVisible()) continue;
        const int tag = itemTag(k);
        if (!item->inStorage || item->moving) lifePerspective(tag, false);
        // Runs for a grabbed item too, so one being carried pushes small items aside as it passes.
        keepItemsApart(tag);
        // Clamping a grabbed or moving item would fight the finger or its animation.
        if (item->grabbed || item->inStorage || item->moving) continue;
        const engine::Vec2 p = itemOnFloor(item->getPosition(), item->getContentSize());
        if (p != item->getPosition()) item->setPosition(p);
    }
}

void YardObjects::keepItemsApart(int tag) {
    Item* given = itemByTag(tag);
    if (!given || !given->isVisible()) return;
    // Only the middle of an item collides: 0.6 of the measured width and height, centred on its
    // position. At scale 1 a 50 by 40 box gives a footprint of 30 by 24, so edges may overlap
    // without a push.
    auto footprint = [](const Item* it) {
        const engine::Rect box = it->getBoundingBox();
        const float sc = it->getScale();
        const float s = std::trunc(box.size.width * sc), t = std::trunc(box.size.height * sc);
        const engine::Vec2 p = it->getPosition();
        return engine::Rect(p.x - 0.3f * s, p.y - 0.3f * t, 0.6f * s, 0.6f * t);
    };
    // Computed once, which holds for the whole loop because only the other items are moved.
    const engine::Rect mine = footprint(given);
    for (int k = 0; k < itemCount(); ++k) {
        Item* other = itemAt(k);
        if (!other || other == given || !other->isVisible() || other->moving || other->busy) continue;
        const engine::Size cs = other->getContentSize();
        if (cs.width > 125 || cs.height > 100) continue;  // larger items are never pushed
        if (!footprint(other).intersectsRect(mine)) continue;
        const float s = std::trunc(other->getBoundingBox().size.width * other->getScale());
        // The push is sideways only and leads away from the given item: at scale 1, one 50 wide
        // moves by 20. With equal x positions it goes right. Only the node moves here; its row
        // follows at the next touchEnded.
        const float dx = 0.4f * s;
        other->setPositionX(other->getPositionX() + (given->getPositionX() > other->getPositionX() ? -dx : dx));
    }
}

// ---- perspective of bowls and items: higher on the floor is further away,
// drawn smaller and behind.

rules::Perspective YardObjects::objectStep(int tag) const {
    for (const auto& [t, p] : steps_)
        if (t == tag) return p;
    // Scale 0 serves as the mark for "not measured", which scaleZorderAdjust checks.
    return {0, 0};
}

namespace {

// Replaces the entry for a known tag and appends otherwise, so steps_ holds at most one per tag
// and does not grow with each tick.
void storeStep(std::vector<std::pair<int, rules::Perspective>>& steps, int tag, rules::Perspective p) {
    for (auto& [t, old] : steps)
        if (t == tag) {
            old = p;
            return;
        }
    steps.emplace_back(tag, p);
}

} // namespace

// Measures from the bowl's height, records the step under its tag, then applies scale and draw
// order in the same call, unlike the item version.
void YardObjects::foodScaleAdjust(int tag) {
    auto* yard = yard_.yardNode();
    auto* bowl = yard ? yard->getChildByTag(tag) : nullptr;
    if (!bowl) return;
    const rules::Perspective p = rules::objectPerspective(bowl->getPositionY());
    storeStep(steps_, tag, p);
    if (auto* f = dynamic_cast<Food*>(bowl)) {
        f->scale = p.scale;
        f->depth = p.depth;
    }
    bowl->setScale(p.scale);
    // A bowl a cat eats from stays in front of or behind the cat as it was.
    if (!isBowlEatenFrom(tag) && bowl->getLocalZOrder() != p.depth) yard->reorderChild(bowl, p.depth);
}

// Sets scale but leaves the draw order alone; scaleZorderAdjust applies that separately from the
// step recorded here, so this must have run first.
void YardObjects::scaleAdjust(int tag) {
    auto* yard = yard_.yardNode();
    auto* item = yard ? yard->getChildByTag(tag) : nullptr;
    if (!item) return;
    const rules::Perspective p = rules::objectPerspective(item->getPositionY());
    storeStep(steps_, tag, p);
    if (auto* i = dynamic_cast<Item*>(item)) {
        i->scale = p.scale;
        i->depth = p.depth;
    }
    item->setScale(p.scale);
}

void YardObjects::scaleZorderAdjust(int tag) {
    auto* yard = yard_.yardNode();
    auto* item = yard ? yard->getChildByTag(tag) : nullptr;
    if (!item || isItemStored(tag)) return;
    const rules::Perspective p = objectStep(tag);
    if (p.scale == 0) return;  // never measured yet
    // Reordering only on a real change avoids needless work in the parent.
    if (item->getLocalZOrder() != p.depth) yard->reorderChild(item, p.depth);
}

// Takes the first hidden item of the type, so with several alike just one comes out. The position
// is used as given; a later update() brings it onto the floor if needed.
void YardObjects::takeItemOut(int type, float x, float y) {
    for (int k = 0; k < itemCount(); ++k) {
        Item* item = itemAt(k);
        if (!item || item->type != type || item->isVisible()) continue;
        const int ix = static_cast<int>(x), iy = static_cast<int>(y);
        Util::updatePlacedItem(item->no, ix, iy, 1);
        item->setVisible(true);
        item->inStorage = false;
        item->setPosition(x, y);
        items_[static_cast<std::size_t>(k)] = {item->no, type, ix, iy, 1};
        break;
    }
    // Called even when no item matched, so a listener must cope with an unchanged drawer.
    hooks_.drawerChanged();
}
