// Bowls and items on the yard floor: loading, placing new ones, dragging,
// the discard popup, keeping them on the floor and nudging small items aside.
#include <cmath>
#include <cstdio>

#include "Cats.h"
#include "Food.h"
#include "GameLayer.h"
#include "Item.h"
#include "Keys.h"
#include "ModalLayer.h"
#include "Ui.h"
#include "engine/Action.h"
#include "engine/Label.h"
#include "engine/Menu.h"

namespace {

// Draw order inside the yard node when an object is added: a new item starts one step above a new
// bowl.
constexpr int kBowlZ = 8;
constexpr int kItemZ = 9;

// Types listed here get their animation started as soon as the node has joined the yard, both at
// load and when a new item is placed.
bool animatesFromStart(int type) { return type == 14 || type == 19 || type == 20; }

} // namespace

// ---- lookups

Item* GameLayer::itemByTag(int tag) const {
    // The yard node may be absent, so the lookups built on this return null in that case and
    // callers need to check just the one result.
    auto* yard = yardNode();
    return yard ? yard->getChildByTag<Item>(tag) : nullptr;
}

Food* GameLayer::bowlByTag(int tag) const {
    auto* yard = yardNode();
    return yard ? yard->getChildByTag<Food>(tag) : nullptr;
}

Item* GameLayer::itemAt(int k) const { return itemByTag(itemTag(k)); }
// A bowl's tag is kFoodBase plus its index in foodSlotList. That index must stay stable, which is
// why a discarded bowl leaves a zeroed row behind instead of being erased from the list.
Food* GameLayer::bowlAt(int slot) const { return bowlByTag(kFoodBase + slot); }

bool GameLayer::isBowlEatenFrom(int tag) const {
    const Food* bowl = bowlByTag(tag);
    return bowl && bowl->eating;
}

bool GameLayer::isItemStored(int tag) const {
    const Item* item = itemByTag(tag);
    return item && item->inStorage;
}

// Builds the box around the node's position as its centre, from the unscaled content size. A 40 by
// 20 node at world (100, 80) gives x 80, y 70, width 40, height 20. An unknown tag gives a default
// rectangle.
engine::Rect GameLayer::convertWorldRect(int tag) const {
    auto* yard = yardNode();
    auto* node = yard ? yard->getChildByTag(tag) : nullptr;
    if (!node) return {};
    const engine::Vec2 p = yard->convertToWorldSpace(node->getPosition());
    const engine::Size s = node->getContentSize();
    return {p.x - s.width / 2, p.y - s.height / 2, s.width, s.height};
}

// Same centred box as convertWorldRect, but the parent is looked up among this layer's own
// children instead of being the yard.
engine::Rect GameLayer::convertWorldRect2(int parentTag, int childTag) const {
    auto* parent = getChildByTag(parentTag);
    auto* node = parent ? parent->getChildByTag(childTag) : nullptr;
    if (!node) return {};
    const engine::Vec2 p = parent->convertToWorldSpace(node->getPosition());
    const engine::Size s = node->getContentSize();
    return {p.x - s.width / 2, p.y - s.height / 2, s.width, s.height};
}

// ---- loading and placing

void GameLayer::initFoodSet() {
    // The list is filled before the yard check, so the slot data is there even when no bowl node
    // can be added.
    foodSlotList = Util::getAllFoodPosiData();
    auto* yard = yardNode();
    if (!yard) return;
    for (std::size_t k = 0; k < foodSlotList.size(); ++k) {
        const auto& row = foodSlotList[k];
        // Columns are number, type, x and y. Number 0 marks a vacant slot: it gets no node, yet k
        // still advances, so the bowls after it keep the tag that matches their row.
        if (row.size() < 4 || row[0] == 0) continue;
        Food* bowl = Food::create(row[1]);
        if (!bowl) continue;
        bowl->setPosition(static_cast<float>(row[2]), static_cast<float>(row[3]));
        bowl->no = row[0];
        yard->addChild(bowl, kBowlZ, kFoodBase + static_cast<int>(k));
    }
}

void GameLayer::initItemSet() {
    // List and count must change together, because the item loops run to itemCount and index
    // itemList with the same k.
    itemList = Util::getAllItemPosiData();
    itemCount = static_cast<int>(itemList.size());
    auto* yard = yardNode();
    if (!yard) return;
    for (int k = 0; k < itemCount; ++k) {
        const auto& row = itemList[static_cast<std::size_t>(k)];
        // A skipped row leaves a gap in the tags. itemAt then returns null for that index, and the
        // loops step over it.
        if (row.size() < 5) continue;
        Item* item = Item::create(row[1]);
        if (!item) continue;
        // A fifth column of 0 means the item is in storage. It still gets a node, hidden, so that
        // its tag exists and setNewItem can show it later.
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

void GameLayer::setNewFood() {
    // The flag is cleared and flushed first, so it stays cleared even when one of the checks below
    // ends the call without placing anything.
    keys::set(keys::isNewFood, false);
    keys::flush();
    auto* yard = yardNode();
    const Util::IntRows rows = Util::getAllFoodPosiData();
    if (!yard || rows.empty() || rows.back().size() < 4) return;
    // The row to place is taken to be the last one in the stored list.
    const Util::IntRow& row = rows.back();
    const engine::Size vs = ui::visibleSize();
    // The centre of the visible area is converted into yard coordinates, so the bowl appears in
    // view wherever the yard has been moved.
    const engine::Vec2 place = yard->convertToNodeSpace(ui::visibleOrigin() + engine::Vec2(vs.width / 2, vs.height / 2));

    const int x = static_cast<int>(place.x), y = static_cast<int>(place.y);
    // A row already loaded when the yard was built (bought just before) is
    // placed where it is rather than shown twice.
    for (std::size_t k = 0; k < foodSlotList.size(); ++k)
        if (foodSlotList[k].size() >= 4 && foodSlotList[k][0] == row[0]) {
            foodSlotList[k][2] = x;
            foodSlotList[k][3] = y;
            if (Food* bowl = bowlAt(static_cast<int>(k))) bowl->setPosition(place);
            Util::updateFoodPosiData(row[0], x, y);
            return;
        }

    // A slot equal to the list size means that no vacant row was found. With numbers 5, 0, 7 the
    // new bowl takes slot 1 and tag kFoodBase + 1; with 5, 6 it is appended as slot 2.
    std::size_t slot = foodSlotList.size();
    for (std::size_t k = 0; k < foodSlotList.size(); ++k)
        if (!foodSlotList[k].empty() && foodSlotList[k][0] == 0) {
            slot = k;
            break;
        }
    if (slot == foodSlotList.size()) foodSlotList.push_back(row);
    else foodSlotList[slot] = row;

    // The stored row still carries its old coordinates, so the copy in the list is corrected here
    // and the saved data at the end.
    foodSlotList[slot][2] = x;
    foodSlotList[slot][3] = y;
    if (Food* bowl = Food::create(row[1])) {
        bowl->setPosition(place);
        bowl->no = row[0];
        yard->addChild(bowl, kBowlZ, kFoodBase + static_cast<int>(slot));
    }
    Util::updateFoodPosiData(row[0], x, y);
}

void GameLayer::setNewItem() {
    // As in setNewFood, the flag is spent before the early return below.
    keys::set(keys::isNewItem, false);
    keys::flush();
    auto* yard = yardNode();
    const Util::IntRow row = Util::getNewItemPosiData();
    if (!yard || row.size() < 5) return;
    const engine::Size vs = ui::visibleSize();
    const engine::Vec2 place = yard->convertToNodeSpace(ui::visibleOrigin() + engine::Vec2(vs.width / 2, vs.height / 2));
    const int x = static_cast<int>(place.x), y = static_cast<int>(place.y);
    for (int k = 0; k < itemCount; ++k)
        if (itemList[static_cast<std::size_t>(k)].size() >= 5 && itemList[static_cast<std::size_t>(k)][0] == row[0]) {
            // Loaded with the yard already: placed, not shown twice.
            itemList[static_cast<std::size_t>(k)] = {row[0], row[1], x, y, 1};
            // The loaded node may be hidden in storage, so it has to be shown and its storage mark
            // cleared as well as moved.
            if (Item* item = itemAt(k)) {
                item->setPosition(static_cast<float>(x), static_cast<float>(y));
                item->setVisible(true);
                item->inStorage = false;
            }
            Util::updateItemPosiData(row[0], x, y, 1);
            return;
        }
    // Items are appended and do not reuse rows. The count is refreshed before the tag is computed:
    // with three items loaded, the new one has index 3, itemCount becomes 4 and the tag is
    // itemTag(3).
    itemList.push_back({row[0], row[1], x, y, 1});
    itemCount = static_cast<int>(itemList.size());
    if (Item* item = Item::create(row[1])) {
        item->setPosition(static_cast<float>(x), static_cast<float>(y));
        item->no = row[0];
        yard->addChild(item, kItemZ, itemTag(itemCount - 1));
        if (animatesFromStart(row[1])) item->itemAnimationStart(item->no, row[1]);
    }
    Util::updateItemPosiData(row[0], x, y, 1);
}

// ---- touches

bool GameLayer::touchBeganOnBowl(engine::Vec2 world) {
    // The first bowl in slot order whose box holds the point wins, so a touch grabs a single bowl
    // even where two overlap.
    for (int k = 0; k < foodSlotCount; ++k) {
        Food* bowl = bowlAt(k);
        if (!bowl || !convertWorldRect(kFoodBase + k).containsPoint(world)) continue;
        objectTouched = true;
        bowl->grabbed = true;
        touchStartX = world.x;
        touchStartY = world.y;
        // The callback keeps the number, not the pointer. If the bowl goes away during the 0.1
        // second wait, delFoodPop finds nothing and returns.
        const int no = bowl->no;
        auto* pending = engine::Sequence::create(engine::DelayTime::create(0.1f),
                                                 engine::CallFunc::create([this, no] { delFoodPop(no); }));
        // The tag lets touchMovedObjects cancel the waiting popup once the finger has moved more
        // than 5 units on either axis.
        pending->setTag(kPendingBowlTapAction);
        runAction(pending);
        return true;
    }
    return false;
}

bool GameLayer::touchBeganOnItem(engine::Vec2 world) {
    for (int k = 0; k < itemCount; ++k) {
        Item* item = itemAt(k);
        // Stored items are hidden, and the visibility test keeps them from being picked up.
        if (!item || !item->isVisible() || !convertWorldRect(itemTag(k)).containsPoint(world)) continue;
        objectTouched = true;
        item->grabbed = true;
        // Grabbing a type 21 item on the move halts it. With moving cleared, objectUpdate keeps it
        // within the floor limits again once it is let go, and choosePlayKind treats it as
        // standing.
        if (item->type == 21 && item->moving && !item->inStorage) {
            item->itemAnimationStop(item->no, 21);
            item->moving = false;
        }
        return true;
    }
    return false;
}

void GameLayer::touchMovedObjects(engine::Vec2 world) {
    auto* yard = yardNode();
    if (!yard) return;
    const engine::Vec2 q = yard->convertToNodeSpace(world);
    // A bowl being eaten from stays where it is, even while it is marked as grabbed.
    for (int k = 0; k < foodSlotCount; ++k)
        if (Food* bowl = bowlAt(k); bowl && bowl->grabbed && !bowl->eating) bowl->setPosition(q);
    // Dragging never opens the discard popup.
    if (std::fabs(touchStartX - world.x) > 5 || std::fabs(touchStartY - world.y) > 5)
        stopActionByTag(kPendingBowlTapAction);
    auto* panel = getChildByTag(kStoragePanel);
    for (int k = 0; k < itemCount; ++k) {
        Item* item = itemAt(k);
        // A nonzero player is the tag of the cat that has claimed the item, and such an item
        // cannot be dragged away from it.
        if (!item || !item->isVisible() || !item->grabbed || item->player != 0) continue;
        item->setPosition(q);
        itemDragged = true;
        const engine::Size s = item->getContentSize();
        // The panel is tested against a small box at the finger, a tenth of the item's size: 8 by
        // 6 for an 80 by 60 item. Once stored, the item is hidden and no longer grabbed, so later
        // moves ignore it.
        if (panel && engine::Rect(world.x, world.y, s.width / 10, s.height / 10).intersectsRect(panel->getBoundingBox()))
            itemMoveStorage(item->no);
    }
}

void GameLayer::touchEndedObjects() {
    // All bowls are saved, not just the dragged one, so positions changed by the floor limits are
    // stored too.
    for (int k = 0; k < foodSlotCount; ++k) {
        Food* bowl = bowlAt(k);
        if (!bowl) continue;
        bowl->ready = true;
        bowl->grabbed = false;
        const int x = static_cast<int>(bowl->getPositionX()), y = static_cast<int>(bowl->getPositionY());
        Util::updateFoodPosiData(bowl->no, x, y);
        // The row is changed only if it still belongs to this bowl, so a slot and a node that
        // disagree cannot overwrite each other.
        if (static_cast<std::size_t>(k) < foodSlotList.size() && foodSlotList[k].size() >= 4 &&
            foodSlotList[k][0] == bowl->no) {
            foodSlotList[k][2] = x;
            foodSlotList[k][3] = y;
        }
    }
    for (int k = 0; k < itemCount; ++k) {
        Item* item = itemAt(k);
        // Hidden items are skipped. Saving them here would write state 1 and put stored items back
        // on the floor at the next load.
        if (!item || !item->isVisible()) continue;
        item->grabbed = false;
        const int x = static_cast<int>(item->getPositionX()), y = static_cast<int>(item->getPositionY());
        Util::updateItemPosiData(item->no, x, y, 1);
        auto& row = itemList[static_cast<std::size_t>(k)];
        if (row.size() >= 5 && row[0] == item->no) row = {item->no, item->type, x, y, 1};
    }
    touchStartX = touchStartY = 0;
    itemDragged = false;
}

void GameLayer::itemMoveStorage(int no) {
    for (int k = 0; k < itemCount; ++k) {
        Item* item = itemAt(k);
        // Only a visible item matches, so asking twice for the same number changes nothing the
        // second time.
        if (!item || !item->isVisible() || item->no != no) continue;
        Util::updateItemPosiData(no, 2000, 2000, 0);
        item->setVisible(false);
        item->inStorage = true;
        item->grabbed = false;
        // The parking position 2000, 2000 lasts because objectUpdate passes over hidden items and
        // does not pull them back inside the floor limits.
        item->setPosition(2000, 2000);
        itemList[static_cast<std::size_t>(k)] = {no, item->type, 2000, 2000, 0};
        refreshStorageView(1);
        return;
    }
}

// ---- the discard popup

void GameLayer::delFoodPop(int no) {
    Food* bowl = nullptr;
    for (int k = 0; k < foodSlotCount && !bowl; ++k)
        if (Food* b = bowlAt(k); b && b->no == no) bowl = b;
    // The bowl is looked up again after the delay, since it may have been removed or a cat may
    // have begun to eat meanwhile.
    if (!bowl || bowl->eating) return;
    const Util::Row about = Util::getFoodAbout(bowl->type);
    if (about.size() < 3 || about[0].empty()) return;  // no catalogue row: nothing to ask about
    ui::playSe("button.mp3");

    const engine::Size vs = ui::visibleSize();
    const float cx = vs.width / 2, cy = vs.height / 2 + 56;
    auto* modal = ModalLayer::create();
    addChild(modal, kModal, kModal);
    if (auto* panel = ui::sprite("popup002.png")) {
        panel->setPosition(cx, cy);
        modal->addChild(panel, 1, kDiscardPanel);
    }
    char icon[32];
    // The type is padded to two digits: type 3 loads foodicon03.png. A picture that fails to load
    // is left out and the rest of the popup still appears.
    std::snprintf(icon, sizeof icon, "foodicon%02d.png", bowl->type);
    if (auto* picture = ui::sprite(icon)) {
        picture->setPosition(cx, cy + 35);
        modal->addChild(picture, 21);
    }
    auto* name = engine::Label::createWithSystemFont(about[2], "Helvetica", 14);
    name->setColor(engine::Color3B::black());
    name->setPosition(cx, cy + 15);
    modal->addChild(name, 51, 1151);
    auto* question = engine::Label::createWithSystemFont("是否丢弃？", "Helvetica", 12);
    question->setColor(engine::Color3B::black());
    question->setPosition(cx, cy - 5);
    modal->addChild(question, 51, 1153);

    auto* menu = engine::Menu::create();
    // The bowl number travels in the button's tag. Bowl 7 gets tag 467, and pushDelFood subtracts
    // 460 to get 7 back; both offsets must change together.
    if (auto* yes = ui::button("buttonA_01.png", [this](engine::Ref* s) { pushDelFood(s); }, no + 460))
        menu->addChild(yes);
    if (auto* cancel = ui::button("buttonA_02.png", [this](engine::Ref* s) { closeControl(s); }, kDiscardPanel))
        menu->addChild(cancel);
    menu->alignItemsHorizontallyWithPadding(10);
    menu->setPosition(cx, cy - 30);
    modal->addChild(menu, 51, 480);
}

void GameLayer::pushDelFood(engine::Ref* sender) {
    auto* node = dynamic_cast<engine::Node*>(sender);
    if (!node) return;
    const int no = node->getTag() - 460;
    for (int k = 0; k < foodSlotCount; ++k) {
        Food* bowl = bowlAt(k);
        if (!bowl || bowl->no != no) continue;
        if (bowl->eating) return;  // the popup stays until "no"
        ui::playSe("button.mp3");
        Util::deleFoodPosiData(no);
        bowl->removeFromParent();
        // Number 0 makes the slot vacant for setNewFood, and the indexes and tags of the other
        // bowls stay valid.
        if (static_cast<std::size_t>(k) < foodSlotList.size()) foodSlotList[k] = {0, 0, 2000, 2000};
        delModalLayer();
        return;
    }
}

// ---- keeping objects on the floor

void GameLayer::lifePerspective(int tag, bool bowl) {
    // The scale is adjusted first. The step for the object's position is then copied into its
    // scale and depth fields, which the play code reads for reach and draw order.
    if (bowl) {
        foodScaleAdjust(tag);
        if (Food* f = bowlByTag(tag)) {
            const Perspective p = objectStep(tag);
            f->scale = p.scale;
            f->depth = p.depth;
        }
    } else {
        scaleAdjust(tag);
        if (Item* i = itemByTag(tag)) {
            const Perspective p = objectStep(tag);
            i->scale = p.scale;
            i->depth = p.depth;
        }
    }
}

void GameLayer::objectUpdate(float) {
    for (int k = 0; k < foodSlotCount; ++k) {
        Food* bowl = bowlAt(k);
        if (!bowl) continue;
        lifePerspective(kFoodBase + k, true);
        // A bowl in the hand or in use is left alone; the floor limits apply again once it is
        // free.
        if (bowl->grabbed || bowl->eating) continue;
        engine::Vec2 p = bowl->getPosition();
        if (p.y < lowestY) p.y = lowestY;
        if (p.y > highestY) p.y = highestY;
        if (p.x < leftmostX) p.x = leftmostX;
        if (p.x > rightmostX) p.x = rightmostX;
        if (p != bowl->getPosition()) bowl->setPosition(p);
    }
    for (int k = 0; k < itemCount; ++k) {
        Item* item = itemAt(k);
        if (!item || !item->isVisible()) continue;
        const int tag = itemTag(k);
        // During play a cat's item also carries the inStorage mark while staying visible. Its
        // perspective is then left as it was when play began, unless the item is moving.
        if (!item->inStorage || item->moving) lifePerspective(tag, false);
        itemNotBump(tag);
        if (item->grabbed || item->inStorage || item->moving) continue;
        const engine::Size s = item->getContentSize();
        engine::Vec2 p = item->getPosition();
        // Large items get other margins: at height 120 and width 90, a is 21, b 55, c 14 and d 35.
        // At height 80 and width 60 they are 0, 50, 0 and 0.
        const float a = s.height > 100 ? 21 : 0, b = s.height > 100 ? 55 : 50;
        const float c = s.width > 80 ? 14 : 0, d = s.width > 80 ? 35 : 0;
        if (p.y - s.height / 2 < lowestY + a) p.y = lowestY + a;
        if (p.y + s.height / 2 > highestY - b) p.y = highestY - b;
        if (p.x - s.width / 2 < leftmostX + c) p.x = leftmostX + c;
        if (p.x + s.width / 2 > rightmostX - d) p.x = rightmostX - d;
        if (p != item->getPosition()) item->setPosition(p);
    }
}

// The given item stays put; the small items that overlap it are the ones that move.
void GameLayer::itemNotBump(int tag) {
    Item* given = itemByTag(tag);
    if (!given || !given->isVisible()) return;
    // The footprint is the middle 60 percent of the truncated size, so pictures may overlap a
    // little at their edges. A box width of 50 at scale 0.5 gives s = 25 and a footprint 15 wide.
    auto footprint = [](const Item* it) {
        const engine::Rect box = it->getBoundingBox();
        const float sc = it->getScale();
        const float s = std::trunc(box.size.width * sc), t = std::trunc(box.size.height * sc);
        const engine::Vec2 p = it->getPosition();
        return engine::Rect(p.x - 0.3f * s, p.y - 0.3f * t, 0.6f * s, 0.6f * t);
    };
    const engine::Rect mine = footprint(given);
    for (int k = 0; k < itemCount; ++k) {
        Item* other = itemAt(k);
        // Items on the move or in use by a cat are not shifted, as that would pull them away from
        // the cat.
        if (!other || other == given || !other->isVisible() || other->moving || other->busy) continue;
        const engine::Size cs = other->getContentSize();
        if (cs.width > 125 || cs.height > 100) continue;  // larger items are never pushed
        if (!footprint(other).intersectsRect(mine)) continue;
        const float s = std::trunc(other->getBoundingBox().size.width * other->getScale());
        // The push is 0.4 of the scaled width, so s = 25 moves the item by 10, away from the given
        // one. At equal x it goes right. An overlap that remains is handled on a later call.
        const float dx = 0.4f * s;
        other->setPositionX(other->getPositionX() + (given->getPositionX() > other->getPositionX() ? -dx : dx));
    }
}
