/*
 * Lists the values a rising coin label passes through, and decides which menu buttons stay open
 * during the guide.
 */
#include "rules/HudRules.h"

namespace rules {
namespace {
constexpr int kFoodButton = 1060, kCloseButton = 1066;
} // namespace

std::vector<int> numberRollSteps(int from, int to) {
    std::vector<int> out;
    if (to <= from) return out;
    long long n = static_cast<long long>(to) - from;
    long long step = 1;
    if (n >= 100) {
        // From 0 to 250 the step is 2: the label shows 2, 4 and so on to 198, then jumps to 250.
        step = n / 100;
        n = 100;
    }
    for (long long i = 1; i <= n; ++i) out.push_back(i == n ? to : static_cast<int>(from + i * step));
    return out;
}

bool menuRefused(int step, int buttonTag) {
    if (buttonTag == kCloseButton) return false;
    if (step <= 6) return true;
    return (step == 7 || step == 8) && buttonTag != kFoodButton;
}

} // namespace rules
