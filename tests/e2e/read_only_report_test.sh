#!/usr/bin/env bash
# Reports on a ledger in a data directory that cannot be written: the trial
# balance and the profit and loss print into the user's own printout folder,
# ~/.local/share/kav/PRINTOUT/<ledger folder name>, the message line says so,
# F8 reads them from there, and no file of the ledger changes. Run as root,
# kav runs as the user nobody so that the folder's missing write bits hold for
# it.
source "$(dirname "$0")/e2e_preamble.sh" ledger "$@"

python3 -m dbf_rows append "$ledger" ACC001.DBF ACCNUMBER ACCDESCRIP ACCTYPE ACCBAL <<'CHART'
100000  |BANKS|E|1250.00
10000001|Current account|A|1250.00
400000  |REVENUE|E|-1250.00
40000001|Production fees|R|-1250.00
CHART
home="$work/home"
mkdir -p "$home"
chmod 777 "$home"
read_only_ledger
before="$(cd "$ledger" && find . -type f -exec md5sum {} + | sort)"

start_pane kav
run_program "${as_user[@]}" env HOME="$home" "$kav" "$ledger"
wait_for "Press any key to continue"
keys Space
wait_for "KAV DATE SETTING"
keys Enter
log_in E2E
wait_for "Data directory is read-only - read access only"

keys d
wait_for "Enter your selection (A-J or Q)"
keys i
wait_for "Please enter the following information"
keys Enter Enter
wait_for "Print Trial Balances? (Y/N)"
keys y Enter
wait_for "Printed to ~/.local/share/kav/PRINTOUT/ledger/KAV00001.TXT"
keys j
wait_for "Please enter the following information"
keys Enter Enter
wait_for "Print Report? (Y/N)"
keys y Enter
wait_for "Paged or Continuous? (P/C)"
keys c Enter
wait_for "Profit/Loss, Balance Sheet or Both? (P/B/A)"
keys a Enter
wait_for "Printed to ~/.local/share/kav/PRINTOUT/ledger/KAV00002.TXT - F8 to view"
# F8 lists the printouts of the user's own folder, and reads them there.
keys F8
wait_for "In $home/.local/share/kav/PRINTOUT/ledger"
snap
[[ "$(row 7)" == "  KAV00002  PROFIT"* ]] || fail "the newest printout first: $(row 7)"
[[ "$(row 8)" == "  KAV00001  TRIAL BALANCE"* ]] || fail "the trial balance: $(row 8)"
keys Down Enter
wait_for "KAV00001  TRIAL BALANCE"
wait_for "TOTALS"
keys Escape Escape
wait_for "Enter your selection (A-J or Q)"
keys q
wait_for "Enter your selection (A-L or Q)"
quit_kav
terminal_restored "after printing on a read-only ledger"

own="$home/.local/share/kav/PRINTOUT/ledger"
printed="$(tr -d '\r\f' <"$own/KAV00001.TXT")"
grep -qxF "                        TOTALS         \$     1,250.00       1,250.00" <<<"$printed" ||
  fail "trial balance totals: $printed"
grep -qF "Grand Total" "$own/KAV00002.TXT" || fail "no balance sheet"
[ ! -e "$ledger/PRINTOUT" ] || fail "a PRINTOUT folder in the read-only ledger"

chmod -R u+w "$ledger"
after="$(cd "$ledger" && find . -type f -exec md5sum {} + | sort)"
[ "$before" = "$after" ] || fail "files of the read-only ledger changed"
echo "reports on a read-only data directory: ok"
