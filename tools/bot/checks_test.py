"""The bot's checks must catch the faults they are there for: one consistent
saved game, and each fault made in it once, as a table.

  python3 -B tools/bot/checks_test.py
"""
import copy
import os
import sys
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(os.path.dirname(HERE), "control"))
sys.path.insert(0, HERE)

import checks  # noqa: E402
import rules  # noqa: E402
from saves import Saved  # noqa: E402

KIND = {"cNo": 5, "satisfaction": 20, "silver_money": 100, "gold_money": 1, "eatable": "3", "lifeSpan": 3,
        "eatable_time": 0, "stroke_like": 1, "play_like": 1}


def visit(no, alive, satisfaction=40, food="3 1", percent=None):
    return {"no": no, "arrival": "2027-03-10 09:00:00", "shipment": None if alive else "2027-03-10 12:00:00",
            "type": 5, "food": food, "isAlive": alive, "satisfaction": satisfaction, "result_percent": percent,
            "lastEat": "", "strokeDate": "", "playDate": ""}


def saved(silver=2000, gold=0, visits=(), server=(), bowls=(), kv=None):
    s = Saved.__new__(Saved)
    s.kv = dict({"ownerNo": 1, "silverCoin": silver, "goldCoin": gold}, **(kv or {}))
    s.visits = {v["no"]: v for v in visits}
    s.kinds = {5: KIND}
    s.foods = {3: {"no": 3, "name": "can", "priceA": 30, "priceB": 0}}
    s.items = {1: {"no": 1, "name": "ball", "priceA": 100, "priceB": 0, "isExpand": 0}}
    s.catnip = {3: {"no": 3, "name": "basic", "priceA": 100, "priceB": 0, "limitCount": 5, "charge": 0, "isUse": 0}}
    s.facilities, s.jobs, s.placed, s.charges = {}, {}, {}, []
    s.bowls = {b["no"]: b for b in bowls}
    s.server = list(server)
    return s


def scene(silver, gold, bowls=(), cats=()):
    """The yard as the dump shows it: the HUD's balances, bowls and cats on the floor."""
    floor = [{"class": "Food", "tag": 10300 + i, "picture": "itemB_%02d.png" % t, "children": []}
             for i, t in enumerate(bowls)]
    floor += [{"class": "Cat", "tag": i + 1, "picture": "cat%03d_02.png" % k, "children": []} for i, k in enumerate(cats)]
    return {"class": "Scene", "children": [{"class": "GameLayer", "children": [
        {"tag": 10000, "class": "Sprite", "children": floor},
        {"tag": 150, "class": "Label", "text": str(silver), "children": []},
        {"tag": 151, "class": "Label", "text": str(gold), "children": []}]}]}


def departed():
    """A cat that left at 105 % (satisfaction 40 of 20, its favourite eaten): 105 silver, 1 gold."""
    v = visit(1, 0, percent=105)
    server = {"cat_no": 1, "arrival": v["arrival"], "kind": 5, "percent": 105, "price_a": 105, "price_b": 1}
    return v, server


class Checks(unittest.TestCase):
    def faults_after(self, after, tree):
        """Kinds of the faults the checker finds in `after`, the game having started at 2000/0 with the cat staying."""
        c = checks.Checker()
        self.assertEqual(c.check(saved(visits=[visit(1, 1, 20, "3")]), scene(2000, 0, cats=[5]), checks.Flows(), "start"), [])
        return sorted({kind for kind, _ in c.check(after, tree, checks.Flows(), "step")})

    def test_each_fault_is_found(self):
        v, row = departed()
        cases = {
            "consistent": (saved(2105, 1, [v], [row]), scene(2105, 1), []),
            "payment still noted, not paid yet": (saved(2000, 0, [v], [row], kv={"pendingPayment": "1 105 1"}),
                                                  scene(2000, 0), []),
            "paid twice": (saved(2210, 2, [v], [row]), scene(2210, 2), ["ledger"]),
            "not paid": (saved(2000, 0, [v], [row]), scene(2000, 0), ["ledger"]),
            "percent not by the rules": (saved(2105, 1, [dict(v, result_percent=100)], [row]), scene(2105, 1),
                                         ["departure"]),
            "no departure on the server": (saved(2105, 1, [v], []), scene(2105, 1), ["server"]),
            "another departure on the server": (saved(2105, 1, [v], [dict(row, price_a=100)]), scene(2105, 1),
                                                ["server"]),
            "HUD behind the store": (saved(2105, 1, [v], [row]), scene(2000, 1), ["hud"]),
            "a bowl shown that is not stored": (saved(2105, 1, [v], [row]), scene(2105, 1, bowls=[3]), ["bowls"]),
            "a kind twice": (saved(2000, 0, [visit(1, 1, 20, "3"), visit(2, 1, 0, "")]), scene(2000, 0, cats=[5, 5]),
                             ["cats"]),
            "a staying cat not in the yard": (saved(2000, 0, [visit(1, 1, 20, "3")]), scene(2000, 0), ["cats"]),
            "below zero": (saved(-5, 0, [visit(1, 1, 20, "3")]), scene(-5, 0, cats=[5]), ["ledger", "negative"]),
        }
        for name, (after, tree, want) in cases.items():
            with self.subTest(name):
                self.assertEqual(self.faults_after(after, tree), want)

    def test_a_closed_visit_stays_closed_and_paid_once(self):
        v, row = departed()
        c = checks.Checker()
        c.check(saved(2000, 0, [visit(1, 1, 20, "3")]), scene(2000, 0, cats=[5]), checks.Flows(), "start")
        self.assertEqual(c.check(saved(2105, 1, [v], [row]), scene(2105, 1), checks.Flows(), "left"), [])
        reopened = [kind for kind, _ in c.check(saved(2105, 1, [visit(1, 1, 40, "3 1")], [row]),
                                                scene(2105, 1, cats=[5]), checks.Flows(), "again")]
        self.assertIn("paid-once", reopened)
        # A standing fault is named once, not after every later action.
        self.assertEqual(c.check(saved(2105, 1, [visit(1, 1, 40, "3 1")], [row]), scene(2105, 1, cats=[5]),
                                 checks.Flows(), "later"), [])

    def test_purchases_and_gifts_read_from_the_records(self):
        c = checks.Checker()
        before = saved(2000, 0, kv={"isFirstItem": False})
        after = copy.deepcopy(before)
        after.bowls = {7: {"no": 7, "type": 3, "pos_x": 160, "pos_y": 284}}
        after.placed = {1: {"no": 1, "type": 1}}  # the item shop's gift
        after.catnip[3].update(charge=5, isUse=1)
        after.kv["page_1"] = True  # a full catalogue page: 5 gold
        flows, faults = c.record_flows(before, after, {("food", 3)}, 0)
        self.assertEqual((flows.total(), faults), ((-130, 5), []))  # the can and the catnip; the ball is a gift
        _, faults = c.record_flows(before, after, set(), 0)
        self.assertEqual([k for k, _ in faults], ["ledger"])  # a bowl nobody bought


class Rules(unittest.TestCase):
    def test_departure_payments(self):
        kind = {"satisfaction": 100, "silver_money": 40, "gold_money": 3, "eatable": "1 3"}
        cases = [(120, "1 3", (105, 42, 3)),   # above the target: 1 % more for every 4 points
                 (150, "1", (95, 40, 3)),      # a favourite never eaten: held below 100 %
                 (99, "1 3", (99, 40, 3))]     # just short: nothing is paid
        for t, food, want in cases:
            with self.subTest(t=t, food=food):
                self.assertEqual(rules.departure({"satisfaction": t, "food": food}, kind), want)

    def test_job_wage(self):
        start = rules.epoch("2027-03-10 09:00:00")
        job = {"workStart": "2027-03-10 09:00:00", "workEnd": "2027-03-10 12:00:00", "priceA": 10}
        self.assertEqual(checks.job_wage(job, start + 4 * 3600), 30)  # over: every booked hour
        self.assertEqual(checks.job_wage(job, start + 3600 + 29 * 60 + 59), 10 + 4)  # 1 h 29 min worked


if __name__ == "__main__":
    unittest.main(verbosity=2)
