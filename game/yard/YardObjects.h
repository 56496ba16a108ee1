#pragma once
// The bowls and items on the yard floor: loading them with the yard, placing
// new ones, carrying them with a finger, the bowls' discard question,
// keeping them on the floor, giving them the depth of where they stand, and
// nudging small items out of each other's way.
#include <functional>
#include <utility>
#include <vector>

#include "data/Util.h"
#include "rules/Perspective.h"
#include "yard/YardContext.h"

class Food;
class Item;

class YardObjects : private YardTags {
public:
    struct Hooks {
        std::function<void(engine::Ref*)> close;      // the yard's close logic (the question's "no")
        std::function<void()> drawerChanged;          // an item went into or out of the drawer
    };

    explicit YardObjects(YardContext& yard) : yard_(yard) {}
    void setHooks(Hooks hooks) { hooks_ = std::move(hooks); }

    // ---- loading and placing
    void loadBowls();   // initFoodSet
    void loadItems();   // initItemSet
    void placeNewBowl();   // setNewFood: the newest bowl in the middle of the view
    void placeNewItem();   // setNewItem: the newest item not yet placed

    // ---- lookups
    Food* bowlAt(int slot) const;
    Food* bowlByTag(int tag) const;
    Item* itemAt(int k) const;
    Item* itemByTag(int tag) const;
    Item* itemByNo(int no) const;
    int itemCount() const { return static_cast<int>(items_.size()); }
    int bowlSlotCount() const { return yard_.geometry().foodSlotCount; }
    // (no, type, pos_x, pos_y): slot k is tag 10300 + k; a used-up bowl's
    // slot reads (0, 0, 2000, 2000).
    const Util::IntRows& bowlSlots() const { return bowls_; }
    // (no, type, pos_x, pos_y, isUse): entry k is tag itemTag(k).
    const Util::IntRows& items() const { return items_; }
    bool isBowlEatenFrom(int tag) const;
    bool isItemStored(int tag) const;
    // The catalogue row of an item type (event types mapped by the offset).
    static Util::Row itemCatalogueRow(int type);

    // ---- changes from other parts
    // A bowl used up by a meal: its node and slot go.
    void bowlUsedUp(int no);
    // The visible item with that no goes into the drawer (its row updated,
    // its node hidden).
    void storeItem(int no);
    // One stored item of the type comes out to (x, y) in the yard node.
    void takeItemOut(int type, float x, float y);

    // ---- touches
    bool touchBeganOnBowl(engine::Vec2 world);
    bool touchBeganOnItem(engine::Vec2 world);
    void touchMoved(engine::Vec2 world);
    void touchEnded();

    // ---- the discard question of a bowl
    void closeDiscardQuestion(int no);
    void pushDiscardBowl(engine::Ref* sender);

    // ---- the object tick (every 0.1 s) and depth
    void update(float dt);
    void keepItemsApart(int tag);
    // The perspective step of a bowl or item from its height; the bowl's
    // depth is kept while a cat eats from it.
    void foodScaleAdjust(int tag);
    void scaleAdjust(int tag);
    // The depth last measured, when it differs and the item is not stored.
    void scaleZorderAdjust(int tag);
    // The step last applied to the bowl or item with that tag (scale 0 when none).
    rules::Perspective objectStep(int tag) const;
    // Both of the above and the object's own record of them.
    void lifePerspective(int tag, bool bowl);
    engine::Rect convertWorldRect(int tag) const;

private:
    // Where a bowl / an item may stand: its position clamped to the floor.
    engine::Vec2 bowlOnFloor(engine::Vec2 p) const;
    engine::Vec2 itemOnFloor(engine::Vec2 p, engine::Size size) const;
    // The floor spot nearest `want` where `node` (a new bowl or item) covers
    // no other one; `want` when nothing is free.
    engine::Vec2 freeSpotNear(engine::Vec2 want, const engine::Node* node, bool isBowl) const;

    YardContext& yard_;
    Hooks hooks_;
    Util::IntRows bowls_;
    Util::IntRows items_;
    std::vector<std::pair<int, rules::Perspective>> steps_;  // by tag
    int pressedBowl_ = 0;  // the bowl under a press that has not moved: asked about on release
};
