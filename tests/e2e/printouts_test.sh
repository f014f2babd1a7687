#!/usr/bin/env bash
# Printouts in a real terminal: with KAV_PRINT_COMMAND set to a stand-in
# printer that records its arguments and input (and talks on its standard
# output as lp does), the trial balance is named on the message line, F8 lists
# it, Enter reads it (finding a text, moving across the wide heading), Esc
# twice puts the screen back exactly; the stand-in got the job's bytes, and
# nothing it said reached the screen. Then a command that fails: the job is
# kept and the message line says why.
source "$(dirname "$0")/e2e_preamble.sh" ledger "$@"

python3 -m dbf_rows append "$ledger" ACC001.DBF ACCNUMBER ACCDESCRIP ACCTYPE ACCBAL <<'CHART'
100000  |BANKS|E|1250.00
10001001|Current account|A|1250.00
500000  |PRODUCTION COSTS|E|-1250.00
50000001|Camera crew|E|-1250.00
CHART

cat >"$work/recorder" <<SCRIPT
#!/bin/sh
printf '%s\n' "\$@" >"$work/args"
cat >"$work/paper"
echo "request id is office-1 (1 file(s))"
SCRIPT
cat >"$work/jammed" <<'SCRIPT'
#!/bin/sh
cat >/dev/null
echo "jammed: paper jam in tray 2" >&2
exit 1
SCRIPT
chmod +x "$work/recorder" "$work/jammed"

# start_kav_printing_to COMMAND: kav on $ledger with KAV_PRINT_COMMAND set to
# COMMAND, logged in at the main menu.
start_kav_printing_to() {
  run_program env "KAV_PRINT_COMMAND=$1" "$kav" "$ledger"
  wait_for "Press any key to continue"
  keys Space
  wait_for "KAV DATE SETTING"
  keys Enter
  log_in E2E
}

# print_trial_balance: from the main menu, the trial balance of every account,
# leaving kav at the reports menu.
print_trial_balance() {
  keys d
  wait_for "Enter your selection (A-J or Q)"
  keys i
  wait_for "Please enter the following information"
  keys Enter Enter
  wait_for "Print Trial Balances? (Y/N)"
  keys y Enter
  wait_for "Enter your selection (A-J or Q)"
}

start_pane kav
start_kav_printing_to "$work/recorder -d office"
print_trial_balance
wait_for 'Printed to PRINTOUT\KAV00001 - F8 to view'
snap
before="$snapshot"
if grep -qF "request id" <<<"$before"; then fail "the print command's output is on the screen"; fi

keys F8
wait_for "PRINTOUTS"
snap
[[ "$(row 7)" == "  KAV00001  TRIAL BALANCE "*"     1" ]] || fail "the job in the list: $(row 7)"
keys Enter
wait_for "Page 1 of 1"
snap
[[ "$(row 0)" == "Confidential - do not copy"* ]] || fail "the printout's first row: $(row 0)"
[[ "$(row 24)" == " KAV00001  TRIAL BALANCE"*"Col 1  Page 1 of 1"* ]] || fail "status: $(row 24)"
keys /
wait_for "Find:"
keys P a y r o l l Enter
wait_for "Not found: Payroll"
keys / c a m e r a Enter
wait_gone "Not found: Payroll"
keys Right
wait_for "Col 11  Page 1 of 1"
keys Escape
wait_for "Enter to read"
keys Escape
wait_gone "Enter to read"
[ "$(screen_text)" = "$before" ] || fail "the reports menu did not come back as it was"
keys q
wait_for "Enter your selection (A-L or Q)"
quit_kav
terminal_restored "after reading a printout"

cmp -s "$work/paper" "$ledger/PRINTOUT/KAV00001.PRN" || fail "the command did not get the job's bytes"
[ "$(cat "$work/args")" = "$(printf -- '-d\noffice')" ] || fail "arguments: $(cat "$work/args")"

start_kav_printing_to "$work/jammed"
print_trial_balance
wait_for 'Not printed: jammed: paper jam in tray 2; kept as PRINTOUT\KAV00002'
keys q
wait_for "Enter your selection (A-L or Q)"
quit_kav
[ -s "$ledger/PRINTOUT/KAV00002.PRN" ] || fail "the refused job is not kept"
echo "printouts: ok"
