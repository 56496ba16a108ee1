#!/usr/bin/env python3
"""The manual pages, the READMEs' settings tables and the programs' own usage
texts name the same options (and the pages every variable the tables name),
so that an option added to one of them and forgotten in another fails here."""
import argparse
import re
import subprocess
import sys
from pathlib import Path

OPTION = re.compile(r"--[a-z][a-z-]*")
VARIABLE = re.compile(r"\b(?:QUILLBROOK|PG)[A-Z_]+\b")


def table_after(text, marker):
    """The rows of the first markdown table after the marker line."""
    at = text.index(marker)
    rows, started = [], False
    for line in text[at:].splitlines()[1:]:
        if line.startswith("|"):
            started = True
            rows.append([cell.strip() for cell in line.strip("|").split("|")])
        elif started:
            break
    return [r for r in rows[2:]]  # header and rule left out


def man_section(page, name):
    text = page.read_text()
    m = re.search(rf"^\.SH {name}\n(.*?)(?=^\.SH )", text, re.M | re.S)
    if not m:
        raise SystemExit(f"{page.name}: no {name} section")
    return m.group(1)


def man_tags(page, section):
    """The tag lines of a section's .TP / .TQ items, roff escapes undone."""
    lines = man_section(page, section).splitlines()
    tags = [lines[i + 1] for i, l in enumerate(lines[:-1]) if l in (".TP", ".TQ")]
    return " ".join(tags).replace("\\-", "-")


def usage(cmd):
    r = subprocess.run(cmd, capture_output=True, text=True)
    return r.stdout + r.stderr


def compare(what, sets):
    names = list(sets)
    reference = sets[names[0]]
    ok = True
    for name in names[1:]:
        if sets[name] != reference:
            ok = False
            print(f"{what}: {names[0]} and {name} differ: only in {names[0]}: {sorted(reference - sets[name])}, "
                  f"only in {name}: {sorted(sets[name] - reference)}")
    return ok


def main():
    p = argparse.ArgumentParser()
    p.add_argument("--source", type=Path, required=True)
    p.add_argument("--game", required=True)
    p.add_argument("--server", required=True)
    a = p.parse_args()
    ok = True

    readme = (a.source / "README.md").read_text()
    game_page = a.source / "packaging/man/quillbrook.6"
    game_rows = table_after(readme, "Command line of `build/game/quillbrook`")
    env_rows = table_after(readme, "Environment:")
    help_only = {"--help"}
    ok &= compare("game options", {
        "README.md": {o for r in game_rows for o in OPTION.findall(r[0])},
        "quillbrook.6": set(OPTION.findall(man_tags(game_page, "OPTIONS"))) - help_only,
        "quillbrook --help": set(OPTION.findall(usage([a.game, "--help"]))) - help_only,
    })
    readme_vars = {v for r in env_rows for v in VARIABLE.findall(r[0])}
    page_vars = set(VARIABLE.findall(man_tags(game_page, "ENVIRONMENT")))
    if not readme_vars or readme_vars - page_vars:
        ok = False
        print(f"game variables in README.md but not in quillbrook.6: {sorted(readme_vars - page_vars)}")

    server_readme = (a.source / "server/README.md").read_text()
    server_page = a.source / "packaging/man/quillbrook-server.8"
    settings = table_after(server_readme, "## Settings")
    # The standalone column, and the defaults that name a flag.
    standalone = " ".join(r[1] + " " + r[3] for r in settings)
    ok &= compare("server options", {
        "server/README.md": set(OPTION.findall(standalone)),
        "quillbrook-server.8": set(OPTION.findall(man_tags(server_page, "OPTIONS"))),
        "quillbrook-server usage": set(OPTION.findall(usage([a.server, "--no-such-option"]))),
    })
    readme_vars = set(VARIABLE.findall(" ".join(r[1] for r in settings)))
    page_vars = set(VARIABLE.findall(man_tags(server_page, "ENVIRONMENT")))
    if not readme_vars or readme_vars - page_vars:
        ok = False
        print(f"server variables in server/README.md but not in quillbrook-server.8: {sorted(readme_vars - page_vars)}")

    print("ok" if ok else "FAIL")
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main())
