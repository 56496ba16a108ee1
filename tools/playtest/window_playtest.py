#!/usr/bin/env python3
"""The real game in a real window, played with real mouse and keyboard events.

Starts a virtual X display (Xvfb, with the openbox window manager when it is
installed, so full screen and window placement behave as on a desktop),
starts build/game/quillbrook in it and drives it with X input events
(XTEST, through xdotool): clicks, drags, key presses and typing, at the
window's pixels for design points of the 320 x 568 area (origin bottom left)
under the window's show-all letterboxing. A screenshot of each step is saved
(xwd, turned into PNG here). What happened is checked through the saved game
(UserDefault.kv and Quillbrook.db in the data directory) and the game's own
scene dump (--dump-on-signal: SIGUSR1 writes the scene tree), never through
pixels.

  window_playtest.py [--short] [--game PATH] [--out DIR]

--short plays the part the test suite runs. Exit status: 0 every step
passed, 1 a step failed (the summary names it), 77 no virtual display could
be started (the test is skipped).
"""
import argparse
import json
import os
import select
import shutil
import signal
import sqlite3
import struct
import subprocess
import sys
import time
import zlib

sys.path.insert(0, os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))), "control"))
from qbcontrol import by_class, by_tag, centre, child_tag, has_text, walk  # noqa: E402  (the scene dump's helpers)

SKIP = 77
NOTICE_TAG = 50002  # NoticeLayer::kTag
DESIGN_W, DESIGN_H = 320, 568


class Skip(Exception):
    pass


class StepFailed(Exception):
    pass


def log(text):
    print(text, flush=True)


# ---------------------------------------------------------------- pictures

def xwd_to_png(data):
    """An XWD window dump (ZPixmap, 24 or 32 bits) as PNG bytes."""
    f = struct.unpack(">25I", data[:100])
    header_size, width, height = f[0], f[4], f[5]
    byte_order, bits, line_bytes, colours = f[7], f[11], f[12], f[19]
    masks = f[14:17]
    pixels = data[header_size + colours * 12:]
    step = line_bytes // width if line_bytes // width in (3, 4) else bits // 8
    order = "little" if byte_order == 0 else "big"

    def shift(mask):
        s = 0
        while mask and not mask & 1:
            mask >>= 1
            s += 1
        return s

    shifts = [shift(m) for m in masks]
    rows = []
    for y in range(height):
        row = pixels[y * line_bytes:y * line_bytes + width * step]
        out = bytearray(b"\0")
        for x in range(0, width * step, step):
            v = int.from_bytes(row[x:x + step], order)
            out += bytes((v & m) >> s for m, s in zip(masks, shifts))
        rows.append(bytes(out))

    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body) & 0xFFFFFFFF)

    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)) +
            chunk(b"IDAT", zlib.compress(b"".join(rows), 6)) + chunk(b"IEND", b""))


# ---------------------------------------------------------------- the display

class Display:
    """Xvfb on a free display number, and a window manager when there is one."""

    def __init__(self, width=1280, height=1200):
        for tool in ("Xvfb", "xdotool", "xwd"):
            if not shutil.which(tool):
                raise Skip(tool + " is not installed (tools/install-deps.sh installs it)")
        read_end, write_end = os.pipe()
        self.server = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write_end), "-screen", "0", "%dx%dx24" % (width, height), "-nolisten", "tcp"],
            pass_fds=(write_end,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(write_end)
        number = b""
        deadline = time.time() + 10
        while time.time() < deadline and not number.endswith(b"\n"):
            ready, _, _ = select.select([read_end], [], [], 0.2)
            if ready:
                got = os.read(read_end, 16)
                if not got:
                    break
                number += got
        os.close(read_end)
        if not number.strip():
            self.server.kill()
            raise Skip("Xvfb did not start")
        self.env = dict(os.environ, DISPLAY=":" + number.decode().strip())
        self.size = (width, height)
        self.wm = None
        if shutil.which("openbox"):
            self.wm = subprocess.Popen(["openbox"], env=self.env, stdout=subprocess.DEVNULL,
                                       stderr=subprocess.DEVNULL)
            time.sleep(0.7)
        else:
            log("playtest: no window manager (openbox): the full-screen step is left out")

    def xdo(self, *args, timeout=20):
        r = subprocess.run(["xdotool", *[str(a) for a in args]], env=self.env, capture_output=True, text=True,
                           timeout=timeout)
        if r.returncode != 0:
            raise StepFailed("xdotool %s: %s" % (" ".join(map(str, args)), r.stderr.strip()))
        return r.stdout

    def close(self):
        for p in (self.wm, self.server):
            if p and p.poll() is None:
                p.terminate()
                try:
                    p.wait(5)
                except subprocess.TimeoutExpired:
                    p.kill()


# ---------------------------------------------------------------- the saved game

def saved(data_dir):
    """The key-value store and the play records as the game left them."""
    kv = {}
    try:
        with open(os.path.join(data_dir, "UserDefault.kv"), encoding="utf-8") as f:
            for line in f:
                parts = line.rstrip("\n").split("\t")
                if len(parts) == 3 and parts[0] in ("b", "i", "s"):
                    kind, key, value = parts
                    kv[key] = value == "1" if kind == "b" else int(value) if kind == "i" else value
    except OSError:
        pass
    db = {"cat_data": [], "food_data": [], "item_data": [], "matatabi_data": []}
    path = os.path.join(data_dir, "Quillbrook.db")
    if os.path.exists(path):
        con = sqlite3.connect("file:%s?mode=ro" % path, uri=True, timeout=5)
        con.row_factory = sqlite3.Row
        for table in db:
            try:
                db[table] = [dict(r) for r in con.execute("SELECT * FROM %s ORDER BY no" % table)]
            except sqlite3.Error:
                pass
        con.close()
    return kv, db


# ---------------------------------------------------------------- scene dumps

def guide_page(tree):
    """A page of the guide anywhere in the scene."""
    return by_class(tree, "TutorialLayer") is not None


def drawn_over(tree, a, b):
    """Whether node a is drawn after (over) node b: the dump lists nodes in draw order."""
    order = [id(n) for n in walk(tree)]
    return order.index(id(a)) > order.index(id(b))


def notice_ok(tree):
    """The OK button of the open notice (the first item of its menu 7)."""
    menu = by_tag(tree, 7, by_class(tree, "NoticeLayer"))
    return menu["children"][0] if menu and menu.get("children") else None


def yard_child(tree, tag):
    """A node of the yard layer itself (screens and popups hang there)."""
    return child_tag(by_class(tree, "GameLayer"), tag)


def quit_question(tree):
    modal = by_tag(tree, 994)
    return modal if modal is not None and has_text(modal, "结束游戏") else None


def quit_answer(tree, yes):
    """The quit question's yes (460) or no (2100) button, in its menu 480."""
    menu = by_tag(tree, 480, quit_question(tree))
    return by_tag(tree, 460 if yes else 2100, menu) if menu else None


# ---------------------------------------------------------------- the game

class Game:
    def __init__(self, display, binary, data_dir, out_dir, name):
        self.display = display
        self.data_dir = data_dir
        self.out_dir = out_dir
        self.dump_path = os.path.join(out_dir, "dump-%s.json" % name)
        env = dict(display.env, SDL_AUDIODRIVER="dummy",
                   QUILLBROOK_PICTURES_DIR=os.path.join(out_dir, "pictures"))
        self.log_file = open(os.path.join(out_dir, "game-%s.log" % name), "w")
        self.proc = subprocess.Popen([binary, "--data-dir", data_dir, "--dump-on-signal", self.dump_path],
                                     env=env, stdout=self.log_file, stderr=subprocess.STDOUT)
        found = display.xdo("search", "--sync", "--onlyvisible", "--name", "^Quillbrook$", timeout=30).split()
        if not found:
            raise StepFailed("no game window")
        self.window = found[-1]
        self.focus()

    def focus(self):
        if self.display.wm:
            self.display.xdo("windowactivate", "--sync", self.window)
        else:
            self.display.xdo("windowfocus", "--sync", self.window)

    def running(self):
        return self.proc.poll() is None

    def stop(self):
        if self.running():
            self.proc.terminate()  # SDL turns it into a quit
            try:
                self.proc.wait(10)
            except subprocess.TimeoutExpired:
                self.proc.kill()
                self.proc.wait()
        self.log_file.close()

    # -- geometry: design points -> window pixels (show-all letterboxing)
    def geometry(self):
        values = {}
        for line in self.display.xdo("getwindowgeometry", "--shell", self.window).split():
            key, _, value = line.partition("=")
            values[key] = int(value) if value.lstrip("-").isdigit() else value
        return values["WIDTH"], values["HEIGHT"]

    def to_window(self, x, y):
        w, h = self.geometry()
        scale = min(w / DESIGN_W, h / DESIGN_H)
        return (round((w - DESIGN_W * scale) / 2 + x * scale), round((h - DESIGN_H * scale) / 2 + (DESIGN_H - y) * scale))

    # -- input
    def move(self, x, y):
        px, py = self.to_window(x, y)
        self.display.xdo("mousemove", "--window", self.window, px, py)

    def tap(self, x, y, wait=0.4):
        self.move(x, y)
        self.display.xdo("mousedown", 1)
        time.sleep(0.05)
        self.display.xdo("mouseup", 1)
        time.sleep(wait)

    def tap_node(self, node, wait=0.4):
        if node is None:
            raise StepFailed("nothing to tap")
        self.tap(*centre(node), wait=wait)

    def drag(self, points, seconds, wait=0.3):
        """Press at the first point, move through the others (in small steps), release at the last."""
        self.move(*points[0])
        self.display.xdo("mousedown", 1)
        steps = []
        for (x0, y0), (x1, y1) in zip(points, points[1:]):
            for i in range(1, 6):
                steps.append((x0 + (x1 - x0) * i / 5, y0 + (y1 - y0) * i / 5))
        for x, y in steps:
            time.sleep(seconds / max(len(steps), 1))
            self.move(x, y)
        self.display.xdo("mouseup", 1)
        time.sleep(wait)

    def key(self, name, wait=0.4):
        self.display.xdo("key", "--clearmodifiers", name)
        time.sleep(wait)

    def type(self, text, wait=0.3):
        self.display.xdo("type", "--delay", 60, text)
        time.sleep(wait)

    # -- what the game shows
    def dump(self):
        try:
            os.remove(self.dump_path)
        except FileNotFoundError:
            pass
        os.kill(self.proc.pid, signal.SIGUSR1)
        deadline = time.time() + 5
        while time.time() < deadline:
            if os.path.exists(self.dump_path):
                with open(self.dump_path, encoding="utf-8") as f:
                    return json.load(f)
            if not self.running():
                raise StepFailed("the game ended")
            time.sleep(0.05)
        raise StepFailed("no dump within 5 s")

    def wait_for(self, what, predicate, timeout):
        deadline = time.time() + timeout
        while True:
            tree = self.dump()
            got = predicate(tree)
            if got:
                return tree
            if time.time() > deadline:
                raise StepFailed("%s: not within %g s" % (what, timeout))
            time.sleep(0.25)

    def screenshot(self, name):
        r = subprocess.run(["xwd", "-silent", "-id", self.window], env=self.display.env, capture_output=True,
                           timeout=20)
        if r.returncode == 0 and r.stdout:
            with open(os.path.join(self.out_dir, name + ".png"), "wb") as f:
                f.write(xwd_to_png(r.stdout))

    def settle_guide(self, appear):
        """Waits up to appear seconds for the guide's next page and reads on
        until no page has come for a second."""
        deadline = time.time() + appear
        while time.time() < deadline and not guide_page(self.dump()):
            time.sleep(0.25)
        for _ in range(4):
            self.read_guide()
            time.sleep(1)
            if not guide_page(self.dump()):
                return

    def read_guide(self, most=4):
        """Reads on while a page of the guide is up (its next arrow, bottom
        right): over the yard, or inside a screen such as the camera."""
        for _ in range(most):
            if not guide_page(self.dump()):
                return
            self.tap(285, 250, wait=0.5)


# ---------------------------------------------------------------- the steps

class Playtest:
    def __init__(self, args):
        self.args = args
        self.out = os.path.abspath(args.out)
        shutil.rmtree(self.out, ignore_errors=True)
        os.makedirs(self.out)
        self.data = os.path.join(self.out, "data")
        self.results = []
        self.display = None
        self.game = None
        self.shots = 0

    def shot(self, name):
        self.shots += 1
        self.game.screenshot("%02d-%s" % (self.shots, name))

    def step(self, name, body, needs=None):
        """Runs one step; a failed step is recorded and the run goes on."""
        if needs and not all(ok for n, ok, _ in self.results if n in needs):
            self.results.append((name, False, "not tried: %s failed" % ", ".join(needs)))
            log("playtest: %-34s SKIPPED (needs %s)" % (name, ", ".join(needs)))
            return False
        started = time.time()
        try:
            self.tidy()
            detail = body() or ""
            self.results.append((name, True, detail))
            log("playtest: %-34s ok   %5.1f s %s" % (name, time.time() - started, detail))
            return True
        except (StepFailed, subprocess.TimeoutExpired, OSError, KeyError, ValueError) as e:
            self.results.append((name, False, str(e)))
            log("playtest: %-34s FAIL %5.1f s %s" % (name, time.time() - started, e))
            # What the window showed then, and the scene it had.
            if self.game and self.game.running():
                label = "failed-" + name.split(" ")[0].strip(",")
                self.shot(label)
                try:
                    with open(os.path.join(self.out, "%02d-%s.json" % (self.shots, label)), "w") as f:
                        json.dump(self.game.dump(), f)
                except (StepFailed, OSError):
                    pass
            return False

    def tidy(self):
        """A quit question that an earlier Esc left (under a screen or a guide
        page) is answered no, so the next step starts on the yard."""
        if not self.game or not self.game.running():
            return
        for _ in range(3):
            self.game.read_guide()  # a page the last step brought
            tree = self.game.dump()
            error = by_tag(tree, 40000)
            if error is not None:  # a refusal from an earlier step: its OK
                menu = by_tag(tree, 650, error)
                if menu and menu.get("children"):
                    self.game.tap_node(menu["children"][0], wait=0.6)
                continue
            if quit_question(tree) is None:
                return
            if by_tag(tree, 15000) is not None:
                self.game.read_guide()
            self.game.tap_node(quit_answer(self.game.dump(), yes=False))

    def expect(self, condition, text):
        if not condition:
            raise StepFailed(text)

    # -- back-key check: Esc on an open screen closes it (as its close button would)
    def escape_closes(self, tag, name, fallback):
        self.game.read_guide()  # a page that came meanwhile (it keeps the key)
        self.game.key("Escape", wait=0.6)
        self.shot("esc-on-the-" + name.replace(" ", "-"))
        tree = self.game.dump()
        still = by_tag(tree, tag) is not None
        asked = quit_question(tree) is not None
        if still or asked:
            # Close it with its close button and answer the quit question
            # no, the one drawn on top first, so the run goes on.
            for _ in range(3):
                t = self.game.dump()
                screen, question = by_tag(t, tag), quit_question(t)
                if screen is None and question is None:
                    break
                if question is not None and (screen is None or drawn_over(t, question, screen)):
                    self.game.tap_node(quit_answer(t, yes=False))
                else:
                    fallback()
            raise StepFailed("Esc on the %s: %s" % (name, "it stayed open" if still else "") +
                             (" and the quit question came" if asked else ""))

    def escape_closes_only(self, find_popup, screen_tag, name):
        """Esc on a popup inside a screen: the popup closes, the screen under it stays."""
        self.game.read_guide()
        self.game.key("Escape", wait=0.6)
        self.shot("esc-on-the-" + name.replace(" ", "-"))
        tree = self.game.dump()
        self.expect(find_popup(tree) is None, "Esc on the %s: it stayed open" % name)
        self.expect(by_tag(tree, screen_tag) is not None, "Esc on the %s closed the screen under it" % name)
        self.expect(quit_question(tree) is None, "Esc on the %s asked whether to quit" % name)

    def leave(self, screen_tag):
        """Closes what a failed step left open with its close buttons."""
        for _ in range(4):
            if by_tag(self.game.dump(), screen_tag) is None:
                return
            self.close_by_button(screen_tag)()

    def close_by_button(self, screen_tag):
        """Closes a screen with its close button (the picture "closebutton.png", or its back button)."""
        def close():
            # A lesson page that came meanwhile (a cat played, say) lies over
            # the screen and takes the tap.
            self.game.read_guide()
            tree = self.game.dump()
            screen = by_tag(tree, screen_tag)
            if screen is None:
                return
            button = (next((n for n in walk(screen) if n.get("picture") == "closebutton.png"), None) or
                      by_tag(tree, 1066, screen) or by_tag(tree, 1065, screen))
            if button is None:
                raise StepFailed("no close button on screen %d" % screen_tag)
            self.game.tap_node(button, wait=0.8)
        return close

    # -- steps
    def registration(self):
        g = self.game
        tree = g.wait_for("the terms", lambda t: by_tag(t, 61) is not None, 20)
        self.shot("terms")
        # The terms' link: no browser here, so the page comes inside the game.
        g.tap_node(by_tag(tree, 2000, by_tag(tree, 994)), wait=0.3)
        tree = g.wait_for("the terms page", lambda t: by_class(t, "NoticeLayer") is not None and
                          has_text(by_class(t, "NoticeLayer"), "使用条款"), 10)
        self.shot("terms-page-in-game")
        notice = by_class(tree, "NoticeLayer")
        pages = by_tag(tree, 3, notice)
        if pages is not None:
            g.tap_node(by_tag(tree, 6, notice))
            self.expect(by_tag(g.dump(), 3, by_class(g.dump(), "NoticeLayer"))["text"].startswith("2/"),
                        "the page arrow did not turn the page")
        g.tap_node(notice_ok(g.dump()), wait=0.5)
        self.expect(by_class(g.dump(), "NoticeLayer") is None, "the page's OK did not close it")
        g.tap(205, 195, wait=0.8)  # agree
        g.wait_for("the guide", lambda t: by_tag(t, 15000) is not None or by_class(t, "TutorialLayer") is not None
                   or by_tag(t, 61) is None, 5)
        self.shot("guide")
        for _ in range(3):
            g.tap(284, 249, wait=0.5)
        g.tap(160, 312, wait=0.4)  # the name box
        g.type("Mimi")  # its M goes into the box: a text box has the focus
        tree = g.dump()
        box = by_class(tree, "EditBox")
        self.expect(box is not None and box.get("text") == "Mimi",
                    "the typed name: %r" % (box.get("text") if box else None))
        self.shot("registration")
        g.tap(160, 268, wait=0.5)  # register
        g.wait_for("the yard", lambda t: by_class(t, "GameLayer") is not None, 25)
        time.sleep(1)
        self.shot("yard-guide")
        kv, _ = saved(self.data)
        self.expect(kv.get("ownerNo", 0) > 0, "no owner number stored")
        self.expect(kv.get("silverCoin") == 2000, "silver %r" % kv.get("silverCoin"))
        self.expect(kv.get("owner") == "Mimi", "owner %r" % kv.get("owner"))
        return "owner %d" % kv["ownerNo"]

    def catnip(self):
        g = self.game
        g.read_guide(1)
        g.tap(52, 541, wait=0.8)  # the catnip object
        self.shot("catnip-shop")
        g.tap(100, 219, wait=0.6)
        g.tap(119, 199, wait=0.6)
        g.tap(160, 274, wait=0.6)
        kv, db = saved(self.data)
        self.expect(kv.get("silverCoin") == 1900, "silver %r after the catnip" % kv.get("silverCoin"))
        self.expect(len(db["matatabi_data"]) >= 3 and db["matatabi_data"][2]["isUse"] == 1, "the catnip is not set out")
        return "1900 silver"

    def guide_esc(self):
        g = self.game
        g.wait_for("a page of the guide", lambda t: by_tag(t, 15000) is not None, 10)
        g.key("Escape", wait=0.6)
        self.shot("esc-on-a-guide-page")
        tree = g.dump()
        self.expect(by_tag(tree, 15000) is not None, "Esc closed the guide's page")
        self.expect(quit_question(tree) is None, "Esc on the guide's page asked whether to quit")
        return "the page stays"

    def first_cat(self):
        g = self.game
        g.wait_for("the silhouette at the door", lambda t: by_tag(t, 110, by_tag(t, 10000)) is not None, 10)
        time.sleep(0.5)
        self.shot("silhouette")
        g.read_guide(1)
        g.drag([(170, 470), (150, 470), (135, 470)], 0.4)  # the door slid open with the mouse
        g.wait_for("the arrival card", lambda t: by_tag(t, 111) is not None, 8)
        time.sleep(0.5)
        self.shot("arrival-card")
        g.tap(171, 245, wait=1)
        g.read_guide(1)
        _, db = saved(self.data)
        self.expect(len(db["cat_data"]) == 1 and db["cat_data"][0]["isAlive"] == 1, "no cat recorded")
        self.expect(by_tag(g.dump(), 1, by_tag(g.dump(), 10000)) is not None, "no cat in slot 1")
        self.shot("first-cat")
        return "kind %d" % db["cat_data"][0]["type"]

    def cat(self):
        tree = self.game.dump()
        cat = by_tag(tree, 1, by_tag(tree, 10000))
        if cat is None:
            raise StepFailed("the cat is not in the yard")
        return tree, cat

    def status_popup(self):
        g = self.game
        _, cat = self.cat()
        g.tap_node(cat, wait=0.6)
        tree = g.dump()
        if by_tag(tree, 995) is None:  # it moved: once more where it is now
            _, cat = self.cat()
            g.tap_node(cat, wait=0.6)
        g.wait_for("the status popup", lambda t: by_tag(t, 995) is not None, 3)
        self.shot("status-popup")
        self.escape_closes(995, "status popup", lambda: g.tap(250, 450, wait=0.5))
        return "closed by Esc"

    def food(self):
        g = self.game
        if by_tag(g.dump(), 995) is not None:
            g.tap(250, 450, wait=0.5)
        g.read_guide(3)
        g.tap(32, 96, wait=1)
        g.wait_for("the food shop", lambda t: by_tag(t, 997) is not None, 3)
        self.shot("food-shop")
        g.tap(100, 349, wait=0.6)
        self.shot("food-confirm")
        g.tap(119, 199, wait=0.6)
        g.tap(160, 274, wait=2)
        kv, db = saved(self.data)
        self.expect(kv.get("silverCoin") == 1890, "silver %r after the dry food" % kv.get("silverCoin"))
        self.expect(len(db["food_data"]) == 1, "no bowl stored")
        self.shot("bowl")
        return "a bowl of dry food"

    def meal(self):
        g = self.game
        for attempt in range(3):
            tree, cat = self.cat()
            bowl = next((n for n in walk(by_tag(tree, 10000)) if 10300 <= n.get("tag", 0) < 10400), None)
            if bowl is None:
                break
            bx, by = centre(bowl)
            cx, cy = centre(cat)
            # Lifted by an upward drag, carried over the bowl, put down.
            g.drag([(cx, cy), (cx, cy + 10), (bx, by + 15)], 0.8, wait=0.5)
            self.shot("cat-carried")
            deadline = time.time() + 12
            while time.time() < deadline:
                _, db = saved(self.data)
                if db["cat_data"] and db["cat_data"][0]["lastEat"]:
                    self.shot("after-meal")
                    return "satisfaction %d" % db["cat_data"][0]["satisfaction"]
                time.sleep(0.5)
        raise StepFailed("the cat never ate")

    def item_shop_gift(self):
        g = self.game
        g.settle_guide(6)  # the lesson of the first meal comes when it is over
        g.tap(96, 96, wait=1)
        self.shot("shop-choice")
        g.tap(160, 350, wait=1.2)
        self.shot("item-shop-gift")
        g.settle_guide(2)
        _, db = saved(self.data)
        self.expect(len(db["item_data"]) == 1, "no gift stored")
        return "a ball"

    def stroke(self):
        g = self.game
        # A cat busy with the ball the gift brought cannot be stroked: the
        # rub is tried again until it has done playing.
        for attempt in range(4):
            g.read_guide(2)
            _, cat = self.cat()
            x, y = centre(cat)
            # A held rub: pressed on the cat, back and forth across its back
            # for about 1.5 s, released. The stroke's start puts the cat 25
            # points ahead of the pointer, so the rub runs over that side.
            g.drag([(x, y)] + [(x + (50 if i % 2 == 0 else 5), y) for i in range(14)] + [(x, y)], 1.5, wait=1)
            self.shot("stroke")
            g.read_guide(2)
            _, db = saved(self.data)
            if db["cat_data"][0]["strokeDate"]:
                return "stroked" + (" (rub %d)" % (attempt + 1) if attempt else "")
            time.sleep(4)
        raise StepFailed("a held rub back and forth completed no stroke")

    def open_screen(self, button, tag, name, guide=0):
        g = self.game
        for attempt in range(2):
            if by_tag(g.dump(), tag) is None:
                g.tap(*button, wait=1)
            g.read_guide(guide)
            try:
                g.wait_for("the " + name, lambda t: by_tag(t, tag) is not None, 2)
                break
            except StepFailed:
                if attempt == 1:
                    raise
                self.tidy()  # a page or a refusal came in between
        self.shot(name.replace(" ", "-"))

    def shops_and_esc(self):
        g = self.game
        g.tap(96, 96, wait=1)
        tree = g.wait_for("the shop choice", lambda t: by_tag(t, 994) is not None or by_tag(t, 2050) is not None, 3)
        self.shot("shop-choice-again")
        self.escape_closes(994, "shop choice", lambda: g.tap_node(by_tag(g.dump(), 2060, by_tag(g.dump(), 994))))
        self.open_screen((96, 96), 994, "shop choice")
        g.tap(160, 350, wait=1.2)
        self.open_screen((96, 96), 998, "item shop")
        self.escape_closes(998, "item shop", self.close_by_button(998))
        return "closed by Esc"

    def catalogue(self):
        self.open_screen((160, 96), 999, "catalogue", guide=1)
        self.escape_closes(999, "catalogue", self.close_by_button(999))
        return "closed by Esc"

    def camera(self):
        self.open_screen((224, 96), 30000, "camera", guide=2)
        self.escape_closes(30000, "camera", self.close_by_button(30000))
        return "closed by Esc"

    def mute_on_the_yard(self):
        g = self.game
        before = saved(self.data)[0].get("isSound")
        g.key("m")
        after = saved(self.data)[0].get("isSound")
        self.expect(before is True and after is False, "M did not mute (isSound %r -> %r)" % (before, after))
        g.key("m")
        self.expect(saved(self.data)[0].get("isSound") is True, "M did not unmute")
        return "isSound off and on again"

    def options_and_mute(self):
        g = self.game
        self.open_screen((288, 96), 993, "options")
        tree = g.dump()
        g.tap_node(by_tag(tree, 2063, by_tag(tree, 993)), wait=0.8)  # the settings screen
        tree = g.wait_for("the settings", lambda t: by_class(t, "SettingsLayer") is not None, 3)
        g.key("m")
        settings = by_class(g.dump(), "SettingsLayer")
        switch = next((n for n in settings.get("children", []) if n.get("tag") == 200), None) if settings else None
        self.expect(switch is not None and switch.get("picture") == "sound02.png", "the sound switch did not follow M")
        self.shot("settings-muted")
        g.key("m")
        self.expect(saved(self.data)[0].get("isSound") is True, "M did not unmute on the settings screen")
        return "the switch follows M"

    def options_esc(self):
        g = self.game
        self.escape_closes(900, "settings screen", self.close_by_button(900))
        self.expect(by_tag(g.dump(), 993) is not None, "Esc on the settings closed the options too")
        self.escape_closes(993, "options", self.close_by_button(993))
        return "closed by Esc"

    def support_page(self):
        g = self.game
        self.close_by_button(900)()  # a settings screen an earlier step left
        self.open_screen((288, 96), 993, "options for the support page")
        tree = g.dump()
        g.tap_node(by_tag(tree, 2065, by_tag(tree, 993)), wait=0.5)
        tree = g.wait_for("the support page", lambda t: by_class(t, "NoticeLayer") is not None and
                          has_text(by_class(t, "NoticeLayer"), "支持"), 10)
        self.shot("support-page-in-game")
        return "the page's text in the game"

    def notice_esc(self):
        g = self.game
        self.expect(by_class(g.dump(), "NoticeLayer") is not None, "no page open")
        try:
            self.escape_closes(NOTICE_TAG, "page", lambda: g.tap_node(notice_ok(g.dump()), wait=0.5))
        finally:
            if by_class(g.dump(), "NoticeLayer") is not None:
                g.tap_node(notice_ok(g.dump()), wait=0.5)
            self.close_by_button(993)()
        return "closed by Esc"

    def quit_question_esc(self):
        g = self.game
        self.expect(by_tag(g.dump(), 993) is None and by_tag(g.dump(), 999) is None, "a screen is still open")
        g.key("Escape", wait=0.6)
        tree = g.dump()
        question = quit_question(tree)
        self.expect(question is not None, "Esc on the yard did not ask whether to quit")
        self.shot("quit-question")
        g.key("Escape", wait=0.6)
        if quit_question(g.dump()) is not None:
            g.tap_node(quit_answer(g.dump(), yes=False))
            raise StepFailed("Esc on the quit question did not answer no")
        return "asked, and Esc answered no"

    def options_inner_esc(self):
        g = self.game
        try:
            self.open_screen((288, 96), 993, "options for its inner screens")
            options = lambda t: by_tag(t, 993)
            g.tap_node(by_tag(g.dump(), 2060, options(g.dump())), wait=0.8)  # help
            tree = g.wait_for("the help", lambda t: by_tag(t, 4030, by_tag(t, 900)) is not None, 3)
            topics = by_tag(tree, 4030, by_tag(tree, 900))
            g.tap_node(topics["children"][0], wait=0.6)
            g.wait_for("a help topic", lambda t: by_tag(t, 2100, by_tag(t, 900)) is not None, 3)
            self.shot("help-topic")
            self.escape_closes_only(lambda t: by_tag(t, 2100, by_tag(t, 900)), 900, "help topic")
            self.escape_closes_only(lambda t: by_tag(t, 900, options(t)), 993, "help")
            g.tap_node(by_tag(g.dump(), 2061, options(g.dump())), wait=0.8)  # the rankings
            g.wait_for("the rankings choice", lambda t: by_tag(t, 988, options(t)) is not None, 3)
            self.shot("rankings-choice-from-options")
            tree = g.dump()
            g.tap_node(by_tag(tree, 2065, by_tag(tree, 988, options(tree))), wait=0.8)  # owners by cats
            g.wait_for("the cat-count ranking", lambda t: by_tag(t, 200, by_tag(t, 10988)) is not None, 10)
            self.shot("cat-count-ranking")
            self.escape_closes_only(lambda t: by_tag(t, 10988, options(t)), 988, "cat-count ranking")
            self.escape_closes_only(lambda t: by_tag(t, 988, options(t)), 993, "rankings choice")
            g.key("Escape", wait=0.6)
            self.expect(by_tag(g.dump(), 993) is None, "Esc on the options left them open")
        finally:
            self.leave(993)
        return "topic, help, ranking, choice, options: one each"

    def shop_question_esc(self, choice, tag, name, question, guide=0):
        """A screen of the shop choice; its first tile's question closed by Esc, then the screen."""
        g = self.game
        try:
            g.tap(96, 96, wait=1)
            # The choice's three buttons share their menu's tag with its close button's.
            choices = lambda t: next((m for m in (yard_child(t, 994) or {}).get("children", [])
                                      if m.get("tag") == 2050 and len(m.get("children", [])) == 3), None)
            tree = g.wait_for("the shop choice", choices, 3)
            g.tap_node(child_tag(choices(tree), choice), wait=1)
            g.read_guide(guide)
            g.wait_for("the " + name, lambda t: yard_child(t, tag) is not None, 3)
            self.shot(name.replace(" ", "-"))
            tree = g.dump()
            g.tap_node(by_tag(tree, 501, child_tag(yard_child(tree, tag), 601)), wait=0.8)
            tree = g.wait_for("the question", lambda t: child_tag(yard_child(t, tag), question) is not None, 3)
            self.shot(name.replace(" ", "-") + "-question")
            self.escape_closes_only(lambda t: child_tag(yard_child(t, tag), question), tag, name + " question")
            g.key("Escape", wait=0.6)
            self.expect(yard_child(g.dump(), tag) is None, "Esc on the %s left it open" % name)
        finally:
            self.leave(tag)
        return "the question, then the screen"

    def facility_question_esc(self):
        return self.shop_question_esc(2061, 992, "facility shop", 450)

    def job_request_esc(self):
        return self.shop_question_esc(2062, 991, "jobs", 1000, guide=2)

    def exchange_question_esc(self):
        g = self.game
        try:
            tree = g.dump()
            g.tap_node(by_tag(tree, 62, yard_child(tree, 54)), wait=1)
            tree = g.wait_for("the coin exchange", lambda t: yard_child(t, 987) is not None, 3)
            g.read_guide(2)
            self.shot("coin-exchange")
            tree = g.dump()
            g.tap_node(by_tag(tree, 64, child_tag(yard_child(tree, 987), 50)), wait=0.8)
            g.wait_for("the question", lambda t: child_tag(yard_child(t, 987), 1000) is not None, 3)
            self.shot("coin-exchange-question")
            self.escape_closes_only(lambda t: child_tag(yard_child(t, 987), 1000), 987, "exchange question")
            g.key("Escape", wait=0.6)
            self.expect(yard_child(g.dump(), 987) is None, "Esc on the coin exchange left it open")
        finally:
            self.leave(987)
        kv = saved(self.data)[0]
        self.expect(kv.get("goldCoin", 0) == 0, "the exchange's no exchanged something")
        return "the question, then the screen"

    def resize(self):
        g = self.game
        g.display.xdo("windowsize", "--sync", g.window, 900, 700)
        time.sleep(0.8)
        self.expect(g.geometry() == (900, 700), "the window is %dx%d" % g.geometry())
        self.shot("resized-letterboxed")
        # The mouse still lands on the buttons through the new bars: the
        # guide's next arrow when a page is up, else the options button.
        if by_tag(g.dump(), 15000) is not None:
            g.tap(285, 250, wait=0.6)
            self.expect(by_tag(g.dump(), 15000) is None, "the guide's arrow missed after the resize")
            return "900x700, the guide's arrow hit"
        g.tap(288, 96, wait=1)
        tree = g.dump()
        refusal = by_tag(tree, 40000)
        if refusal is not None and by_tag(tree, 993) is None:
            # A slow machine: the guide's next page has not come yet, and the
            # guide refuses the menu. The refusal says the button was hit.
            self.shot("resized-options-refused")
            self.tidy()
            return "900x700, the options button hit (the guide refused it)"
        self.expect(by_tag(tree, 993) is not None, "the options button missed after the resize")
        self.shot("resized-options")
        self.close_by_button(993)()
        self.expect(by_tag(g.dump(), 993) is None, "the options did not close")
        return "900x700, the options button hit"

    def fullscreen(self):
        g = self.game
        if not g.display.wm:
            return "left out (no window manager)"
        g.key("F11", wait=1)
        self.expect(g.geometry() == g.display.size, "F11: the window is %dx%d" % g.geometry())
        self.shot("fullscreen")
        g.key("F11", wait=1)
        self.expect(g.geometry() == (900, 700), "F11 again: the window is %dx%d" % g.geometry())
        return "in and out"

    def quit_and_restart(self):
        g = self.game
        kv_before = saved(self.data)[0]
        if self.args.short:
            # The window closed as a desktop closes it.
            if g.display.wm:
                g.key("alt+F4", wait=0.2)
            else:
                g.proc.terminate()
        else:
            g.key("Escape", wait=0.6)
            question = quit_question(g.dump())
            self.expect(question is not None, "no quit question")
            g.tap_node(quit_answer(g.dump(), yes=True), wait=0.2)
        try:
            rc = g.proc.wait(15)
        except subprocess.TimeoutExpired:
            raise StepFailed("the game did not end after yes")
        g.stop()
        self.expect(rc == 0, "exit status %d" % rc)
        with open(os.path.join(self.data, "window.txt"), encoding="utf-8") as f:
            remembered = f.read()
        self.expect(remembered.startswith("size 900 700\n"), "window.txt: %r" % remembered)
        self.game = Game(self.display, self.args.game, self.data, self.out, "restart")
        time.sleep(0.5)
        self.expect(self.game.geometry() == (900, 700), "reopened at %dx%d" % self.game.geometry())
        self.game.wait_for("the yard again", lambda t: by_class(t, "GameLayer") is not None, 20)
        time.sleep(1)
        self.shot("restarted")
        kv = saved(self.data)[0]
        self.expect(kv.get("ownerNo") == kv_before.get("ownerNo"), "another owner after the restart")
        self.expect(kv.get("silverCoin") == kv_before.get("silverCoin"), "the balance changed")
        return "900x700 again, owner %d" % kv["ownerNo"]

    def run(self):
        try:
            self.display = Display()
        except Skip as e:
            log("playtest: skipped: %s" % e)
            return SKIP
        try:
            os.makedirs(self.data)
            self.game = Game(self.display, self.args.game, self.data, self.out, "first")
            s = self.step
            s("registration (terms, guide, name)", self.registration)
            s("catnip bought", self.catnip, ["registration (terms, guide, name)"])
            if not self.args.short:
                s("guide page, Esc does nothing", self.guide_esc, ["catnip bought"])
                s("first cat (door swiped open)", self.first_cat, ["catnip bought"])
                s("status popup, Esc closes it", self.status_popup, ["first cat (door swiped open)"])
                s("food bought", self.food, ["first cat (door swiped open)"])
                s("meal (cat carried to the bowl)", self.meal, ["food bought"])
                s("item shop's gift", self.item_shop_gift, ["meal (cat carried to the bowl)"])
                s("stroke (a held rub)", self.stroke, ["first cat (door swiped open)"])
                s("shops, Esc closes them", self.shops_and_esc)
                s("catalogue, Esc closes it", self.catalogue)
                s("camera, Esc closes it", self.camera)
            s("M mutes and unmutes on the yard", self.mute_on_the_yard, ["registration (terms, guide, name)"])
            if not self.args.short:
                s("options, M and the sound switch", self.options_and_mute)
                s("settings and options, Esc", self.options_esc, ["options, M and the sound switch"])
                s("support page without a browser", self.support_page)
                s("page, Esc closes it", self.notice_esc, ["support page without a browser"])
                s("Esc on the yard, on the question", self.quit_question_esc)
                s("options' inner screens, Esc each", self.options_inner_esc)
                s("facility question, Esc, shop", self.facility_question_esc)
                s("job request, Esc, jobs", self.job_request_esc)
                s("exchange question, Esc, exchange", self.exchange_question_esc)
            s("window resized (letterboxed)", self.resize)
            s("F11 full screen and back", self.fullscreen, ["window resized (letterboxed)"])
            s("quit, restart remembers the size", self.quit_and_restart, ["window resized (letterboxed)"])
        except (StepFailed, subprocess.TimeoutExpired) as e:
            self.results.append(("start", False, str(e)))
            log("playtest: FAIL %s" % e)
        finally:
            if self.game:
                self.game.stop()
            self.display.close()
        failed = [r for r in self.results if not r[1]]
        log("playtest: %d steps, %d passed, %d failed; screenshots and logs in %s" %
            (len(self.results), len(self.results) - len(failed), len(failed), self.out))
        for name, _, detail in failed:
            log("playtest:   failed: %s: %s" % (name, detail))
        return 1 if failed else 0


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    root = os.path.dirname(os.path.dirname(here))
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--short", action="store_true", help="the part the test suite runs")
    parser.add_argument("--game", default=os.path.join(root, "build", "game", "quillbrook"))
    parser.add_argument("--out", default=os.path.join(root, "build", "window-playtest"))
    args = parser.parse_args()
    if not os.access(args.game, os.X_OK):
        log("playtest: no game executable at %s" % args.game)
        return 2
    return Playtest(args).run()


if __name__ == "__main__":
    sys.exit(main())
