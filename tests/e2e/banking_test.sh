#!/usr/bin/env bash
# Banking as a user would do it, in a real terminal: on a ledger whose chart
# holds a bank account, menu K defines bank 1 and a cheque book 1001 to 1250;
# menu G writes cheque 1001 for 250.00 in a new batch; menu K then prints the
# unused cheques. Afterwards the requisition's lines are among the open lines
# (the bank line -250.00 on bank 1), the book's map marks the first cheque,
# and the readable copy in PRINTOUT lists 1002 to 1250 under the bank.
source "$(dirname "$0")/e2e_preamble.sh" ledger "$@"

# The chart: records appended to ACC001.DBF as another program would write
# them (kav rebuilds the account index when it opens the table).
add_accounts <<'CHART'
100000  |BANKS|E
100010  |CURRENT ACCOUNTS|E
10001001|Current account|A
500000  |PRODUCTION COSTS|E
500010  |PREMISES|E
50001001|Studio rent|E
CHART

start_pane kav
start_kav
log_in E2E

# K, then A: bank 1 on the current account.
keys k
wait_for "BANK INFORMATION MENU"
wait_for "Enter your selection (A-I or Q)"
keys a
wait_for "BANK INFORMATION: BANK ENTRY"
wait_for "Add/Change/Delete/Enquire/Next/Prev/Quit"
keys a
wait_for "ESC to QUIT"
keys 1 Enter "Main account" Enter 1234567 Enter 10001001 Enter 7654321 Enter
wait_for "Add/Change/Delete/Enquire/Next/Prev/Quit"
snap
[[ "$(row 13)" == *"KAV account number 1000-10-01"* ]] || fail "bank's ledger account"
keys q
wait_for "Enter your selection (A-I or Q)"

# B: the cheque book 1001 to 1250 of bank 1.
keys b
wait_for "BANK INFORMATION: CHECK ENTRY"
wait_for "Add/Delete/Enquire/Quit"
keys a
wait_for "ESC to QUIT"
keys 1 Enter
wait_for "Main account"
keys 1001 Enter 1250 Enter
wait_for "Add/Delete/Enquire/Quit"
keys q
wait_for "Enter your selection (A-I or Q)"
keys q
wait_for "Enter your selection (A-L or Q)"

# G: a new cheque batch 1 on bank 1, cheque 1001 for the studio rent.
keys g
wait_for "CHECK REQUISITION BATCHES"
wait_for "Accept/Modify/Quit"
keys m
sleep 0.2
keys 1 Enter
wait_for "New batch"
keys 1 Enter
wait_for "1000-10-01 Main account"
keys a
wait_for "CHECK REQUISITIONS"
wait_for "ESC to QUIT"
keys 1001 Enter
wait_for "New Check"
keys 250 Enter "January rent" Enter Enter
wait_for "Add/Change/Delete/Enquire/Next/Prev/Quit"
keys a
wait_for "ESC To QUIT, PgUp To move BACK, PgDn To move FORWARD"
keys 50001001 Enter
wait_for "Studio rent"
keys Enter Enter Enter 250 Enter
wait_for "   2 5000-10-01"
keys Escape
wait_for "Add/Change/Delete/Enquire/Next/Prev/Quit"
snap
[[ "$(row 6)" == *"Total Amount:        0.00"* ]] || fail "running total"
[[ "$(row 10)" == "   1 5000-10-01 Studio rent"*"January rent"*"D      250.00"* ]] || fail "line 1"
keys q
wait_for "ESC to QUIT"
close_batch n

# K, then C: the unused cheques, every bank and number.
keys k
wait_for "Enter your selection (A-I or Q)"
keys c
wait_for "UNUSED CHECK REPORT"
wait_for "Please enter the following information"
keys Enter Enter Enter Enter
wait_for "Print Unused Check? (Y/N)"
keys y Enter
wait_for "Enter your selection (A-I or Q)"
keys q
wait_for "Enter your selection (A-L or Q)"
quit_kav

python3 - "$ledger" <<'PY'
import glob, os, sys
from dbf_rows import rows

folder = sys.argv[1]
banks = [(r["BNKID"].strip(), r["BNKDESCRIP"].strip(), r["BNKACCINT"]) for r in rows(folder, "BNK001.DBF")]
if banks != [("1", "Main account", "10001001")]:
    sys.exit("FAIL: banks %s" % banks)
books = rows(folder, "CHK001.DBF")
if len(books) != 1 or books[0]["CHKFIRST"].strip() != "1001" or books[0]["CHKLAST"].strip() != "1250":
    sys.exit("FAIL: books %s" % books)
if books[0]["CHKMAP"] != "W" + " " * 249:
    sys.exit("FAIL: the map of the book: %r" % books[0]["CHKMAP"].rstrip())
lines = [(r["TRNTYPE"], r["TRNREF"], r["TRNBANK"].strip(), r["TRNACC"], r["TRNAMT"].strip())
         for r in rows(folder, "ATN001.DBF")]
want = [("C", "  1001", "1", "10001001", "-250.00"), ("C", "  1001", "0", "50001001", "250.00")]
if lines != want:
    sys.exit("FAIL: open lines\n%s" % "\n".join(map(str, lines)))
jobs = sorted(glob.glob(os.path.join(folder, "PRINTOUT", "*.TXT")))
if not jobs:
    sys.exit("FAIL: nothing in PRINTOUT")
report = open(jobs[-1], encoding="utf-8", newline="").read().replace("\r\n", "\n")
if "UNUSED CHECKS" not in report:
    sys.exit("FAIL: report title\n" + report)
found = [line for line in report.split("\n") if line.startswith(" 1 Main account")]
if not found or not found[0].replace("\r", "").rstrip().endswith("1002      1250"):
    sys.exit("FAIL: the bank's run of unused cheques\n" + report)
if any(f.upper() in ("TEMPTRN.DBF", "TEMP.IDX") for f in os.listdir(folder)):
    sys.exit("FAIL: a work file was left behind")
PY
echo "banking: 1 passed, 0 failed"
