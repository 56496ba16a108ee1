#!/usr/bin/env python3
"""Thirty game days of the seeded player bot (tools/bot/player_bot.py) on
the real game, headless: the bot's day-by-day table (arrivals, paid and
unpaid visits, koban in and out, what first became affordable) and the
game's memory at the end of each day, as RSS min/median/max over the days,
with the wall time a game day takes.

  bench/bot/thirty-days.py [--days N] [--seed S] [GAME [OTHER_GAME]]

With a second build both play the same seed, one after the other, and each
day's RSS is compared (GAME / OTHER_GAME). The run draws a frame a second of
frame time, so pictures are loaded as a window would load them. Exit status
1 when the bot found a fault it does not know (the faults are printed).
"""
import argparse
import json
import os
import statistics
import subprocess
import sys
import tempfile

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
BOT = os.path.join(ROOT, "tools", "bot", "player_bot.py")


def play(game, days, seed, known):
    out = tempfile.mkdtemp(prefix="qb-bench-bot-")
    result = os.path.join(out, "result.json")
    args = [sys.executable, "-B", BOT, "--game", game, "--days", str(days), "--seed", str(seed), "--out",
            os.path.join(out, "run"), "--json", result] + [a for k in known for a in ("--known", k)]
    r = subprocess.run(args)  # its progress, table and faults as they come
    if not os.path.exists(result):
        return {"days": [], "faults": []}, r.returncode or 2
    with open(result, encoding="utf-8") as f:
        return json.load(f), r.returncode


def spread(values, number="%.0f"):
    return " / ".join(("%s " + number) % (name, f(values)) for name, f in
                      (("min", min), ("median", statistics.median), ("max", max)))


def main():
    p = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    p.add_argument("--days", type=int, default=30)
    p.add_argument("--seed", type=int, default=1)
    p.add_argument("--known", action="append", default=["guide-back"],
                   help="kinds of fault known today (default: guide-back)")
    p.add_argument("game", nargs="?", default=os.path.join(ROOT, "build", "game", "quillbrook"))
    p.add_argument("other", nargs="?")
    args = p.parse_args()
    runs = []
    for game in [args.game] + ([args.other] if args.other else []):
        print("== %s, %d game days, seed %d" % (game, args.days, args.seed), flush=True)
        result, rc = play(game, args.days, args.seed, args.known)
        days = result["days"]
        if days:
            rss = [d["rss_end"] / 1024 for d in days]
            print("RSS MiB at the end of the days: %s (day 1 %.0f, last day %.0f)" % (spread(rss), rss[0], rss[-1]))
            print("wall s per game day: %s" % spread([d["wall"] for d in days], "%.1f"))
        runs.append((game, days, rc))
    if len(runs) == 2 and runs[0][1] and runs[1][1]:
        a, b = runs[0][1], runs[1][1]
        ratios = [x["rss_end"] / y["rss_end"] for x, y in zip(a, b) if y["rss_end"]]
        print("RSS %s / %s, day by day: %s" % (os.path.basename(runs[0][0]), runs[1][0],
                                               " ".join("%.2f" % r for r in ratios)))
        print("RSS ratio: min %.2f / median %.2f / max %.2f" % (min(ratios), statistics.median(ratios), max(ratios)))
    return max(rc for _, _, rc in runs)


if __name__ == "__main__":
    sys.exit(main())
