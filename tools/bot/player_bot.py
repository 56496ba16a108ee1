#!/usr/bin/env python3
"""A seeded player bot: plays the real game headless, through its control
channel, as a steady player would, for a number of game days, and checks
the game's rules after every action (checks.py).

  player_bot.py [--days N] [--seed S] [--game PATH] [--out DIR] [--impatience P]

Each game day the café is open from 08:00 to 22:00; overnight the game is in
the background (as a phone leaves it), and the morning's return starts it
again at the boot scene, as the game's resume rule says, with the day's login
bonus. While it is open the bot keeps a catnip set, opens the door to every
cat that comes or leaves, buys each cat's favourite foods and carries the cat
to them, strokes the cats and carries them to the toys, answers every card
and popup, follows the guide, buys toys and fittings and exchanges koban when
rich, and takes a part-time job now and then. When nothing is to be done it
moves the game clock on (never further than the next moment a cat is due to
leave), so a day costs a few minutes of frames, not fourteen hours.

The game runs at --time-scale (game seconds per second of frames); the
bot's every choice comes from one generator seeded with --seed, and the
game gets --seed and --clock, so a run repeats exactly.

It prints a table, one line per game day (arrivals, paid and unpaid visits,
koban in and out, what first became affordable, the game's memory), and
every fault the checks found. Exit status: 0 when every check held, 1 when a
fault was found, 2 when the game could not be played (it ended, or the bot
got stuck: the report says where).
"""
import argparse
import datetime
import json
import os
import random
import shutil
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(os.path.dirname(HERE), "control"))
sys.path.insert(0, HERE)

import qbcontrol  # noqa: E402
from player import OPEN_HOUR, Player, Stuck  # noqa: E402


# ---------------------------------------------------------------- the table

def table(days):
    """One line a day; koban as silver/gold."""
    head = ("day", "date", "arrivals", "paid", "unpaid", "cats paid", "gifts", "spent", "exchanged", "balance",
            "RSS MiB", "newly affordable")
    rows = [head]
    pair = lambda p: "%d/%d" % tuple(p)
    for d in days:
        new = ", ".join(d.affordable[:4]) + (" (+%d)" % (len(d.affordable) - 4) if len(d.affordable) > 4 else "")
        rows.append((str(d.number), d.date.isoformat(), str(d.arrivals), str(d.paid), str(d.unpaid),
                     pair(d.paid_by_cats), pair(d.given), pair(d.spent),
                     "%d→%d" % tuple(d.exchanged) if d.exchanged[0] else "-", pair(d.balance),
                     "%.0f (max %.0f)" % (d.rss_end / 1024, d.rss_max / 1024), new or "-"))
    widths = [max(len(r[i]) for r in rows) for i in range(len(head) - 1)]
    out = []
    for r in rows:
        out.append("  ".join(c.rjust(w) for c, w in zip(r, widths)) + "  " + r[-1])
    return "\n".join(out)


def main(argv=None):
    here_root = os.path.dirname(os.path.dirname(HERE))
    p = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    p.add_argument("--days", type=int, default=3)
    p.add_argument("--seed", type=int, default=1)
    p.add_argument("--game", default=os.path.join(here_root, "build", "game", "quillbrook"))
    p.add_argument("--out", default=None, help="data directory, log and table (default: a temporary folder, removed)")
    p.add_argument("--start", default="2027-03-10", help="the first game day")
    p.add_argument("--time-scale", type=float, default=60)
    p.add_argument("--close", type=int, default=22, choices=range(9, 32), metavar="HOUR",
                   help="the hour the café closes for the night (24 and later: after midnight; default 22)")
    p.add_argument("--impatience", type=float, default=0.0,
                   help="how often a card is tapped before it can be answered (0 to 1)")
    p.add_argument("--trace", action="store_true", help="log every action")
    p.add_argument("--draw", type=int, default=60, metavar="N",
                   help="draw every Nth frame, as a window shows them, so pictures are loaded as they are seen "
                        "(default 60: a frame a second; 0: none)")
    p.add_argument("--hold", action="store_true", help="when stuck, leave the game running to look at it")
    p.add_argument("--until", help="stop at this game time (YYYY-MM-DD HH:MM:SS), as if stuck (with --hold)")
    p.add_argument("--known", action="append", default=[], metavar="KIND",
                   help="a kind of fault known today: reported, but not failing the run (repeatable)")
    p.add_argument("--json", help="write the table and the faults as JSON to this file")
    args = p.parse_args(argv)

    out = args.out or os.path.join(os.environ.get("TMPDIR", "/tmp"), "qb-bot-%d" % os.getpid())
    shutil.rmtree(out, ignore_errors=True)
    data = os.path.join(out, "data")
    os.makedirs(data)
    log_file = open(os.path.join(out, "bot.log"), "w")

    def log(text):
        print(text, file=log_file, flush=True)
        if args.trace or text.startswith(("FAULT", "KNOWN FAULT", "day ")):
            print("bot: " + text, flush=True)

    start = datetime.date.fromisoformat(args.start)
    started = time.time()
    rc = 0
    game = qbcontrol.Game.start(args.game, data, clock="%s %02d:00:00" % (start.isoformat(), OPEN_HOUR),
                                time_scale=args.time_scale, seed=args.seed, log=os.path.join(out, "game.log"),
                                extra=["--draw-every", str(args.draw)] if args.draw else [])
    bot = Player(game, data, random.Random(args.seed), args, log)
    try:
        bot.play_days(args.days, start)
    except (Stuck, qbcontrol.ControlError, OSError) as e:
        bot.log("STUCK at %s: %s" % (bot.clock_text(), e))
        print("bot: stuck at %s: %s (the last scene is in %s)" % (bot.clock_text(), e, out), file=sys.stderr)
        if bot.tree is not None:
            with open(os.path.join(out, "last-scene.json"), "w") as f:
                json.dump(bot.tree, f)
        rc = 2
        if args.hold:
            print("bot: the game is left running; its control socket: %s (interrupt to end it)" % game.socket_path,
                  file=sys.stderr, flush=True)
            try:
                game.proc.wait()
            except KeyboardInterrupt:
                pass
    finally:
        bot.reader.close()
        status = game.close()
    if status not in (0, None) and rc == 0:
        bot.fault("quit", "exit", "the game ended with exit status %s" % status)
    new = [f for f in bot.faults if not f.known]
    print(table(bot.days))
    print("%d game days in %.0f s of wall time; %d faults (%d of them known)" %
          (len(bot.days), time.time() - started, len(bot.faults), len(bot.faults) - len(new)))
    for f in bot.faults:
        print(f)
    if args.json:
        with open(args.json, "w") as f:
            json.dump({"days": [dict(vars(d), date=d.date.isoformat()) for d in bot.days],
                       "faults": [vars(f) for f in bot.faults]}, f, ensure_ascii=False, indent=1)
    log_file.close()
    if args.out is None and rc == 0 and not new:
        shutil.rmtree(out, ignore_errors=True)
    return rc or (1 if new else 0)


if __name__ == "__main__":
    sys.exit(main())
