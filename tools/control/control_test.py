"""The control channel on the real game: quillbrook --control SOCKET, driven
over the socket by the client module (qbcontrol).

  control_test.py --game build/game/quillbrook [unittest options]
"""
import argparse
import json
import os
import shutil
import socket
import stat
import subprocess
import sys
import tempfile
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import qbcontrol  # noqa: E402

GAME = None
CLOCK = "2027-03-10 09:00:00"


def raw_connection(path):
    s = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
    s.settimeout(60)
    s.connect(path)
    return s, s.makefile("rb")


class Headless(unittest.TestCase):
    """One headless game per test, on a fresh data directory."""

    def setUp(self):
        self.dir = tempfile.mkdtemp(prefix="qb-control-test-")
        self.game = qbcontrol.Game.start(GAME, os.path.join(self.dir, "data"), clock=CLOCK, time_scale=60, seed=3,
                                         log=os.path.join(self.dir, "game.log"))

    def tearDown(self):
        self.game.close()
        shutil.rmtree(self.dir, ignore_errors=True)

    def test_every_line_gets_one_answer_in_order(self):
        # Sent all at once: the answers come back one line each, in order,
        # blank and comment lines included, errors naming the line.
        s, reader = raw_connection(self.game.socket_path)
        lines = ["wait 1", "", "# a comment", "jump 3", "tap 10", "wait 0.5", "clock +3600", "dump"]
        s.sendall(("\n".join(lines) + "\n").encode())
        answers = [json.loads(reader.readline()) for _ in lines]
        self.assertEqual([a["ok"] for a in answers], [True, True, True, False, False, True, True, True])
        self.assertEqual(answers[3]["error"], "line 4: unknown command 'jump'")
        self.assertEqual(answers[4]["error"], "line 5: 'tap' needs X Y in design points")
        self.assertEqual(answers[0]["frame"], 60)  # wait 1: sixty frames of 1/60 s
        self.assertEqual(answers[5]["frame"], 90)
        # The clock: at time-scale 60 the half second of frames is 30 s of game time; then the jump.
        self.assertAlmostEqual(answers[5]["clock"] - answers[0]["clock"], 30, places=3)
        self.assertAlmostEqual(answers[6]["clock"] - answers[5]["clock"], 3600, places=3)
        self.assertEqual(answers[6]["frame"], 90)  # a clock jump runs no frame
        self.assertEqual(answers[7]["scene"]["class"], "Scene")
        s.close()

    def test_the_game_stands_still_between_commands(self):
        # Nothing runs while no command comes: no frame, no game time.
        first = self.game.run("wait 0.5")
        time.sleep(0.5)
        again = self.game.run("wait 0")
        self.assertEqual((again["frame"], again["clock"]), (first["frame"], first["clock"]))

    def test_the_first_playthrough_over_the_socket(self):
        # The terms agreed and an owner registered, step by step, reading the
        # scene as it goes: the channel drives the game as a script would.
        g = self.game
        g.run("wait 1")
        agree = qbcontrol.by_tag(g.dump(), 61)
        self.assertIsNotNone(agree, "the terms' agree button")
        for line in ["tap 205 195", "wait 0.5", "tap 284 249", "wait 0.3", "tap 284 249", "wait 0.3", "tap 284 249",
                     "wait 0.3", "tap 160 312", "type Kiki", "tap 160 268", "wait 8"]:
            g.run(line)
        tree = g.dump()
        yard = qbcontrol.by_class(tree, "GameLayer")
        self.assertIsNotNone(yard, "the yard after registration")
        self.assertEqual(qbcontrol.child_tag(yard, 150)["text"], "2000")
        written = os.path.join(self.dir, "yard.json")
        g.run("dump " + written)
        with open(written, encoding="utf-8") as f:
            self.assertEqual(json.load(f)["class"], "Scene")

    def test_failures_are_answered_and_the_game_goes_on(self):
        g = self.game
        missing = os.path.join(self.dir, "no-such-folder", "x.json")
        answer = g.ask("dump " + missing)
        self.assertFalse(answer["ok"])
        self.assertIn("could not write " + missing, answer["error"])
        # A line longer than the channel takes: answered, that client
        # dropped, the game still serving the others.
        s, reader = raw_connection(g.socket_path)
        s.sendall(b"wait " + b"1" * 70000 + b"\n")
        answer = json.loads(reader.readline())
        self.assertFalse(answer["ok"])
        self.assertIn("longer than", answer["error"])
        try:
            self.assertEqual(reader.readline(), b"")  # closed
        except ConnectionResetError:
            pass  # closed with the rest of the line unread
        s.close()
        # A client gone in the middle of its commands changes nothing for the rest.
        s, _ = raw_connection(g.socket_path)
        s.sendall(b"wait 1\nwait 1\n")
        s.close()
        self.assertTrue(g.run("wait 0")["ok"])

    def test_two_clients_each_get_their_answers(self):
        other = qbcontrol.Connection(self.game.socket_path)
        a = self.game.run("wait 1")
        b = other.run("wait 1")
        self.assertEqual(b["frame"] - a["frame"], 60)
        self.assertIn("scene", other.run("dump"))
        other.close()

    def test_quit_answers_then_ends_the_game_and_its_socket(self):
        path = self.game.socket_path
        self.assertTrue(stat.S_IMODE(os.stat(path).st_mode) == 0o600, "only the owner may drive the game")
        self.assertTrue(self.game.ask("quit")["ok"])
        self.assertEqual(self.game.proc.wait(30), 0)
        self.assertFalse(os.path.exists(path))

    @unittest.skipUnless(os.geteuid() == 0 and os.path.exists("/usr/bin/python3"), "needs root to act as another user")
    def test_another_users_program_is_refused(self):
        # Even when the socket file lets it connect, a peer of another user
        # is hung up on without an answer (the hang-up can come before its
        # line is sent: a broken pipe then).
        os.chmod(os.path.dirname(self.game.socket_path), 0o755)
        os.chmod(self.game.socket_path, 0o666)
        probe = ("import socket,sys\ns=socket.socket(socket.AF_UNIX); s.settimeout(20); s.connect(sys.argv[1])\n"
                 "try:\n    s.sendall(b'quit\\n')\n    print('answered' if s.recv(100) else 'refused')\n"
                 "except (ConnectionResetError, BrokenPipeError): print('refused')")
        r = subprocess.run(["/usr/bin/python3", "-c", probe, self.game.socket_path], capture_output=True, text=True,
                           timeout=60, user=65534, cwd="/")
        self.assertEqual(r.stdout.strip(), "refused", r.stderr)
        self.assertTrue(self.game.run("wait 0")["ok"], "the game still runs")


class Start(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.mkdtemp(prefix="qb-control-start-")

    def tearDown(self):
        shutil.rmtree(self.dir, ignore_errors=True)

    def run_game(self, path):
        return subprocess.run([GAME, "--headless", "--data-dir", os.path.join(self.dir, "data") + "/", "--control",
                               path], capture_output=True, text=True, timeout=60)

    def test_a_path_that_is_not_a_stale_socket_is_refused(self):
        plain = os.path.join(self.dir, "a-file")
        with open(plain, "w") as f:
            f.write("keep me")
        r = self.run_game(plain)
        self.assertEqual(r.returncode, 2)
        self.assertIn("exists and is not a socket", r.stderr)
        with open(plain) as f:
            self.assertEqual(f.read(), "keep me")
        self.assertIn("bytes", self.run_game(os.path.join(self.dir, "x" * 120)).stderr)

    def test_a_stale_socket_is_replaced_and_a_live_one_refused(self):
        stale = os.path.join(self.dir, "s")
        leftover = socket.socket(socket.AF_UNIX)
        leftover.bind(stale)  # bound, never listening: a game that did not end cleanly
        leftover.close()
        with qbcontrol.Game.start(GAME, os.path.join(self.dir, "data"), extra=[]) as game:
            # Game.start picks its own socket; a second game on the first one's is refused.
            r = self.run_game(game.socket_path)
            self.assertEqual(r.returncode, 2)
            self.assertIn("already listens", r.stderr)
        proc = subprocess.Popen([GAME, "--headless", "--data-dir", os.path.join(self.dir, "data2") + "/", "--control",
                                 stale], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        try:
            deadline = time.time() + 30
            while True:
                try:
                    conn = qbcontrol.Connection(stale)
                    break
                except OSError:
                    self.assertLess(time.time(), deadline, "the stale socket was not replaced")
                    time.sleep(0.05)
            self.assertTrue(conn.run("quit")["ok"])
            conn.close()
            self.assertEqual(proc.wait(30), 0)
        finally:
            if proc.poll() is None:
                proc.kill()
                proc.wait()


class Window(unittest.TestCase):
    """In a window (a virtual display), the game runs on by itself; commands run between its frames."""

    def test_the_live_window_answers_between_its_frames(self):
        if not shutil.which("Xvfb"):
            self.skipTest("no Xvfb")
        sys.path.insert(0, os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))), "playtest"))
        import window_playtest
        try:
            display = window_playtest.Display()
        except window_playtest.Skip as e:
            self.skipTest(str(e))
        d = tempfile.mkdtemp(prefix="qb-control-window-")
        try:
            env = dict(display.env, SDL_AUDIODRIVER="dummy")
            with qbcontrol.Game.start(GAME, os.path.join(d, "data"), headless=False, env=env,
                                      log=os.path.join(d, "game.log")) as game:
                first = game.run("wait 0")
                time.sleep(1)  # the window's own frames run meanwhile
                later = game.run("wait 0")
                self.assertGreater(later["frame"], first["frame"])
                waited = game.run("wait 0.5")
                self.assertGreaterEqual(waited["frame"] - later["frame"], 30)
                self.assertIsNotNone(qbcontrol.by_class(game.dump(), "IntroLayer"))
                self.assertTrue(game.ask("quit")["ok"])
                self.assertEqual(game.proc.wait(30), 0)
        finally:
            display.close()
            shutil.rmtree(d, ignore_errors=True)


if __name__ == "__main__":
    parser = argparse.ArgumentParser()
    parser.add_argument("--game", required=True)
    args, rest = parser.parse_known_args()
    GAME = args.game
    unittest.main(argv=[sys.argv[0]] + rest, verbosity=2)
