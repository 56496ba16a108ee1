#pragma once
// The numbers a departure report can carry: one rule for the game, which
// holds its reports to it, and for the server, which refuses anything
// beyond it as a number no play can produce.
#include <cstdint>

namespace qbserver {

// The highest result percentage play can reach. A stay lasts at most 24
// hours (the longest kind's lifeSpan); every episode that adds to a cat's
// satisfaction keeps it busy at least 2.9 s (a stroke: its 0.4 s, 1.5 s and
// 1.0 s steps; a meal or a play takes longer) and adds at most 20; the jobs
// add at most 40 an hour. So T < 1 + 20 × 86400 / 2.9 + 40 × 24 ≈ 597,000
// and the percentage (T − S) / 4 + 100 stays below 149,400. The game
// reports a longer stay's (a cat kept waiting at the door for days) at
// this limit rather than have it refused.
inline constexpr std::int64_t kMaxResultPercent = 150000;

// The dearest kind's prices in the catalogue, silver and gold koban (the
// content tests hold the catalogue to them).
inline constexpr std::int64_t kMaxKindSilver = 1500;
inline constexpr std::int64_t kMaxKindGold = 10;

// The most a departure with this result percentage can report of a price
// that is at most kindMax: the price itself below 100 %, raised by the
// percentage from 100 % on.
constexpr std::int64_t maxPayment(std::int64_t kindMax, std::int64_t percent) {
    return percent < 100 ? kindMax : (kindMax * percent + 99) / 100;
}

} // namespace qbserver
