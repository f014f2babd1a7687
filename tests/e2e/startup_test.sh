#!/usr/bin/env bash
# The start-up in a real terminal: kav-setup lays down a data directory,
# e2e_ledger makes a ledger in it whose open period is this month, and kav is
# started on it in tmux at 80 x 25. The introduction, the date
# screen with today's date, the main menu with the window line on row 24,
# F9 and F10 at the menu, Q, and a terminal left as it was; then a folder
# without settings ends with "Data files not found", a damaged system table
# with the table layer's line, and SIGTERM restores the terminal.
source "$(dirname "$0")/e2e_preamble.sh" ledger "$@"

# The ledger's tables and its system record, this month being period 1.

today="$(date +%d/%m/%y)"
first="$(date +01/%m/%y)"
last="$(date -d "$(date +%Y-%m-01) +1 month -1 day" +%d/%m/%y)"
year_end="$(date -d "$(date +%Y-%m-01) +12 month -1 day" +%d/%m/%y)"

start_pane kav
run_program "$kav" "$ledger"

# The introduction text waits for a key.
wait_for "Press any key to continue"
keys Space

wait_for "KAV DATE SETTING"
snap
[[ "$(row 1)" == "║ KAV GENERAL LEDGER"*"║ Version 1.0.0 ║ LA   ║" ]] || fail "date screen header"
[[ "$(row 20)" == *"Current Date $today DD/MM/YY"* ]] || fail "today on the date screen"
keys Enter
log_in E2E

snap
[[ "$(row 1)" == *"║ TOP  ║" ]] || fail "main menu screen id"
[[ "$(row 5)" == *'"E2E FILMS LTD"'* ]] || fail "ledger title"
[[ "$(row 7)" == "    A  ═»» Enter Heading Codes"*"G  ═»» Enter Check Requisitions"* ]] ||
  fail "first menu row"
[[ "$(row 13)" == "    D  ═»» GL Reports Menu"*"J  ═»» Complete End of Period Processing"* ]] ||
  fail "fourth menu row"
[[ "$(row 17)" == "    F  ═»» Enter Bank Deposits"*"L  ═»» Extended Options"* ]] || fail "last menu row"
[[ "$(row 21)" == *"QUIT to return to DOS"* ]] || fail "quit line"
window="Accounting periods - $first to $year_end Current Period - $first to $last"
[[ "$(row 24)" == "$window"* ]] || fail "window line on row 24: expected $window"
[[ -z "$(row 23 | tr -d ' ')" ]] || fail "a warning for a date inside the open period"

# F9 keeps the prompt waiting with the window line; F10 answered N returns to it.
keys F9
sleep 0.3
snap
[[ "$(row 24)" == "$window"* ]] || fail "window line after F9"
keys F10
wait_for "QUIT to DOS? (Y/N) N"
keys Enter
wait_gone "QUIT to DOS?"
wait_for "Enter your selection (A-L or Q)"

# End of period inside the open period is refused.
keys j
wait_for "No access allowed"

quit_kav
terminal_restored
keys "echo typed-after-exit" Enter
wait_for "typed-after-exit"

# F10 and Y end the program from the menu too.
start_kav
log_in E2E
keys F10
wait_for "QUIT to DOS? (Y/N) N"
keys y Enter
wait_exit 0

# A folder without the settings table: one line, exit code 1, terminal back.
mkdir "$work/empty"
run_program "$kav" "$work/empty"
wait_for "Press any key to continue"
keys Space
wait_exit 1
screen_text | grep -qF "Data files not found" || fail "no 'Data files not found'"
terminal_restored "after the error"
[ -z "$(ls -A "$work/empty")" ] || fail "something was written into the empty folder"

# A damaged system table: the table layer's one line, exit code 1.
cp -r "$ledger" "$work/damaged"
printf 'not a table' >"$work/damaged/SYSTEM.DBF"
run_program "$kav" "$work/damaged"
wait_for "Press any key to continue"
keys Space
wait_for "KAV DATE SETTING"
keys Enter
wait_exit 1
screen_text | grep -q "error.*SYSTEM" || fail "no line naming the damaged SYSTEM table"

# SIGTERM while the menu waits: the terminal is restored, exit code 143.
start_kav
log_in E2E
kill_program TERM
wait_exit 143
terminal_restored "after SIGTERM"
echo "startup: 1 passed, 0 failed"
