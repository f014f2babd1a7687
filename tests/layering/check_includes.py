#!/usr/bin/env python3
"""Fails when an #include points up the layers.

The folders of src/ are layers, from the bottom: platform, ledger, shell, then
accounts, entry, reports, banking and repair side by side, then app, then
demo. A file may include its own folder and the folders beneath it, never one
above it nor one beside it on the same level. A folder's sub-folders that are
layers of their own (LEVEL lists them) are ordered the same way among
themselves, below everything their parent sits under.

Every include the compiler could take as one of the project's files is
checked, whatever its spelling: "shell/session.h" and <shell/session.h>
against src/ (the include path), "../shell/session.h" or "session.h" against
the including file's own folder first. An include that names no file of the
project (<vector>, <gtest/gtest.h>) is not ours and is left alone.

A test folder of tests/ stands at the level of the layer it is named after; a
fixture of tests/support stands at the highest layer it includes (the
shell's for most, the platform's for the write sweep), and is checked
against the shell's. A program's main() (*_main.cpp) is checked as a file of
its folder; the benchmarks and the fuzz targets stand above them all.

Inside a layer, two .h/.cpp pairs must not include each other: when a.h or
a.cpp includes b.h and b.h or b.cpp includes a.h, neither can be understood,
tested or changed without the other, and one of them hides the seam between
them (a helper both use, a small interface). Such a pair cycle fails too.

Usage: check_includes.py SOURCE_DIR
"""
import pathlib
import re
import sys

# Folder of src/ -> its level. A longer folder name wins over its parent, so
# a sub-folder can sit below the folders that use it while its parent's other
# files keep the parent's level.
LEVEL = {
    "platform": 0,
    "platform/values": 0,
    "platform/storage": 0.5,
    "platform/terminal": 0.5,
    "platform/printing": 0.5,
    "ledger": 1,
    "shell": 2,
    "accounts": 3,
    "entry": 3,
    "reports": 3,
    "banking": 3,
    "repair": 3,
    "app": 4,
    "demo": 5,
}
# Tests named after something other than a layer, and where they stand.
TEST_FOLDER_LAYER = {"support": "shell", "kav_report": "demo", "kav_sql": "demo",
                     "kav_import": "demo"}

INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]', re.M)


def layer_of(src_relative: pathlib.PurePosixPath):
    """The layer a file of src/ belongs to: the longest LEVEL folder that
    holds it, or None for a file outside every layer."""
    parts = src_relative.parts[:-1]
    for n in range(len(parts), 0, -1):
        name = "/".join(parts[:n])
        if name in LEVEL:
            return name
    return None


def allowed(own: str, target: str) -> bool:
    if own == target:
        return True
    # A sub-folder layer and its parent: the parent's loose files may use the
    # sub-folder, never the other way round.
    if own.startswith(target + "/"):
        return False
    if target.startswith(own + "/"):
        return True
    return LEVEL[target] < LEVEL[own]


class Project:
    def __init__(self, root: pathlib.Path):
        self.root = root.resolve()
        self.src = self.root / "src"
        self.support_cache = {}

    def resolve(self, including: pathlib.Path, quote: str, name: str):
        """The project file an include names, or None. Quoted includes look
        beside the including file first, as the compiler does; both forms
        then look in src/ and tests/ (the project's include folders)."""
        candidates = []
        if quote == '"':
            candidates.append(including.parent / name)
        candidates += [self.src / name, self.root / "tests" / name]
        for candidate in candidates:
            try:
                path = candidate.resolve()
            except OSError:
                continue
            if path.is_file() and self.root in path.parents:
                return path
        return None

    def target_layer(self, path: pathlib.Path, seen=()):
        """The layer an included file stands on: its src/ folder, or for a
        fixture of tests/support the highest layer it includes in turn."""
        if self.src in path.parents:
            return layer_of(pathlib.PurePosixPath(path.relative_to(self.src).as_posix()))
        support = self.root / "tests" / "support"
        if support in path.parents:
            if path in seen:
                return None
            if path not in self.support_cache:
                layers = [layer for _, layer, _ in self.includes(path, seen + (path,))
                          if layer is not None]
                self.support_cache[path] = max(layers, key=lambda l: LEVEL[l], default="platform")
            return self.support_cache[path]
        return None

    def includes(self, path: pathlib.Path, seen=()):
        """(line, target layer, spelling) of every include of the project."""
        text = path.read_text(encoding="utf-8", errors="replace")
        for match in INCLUDE.finditer(text):
            target = self.resolve(path, match.group(1), match.group(2))
            if target is None:
                continue
            line = text.count("\n", 0, match.start()) + 1
            yield line, self.target_layer(target, seen), match.group(0).strip()

    def own_layer(self, path: pathlib.Path):
        top, *rest = path.relative_to(self.root).parts
        if top == "src":
            return layer_of(pathlib.PurePosixPath("/".join(rest)))
        if top == "tests" and len(rest) > 1:
            folder = TEST_FOLDER_LAYER.get(rest[0], rest[0])
            return folder if folder in LEVEL else None
        return None  # benchmarks and fuzz targets stand above everything


def faults(root: pathlib.Path):
    project = Project(root)
    for top in ("src", "tests", "bench", "fuzz"):
        for path in sorted((project.root / top).rglob("*")):
            if path.suffix not in (".h", ".cpp") or not path.is_file():
                continue
            own = project.own_layer(path)
            if own is None:
                continue
            for line, target, spelling in project.includes(path):
                if target is not None and not allowed(own, target):
                    yield (f"{path.relative_to(project.root)}:{line}: {own} includes "
                           f"{target} ({spelling})")


def pair_cycles(root: pathlib.Path):
    """Each two .h/.cpp pairs of one folder of src/ that include each other's
    header, once, with the include that closes each direction."""
    project = Project(root)
    uses = {}  # pair (folder/stem) -> {other pair: (file, line, spelling)}
    for path in sorted(project.src.rglob("*")):
        if path.suffix not in (".h", ".cpp") or not path.is_file():
            continue
        pair = path.with_suffix("")
        for match in INCLUDE.finditer(path.read_text(encoding="utf-8", errors="replace")):
            target = project.resolve(path, match.group(1), match.group(2))
            if target is None or target.suffix != ".h" or target.parent != path.parent:
                continue
            other = target.with_suffix("")
            if other == pair:
                continue
            line = path.read_text(encoding="utf-8", errors="replace").count(
                "\n", 0, match.start()) + 1
            uses.setdefault(pair, {}).setdefault(other, (path, line, match.group(0).strip()))
    for a in sorted(uses):
        for b in sorted(uses[a]):
            if a < b and a in uses.get(b, {}):
                (fa, la, sa), (fb, lb, sb) = uses[a][b], uses[b][a]
                yield (f"{fa.relative_to(project.root)}:{la} ({sa}) and "
                       f"{fb.relative_to(project.root)}:{lb} ({sb}): the pairs "
                       f"{a.name} and {b.name} include each other")


def main() -> int:
    root = pathlib.Path(sys.argv[1])
    found = list(faults(root))
    for fault in found:
        print(fault)
    print(f"{len(found)} includes point up or across a layer")
    cycles = list(pair_cycles(root))
    for cycle in cycles:
        print(cycle)
    print(f"{len(cycles)} pairs of files include each other")
    return 1 if found or cycles else 0


if __name__ == "__main__":
    sys.exit(main())
