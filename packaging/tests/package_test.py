#!/usr/bin/env python3
"""The Debian packages as a player and an administrator get them.

  package_test.py install   cmake --install into a prefix of its own: the
                            install tree, and the game started from it
  package_test.py build     cpack the build tree's programs into the three
                            packages and unpack them with dpkg-deb -x into a
                            temporary root (nothing is installed on the machine)
  package_test.py contents  what the packages hold, their fields and modes
  package_test.py scripts   the server's maintainer scripts on a scratch root
  package_test.py play      the unpacked server and the unpacked game, which
                            registers with it and reaches the yard
  package_test.py validate  desktop-file-validate, appstreamcli, systemd-analyze
  package_test.py lintian   lintian on the packages

Every command but install and build reads what build left in --work.
"""
import argparse
import gzip
import json
import os
import re
import shutil
import signal
import sqlite3
import stat
import struct
import subprocess
import sys
import tempfile
import urllib.parse
import urllib.request
from pathlib import Path

SOURCE = Path(__file__).resolve().parents[2]
GAME_PACKAGE = "quillbrook"
DATA_PACKAGE = "quillbrook-data"
SERVER_PACKAGE = "quillbrook-server"
PACKAGES = (GAME_PACKAGE, DATA_PACKAGE, SERVER_PACKAGE)
ICON_SIZES = [16, 24, 32, 48, 64, 128, 256, 512]
# Terms agreed, the guide's first three pages read, a name typed and sent,
# the reply and the catalogue import waited for; then the yard is dumped.
REGISTRATION = """wait 1
tap 205 195
wait 0.5
tap 284 249
wait 0.3
tap 284 249
wait 0.3
tap 284 249
wait 0.3
tap 160 312
type 包裹 Pat
tap 160 268
wait 8
dump {dump}
quit
"""


class Failure(Exception):
    pass


def check(condition, message):
    if not condition:
        raise Failure(message)


def run(cmd, **kw):
    return subprocess.run(cmd, capture_output=True, text=True, **kw)


def project_version(build):
    cache = (build / "CMakeCache.txt").read_text()
    m = re.search(r"^CMAKE_PROJECT_VERSION:STATIC=(.+)$", cache, re.M)
    check(m, "no project version in the build's cache")
    return m.group(1)


def debs(work):
    found = {}
    for deb in (work / "debs").glob("*.deb"):
        found[deb.name.split("_")[0]] = deb
    check(set(found) == set(PACKAGES), f"packages built: {sorted(found)}")
    return found


def field(deb, name):
    return run(["dpkg-deb", "-f", str(deb), name]).stdout.strip()


def app_id(root, share="usr/share"):
    desktops = list((root / share / "applications").glob("*.desktop"))
    check(len(desktops) == 1, f"desktop entries: {desktops}")
    return desktops[0].name[: -len(".desktop")]


def png_size(path):
    with open(path, "rb") as f:
        head = f.read(24)
    check(head[:8] == b"\x89PNG\r\n\x1a\n", f"{path} is not a PNG")
    return struct.unpack(">II", head[16:24])


# --- install ---------------------------------------------------------------

def cmd_install(args):
    build = args.build_dir
    with tempfile.TemporaryDirectory() as tmp:
        prefix = Path(tmp) / "prefix"
        r = run(["cmake", "--install", str(build), "--prefix", str(prefix)])
        check(r.returncode == 0, f"cmake --install failed: {r.stdout[-2000:]} {r.stderr[-2000:]}")
        files = sorted(p.relative_to(prefix).as_posix() for p in prefix.rglob("*") if p.is_file())
        print("\n".join(f for f in files if not f.startswith("share/quillbrook/hd/")))
        print(f"(and {sum(f.startswith('share/quillbrook/hd/') for f in files)} files in share/quillbrook/hd/)")
        check(resource_files(build / "resources") == resource_files(prefix / "share/quillbrook"),
              "the install tree lacks resources of the build")
        for program in ("bin/quillbrook", "bin/quillbrook-server"):
            check(stat.S_IMODE((prefix / program).stat().st_mode) == 0o755, f"{program} is not 0755")
        ident = app_id(prefix, "share")
        expected = [f"share/metainfo/{ident}.metainfo.xml", "share/man/man6/quillbrook.6.gz",
                    "share/man/man8/quillbrook-server.8.gz", "share/quillbrook-server/server.env",
                    "share/doc/quillbrook/copyright", "share/doc/quillbrook-data/copyright",
                    "share/doc/quillbrook-server/copyright"]
        icons = [f"share/icons/hicolor/{n}x{n}/apps/{ident}.png" for n in ICON_SIZES]
        check(sorted(f for f in files if f.startswith("share/icons/")) == sorted(icons),
              "the icon theme folder holds other files than the icon at each size")
        for rel in expected + icons:
            check(rel in files, f"{rel} is not installed")
        # What only a Debian package has stays out of a plain install.
        check(not any(f.startswith(("games/", "share/lintian/")) or f.endswith("changelog.Debian.gz")
                      for f in files), "Debian-only files in the install tree")
        desktop = (prefix / f"share/applications/{ident}.desktop").read_text()
        check(f"\nExec={prefix}/bin/quillbrook\n" in desktop, "the menu entry does not name the installed game")
        unit = (prefix / "lib/systemd/system/quillbrook-server@.service").read_text()
        check(f"\nExecStart={prefix}/bin/quillbrook-server " in unit, "the unit does not name the installed server")

        # Started from the prefix, the game reads its resources there.
        (Path(tmp) / "quit.txt").write_text("quit\n")
        env = {k: v for k, v in os.environ.items() if not k.startswith("QUILLBROOK_")}
        env.update(QUILLBROOK_DEBUG="1", HOME=tmp)
        r = run([str(prefix / "bin/quillbrook"), "--data-dir", f"{tmp}/data", "--headless", "--script",
                 f"{tmp}/quit.txt"], env=env, timeout=120)
        check(r.returncode == 0 and f"files: resources from {prefix}/share/quillbrook/\n" in r.stderr,
              f"the installed game did not read its resources from the prefix: {r.stderr[:500]}")


# --- build -----------------------------------------------------------------

def cmd_build(args):
    work = args.work
    shutil.rmtree(work, ignore_errors=True)
    (work / "root").mkdir(parents=True)
    r = run(["cpack", "--config", str(args.build_dir / "CPackConfig.cmake"), "-B", str(work / "debs")])
    print(r.stdout[-3000:], r.stderr[-3000:])
    check(r.returncode == 0, "cpack failed")
    for deb in debs(work).values():
        r = run(["dpkg-deb", "-x", str(deb), str(work / "root")])
        check(r.returncode == 0, f"dpkg-deb -x {deb.name}: {r.stderr}")
    # The staging copies are not needed again.
    shutil.rmtree(work / "debs" / "_CPack_Packages", ignore_errors=True)


# --- contents --------------------------------------------------------------

def resource_files(folder):
    return {p.relative_to(folder).as_posix() for p in folder.rglob("*")
            if p.is_file() and p.suffix in {".png", ".plist", ".mp3", ".csv"} and "CMakeFiles" not in p.parts}


def cmd_contents(args):
    root, build = args.work / "root", args.build_dir
    version = project_version(build)
    found = debs(args.work)
    for name, deb in found.items():
        arch = "all" if name == DATA_PACKAGE else "amd64"
        check(deb.name == f"{name}_{version}-1_{arch}.deb", f"file name {deb.name}")
        check(field(deb, "Version") == f"{version}-1", f"{name} version {field(deb, 'Version')}")
    # The programs in their packages, the resources in the one for every
    # architecture.
    listing = {name: run(["dpkg-deb", "-c", str(deb)]).stdout for name, deb in found.items()}
    check("./usr/games/quillbrook\n" in listing[GAME_PACKAGE] and "share/quillbrook/" not in listing[GAME_PACKAGE],
          "quillbrook holds the resources or lacks the game")
    check("./usr/share/quillbrook/cat_kinds.csv\n" in listing[DATA_PACKAGE] and "usr/games" not in listing[DATA_PACKAGE],
          "quillbrook-data lacks the resources or holds a program")

    # The game: every resource the build made, the program where Debian
    # keeps games, and its library dependencies found by dpkg-shlibdeps.
    game_depends = field(found[GAME_PACKAGE], "Depends")
    check(f"quillbrook-data (= {version}-1)" in game_depends, f"quillbrook's data dependency: {game_depends}")
    for dep in ("libsdl2-2.0-0", "libsqlite3-0", "libc6", "fonts-noto-cjk"):
        check(dep in game_depends, f"quillbrook does not depend on {dep}: {game_depends}")
    check("libpq" not in game_depends, f"the game embeds the server on SQLite only, without libpq: {game_depends}")
    server_depends = field(found[SERVER_PACKAGE], "Depends")
    for dep in ("adduser", "libssl3", "libpq5"):
        check(dep in server_depends, f"quillbrook-server does not depend on {dep}: {server_depends}")
    check("libsdl2" not in server_depends, f"the server needs no SDL: {server_depends}")

    built = resource_files(build / "resources")
    packaged = resource_files(root / "usr/share/quillbrook")
    check(len(built) > 100, f"only {len(built)} resources in the build")
    check(built == packaged, f"resources missing from the package: {sorted(built - packaged)[:10]}, "
                             f"extra: {sorted(packaged - built)[:10]}")
    other = [p for p in (root / "usr/share/quillbrook").rglob("*") if p.is_file()
             and p.relative_to(root / "usr/share/quillbrook").as_posix() not in packaged]
    check(not other, f"build files in the package: {other[:5]}")

    ident = app_id(root)
    check(re.fullmatch(r"[a-z]+(\.[a-z0-9_]+){2,}", ident), f"desktop id {ident} is not a reverse-DNS name")
    desktop = (root / f"usr/share/applications/{ident}.desktop").read_text()
    check(f"\nIcon={ident}\n" in desktop, "the desktop entry names another icon")
    check("\nExec=/usr/games/quillbrook\n" in desktop, "the menu entry does not start /usr/games/quillbrook")
    metainfo = (root / f"usr/share/metainfo/{ident}.metainfo.xml").read_text()
    check(f"<id>{ident}</id>" in metainfo and f">{ident}.desktop</launchable>" in metainfo,
          "the metainfo names another id or desktop entry")
    icons = sorted(p.relative_to(root).as_posix() for p in (root / "usr/share/icons").rglob("*") if p.is_file())
    check(icons == sorted(f"usr/share/icons/hicolor/{n}x{n}/apps/{ident}.png" for n in ICON_SIZES),
          f"the icon theme folder holds other files than the icon at each size: {icons}")
    for size in ICON_SIZES:
        icon = root / f"usr/share/icons/hicolor/{size}x{size}/apps/{ident}.png"
        check(icon.is_file(), f"no {size} px icon")
        check(png_size(icon) == (size, size), f"{icon.name} at {size}: {png_size(icon)}")

    expected_modes = {
        "usr/games/quillbrook": 0o755,
        "usr/bin/quillbrook-server": 0o755,
        "usr/lib/systemd/system/quillbrook-server@.service": 0o644,
        "usr/share/quillbrook-server/server.env": 0o644,
        "usr/share/man/man6/quillbrook.6.gz": 0o644,
        "usr/share/man/man8/quillbrook-server.8.gz": 0o644,
    }
    for package in PACKAGES:
        expected_modes[f"usr/share/doc/{package}/copyright"] = 0o644
        expected_modes[f"usr/share/doc/{package}/changelog.Debian.gz"] = 0o644
    for rel, mode in expected_modes.items():
        path = root / rel
        check(path.is_file(), f"{rel} is not in the packages")
        check(stat.S_IMODE(path.stat().st_mode) == mode, f"{rel} has mode {oct(path.stat().st_mode)}")
    check(not (root / "usr/bin/quillbrook").exists(), "the game is in /usr/bin too")
    check(not (root / "etc").exists(), "the packages ship files in /etc (the settings are made at install)")
    for rel in ("usr/share/doc/quillbrook/changelog.Debian.gz", "usr/share/man/man6/quillbrook.6.gz"):
        with gzip.open(root / rel, "rt") as f:
            text = f.read()
        check(version in text, f"{rel} does not name version {version}")

    # Stripped programs: no symbol table, no debug information.
    for rel in ("usr/games/quillbrook", "usr/bin/quillbrook-server"):
        sections = run(["readelf", "-S", "-W", str(root / rel)]).stdout
        check(".symtab" not in sections and ".debug_" not in sections, f"{rel} is not stripped")

    unit = (root / "usr/lib/systemd/system/quillbrook-server@.service").read_text()
    for line in ("ExecStart=/usr/bin/quillbrook-server --host 127.0.0.1 --port %i",
                 "User=quillbrook", "EnvironmentFile=/etc/quillbrook/server.env", "LimitNOFILE=",
                 "StateDirectory=quillbrook", "ProtectSystem=strict"):
        check(line in unit, f"the unit lacks {line!r}")
    nofile = int(re.search(r"^LimitNOFILE=(\d+)$", unit, re.M).group(1))
    check(nofile > 4096, f"LimitNOFILE={nofile} is below the default --max-connections 4096")

    # What the READMEs show is what the packages are.
    readme = (SOURCE / "README.md").read_text()
    for deb in found.values():
        check(f"./build-package/{deb.name}" in readme, f"README.md's install command does not name {deb.name}")
    server_readme = (SOURCE / "server/README.md").read_text()
    shown = re.search(r"^    \[Unit\]\n(?:    .*\n|\n)*?    WantedBy=.*$", server_readme, re.M)
    check(shown, "server/README.md shows no unit")
    settings = [l for l in unit.splitlines() if l and not l.startswith("#")]
    check([l.strip() for l in shown.group(0).splitlines() if l.strip()] == settings,
          "server/README.md shows another unit than the package's")


# --- maintainer scripts ----------------------------------------------------

def control_script(deb, name, dest):
    r = run(["dpkg-deb", "-e", str(deb), str(dest)])
    check(r.returncode == 0, r.stderr)
    return dest / name


def cmd_scripts(args):
    """postinst and postrm run against a scratch root through DPKG_ROOT, as
    dpkg runs them for --root; adduser is a stand-in that records its call."""
    deb = debs(args.work)[SERVER_PACKAGE]
    with tempfile.TemporaryDirectory() as tmp:
        tmp = Path(tmp)
        control = tmp / "control"
        postinst, postrm = control_script(deb, "postinst", control), control / "postrm"
        for script in (postinst, postrm):
            check(stat.S_IMODE(script.stat().st_mode) == 0o755, f"{script.name} mode {oct(script.stat().st_mode)}")
        root = tmp / "root"
        r = run(["dpkg-deb", "-x", str(deb), str(root)])
        check(r.returncode == 0, r.stderr)
        stand_in = tmp / "bin"
        stand_in.mkdir()
        calls = tmp / "adduser-calls"
        (stand_in / "adduser").write_text(f'#!/bin/sh\necho "$@" >> "{calls}"\n')
        (stand_in / "adduser").chmod(0o755)
        env = dict(os.environ, DPKG_ROOT=str(root), PATH=f"{stand_in}:{os.environ['PATH']}")

        def sh(script, *argv):
            r = run(["sh", str(script), *argv], env=env)
            check(r.returncode == 0, f"{script.name} {' '.join(argv)}: {r.returncode} {r.stderr}")

        settings = root / "etc/quillbrook/server.env"
        sh(postinst, "configure", "")
        check(calls.read_text().split() == ["--system", "--group", "--quiet", "--home", "/var/lib/quillbrook",
                                            "--no-create-home", "quillbrook"], f"adduser {calls.read_text()}")
        check(settings.is_file(), "postinst made no /etc/quillbrook/server.env")
        st = settings.stat()
        check(stat.S_IMODE(st.st_mode) == 0o600, f"server.env mode {oct(st.st_mode)}")
        check(settings.read_text() == (root / "usr/share/quillbrook-server/server.env").read_text(),
              "server.env is not the template")
        check(not list(settings.parent.glob("*.dpkg-new")), "a temporary file was left")

        # An upgrade keeps what the administrator wrote, mode included.
        settings.write_text("QUILLBROOK_DB=postgresql://quillbrook@db/quillbrook\n")
        settings.chmod(0o640)
        sh(postinst, "configure", "1.0.0-1")
        check(settings.read_text() == "QUILLBROOK_DB=postgresql://quillbrook@db/quillbrook\n",
              "an upgrade replaced the settings")
        check(stat.S_IMODE(settings.stat().st_mode) == 0o640, "an upgrade changed the settings' mode")

        sh(postrm, "remove")
        check(settings.is_file(), "removing (not purging) dropped the settings")
        sh(postrm, "purge")
        check(not settings.exists() and not settings.parent.exists(), "purging kept /etc/quillbrook")


# --- play ------------------------------------------------------------------

def snapshot(folder):
    return {str(p): (p.stat().st_size, p.stat().st_mtime_ns) for p in folder.rglob("*")}


def can_hide_folders():
    return run(["unshare", "--mount", "--propagation", "private", "true"]).returncode == 0


def hidden(cmd, folder, empty):
    """cmd run with folder looking empty to it alone (a private mount)."""
    script = 'mount --bind "$1" "$2" && shift 2 && exec "$@"'
    return ["unshare", "--mount", "--propagation", "private", "sh", "-c", script, "sh", str(empty), str(folder), *cmd]


def start_server(root, tmp):
    env = {k: v for k, v in os.environ.items() if not k.startswith("QUILLBROOK_")}
    proc = subprocess.Popen([str(root / "usr/bin/quillbrook-server"), "--port", "0", "--db", str(tmp / "server.db")],
                            stderr=subprocess.PIPE, text=True, env=env)
    seen = []
    for line in proc.stderr:
        seen.append(line)
        m = re.search(r"listening on 127\.0\.0\.1:(\d+)", line)
        if m:
            return proc, int(m.group(1))
        if len(seen) > 20:
            break
    proc.kill()
    raise Failure(f"the unpacked server did not start: {''.join(seen)}")


def cmd_play(args):
    root, build = args.work / "root", args.build_dir
    game = root / "usr/games/quillbrook"
    before = snapshot(root)
    with tempfile.TemporaryDirectory() as tmp:
        tmp = Path(tmp)
        server, port = start_server(root, tmp)
        try:
            base = f"http://127.0.0.1:{port}/"
            body = urllib.parse.urlencode({"ownerName": "Admin", "uuid": "package-test"}).encode()
            with urllib.request.urlopen(base + "owners.php", body, timeout=30) as reply:
                first = reply.read().decode()
            # The first owner's number, and the secret its later requests carry.
            check(re.fullmatch(r"1,[0-9a-f]{32}", first) is not None, f"the first registration got {first!r}")

            # The game from the unpacked prefix, with the build's own resource
            # folder out of its sight where the machine allows it.
            dump = tmp / "yard.json"
            (tmp / "script.txt").write_text(REGISTRATION.format(dump=dump))
            env = {k: v for k, v in os.environ.items() if not k.startswith("QUILLBROOK_")}
            env.update(QUILLBROOK_DEBUG="1", HOME=str(tmp), XDG_DATA_HOME=str(tmp / "xdg"))
            cmd = [str(game), "--data-dir", str(tmp / "data"), "--headless", "--script", str(tmp / "script.txt"),
                   "--server", base, "--clock", "2027-03-10 09:00:00", "--seed", "7"]
            if can_hide_folders():
                (tmp / "empty").mkdir()
                cmd = hidden(cmd, build / "resources", tmp / "empty")
            else:
                print("mount namespaces unavailable: the build's resources stay visible")
            r = run(cmd, env=env, timeout=240)
            check(r.returncode == 0, f"the game ended with {r.returncode}: {r.stderr[-3000:]}")
            resources = str(root / "usr/share/quillbrook") + "/"
            check(f"files: resources from {resources}\n" in r.stderr,
                  f"the game did not read its resources from {resources}: {r.stderr[:500]}")
            tree = json.loads(dump.read_text())

            def has_class(node, name):
                return node.get("class") == name or any(has_class(c, name) for c in node.get("children", []))
            check(has_class(tree, "GameLayer"), "the game did not reach the yard")
        finally:
            server.send_signal(signal.SIGTERM)
            server.wait(timeout=30)
        check(server.returncode == 0, f"the server ended with {server.returncode} on SIGTERM")
        db = sqlite3.connect(tmp / "server.db")
        names = [row[0] for row in db.execute("SELECT name FROM owners ORDER BY owner_no")]
        db.close()
        check(names == ["Admin", "包裹 Pat"], f"owners on the server: {names}")

        # QUILLBROOK_RESOURCES still wins over the folder beside the program.
        other = build / "resources"
        env["QUILLBROOK_RESOURCES"] = str(other)
        (tmp / "quit.txt").write_text("quit\n")
        r = run([str(game), "--data-dir", str(tmp / "data2"), "--headless", "--script", str(tmp / "quit.txt")],
                env=env, timeout=120)
        check(r.returncode == 0 and f"files: resources from {other}/\n" in r.stderr,
              f"QUILLBROOK_RESOURCES was not followed: {r.stderr[:500]}")
    after = snapshot(root)
    check(before == after, f"the games wrote under the prefix: {sorted(set(after.items()) ^ set(before.items()))[:5]}")


# --- validators ------------------------------------------------------------

def cmd_validate(args):
    root = args.work / "root"
    ident = app_id(root)
    failures = []
    r = run(["desktop-file-validate", str(root / f"usr/share/applications/{ident}.desktop")])
    print("desktop-file-validate:", r.returncode, r.stdout, r.stderr)
    if r.returncode != 0 or r.stdout.strip() or r.stderr.strip():
        failures.append("desktop-file-validate")
    # The whole tree: the metadata, its desktop entry and its icon together.
    r = run(["appstreamcli", "validate-tree", "--no-net", "--pedantic", "--no-color", str(root)])
    print("appstreamcli validate-tree:", r.returncode, r.stdout, r.stderr)
    if r.returncode != 0 or re.search(r"^[EWIP]: ", r.stdout + r.stderr, re.M):
        failures.append("appstreamcli")
    # The unit as systemd reads it (its program at the unpacked path).
    with tempfile.TemporaryDirectory() as tmp:
        unit = (root / "usr/lib/systemd/system/quillbrook-server@.service").read_text()
        unit = unit.replace("ExecStart=/usr/bin/", f"ExecStart={root}/usr/bin/")
        path = Path(tmp) / "quillbrook-server@8081.service"
        path.write_text(unit)
        r = run(["systemd-analyze", "verify", "--man=no", str(path)])
        print("systemd-analyze verify:", r.returncode, r.stdout, r.stderr)
        if r.returncode != 0 or r.stdout.strip() or r.stderr.strip():
            failures.append("systemd-analyze")
    check(not failures, f"failed: {failures}")


def cmd_lintian(args):
    found = debs(args.work)
    # Warnings fail too: the ones accepted are overridden in the packages,
    # each with its reason.
    r = run(["lintian", "--fail-on", "error,warning", "--display-info", "--pedantic",
             *[str(d) for d in found.values()]])
    print(r.stdout, r.stderr)
    check(r.returncode == 0, f"lintian failed ({r.returncode})")


def main():
    p = argparse.ArgumentParser()
    p.add_argument("command", choices=["install", "build", "contents", "scripts", "play", "validate", "lintian"])
    p.add_argument("--build-dir", type=Path, required=True)
    p.add_argument("--work", type=Path, required=True)
    args = p.parse_args()
    try:
        globals()["cmd_" + args.command](args)
    except Failure as e:
        print(f"FAIL: {e}", file=sys.stderr)
        return 1
    print("ok")
    return 0


if __name__ == "__main__":
    sys.exit(main())
