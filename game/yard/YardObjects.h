#pragma once
// The bowls and items on the yard floor: loading them with the yard, placing
// new ones, carrying them with a finger, the bowls' discard question,
// keeping them on the floor, giving them the depth of where they stand, and
// nudging small items out of each other's way.
#include <functional>
#include <unordered_map>
#include <utility>
#include <vector>

#include "data/Util.h"
#include "engine/Ref.h"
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

    explicit YardObjects(YardContext& yard);
    ~YardObjects();
    YardObjects(const YardObjects&) = delete;
    YardObjects& operator=(const YardObjects&) = delete;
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
    // The item with that tag nudges the small items it stands on aside.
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
    // Visible, neither moving nor busy, and small: an item others may nudge.
    static bool nudgeable(const Item* item);
    // The yard child with that tag: bowls and items found at once.
    engine::Node* nodeByTag(int tag) const;
    // Nudges aside the small items whose footprints meet the one of `given`;
    // `moved` is told of each one moved.
    template <class Moved>
    void bump(Item* given, const std::vector<Item*>& candidates, const Moved& moved);

    YardContext& yard_;
    Hooks hooks_;
    Util::IntRows bowls_;
    Util::IntRows items_;
    // The nodes of bowl slot k and item entry k, looked up without walking
    // the yard's children; one taken out of the yard reads as none.
    std::vector<engine::RefPtr<Food>> bowlNodes_;
    std::vector<engine::RefPtr<Item>> itemNodes_;
    std::unordered_map<int, rules::Perspective> steps_;  // by tag
    int pressedBowl_ = 0;  // the bowl under a press that has not moved: asked about on release
};
