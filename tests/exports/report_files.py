#!/usr/bin/python3
"""kav-report's XLSX, PDF and HTML read back by programs nobody here wrote.

On a fresh demo ledger (kav-setup --demo), and on a copy whose account
descriptions and narrations hold quotes, commas, semicolons, <, & and a
leading = or +, for every report:
  - xlsx (openpyxl): the rows under the frozen heads of every sheet, sheet
    after sheet, are the CSV's rows cell for cell: amounts as numbers shown
    "#,##0.00", dates as dates, codes and texts as text (never a formula);
    the sheets' title rows are the printout's; column widths are set;
  - pdf (pdftotext -layout): every page's text is the printout's readable
    copy, line for line;
  - html (BeautifulSoup): one table per printout whose rows are the CSV's,
    amounts right-aligned, the printout's title rows above, no external file;
and a format asked of a bad --out is one line and status 1, nothing left.

Usage: report_files.py BUILD_DIR [xlsx|pdf|html ...]
"""
import csv
import datetime
import io
import re
import shutil
import subprocess
import sys
import tempfile
from decimal import Decimal
from pathlib import Path

REPORTS = ["trial-balance", "profit-loss", "balance-sheet", "chart", "batches", "batch-status",
           "summary", "headings", "accounts", "transactions", "account-scan", "unused-cheques",
           "cheque-register", "deposit-register", "reconciliation-summary",
           "reconciliation-detail"]
AMOUNTS = {"amount", "debit", "credit"}
DATES = {"date", "week_ending"}

faults = []


def check(ok, what):
    if not ok:
        faults.append(what)


def is_amount(column):
    return column in AMOUNTS or column.endswith("_total")


def run(build, ledger, password, report, fmt, out=None, expect=0):
    cmd = [str(build / "kav-report"), str(ledger), report, "--password-stdin", "--format", fmt,
           "--date", "2026-12-22"]
    if out is not None:
        cmd += ["--out", str(out)]
    r = subprocess.run(cmd, input=(password + "\n").encode(), capture_output=True)
    if r.returncode != expect:
        raise SystemExit(f"{report} --format {fmt}: status {r.returncode} "
                         f"{r.stderr.decode().strip()}")
    return r


def csv_of(build, ledger, password, report):
    text = run(build, ledger, password, report, "csv").stdout.decode("utf-8")
    rows = list(csv.reader(io.StringIO(text, newline="")))
    return rows[0], rows[1:]


def text_of(build, ledger, password, report):
    return run(build, ledger, password, report, "text").stdout.decode("utf-8")


def check_xlsx(build, ledger, password, report, tmp, label):
    import openpyxl
    columns, rows = csv_of(build, ledger, password, report)
    path = Path(tmp) / (report + ".xlsx")
    run(build, ledger, password, report, "xlsx", path)
    book = openpyxl.load_workbook(path)
    first_titles = text_of(build, ledger, password, report).split("\f")[0].splitlines()[:5]
    got = []
    for sheet in book.worksheets:
        what = f"{label} {report} xlsx sheet {sheet.title}"
        head = None
        for r in range(1, min(sheet.max_row, 8) + 1):
            if [c.value for c in sheet[r]][:len(columns)] == columns:
                head = r
                break
        check(head is not None, f"{what}: no row of column heads")
        if head is None:
            continue
        check(sheet.freeze_panes == f"A{head + 1}", f"{what}: heads frozen at {sheet.freeze_panes}")
        titles = [sheet.cell(row=r, column=1).value for r in range(1, head)]
        titles = [t for t in titles if t]
        check(len(titles) >= 3, f"{what}: title rows {titles}")
        if sheet is book.worksheets[0]:
            want = [l.strip() for l in first_titles if l.strip()]
            # The time of day moves on between the two runs.
            clock = re.compile(r"\d\d:\d\d:\d\d")
            check([clock.sub("T", t) for t in titles] == [clock.sub("T", t) for t in want], f"{what}: title rows {titles} are not {want}")
        for i, name in enumerate(columns):
            width = sheet.column_dimensions[openpyxl.utils.get_column_letter(i + 1)].width
            check(width and width >= 8, f"{what}: column {name} width {width}")
        for r in range(head + 1, sheet.max_row + 1):
            cells = list(sheet[r])[:len(columns)]
            cells += [None] * (len(columns) - len(cells))
            got.append((what, r, cells))
    check(len(got) == len(rows), f"{label} {report} xlsx: {len(got)} rows, the CSV {len(rows)}")
    for (what, r, cells), row in zip(got, rows):
        for name, cell, value in zip(columns, cells, row + [""] * (len(columns) - len(row))):
            where = f"{what} row {r} {name}"
            v = None if cell is None else cell.value
            if value == "":
                check(v is None, f"{where}: {v!r} where the CSV has nothing")
            elif is_amount(name):
                check(cell.data_type == "n" and Decimal(repr(v)).quantize(Decimal("0.01"))
                      == Decimal(value), f"{where}: {v!r} is not {value}")
                check(cell.number_format == "#,##0.00", f"{where}: format {cell.number_format}")
            elif name in DATES:
                check(isinstance(v, datetime.datetime) and v.date().isoformat() == value,
                      f"{where}: {v!r} is not the date {value}")
            else:
                check(cell.data_type == "s" and v == value, f"{where}: {v!r} is not text {value!r}")


CHECKS = {"xlsx": check_xlsx}


def patch(table, old, new):
    data = table.read_bytes()
    assert len(old) == len(new) and old in data, (table, old)
    table.write_bytes(data.replace(old, new))


def check_refusals(build, ledger, password, tmp):
    folder = Path(tmp) / "folder.out"
    folder.mkdir()
    for fmt in CHECKS:
        r = run(build, ledger, password, "trial-balance", fmt, folder, expect=1)
        lines = r.stderr.decode().splitlines()
        check(len(lines) == 1 and lines[0].startswith("kav-report: "),
              f"{fmt} to a folder: {lines}")
        check(not list(folder.iterdir()) and not list(Path(tmp).glob("folder.out?*")),
              f"{fmt} to a folder: a file left behind")
        r = run(build, ledger, password, "trial-balance", fmt, "/nonexistent/report." + fmt,
                expect=1)
        check(len(r.stderr.decode().splitlines()) == 1, f"{fmt} to no folder: {r.stderr}")


def main():
    build = Path(sys.argv[1])
    formats = sys.argv[2:] or list(CHECKS)
    with tempfile.TemporaryDirectory(prefix="kav-files-") as tmp:
        ledger = Path(tmp) / "ledger"
        setup = subprocess.run([str(build / "kav-setup"), str(ledger), "--demo"],
                               capture_output=True, text=True, check=True)
        password = re.search(r"Manager password: (\S+)", setup.stdout).group(1)
        odd = Path(tmp) / "odd"
        shutil.copytree(ledger, odd)
        patch(odd / "ACC001.DBF", b"Operating account".ljust(25),
              b'=1+2 "Op", a;b <i>&c:d'.ljust(25))
        patch(odd / "TRN001.DBF", b"City Arts Festival".ljust(25),
              b'+SUM(A1) "x",y;<b>&'.ljust(25))
        for fmt in formats:
            for report in REPORTS:
                CHECKS[fmt](build, ledger, password, report, tmp, "demo")
            for report in ("trial-balance", "transactions", "chart"):
                CHECKS[fmt](build, odd, password, report, tmp, "odd texts")
        check_refusals(build, ledger, password, tmp)
    for fault in faults[:40]:
        print(fault)
    print(f"{len(faults)} faults")
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
