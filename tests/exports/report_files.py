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
    jobs = 1
    if report.startswith("reconciliation"):
        jobs = len({r[columns.index("bank")] for r in rows})
    check(len(book.worksheets) == jobs, f"{label} {report} xlsx: {len(book.worksheets)} sheets "
          f"for {jobs} printouts")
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


def printed_pages(text):
    """The pages of a readable copy: split at form feeds (one at the very
    end starts none), each a list of lines without their ends and trailing
    blanks, and without the blank lines at its foot."""
    pages = text.replace("\r\n", "\n").split("\f")
    if pages and pages[-1] == "":
        pages.pop()
    out = []
    for page in pages:
        lines = [l.rstrip() for l in page.split("\n")]
        while lines and lines[-1] == "":
            lines.pop()
        out.append(lines)
    return out


WORD = re.compile(r'<word xMin="([0-9.]+)" yMin="([0-9.]+)" xMax="([0-9.]+)" yMax="[0-9.]+">'
                  r'([^<]*)</word>')


def pdf_words(pdf):
    """The words of every page of `pdf` with their boxes (pdftotext -bbox)."""
    bbox = subprocess.run(["pdftotext", "-bbox", str(pdf), "-"], capture_output=True, text=True,
                          check=True).stdout
    return [[(float(x0), float(y0), float(x1), w) for x0, y0, x1, w in WORD.findall(page)]
            for page in bbox.split("<page ")[1:]]


def pdf_page_text(pdf, page, words, margin):
    """Page `page` (from 1) as pdftotext lays it out on the grid of the page's
    own character pitch (-fixed), which its words' boxes give, less the left
    margin: its lines that are not blank, and the rows they stand on counted
    from the first, by their height on the page."""
    if not words:
        return [], []
    x0, _, x1, longest = max(words, key=lambda w: len(w[3]))
    pitch = (x1 - x0) / len(longest)
    indent = round(margin / pitch)
    text = subprocess.run(["pdftotext", "-layout", "-fixed", f"{pitch:.4f}", "-f", str(page),
                           "-l", str(page), str(pdf), "-"],
                          capture_output=True, text=True, check=True).stdout
    lines = [l[indent:].rstrip() if l[:indent].strip() == "" else l.rstrip()
             for l in text.replace("\f", "").split("\n")]
    heights = []
    for y in sorted(y for _, y, _, _ in words):
        if not heights or y - heights[-1] > 0.5:
            heights.append(y)
    gaps = [b - a for a, b in zip(heights, heights[1:])]
    line_pitch = min(gaps) if gaps else 1
    rows = [round((y - heights[0]) / line_pitch) for y in heights]
    return [l for l in lines if l], rows


def pdf_pages(pdf):
    info = subprocess.run(["pdfinfo", str(pdf)], capture_output=True, text=True, check=True).stdout
    return int(re.search(r"Pages:\s+(\d+)", info).group(1)), info


def compare_pages(what, pdf, text):
    """Every page of `pdf` holds the lines of the printed page, each as
    printed, on the rows the printout has them (pdftotext's own text gives a
    run of blank lines fewer lines than it has, so the rows are counted from
    the words' heights)."""
    want = printed_pages(text)
    count, info = pdf_pages(pdf)
    check(count == len(want), f"{what}: {count} PDF pages, {len(want)} printed")
    words = pdf_words(pdf)
    margin = min((w[0] for page in words for w in page), default=0)
    # The time of day moves on between two runs.
    clock = re.compile(r"\d\d:\d\d:\d\d")
    for n, lines in enumerate(want[:count], 1):
        got, rows = pdf_page_text(pdf, n, words[n - 1], margin)
        got = [clock.sub("hh:mm:ss", l) for l in got]
        printed = [clock.sub("hh:mm:ss", l) for l in lines if l]
        if got != printed:
            diff = next((i for i, (a, b) in enumerate(zip(got, printed)) if a != b),
                        min(len(got), len(printed)))
            check(False, f"{what} page {n} line {diff + 1}: {(got[diff:diff + 1] or [''])[0]!r}"
                  f" is not {(printed[diff:diff + 1] or [''])[0]!r}")
        at = [i for i, l in enumerate(lines) if l]
        at = [i - at[0] for i in at]
        if rows != at:
            diff = next((i for i, (a, b) in enumerate(zip(rows, at)) if a != b), 0)
            check(False, f"{what} page {n}: line {diff + 1} on row {rows[diff:diff + 3]}, "
                  f"printed on {at[diff:diff + 3]}")
    return info


def check_pdf(build, ledger, password, report, tmp, label):
    path = Path(tmp) / (report + ".pdf")
    run(build, ledger, password, report, "pdf", path)
    text = text_of(build, ledger, password, report)
    info = compare_pages(f"{label} {report} pdf", path, text)
    wide = max((len(l) for page in printed_pages(text) for l in page), default=0) > 96
    landscape = re.search(r"Page size:\s+([0-9.]+) x ([0-9.]+)", info)
    w, h = float(landscape.group(1)), float(landscape.group(2))
    check((w > h) == wide, f"{label} {report} pdf: page {w} x {h} for lines of {wide and '>96'}")
    check(round(min(w, h)) == 595, f"{label} {report} pdf: A4 for a day-month ledger, not {w} x {h}")


def check_html(build, ledger, password, report, tmp, label):
    from bs4 import BeautifulSoup
    columns, rows = csv_of(build, ledger, password, report)
    page = run(build, ledger, password, report, "html").stdout.decode("utf-8")
    text = text_of(build, ledger, password, report)
    what = f"{label} {report} html"
    soup = BeautifulSoup(page, "html.parser")
    check(soup.find_all(["link", "script", "img", "iframe", "object"]) == [] and
          "url(" not in page and "@import" not in page, f"{what}: refers to another file")
    style = soup.find("style").get_text()
    check(re.search(r"td\.amount[^{]*\{[^}]*text-align:\s*right", style) is not None,
          f"{what}: amounts not right-aligned")
    check("@media print" in style and "table-header-group" in style, f"{what}: no print styles")
    tables = soup.find_all("table")
    # The statements print a job per bank; every other report one.
    jobs = 1
    if report.startswith("reconciliation"):
        jobs = len({r[columns.index("bank")] for r in rows})
    check(len(tables) == jobs, f"{what}: {len(tables)} tables for {jobs} printouts")
    clock = re.compile(r"\d\d:\d\d:\d\d")
    first = [clock.sub("T", l.strip()) for l in text.split("\f")[0].splitlines()[:5] if l.strip()]
    got = []
    for n, table in enumerate(tables):
        heads = table.find("thead").find_all("tr")
        titles = [clock.sub("T", tr.get_text()) for tr in heads if "columns" not in tr["class"]]
        if n == 0:
            check(titles == first, f"{what}: title rows {titles} are not {first}")
        check([th.get_text() for th in heads[-1].find_all("th")] == columns,
              f"{what}: column heads")
        for tr in table.find("tbody").find_all("tr"):
            got.append(tr.find_all("td"))
    check(len(got) == len(rows), f"{what}: {len(got)} rows, the CSV {len(rows)}")
    for n, (cells, row) in enumerate(zip(got, rows), 1):
        for name, cell, value in zip(columns, cells, row):
            where = f"{what} row {n} {name}"
            shown = cell.get_text()
            check(len(cell.contents) <= 1 and all(isinstance(c, str) for c in cell.contents),
                  f"{where}: markup inside {cell}")
            if is_amount(name):
                check("amount" in cell.get("class", []), f"{where}: not an amount cell")
                check((shown == "" and value == "") or
                      (re.fullmatch(r"-?\d{1,3}(,\d{3})*\.\d\d", shown) and
                       Decimal(shown.replace(",", "")) == Decimal(value)),
                      f"{where}: {shown!r} is not {value}")
            elif name in DATES and value:
                y, m, d = value.split("-")
                check(shown == f"{d}/{m}/{y[2:]}", f"{where}: {shown!r} is not {value}")
            else:
                check(shown == value, f"{where}: {shown!r} is not {value!r}")


CHECKS = {"xlsx": check_xlsx, "pdf": check_pdf, "html": check_html}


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


def check_pdf_of(build, ledger, password, tmp):
    """--pdf-of a job of a ledger's spool folder, and on US Letter."""
    spool = ledger / "PRINTOUT"
    spool.mkdir(exist_ok=True)
    prn = run(build, ledger, password, "transactions", "prn").stdout
    text = text_of(build, ledger, password, "transactions")
    (spool / "KAV00042.PRN").write_bytes(prn)
    (spool / "KAV00042.TXT").write_text(text)
    out = Path(tmp) / "job.pdf"
    for paper, short in (([], 595), (["--paper", "letter"], 612)):
        r = subprocess.run([str(build / "kav-report"), "--pdf-of", str(spool / "KAV00042"),
                            "--out", str(out), *paper], capture_output=True)
        check(r.returncode == 0, f"--pdf-of {paper}: {r.stderr}")
        info = compare_pages(f"--pdf-of {paper}", out, text)
        size = re.search(r"Page size:\s+([0-9.]+) x ([0-9.]+)", info)
        check(round(min(float(size.group(1)), float(size.group(2)))) == short,
              f"--pdf-of {paper}: page {size.group(0)}")
    r = subprocess.run([str(build / "kav-report"), "--pdf-of", str(spool / "KAV09999"),
                        "--out", str(out)], capture_output=True)
    check(r.returncode == 1 and len(r.stderr.decode().splitlines()) == 1,
          f"--pdf-of a job that is not there: {r.stderr}")
    shutil.rmtree(spool)


def check_printer_codes(build, ledger, password, tmp):
    """With the Epson printer chosen, the codes are acted on (bold) and left
    out of the text."""
    epson = Path(tmp) / "epson"
    shutil.copytree(ledger, epson)
    patch(epson / "ENVIRON.DBF", b"T  0 66", b"T  1 66")
    for report in ("trial-balance", "transactions"):
        check_pdf(build, epson, password, report, tmp, "epson")
        fonts = subprocess.run(["pdffonts", str(Path(tmp) / (report + ".pdf"))],
                               capture_output=True, text=True).stdout
        check("Courier-Bold" in fonts and "Courier " in fonts,
              f"epson {report} pdf: the heading's bold: {fonts}")
    prn = run(build, epson, password, "transactions", "prn").stdout
    check(b"\x0f" in prn and b"\x1bE" in prn, "epson: the printout holds its codes")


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
        if "pdf" in formats:
            check_pdf_of(build, ledger, password, tmp)
            check_printer_codes(build, ledger, password, tmp)
        check_refusals(build, ledger, password, tmp)
    for fault in faults[:40]:
        print(fault)
    print(f"{len(faults)} faults")
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
