#pragma once
// Which kind of cat comes: the rarity a catnip grade draws, and the kinds
// that qualify for it by weather, month and who is in the yard already.
#include <vector>

#include "data/Util.h"

namespace rules {

// Target rarity for catnip grade and the rarity draw n (0 … 28).
int arrivalRarity(int grade, int n);
// Kinds qualifying for an arrival: the three rarity passes over the
// candidate rows (cNo, rare, weather). snowDraw is the draw 0 … 4 that may
// add the snow-day kind 501 (used only with catnip grades 1 and 2 in
// weather 4); month 1 … 12; presentKinds are the kinds of the yard's slots.
std::vector<int> arrivalMatches(Util::Rows candidates, int grade, int n, int snowDraw, int weather, int month,
                                const std::vector<int>& presentKinds);

} // namespace rules
