#!/usr/bin/env bash
# Posting and end of period as a user would, in a real terminal: a journal of
# 250.00 from the bank to camera crew entered with menu E and closed; menu I
# lists batch 1, posts it and prints the posting report into PRINTOUT; then,
# started again with a session date in the next month, menu J asks its two
# questions and closes the period. Afterwards the account, sub-heading and
# heading balances have moved once each, the batch is posted, the period
# balances hold every non-zero balance and the "----P&LA" row, and the open
# period is next month.
source "$(dirname "$0")/e2e_preamble.sh" ledger "$@"

# The chart: a bank heading, sub-heading and account, and a cost heading,
# sub-heading and account under sub-heading "00", appended to ACC001.DBF as
# another program would write them (kav rebuilds the stale index on opening).
add_accounts <<'CHART'
100000  |BANKS|E
100010  |CURRENT ACCOUNTS|E
10001001|Current account|A
500000  |PRODUCTION COSTS|E
50000001|Camera crew|E
CHART

start_pane kav
start_kav
log_in E2E

# E: journal batch 1 with one reference of two lines, closed on leaving.
journal_batch 1 250

# I: the batch is listed as closed; posting it prints the report.
keys i
wait_for "POST TRANSACTIONS"
wait_for "Enter batch number to post or Esc to Quit ?"
snap
[[ "$(row 7)" == *"Batches yet to be posted"* ]] || fail "legend"
[[ "$(row 8)" == "    1 J"* ]] || fail "batch 1 in the list"
keys 1 Enter
sleep 0.5
wait_for "Enter batch number to post or Esc to Quit ?"
snap
[[ "$(row 8)" != *"1 J"* ]] || fail "the posted batch is still listed"
[[ "$(row 23)" == 'Printed to PRINTOUT\KAV00001 - F8 to view'* ]] ||
  fail "not the posting report's job after posting: $(row 23)"
# A batch that is posted already is refused.
keys 1 Enter
wait_for "Batch has already been posted"
keys Escape
wait_for "Enter your selection (A-L or Q)"
quit_kav

report="$(ls "$ledger/PRINTOUT/"*.TXT)"
[ "$(echo "$report" | wc -l)" = 1 ] || fail "expected one print job: $report"
grep -qF "POSTING REPORT" "$report" || fail "no report title"
grep -qF " Batch number        1" "$report" || fail "no batch number"
grep -qE "^JNL1   5000-00-01 Camera crew +Day rates +D +250\.00" "$report" || fail "line 1 printed"
grep -qE "^JNL1   1000-10-01 Current account +Day rates +C +-250\.00" "$report" ||
  fail "line 2 printed"

# J in the next month: both questions, then the period is closed.
next="$(date -d "$(date +%Y-%m-01) +1 month +4 day" +%d%m%y)"
start_kav "$next"
log_in E2E
[[ "$(screen_text)" == *"Date in next period"* ]] || fail "the session date is not in the next period"
keys j
wait_for "END-OF-PERIOD PROCESSING"
wait_for "Do you want to continue? (Y/N)"
snap
[[ "$(row 10)" == *"Warning Once the End-of-Period processing"* ]] || fail "warning"
keys y Enter
wait_for "Are you sure? (Y/N)"
keys y Enter
wait_for "Enter your selection (A-L or Q)"
snap
period_start="$(date -d "$(date +%Y-%m-01) +1 month" +%d/%m/%y)"
period_end="$(date -d "$(date +%Y-%m-01) +2 month -1 day" +%d/%m/%y)"
[[ "$(row 24)" == *"Current Period - $period_start to $period_end"* ]] ||
  fail "the open period did not move to next month"
# A second run in the same month is refused: the date now lies in the open period.
keys j
wait_for "No access allowed"
quit_kav

python3 - "$ledger" <<'PY'
import sys
from dbf_rows import rows
folder = sys.argv[1]
balances = {r["ACCNUMBER"]: r["ACCBAL"].strip() for r in rows(folder, "ACC001.DBF")}
want = {"100000  ": "-250.00", "100010  ": "-250.00", "10001001": "-250.00",
        "500000  ": "250.00", "50000001": "250.00"}
for code, value in want.items():
    if balances.get(code) != value:
        sys.exit("FAIL: balance of %r is %r, not %s" % (code, balances.get(code), value))
batches = [(r["BATID"].strip(), r["BATCLOSED"], r["BATPOST"]) for r in rows(folder, "BAT001.DBF")]
if batches != [("1", "T", "T")]:
    sys.exit("FAIL: batches %s" % batches)
system = rows(folder, "SYSTEM.DBF")[0]
if system["SYSUNPOST"].strip() != "0":
    sys.exit("FAIL: SYSUNPOST %s" % system["SYSUNPOST"])
period = {(r["ABLACC"], r["ABLPER"].strip()): r["ABLV"].strip() for r in rows(folder, "ABL001.DBF")}
want = {(code, "1"): value for code, value in want.items()}
want[("----P&LA", "1")] = "250.00"  # the camera crew's cost: a loss
if period != want:
    sys.exit("FAIL: period balances %s" % sorted(period.items()))
PY
echo "posting: 1 passed, 0 failed"
