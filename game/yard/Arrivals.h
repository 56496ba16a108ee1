#pragma once
// Cats coming to the yard: whether one may come (room, catnip, time since
// the last one), which kind comes (catnip grade, weather, month, experience,
// rarity draw), its silhouette at the door, coming in when the door opens
// (the record, the catnip's charge, the jump), the arrival card and the slot
// the newcomer takes when the card closes.
#include "yard/YardContext.h"

class CatnipShop;

class Arrivals : private YardTags {
public:
    Arrivals(YardContext& yard, CatnipShop& catnip) : yard_(yard), catnip_(catnip) {}

    // Whether a cat may come now (the 30-minute rule, else a 19-in-29 draw).
    bool permission() const;
    // Shows a cat at the door: of the kind given, else of one the rules
    // choose; false when no kind qualifies (nobody comes).
    bool call(int kind = 0);
    // The cat waiting outside goes (its catnip was replaced); a cat already
    // let in keeps its picture and card.
    void turnAway();
    // The door opened: the waiting cat comes in.
    void comeIn();
    // The arrival card's button: the newcomer takes its slot.
    void closeCard();

    // A cat waits outside the door (from its silhouette until its card closes).
    bool atDoor() const { return atDoor_; }
    // A cat was let in (from coming in until its card closes).
    bool inProgress() const { return inProgress_; }
    int kind() const { return kind_; }
    // Record number of the cat being let in (the row just inserted).
    int catNo() const { return catNo_; }

private:
    // The kind the rules choose now; 0 when none qualifies.
    int chooseKind() const;
    void jump(int kind, float x, float y);
    void showCard(int kind, float x, float y);

    YardContext& yard_;
    CatnipShop& catnip_;
    bool atDoor_ = false;
    bool inProgress_ = false;
    int kind_ = 0;
    int catNo_ = 0;
};
