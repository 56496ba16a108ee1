#pragma once
// Cats leaving the yard: a cat whose stay is over walks to the door and
// waits; when the door opens the first waiting cat runs out, its result
// percentage and payment are worked out from its satisfaction against its
// kind's target, the departure is reported to the game server, and on the
// server's answer the record is closed, the koban are paid and the result
// card shows what the cat thought. Closing the card can unlock the catnip
// grades B and A (one more cat each) and queues the next waiting cats.
//
// The record lives in the database and the koban in the key-value store: a
// payment is noted before the record closes and settled when the card shows
// it; if the game stopped or a save failed in between, the next yard settles
// it (paying it when the record did close, dropping it when it did not).
#include <functional>
#include <string>

#include "data/Util.h"
#include "yard/YardContext.h"

class CatLife;
class Gifts;

class Departures : private YardTags {
public:
    struct Hooks {
        std::function<void()> satisfactionChanged;  // the HUD shows the new total
        std::function<void()> askReview;            // the review request
    };
    // What a departing cat earned.
    struct Departure {
        int no = 0;
        std::string arrival;
        int kind = 0;
        int silver = 0;  // paid: 0 unless percent ≥ 100
        int gold = 0;
        int percent = 0;
    };

    Departures(YardContext& yard, CatLife& life, Gifts& gifts) : yard_(yard), life_(life), gifts_(gifts) {}
    void setHooks(Hooks hooks) { hooks_ = std::move(hooks); }

    // Percentage and payment of a cat record (13 fields) against its kind
    // (catalogueKind, 15 fields): rules::departurePayment.
    static Departure departureOf(const Util::Row& cat, const Util::Row& about);
    // Settles a payment noted by an earlier departure; false when it could
    // not be settled (it stays noted).
    static bool settlePendingPayment();

    // ---- the stay and the door queue
    // The cat's stay is over (its kind's life span has passed since it came).
    bool stayOver(int tag) const;
    // It walks to its place in the door queue and waits there.
    void goToDoor(int tag);
    // It is put at its place in the queue at once.
    void waitAtDoor(int tag);
    // A cat waits at the door to leave.
    bool leavingAtDoor() const { return leavingAtDoor_; }
    // From the door opening until the yard is rebuilt or the card closes: a
    // second door release finds nobody to let out.
    bool inFlight() const { return inFlight_; }

    // ---- leaving
    // The door opened: the first waiting cat runs out and is reported.
    void leave();
    // Records the departure and shows the result card; when the record
    // cannot be stored the cat waits at the door again and the player is told.
    void showResult(const Departure& d);
    // The result card's button (tag 1 after a success).
    void closeCard(engine::Ref* sender);

private:
    void report(const Departure& d);
    void addResultCard(const Departure& d, int cls, float delay);
    // The note and the closed record of a departure (settling an older note
    // first); false when they could not be stored, leaving the visit open.
    bool recordDeparture(const Departure& d);
    // A departure that could not be recorded: the cat is back in the queue.
    void backToDoor(const Departure& d);

    YardContext& yard_;
    CatLife& life_;
    Gifts& gifts_;
    Hooks hooks_;
    bool leavingAtDoor_ = false;
    bool inFlight_ = false;
};
