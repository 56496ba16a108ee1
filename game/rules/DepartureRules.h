#pragma once
// What a departing cat pays: its result percentage against its kind's
// target, the koban it leaves, how the result card times its count, what the
// cat says, and the event gifts its kind's departures earn.
#include <string>
#include <vector>

namespace rules {

// The highest result percentage a report carries: the highest the game
// server takes (a stay beyond any the rules foresee is reported at it
// rather than refused for ever).
extern const int kMaxReportedPercent;

struct Payment {
    int percent = 0;
    int silver = 0;  // paid when percent ≥ 100
    int gold = 0;
};

// The cat's satisfaction T against its kind's target S with the kind's
// prices; favouritesEaten: every favourite food was eaten. Held to what the
// report can carry (the server's limits: the percentage, and the dearest
// kind's price raised by it) and the balances can hold; the payment follows
// the percentage reported.
Payment departurePayment(int satisfaction, int target, bool favouritesEaten, int silverMoney, int goldMoney);
// The percentage a player reads for a visit or an average of visits, on
// every screen: satisfaction reads as a share of full (what lies beyond
// full shows as the rise of the koban paid, on the result card only).
int shownSatisfaction(int percent);
// Seconds a cat of a kind staying lifeSpanHours has left after
// secondsStayed; 0 or less once it wants to leave.
double stayLeft(double secondsStayed, double lifeSpanHours);
// Whether that stay is over: the cat walks to the door.
bool stayIsOver(double secondsStayed, double lifeSpanHours);
// Seconds over which the result card counts up the percentage.
float resultDelay(int percent);
// The lines the departed cat may say for this percentage.
const std::vector<std::string>& resultComments(int percent);
// The event gift popup due after a departure of kind 501 (3, 5, 10 or 0),
// from the successful departures of the kind and the last gift shown.
int eventBonusFor(int shipped501, int shown501);

} // namespace rules
