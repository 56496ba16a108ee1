"""The player's errands in the menus: the catnip shop, the food, item and
facility shops, the coin exchange, the part-time job and its return, the
screens the guide points at, and closing whatever a popup that came over a
screen left open. A part of the Player (player.py): it acts through the
player's act() and reads the player's scene and saved game."""
import time

import rules
from qbcontrol import buttons, by_class, by_tag, centre, child_tag, first, texts

RESERVE = 300  # silver kept back for catnip and food


class Shopping:
    def close_leftover(self):
        """A screen a sequence left open (a popup came over it and took a tap):
        its own popups answered (OK, else no), then the screen closed."""
        yard = self.yard()
        for screen in (yard or {}).get("children", []):
            inner = [c for c in screen.get("children", []) if c.get("class") == "ModalLayer" and buttons(c)]
            if screen.get("tag", -1) > 900 and inner:
                answers = buttons(inner[-1])
                pick = next((b for t in (660, 301, 470, 2100) for b in answers if b["tag"] == t), answers[-1])
                self.act("popup of screen %d answered" % screen["tag"], self.tap_node(pick, 0.5))
                return True
        for tag in (997, 998, 992, 991, 993):
            if child_tag(yard, tag) is not None:
                return self.close_screen(tag)
        for tag, close in ((987, 242), (988, 241)):
            button = by_tag(self.tree, close, child_tag(yard, tag))
            if button is not None:
                self.act("screen %d closed" % tag, self.tap_node(button, 0.6))
                return True
        catalogue = by_class(self.tree, "ListLayer")
        if catalogue is not None:
            close = first(catalogue, lambda n: n.get("picture") == "closebutton.png" and n.get("class") == "MenuItemSprite")
            self.act("catalogue closed", self.tap_node(close, 0.6) if close else ["key back", "wait 0.5"])
            return True
        back = by_tag(self.tree, 1065, child_tag(yard, 30000))
        if back is not None:
            self.act("camera closed", self.tap_node(back, 0.6))
            return True
        return False

    def buy_catnip(self, no, name):
        self.cooldown[("catnip", 0)] = self.frame + 60 * 20
        hud = by_tag(self.tree, 60, child_tag(self.yard(), 51))
        if hud is None:
            return False
        self.act(name + ": shop", self.tap_node(hud, 0.5))
        shop = child_tag(self.yard(), 10994)
        cell = by_tag(self.tree, 259 + no, shop) if shop else None
        if cell is None:
            return True
        self.act(name + ": chosen", self.tap_node(cell, 0.5))
        confirm = child_tag(self.yard(), 20994)
        buy = [b for b in buttons(confirm) if b["tag"] != 470] if confirm else []
        if buy:
            self.act(name + ": bought", self.tap_node(buy[0], 0.5))
        self.close_catnip_views()
        return True

    def close_catnip_views(self):
        for _ in range(4):
            notice = child_tag(self.yard(), 30994) or child_tag(self.yard(), 20994)
            if by_class(self.tree, "ErrorLayer") is not None:
                self.popups()
                continue
            if notice is not None:
                ok = [b for b in buttons(notice) if b["tag"] in (660, 470)]
                if ok:
                    self.act("catnip: notice closed", self.tap_node(ok[0], 0.4))
                    continue
            shop = child_tag(self.yard(), 10994)
            if shop is None:
                return
            close = by_tag(self.tree, 240, shop)
            self.act("catnip shop closed", self.tap_node(close, 0.4) if close else ["key back", "wait 0.3"])

    def buy_food(self, food, name):
        button = by_tag(self.tree, 1060, child_tag(self.yard(), 1050))
        if button is None:
            return False
        self.act(name + ": food shop", self.tap_node(button, 0.8))
        if child_tag(self.yard(), 997) is not None:
            self.buy_tile(997, food, name, bought=[("food", food)])
        return True

    def finish_purchase(self, tag):
        """The purchase message's OK (it closes the shop), or a refusal's OK and the shop's close button."""
        for _ in range(4):
            screen = child_tag(self.yard(), tag)
            if screen is None:
                return True
            error = by_class(screen, "ErrorLayer")
            message = child_tag(screen, 1000)
            if error is not None:
                self.act("refusal closed: %s" % "/".join(texts(error))[:30], self.tap_node(buttons(error)[0], 0.4))
            elif message is not None and buttons(message):
                self.act("purchase message OK", self.tap_node(buttons(message)[0], 0.6))
            else:
                return self.close_screen(tag)
        return True

    def close_screen(self, tag):
        screen = child_tag(self.yard(), tag)
        if screen is None:
            return True
        close = first(screen, lambda n: n.get("tag") == 1066 and n.get("class") == "MenuItemSprite")
        self.act("screen %d closed" % tag, self.tap_node(close, 0.6) if close else ["key back", "wait 0.5"])
        return True

    # -- shops, the exchange, jobs
    def shop(self):
        s = self.saved
        day = self.day.number if self.day else 0
        if s.kv.get("step_no", 0) < 25 or self.cooling("shop", 0):
            return False
        self.cooldown[("shop", 0)] = self.frame + 60 * 30
        owned = {p["type"] for p in s.placed.values()}
        facility = next((f for n, f in sorted(s.facilities.items(), key=lambda kv: rules.price(kv[1]))
                         if n != 1 and not f["isBuy"] and f["priceA"] and s.silver >= f["priceA"] + 1500), None)
        if facility is None:
            facility = next((f for n, f in s.facilities.items() if n != 1 and not f["isBuy"] and not f["priceA"]
                             and s.gold >= f["priceB"] + 4), None)
        if facility is not None:
            return self.facility_shop(facility["no"])
        if self.last_item_day == day:
            return False
        wished = set()
        for v, k, _ in self.cats():
            wished.update(int(t) for t in (k["only_items"] or "").split())
        candidates = [n for n, it in s.items.items() if n <= 33 and n not in owned and not it["isExpand"] and
                      it["priceA"] and s.silver >= it["priceA"] + 800]
        if not candidates:
            return False
        wanted = [n for n in candidates if n in wished]
        choice = (wanted or sorted(candidates, key=lambda n: s.items[n]["priceA"]))[0]
        self.last_item_day = day
        return self.item_shop(choice, "item %d" % choice)

    def shop_choice(self, tag, name):
        button = by_tag(self.tree, 1061, child_tag(self.yard(), 1050))
        if button is None:
            return False
        self.act(name + ": shop choice", self.tap_node(button, 0.8))
        chooser = child_tag(self.yard(), 994)
        # Its close button shares the first choice's tag: the choice is the picture's.
        choice = first(chooser, lambda n: n.get("tag") == tag and n.get("picture", "").startswith("buttonD")) \
            if chooser else None
        if choice is None:
            return False
        self.act(name + ": opened", self.tap_node(choice, 1.2))
        return True

    def item_shop(self, item, name):
        if not self.shop_choice(2060, name):
            return True
        if item is None:  # the guide's visit: its gift comes after a second
            self.act(name + ": gift", ["wait 1.5"])
            self.read_pages()
            return self.close_screen(998)
        return self.buy_tile(998, item, name, bought=[("item", item)])

    def facility_shop(self, no):
        name = "facility %d" % no
        if not self.shop_choice(2061, name):
            return True
        return self.buy_tile(992, no, name)

    def buy_tile(self, screen, number, name, bought=()):
        """In an open shop (four tiles a page): pages on to the thing's tile,
        taps it and its popup's yes, then the purchase message's OK."""
        for _ in range((number - 1) // 4):
            arrow = by_tag(self.tree, 4001, child_tag(self.yard(), screen))
            if arrow is None:
                break
            self.act(name + ": next page", self.tap_node(arrow, 0.4))
        tile = by_tag(self.tree, 500 + number, child_tag(self.yard(), screen))
        if tile is None:
            return self.close_screen(screen)
        self.act(name + ": chosen", self.tap_node(tile, 0.5))
        yes = by_tag(self.tree, 460 + number, child_tag(self.yard(), screen))
        if yes is not None:
            self.act(name + ": bought", self.tap_node(yes, 0.5), bought=bought)
        return self.finish_purchase(screen)

    def gold_wanted(self):
        """The gold the cheapest thing sold for gold and not owned yet costs."""
        s = self.saved
        owned = {p["type"] for p in s.placed.values()}
        prices = [f["priceB"] for n, f in s.facilities.items() if not f["priceA"] and f["priceB"] and not f["isBuy"]]
        prices += [it["priceB"] for n, it in s.items.items() if n <= 36 and not it["priceA"] and it["priceB"]
                   and n not in owned and not it["isExpand"]]
        prices += [c["priceB"] for c in s.catnip.values() if not c["priceA"] and c["priceB"]]
        return min(prices, default=0)

    def exchange(self, guide=False):
        """Silver into the gold a wanted thing costs, when silver is plentiful."""
        s = self.saved
        n = 0 if guide else min(self.gold_wanted() - s.gold, (s.silver - 1500) // 100, 10)
        if not guide and (s.kv.get("step_no", 0) < 25 or n <= 0 or self.cooling("exchange", 0)):
            return False
        self.cooldown[("exchange", 0)] = self.frame + 60 * 60
        button = by_tag(self.tree, 62, child_tag(self.yard(), 54))
        if button is None:
            return False
        self.act("exchange opened", self.tap_node(button, 0.8))
        screen = child_tag(self.yard(), 987)
        if screen is not None and n > 0:
            self.act("exchange: silver to gold", self.tap_node(by_tag(self.tree, 64, screen), 0.5))
            question = child_tag(child_tag(self.yard(), 987), 1000)
            if question is not None:
                more = by_tag(self.tree, 4001, question)
                if n > 1 and more is not None:
                    self.act("exchange: %d gold" % n, [l for _ in range(n - 1) for l in self.tap_node(more, 0.1)])
                question = child_tag(child_tag(self.yard(), 987), 1000)
                amount = [t for t in texts(question) if t.endswith("枚") and t[:-1].isdigit()]
                gold = int(amount[1][:-1]) if len(amount) > 1 else 0
                yes = by_tag(self.tree, 300, question)
                # Exchanged when the screen says so (a popup that came over it takes the tap).
                done = lambda: [(-100 * gold, gold, "exchange")] if child_tag(child_tag(self.yard(), 987), 1001) else []
                self.act("exchange: yes", self.tap_node(yes, 0.5), flows=done)
                done = child_tag(child_tag(self.yard(), 987), 1001)
                if done is not None and buttons(done):
                    self.act("exchange: done", self.tap_node(buttons(done)[0], 0.4))
        screen = child_tag(self.yard(), 987)
        close = by_tag(self.tree, 242, screen) if screen else None
        if close is not None:
            self.act("exchange closed", self.tap_node(close, 0.6))
        return True

    def job(self):
        s = self.saved
        day = self.day.number if self.day else 0
        hour = time.localtime(self.now).tm_hour
        if (s.kv.get("step_no", 0) < 25 or self.job_day == day or not 10 <= hour < 17 or s.running_job()
                or self.cooling("job", 0)):
            return False
        self.cooldown[("job", 0)] = self.frame + 60 * 60
        self.job_day = day
        if self.rng.random() < 0.7:  # now and then: on about a third of the days
            return False
        no = self.rng.choice([1, 2])
        hours = self.rng.choice([1, 2])
        job = s.jobs.get(no)
        if job is None or s.silver < job["priceA"] * hours + RESERVE * 2:
            return False
        self.job_day = day
        if not self.shop_choice(2062, "job %d" % no):
            return True
        self.read_pages()  # the first visit's guide
        tile = by_tag(self.tree, 500 + no, child_tag(self.yard(), 991))
        if tile is None:
            return self.close_screen(991)
        self.act("job %d: chosen" % no, self.tap_node(tile, 0.5))
        knob = by_tag(self.tree, 100, child_tag(self.yard(), 991))
        if knob is not None:  # the slider's knob, from 4 hours to the hours wanted
            x, y = centre(knob)
            to = {1: 92, 2: 110}[hours]
            self.act("job %d: %d hours" % (no, hours), ["press %.1f %.1f" % (x, y), "move %.1f %.1f" % ((x + to) / 2, y),
                                                        "move %d %.1f" % (to, y), "release %d %.1f" % (to, y), "wait 0.2"])
        yes = by_tag(self.tree, 460 + no, child_tag(self.yard(), 991))
        if yes is not None:
            self.act("job %d: booked" % no, self.tap_node(yes, 0.6))
        if child_tag(self.yard(), 991) is not None:
            self.finish_purchase(991)
        return True

    def away(self):
        """The owner works: the time passes; once the job is over, its end is settled."""
        notice = child_tag(self.yard(), 990)
        job = self.saved.running_job()
        if notice is None and job is None:
            return False
        if job is None:
            return False
        end = rules.epoch(job["workEnd"])
        if self.now < end + 60:
            self.act("at the job", ["clock +%d" % min(max(end + 61 - self.now, 1), 3600), "wait 1"])
            return True
        button = by_tag(self.tree, 63, notice) if notice else None
        if button is None:
            self.act("job over", ["wait 1"])
            return True
        self.act("job %d: back" % job["no"], self.tap_node(button, 0.6))
        popup = child_tag(child_tag(self.yard(), 991), 994) if child_tag(self.yard(), 991) else None
        yes = [b for b in buttons(popup) if b["tag"] != 470] if popup else []
        if yes:
            self.act("job %d: ended" % job["no"], self.tap_node(yes[0], 0.8))
        for _ in range(3):
            screen = child_tag(self.yard(), 991)
            popup = child_tag(screen, 994) if screen else None
            if popup is None or not buttons(popup):
                break
            self.act("job %d: settled" % job["no"], self.tap_node(buttons(popup)[0], 0.6))
        return True

    # -- screens the guide asks for
    def open_and_close(self, menu_tag, cls, name):
        button = by_tag(self.tree, menu_tag, child_tag(self.yard(), 1050))
        if button is None:
            return False
        self.act(name, self.tap_node(button, 1.0))
        for _ in range(3):
            screen = by_class(self.tree, cls)
            if screen is None:
                return True
            page = by_class(self.tree, "TutorialLayer")
            if page is not None:
                self.popups()
                continue
            close = first(screen, lambda n: n.get("picture") == "closebutton.png" and n.get("class") == "MenuItemSprite")
            self.act(name + ": closed", self.tap_node(close, 0.8) if close else ["key back", "wait 0.5"])
        return True

    def rankings(self):
        button = by_tag(self.tree, 61, child_tag(self.yard(), 50))
        if button is None:
            return False
        self.act("guide: rankings", self.tap_node(button, 1.0))
        choice = child_tag(self.yard(), 988)
        close = by_tag(self.tree, 241, choice) if choice else None
        self.act("rankings closed", self.tap_node(close, 0.8) if close else ["key back", "wait 0.5"])
        return True

    def camera(self):
        button = by_tag(self.tree, 1063, child_tag(self.yard(), 1050))
        if button is None:
            return False
        self.act("guide: camera", self.tap_node(button, 1.0))
        for _ in range(6):
            if by_class(self.tree, "TutorialLayer") is not None:
                self.popups()
                continue
            back = by_tag(self.tree, 1065, child_tag(self.yard(), 30000))
            if back is None:
                return True
            self.act("camera: back to the yard", self.tap_node(back, 0.8))
        return True
