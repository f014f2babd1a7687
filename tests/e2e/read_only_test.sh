#!/usr/bin/env bash
# A ledger in a data directory that cannot be written: kav says so on the main
# menu before any write is tried, every function opens for enquiry only, and
# no file of the ledger changes. Run as root, kav runs as the user nobody so
# that the folder's missing write bits hold for it.
source "$(dirname "$0")/e2e_preamble.sh" ledger "$@"

read_only_ledger
before="$(cd "$ledger" && find . -type f -exec md5sum {} + | sort)"

start_pane kav
start_kav
log_in E2E

wait_for "Data directory is read-only - read access only"

# The manager's write rights are lowered to enquiry: no Add on the heading codes.
keys a
wait_for "BUDGETING:  ENTER  HEADING  CODES"
snap
[[ "$(screen_text)" != *"Add/Change/Delete"* ]] || fail "the heading codes offer changes"
[[ "$(screen_text)" == *"Enquire/Next/Prev/Quit"* ]] || fail "no enquiry bar"
keys q
wait_for "Enter your selection (A-L or Q)"

# A journal batch cannot be created either.
keys e
wait_for "JOURNAL ENTRY BATCHES"
keys q
wait_for "Enter your selection (A-L or Q)"
quit_kav
terminal_restored "after a read-only session"

chmod -R u+w "$ledger"
after="$(cd "$ledger" && find . -type f -exec md5sum {} + | sort)"
[ "$before" = "$after" ] || fail "files of the read-only ledger changed"
echo "read-only data directory: ok"
