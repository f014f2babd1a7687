#!/usr/bin/env bash
# Deleting the ledger in a real terminal: main-menu L, G with the manager
# password, D and two yes answers end kav with a line that names the backup;
# the backup holds the ledger's tables; the next start on the folder asks for
# a new ledger; and the backup copied into an empty folder logs in again.
# A wrong manager password at L, G runs nothing.
source "$(dirname "$0")/e2e_preamble.sh" ledger "$@"

start_pane kav
start_kav
log_in E2E
keys l
wait_for "EXTENDED OPTIONS MENU"
keys g
wait_for "Please enter Manager password"
keys WRONG Enter
wait_for "Invalid password"
manager_menu E2E
delete_ledger_yes
wait_exit 0
terminal_restored "after the deletion"
wait_for "The ledger was deleted. Its backup is in $ledger/BACKUP/"

backup="$(ls -d "$ledger"/BACKUP/*-delete-ledger)"
[ -f "$backup/ACC001.DBF" ] && [ -f "$backup/SYSTEM.DBF" ] && [ -f "$backup/ENVIRON.DBF" ] ||
  fail "the backup holds the tables, the system table and the settings"
[ ! -e "$ledger/ACC001.DBF" ] || fail "the chart is still there"
[ -f "$ledger/ENVIRON.DBF" ] && [ -f "$ledger/ACCTMPLT.DBF" ] || fail "delivered files kept"

# The next start makes a new ledger.
run_program "$kav" "$ledger"
wait_for "Press any key to continue"
keys Space
wait_for "KAV DATE SETTING"
keys Enter
wait_for "Copy Budget from Ascii gate? (Y/N)"
snap
[[ "$(row 3)" == *"NEW LEDGER"* ]] || fail "the new-ledger dialogue"
keys y Enter # no interface file here: the dialogue is abandoned
wait_for "interface does not exist"
keys Space
wait_exit 1
wait_for "Missing Ledger files"

# The backup, copied into an empty folder, is the ledger: it logs in.
mkdir "$work/restored"
cp -a "$backup/." "$work/restored/"
ledger="$work/restored"
start_kav
log_in E2E
quit_kav
echo "delete_ledger: 1 passed, 0 failed"
