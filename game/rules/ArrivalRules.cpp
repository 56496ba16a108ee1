/*
 * Turns the catnip grade and a draw into a target rarity, then filters the candidate rows by
 * rarity, weather, month and the cats already present. If no kind qualifies, up to two more passes
 * follow with the rarity changed, and the first one with a match decides. The result can still be
 * empty.
 */
#include "rules/ArrivalRules.h"

#include <algorithm>
#include <cstdlib>
#include <string>

#include "data/Row.h"

namespace rules {
namespace {

// Whole numbers of a list separated by spaces.
std::vector<int> numbers(const std::string& list) {
    std::vector<int> out;
    for (const auto& s : Util::split(list, ' '))
        if (!s.empty()) out.push_back(std::atoi(s.c_str()));
    return out;
}

bool contains(const std::vector<int>& v, int x) { return std::find(v.begin(), v.end(), x) != v.end(); }

} // namespace

int arrivalRarity(int grade, int n) {
    switch (grade) {
    case 1: return n == 9 ? 5 : n >= 10 ? 3 : 4;
    case 2: return (n == 9 || n == 10) ? 4 : n >= 20 ? 3 : 2;
    case 3: return (n == 9 || n == 10) ? 3 : n >= 25 ? 2 : 1;
    default: return n >= 20 ? 5 : 4;
    }
}

std::vector<int> arrivalMatches(Util::Rows candidates, int grade, int n, int snowDraw, int weather,
                                int month, const std::vector<int>& presentKinds) {
    int r = arrivalRarity(grade, n);
    // candidates is this function's own copy, so the added row does not reach the caller. r is
    // forced to 4 to match the rarity in that row.
    if ((grade == 1 || grade == 2) && weather == 4 && snowDraw > 2) {
        candidates.push_back({"501", "4", "4"});
        r = 4;
    }
    // Seasonal kinds: 502 only in January, 503 only in February.
    std::vector<int> excluded;
    if (month != 1) excluded.push_back(502);
    if (month != 2) excluded.push_back(503);

    auto pass = [&](int rarity) {
        std::vector<int> out;
        for (const auto& c : candidates) {
            const int kind = row::integer(c, 0);
            if (row::integer(c, 1) != rarity || contains(presentKinds, kind) || contains(excluded, kind)) continue;
            const std::vector<int> w = numbers(c.size() > 2 ? c[2] : std::string());
            // An empty weather list suits every weather.
            if (!w.empty() && !contains(w, weather)) continue;
            out.push_back(kind);
        }
        return out;
    };
    std::vector<int> found = pass(r);
    if (!found.empty()) return found;
    // Starting from 5 the passes try 4 and then 3; starting from 1 they try 2 and then 3.
    if (r == 4 || r == 5) r -= 1;
    else if (r == 3) r = grade == 3 ? 2 : 4;
    else r += 1;
    found = pass(r);
    if (!found.empty()) return found;
    return pass(r == 4 ? 3 : r + 1);
}

} // namespace rules
