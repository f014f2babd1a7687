#!/usr/bin/env bash
# The start-up in a real terminal: kav-setup lays down a data directory,
# e2e_ledger makes a ledger in it whose open period is this month, and kav is
# started on it in tmux at 80 x 25. The introduction, the date
# screen with today's date, the main menu with the window line on row 24,
# F9 and F10 at the menu, Q, and a terminal left as it was; then a folder
# without settings ends with "Data files not found", a damaged system table
# with the table layer's line, and SIGTERM restores the terminal.
# Usage: startup_test.sh BUILD_DIR SOURCE_DIR
set -euo pipefail
build="$(cd "$1" && pwd)"
source "$2/tests/e2e/tmux_helpers.sh"
kav="$build/kav"
for program in "$kav" "$build/kav-setup" "$build/tests/e2e_ledger"; do
  [ -x "$program" ] || { echo "missing $program"; exit 1; }
done

"$build/kav-setup" "$work/ledger" >/dev/null

# The ledger's tables and its system record, this month being period 1.
"$build/tests/e2e_ledger" "$work/ledger" E2E

today="$(date +%d/%m/%y)"
first="$(date +01/%m/%y)"
last="$(date -d "$(date +%Y-%m-01) +1 month -1 day" +%d/%m/%y)"
year_end="$(date -d "$(date +%Y-%m-01) +12 month -1 day" +%d/%m/%y)"

# After the date: the manager's password, when the log-in asks for one.
log_in() {
  local i
  for ((i = 0; i < 150; i++)); do
    if screen_text | grep -qF "SYSTEM MAIN MENU"; then return 0; fi
    if screen_text | grep -qF "Please enter password"; then
      tmx send-keys -t kav E2E Enter
      return 0
    fi
    sleep 0.1
  done
  fail "neither the log-in nor the main menu after the date"
}

start_pane kav
tmx send-keys -t kav "stty -g > before.stty; '$kav' '$work/ledger'; echo KAV_EXIT=\$?; stty -g > after.stty" Enter

# The introduction text waits for a key.
wait_for "Press any key to continue"
tmx send-keys -t kav Space

wait_for "KAV DATE SETTING"
snap
[[ "$(row 1)" == "║ KAV GENERAL LEDGER"*"║ Version 1.0.0 ║ LA   ║" ]] || fail "date screen header"
[[ "$(row 20)" == *"Current Date $today DD/MM/YY"* ]] || fail "today on the date screen"
tmx send-keys -t kav Enter
log_in

wait_for "SYSTEM MAIN MENU"
wait_for "Enter your selection (A-L or Q)"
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
tmx send-keys -t kav F9
sleep 0.3
snap
[[ "$(row 24)" == "$window"* ]] || fail "window line after F9"
tmx send-keys -t kav F10
wait_for "QUIT to DOS? (Y/N) N"
tmx send-keys -t kav Enter
wait_gone "QUIT to DOS?"
wait_for "Enter your selection (A-L or Q)"

# End of period inside the open period is refused.
tmx send-keys -t kav j
wait_for "No access allowed"

tmx send-keys -t kav q
wait_for "KAV_EXIT=0"
screen_text | grep -qF "╔" && fail "the frame stayed on the screen"
cmp -s "$work/before.stty" "$work/after.stty" || fail "stty settings changed"
tmx send-keys -t kav "echo typed-after-exit" Enter
wait_for "typed-after-exit"

# F10 and Y end the program from the menu too.
tmx send-keys -t kav "clear; '$kav' '$work/ledger'; echo KAV_EXIT=\$?" Enter
wait_for "Press any key to continue"
tmx send-keys -t kav Space
wait_for "KAV DATE SETTING"
tmx send-keys -t kav Enter
log_in
wait_for "Enter your selection (A-L or Q)"
tmx send-keys -t kav F10
wait_for "QUIT to DOS? (Y/N) N"
tmx send-keys -t kav y Enter
wait_for "KAV_EXIT=0"

# A folder without the settings table: one line, exit code 1, terminal back.
mkdir "$work/empty"
tmx send-keys -t kav "clear; stty -g > before.stty; '$kav' '$work/empty'; echo KAV_EXIT=\$?; stty -g > after.stty" Enter
wait_for "Press any key to continue"
tmx send-keys -t kav Space
wait_for "KAV_EXIT=1"
screen_text | grep -qF "Data files not found" || fail "no 'Data files not found'"
cmp -s "$work/before.stty" "$work/after.stty" || fail "stty settings changed after the error"
[ -z "$(ls -A "$work/empty")" ] || fail "something was written into the empty folder"

# A damaged system table: the table layer's one line, exit code 1.
cp -r "$work/ledger" "$work/damaged"
printf 'not a table' >"$work/damaged/SYSTEM.DBF"
tmx send-keys -t kav "clear; '$kav' '$work/damaged'; echo KAV_EXIT=\$?" Enter
wait_for "Press any key to continue"
tmx send-keys -t kav Space
wait_for "KAV DATE SETTING"
tmx send-keys -t kav Enter
wait_for "KAV_EXIT=1"
screen_text | grep -q "error.*SYSTEM" || fail "no line naming the damaged SYSTEM table"

# SIGTERM while the menu waits: the terminal is restored, exit code 143.
tmx send-keys -t kav "clear; stty -g > before.stty; sh -c 'echo \$\$ > kav.pid; exec \"$kav\" \"$work/ledger\"'; echo SIGNAL_EXIT=\$?; stty -g > after.stty" Enter
wait_for "Press any key to continue"
tmx send-keys -t kav Space
wait_for "KAV DATE SETTING"
tmx send-keys -t kav Enter
log_in
wait_for "Enter your selection (A-L or Q)"
kill -TERM "$(cat "$work/kav.pid")"
wait_for "SIGNAL_EXIT=143"
screen_text | grep -qF "╔" && fail "the frame stayed on the screen after SIGTERM"
cmp -s "$work/before.stty" "$work/after.stty" || fail "stty settings changed after SIGTERM"
echo "startup: 1 passed, 0 failed"
