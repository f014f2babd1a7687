#!/usr/bin/env python3
"""Fails when code outside src/ledger names a field of a shared table by string.

The chart, the batches, the banks and the reconciliation items are read and
written through their typed records beside their layouts in src/ledger
(chart_record.h, batch_record.h, bank_record.h, reconciliation_item.h); a
name the generic table layer must still be given (a field a search reads
alone, an index key) is a constant of the record. So the field names of
those layouts appear as string literals only in src/ledger.

Usage: check_field_names.py SOURCE_DIR
"""
import pathlib
import re
import sys

# The delivered templates whose tables have a typed record.
TYPED_TEMPLATES = ("ACCTMPLT", "BATTMPLT", "BNKTMPLT", "BRFTMPLT")

LITERAL = re.compile(r'"([A-Z][A-Z0-9_]{2,9})"')


def typed_field_names(layouts_cpp: str) -> set:
    """The field names of the typed templates, read from layouts.cpp: the
    chart's fields are the `accounts` layout, the others are written inline
    after their template's name."""
    names = set()
    accounts = re.search(r"Layout accounts = \{(.*?)\};", layouts_cpp, re.S)
    if accounts:
        names.update(re.findall(r'[CNDL]\("([A-Z0-9_]+)"', accounts.group(1)))
    for template in TYPED_TEMPLATES[1:]:
        block = re.search(r'\{"' + template + r'",\s*\{(.*?)\}\},', layouts_cpp, re.S)
        if block:
            names.update(re.findall(r'[CNDL]\("([A-Z0-9_]+)"', block.group(1)))
    return names


def main() -> int:
    root = pathlib.Path(sys.argv[1])
    layouts = (root / "src" / "ledger" / "layouts.cpp").read_text(encoding="utf-8")
    names = typed_field_names(layouts)
    if len(names) < 20:
        print(f"only {len(names)} field names read from layouts.cpp: the check cannot see them")
        return 1
    faults = []
    for path in sorted((root / "src").rglob("*")):
        if path.suffix not in (".h", ".cpp") or not path.is_file():
            continue
        if path.relative_to(root / "src").parts[0] == "ledger":
            continue
        text = path.read_text(encoding="utf-8", errors="replace")
        for match in LITERAL.finditer(text):
            if match.group(1) in names:
                line = text.count("\n", 0, match.start()) + 1
                faults.append(f"{path.relative_to(root)}:{line}: field {match.group(1)} by name")
    for fault in faults:
        print(fault)
    print(f"{len(faults)} fields of a typed table named outside src/ledger")
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
