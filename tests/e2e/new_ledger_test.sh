#!/usr/bin/env bash
# A new ledger in a real terminal: kav-setup lays down a fresh directory, kav
# runs the whole new-ledger dialogue (calendar months, this month the first),
# two user passwords get different rights, and each user then logs in on a
# later start and meets the rights given: the clerk may change the chart but
# not open the reports menu, the auditor only enquires. The password table
# and the system record hold no password text. Three wrong passwords end it.
# Usage: new_ledger_test.sh BUILD_DIR SOURCE_DIR
set -euo pipefail
build="$(cd "$1" && pwd)"
source "$2/tests/e2e/tmux_helpers.sh"
kav="$build/kav"
for program in "$kav" "$build/kav-setup"; do
  [ -x "$program" ] || { echo "missing $program"; exit 1; }
done

"$build/kav-setup" "$work/ledger" >/dev/null
month_end="$(date -d "$(date +%Y-%m-01) +1 month -1 day" +%d%m%y)"

# keys KEY COUNT: sends KEY (and Enter) COUNT times.
keys() {
  local i
  for ((i = 0; i < $2; i++)); do tmx send-keys -t kav $1; done
}
# Starts kav and answers the introduction and the date screen.
start_kav() {
  tmx send-keys -t kav "clear; '$kav' '$work/ledger'; echo KAV_EXIT=\$?" Enter
  wait_for "Press any key to continue"
  tmx send-keys -t kav Space
  wait_for "KAV DATE SETTING"
  tmx send-keys -t kav Enter
}
# Logs in with a password and waits for the main menu.
log_in() {
  wait_for "Please enter password"
  tmx send-keys -t kav "$1" Enter
  wait_for "SYSTEM MAIN MENU"
  wait_for "Enter your selection (A-L or Q)"
}
# Quits from the main menu and waits for the program to end.
quit_kav() {
  tmx send-keys -t kav q
  wait_for "KAV_EXIT=0"
}

start_pane kav
start_kav

# The dialogue: no import, the manager password, the title, the calendar.
wait_for "Copy Budget from Ascii gate? (Y/N)"
snap
[[ "$(row 1)" == *"║ PN   ║" ]] || fail "new ledger screen id"
[[ "$(row 3)" == *"NEW LEDGER"* ]] || fail "new ledger title"
tmx send-keys -t kav n Enter
wait_for "Please enter the new Managers password"
tmx send-keys -t kav boss
sleep 0.2
screen_text | grep -qF "BOSS" && fail "the manager password is echoed"
tmx send-keys -t kav Enter
wait_for "Enter new Ledger Title"
tmx send-keys -t kav "E2E New Film" Enter
wait_for "NEW LEDGER: LEDGER END-OF-PERIOD DATES"
wait_for "Period type (W/F/M):"
tmx send-keys -t kav m Enter
wait_for "Do you want 13 * 4 week months:"
tmx send-keys -t kav n Enter
wait_for "Do you want the end of the month:"
tmx send-keys -t kav y Enter
wait_for "First End-of-period Date:"
tmx send-keys -t kav "$month_end" Enter
wait_for "Number of Accounting periods:"
tmx send-keys -t kav 12 Enter

# The ten user passwords: the clerk's and the auditor's, eight left unused.
wait_for "NEW LEDGER: ENTERING PASSWORDS"
wait_for "Enter password  1"
tmx send-keys -t kav clerk Enter
wait_for "Enter password  2"
tmx send-keys -t kav audit Enter
keys Enter 8

# Their access: the clerk writes in the three chart functions only; the
# auditor reads everything.
wait_for "NEW LEDGER: ENTERING PASSWORD ACCESS"
wait_for "ESC to QUIT"
tmx send-keys -t kav clerk Enter
wait_for "ENTERING ACCESS"
snap
[[ "$(row 7)" == " Heading Codes"*"Print Chart of Accounts"*"Update Check Numbers"* ]] ||
  fail "access labels"
keys "W Enter" 3
keys Enter 28
wait_for "NEW LEDGER: ENTERING PASSWORD ACCESS"
wait_for "ESC to QUIT"
tmx send-keys -t kav audit Enter
wait_for "ENTERING ACCESS"
keys "R Enter" 31
wait_for "NEW LEDGER: ENTERING PASSWORD ACCESS"
wait_for "ESC to QUIT"
tmx send-keys -t kav Escape
wait_for "Do you wish to Quit? (Y/N)"
tmx send-keys -t kav y Enter

# The log-in follows at once.
wait_for "PASSWORD ENTRY"
log_in audit
snap
[[ "$(row 5)" == *'"E2E New Film"'* ]] || fail "ledger title on the main menu"
[[ -z "$(row 23 | tr -d ' ')" ]] || fail "a warning for a date inside the first period"
quit_kav

# No password text anywhere in the stored tables; hashes instead.
for table in PAS001.DBF SYSTEM.DBF; do
  for word in BOSS CLERK AUDIT; do
    if grep -qaF "$word" "$work/ledger/$table"; then fail "$table holds the password $word"; fi
  done
done
[ "$(grep -aoF '$argon2id$' "$work/ledger/PAS001.DBF" | wc -l)" -eq 2 ] ||
  fail "two password hashes in PAS001.DBF"
grep -qaF '$argon2id$' "$work/ledger/SYSTEM.DBF" || fail "the manager's hash in SYSTEM.DBF"

# The auditor only enquires.
start_kav
log_in audit
tmx send-keys -t kav a
wait_for "Enquire/Next/Prev/Quit"
screen_text | grep -qF "Add/Change/Delete" && fail "the auditor may change heading codes"
tmx send-keys -t kav q
wait_for "Enter your selection (A-L or Q)"
quit_kav

# The clerk changes the chart but has no reports menu.
start_kav
log_in clerk
tmx send-keys -t kav a
wait_for "Add/Change/Delete/Enquire/Next/Prev/Quit"
tmx send-keys -t kav q
wait_for "Enter your selection (A-L or Q)"
tmx send-keys -t kav d
wait_for "No access allowed"
quit_kav

# Three wrong passwords: the message, then any key ends the program.
start_kav
wait_for "Please enter password"
tmx send-keys -t kav nobody Enter
wait_for "Invalid password"
tmx send-keys -t kav nobody Enter nobody Enter
wait_for "More than 3 attempts at your password - see your Manager"
tmx send-keys -t kav Space
wait_for "KAV_EXIT=0"
echo "new ledger: 1 passed, 0 failed"
