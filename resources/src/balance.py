#!/usr/bin/env python3
"""Balancing estimate for the content tables in make_csv.py.

Prints (1) the kinds by rarity and catnip grade and (2) how many real hours a
new owner needs to unlock catnip grade B (10 satisfied departures) and grade A
(20 kinds satisfied and an average result above 79 %) with average play,
by simulating the yard's rules many times:

  * the owner looks in at 8, 11, 14, 17, 20 and 23 o'clock for about a
    quarter of an hour (the first day starts with registration at 10:00);
  * each visit: cats whose stay is over are let out, free places are filled
    (arrivals come within a minute or two while the door is watched), and
    every cat gets one bowl when hungry (its missing favourites first, else
    canned food), one stroke unless it dislikes strokes, and finds a toy
    seven times in ten (two in ten if it dislikes play);
  * "with night job": at the 23:00 visit the owner also books the cheapest
    part-time helper for 8 hours when it can afford it;
  * weather per visit: clear 45 %, cloudy 30 %, rain 20 %, snow 5 %; a month
    without event cats.

Run:  python3 resources/src/balance.py
"""

import random
import statistics
import sys

import make_csv as m

SESSIONS = [8, 11, 14, 17, 20, 23]
SESSION_H = 0.25


def meal_gain(score):
    return 20 if score >= 40 else 15 if score >= 30 else 12 if score >= 20 else 8 if score >= 10 else 5


def stroke_gain(score):
    return 15 if score >= 40 else 10 if score >= 30 else 7 if score >= 20 else 5 if score >= 10 else 0


def play_gain(score):
    return 15 if score >= 40 else 10 if score >= 30 else 7 if score >= 20 else 3 if score >= 10 else 0


KINDS = {k[0]: dict(no=k[0], name=k[1], rare=k[2], life=k[3], target=k[4], silver=k[5], gold=k[6],
                    etime=k[7], stroke=k[8],
                    eat=[int(x) for x in k[9].split()] if k[9] else [],
                    play=k[11], catnip=k[12], weather=[int(x) for x in k[13].split()] if k[13] else [])
         for k in m.KINDS}
FOOD_SAT = {f[0]: f[3] for f in m.FOOD}
FOOD_PRICE = {f[0]: (f[4], f[5]) for f in m.FOOD}
CATNIP = {c[0]: dict(name=c[2], silver=c[3], gold=c[4], count=c[5]) for c in m.MATATABI}
JOB = m.BYTE[0]  # (no, name, expectedValue, priceA, about)
JOB_FACTOR = {2: 0.88, 3: 0.75, 4: 0.63, 5: 0.50}  # job 1


def candidates(grade, wide):
    out = []
    for k in KINDS.values():
        if grade == 4:
            ok = "4" in k["catnip"] or k["rare"] >= 4
        else:
            ok = str(grade) in k["catnip"] and (wide or (not k["eat"] and k["play"] != -1))
        if ok:
            out.append(k)
    return out


def first_rarity(grade, n):
    if grade == 1:
        return 5 if n == 9 else 3 if n >= 10 else 4
    if grade == 2:
        return 4 if n in (9, 10) else 3 if n >= 20 else 2
    if grade == 3:
        return 3 if n in (9, 10) else 2 if n >= 25 else 1
    return 5 if n >= 20 else 4


def choose(rng, grade, wide, weather, present):
    cands = candidates(grade, wide)
    n = rng.randrange(29)
    r = first_rarity(grade, n)
    if grade in (1, 2) and weather == 4 and rng.randrange(5) > 2:
        cands = cands + [KINDS[501]]
        r = 4

    def pas(rr):
        return [k["no"] for k in cands
                if (not k["weather"] or weather in k["weather"]) and k["no"] not in present
                and k["no"] not in (502, 503) and k["rare"] == rr]

    got = pas(r)
    if not got:
        r = r - 1 if r in (4, 5) else (2 if grade == 3 else 4) if r == 3 else r + 1
        got = pas(r)
        if not got:
            got = pas(3 if r == 4 else r + 1)
    return rng.choice(got) if got else None


def weather_draw(rng):
    x = rng.random()
    return 1 if x < 0.45 else 2 if x < 0.75 else 3 if x < 0.95 else 4


def simulate(rng, night_job, horizon_days=60):
    silver, gold = 2000 - 600, 0  # a few toys bought on the first day
    max_cats = 3
    cats = []  # dicts: kind, arrival, sat, eaten(set), last_eat, leaving
    catnip_grade, charges = None, 0
    successes, kinds_ok, percents = 0, set(), []
    t_b = t_a = None
    job_until = None
    last_login_day = -1
    for day in range(horizon_days):
        for h in SESSIONS:
            t = day * 24 + h
            if day == 0 and h < 10:
                continue
            if day == 0 and h == 11:
                t = 10.0  # registration and the guide
            if last_login_day != day:
                silver += 150
                last_login_day = day
            # the night job is settled when the owner is back
            if job_until is not None and t >= job_until:
                for c in cats:
                    k = KINDS[c["kind"]]
                    if c["sat"] < k["target"]:
                        over = max(0.0, min(job_until, c["leave_at"]) - max(job_until - 8, c["arrival"]))
                        amount = JOB[2] * 8 * JOB_FACTOR.get(k["rare"], 1.0)
                        c["sat"] += int(amount * over / 8)
                job_until = None
            weather = weather_draw(rng)
            # departures
            for c in list(cats):
                if t >= c["leave_at"]:
                    k = KINDS[c["kind"]]
                    fav_ok = all(f in c["eaten"] for f in k["eat"])
                    x = c["sat"] / k["target"]
                    if x >= 1 and not fav_ok:
                        x = 0.95
                    p = int(x * 100)
                    if p > 99:
                        p = (c["sat"] - k["target"]) // 4 + 100
                        silver += int(k["silver"] * p * 0.01)
                        gold += int(k["gold"] * p * 0.01)
                        successes += 1
                        kinds_ok.add(k["no"])
                    percents.append(p)
                    cats.remove(c)
                    avg = sum(percents) // len(percents)
                    if t_b is None and successes > 9:
                        t_b = t
                        max_cats += 1
                    if t_a is None and len(kinds_ok) >= 20 and avg > 79:
                        t_a = t
                        max_cats += 1
            # arrivals
            while len(cats) < max_cats:
                if charges == 0:
                    grade = 3
                    if t_b is not None and silver >= CATNIP[2]["silver"] + 800:
                        grade = 2
                    if t_a is not None and silver >= CATNIP[1]["silver"] + 1500:
                        grade = 1
                    if silver < CATNIP[grade]["silver"]:
                        break
                    silver -= CATNIP[grade]["silver"]
                    catnip_grade, charges = grade, CATNIP[grade]["count"]
                kind = choose(rng, catnip_grade, successes > 9, weather, {c["kind"] for c in cats})
                if kind is None:
                    break
                charges -= 1
                cats.append(dict(kind=kind, arrival=t, leave_at=t + KINDS[kind]["life"], sat=0,
                                 eaten=set(), last_eat=None))
            # care during the visit
            for c in cats:
                k = KINDS[c["kind"]]
                if t >= c["leave_at"]:
                    continue
                hungry = (c["last_eat"] is None or
                          (t - c["last_eat"]) >= (k["etime"] if k["etime"] else 40 / 60))
                if hungry:
                    missing = [f for f in k["eat"] if f not in c["eaten"]]
                    food = missing[0] if missing else (k["eat"][0] if k["eat"] else 3)
                    pa, pb = FOOD_PRICE[food]
                    if pa and silver >= pa:
                        silver -= pa
                    elif pb and gold >= pb:
                        gold -= pb
                    elif silver >= FOOD_PRICE[1][0] and not k["eat"]:
                        silver -= FOOD_PRICE[1][0]
                        food = 1
                    else:
                        food = None
                    if food is not None:
                        c["sat"] += meal_gain(FOOD_SAT[food] + rng.randrange(20))
                        c["eaten"].add(food)
                        c["last_eat"] = t
                if k["stroke"] != -1:
                    base = 15 if k["stroke"] == 0 else 30
                    c["sat"] += stroke_gain(base + rng.randrange(20))
                if rng.random() < (0.7 if k["play"] != -1 else 0.2):
                    if rng.randrange(10) <= 5:
                        c["sat"] += 5
                    else:
                        base = 30 if k["play"] == 1 else 15 if k["play"] == 0 else 10
                        c["sat"] += play_gain(20 + base - 10 - rng.randrange(10))
            if night_job and h == 23 and job_until is None and silver >= JOB[3] * 8 + 300:
                silver -= JOB[3] * 8
                job_until = t + SESSION_H + 8
            if t_a is not None:
                return t_b, t_a
    return t_b, t_a


def table():
    print("| rarity | kinds | basic (3) | B (2) | A (1) | special (4) | stay (h) | target | silver at 100 % |")
    print("|---|---|---|---|---|---|---|---|---|")
    for rare in range(1, 6):
        ks = [k for k in KINDS.values() if k["rare"] == rare and k["no"] <= 60]
        by = {g: sum(1 for k in ks if (str(g) in k["catnip"]) or (g == 4 and rare >= 4)) for g in (3, 2, 1, 4)}
        lives = [k["life"] for k in ks]
        targets = [k["target"] for k in ks]
        silver = [k["silver"] for k in ks]
        print(f"| {rare} | {len(ks)} | {by[3]} | {by[2]} | {by[1]} | {by[4]} | "
              f"{min(lives)}–{max(lives)} | {min(targets)}–{max(targets)} | {min(silver)}–{max(silver)} |")


def main(runs=400):
    table()
    for night in (False, True):
        rng = random.Random(20261222)
        bs, as_ = [], []
        for _ in range(runs):
            b, a = simulate(rng, night)
            if b is not None:
                bs.append(b - 10)
            if a is not None:
                as_.append(a - 10)
        def q(v):
            v = sorted(v)
            return (f"median {statistics.median(v):.0f} h (10 %: {v[len(v)//10]:.0f} h, "
                    f"90 %: {v[len(v)*9//10]:.0f} h)") if v else "never"
        label = "with night job" if night else "visits only   "
        print(f"{label}: grade B {q(bs)}; grade A {q(as_)} ({len(as_)}/{runs} runs within 60 days)")


if __name__ == "__main__":
    main(int(sys.argv[1]) if len(sys.argv) > 1 else 400)
