#!/usr/bin/env bash
# A long kav-report beside kav on a ledger of 2,000,000 lines, in two
# terminals: a batch posted while the report reads the history posts at once,
# with no word of a reader on the message line, while the report is still
# running; the report then comes out whole, and holds the posted batch's
# lines: it read the ledger again after the posting.
source "$(dirname "$0")/e2e_preamble.sh" "$@"
need "$build/kav-report"

out="$("$build/kav-setup" "$ledger" --demo --lines 2000000)"
password="$(sed -n 's/^Manager password: //p' <<<"$out")"
[[ "$password" =~ ^[A-Z0-9]{8}$ ]] || fail "no manager password from kav-setup: $out"
# The demo's deposit batch closed and waiting to be posted.
batch="$(python3 - "$ledger" <<'PY'
import sys
from dbf_rows import rows
waiting = [r["BATID"].strip() for r in rows(sys.argv[1], "BAT001.DBF")
           if r["BATPOST"] == "F" and r["BATCLOSED"] == "T"]
print(waiting[0] if waiting else "")
PY
)"
[ -n "$batch" ] || fail "no closed batch waiting in the demo"
report="$work/transactions.txt"

start_pane kav
start_kav
log_in "$password"
keys i
wait_for "Enter batch number to post or Esc to Quit ?"

# Every posted line of every account, in the other terminal.
start_pane report
keys "echo '$password' | '$build/kav-report' '$ledger' transactions --password-stdin\
 --out '$report'; echo \"[report \$?]\"" Enter
# Until the report holds the readers' lock: it is reading the history.
for ((i = 0; i < 200; i++)); do
  if ! flock -n -x "$ledger/KAVREAD.LCK" true; then break; fi
  sleep 0.05
done
flock -n -x "$ledger/KAVREAD.LCK" true && fail "the report never held the readers' lock"
sleep 0.5

pane=kav
keys "$batch" Enter
wait_for 'Printed to PRINTOUT' 3
[[ "$(screen_text)" != *"Waiting for a report"* ]] || fail "the posting waited for the report"
pane=report
if screen_text | grep -qE '\[report [0-9]+\]'; then fail "the report ended before the posting"; fi

wait_for "[report 0]" 90
grep -qE "GRAND TOTAL +\\\$ +0\.00" "$report" ||
  fail "the report did not come out whole: $(tail -c 600 "$report")"
grep -qE "^ +[0-9]{2}/[0-9]{2}/[0-9]{2} +$batch +BD " "$report" ||
  fail "the report has no line of batch $batch, posted while it read"

pane=kav
keys Escape
wait_for "Enter your selection (A-L or Q)"
quit_kav
terminal_restored "after posting beside a long report"
echo "a long report beside posting: ok"
