#include "rules/JobRules.h"

namespace rules {

JobPay jobPay(int priceA, int expected, double planned, double elapsed) {
    if (elapsed >= planned) {
        const int hours = static_cast<int>(planned / 3600);
        return {expected * hours, priceA * hours, hours, 0};
    }
    long long s = static_cast<long long>(elapsed);
    if (s < 0) s = 0;  // a clock set back before the start counts no time
    s -= s % 60;
    const int minutes = static_cast<int>((s / 60) % 60);
    const int hours = static_cast<int>(((s - minutes * 60LL) / 3600) % 3600);
    // Whole-minute fractions of an hour, floored, in integers.
    return {expected * hours + expected * minutes / 60, priceA * hours + priceA * minutes / 60, hours, minutes};
}

int jobReward(int s, int rare, int j) {
    // Hundredths, so that the truncation is exact.
    static constexpr int kFactor[4][4] = {
        {88, 83, 78, 71},
        {75, 69, 63, 54},
        {63, 56, 47, 36},
        {50, 42, 31, 18},
    };
    if (rare < 2 || rare > 5 || j < 1 || j > 4) return s;
    return static_cast<int>(static_cast<long long>(s) * kFactor[rare - 2][j - 1] / 100);
}

} // namespace rules
