#pragma once
// What a meal, a stroke and a play give a cat, and whether it is hungry or
// wants to play: the rules of the yard's life, from numbers alone.
#include <functional>
#include <string>
#include <vector>

namespace rules {

// What an episode adds to a cat's satisfaction, the speech bubble it shows
// ("manzoku%02d.png") and whether its record changes at all.
struct Outcome {
    int gain = 0;
    int bubble = 3;
    bool recorded = false;
};

// Hunger value in [0.03, 1] from the seconds since the last meal and the
// kind's eating interval in hours (0 = short interval). 1 = just ate; a
// cat eats below 0.7.
double hungerValue(double secondsSinceMeal, int eatableTime);
// The same from a record's lastEat text (shorter than 10 characters: never
// ate, 0.03) on the game clock.
double hungerValueOf(const std::string& lastEat, int eatableTime);

// Meal score (the food's satisfaction + a draw 0 … 19) to gain and bubble.
Outcome mealOutcome(int score);

// A stroke: the kind's strokeLike L, the seconds since the last stroke
// (3600 when never), the cat's satisfaction and a draw 0 … 19.
Outcome strokeOutcome(int strokeLike, double secondsSince, int satisfaction, int roll);

// Favourite item types of a kind's only_items text: every entry when it has
// three or more, otherwise only the number at its start.
std::vector<int> favouriteItems(const std::string& onlyItems);
// Whether a cat of play_like refuses an item of action type a for the draw n.
bool refusesPlay(int playLike, int actionType, int n);
// A play: play_like, the item's action type, the seconds since the last play
// (1800 when never), whether the item is a favourite, its satisfaction and
// the roll; scoreDraw gives the draw 0 … 9 of the score when one is needed.
Outcome playOutcome(int playLike, int actionType, double secondsSince, bool favourite, int itemSatisfaction,
                    int roll, const std::function<int()>& scoreDraw);

} // namespace rules
