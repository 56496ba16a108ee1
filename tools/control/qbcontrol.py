"""A client of the game's control channel (quillbrook --control SOCKET).

The game reads play-script commands from a Unix socket, one per line, and
answers each line with one line of JSON: {"ok", "clock", "frame"} and, for
a bare `dump`, "scene" (the scene tree), or "error" when the command was
refused. See the README's "Control channel".

    with Game.start(binary, data_dir, clock="2027-03-10 09:00:00", seed=1) as game:
        game.run("wait 1")
        tree = game.dump()

Python 3 standard library only.
"""
import json
import os
import shutil
import socket
import subprocess
import tempfile
import time


class ControlError(Exception):
    """The game refused a command, ended, or broke the protocol."""


class Connection:
    """One connection to a control socket: a line out, a line of JSON back."""

    def __init__(self, path, timeout=600):
        self.sock = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        self.sock.settimeout(timeout)
        try:
            self.sock.connect(path)
        except OSError:
            self.sock.close()
            raise
        self.reader = self.sock.makefile("rb")
        self.last = None  # the last answer

    def ask(self, line):
        """Sends one line and returns its answer (a dict), whatever it says."""
        if "\n" in line:
            raise ValueError("one command per line")
        self.sock.sendall(line.encode("utf-8") + b"\n")
        raw = self.reader.readline()
        if not raw:
            raise ControlError("the game closed the connection (after %r)" % line)
        try:
            self.last = json.loads(raw)
        except ValueError as e:
            raise ControlError("not a JSON line: %r (%s)" % (raw[:200], e))
        return self.last

    def run(self, line):
        """Sends one line; raises ControlError when the game refused it."""
        answer = self.ask(line)
        if not answer.get("ok"):
            raise ControlError(answer.get("error", "refused: %r" % line))
        return answer

    def dump(self):
        """The scene tree as the game shows it now."""
        return self.run("dump")["scene"]

    def close(self):
        self.reader.close()
        self.sock.close()


class Game:
    """The real game started with --control on a socket of its own, and one
    connection to it. The game is ended (quit, then killed if it must be)
    when the object is closed."""

    def __init__(self, proc, connection, socket_dir, log):
        self.proc = proc
        self.conn = connection
        self._socket_dir = socket_dir
        self._log = log

    @classmethod
    def start(cls, binary, data_dir, clock=None, time_scale=None, seed=None, headless=True, extra=(), log=None,
              env=None, timeout=60):
        """Starts the game and connects once its socket listens. log: a file
        path for the game's output (default: discarded)."""
        socket_dir = tempfile.mkdtemp(prefix="qbctl-")
        path = os.path.join(socket_dir, "s")
        args = [binary, "--data-dir", data_dir.rstrip("/") + "/", "--control", path]
        if headless:
            args.append("--headless")
        if clock:
            args += ["--clock", clock]
        if time_scale:
            args += ["--time-scale", str(time_scale)]
        if seed is not None:
            args += ["--seed", str(seed)]
        args += list(extra)
        out = open(log, "ab") if log else subprocess.DEVNULL
        proc = subprocess.Popen(args, stdout=out, stderr=subprocess.STDOUT, env=env)
        deadline = time.time() + timeout
        while True:
            if proc.poll() is not None:
                shutil.rmtree(socket_dir, ignore_errors=True)
                raise ControlError("the game ended at start (exit status %d)" % proc.returncode)
            if os.path.exists(path):
                try:
                    return cls(proc, Connection(path), socket_dir, out)
                except OSError:
                    pass  # bound, not listening yet
            if time.time() > deadline:
                proc.kill()
                proc.wait()
                shutil.rmtree(socket_dir, ignore_errors=True)
                raise ControlError("no control socket within %g s" % timeout)
            time.sleep(0.02)

    @property
    def socket_path(self):
        return os.path.join(self._socket_dir, "s")

    def run(self, line):
        return self.conn.run(line)

    def ask(self, line):
        return self.conn.ask(line)

    def dump(self):
        return self.conn.dump()

    def rss_kib(self):
        """The game's resident memory (VmRSS) in KiB, 0 when it is gone."""
        try:
            with open("/proc/%d/status" % self.proc.pid) as f:
                for line in f:
                    if line.startswith("VmRSS:"):
                        return int(line.split()[1])
        except OSError:
            pass
        return 0

    def close(self, timeout=30):
        """Asks the game to quit and waits for it; kills it when it does not
        end. Returns its exit status."""
        if self.proc.poll() is None:
            try:
                self.conn.ask("quit")
            except (OSError, ControlError):
                pass
            try:
                self.proc.wait(timeout)
            except subprocess.TimeoutExpired:
                self.proc.kill()
                self.proc.wait()
        self.conn.close()
        if self._log is not subprocess.DEVNULL:
            self._log.close()
        shutil.rmtree(self._socket_dir, ignore_errors=True)
        return self.proc.returncode

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()
        return False


# ---------------------------------------------------------------- scene trees

def walk(node):
    """Every node of a dumped tree, depth first in draw order."""
    if not isinstance(node, dict):
        return
    yield node
    for child in node.get("children", []):
        yield from walk(child)


def by_tag(tree, tag, within=None):
    """The first node with the tag (under within when given), or None."""
    return next((n for n in walk(within if within is not None else tree) if n.get("tag") == tag), None)


def by_class(tree, cls):
    return next((n for n in walk(tree) if n.get("class") == cls), None)


def child_tag(node, tag):
    """The direct child of node with the tag, or None."""
    return next((c for c in (node or {}).get("children", []) if c.get("tag") == tag), None)


def has_text(tree, text):
    return any(n.get("text") == text for n in walk(tree))


def first(tree, pred, within=None):
    """The first node (under within when given) for which pred holds, or None."""
    return next((n for n in walk(within if within is not None else tree) if pred(n)), None)


def buttons(node):
    """The visible buttons (menu items) under node, in draw order."""
    return [n for n in walk(node) if n.get("class") == "MenuItemSprite" and n.get("visible", True)]


def texts(node):
    """Every text shown under node, in draw order."""
    return [n["text"] for n in walk(node) if n.get("text")]


def centre(node):
    x, y, w, h = node["worldBox"]
    return x + w / 2, y + h / 2


def outline(tree, depth=0, out=None):
    """The scene tree as indented lines: class, tag, picture or text, box."""
    out = [] if out is None else out
    if not isinstance(tree, dict):
        return out
    look = tree.get("picture") or (repr(tree["text"]) if "text" in tree else "")
    x, y, w, h = tree.get("worldBox", [0, 0, 0, 0])
    flags = ("" if tree.get("visible", True) else " hidden") + ("" if tree.get("enabled", True) else " disabled")
    out.append("%s%s #%s %s [%.0f,%.0f %.0fx%.0f]%s" % ("  " * depth, tree.get("class"), tree.get("tag"), look,
                                                      x, y, w, h, flags))
    for child in tree.get("children", []):
        outline(child, depth + 1, out)
    return out


def main(argv):
    """qbcontrol.py SOCKET [--outline] [COMMAND ...]: sends each command to a
    running game and prints its answer (a `dump` as an outline with
    --outline); without commands, reads them from standard input."""
    import sys
    if len(argv) < 2:
        print(main.__doc__)
        return 2
    path, rest = argv[1], argv[2:]
    show_outline = "--outline" in rest
    commands = [c for c in rest if c != "--outline"] or (line.rstrip("\n") for line in sys.stdin)
    conn = Connection(path)
    failed = False
    for command in commands:
        answer = conn.ask(command)
        failed |= not answer.get("ok")
        if show_outline and "scene" in answer:
            print("\n".join(outline(answer["scene"])))
        else:
            print(json.dumps(answer, ensure_ascii=False))
    conn.close()
    return 1 if failed else 0


if __name__ == "__main__":
    import sys
    sys.exit(main(sys.argv))
