#!/usr/bin/env python3
"""Counts of what the game's foundation still does the old way.

    python3 tools/foundation-counts.py [--json] [--root DIR] [--details]

Reads the C++ sources of game/ (production code: every file not under a
tests/ folder; tests are read only where a use from a test counts) and
prints, measured the same way on every tree:

  rows       positional reads of database and catalogue rows: `x[N]`,
             `x[i][N]`, `(*x)[N]`, `x.at(N)` on a name that holds a row, and
             `f(x, N)` for every accessor whose first parameter is a row (the
             file's `field`, `text`, `row::integer`, ...). A name holds a row
             when the file (or its header) declares it with a row type
             (Row, Rows, IntRow, IntRows, std::vector<std::string>,
             std::vector<int>), sets it with `auto` from a function that
             returns one, or takes it from a range-for over one. N is a
             literal number; reads by a named constant are not counted.
  util       the static functions of `class Util`, the files defining them,
             and the calls `Util::name(...)` from function bodies (production
             and tests apart).
  cat        public data members of the cat sprite class (Cat, or Cats under
             its old name) that are not static or const, with the uses of
             each (`.name` / `->name`) and the files they are in.
  random     where random numbers come from: the C library's generators,
             Util's draw (retRandumNum or randomBelow), the yard's draw
             (YardContext::draw, counted with the bare `draw(` calls of a
             file that wraps it) and where generators are constructed.
  tags       getChildByTag / removeChildByTag / getChildByName calls, by
             folder; in the yard also whether the tag is one the calling part
             makes. A part is the files of one basename (GameLayer and
             GameLayerTouch are one). The tag of a call is the first named
             constant (kName) of its argument; it is the part's own when that
             constant appears in one of the part's addChild(node, z, TAG) or
             setTag(TAG) calls, crossing when another yard file makes it, and
             unresolved when the tag is a variable or made nowhere in the yard.
             The yard's own helpers that look a node up by tag (cat(tag),
             catByTag, bowlByTag, itemByTag) are counted beside.
  flags      the stored flags the yard polls every frame: the keys read
             (`raised(keys::X)`, `keys::get(keys::X)`) in GameLayer::update
             and the GameLayer functions it calls, each with the places in
             the game that raise it (`keys::set(keys::X, true)`).
  unused     functions declared in a header and never named in a function
             body anywhere (game/, bench/, android/, tests included), and
             those named only from tests. By name: an overload or another
             function of the same name counts as a use. Constructors,
             destructors, operators and overrides are left out.
  includes   quoted includes in game/ that name a game header without its
             folder ("Foo.h" rather than "yard/Foo.h"); a test's own helper
             beside it in its tests/ folder is not counted.
  testfiles  the naming styles of the test sources of the whole repository.

The numbers are approximations made by reading the text (no compiler), so
a count is comparable with the same count on another tree, not exact.
--details lists every counted place; --json prints everything as JSON.
"""
import argparse
import collections
import json
import os
import re
import sys

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
SOURCE_EXT = (".h", ".cpp")
WORD = r"[A-Za-z_]\w*"


# ---- reading the sources ----------------------------------------------------

def strip_code(text):
    """The text with comments blanked and string / char literals emptied
    (the quotes stay), every newline kept so offsets map to the same lines."""
    out, i, n = [], 0, len(text)
    while i < n:
        c = text[i]
        if text.startswith("//", i):
            j = text.find("\n", i)
            j = n if j < 0 else j
            out.append(" " * (j - i))
            i = j
        elif text.startswith("/*", i):
            j = text.find("*/", i + 2)
            j = n if j < 0 else j + 2
            out.append(re.sub(r"[^\n]", " ", text[i:j]))
            i = j
        elif c == 'R' and text.startswith('R"', i) and (i == 0 or not (text[i - 1].isalnum() or text[i - 1] == "_")):
            m = re.match(r'R"([^(\s]*)\(', text[i:])
            if not m:
                out.append(c)
                i += 1
                continue
            end = text.find(")" + m.group(1) + '"', i)
            end = n if end < 0 else end + len(m.group(1)) + 2
            out.append('""' + re.sub(r"[^\n]", " ", text[i + 2:end]))
            i = end
        elif c in "\"'":
            if c == "'" and i > 0 and text[i - 1].isalnum():  # digit separator 1'000
                out.append(c)
                i += 1
                continue
            j = i + 1
            while j < n and text[j] != c and text[j] != "\n":
                j += 2 if text[j] == "\\" else 1
            out.append(c + " " * (min(j, n) - i - 1) + (c if j < n else ""))
            i = j + 1
        else:
            out.append(c)
            i += 1
    return "".join(out)


class Source:
    """One file: its text without comments and literals, and which offsets lie
    inside a function body (as opposed to namespace or class scope)."""

    SCOPE_HEAD = re.compile(r"\b(class|struct|union|namespace|enum)\b|extern\s*\"\"\s*$")

    def __init__(self, root, rel):
        self.rel = rel
        with open(os.path.join(root, rel), encoding="utf-8", errors="replace") as f:
            self.raw = f.read()
        self.code = strip_code(self.raw)
        self.test = "/tests/" in "/" + rel or rel.startswith("tests/")
        self.folder = rel.split("/")[1] if rel.startswith("game/") and rel.count("/") >= 2 else ""
        self._body_spans()

    def _body_spans(self):
        """Spans (start, end) of function bodies and lambdas, outermost only,
        and of brace initialisers at scope level (which are neither)."""
        self.bodies, self.initialisers = [], []
        stack = []  # (kind, start) with kind scope / body / init
        last_stop = 0
        code = self.code
        for i, c in enumerate(code):
            if c == ";":
                last_stop = i + 1
            elif c == "{":
                head = code[last_stop:i]
                inside_body = any(k == "body" for k, _ in stack)
                if inside_body:
                    kind = "inner"
                elif self.SCOPE_HEAD.search(head) and not head.rstrip().endswith(")"):
                    kind = "scope"
                elif re.search(r"=\s*$", head) or (re.search(r"\w\s*$", head) and not re.search(
                        r"\)\s*(?:(?:const|override|final|noexcept|mutable|->\s*[\w:<>&*]+)\s*)*$", head)):
                    kind = "init"  # a brace initialiser: `T x{...}`, `= {...}`
                else:
                    kind = "body"
                stack.append((kind, i))
                last_stop = i + 1
            elif c == "}":
                if stack:
                    kind, start = stack.pop()
                    if kind == "body":
                        self.bodies.append((start, i + 1))
                    elif kind == "init" and not any(k in ("body", "init") for k, _ in stack):
                        self.initialisers.append((start, i + 1))
                last_stop = i + 1

    def in_body(self, offset):
        return any(a < offset < b for a, b in self.bodies)

    def at_scope(self, offset):
        return not self.in_body(offset) and not any(a < offset < b for a, b in self.initialisers)

    def line(self, offset):
        return self.code.count("\n", 0, offset) + 1


def load(root, folders):
    sources = []
    for folder in folders:
        base = os.path.join(root, folder)
        for dirpath, dirnames, filenames in os.walk(base):
            dirnames[:] = sorted(d for d in dirnames if not d.startswith("build"))
            for name in sorted(filenames):
                if name.endswith(SOURCE_EXT):
                    sources.append(Source(root, os.path.relpath(os.path.join(dirpath, name), root)))
    return sources


# ---- function declarations --------------------------------------------------

DECL = re.compile(r"(~?" + WORD + r")\s*\(")
NOT_NAMES = {"if", "for", "while", "switch", "return", "sizeof", "alignof", "decltype", "static_assert",
             "operator", "catch", "noexcept", "alignas", "defined", "__attribute__", "requires"}


def declarations(src):
    """(name, offset) of the functions declared at scope level in a file:
    a name followed by a parameter list, with a return type before it."""
    found = []
    code = src.code
    for m in DECL.finditer(code):
        name = m.group(1)
        if name in NOT_NAMES or name.isupper() or not src.at_scope(m.start()):
            continue
        start = max(code.rfind(c, 0, m.start()) for c in ";{}")
        head = re.sub(r"^\s*(public|private|protected)\s*:", "", code[start + 1:m.start()].strip()).strip()
        head = re.sub(r"^template\s*<.*?>\s*", "", head, flags=re.S)
        if head.count("<") > head.count(">"):
            continue  # inside template arguments: std::function<bool(int)>
        if (not head or "#" in head or "(" in head or re.search(r"\b(using|typedef|friend|operator)\b", head)
                or head.endswith(("::", ".", "->", "=", ",", "&&", "||"))
                or re.fullmatch(r"(explicit|constexpr|inline|virtual|\s)*", head)):
            continue  # no return type: a constructor, a macro, an expression
        depth, j = 0, m.end() - 1
        while j < len(code):
            depth += {"(": 1, ")": -1}.get(code[j], 0)
            if depth == 0:
                break
            j += 1
        ends = [x for x in (code.find(";", j), code.find("{", j)) if x >= 0]
        tail = code[j + 1:min(ends) if ends else len(code)]
        if re.search(r"\b(override|final)\b|=\s*delete", tail):
            continue
        found.append((name, m.start()))
    return found


def owner_of(src, offset):
    """The class or struct whose body holds the offset ('' at namespace scope)."""
    owner = ""
    for m in re.finditer(r"\b(class|struct)\s+(" + WORD + r")[^;{()]*\{", src.code[:offset]):
        depth = src.code.count("{", m.end(), offset) - src.code.count("}", m.end(), offset)
        if depth >= 0:
            owner = m.group(2)
    return owner


# ---- the counts ---------------------------------------------------------------

# The database's rows (Util::Row and friends); the catalogue parser's field
# lists (std::vector<std::string>) only through an accessor.
ROW_TYPE = r"(?:\w+::)?(?:Row|IntRow)\b"
ROWS_TYPE = r"(?:\w+::)?(?:Rows|IntRows)\b"
FIELDS_TYPE = r"(?:\w+::)?(?:Row|IntRow|std::vector<std::string>)"


def row_returning_functions(sources):
    """name -> 'row' / 'rows' for every declared function returning one."""
    kinds = {}
    for src in sources:
        for kind, typ in (("rows", ROWS_TYPE), ("row", ROW_TYPE)):
            for m in re.finditer(r"(?:const\s+)?" + typ + r"\s*[&*]?\s+(?:\w+::)?(" + WORD + r")\s*\(", src.code):
                kinds.setdefault(m.group(1), kind)
    return kinds


def row_names(src, header, functions):
    """name -> 'row' / 'rows' for the names that hold rows in one file."""
    names = {}
    text = src.code + "\n" + (header.code if header else "")
    for kind, typ in (("rows", ROWS_TYPE), ("row", ROW_TYPE)):
        for m in re.finditer(r"(?:const\s+)?" + typ + r"\s*([&*]?)\s*(?:const\s*)?[&*]?\s*(" + WORD + r")\s*(?![\w(])",
                             text):
            names[m.group(2)] = kind + ("*" if m.group(1) == "*" else "")
    changed = True
    while changed:
        changed = False
        for m in re.finditer(r"\bauto\s*([&*]?)\s*(" + WORD + r")\s*=\s*([\w:.>\-]*?)(" + WORD + r")\s*([\(\[])", text):
            name, callee, bracket = m.group(2), m.group(4), m.group(5)
            kind = None
            if bracket == "(" and callee in functions:
                kind = functions[callee]
            elif bracket == "[" and names.get(callee, "").startswith("rows"):
                kind = "row"
            if kind and names.get(name) != kind:
                names[name] = kind
                changed = True
        for m in re.finditer(r"\bfor\s*\(\s*(?:const\s+)?auto\s*&?\s*(" + WORD + r")\s*:\s*([\w:.>\-]*?)(" + WORD + r")\s*(\()?",
                             text):
            name, source, call = m.group(1), m.group(3), m.group(4)
            if (call and functions.get(source) == "rows") or (not call and names.get(source, "").startswith("rows")):
                if names.get(name) != "row":
                    names[name] = "row"
                    changed = True
    return names


def accessors(sources):
    """Functions whose first parameter is a row and second an index."""
    found = set()
    for src in sources:
        for m in re.finditer(r"(" + WORD + r")\s*\(\s*(?:const\s+)?" + FIELDS_TYPE + r"\s*&\s*\w+\s*,\s*"
                             r"(?:std::size_t|size_t|int|unsigned)\s+\w+\s*\)\s*(?:const\s*)?\{", src.code):
            found.add(m.group(1))
    return found


def count_rows(sources):
    production = [s for s in sources if not s.test and s.rel.startswith("game/")]
    functions = row_returning_functions(production)
    by_path = {s.rel: s for s in production}
    getters = accessors(production)
    places = []
    for src in production:
        header = by_path.get(src.rel[:-4] + ".h") if src.rel.endswith(".cpp") else None
        names = row_names(src, header, functions)
        row_like = [n for n, k in names.items() if k.startswith("row")]
        rows_like = [n for n, k in names.items() if k.startswith("rows")]
        pointers = [n for n, k in names.items() if k == "row*"]
        patterns = []
        if row_like:
            alt = "|".join(map(re.escape, sorted(row_like)))
            patterns.append(("x[N]", r"(?<![\w.>:])(?:" + alt + r")\s*\[\s*\d+\s*\]"))
            patterns.append(("x.at(N)", r"(?<![\w.>:])(?:" + alt + r")\s*(?:\.|->)\s*at\s*\(\s*\d+\s*\)"))
        if rows_like:
            alt = "|".join(map(re.escape, sorted(rows_like)))
            patterns.append(("x[i][N]", r"(?<![\w.>:])(?:" + alt + r")\s*\[[^\[\]]+\]\s*\[\s*\d+\s*\]"))
        if pointers:
            alt = "|".join(map(re.escape, sorted(pointers)))
            patterns.append(("(*x)[N]", r"\(\s*\*\s*(?:" + alt + r")\s*\)\s*\[\s*\d+\s*\]"))
        if getters:
            alt = "|".join(map(re.escape, sorted(getters)))
            patterns.append(("f(x, N)", r"(?<![\w.>])(?:\w+::)?(?:" + alt + r")\s*\(\s*[^,();]+?\s*,\s*\d+\s*\)"))
        for form, pattern in patterns:
            for m in re.finditer(pattern, src.code):
                if not src.in_body(m.start()):
                    continue
                before = src.code[max(0, m.start() - 40):m.start()]
                if form == "x[N]" and re.search(r"\b(char|int|float|double|bool|auto|unsigned|long|short)\s*$", before):
                    continue  # an array's declaration
                places.append((src.rel, src.line(m.start()), form, " ".join(m.group(0).split())))
    by_form = collections.Counter(p[2] for p in places)
    by_file = collections.Counter(p[0] for p in places)
    return {
        "total": len(places),
        "by_form": dict(sorted(by_form.items())),
        "by_file": dict(by_file.most_common()),
        "accessors": sorted(getters),
        "places": [f"{f}:{line}: {text}" for f, line, _, text in places],
    }


def count_util(sources):
    game = [s for s in sources if s.rel.startswith("game/")]
    header = next((s for s in game if not s.test and re.search(r"\bclass\s+Util\s*\{", s.code)), None)
    result = {"class": bool(header), "static_functions": 0, "defined_in": [], "calls": 0, "calling_files": 0,
              "test_calls": 0, "test_calling_files": 0}
    if not header:
        return result
    m = re.search(r"\bclass\s+Util\s*\{", header.code)
    body = header.code[m.end():header.code.find("\n};", m.end())]
    statics = re.findall(r"\bstatic\s+[^;{()=]*?\b(" + WORD + r")\s*\(", body)
    result["static_functions"] = len(statics)
    defined, calls, tests = set(), collections.Counter(), collections.Counter()
    names = set(statics)
    for src in game:
        for c in re.finditer(r"\bUtil::(" + WORD + r")\s*\(", src.code):
            if c.group(1) not in names:
                continue
            if src.in_body(c.start()):
                (tests if src.test else calls)[src.rel] += 1
            elif not src.test:
                defined.add(src.rel)
    result.update(defined_in=sorted(defined), calls=sum(calls.values()), calling_files=len(calls),
                  test_calls=sum(tests.values()), test_calling_files=len(tests),
                  by_file=dict(calls.most_common()))
    return result


def count_cat(sources):
    production = [s for s in sources if not s.test and s.rel.startswith("game/")]
    for src in production:
        m = re.search(r"\bclass\s+(Cats?)\s*(?:final\s*)?:\s*public\s+engine::Sprite\s*\{", src.code)
        if m:
            break
    else:
        return {"class": None, "public_mutable_fields": 0, "fields": {}}
    depth, i, access = 1, m.end(), "private"
    start = i
    fields = []
    while i < len(src.code) and depth:
        c = src.code[i]
        if c == "{":
            depth += 1
        elif c == "}":
            depth -= 1
            start = i + 1
        elif c == ";" and depth == 1:
            stmt = src.code[start:i].strip()
            access_match = re.match(r"^(public|private|protected)\s*:\s*", stmt)
            while access_match:
                access = access_match.group(1)
                stmt = stmt[access_match.end():]
                access_match = re.match(r"^(public|private|protected)\s*:\s*", stmt)
            head = stmt.split("=")[0]
            if (access == "public" and stmt and "(" not in head
                    and not re.search(r"\b(static|const|constexpr|using|typedef|friend|enum|struct|class)\b", head)):
                name = re.findall(WORD, head)[-1]
                fields.append(name)
            start = i + 1
        elif c == ":" and depth == 1 and re.search(r"\b(public|private|protected)\s*$", src.code[start:i]):
            access = re.search(r"\b(public|private|protected)\s*$", src.code[start:i]).group(1)
            start = i + 1
        i += 1
    uses = {}
    for name in fields:
        files = collections.Counter()
        for s in production:
            for u in re.finditer(r"(?:\.|->)\s*" + name + r"\b(?!\s*\()", s.code):
                files[s.rel] += 1
        uses[name] = {"uses": sum(files.values()), "files": len(files)}
    return {"class": m.group(1), "header": src.rel, "public_mutable_fields": len(fields), "fields": uses,
            "files_touching": len({f for s in production for name in fields
                                   if re.search(r"(?:\.|->)\s*" + name + r"\b(?!\s*\()", s.code) for f in [s.rel]})}


RANDOM_SOURCES = [
    ("C library (lrand48, drand48, rand)", r"(?<![\w:.>])(?:[ldm]rand48|rand)\s*\(\s*\)"),
    ("Util draw (retRandumNum / randomBelow)", r"\bUtil::(?:retRandumNum|randomBelow)\s*\("),
    ("YardContext::draw", r"\bYardContext::draw\s*\("),
]


def count_random(sources):
    production = [s for s in sources if not s.test and s.rel.startswith("game/")]
    result = {}
    for label, pattern in RANDOM_SOURCES:
        files = collections.Counter()
        for src in production:
            for m in re.finditer(pattern, src.code):
                if src.in_body(m.start()):
                    files[src.rel] += 1
            if label == "YardContext::draw" and re.search(r"\bdraw\s*\([^)]*\)\s*\{\s*return\s+YardContext::draw", src.code):
                # a file-local wrapper: its bare draw(...) calls are the yard's draws too
                bare = [m for m in re.finditer(r"(?<![\w:.>])draw\s*\(", src.code) if src.in_body(m.start())]
                files[src.rel] += len(bare)
        result[label] = {"uses": sum(files.values()), "files": len(files), "by_file": dict(files.most_common())}
    generators = []
    for src in production:
        for m in re.finditer(r"\bstd::(mt19937(?:_64)?|random_device|default_random_engine|minstd_rand0?)\b", src.code):
            generators.append(f"{src.rel}:{src.line(m.start())}: std::{m.group(1)}")
    seeds = []
    for src in production:
        for m in re.finditer(r"(?<![\w:.>])(srand48|srand|seed48)\s*\(", src.code):
            if src.in_body(m.start()):
                seeds.append(f"{src.rel}:{src.line(m.start())}: {m.group(1)}")
    in_use = sum(1 for v in result.values() if v["uses"])
    return {"sources_in_use": in_use, "sources": result, "generators_constructed": generators, "seedings": seeds}


BY_TAG = re.compile(r"\b(getChildByTag|removeChildByTag|getChildByName|removeChildByName)\b\s*(?:<[^<>]*>)?\s*\(")
YARD_HELPERS = re.compile(r"(?:\.|->)\s*(cat|catByTag|bowlByTag|itemByTag)\s*\(|(?<![\w:.>])(catByTag|bowlByTag|itemByTag)\s*\(")


def call_argument(code, open_paren):
    depth, j = 0, open_paren
    while j < len(code):
        if code[j] == "(":
            depth += 1
        elif code[j] == ")":
            depth -= 1
            if depth == 0:
                return code[open_paren + 1:j]
        j += 1
    return ""


def part_of(rel):
    base = os.path.basename(rel).rsplit(".", 1)[0]
    return "GameLayer" if base.startswith("GameLayer") else base


def count_tags(sources):
    production = [s for s in sources if not s.test and s.rel.startswith("game/")]
    by_folder = collections.Counter()
    calls = 0
    for src in production:
        for m in BY_TAG.finditer(src.code):
            if src.in_body(m.start()):
                by_folder[src.folder or os.path.dirname(src.rel)] += 1
                calls += 1
    yard = [s for s in production if s.folder == "yard"]
    makers = collections.defaultdict(set)  # tag constant -> parts that make it
    for src in yard:
        for m in re.finditer(r"\b(?:addChild|setTag)\s*\(", src.code):
            args = call_argument(src.code, m.end() - 1)
            parts = [a.strip() for a in split_arguments(args)]
            tag = parts[-1] if parts and (m.group(0).startswith("setTag") or len(parts) >= 3) else ""
            for k in re.findall(r"\bk[A-Z]\w*", tag)[:1]:
                makers[k].add(part_of(src.rel))
    own = crossing = unresolved = 0
    crossing_places = []
    for src in yard:
        part = part_of(src.rel)
        for m in BY_TAG.finditer(src.code):
            if not src.in_body(m.start()):
                continue
            arg = call_argument(src.code, m.end() - 1)
            named = re.findall(r"\bk[A-Z]\w*", arg)
            tag = named[0] if named else None
            if tag and part in makers.get(tag, ()):
                own += 1
            elif tag and makers.get(tag):
                crossing += 1
                crossing_places.append(f"{src.rel}:{src.line(m.start())}: {tag} (made by {', '.join(sorted(makers[tag]))})")
            else:
                unresolved += 1
    helpers = collections.Counter()
    for src in yard:
        for m in YARD_HELPERS.finditer(src.code):
            if src.in_body(m.start()):
                helpers[m.group(1) or m.group(2)] += 1
    return {"calls": calls, "by_folder": dict(by_folder.most_common()),
            "yard": {"calls": own + crossing + unresolved, "own": own, "crossing": crossing, "unresolved": unresolved,
                     "helper_lookups": dict(helpers.most_common())},
            "crossing_places": crossing_places}


def split_arguments(args):
    parts, depth, current = [], 0, []
    for c in args:
        if c in "(<[{":
            depth += 1
        elif c in ")>]}":
            depth -= 1
        if c == "," and depth == 0:
            parts.append("".join(current))
            current = []
        else:
            current.append(c)
    if current:
        parts.append("".join(current))
    return parts


def function_bodies(src, qualified):
    """name -> body text of `qualified::name(...) {...}` definitions in a file."""
    bodies = {}
    for m in re.finditer(r"\b" + qualified + r"::(" + WORD + r")\s*\([^;{]*\)\s*(?:const\s*)?\{", src.code):
        start = m.end() - 1
        span = next(((a, b) for a, b in src.bodies if a == start), None)
        if span:
            bodies[m.group(1)] = src.code[span[0]:span[1]]
    return bodies


def count_flags(sources):
    production = [s for s in sources if not s.test and s.rel.startswith("game/")]
    layer = [s for s in production if s.folder == "yard" and os.path.basename(s.rel).startswith("GameLayer")]
    bodies = {}
    for src in layer:
        bodies.update(function_bodies(src, "GameLayer"))
    seen, todo = set(), ["update"]
    while todo:
        name = todo.pop()
        if name in seen or name not in bodies:
            continue
        seen.add(name)
        for c in re.finditer(r"(?<![\w.>:])(" + WORD + r")\s*\(", bodies[name]):
            if c.group(1) in bodies:
                todo.append(c.group(1))
    polled = collections.OrderedDict()
    for name in sorted(seen):
        body = bodies[name]
        for k in re.finditer(r"\b(?:raised|keys::get)\s*\(\s*keys::(" + WORD + r")\s*\)", body):
            if body.count("{", 0, k.start()) - body.count("}", 0, k.start()) == 1:  # read every time, not in a branch
                polled.setdefault(k.group(1), 0)
    # A place that raises a flag: keys::set(keys::X, true), or keys::X handed
    # to a call that raises it later (a purchase's flag); GameLayer, which
    # reads and clears them, and the key list itself are not counted.
    for flag in polled:
        for src in production:
            if src in layer or os.path.basename(src.rel).startswith("Keys."):
                continue
            for m in re.finditer(r"\bkeys::" + flag + r"\b", src.code):
                before, after = src.code[max(0, m.start() - 30):m.start()], src.code[m.end():m.end() + 12]
                if re.search(r"keys::get\s*\(\s*$", before) or re.match(r"\s*,\s*false\b", after):
                    continue
                polled[flag] += 1
    return {"per_frame_functions": sorted(seen), "flags_polled": len(polled), "raised_at": dict(polled)}


def count_unused(sources):
    production_headers = [s for s in sources if not s.test and s.rel.startswith("game/") and s.rel.endswith(".h")]
    uses = collections.defaultdict(lambda: [0, 0])  # name -> [production, tests]
    call = re.compile(r"(" + WORD + r")\s*(?:<[^<>;]*>)?\s*\(|(?:::|&)\s*(" + WORD + r")|(?<=[(,])\s*(" + WORD + r")\s*(?=[,)])")
    for src in sources:
        # named in a body, in an initialiser (a table of member functions,
        # a default member value) or by its address
        # (a call, a name after :: or &, a name handed over as an argument;
        # a variable of the same name is not a use unless it is handed over)
        for a, b in src.bodies + src.initialisers:
            for m in call.finditer(src.code, a, b):
                uses[m.group(1) or m.group(2) or m.group(3)][1 if src.test else 0] += 1
        for m in re.finditer(r"&\s*(?:\w+::)*(" + WORD + r")", src.code):
            if src.at_scope(m.start()):
                uses[m.group(1)][1 if src.test else 0] += 1
    never, only_tests = [], []
    for src in production_headers:
        classes = set(re.findall(r"\b(?:class|struct)\s+(" + WORD + r")", src.code))
        for name, offset in declarations(src):
            if name.startswith("~") or name in classes or name == "main":
                continue
            production, tests = uses.get(name, (0, 0))
            place = f"{src.rel}:{src.line(offset)}: {owner_of(src, offset) + '::' if owner_of(src, offset) else ''}{name}"
            if production == 0 and tests == 0:
                never.append(place)
            elif production == 0:
                only_tests.append(place)
    return {"never_called": len(never), "called_only_from_tests": len(only_tests),
            "never": never, "only_tests": only_tests}


def count_includes(sources):
    game = [s for s in sources if s.rel.startswith("game/")]
    # The layers' headers; a test's helper beside it (a fixture in the same
    # tests/ folder) is not one.
    headers = {os.path.basename(s.rel) for s in game if s.rel.endswith(".h") and "/tests/" not in s.rel}
    total = bare = 0
    for src in game:
        for m in re.finditer(r'^[ \t]*#[ \t]*include[ \t]*"([^"]+)"', src.raw, re.M):
            name = m.group(1)
            if name.startswith("engine/"):
                continue
            total += 1
            if "/" not in name and name in headers:
                bare += 1
    return {"quoted_game_includes": total, "without_folder": bare}


def count_test_files(root):
    styles = collections.Counter()
    for dirpath, dirnames, filenames in os.walk(root):
        rel = os.path.relpath(dirpath, root)
        dirnames[:] = [d for d in dirnames if not d.startswith((".", "build"))]
        if "test" not in rel.lower():
            continue
        for name in filenames:
            if not name.endswith(".cpp"):
                continue
            stem = name[:-4]
            if stem.endswith("Tests"):
                styles["FooTests.cpp"] += 1
            elif stem.endswith("Test"):
                styles["FooTest.cpp"] += 1
            elif stem.endswith("_test"):
                styles["foo_test.cpp"] += 1
            elif stem.startswith("test_"):
                styles["test_foo.cpp"] += 1
    return dict(styles.most_common())


# ---- output ---------------------------------------------------------------------

def report(c, details):
    rows, util, cat, rnd, tags, flags, unused = (c[k] for k in ("rows", "util", "cat", "random", "tags", "flags",
                                                                 "unused"))
    out = []
    forms = ", ".join(f"{k} {v}" for k, v in rows["by_form"].items())
    out.append(f"Positional row reads: {rows['total']} ({forms})")
    out.append("  by file: " + ", ".join(f"{os.path.basename(f)} {n}" for f, n in rows["by_file"].items()))
    if util["class"]:
        out.append(f"Util: {util['static_functions']} static functions defined in {len(util['defined_in'])} files; "
                   f"called {util['calls']} times from {util['calling_files']} files "
                   f"(and {util['test_calls']} times from {util['test_calling_files']} test files)")
    else:
        out.append("Util: no class Util")
    if cat["class"]:
        busiest = sorted(cat["fields"].items(), key=lambda kv: -kv[1]["uses"])[:3]
        out.append(f"Cat ({cat['class']}): {cat['public_mutable_fields']} public mutable fields, used from "
                   f"{cat['files_touching']} files; most used: "
                   + ", ".join(f"{n} {u['uses']} uses in {u['files']} files" for n, u in busiest))
    out.append(f"Random sources in use: {rnd['sources_in_use']}")
    for label, v in rnd["sources"].items():
        out.append(f"  {label}: {v['uses']} uses in {v['files']} files")
    out.append(f"  generators constructed: {len(rnd['generators_constructed'])}; seedings: {len(rnd['seedings'])}")
    y = tags["yard"]
    out.append(f"By-tag calls: {tags['calls']} in the game ("
               + ", ".join(f"{k} {v}" for k, v in tags["by_folder"].items()) + ")")
    out.append(f"  in the yard: {y['calls']} ({y['own']} own, {y['crossing']} crossing parts, "
               f"{y['unresolved']} unresolved); the yard's by-tag helpers: "
               + ", ".join(f"{k} {v}" for k, v in y["helper_lookups"].items()))
    out.append(f"Stored flags polled per frame in GameLayer: {flags['flags_polled']} ("
               + ", ".join(f"{k} raised at {v}" for k, v in flags["raised_at"].items()) + ")")
    out.append(f"Functions declared and never called: {unused['never_called']} "
               f"(and {unused['called_only_from_tests']} called only from tests)")
    for place in unused["never"]:
        out.append("  " + place)
    inc = c["includes"]
    out.append(f"Quoted game includes without their folder: {inc['without_folder']} of {inc['quoted_game_includes']}")
    out.append("Test file names: " + ", ".join(f"{k} {v}" for k, v in c["testfiles"].items()))
    if details:
        out.append("\nRow reads:")
        out += ["  " + p for p in rows["places"]]
        out.append("Util calls by file:")
        out += [f"  {f} {n}" for f, n in util.get("by_file", {}).items()]
        out.append("Cat fields:")
        out += [f"  {n}: {u['uses']} uses in {u['files']} files" for n, u in cat["fields"].items()]
        out.append("Random draws by file:")
        for label, v in rnd["sources"].items():
            out += [f"  {label}: {f} {n}" for f, n in v["by_file"].items()]
        out += ["  " + g for g in rnd["generators_constructed"] + rnd["seedings"]]
        out.append("By-tag calls crossing parts in the yard:")
        out += ["  " + p for p in tags["crossing_places"]]
        out.append("Functions called only from tests:")
        out += ["  " + p for p in unused["only_tests"]]
    return "\n".join(out)


def measure(root):
    sources = load(root, ["game", "bench", "android"])
    return {
        "rows": count_rows(sources),
        "util": count_util(sources),
        "cat": count_cat(sources),
        "random": count_random(sources),
        "tags": count_tags(sources),
        "flags": count_flags(sources),
        "unused": count_unused(sources),
        "includes": count_includes(sources),
        "testfiles": count_test_files(root),
    }


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--json", action="store_true", help="everything as JSON")
    ap.add_argument("--details", action="store_true", help="list every counted place")
    ap.add_argument("--root", default=ROOT, help="the repository to measure (default: this one)")
    args = ap.parse_args()
    counts = measure(os.path.abspath(args.root))
    if args.json:
        json.dump(counts, sys.stdout, indent=1)
        print()
    else:
        print(report(counts, args.details))
    return 0


if __name__ == "__main__":
    sys.exit(main())
