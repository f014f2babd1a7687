#!/usr/bin/env python3
"""kav-export's journals read back by programs nobody here wrote.

On a fresh demo ledger (kav-setup --demo), and on a copy whose account
descriptions and narrations hold quotes, commas, semicolons, <, & and a
leading = or +:
  - ledger-cli, hledger and bean-query give every account the balance of
    KAV's trial balance (kav-report trial-balance --format csv) to the cent,
    and bean-check finds nothing wrong;
  - the lines of journal-csv add up to the same balances, and its text
    cells come back as the text given, never as a formula;
  - a range that ends early ends at the trial balance less the lines after it;
  - bad input (an --out that cannot be written, an empty range, an unknown
    format, a wrong password) is one line and status 1 with no file left;
  - the data directory is not changed.

Usage: journal_export.py BUILD_DIR
"""
import collections
import csv
import hashlib
import io
import os
import re
import shutil
import subprocess
import sys
import tempfile
from decimal import Decimal
from pathlib import Path

faults = []


def check(ok, what):
    if not ok:
        faults.append(what)


def run(cmd, password, expect=0):
    out = subprocess.run([str(c) for c in cmd], input=(password + "\n").encode(),
                         capture_output=True)
    if out.returncode != expect:
        raise SystemExit(f"{cmd[1:]}: status {out.returncode}: {out.stderr.decode().strip()}")
    return out


def trial_balance(build, ledger, password):
    text = run([build / "kav-report", ledger, "trial-balance", "--password-stdin",
                "--format", "csv"], password).stdout.decode("utf-8")
    balances = {}
    for row in csv.DictReader(io.StringIO(text, newline="")):
        if row["row"] == "account":
            balances[row["account"]] = Decimal(row["debit"] or "0") - Decimal(row["credit"] or "0")
    return balances


def export(build, ledger, password, fmt, *extra):
    with tempfile.TemporaryDirectory(prefix="kav-export-out-") as tmp:
        out = Path(tmp) / ("journal." + fmt)
        run([build / "kav-export", ledger, "--format", fmt, "--password-stdin", "--out", out,
             *extra], password)
        return out.read_bytes()


def code_of(account, sep):
    # "Assets:1000-10-01 Operating account" or "Assets:1000-10-01-Operating-account"
    return account.split(":", 1)[1][:10]


def tool_balances(fmt, journal):
    with tempfile.NamedTemporaryFile(suffix="." + fmt, delete=False) as f:
        f.write(journal)
        path = f.name
    try:
        result = {}
        if fmt == "ledger":
            out = subprocess.run(["ledger", "-f", path, "bal", "--flat", "--empty", "--no-total",
                                  "-F", "%(account)|%(quantity(scrub(display_total)))\n"],
                                 capture_output=True, text=True)
            check(out.returncode == 0, f"ledger: {out.stderr.strip()}")
            for line in out.stdout.splitlines():
                account, amount = line.rsplit("|", 1)
                result[code_of(account, " ")] = Decimal(amount or "0")
            hl = subprocess.run(["hledger", "-f", path, "bal", "--flat", "--empty", "--no-total",
                                 "-O", "csv"], capture_output=True, text=True)
            check(hl.returncode == 0, f"hledger: {hl.stderr.strip()}")
            hresult = {}
            for row in list(csv.reader(io.StringIO(hl.stdout)))[1:]:
                hresult[code_of(row[0], " ")] = Decimal(row[1].split()[0]) if row[1] != "0" \
                    else Decimal(0)
            return {"ledger": result, "hledger": hresult}
        bc = subprocess.run(["bean-check", path], capture_output=True, text=True)
        check(bc.returncode == 0 and bc.stdout.strip() == "" and bc.stderr.strip() == "",
              f"bean-check: {bc.stdout.strip()} {bc.stderr.strip()}")
        bq = subprocess.run(["bean-query", "-f", "csv", path,
                             "SELECT account, sum(number) AS total GROUP BY account"],
                            capture_output=True, text=True)
        check(bq.returncode == 0, f"bean-query: {bq.stderr.strip()}")
        for row in list(csv.reader(io.StringIO(bq.stdout)))[1:]:
            result[code_of(row[0].strip(), "-")] = Decimal(row[1].strip())
        return {"bean-query": result}
    finally:
        os.unlink(path)


def same_balances(what, got, want):
    for code in sorted(set(got) | set(want)):
        g, w = got.get(code, Decimal(0)), want.get(code, Decimal(0))
        check(g == w, f"{what}: {code} is {g}, the trial balance {w}")


def csv_rows(journal):
    return list(csv.DictReader(io.StringIO(journal.decode("utf-8"), newline="")))


def csv_balances(rows, after=None):
    sums = collections.defaultdict(Decimal)
    for r in rows:
        if after is None or r["date"] > after:
            sums[r["account"]] += Decimal(r["debit"] or "0") - Decimal(r["credit"] or "0")
    return sums


def check_ledger(build, ledger, password, label, lines_make_the_balances=True):
    want = trial_balance(build, ledger, password)
    check(len(want) > 20, f"{label}: trial balance has accounts")
    for fmt in ("ledger", "beancount"):
        for tool, got in tool_balances(fmt, export(build, ledger, password, fmt)).items():
            same_balances(f"{label} {tool}", got, want)
    rows = csv_rows(export(build, ledger, password, "journal-csv"))
    check(list(rows[0].keys()) == ["date", "batch", "kind", "reference", "account",
                                   "account_name", "narration1", "narration2", "debit",
                                   "credit"], f"{label}: journal-csv columns")
    if lines_make_the_balances:
        same_balances(f"{label} journal-csv", csv_balances(rows), want)
    # A range that ends early: its end is the balance less the lines after it.
    finish = "2026-09-30"
    after = csv_balances(rows, after=finish)
    early = {c: want.get(c, Decimal(0)) - after.get(c, Decimal(0)) for c in set(want) | set(after)}
    for fmt in ("ledger", "beancount"):
        journal = export(build, ledger, password, fmt, "--start", "2026-09-01", "--finish", finish)
        check(b"Opening balances" in journal, f"{label} {fmt}: an opening transaction")
        for tool, got in tool_balances(fmt, journal).items():
            same_balances(f"{label} {tool} to {finish}", got, early)
    ranged = csv_rows(export(build, ledger, password, "journal-csv", "--start", "2026-09-01",
                             "--finish", finish))
    check(ranged == [r for r in rows if "2026-09-01" <= r["date"] <= finish],
          f"{label}: journal-csv of a range is the lines of the range")
    return rows


def patch(table, old, new):
    data = table.read_bytes()
    assert len(old) == len(new) and old in data, (table, old)
    table.write_bytes(data.replace(old, new))


def snapshot(folder):
    return {p: hashlib.sha256(p.read_bytes()).hexdigest()
            for p in sorted(Path(folder).rglob("*")) if p.is_file()}


def check_refusals(build, ledger, password, tmp):
    def refused(args, what, out=None):
        r = subprocess.run([str(build / "kav-export"), str(ledger), "--password-stdin", *args],
                           input=(password + "\n").encode(), capture_output=True)
        lines = r.stderr.decode().splitlines()
        check(r.returncode == 1 and len(lines) == 1 and lines[0].startswith("kav-export: "),
              f"{what}: status {r.returncode}, {lines}")
        check(r.stdout == b"", f"{what}: wrote to standard output")
        if out is not None:
            check(not out.exists() and not list(out.parent.glob(out.name + "*")),
                  f"{what}: left {out} behind")
    # A folder where the file should go cannot be written over, whoever runs.
    folder = Path(tmp) / "folder.ledger"
    folder.mkdir()
    refused(["--format", "ledger", "--out", str(folder)], "--out a folder")
    check(folder.is_dir() and not list(folder.iterdir()) and
          not list(Path(tmp).glob("folder.ledger?*")), "--out a folder: left a file behind")
    refused(["--format", "ledger", "--out", "/nonexistent/j.ledger"], "--out in no folder")
    out = Path(tmp) / "empty.ledger"
    for fmt in ("ledger", "beancount", "journal-csv"):
        refused(["--format", fmt, "--start", "2030-01-01", "--finish", "2030-12-31",
                 "--out", str(out)], f"{fmt} of an empty range", out)
    kept = Path(tmp) / "kept.csv"
    kept.write_text("the accountant's file\n")
    r = subprocess.run([str(build / "kav-export"), str(ledger), "--password-stdin", "--format",
                        "ledger", "--start", "2030-01-01", "--out", str(kept)],
                       input=(password + "\n").encode(), capture_output=True)
    check(r.returncode == 1 and kept.read_text() == "the accountant's file\n",
          "a refused run keeps the --out file that was there")
    refused(["--format", "xlsx"], "an unknown format")
    # A change left half-made is kav's to roll back: refused, nothing written.
    journal = ledger / "KAVTRANS.JNL"
    journal.write_bytes(b"")
    refused(["--format", "ledger", "--out", str(out)], "a change left half-made", out)
    journal.unlink()
    refused(["--format", "ledger", "--start", "31/31/26"], "a bad date")
    r = subprocess.run([str(build / "kav-export"), str(ledger), "--password-stdin", "--format",
                        "ledger"], input=b"WRONGPW\n", capture_output=True)
    check(r.returncode == 1 and r.stderr.decode() == "kav-export: Invalid password\n",
          f"a wrong password: {r.stderr}")


def check_closed_output(build, ledger, password):
    """A reader that closes the pipe early ends the run quietly with 141, as
    a tool stopped by SIGPIPE; the output is longer than a pipe holds."""
    for cmd in ([build / "kav-export", ledger, "--format", "ledger"],
                [build / "kav-report", ledger, "transactions"]):
        p = subprocess.Popen([str(c) for c in cmd] + ["--password-stdin"], stdin=subprocess.PIPE,
                             stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        p.stdin.write((password + "\n").encode())
        p.stdin.close()
        p.stdout.read(10)
        p.stdout.close()
        err = p.stderr.read()
        check(p.wait() == 141 and err == b"", f"{cmd[0].name} to a closed pipe: {p.returncode} {err}")


def main():
    build = Path(sys.argv[1])
    with tempfile.TemporaryDirectory(prefix="kav-export-") as tmp:
        ledger = Path(tmp) / "ledger"
        setup = subprocess.run([str(build / "kav-setup"), str(ledger), "--demo"],
                               capture_output=True, text=True, check=True)
        password = re.search(r"Manager password: (\S+)", setup.stdout).group(1)
        before = snapshot(ledger)
        check_ledger(build, ledger, password, "demo")
        check_refusals(build, ledger, password, tmp)
        check_closed_output(build, ledger, password)
        check(snapshot(ledger) == before, "the data directory changed")

        # Texts each format treats specially, in the fields as typed.
        odd = Path(tmp) / "odd"
        shutil.copytree(ledger, odd)
        name = b'=1+2 "Op", a;b <i>&c:d'
        patch(odd / "ACC001.DBF", b"Operating account".ljust(25), name.ljust(25))
        narr1 = b'+SUM(A1) "x",y;<b>&'
        narr2 = b'@cmd:[2026-01-01]'
        patch(odd / "TRN001.DBF", b"City Arts Festival".ljust(25), narr1.ljust(25))
        patch(odd / "TRN001.DBF", b"Brand film".ljust(20), narr2.ljust(20))
        rows = check_ledger(build, odd, password, "odd texts")
        names = {r["account_name"] for r in rows if r["account"] == "1000-10-01"}
        check(names == {"'" + name.decode()}, f"journal-csv account name {names}")
        check(any(r["narration1"] == "'" + narr1.decode() for r in rows),
              "journal-csv keeps a narration that starts with + as text")
        check(any(r["narration2"] == "'" + narr2.decode() for r in rows),
              "journal-csv keeps a narration that starts with @ as text")
        # A line whose reference no longer adds up to nothing (a damaged
        # history): both journals balance it, and the opening, against
        # Equity:Unbalanced, which nets to nothing, and every account still
        # ends at its balance in the chart.
        damaged = Path(tmp) / "damaged"
        shutil.copytree(ledger, damaged)
        patch(damaged / "TRN001.DBF", b"  185000.00", b"  185000.01")
        # journal-csv holds the lines as they are, without opening balances.
        check_ledger(build, damaged, password, "an unbalanced reference", False)
        for fmt in ("ledger", "beancount"):
            check(b"Equity:Unbalanced" in export(build, damaged, password, fmt),
                  f"an unbalanced reference: {fmt} has no Equity:Unbalanced")
    for fault in faults[:40]:
        print(fault)
    print(f"{len(faults)} faults")
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
