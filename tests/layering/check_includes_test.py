#!/usr/bin/env python3
"""The include check itself: every spelling of an upward include fails it,
and every spelling of an allowed one passes. Each case lays down a small
tree of its own and runs the check on it."""
import pathlib
import sys
import tempfile

sys.path.insert(0, str(pathlib.Path(__file__).parent))
import check_includes  # noqa: E402

FILES = ["src/platform/values/text.h", "src/platform/storage/table.h",
         "src/platform/terminal/screen.h", "src/shell/session.h",
         "src/ledger/posting.h", "tests/support/screen_fixture.h"]

# (file that includes, the include line, whether the check must fail)
CASES = [
    ("src/ledger/posting.cpp", '#include "shell/session.h"', True),
    ("src/ledger/posting.cpp", '#include <shell/session.h>', True),
    ("src/ledger/posting.cpp", '#include "../shell/session.h"', True),
    ("src/ledger/posting.cpp", '#include "../ledger/../shell/session.h"', True),
    ("src/ledger/posting.cpp", '#  include   "shell/session.h"', True),
    ("src/platform/values/text.cpp", '#include "platform/storage/table.h"', True),
    ("src/platform/values/text.cpp", '#include "../storage/table.h"', True),
    ("src/platform/storage/table.cpp", '#include "../values/text.h"', False),
    ("src/platform/storage/table.cpp", '#include "platform/values/text.h"', False),
    ("src/platform/storage/table.cpp", '#include "platform/terminal/screen.h"', True),
    ("src/platform/storage/table.cpp", '#include "../terminal/screen.h"', True),
    ("src/ledger/posting.cpp", '#include "platform/storage/table.h"', False),
    ("src/ledger/posting.cpp", '#include "posting.h"', False),
    ("src/ledger/posting.cpp", '#include <vector>', False),
    ("src/shell/session.cpp", '#include "ledger/posting.h"', False),
    ("tests/ledger/posting_test.cpp", '#include "support/screen_fixture.h"', True),
    ("tests/shell/session_test.cpp", '#include "support/screen_fixture.h"', False),
]


def run_case(including: str, line: str) -> list:
    with tempfile.TemporaryDirectory() as tmp:
        root = pathlib.Path(tmp)
        for name in FILES:
            (root / name).parent.mkdir(parents=True, exist_ok=True)
            (root / name).write_text("#pragma once\n")
        (root / "tests/support/screen_fixture.h").write_text('#include "shell/session.h"\n')
        (root / "bench").mkdir()
        (root / "fuzz").mkdir()
        path = root / including
        path.parent.mkdir(parents=True, exist_ok=True)
        path.write_text(line + "\n")
        return list(check_includes.faults(root))


# Pair cycles inside a layer: (files with their one include each, whether the
# check must fail). Either file of a pair may close the cycle.
PAIR_CASES = [
    ({"src/platform/storage/a.cpp": '#include "platform/storage/b.h"',
      "src/platform/storage/b.cpp": '#include "platform/storage/a.h"'}, True),
    ({"src/platform/storage/a.h": '#include "platform/storage/b.h"',
      "src/platform/storage/b.cpp": '#include "a.h"'}, True),
    ({"src/platform/storage/a.cpp": '#include "platform/storage/b.h"',
      "src/platform/storage/b.cpp": '#include "platform/storage/c.h"'}, False),
    ({"src/platform/storage/a.cpp": '#include "platform/storage/a.h"'}, False),
    # Across layers the layer check speaks; a pair cycle is one folder's.
    ({"src/ledger/a.cpp": '#include "platform/storage/b.h"'}, False),
]


def run_pair_case(files: dict) -> list:
    with tempfile.TemporaryDirectory() as tmp:
        root = pathlib.Path(tmp)
        for stem in ("a", "b", "c"):
            for folder in ("src/platform/storage", "src/ledger"):
                for ext in (".h", ".cpp"):
                    path = root / folder / (stem + ext)
                    path.parent.mkdir(parents=True, exist_ok=True)
                    path.write_text("#pragma once\n" if ext == ".h" else "\n")
        for name, line in files.items():
            (root / name).write_text(line + "\n")
        return list(check_includes.pair_cycles(root))


def main() -> int:
    wrong = 0
    for including, line, must_fail in CASES:
        found = run_case(including, line)
        if bool(found) != must_fail:
            wrong += 1
            print(f"{including}: {line}: expected {'a fault' if must_fail else 'none'}, got {found}")
    for files, must_fail in PAIR_CASES:
        found = run_pair_case(files)
        if bool(found) != must_fail:
            wrong += 1
            print(f"{files}: expected {'a pair cycle' if must_fail else 'none'}, got {found}")
    total = len(CASES) + len(PAIR_CASES)
    print(f"{total - wrong} passed, {wrong} failed")
    return 1 if wrong else 0


if __name__ == "__main__":
    sys.exit(main())
