#!/usr/bin/env bash
# Reconciling a bank as a user would, in a real terminal. Bank 1's ledger
# account holds 1,000.00; cheques 1001 (150.00) and 1002 (50.00) and deposit
# DE0001 (300.00) are unpresented. The statement shows 1,050.00: cheque 1001
# and the deposit have cleared. Menu K, G: the user types the statement
# amount, marks the cheque and then the deposit presented, and the
# discrepancy comes down to 0.00. Afterwards the bank's totals hold only
# cheque 1002 and the item tables hold the flags as marked.
source "$(dirname "$0")/e2e_preamble.sh" ledger "$@"

# The chart, the bank and the items as posting would have left them, written
# as another program would (kav rebuilds the stale indexes when it opens them).
python3 - "$ledger" <<'PY'
import sys
from dbf_rows import append

folder = sys.argv[1]
append(folder, "ACC001.DBF", [
    {"ACCNUMBER": "100000  ", "ACCDESCRIP": "BANKS", "ACCTYPE": "E"},
    {"ACCNUMBER": "100010  ", "ACCDESCRIP": "CURRENT ACCOUNTS", "ACCTYPE": "E"},
    {"ACCNUMBER": "10001001", "ACCDESCRIP": "Current account", "ACCTYPE": "A", "ACCBAL": 1000},
])
append(folder, "BNK001.DBF", [{"BNKID": 1, "BNKDESCRIP": "Main account", "BNKACCINT": "10001001",
                               "BNKUNPCHK": -200, "BNKUNPDEP": 300}])
append(folder, "BRC001.DBF", [
    {"BRFBANK": 1, "BRFREF": "  1001", "BRFNARR": "Studio rent", "BRFDATE": "20260112",
     "BRFAMT": -150, "BRFPRESENT": "F"},
    {"BRFBANK": 1, "BRFREF": "  1002", "BRFNARR": "Film stock", "BRFDATE": "20260114",
     "BRFAMT": -50, "BRFPRESENT": "F"},
])
append(folder, "BRD001.DBF", [
    {"BRFBANK": 1, "BRFREF": "DE0001", "BRFNARR": "Banking 12/01/26", "BRFDATE": "20260112",
     "BRFAMT": 300, "BRFPRESENT": "F"},
])
PY

start_pane kav
start_kav
log_in E2E

keys k
wait_for "Enter your selection (A-I or Q)"
keys g
wait_for "CHECK/DEPOSIT RECONCILIATION - SELECT BANK"
keys 1 Enter
wait_for "CHECK/DEPOSIT/DIRECT DEBIT RECONCILIATION"
wait_for "Main account"
keys 1050 Enter
wait_for "Next/Ref/Status/Bank/Mode/Amount/Quit"
snap
[[ "$(row 13)" == *"Ledger Balance :      1,000.00  Statement Amount :      1,050.00"* ]] ||
  fail "balance and statement amount"
[[ "$(row 16)" == *"Adjusted Ledger Balance :        900.00"* ]] || fail "adjusted balance"
[[ "$(row 14)" == *"Discrepancy :       -150.00"* ]] || fail "first discrepancy"

# The first unpresented cheque, marked presented.
keys n
wait_for "Studio rent"
keys s
wait_for "Cleared"
snap
[[ "$(row 14)" == *"Plus Unpresented  Checks :         50.00"*"Discrepancy :       -300.00"* ]] ||
  fail "after the cheque"

# The deposits not yet presented, and the first of them marked.
keys m
wait_for "(1)Deposits  (2)Checks   (3)Direct Debits  (Q)uit"
keys 1
wait_for "(1)All  (2)Presented  (3)Unpresent"
keys 3
wait_for "DEPOSITS UNPRSNTD"
keys n
wait_for "DE0001"
keys s
wait_for "Cleared"
snap
[[ "$(row 15)" == *"Minus  Unpres.  Deposits :          0.00"* ]] || fail "after the deposit"
[[ "$(row 16)" == *"Adjusted Ledger Balance :      1,050.00"* ]] || fail "adjusted balance at the end"
[[ "$(row 14)" == *"Discrepancy :          0.00"* ]] || fail "the bank is not reconciled"

keys q
wait_for "Enter your selection (A-I or Q)"
keys q
wait_for "Enter your selection (A-L or Q)"
quit_kav

python3 - "$ledger" <<'PY'
import os, sys
from dbf_rows import rows

folder = sys.argv[1]
bank = rows(folder, "BNK001.DBF", strip=True)[0]
if (bank["BNKUNPCHK"], bank["BNKUNPDEP"]) != ("-50.00", "0.00"):
    sys.exit("FAIL: bank totals %s %s" % (bank["BNKUNPCHK"], bank["BNKUNPDEP"]))
cheques = [(r["BRFREF"], r["BRFPRESENT"]) for r in rows(folder, "BRC001.DBF", strip=True)]
if cheques != [("1001", "T"), ("1002", "F")]:
    sys.exit("FAIL: cheques %s" % cheques)
deposits = [(r["BRFREF"], r["BRFPRESENT"]) for r in rows(folder, "BRD001.DBF", strip=True)]
if deposits != [("DE0001", "T")]:
    sys.exit("FAIL: deposits %s" % deposits)
if any(f.upper() in ("TEMP.IDX", "KAVTRANS.JNL") for f in os.listdir(folder)):
    sys.exit("FAIL: a work file or journal was left behind")
PY
echo "reconcile: 1 passed, 0 failed"
