#!/usr/bin/env python3
"""tools/include-graph.py on small source trees: which include lines it
resolves to which folder, and when --check fails."""
import json
import os
import subprocess
import sys
import tempfile
import unittest

SCRIPT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "include-graph.py")


def run_on(files, units, scopes=("game",)):
    """files: {relative path: text}; units: [(source, [include dirs])], all relative to the tree."""
    with tempfile.TemporaryDirectory() as root:
        for path, text in files.items():
            full = os.path.join(root, path)
            os.makedirs(os.path.dirname(full), exist_ok=True)
            with open(full, "w") as f:
                f.write(text)
        build = os.path.join(root, "build")
        os.makedirs(build)
        entries = [{"directory": build, "file": os.path.join(root, src),
                    "command": "c++ " + " ".join(f"-I{os.path.join(root, d)}" for d in dirs) + f" -c {src}"}
                   for src, dirs in units]
        db = os.path.join(build, "compile_commands.json")
        with open(db, "w") as f:
            json.dump(entries, f)
        args = [sys.executable, SCRIPT, "--root", root, "--compile-commands", db, "--check"]
        for s in scopes:
            args += ["--scope", s]
        done = subprocess.run(args, capture_output=True, text=True)
        return done.returncode, done.stdout


class IncludeGraphTest(unittest.TestCase):
    def test_cases(self):
        # (what, files, units, scopes, expected status, texts the report must hold)
        cases = [
            ("two folders including each other through the include path is a cycle, with its evidence",
             {"game/low/Low.h": '#pragma once\n\n#include "High.h"\n', "game/low/Low.cpp": '#include "Low.h"\n',
              "game/high/High.h": "\n", "game/high/High.cpp": '#include "Low.h"\n'},
             [("game/low/Low.cpp", ["game/low", "game/high"]), ("game/high/High.cpp", ["game/low"])],
             ("game",), 1,
             ["Cycle among game/high, game/low", 'game/low/Low.h:3 includes "High.h"']),
            ("a header reached only through another unit is resolved with that unit's include path",
             {"game/low/Low.h": '#include "Base.h"\n', "game/base/Base.h": "\n",
              "game/high/High.cpp": '#include "Low.h"\n'},
             [("game/high/High.cpp", ["game/low", "game/base"])],
             ("game",), 0,
             ["game/high -> game/low (1)", "game/low -> game/base (1)", "No cycles"]),
            ("a quoted include is found next to its file before the include path",
             {"game/low/Low.cpp": '#include "Shared.h"\n', "game/low/Shared.h": "\n",
              "game/high/Shared.h": '#include "Low.h"\n', "game/low/Low.h": "\n"},
             [("game/low/Low.cpp", ["game/high", "game/low"])],
             ("game",), 0, ["No cycles"]),
            ("an angle include is not looked up next to its file",
             {"game/low/Low.cpp": "#include <Shared.h>\n", "game/low/Shared.h": '#include "x"\n',
              "game/high/Shared.h": "\n"},
             [("game/low/Low.cpp", ["game/high"])],
             ("game",), 0, ["game/low -> game/high (1)"]),
            ("a cycle outside the scopes checked is left alone",
             {"other/a/A.cpp": '#include "B.h"\n', "other/a/A.h": "\n",
              "other/b/B.h": '#include "A.h"\n'},
             [("other/a/A.cpp", ["other/a", "other/b"])],
             ("game",), 0, ["No cycles"]),
        ]
        for what, files, units, scopes, status, texts in cases:
            with self.subTest(what):
                code, out = run_on(files, units, scopes)
                self.assertEqual(code, status, out)
                for text in texts:
                    self.assertIn(text, out)

    def test_a_missing_compile_database_is_an_error_not_a_pass(self):
        done = subprocess.run([sys.executable, SCRIPT, "--compile-commands", "/nonexistent/compile_commands.json",
                               "--check"], capture_output=True, text=True)
        self.assertEqual(done.returncode, 2, done.stdout + done.stderr)


if __name__ == "__main__":
    unittest.main()
