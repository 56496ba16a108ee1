"""The game's rules the bot checks the game against and plans by, written
again from the rules themselves (not from the game's code): what a
departing cat pays, how hungry a cat is, what a job costs, what a thing
costs. Times are local date-time texts "YYYY-MM-DD HH:MM:SS" as stored."""
import struct
import time


def f32(x):
    """x rounded to single precision, as the game's float arithmetic does."""
    return struct.unpack("f", struct.pack("f", x))[0]


def favourites_eaten(eatable, food):
    eaten = {int(e) for e in (food or "").split() if e.lstrip("-").isdigit()}
    return all(int(w) in eaten for w in (eatable or "").split() if w.lstrip("-").isdigit())


def departure(visit, kind):
    """(percent, silver, gold) the departure of a visit must have: the
    percentage its record and the report carry, and the koban the report
    names (paid only from 100 %)."""
    t, target = visit["satisfaction"], kind["satisfaction"]
    silver, gold = kind["silver_money"], kind["gold_money"]
    if target <= 0:
        return 0, silver, gold
    x = f32(f32(t) / f32(target))
    if x >= 1.0 and not favourites_eaten(kind["eatable"], visit["food"]):
        x = f32(0.95)
    p = int(f32(x * 100.0))
    if p > 99:
        over = t - target
        p = (abs(over) // 4) * (1 if over >= 0 else -1) + 100  # C's division: towards zero
        silver = int(float(silver * p) * 0.01)
        gold = int(float(gold * p) * 0.01)
    return p, silver, gold


def paid(visit, kind):
    """The koban a closed visit pays: (silver, gold), nothing below 100 %."""
    p, silver, gold = departure(visit, kind)
    return (silver, gold) if p >= 100 else (0, 0)


def epoch(text):
    """A stored local date-time text as seconds since the epoch (None when empty)."""
    if not text or len(text) < 19:
        return None
    return time.mktime(time.strptime(text[:19], "%Y-%m-%d %H:%M:%S"))


def stay_over(visit, kind, now):
    start = epoch(visit["arrival"])
    return start is not None and now - start > kind["lifeSpan"] * 3600


def hunger(visit, kind, now):
    """The hunger value: 1.0 just fed, below 0.7 the cat eats (0.03 never fed)."""
    last = epoch(visit["lastEat"])
    if last is None:
        return 0.03
    e = now - last
    hours, minutes = int(e // 3600), int(e % 3600 // 60)
    t = kind["eatable_time"]
    if t:
        d = e / (t * 3600)
        if d <= 1:
            return 0.7 + 0.3 * (1 - d)
        over = hours - t
        for limit, value in ((2, 0.6), (4, 0.5), (6, 0.4), (8, 0.3), (10, 0.2), (12, 0.1)):
            if over < limit:
                return value
        return 0.03
    if hours <= 0:
        for limit, value in ((10, 1.0), (20, 0.9), (30, 0.8), (40, 0.7)):
            if minutes < limit:
                return value
        return 0.6
    for limit, value in ((3, 0.5), (5, 0.4), (7, 0.3), (9, 0.2), (12, 0.1)):
        if hours < limit:
            return value
    return 0.03


def price(row):
    """(silver, gold) a catalogue row costs: silver when priceA is not 0, else gold."""
    return (row["priceA"], 0) if row["priceA"] else (0, row["priceB"])


def affords(silver, gold, row):
    s, g = price(row)
    return silver >= s and gold >= g
