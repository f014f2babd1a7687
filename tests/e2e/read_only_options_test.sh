#!/usr/bin/env bash
# The extended options on a data directory that cannot be written: a new date
# style lasts for the session and says it is not stored, the printer test goes
# to the user's own folder ~/.local/share/kav/PRINTOUT/<directory name>, Delete
# Ledger refuses before it backs anything up, and no file of the ledger changes.
source "$(dirname "$0")/e2e_preamble.sh" ledger "$@"

read_only_ledger
before="$(ledger_sums)"
home="$work/home"
mkdir -m 777 "$home"

start_pane kav
keys "export HOME='$home'" Enter
start_kav
log_in E2E
keys l
wait_for "EXTENDED OPTIONS MENU"

# B: the style changes for the session only.
keys b
wait_for "DATE FORMAT SELECTION MENU"
keys b
wait_for "Current Date Format - MM/DD/YY"
keys q
wait_for "Data directory is read-only - kept for this session only"

# D, Test of printer 2: printed into the user's own folder.
keys d
wait_for "PRINTER MODIFICATIONS"
keys t 2 Enter
wait_for "Epson ESC/P dot matrix"
wait_for "Printed to ~/.local/share/kav/PRINTOUT/ledger/KAV00001.TXT"
keys q
wait_for "EXTENDED OPTIONS MENU"
job="$home/.local/share/kav/PRINTOUT/ledger/KAV00001.PRN"
[ -f "$job" ] || fail "no test print in $job"
grep -qF "MONEY SYMBOL" "$job" || fail "the test print's lines"

# G, D: nothing can be deleted from a read-only folder.
manager_menu E2E
delete_ledger_yes
wait_for "Data directory is read-only - read access only"
keys q
wait_for "EXTENDED OPTIONS MENU"
keys q
wait_for "Enter your selection (A-L or Q)"
quit_kav
terminal_restored "after the read-only options"

chmod -R u+w "$ledger"
[ "$before" = "$(ledger_sums)" ] || fail "files of the read-only ledger changed"
[ ! -e "$ledger/BACKUP" ] || fail "a backup folder in the read-only ledger"
echo "read-only extended options: ok"
