#!/usr/bin/env bash
# A journal entered as a user would, in a real terminal: on a ledger whose
# chart holds a few accounts, menu E, a new batch through Modify, Accept, a
# reference typed in lower case, three lines in the grid (the second repeats
# the first one's narration 2), Quit with a zero total, Esc, and Quit with Y to
# close the batch. Afterwards the three lines are in the history (TRN001), none
# is left among the open lines (ATN001), the batch is closed and remembered,
# and one batch is counted unposted.
source "$(dirname "$0")/e2e_preamble.sh" ledger "$@"

# The chart: records appended to ACC001.DBF as another program would write
# them; kav rebuilds the account index, which no longer matches, when it opens.
add_accounts <<'CHART'
100000  |BANKS|E
100010  |CURRENT ACCOUNTS|E
10001001|Current account|E
500000  |PRODUCTION COSTS|E
500010  |CREW|E
50001001|Camera crew|E
50001002|Sound crew|E
CHART

today="$(date +%d/%m/%y)"

start_pane kav
start_kav
log_in E2E

# E: the journal batch screen; batch 1 is new.
keys e
wait_for "JOURNAL ENTRY BATCHES"
wait_for "Accept/Modify/Quit"
keys m
sleep 0.2
keys 1 Enter
wait_for "New batch"
snap
[[ "$(row 10)" == *"Batch Number:    1"* ]] || fail "batch number"
[[ "$(row 12)" == *"Batch Date: $today"* ]] || fail "batch date"
keys a
wait_for "Reference:"
wait_for "ESC to QUIT"
keys j1 Enter
wait_for "Add/Change/Delete/Enquire/Next/Prev/Quit"
wait_for "QUIT to return to JOURNAL ENTRY BATCH screen"
keys a
wait_for "ESC To QUIT, PgUp To move BACK, PgDn To move FORWARD"

# Line 1: the account's description becomes narration 1.
keys 50001001 Enter
wait_for "Camera crew"
keys Enter "Shoot day 1" Enter Enter 250.50 Enter
wait_for "   2 5000-10-01"
# Line 2 repeats the account and narration 2 of line 1.
snap
[[ "$(row 11)" == "   2 5000-10-01"*"Shoot day 1"*"D        0.00"* ]] || fail "line 2 offered"
keys 50001002 Enter Enter Enter Enter 49.50 Enter
wait_for "   3 5000-10-02"
keys 10001001 Enter Enter Enter C Enter 300 Enter
wait_for "   4 1000-10-01"
keys Escape
wait_for "Add/Change/Delete/Enquire/Next/Prev/Quit"
snap
[[ "$(row 6)" == *"Total Amount:        0.00"* ]] || fail "running total"
[[ "$(row 10)" == "   1 5000-10-01 Camera crew"*"Shoot day 1"*"D      250.50"* ]] || fail "line 1"
[[ "$(row 11)" == "   2 5000-10-02 Sound crew"*"Shoot day 1"*"D       49.50"* ]] || fail "line 2"
[[ "$(row 12)" == "   3 1000-10-01 Current account"*"Shoot day 1"*"C      300.00"* ]] ||
  fail "line 3"

# Quit the grid, leave the entry screen, close the batch.
keys q
wait_for "ESC to QUIT"
snap
[[ "$(row 7)" == "  Reference: J1"* ]] || fail "the reference just edited is offered"
close_batch y
quit_kav

python3 - "$ledger" <<'PY'
import os, sys
from dbf_rows import rows

folder = sys.argv[1]
history = [(r["TRNBATCHID"], r["TRNTYPE"], r["TRNREF"], r["TRNACC"], r["TRNAMT"],
            r["TRNNARR1"], r["TRNNARR2"]) for r in rows(folder, "TRN001.DBF", strip=True)]
want = [("1", "J", "J1", "50001001", "250.50", "Camera crew", "Shoot day 1"),
        ("1", "J", "J1", "50001002", "49.50", "Sound crew", "Shoot day 1"),
        ("1", "J", "J1", "10001001", "-300.00", "Current account", "Shoot day 1")]
if history != want:
    sys.exit("FAIL: history lines\n%s" % "\n".join(map(str, history)))
if rows(folder, "ATN001.DBF", strip=True):
    sys.exit("FAIL: lines left among the open lines")
batches = [(r["BATID"], r["BATTYPE"], r["BATCLOSED"], r["BATPOST"])
           for r in rows(folder, "BAT001.DBF", strip=True)]
if batches != [("1", "J", "T", "F")]:
    sys.exit("FAIL: batches %s" % batches)
keys = [(r["BKYTRNTYPE"], r["BKYBATCHID"]) for r in rows(folder, "BKY001.DBF", strip=True)]
if keys != [("J", "1")]:
    sys.exit("FAIL: remembered batches %s" % keys)
system = rows(folder, "SYSTEM.DBF", strip=True)
if [r["SYSUNPOST"] for r in system] != ["1"]:
    sys.exit("FAIL: unposted batches %s" % [r["SYSUNPOST"] for r in system])
if any(f.upper() == "TEMPTRN.DBF" for f in os.listdir(folder)):
    sys.exit("FAIL: the work table was left behind")
PY
echo "journal: 1 passed, 0 failed"
