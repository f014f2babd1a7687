#!/usr/bin/env python3
"""kav-report's CSV, read back by an RFC 4180 reader, gives the figures of
its text pages.

On a fresh demo ledger (kav-setup --demo), for each report: every amount of
the CSV rows is printed on the text pages (each printed figure used once);
the trial balance's debit and credit columns add up to its totals row and to
the TOTALS line of the pages; the profit and loss accounts add up to their
section totals, and the detail transactions' lines to each account's total.

Usage: csv_figures.py BUILD_DIR
"""
import collections
import csv
import io
import re
import subprocess
import sys
import tempfile
from decimal import Decimal
from pathlib import Path

REPORTS = ["trial-balance", "profit-loss", "balance-sheet", "summary", "headings", "accounts",
           "transactions", "account-scan", "batches", "cheque-register", "deposit-register",
           "reconciliation-detail"]
AMOUNT_COLUMNS = {"amount", "debit", "credit", "subheading_total", "heading_total",
                  "account_total"}
FIGURE = re.compile(r"-?[0-9][0-9,]*\.[0-9]{2}(?![0-9])")

faults = []
checked = 0


def check(ok, what):
    if not ok:
        faults.append(what)


def run(build, ledger, password, report, fmt):
    out = subprocess.run([str(build / "kav-report"), str(ledger), report, "--password-stdin",
                          "--format", fmt], input=(password + "\n").encode(), capture_output=True)
    if out.returncode != 0:
        raise SystemExit(f"{report} --format {fmt}: {out.stderr.decode().strip()}")
    return out.stdout.decode("utf-8")


def printed_figures(text):
    return collections.Counter(Decimal(m.group(0).replace(",", "")) for m in FIGURE.finditer(text))


def main():
    build = Path(sys.argv[1])
    with tempfile.TemporaryDirectory(prefix="kav-csv-") as tmp:
        ledger = Path(tmp) / "ledger"
        setup = subprocess.run([str(build / "kav-setup"), str(ledger), "--demo"],
                               capture_output=True, text=True, check=True)
        password = re.search(r"Manager password: (\S+)", setup.stdout).group(1)
        for report in REPORTS:
            text = run(build, ledger, password, report, "text")
            rows = list(csv.DictReader(io.StringIO(run(build, ledger, password, report, "csv"),
                                                   newline="")))
            check(len(rows) > 0, f"{report}: no rows")
            figures = printed_figures(text)
            for row in rows:
                for column in AMOUNT_COLUMNS & row.keys():
                    if row[column] == "":
                        continue
                    global checked
                    checked += 1
                    value = Decimal(row[column])
                    check(row[column] == f"{value:.2f}", f"{report}: {row[column]} is not d.dd")
                    # Each printed figure vouches for one value only.
                    if figures[value] > 0:
                        figures[value] -= 1
                    else:
                        check(False, f"{report}: {column} {value} of {row} not on the pages")
            own_check = globals().get("check_" + report.replace("-", "_"))
            if own_check is not None:
                own_check(text, rows)
    for fault in faults[:40]:
        print(fault)
    print(f"{checked} figures checked, {len(faults)} faults")
    return 1 if faults else 0


def check_trial_balance(text, rows):
    debit = sum(Decimal(r["debit"] or "0") for r in rows if r["row"] == "account")
    credit = sum(Decimal(r["credit"] or "0") for r in rows if r["row"] == "account")
    totals = [r for r in rows if r["row"] == "totals"]
    check(len(totals) == 1, "trial-balance: one totals row")
    check(Decimal(totals[0]["debit"]) == debit, f"trial-balance: debits add to {debit}")
    check(Decimal(totals[0]["credit"]) == credit, f"trial-balance: credits add to {credit}")
    line = [l for l in text.splitlines() if "TOTALS" in l]
    check(len(line) == 1, "trial-balance: one TOTALS line on the pages")
    shown = [Decimal(f.replace(",", "")) for f in FIGURE.findall(line[0])]
    check(shown == [debit, credit], f"trial-balance: TOTALS line {shown} is {debit}, {credit}")


def check_profit_loss(text, rows):
    section = collections.defaultdict(Decimal)
    for r in rows:
        if r["row"] == "account":
            section[r["section"]] += Decimal(r["amount"])
        elif r["row"] == "section-total":
            check(section[r["section"]] == Decimal(r["amount"]),
                  f"profit-loss: {r['section']} accounts add to {r['amount']}")


def check_transactions(text, rows):
    running = Decimal(0)
    for r in rows:
        if r["row"] == "line":
            running += Decimal(r["amount"])
            if r["account_total"]:
                check(running == Decimal(r["account_total"]),
                      f"transactions: {r['account']} lines add to {r['account_total']}")
                running = Decimal(0)


if __name__ == "__main__":
    sys.exit(main())
