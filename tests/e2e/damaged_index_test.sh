#!/usr/bin/env bash
# A chart index file filled with junk, in a real terminal: the chart screen
# (menu C) still opens and shows the chart, and ACC001.IDX is built again on
# its key, so the program goes on where it used to end with an index error.
source "$(dirname "$0")/e2e_preamble.sh" ledger "$@"

printf '%s\n' "100000|Sales|E" "10000001|Film sales|R" | add_accounts
head -c 3000 /dev/urandom >"$ledger/ACC001.IDX"

start_pane kav
start_kav
log_in E2E
keys c
wait_for "ACCOUNT  MODIFICATIONS"
wait_for "Add/Change/Delete/Enquire/Next/Prev/Quit"
keys e
wait_for "ESC to QUIT"
keys 1000 Enter 00 Enter 01 Enter
wait_for "Film sales"
keys Escape
wait_for "Enter your selection (A-L or Q)"
quit_kav

head -c 8 "$ledger/ACC001.IDX" | grep -qx "KAVIDX01" || fail "ACC001.IDX was not built again"
echo "damaged_index: 1 passed, 0 failed"
