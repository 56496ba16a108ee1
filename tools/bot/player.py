"""The steady player the bot plays: one turn at a time it answers what
asks (pages of the guide, cards, popups, gifts), follows the guide, lets cats
in and out, keeps a catnip set, feeds, strokes and carries the cats to the
toys, runs its errands (shopping.py), and else lets the game's time pass;
after every action it reads the game and checks every rule (checks.py)."""
import datetime
import time

import checks
import rules
from qbcontrol import buttons, by_class, by_tag, centre, child_tag, texts
from saves import Reader
from shopping import RESERVE, Shopping

OPEN_HOUR = 8
CATNIP_BASIC, CATNIP_SPECIAL = 3, 4


class Stuck(Exception):
    """The bot cannot go on (the game ended, or it found no way forward)."""


class Fault:
    """A broken rule: when, after what, which check, what; known: listed with --known."""

    def __init__(self, day, when, action, kind, text, known):
        self.day, self.when, self.action, self.kind, self.text, self.known = day, when, action, kind, text, known

    def __str__(self):
        return "%s day %d %s after %s [%s]: %s" % ("KNOWN FAULT" if self.known else "FAULT", self.day, self.when,
                                                  self.action, self.kind, self.text)


class Day:
    """What one game day brought."""

    def __init__(self, number, date):
        self.number, self.date = number, date
        self.arrivals = self.paid = self.unpaid = 0
        # Koban as [silver, gold]: paid by the cats, given (login bonus, gifts),
        # spent (purchases, jobs), and exchanged (given, got).
        self.paid_by_cats, self.given, self.spent = [0, 0], [0, 0], [0, 0]
        self.exchanged = [0, 0]
        self.affordable = []
        self.rss_end = self.rss_max = 0
        self.balance = (0, 0)
        self.actions = 0
        self.frames = 0
        self.wall = 0.0  # seconds the day took to play


class Player(Shopping):
    """One player on one game, through its control connection; its days are in `days`, its faults in `faults`."""

    def __init__(self, game, data_dir, rng, args, log):
        self.game, self.data_dir, self.rng, self.args, self.log = game, data_dir, rng, args, log
        self.checker = checks.Checker()
        self.reader = Reader(data_dir)
        self.fresh = False        # tree and saved tell what the game shows now
        self.faults = []          # every Fault found, in order
        self.days = []
        self.day = None
        self.tree = None
        self.saved = None
        self.now = 0.0
        self.frame = 0
        self.cooldown = {}        # (what, visit no) → frame when it may be tried again
        self.affordable_ever = set()
        self.due = (0, 0)
        self.last_item_day = -1
        self.job_day = -1
        self.max_step = 0
        self.stalls = 0
        self.last_action, self.last_state, self.repeats = "", None, 0
        self.scale = args.time_scale
        self.looked_at_rankings = False
        self.yard_day = None      # the day the yard was made or last gave its bonus

    # -- a bot going round in circles stops and says where
    def notice_stall(self):
        state = (self.saved.silver, self.saved.gold, len(self.saved.visits), len(self.saved.bowls),
                 self.last_action, self.scene_shape())
        if state == self.last_state:
            self.repeats += 1
            # Waiting for a cat may take a while; anything else repeated is going round in circles.
            most = 150 if self.last_action in ("waiting", "time passes") else 15
            if self.repeats >= most:
                raise Stuck("the same action (%s) %d times without any change" % (self.last_action, most))
        else:
            self.repeats = 0
        self.last_state = state

    def scene_shape(self):
        """The screens and popups open (not where the cats are)."""
        yard = self.yard()
        return tuple((c.get("class"), c.get("tag")) for c in (yard or self.tree or {}).get("children", []))

    # -- talking to the game
    def send(self, lines):
        self.fresh = False
        for line in lines:
            answer = self.game.ask(line)
            if not answer.get("ok"):
                raise Stuck("the game refused %r: %s" % (line, answer.get("error")))
            self.now, self.frame = answer["clock"], answer["frame"]

    def look(self):
        self.tree = self.game.dump()
        self.now, self.frame = self.game.conn.last["clock"], self.game.conn.last["frame"]
        self.saved = self.reader.read()
        self.fresh = True

    def clock_text(self):
        return time.strftime("%Y-%m-%d %H:%M:%S", time.localtime(self.now))

    def act(self, name, lines, bought=(), flows=()):
        """Runs one action's commands, then reads the game and checks every rule."""
        before = self.saved
        frame = self.frame
        self.last_action = name
        self.send(lines)
        self.look()
        found, faults = self.checker.record_flows(before, self.saved, set(bought), self.now)
        if callable(flows):  # what the screen confirmed after the step
            flows = flows()
        for silver, gold, why in flows:
            found.add(silver, gold, why)
        faults += self.checker.check(self.saved, self.tree, found, name)
        faults += self.guide_goes_forward()
        for kind, text in faults:
            self.fault(name, kind, text)
        self.account(before, found)
        if self.day:
            self.day.actions += 1
            self.day.frames += self.frame - frame
        self.log("%s %-28s %d/%d step %d" % (self.clock_text(), name, self.saved.silver, self.saved.gold, self.step()))

    def fault(self, action, kind, text):
        entry = Fault(self.day.number if self.day else 0, self.clock_text(), action, kind, text,
                      kind in self.args.known)
        self.faults.append(entry)
        self.log(str(entry))

    def guide_goes_forward(self):
        step = self.saved.kv.get("step_no", 0)
        if step < self.max_step:
            text = "the guide's step went back from %d to %d (page %d came)" % (self.max_step, step, step)
            self.max_step = step
            return [("guide-back", text)]
        self.max_step = step
        return []

    def account(self, before, flows):
        due = self.checker.due
        d = self.day
        if d is None:
            self.due = due
            return
        paid = (due[0] - self.due[0], due[1] - self.due[1])
        self.due = due
        d.paid_by_cats[0] += paid[0]
        d.paid_by_cats[1] += paid[1]
        for silver, gold, why in flows.entries:
            if why == "exchange":
                d.exchanged[0] -= silver
                d.exchanged[1] += gold
                continue
            for i, amount in enumerate((silver, gold)):
                if amount > 0:
                    d.given[i] += amount
                else:
                    d.spent[i] -= amount
        for no, v in self.saved.visits.items():
            if no not in before.visits:
                d.arrivals += 1
            if not v["isAlive"] and before.visits.get(no, {}).get("isAlive", 1):
                if v["result_percent"] >= 100:
                    d.paid += 1
                else:
                    d.unpaid += 1
        self.note_affordable()
        rss = self.game.rss_kib()
        d.rss_max = max(d.rss_max, rss)
        d.rss_end = rss
        d.balance = (self.saved.silver, self.saved.gold)

    def note_affordable(self):
        s = self.saved
        things = ([("catnip", n, r) for n, r in s.catnip.items()] + [("food", n, r) for n, r in s.foods.items()] +
                  [("item", n, r) for n, r in s.items.items() if n <= 36] +
                  [("facility", n, r) for n, r in s.facilities.items() if n != 1])
        for kind, no, row in things:
            if (kind, no) in self.affordable_ever or not rules.affords(s.silver, s.gold, row):
                continue
            self.affordable_ever.add((kind, no))
            self.day.affordable.append("%s %s" % (kind, row["name"]))

    # -- taps and gestures, in design points
    def tap(self, x, y, wait=0.3):
        return ["tap %.1f %.1f" % (x, y), "wait %g" % wait]

    def tap_node(self, node, wait=0.3):
        return self.tap(*centre(node), wait=wait)

    # -- what is on screen
    def yard(self):
        return by_class(self.tree, "GameLayer")

    def yard_node(self):
        return child_tag(self.yard(), 10000)

    def cats(self):
        """Staying cats on the floor: (visit, kind row, node), by kind (no kind stays twice)."""
        node = self.yard_node()
        if node is None:
            return []
        by_kind = {v["type"]: v for v in self.saved.staying().values()}
        out = []
        for n in node.get("children", []):
            if n.get("class") != "Cat" or not n.get("visible", True):
                continue
            m = checks.CAT_PICTURE.search(n.get("picture", ""))
            v = by_kind.get(int(m.group(1))) if m else None
            if v:
                out.append((v, self.saved.kinds[v["type"]], n))
        return out

    def at_door(self, cat_node):
        return cat_node["position"][1] > 405  # the queue of leaving cats stands above the floor

    def bowls(self):
        node = self.yard_node()
        return [n for n in (node or {}).get("children", []) if n.get("class") == "Food"]

    def toys(self):
        node = self.yard_node()
        return [n for n in (node or {}).get("children", []) if n.get("class") == "Item" and n.get("visible", True)]

    # ------------------------------------------------------------ turns
    def turn(self):
        """One thing a player does: answers what asks, else the most useful action, else lets time pass."""
        if not self.fresh:
            self.look()
        self.notice_stall()
        # A new owner reads the guide in real time; the café's days then go by at the run's pace.
        scale = 1 if 0 < self.step() < 17 else self.args.time_scale
        if scale != self.scale:
            self.send(["time-scale %g" % scale])
            self.scale = scale
        for handler in (self.popups, self.guide, self.away, self.door, self.catnip, self.feed, self.stroke, self.play,
                        self.shop, self.exchange, self.job):
            if handler():
                self.stalls = 0
                return
        self.idle()

    def popups(self):
        t = self.tree
        self.day_change()
        if self.yard() is None:
            self.act("boot", ["wait 1"])
            self.stalls += 1
            if self.stalls > 120:
                raise Stuck("no yard after 120 s of frames")
            return True
        page = by_class(t, "TutorialLayer")
        if page is not None:
            arrow = buttons(page)
            self.act("guide page", self.tap_node(arrow[-1], 0.5) if arrow else ["wait 0.5"])
            return True
        error = by_class(t, "ErrorLayer")
        if error is not None:
            ok = buttons(error)
            self.act("error popup %s" % "/".join(texts(error))[:40], self.tap_node(ok[0], 0.5) if ok else ["wait 1"])
            return True
        bonus = by_class(t, "BonusLayer")
        if bonus is not None:
            return self.bonus(bonus)
        modal = child_tag(self.yard(), 994)  # over the cards: it takes the touches
        if modal is not None:
            return self.question(modal)
        card = by_tag(t, 111, self.yard())
        if card is not None:
            return self.card(card)
        if by_tag(t, 900) is not None:  # a report on its way
            self.act("loading", ["wait 0.5"])
            return True
        status = child_tag(self.yard(), 995)
        if status is not None:
            self.act("status popup closed", self.tap(250, 450, 0.4))
            return True
        return self.close_leftover()

    def read_pages(self, most=6):
        """Reads on while a page of the guide is up (a screen's first opening brings some)."""
        for _ in range(most):
            page = by_class(self.tree, "TutorialLayer")
            if page is None:
                return
            arrow = buttons(page)
            self.act("guide page", self.tap_node(arrow[-1], 0.5) if arrow else ["wait 0.5"])

    def day_change(self):
        """A new day with the yard open brings the login bonus as a new start would."""
        today = time.localtime(self.now)[:3]
        if self.yard() is None:  # starting again: the new yard gives the day's bonus
            self.yard_day = None
            return
        if self.yard_day is None:
            self.yard_day = today  # a yard made (at a start, or on the return from the background)
        if by_class(self.tree, "BonusLayer") is not None:
            self.yard_day = today
        if self.yard_day is not None and today != self.yard_day and time.localtime(self.now).tm_hour * 60 + \
                time.localtime(self.now).tm_min >= 10:
            self.fault("the day changed", "day-change", "the day changed at midnight with the yard open and by %s "
                       "no login bonus came" % self.clock_text())
            self.yard_day = today

    def bonus(self, layer):
        """A login, new-year or event gift: its koban as the popup names them, then OK."""
        amounts = [int(x[:-1]) for x in texts(layer) if x.endswith("枚") and x[:-1].isdigit()]
        gold = [int(x[2:-5]) for x in texts(layer) if x.startswith("送你") and x.endswith("枚金小判！")]
        flows = []
        if len(amounts) >= 2:
            flows.append((amounts[0], amounts[1], "login bonus"))
        elif gold:
            flows.append((0, gold[0], "new-year gift"))
        ok = buttons(layer)
        self.act("gift popup", self.tap_node(ok[-1], 0.6) if ok else ["wait 1"], flows=flows)
        return True

    def card(self, card):
        """An arrival or result card: OK once it shows its button and stands still."""
        ok = buttons(card)
        arrival = card.get("picture") == "popup005.png"
        if self.args.impatience and self.rng.random() < self.args.impatience and not (ok and card["actions"] == 0):
            return self.impatient_tap(card)
        if not ok or card["actions"]:
            self.act("card shows", ["wait 0.5"])
            return True
        self.act("arrival card OK" if arrival else "result card OK", self.tap_node(ok[0], 1.0))
        return True

    def impatient_tap(self, card):
        """A tap on a card before it can be answered (as a hurried player
        taps): the card must hold it; nothing beneath may answer."""
        x, y = centre(card)
        x0, y0, w, h = card["worldBox"]
        # Where the card's OK button will be, or the middle of the card.
        spot = (x, y0 + h * 0.17) if self.rng.random() < 0.7 else (x, y)
        before_modal = child_tag(self.yard(), 994) is not None
        before_status = child_tag(self.yard(), 995) is not None
        which = "%s card at (%.0f, %.0f)" % ("arrival" if card.get("picture") == "popup005.png" else "result", *spot)
        self.act("tap on a card before its OK", self.tap(spot[0], spot[1], 0.3))
        modal = child_tag(self.yard(), 994)
        if modal is not None and not before_modal:
            self.fault("tap on a card before its OK", "card-touch", "a tap on the %s reached the yard beneath: %s "
                       "opened over the card" % (which, "/".join(texts(modal)) or "a popup"))
        if child_tag(self.yard(), 995) is not None and not before_status:
            self.fault("tap on a card before its OK", "card-touch",
                       "a tap on the %s reached a cat beneath: its status popup opened" % which)
        return True

    def question(self, modal):
        """A popup of the yard that waits for an answer: the safe answer."""
        words = texts(modal)
        answers = buttons(modal)
        if not answers:
            self.act("popup", ["wait 0.5"])
            return True
        if any("丢" in w for w in words):  # throw a bowl away? no
            no = [b for b in answers if b["tag"] == 2100] or answers[-1:]
            self.act("discard question: no", self.tap_node(no[0], 0.4))
        elif by_tag(modal, 480) is not None and any(b["tag"] == 2100 for b in answers):  # quit, review: no
            self.act("question: no (%s)" % "/".join(words)[:30], self.tap_node([b for b in answers if b["tag"] == 2100][0], 0.4))
        else:  # the shop choice or another chooser left open: closed
            self.act("popup closed", self.tap_node(answers[0], 0.4))
        return True

    # -- the guide: its arrow says what to touch next
    def step(self):
        return self.saved.kv.get("step_no", 0)

    def allowed(self, what):
        """What the guide lets a player do before it is through (a player
        following it does things in its order; pages come with events)."""
        return self.step() >= {"door": 5, "catnip": 5, "feed": 8, "play": 10, "stroke": 12}.get(what, 25)

    def guide(self):
        step = self.step()
        arrow = child_tag(self.yard(), 15100)
        if step == 21 and not self.looked_at_rankings:
            # The page names the satisfaction button: a player who reads it looks once.
            self.looked_at_rankings = True
            return self.rankings()
        if step == 6 and not self.saved.kv.get("isFirstTouch"):
            cats = self.cats()
            if cats:  # the page asks for a look at the cat
                self.act("guide: the cat's status", self.tap_node(cats[0][2], 0.6))
                return True
        if arrow is None or arrow.get("picture") != "yajirushi.png":
            return False
        if step == 4:
            return self.buy_catnip(CATNIP_BASIC, "guide: catnip")
        if step == 5:
            return self.door(force=True)
        if step == 7:
            return self.buy_food(1, "guide: food")
        if step == 9:
            return self.item_shop(None, "guide: item shop")
        if step == 20:
            return self.open_and_close(1062, "ListLayer", "guide: catalogue")
        if step == 21:
            return self.rankings()
        if step == 24:
            return self.exchange(guide=True)
        if step == 32:
            return self.camera()
        return False

    # -- the door
    def door(self, force=False):
        node = self.yard_node()
        if node is None or not (force or self.allowed("door")):
            return False
        silhouette = child_tag(node, 110)
        leaving = [c for c in self.cats() if self.at_door(c[2])]
        if not (silhouette is not None or leaving or force):
            return False
        if silhouette is None and not leaving:
            self.act("wait for a cat at the door", ["wait 1"])
            return True
        door = child_tag(node, 10005)
        x, y = centre(door)
        before = set(self.saved.visits)
        self.act("door opened" + (" (a cat leaves)" if leaving else " (a cat comes in)"),
                 ["drag %.1f %.1f %.1f %.1f 0.4" % (x, y - 2, x - 36, y - 2), "wait 2.5"])
        if silhouette is not None and not leaving and set(self.saved.visits) == before:
            self.cooldown[("door", 0)] = self.frame + 60 * 12  # within 10 s of the last arrival: later
        return True

    # -- catnip
    def catnip(self):
        s = self.saved
        if s.catnip_in_use() is not None or self.cooling("catnip", 0) or not self.allowed("catnip"):
            return False
        if s.kv.get("isArank") and s.silver >= 1200 + RESERVE * 2 and self.rng.random() < 0.5:
            return self.buy_catnip(1, "catnip A")
        if s.kv.get("isBrank") and s.silver >= 500 + RESERVE * 2 and self.rng.random() < 0.6:
            return self.buy_catnip(2, "catnip B")
        if s.gold >= 8 + 4 and self.rng.random() < 0.3:
            return self.buy_catnip(CATNIP_SPECIAL, "special catnip")
        if s.silver >= 100:
            return self.buy_catnip(CATNIP_BASIC, "basic catnip")
        return False

    # -- food
    def feed(self):
        s = self.saved
        if not self.allowed("feed"):
            return False
        for visit, kind, node in self.rng.sample(self.cats(), len(self.cats())):
            if self.at_door(node) or self.cooling("feed", visit["no"]) or not self.wants_more(visit, kind):
                continue
            if rules.hunger(visit, kind, self.now) >= 0.7:
                continue
            wanted = self.foods_wanted(visit, kind)
            bowl = next((b for b in self.bowls() if self.bowl_type(b) in wanted), None)
            if bowl is None:
                choice = self.food_to_buy(wanted)
                if choice is None or len(s.bowls) >= self.bowl_limit():
                    continue
                self.cooldown[("feed", visit["no"])] = self.frame + 60 * 3
                return self.buy_food(choice, "food %d for kind %d" % (choice, visit["type"]))
            self.cooldown[("feed", visit["no"])] = self.frame + 60 * 10
            self.carry(node, bowl, "cat kind %d carried to food %d" % (visit["type"], self.bowl_type(bowl)))
            return True
        return False

    def wants_more(self, visit, kind):
        """Not yet sure to pay: below 100 % with a margin for what the stay may still bring."""
        p = rules.departure(dict(visit, satisfaction=visit["satisfaction"] - 4), kind)[0]
        return p < 100

    def bowl_limit(self):
        return 12 if self.saved.facilities.get(5, {}).get("isBuy") else 6

    def bowl_type(self, node):
        m = checks.FOOD_PICTURE.search(node.get("picture", ""))
        return int(m.group(1)) if m else 0

    def foods_wanted(self, visit, kind):
        eatable = [int(f) for f in (kind["eatable"] or "").split()]
        eaten = {int(f) for f in (visit["food"] or "").split()}
        missing = [f for f in eatable if f not in eaten]
        return missing or eatable or list(self.saved.foods)

    def food_to_buy(self, wanted):
        s = self.saved
        budget = max(s.silver - RESERVE // 3, 0)
        affordable = [f for f in wanted if f in s.foods and self.affordable(s.foods[f], budget)]
        if not affordable:
            return None
        if len(wanted) == len(s.foods):  # eats anything: strokes do the most; a cheap bowl, a better one when rich
            cheap = [f for f in affordable if s.foods[f]["priceA"] and s.foods[f]["priceA"] <= (30 if s.silver > 1500 else 10)]
            return max(cheap, key=lambda f: s.foods[f]["satisfaction"]) if cheap else None
        return affordable[0]

    def affordable(self, row, silver_budget):
        silver, gold = rules.price(row)
        return silver <= silver_budget and gold <= self.saved.gold

    # -- carrying a cat (to a bowl or a toy)
    def carry(self, cat, target, name, low=False):
        """Lifts the cat by an upward drag and puts it down over the target
        (it hangs 22 points below the finger, 25 to the side it faces)."""
        cx, cy = centre(cat)
        tx, ty = centre(target)
        if low:  # a toy is played with from its lower part
            tx -= target["worldBox"][2] / 4
            ty -= target["worldBox"][3] / 4
        fx = tx - 25 if cat["flip"][0] else tx + 25
        fy = ty + 22
        self.act(name, ["press %.1f %.1f" % (cx, cy), "move %.1f %.1f" % (cx, cy + 10), "move %.1f %.1f" % (fx, fy),
                        "move %.1f %.1f" % (fx, fy), "release %.1f %.1f" % (fx, fy), "wait 1"])

    # -- strokes
    def stroke(self):
        if not self.allowed("stroke"):
            return False
        lesson = self.step() < 16  # the guide's lesson: any cat, until a stroke completes
        for visit, kind, node in self.rng.sample(self.cats(), len(self.cats())):
            if self.at_door(node) or self.cooling("stroke", visit["no"]):
                continue
            if not lesson and (kind["stroke_like"] == -1 or not self.wants_more(visit, kind)):
                continue
            last = rules.epoch(visit["strokeDate"])
            if last is not None and self.now - last < (1200 if kind["stroke_like"] == 0 else 600):
                continue
            self.cooldown[("stroke", visit["no"])] = self.frame + 60 * 8
            x, y = centre(node)
            at = lambda x, y: "%.1f %.1f" % (x, y)
            # A sideways rub starts the stroke (the cat jumps 25 points
            # ahead of the finger); a second rub on it, held, counts it.
            self.act("cat kind %d stroked" % visit["type"],
                     ["press " + at(x, y), "move " + at(x + 25, y), "release " + at(x + 25, y),
                      "press " + at(x + 50, y), "move " + at(x + 75, y), "wait 0.6", "release " + at(x + 75, y),
                      "wait 0.5"])
            return True
        return False

    # -- play
    def play(self):
        toys = self.toys()
        if not toys or not self.allowed("play"):
            return False
        for visit, kind, node in self.rng.sample(self.cats(), len(self.cats())):
            if self.at_door(node) or kind["play_like"] == -1 or self.cooling("play", visit["no"]):
                continue
            if not self.wants_more(visit, kind):
                continue
            last = rules.epoch(visit["playDate"])
            if last is not None and self.now - last < 1800:
                continue
            self.cooldown[("play", visit["no"])] = self.frame + 60 * 30
            toy = self.rng.choice(toys)
            self.carry(node, toy, "cat kind %d carried to a toy" % visit["type"], low=True)
            return True
        return False

    # -- time
    def cooling(self, what, no):
        return self.cooldown.get((what, no), 0) > self.frame

    def idle(self):
        """Nothing to do: frames while a cat may come, else the clock moved on."""
        s = self.saved
        cats = self.cats()
        slots = 3 + bool(s.kv.get("isBrank")) + bool(s.kv.get("isArank")) + bool(s.facilities.get(5, {}).get("isBuy"))
        coming = s.catnip_in_use() is not None and len(s.staying()) < slots
        if coming or any(self.at_door(n) for _, _, n in cats) or self.stalls > 0 or self.step() < 17:
            self.act("waiting", ["wait 3"])
            self.stalls = 0
            return
        # The next moment something may be done: a stay ends, a cat may be
        # stroked again, grows hungry.
        soon = [rules.epoch(v["arrival"]) + k["lifeSpan"] * 3600 + 1 for v, k, _ in cats]
        for v, k, _ in cats:
            if not self.wants_more(v, k):
                continue
            if v["strokeDate"] and k["stroke_like"] != -1:
                soon.append(rules.epoch(v["strokeDate"]) + (1200 if k["stroke_like"] == 0 else 600) + 1)
            if v["lastEat"]:
                soon.append(rules.epoch(v["lastEat"]) + (k["eatable_time"] * 3600 if k["eatable_time"] else 2400) + 60)
        jump = max(60, min([t - self.now for t in soon] + [1800]))
        self.act("time passes", ["clock +%d" % jump, "wait 2"])

    # ------------------------------------------------------------ days
    def register(self):
        self.send(["wait 1", "tap 205 195", "wait 0.5", "tap 284 249", "wait 0.3", "tap 284 249", "wait 0.3",
                   "tap 284 249", "wait 0.3", "tap 160 312", "type Bot", "tap 160 268", "wait 8"])
        self.look()
        if not self.saved.kv.get("ownerNo"):
            raise Stuck("registration failed")

    def play_days(self, days, start):
        self.register()
        for number in range(1, days + 1):
            date = start + datetime.timedelta(days=number - 1)
            self.day = Day(number, date)
            self.days.append(self.day)
            began = time.time()
            close = time.mktime((date.year, date.month, date.day, self.args.close, 0, 0, 0, 0, -1))
            while self.now < close:
                if self.args.until and self.clock_text() >= self.args.until:
                    raise Stuck("stopped at %s as asked" % self.args.until)
                self.turn()
            reopen = time.mktime((date.year, date.month, date.day + 1, OPEN_HOUR, 0, 0, 0, 0, -1))
            self.act("night", ["background %d" % max(reopen - self.now, 0), "wait 1"])
            self.day.wall = time.time() - began
            self.log("day %d done: %d actions, %d frames, %d/%d koban, %d faults so far" %
                     (number, self.day.actions, self.day.frames, self.saved.silver, self.saved.gold, len(self.faults)))
