#!/usr/bin/env bash
# The audit trail as a user and an auditor meet it, in a real terminal: a
# journal of 250.00 entered, closed and posted; its first line then changed
# with a hex edit to 250.50, and put back to 250.00 through the repair menu's
# fix (C), which the trail records; then its second line changed by hand to
# -250.25. kav-report verify names the repair's fix as a logged change, the
# line it found changed before it, and the second line as changed outside the
# program, with status 1.
# Usage: audit_trail_test.sh BUILD_DIR SOURCE_DIR
set -euo pipefail
source "$2/tests/e2e/tmux_helpers.sh"
need "$kav" "$build/kav-setup" "$build/kav-report" "$build/tests/e2e_ledger"

make_e2e_ledger
add_accounts <<'CHART'
100000  |BANKS|E
100010  |CURRENT ACCOUNTS|E
10001001|Current account|A
500000  |PRODUCTION COSTS|E
50000001|Camera crew|E
CHART

# set_amount RECORD TEXT: overwrites TRNAMT of record RECORD of TRN001.DBF in
# place, as a hex editor would, leaving every other byte alone.
set_amount() {
  python3 - "$ledger" "$1" "$2" <<'PY'
import sys
from dbf_rows import table_path
path = table_path(sys.argv[1], "TRN001.DBF")
recno, text = int(sys.argv[2]), sys.argv[3]
data = bytearray(open(path, "rb").read())
header = int.from_bytes(data[8:10], "little")
length = int.from_bytes(data[10:12], "little")
offset, at = 1, 32
while data[at] != 0x0D:
    name = bytes(data[at:at + 11]).split(b"\0")[0].decode()
    width = data[at + 16]
    if name == "TRNAMT":
        start = header + (recno - 1) * length + offset
        data[start:start + width] = text.rjust(width).encode()
        open(path, "wb").write(data)
        sys.exit(0)
    offset += width
    at += 32
sys.exit("no TRNAMT")
PY
}

start_pane kav
start_kav
log_in E2E

# E: journal batch 1, two lines of 250.00, closed; I: posted.
journal_batch 1 250
keys i
wait_for "Enter batch number to post or Esc to Quit ?"
keys 1 Enter
sleep 0.5
wait_for "Enter batch number to post or Esc to Quit ?"
keys Escape
wait_for "Enter your selection (A-L or Q)"
quit_kav

# A tool changes the first line; the repair menu's fix puts it back.
set_amount 1 250.50
start_kav
log_in E2E
keys l
wait_for "EXTENDED OPTIONS"
keys h
wait_for "Please enter Manager password"
keys E2E Enter
wait_for "REPAIR MAIN MENU"
keys c
wait_for "Enter batchid of batch to fix"
keys 1 Enter
wait_for "Enter record number to change"
keys 1 Enter
wait_for "What is new amt"
keys 250.00 Enter
wait_for "Posted balances are not changed"
keys Escape
wait_for "Enter batchid of batch to fix"
keys Escape
wait_for "REPAIR MAIN MENU"
keys q
wait_for "EXTENDED OPTIONS"
keys q
wait_for "Enter your selection (A-L or Q)"
quit_kav

# And changes the second line, which nothing records.
set_amount 2 -250.25
set +e
echo E2E | "$build/kav-report" "$ledger" verify --password-stdin >"$work/verify.txt" 2>"$work/verify.err"
status=$?
set -e
[ "$status" = 1 ] || fail "verify ended with $status, not 1: $(cat "$work/verify.txt" "$work/verify.err")"
grep -qE "Batch 1: line 1 of batch 1 fixed from 250\.50 to 250\.00; not as sealed" \
  "$work/verify.txt" || fail "the repair's fix is not named: $(cat "$work/verify.txt")"
grep -qF "a logged change" "$work/verify.txt" || fail "the fix is not a logged change"
grep -qF "Batch 1: line 2 not as sealed" "$work/verify.txt" ||
  fail "the hand edit of line 2 is not named: $(cat "$work/verify.txt")"
grep -qF "changed outside the program" "$work/verify.txt" || fail "not named as unlogged"
grep -qF "kav-report: Audit trail not whole:" "$work/verify.err" ||
  fail "no verdict on stderr: $(cat "$work/verify.err")"

# The trail printed holds the posting, its seal and the fix with its old and new values.
echo E2E | "$build/kav-report" "$ledger" audit-trail --password-stdin >"$work/trail.txt"
grep -qF "posted batch 1" "$work/trail.txt" || fail "no posting in the trail"
grep -qF "seal of batch 1: " "$work/trail.txt" || fail "no seal in the trail"
grep -qF "old: TRNAMT=250.50" "$work/trail.txt" || fail "no old value of the fix"
grep -qF "new: TRNAMT=250.00" "$work/trail.txt" || fail "no new value of the fix"
echo "audit_trail: 1 passed, 0 failed"
