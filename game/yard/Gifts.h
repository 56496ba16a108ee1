#pragma once
// When the yard's gift popups are due: the daily login bonus (once per
// calendar day, shown from 05:00), the new-year gift (1 to 3 January) and the
// event gifts after departures of the event cat. The popups themselves, and
// the paying, are BonusLayer's.
#include "yard/YardContext.h"

class BonusLayer;

class Gifts {
public:
    explicit Gifts(YardContext& yard) : yard_(yard) {}

    // Whether the login bonus is due (and marks it due on a later day).
    bool loginBonusDue();
    // Shows the login bonus popup, from 05:00 on.
    void showLoginBonus();
    bool newYearBonusDue();
    void showNewYearBonus();
    // The event gift popup of a milestone (3, 5, 10).
    void showEventBonus(int milestone);

private:
    // The bonus layer (tag 989, z 2000) for one popup; nullptr while another
    // gift popup is still open.
    BonusLayer* addBonusLayer();

    YardContext& yard_;
};
