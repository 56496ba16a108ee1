#include "rules/Perspective.h"

#include <cmath>

namespace rules {

Perspective objectPerspective(float y) {
    // Bands are half-open (a, b]: 20 of 5 points shrinking by 0.005, 10 of 5
    // points by 0.01, a flat step, 13 of 7 points by 0.01, two flat ends.
    if (y <= 150) return {1.0f, 66};
    if (y <= 250) {
        const int k = static_cast<int>(std::ceil((y - 150) / 5));
        return {1.0f - 0.005f * static_cast<float>(k), 66 - k};
    }
    if (y <= 300) {
        const int k = 20 + static_cast<int>(std::ceil((y - 250) / 5));
        return {0.9f - 0.01f * static_cast<float>(k - 20), 66 - k};
    }
    if (y <= 310) return {0.79f, 35};
    if (y <= 401) {
        const int j = static_cast<int>(std::ceil((y - 310) / 7));
        return {0.79f - 0.01f * static_cast<float>(j), 35 - j};
    }
    if (y <= 409) return {0.65f, 21};
    return {0.64f, 20};
}

Perspective catPerspective(float y) {
    Perspective p = objectPerspective(y);
    p.depth += 1;
    return p;
}

} // namespace rules
