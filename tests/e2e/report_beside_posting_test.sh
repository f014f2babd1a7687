#!/usr/bin/env bash
# kav-report beside kav on the same ledger, in two terminals: a report left at
# its password prompt holds no posting up, and once given the password it
# reports the ledger as the posting left it. A process that only holds the
# readers' lock shared (as anyone who can open KAVREAD.LCK can) holds a posting
# up for a few seconds; then the message line says so, Esc gives the posting up
# with nothing changed, and once the lock is free the batch posts.
source "$(dirname "$0")/e2e_preamble.sh" ledger "$@"
need "$build/kav-report"

add_accounts <<'CHART'
100000  |BANKS|E
100010  |CURRENT ACCOUNTS|E
10001001|Current account|A
500000  |PRODUCTION COSTS|E
50000001|Camera crew|E
CHART

holder=""
stop_holder() {
  if [ -n "$holder" ]; then kill "$holder" 2>/dev/null || true; wait "$holder" 2>/dev/null || true; fi
  holder=""
}
at_exit stop_holder

start_pane kav
start_kav
log_in E2E
journal_batch 1 250
journal_batch 2 40

# The report, in its own terminal, waits at its prompt.
start_pane report
keys "'$build/kav-report' '$ledger' trial-balance --out '$work/tb.txt'; echo \"[report \$?]\"" Enter
wait_for "Password:"

# Posting batch 1 meanwhile completes at once, with no word of a reader.
pane=kav
keys i
wait_for "Enter batch number to post or Esc to Quit ?"
keys 1 Enter
wait_for 'Printed to PRINTOUT\KAV00001' 2
[[ "$(screen_text)" != *"Waiting for a report"* ]] || fail "the posting waited for the report"

# Given the password now, the report shows the posted batch.
pane=report
keys E2E Enter
wait_for "[report 0]"
tr -d '\r\f' <"$work/tb.txt" | grep -qE "TOTALS +\\\$ +250\.00 +250\.00" ||
  fail "the report is not the ledger after posting: $(cat "$work/tb.txt")"

# A bare holder of the readers' lock: the posting waits, says so, and Esc
# gives it up with the batch unposted.
# One process that holds the lock and nothing else, so that killing it frees it.
(
  exec 9<"$ledger/KAVREAD.LCK"
  flock -s 9
  exec sleep 600
) >/dev/null 2>&1 &
holder=$!
sleep 0.3
pane=kav
keys 2 Enter
wait_for "Waiting for a report reading the ledger..." 10
keys Escape
wait_for "Batch not posted: DOS error: KAVREAD.LCK: a report was reading the ledger"
wait_for "Enter batch number to post or Esc to Quit ?"
snap
[[ "$(row 8)" == "    2 J"* ]] || fail "batch 2 is no longer listed: $(row 8)"
[ ! -e "$ledger/KAVTRANS.JNL" ] || fail "a journal was left behind"

# The holder gone, batch 2 posts.
stop_holder
keys 2 Enter
wait_for 'Printed to PRINTOUT\KAV00002' 5
keys Escape
wait_for "Enter your selection (A-L or Q)"
quit_kav
terminal_restored "after posting beside a report"

python3 - "$ledger" <<'PY'
import sys
from dbf_rows import rows
folder = sys.argv[1]
balances = {r["ACCNUMBER"]: r["ACCBAL"].strip() for r in rows(folder, "ACC001.DBF")}
if balances.get("50000001") != "290.00":
    sys.exit("FAIL: camera crew holds %r, not 290.00" % balances.get("50000001"))
batches = [(r["BATID"].strip(), r["BATPOST"]) for r in rows(folder, "BAT001.DBF")]
if batches != [("1", "T"), ("2", "T")]:
    sys.exit("FAIL: batches %s" % batches)
PY
echo "a report beside posting: ok"
