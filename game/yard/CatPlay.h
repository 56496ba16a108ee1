#pragma once
// Cats playing with items: a free cat looking for an item within reach (and
// refusing the ones it does not like), the fourteen kinds of play with their
// placement, duration and end, the satisfaction a play earns, and the toys
// that move by themselves (the radio toy with its chasers, the robot cleaner
// with its rider, the wind-up mouse, the toy carried in a mouth).
#include "yard/YardContext.h"

class Cat;
class CatLife;
class Item;
class YardObjects;

class CatPlay : private YardTags {
public:
    CatPlay(YardContext& yard, CatLife& life, YardObjects& objects) : yard_(yard), life_(life), objects_(objects) {}

    // A free cat looks for an item within reach and may start playing with it.
    void searchItems(int tag);
    // The play kind (1 … 14) a cat starts on the item for its action type,
    // with the item's bookkeeping for that kind (moving, riders, carrier,
    // levels); 0 when the cat gives up.
    int choosePlayKind(int tag, Item* item, int actionType, int playLike);
    // Starts play `kind` of the cat with the item it holds.
    void start(int tag, int kind);
    // The satisfaction a play earns (stored), its bubble and the first-play
    // lesson.
    void bonus(int tag, int roll, int itemType);

    // ---- toys that move by themselves
    // A random target on the floor (the extension's half too when owned).
    engine::Vec2 itemPosition() const;
    void radioToyRunaway(int tag);
    void cleanerMove(int tag);
    void windUpMouseMove(int tag);
    // Each 0.1 s while a cat carries a toy: the toy stays in its mouth.
    void keepCarriedToys();

private:
    // One play under way: the cat, its item and what the kinds read of them
    // when the play starts.
    struct Play;
    // Runs the kind of play p.kind (a switch rather than a table of member
    // pointers: GCC's UBSan reads such a table's index as out of bounds).
    void play(const Play& p);
    void bat(const Play& p);
    void pounce(const Play& p);
    void hug(const Play& p);
    void chase(const Play& p);
    void ride(const Play& p);
    void carried(const Play& p);
    void scratch(const Play& p);
    void sitOrNap(const Play& p);
    void lieOn(const Play& p);
    void box(const Play& p);
    void tread(const Play& p);
    void top(const Play& p);
    void cuddle(const Play& p);
    void faceItem(const Play& p) const;
    void reorder(engine::Node* node, int z) const;
    // The last step of every play: the item is free again, the cat too.
    void releaseItem(int tag, int itemNo);
    // Keeping riders with their toys, on timers of the layer.
    void chaseFrame();
    void rideFrame();
    void treadFrame();

    YardContext& yard_;
    CatLife& life_;
    YardObjects& objects_;
};
