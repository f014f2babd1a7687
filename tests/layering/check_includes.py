#!/usr/bin/env python3
"""Fails when an #include points up the layers.

The folders of src/ are layers, from the bottom: platform, ledger, shell, then
accounts, entry, reports and banking side by side, then app, then demo. A file
may include its own folder and the folders beneath it, never one above it nor
one beside it on the same level. A test folder of tests/ stands at the level
of the layer it is named after; a fixture of tests/support stands at the
highest layer it includes (the shell's for most, the platform's for the
write sweep), and is checked against the shell's. A program's main()
(*_main.cpp) is checked as a file of its folder; the benchmarks and the fuzz
targets stand above them all.

Usage: check_includes.py SOURCE_DIR
"""
import pathlib
import re
import sys

LEVEL = {
    "platform": 0,
    "ledger": 1,
    "shell": 2,
    "accounts": 3,
    "entry": 3,
    "reports": 3,
    "banking": 3,
    "app": 4,
    "demo": 5,
}
INCLUDE = re.compile(r'^\s*#\s*include\s+"([a-z_]+)/[^"]+"', re.M)
SUPPORT_INCLUDE = re.compile(r'^\s*#\s*include\s+"support/([^"]+)"', re.M)


def support_layer(root: pathlib.Path, header: str, seen=()) -> str:
    """The highest layer a fixture of tests/support includes, through the
    fixtures it includes in turn."""
    path = root / "tests" / "support" / header
    if header in seen or not path.is_file():
        return "shell"
    text = path.read_text(encoding="utf-8", errors="replace")
    layers = [m.group(1) for m in INCLUDE.finditer(text) if m.group(1) in LEVEL]
    layers += [support_layer(root, m.group(1), seen + (header,))
               for m in SUPPORT_INCLUDE.finditer(text)]
    return max(layers, key=LEVEL.get, default="platform")


def allowed(own: str, target: str) -> bool:
    if own == target:
        return True
    return LEVEL[target] < LEVEL[own]


def main() -> int:
    root = pathlib.Path(sys.argv[1])
    faults = []
    for top in ("src", "tests", "bench", "fuzz"):
        for path in sorted((root / top).rglob("*")):
            if path.suffix not in (".h", ".cpp") or not path.is_file():
                continue
            parts = path.relative_to(root / top).parts
            if top == "src" or top == "tests":
                own = parts[0] if len(parts) > 1 else None
            else:
                own = None  # benchmarks and fuzz targets stand above everything
            if own == "support":
                own = "shell"  # the fixtures every screen test stands on
            if top == "tests" and own in ("kav_report", "kav_import"):
                own = "demo"  # the command-line program tested on demo ledgers
            if own not in LEVEL:
                continue
            text = path.read_text(encoding="utf-8", errors="replace")
            for match in INCLUDE.finditer(text):
                target = match.group(1)
                if target == "support":
                    target = support_layer(root, SUPPORT_INCLUDE.match(match.group(0)).group(1))
                if target in LEVEL and not allowed(own, target):
                    line = text.count("\n", 0, match.start()) + 1
                    faults.append(f"{path.relative_to(root)}:{line}: {own} includes {target}")
    for fault in faults:
        print(fault)
    print(f"{len(faults)} includes point up or across a layer")
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
