#!/usr/bin/env python3
"""Directory-level include graph of the sources, and its cycles.

Every translation unit in the build's compile_commands.json is walked as the
preprocessor would walk it: a quoted include is looked up next to the file
that names it, then in the unit's -iquote and -I directories; an angle
include in the -I and -isystem directories only. Conditional blocks are not
evaluated, so an include under #if counts as well. Each include that lands
on a file of this repository gives an edge from the directory of the file
that names it to the directory of the file it names.

    tools/include-graph.py [--compile-commands build/compile_commands.json]
                           [--scope game --scope engine] [--check]

prints, for every directory under a scope, the directories its files include
(with how many include lines), then every cycle between directories, each
with one include line per step as evidence. --check makes a cycle that
touches a scope an error (exit status 1).
"""
import argparse
import json
import os
import re
import shlex
import sys
from collections import defaultdict

INCLUDE = re.compile(r'^[ \t]*#[ \t]*include[ \t]*([<"])([^">]+)[">]', re.M)


class Unit:
    """The include search paths of one translation unit."""

    def __init__(self, entry):
        self.directory = entry["directory"]
        args = entry.get("arguments") or shlex.split(entry["command"])
        self.quote, self.angle, self.system = [], [], []
        i = 0
        while i < len(args):
            arg = args[i]
            for flag, into in (("-iquote", self.quote), ("-isystem", self.system), ("-I", self.angle)):
                if arg == flag and i + 1 < len(args):
                    into.append(self._abs(args[i + 1]))
                    i += 1
                    break
                if arg.startswith(flag) and len(arg) > len(flag):
                    into.append(self._abs(arg[len(flag):]))
                    break
            i += 1
        self.file = self._abs(entry["file"])

    def _abs(self, path):
        return os.path.normpath(os.path.join(self.directory, path))

    def search_path(self, quoted, includer_dir):
        if quoted:
            return [includer_dir] + self.quote + self.angle + self.system
        return self.angle + self.system


class Graph:
    def __init__(self, root, excluded):
        self.root = root
        self.excluded = excluded  # absolute directories whose files are not ours (build trees)
        self.includes_of = {}  # file -> [(quoted, name, line number)]
        self.edges = defaultdict(lambda: defaultdict(set))  # dir -> dir -> {(file, line, text)}
        self.unresolved = set()  # (file, name) quoted includes that named no file
        self._walked = set()

    def ours(self, path):
        if not path.startswith(self.root + os.sep):
            return False
        return not any(path == d or path.startswith(d + os.sep) for d in self.excluded)

    def rel(self, path):
        return os.path.relpath(path, self.root)

    def _includes(self, path):
        if path not in self.includes_of:
            try:
                with open(path, encoding="utf-8", errors="replace") as f:
                    text = f.read()
            except OSError:
                text = ""
            found = []
            for m in INCLUDE.finditer(text):
                line = text.count("\n", 0, m.start()) + 1
                found.append((m.group(1) == '"', m.group(2), line))
            self.includes_of[path] = found
        return self.includes_of[path]

    def walk(self, unit):
        key_paths = (tuple(unit.quote), tuple(unit.angle), tuple(unit.system))
        stack = [unit.file]
        while stack:
            path = stack.pop()
            if (path, key_paths) in self._walked or not self.ours(path):
                continue
            self._walked.add((path, key_paths))
            here = os.path.dirname(path)
            for quoted, name, line in self._includes(path):
                target = None
                for d in unit.search_path(quoted, here):
                    candidate = os.path.normpath(os.path.join(d, name))
                    if os.path.isfile(candidate):
                        target = candidate
                        break
                if target is None:
                    if quoted:
                        self.unresolved.add((self.rel(path), name))
                    continue
                if not self.ours(target):
                    continue
                src_dir, dst_dir = self.rel(here), self.rel(os.path.dirname(target))
                if src_dir != dst_dir:
                    self.edges[src_dir][dst_dir].add((self.rel(path), line, name))
                stack.append(target)


def cycles(edges):
    """Strongly connected components of more than one directory (Tarjan)."""
    index, low, on_stack, stack, order, found = {}, {}, set(), [], [0], []
    nodes = set(edges) | {d for targets in edges.values() for d in targets}

    def visit(v):
        index[v] = low[v] = order[0]
        order[0] += 1
        stack.append(v)
        on_stack.add(v)
        for w in sorted(edges.get(v, {})):
            if w not in index:
                visit(w)
                low[v] = min(low[v], low[w])
            elif w in on_stack:
                low[v] = min(low[v], index[w])
        if low[v] == index[v]:
            component = []
            while True:
                w = stack.pop()
                on_stack.discard(w)
                component.append(w)
                if w == v:
                    break
            if len(component) > 1:
                found.append(sorted(component))

    sys.setrecursionlimit(10000)
    for v in sorted(nodes):
        if v not in index:
            visit(v)
    return found


def loop_through(edges, component):
    """One closed path inside a component, starting at its first directory."""
    members = set(component)
    start = component[0]
    # Breadth-first from start back to start, inside the component.
    parents, frontier = {}, [start]
    while frontier:
        nxt = []
        for v in frontier:
            for w in sorted(edges.get(v, {})):
                if w not in members:
                    continue
                if w == start:
                    path = [v]
                    while path[-1] != start:
                        path.append(parents[path[-1]])
                    return [start] + list(reversed(path[:-1])) + [start]
                if w not in parents:
                    parents[w] = v
                    nxt.append(w)
        frontier = nxt
    return [start]


def in_scope(directory, scopes):
    return any(directory == s or directory.startswith(s + "/") for s in scopes)


def main():
    root = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--compile-commands", default=os.path.join(root, "build", "compile_commands.json"))
    ap.add_argument("--root", default=root)
    ap.add_argument("--scope", action="append", help="directory whose graph is listed and checked (repeatable)")
    ap.add_argument("--check", action="store_true", help="exit 1 when a cycle touches a scope")
    args = ap.parse_args()
    scopes = args.scope or ["game", "engine"]
    root = os.path.normpath(os.path.abspath(args.root))

    try:
        with open(args.compile_commands, encoding="utf-8") as f:
            entries = json.load(f)
    except (OSError, ValueError) as e:
        print(f"include-graph: cannot read {args.compile_commands}: {e}", file=sys.stderr)
        return 2
    build_dir = os.path.dirname(os.path.abspath(args.compile_commands))
    excluded = {build_dir} | {os.path.normpath(os.path.abspath(e["directory"])) for e in entries}
    excluded = {d for d in excluded if d != root}

    graph = Graph(root, excluded)
    units = [Unit(e) for e in entries]
    for unit in units:
        graph.walk(unit)
    if not units:
        print("include-graph: no translation units", file=sys.stderr)
        return 2

    print(f"Directory includes ({len(units)} translation units):")
    for src in sorted(graph.edges):
        if not in_scope(src, scopes):
            continue
        targets = graph.edges[src]
        listed = ", ".join(f"{d} ({len(targets[d])})" for d in sorted(targets))
        print(f"  {src} -> {listed}")

    touched = [c for c in cycles(graph.edges) if any(in_scope(d, scopes) for d in c)]
    if not touched:
        print("No cycles between directories.")
    for component in touched:
        print(f"Cycle among {', '.join(component)}:")
        path = loop_through(graph.edges, component)
        for a, b in zip(path, path[1:]):
            file, line, name = sorted(graph.edges[a][b])[0]
            more = len(graph.edges[a][b]) - 1
            print(f"  {a} -> {b}: {file}:{line} includes \"{name}\"" + (f" (and {more} more)" if more else ""))
    if graph.unresolved:
        scoped = sorted(u for u in graph.unresolved if in_scope(os.path.dirname(u[0]), scopes))
        if scoped:
            print(f"Quoted includes found nowhere ({len(scoped)}; under a conditional or a system header):")
            for file, name in scoped[:20]:
                print(f"  {file}: \"{name}\"")
    return 1 if args.check and touched else 0


if __name__ == "__main__":
    sys.exit(main())
