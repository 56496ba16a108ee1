"""The rules that must hold after every action of the bot, checked against
the saved game (Saved), the embedded server's records and the scene the
game shows. Each broken rule is returned as one line of text; the checker
remembers what it already reported, so a fault is named once when it
appears, not again after every later action.

The koban ledger: the balances must equal the start balance, plus what
every closed visit pays by the departure rules (less a payment still noted
as due), plus what the bot saw bought, won or exchanged. Whatever the
balances hold beyond that (a visit paid twice, a price taken wrongly, koban
from nowhere) is a fault of the step that made it."""
import re

import rules
from qbcontrol import by_class, child_tag, walk

FOOD_PICTURE = re.compile(r"itemB_(\d\d)(?:_2)?\.png$")
CAT_PICTURE = re.compile(r"cat(\d\d\d)_\d\d\.png$")


class Flows:
    """Koban the bot saw change hands in one step, besides departures:
    (silver, gold) pairs with what they were for."""

    def __init__(self):
        self.entries = []

    def add(self, silver, gold, why):
        self.entries.append((silver, gold, why))

    def total(self):
        return sum(e[0] for e in self.entries), sum(e[1] for e in self.entries)

    def text(self):
        return ", ".join("%s %+d/%+d" % (why, s, g) for s, g, why in self.entries) or "nothing"


class Checker:
    def __init__(self):
        self.base = None           # (silver, gold) at the first check of a registered owner
        self.flows = [0, 0]        # every flow seen so far
        self.drift = (0, 0)        # balances beyond the ledger, as last reported
        self.closed = {}           # visit number → its record when first seen closed
        self.reported = set()      # faults of a standing state, reported once
        self.due = (0, 0)          # what the closed visits have paid so far

    # -- what a step bought or received, read from the records
    def record_flows(self, before, after, bought, now):
        """The koban the records say left or came in between two readings.
        bought: what the bot bought in the step, as ("item", type) pairs
        (items are also given away; only a bought one is paid for)."""
        flows, faults = Flows(), []
        for no, bowl in after.bowls.items():
            if no in before.bowls:
                continue
            food = after.foods.get(bowl["type"])
            if ("food", bowl["type"]) not in bought:
                faults.append(("ledger", "bowl %d of food %d appeared without a purchase" % (no, bowl["type"])))
            elif food:
                s, g = rules.price(food)
                flows.add(-s, -g, "food %d" % bowl["type"])
        for no, item in after.placed.items():
            if no in before.placed:
                continue
            t = item["type"]
            if ("item", t) in bought:
                s, g = rules.price(after.items[t])
                flows.add(-s, -g, "item %d" % t)
            elif not (t == 1 and not before.kv.get("isFirstItem")) and t < 501:
                faults.append(("ledger", "item %d of type %d appeared without a purchase or a gift" % (no, t)))
        for no, c in after.catnip.items():
            was = before.catnip.get(no)
            if was and c["isUse"] and c["charge"] == c["limitCount"] and (not was["isUse"] or was["charge"] < c["charge"]):
                s, g = rules.price(c)
                flows.add(-s, -g, "catnip %d" % no)
        for no, f in after.facilities.items():
            was = before.facilities.get(no)
            if was and f["isBuy"] and not was["isBuy"] and no != 1:
                s, g = rules.price(f)
                flows.add(-s, -g, "facility %d" % no)
        for key, collected in after.kv.items():  # a full catalogue page gives 5 gold once
            if key.startswith("page_") and collected and not before.kv.get(key):
                flows.add(0, 5, "catalogue %s" % key)
        for no, j in after.jobs.items():
            was = before.jobs.get(no)
            if was and was["isUse"] and not j["isUse"]:
                flows.add(-job_wage(was, now), 0, "job %d" % no)
        return flows, faults

    # -- the rules
    def check(self, saved, tree, flows, action):
        """Every rule, after an action; returns the new faults as text."""
        faults = []
        if saved.kv.get("ownerNo", 0) <= 0:
            return faults
        if self.base is None:
            self.base = (saved.silver, saved.gold)
        fs, fg = flows.total()
        self.flows[0] += fs
        self.flows[1] += fg

        if saved.silver < 0 or saved.gold < 0:
            faults.append(("negative", "the balances fell below zero: %d silver, %d gold" % (saved.silver, saved.gold)))

        # Departures: by the rules, once, the same on the server.
        due_s = due_g = 0
        for no, v in saved.visits.items():
            if v["isAlive"]:
                if no in self.closed:
                    faults.append(("paid-once", "visit %d was closed and is open again" % no))
                continue
            kind = saved.kinds.get(v["type"])
            if kind is None:
                faults.append(("departure", "visit %d is of an unknown kind %d" % (no, v["type"])))
                continue
            percent, silver, gold = rules.departure(v, kind)
            if no not in self.closed:
                self.closed[no] = dict(v)
                if v["result_percent"] != percent:
                    faults.append(("departure", "visit %d (kind %d, satisfaction %d of %d) closed at %s %%; the departure rules give %d %%" %
                                  (no, v["type"], v["satisfaction"], kind["satisfaction"], v["result_percent"], percent)))
            elif self.closed[no] != v:
                faults.append(("paid-once", "the closed visit %d changed: %r → %r" % (no, self.closed[no], v)))
                self.closed[no] = dict(v)
            if percent >= 100:
                due_s += silver
                due_g += gold
        noted = saved.kv.get("pendingPayment", "").split()
        if len(noted) == 3 and int(noted[0]) in saved.visits and not saved.visits[int(noted[0])]["isAlive"]:
            due_s -= int(noted[1])  # noted, not paid yet: the card pays it
            due_g -= int(noted[2])
        self.due = (due_s, due_g)
        owed_s, owed_g = saved.owed()
        want = (self.base[0] + due_s + self.flows[0], self.base[1] + due_g + self.flows[1])
        have = (saved.silver - owed_s, saved.gold - owed_g)
        drift = (have[0] - want[0], have[1] - want[1])
        if drift != self.drift:
            step = (drift[0] - self.drift[0], drift[1] - self.drift[1])
            faults.append(("ledger", "the balances (%d silver, %d gold) are %+d silver, %+d gold off the ledger "
                          "(start %d/%d, departures pay %d/%d, the bot's purchases and gifts %+d/%+d; this step: %s)" %
                          (saved.silver, saved.gold, step[0], step[1], self.base[0], self.base[1], due_s, due_g,
                           self.flows[0], self.flows[1], flows.text())))
            self.drift = drift

        faults += self._server(saved, tree)
        faults += self._scene(saved, tree)
        faults += self._records(saved)
        return [f for f in faults if self._new(f)]

    def _new(self, fault):
        """A fault of a standing state (the same text again) is reported once."""
        if fault in self.reported:
            return False
        self.reported.add(fault)
        return True

    def _server(self, saved, tree):
        faults = []
        server = {r["cat_no"]: r for r in saved.server}
        in_flight = any(n.get("tag") == 900 for n in walk(tree))  # a report sent, its answer not in yet
        for no, v in saved.visits.items():
            r = server.get(no)
            if v["isAlive"]:
                if r is not None and not in_flight:
                    faults.append(("server", "the server holds a departure of visit %d, which the game has not closed" % no))
                continue
            kind = saved.kinds.get(v["type"])
            if r is None:
                faults.append(("server", "visit %d closed without a departure on the server" % no))
                continue
            want = (v["arrival"], v["type"]) + rules.departure(v, kind)
            got = (r["arrival"], r["kind"], r["percent"], r["price_a"], r["price_b"])
            if got != want:
                faults.append(("server", "the server's departure of visit %d is %r; the game's record gives %r" % (no, got, want)))
        for no in server:
            if no not in saved.visits:
                faults.append(("server", "the server holds a departure of visit %d, which the game never recorded" % no))
        return faults

    def _scene(self, saved, tree):
        faults = []
        yard = by_class(tree, "GameLayer")
        if yard is None:
            return faults
        for tag, balance, name in ((150, saved.silver, "silver"), (151, saved.gold, "gold")):
            label = child_tag(yard, tag)
            if label is not None and label.get("text") != str(balance):
                faults.append(("hud", "the HUD shows %s %s, the store holds %d" % (label.get("text"), name, balance)))
        node = child_tag(yard, 10000)
        if node is None:
            return faults
        shown = sorted(int(m.group(1)) for n in node.get("children", []) if n.get("class") == "Food"
                       for m in [FOOD_PICTURE.search(n.get("picture", ""))] if m)
        stored = sorted(b["type"] for b in saved.bowls.values() if (b["pos_x"], b["pos_y"]) != (0, 0))
        if shown != stored and not saved.kv.get("isNewFood"):
            faults.append(("bowls", "the yard shows bowls of foods %s, the records hold %s" % (shown, stored)))
        cats = [n for n in node.get("children", []) if n.get("class") == "Cat"]
        kinds = sorted(int(m.group(1)) for n in cats for m in [CAT_PICTURE.search(n.get("picture", ""))] if m)
        staying = sorted(v["type"] for v in saved.staying().values())
        tags = [n["tag"] for n in cats]
        if len(set(tags)) != len(tags):
            faults.append(("cats", "two cats in the yard share a slot: tags %s" % sorted(tags)))
        # A cat recorded as it comes in is a picture jumping through the door until it lands.
        door = CAT_PICTURE.search((child_tag(node, 110) or {}).get("picture", ""))
        landing = sorted(kinds + [int(door.group(1))]) if door else None
        if kinds != staying and landing != staying:
            faults.append(("cats", "the yard shows cats of kinds %s, the records hold %s staying" % (kinds, staying)))
        return faults

    def _records(self, saved):
        faults = []
        staying = [v["type"] for v in saved.staying().values()]
        twice = sorted({k for k in staying if staying.count(k) > 1})
        if twice:
            faults.append(("cats", "kinds %s stay twice at once" % twice))
        in_use = [c["no"] for c in saved.catnip.values() if c["isUse"]]
        if len(in_use) > 1:
            faults.append(("records", "catnips %s are in use at once" % in_use))
        for c in saved.catnip.values():
            if not 0 <= (c["charge"] or 0) <= c["limitCount"]:
                faults.append(("records", "catnip %d holds %d charges of %d" % (c["no"], c["charge"], c["limitCount"])))
        extension = saved.facilities.get(5, {}).get("isBuy")
        if len(saved.bowls) > (12 if extension else 6):
            faults.append(("records", "%d bowls stored, more than the yard takes" % len(saved.bowls)))
        return faults


def job_wage(job, now):
    """The silver a job costs when it is settled at now: every booked hour
    once the time is over, else the hours and minutes worked."""
    start, end = rules.epoch(job["workStart"]), rules.epoch(job["workEnd"])
    planned, elapsed = end - start, now - start
    price = job["priceA"]
    if elapsed >= planned:
        return price * int(planned // 3600)
    s = int(elapsed) // 60 * 60
    minutes = s // 60 % 60
    hours = (s - minutes * 60) // 3600 % 3600
    return price * hours + int(price * (minutes / 60))
