#pragma once
// The counting of coin labels and which menu buttons the guide leaves open.
#include <vector>

namespace rules {

// The values a label counting from `from` to `to` shows, in order: one step
// each, or 100 steps of ⌊n / 100⌋ from 100 on, the last always `to`.
std::vector<int> numberRollSteps(int from, int to);
// Whether the menu bar refuses this button at this guide step (error 9).
bool menuRefused(int step, int buttonTag);

} // namespace rules
