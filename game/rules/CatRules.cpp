/*
 * Computes hunger and the outcome of meals, strokes and plays from plain values, keeping no state.
 * Callers supply the draws and elapsed times; only hungerValueOf() works out a time itself. Scores
 * are tested from the highest limit down, so the first match decides.
 */
#include "rules/CatRules.h"

#include <cmath>
#include <cstdlib>

#include "data/Util.h"

namespace rules {

double hungerValue(double e, int T) {
    if (e < 0) e = 0;  // a clock moved back reads as "just ate"
    const long H = static_cast<long>(std::floor(e / 3600));
    const long M = static_cast<long>(std::floor((e - static_cast<double>(H) * 3600) / 60));
    if (T != 0) {
        // Within the interval the value falls evenly from 1 to 0.7: T = 4 and e = 7200 give d =
        // 0.5 and 0.85. After that it drops in steps of whole hours.
        const double d = e / (static_cast<double>(T) * 3600);
        if (d <= 1) return 0.7 + 0.3 * (1 - d);
        const long over = H - T;
        if (over < 2) return 0.6;
        if (over < 4) return 0.5;
        if (over < 6) return 0.4;
        if (over < 8) return 0.3;
        if (over < 10) return 0.2;
        if (over < 12) return 0.1;
        return 0.03;
    }
    if (H <= 0) {
        if (M < 10) return 1.0;
        if (M < 20) return 0.9;
        if (M < 30) return 0.8;
        if (M < 40) return 0.7;
        return 0.6;
    }
    if (H <= 2) return 0.5;
    if (H <= 4) return 0.4;
    if (H <= 6) return 0.3;
    if (H <= 8) return 0.2;
    if (H <= 11) return 0.1;
    return 0.03;
}

double hungerValueOf(const std::string& lastEat, int eatableTime) {
    if (lastEat.size() < 10) return 0.03;  // never ate
    return hungerValue(Util::secondsSince(lastEat), eatableTime);
}

Outcome mealOutcome(int score) {
    if (score >= 40) return {20, 7, true};
    if (score >= 30) return {15, 6, true};
    if (score >= 20) return {12, 5, true};
    if (score >= 10) return {8, 4, true};
    return {5, 3, true};
}

Outcome strokeOutcome(int L, double e, int satisfaction, int roll) {
    // The loss of 3 applies only from satisfaction 3 upwards, so it never takes the value below
    // zero.
    if (L == -1) return {satisfaction >= 3 ? -3 : 0, 2, true};
    const bool recent = e < (L != 0 ? 600 : 1200);
    // A recent stroke scores at most -8 + 19 = 11, so its gain is 5 or nothing.
    const int base = recent ? -8 : (L != 0 ? 30 : 15);
    const int score = base + roll;
    if (score >= 40) return {15, 7, true};
    if (score >= 30) return {10, 6, true};
    if (score >= 20) return {7, 5, true};
    if (score >= 10) return {5, 4, true};
    return {0, 3, false};
}

std::vector<int> favouriteItems(const std::string& onlyItems) {
    std::vector<int> favourites;
    const std::vector<std::string> entries = Util::split(onlyItems, ' ');
    // "12 15 18" gives all three numbers, "12 15" only 12.
    if (entries.size() >= 3) {
        for (const std::string& e : entries) favourites.push_back(std::atoi(e.c_str()));
    } else if (!onlyItems.empty()) {
        // Fewer than three entries read as the one number the text starts with.
        favourites.push_back(std::atoi(onlyItems.c_str()));
    }
    return favourites;
}

bool refusesPlay(int playLike, int a, int n) {
    if (playLike == -1) return a <= 7 ? n <= 8 : n <= 2;
    if (playLike == 0) return n <= 4;
    return n <= 2;
}

Outcome playOutcome(int playLike, int a, double e, bool favourite, int v, int roll,
                                          const std::function<int()>& scoreDraw) {
    double threshold = 1200;
    int base = 15;
    if (playLike == -1) {
        threshold = 2400;
        base = a > 7 ? 20 : 10;
    } else if (playLike == 1) {
        threshold = 600;
        base = 30;
    }
    // A favourite raises the base but leaves the waiting time as playLike set it.
    if (favourite) base = 30;
    // Before the threshold only a roll of 9 goes on to the score; after it, rolls up to 5 take the
    // fixed small gain.
    if (e < threshold && roll != 9) return {0, 3, false};
    if (e >= threshold && roll <= 5) return {5, 4, true};
    // The draw is made only here, so the early returns use none up. With v = 20, base 30 and a
    // draw of 5 the score is 35, a gain of 10.
    const int score = v + base - 10 - scoreDraw();
    if (score >= 40) return {15, 7, true};
    if (score >= 30) return {10, 6, true};
    if (score >= 20) return {7, 5, true};
    if (score >= 10) return {3, 4, true};
    return {0, 3, false};
}

} // namespace rules
