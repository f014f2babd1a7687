#!/usr/bin/env bash
# A new ledger in a real terminal: kav-setup lays down a fresh directory, kav
# runs the whole new-ledger dialogue (calendar months, this month the first),
# two user passwords get different rights, and each user then logs in on a
# later start and meets the rights given: the clerk may change the chart but
# not open the reports menu, the auditor only enquires. The password table
# and the system record hold no password text. Three wrong passwords end it.
source "$(dirname "$0")/e2e_preamble.sh" "$@"

lay_down_data_dir
month_end="$(date -d "$(date +%Y-%m-01) +1 month -1 day" +%d%m%y)"

start_pane kav
start_kav

# The dialogue: no import, the manager password, the title, the calendar.
wait_for "Copy Budget from Ascii gate? (Y/N)"
snap
[[ "$(row 1)" == *"║ PN   ║" ]] || fail "new ledger screen id"
[[ "$(row 3)" == *"NEW LEDGER"* ]] || fail "new ledger title"
keys n Enter
wait_for "Please enter the new Managers password"
keys boss
sleep 0.2
screen_text | grep -qF "BOSS" && fail "the manager password is echoed"
keys Enter
wait_for "Enter new Ledger Title"
keys "E2E New Film" Enter
wait_for "NEW LEDGER: LEDGER END-OF-PERIOD DATES"
wait_for "Period type (W/F/M):"
keys m Enter
wait_for "Do you want 13 * 4 week months:"
keys n Enter
wait_for "Do you want the end of the month:"
keys y Enter
wait_for "First End-of-period Date:"
keys "$month_end" Enter
wait_for "Number of Accounting periods:"
keys 12 Enter

# The ten user passwords: the clerk's and the auditor's, eight left unused.
wait_for "NEW LEDGER: ENTERING PASSWORDS"
wait_for "Enter password  1"
keys clerk Enter
wait_for "Enter password  2"
keys audit Enter
keys_times 8 Enter

# Their access: the clerk writes in the three chart functions only; the
# auditor reads everything.
wait_for "NEW LEDGER: ENTERING PASSWORD ACCESS"
wait_for "ESC to QUIT"
keys clerk Enter
wait_for "ENTERING ACCESS"
snap
[[ "$(row 7)" == " Heading Codes"*"Print Chart of Accounts"*"Update Check Numbers"* ]] ||
  fail "access labels"
keys_times 3 W Enter
keys_times 28 Enter
wait_for "NEW LEDGER: ENTERING PASSWORD ACCESS"
wait_for "ESC to QUIT"
keys audit Enter
wait_for "ENTERING ACCESS"
keys_times 31 R Enter
wait_for "NEW LEDGER: ENTERING PASSWORD ACCESS"
wait_for "ESC to QUIT"
keys Escape
wait_for "Do you wish to Quit? (Y/N)"
keys y Enter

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
    if grep -qaF "$word" "$ledger/$table"; then fail "$table holds the password $word"; fi
  done
done
[ "$(grep -aoF '$argon2id$' "$ledger/PAS001.DBF" | wc -l)" -eq 2 ] ||
  fail "two password hashes in PAS001.DBF"
grep -qaF '$argon2id$' "$ledger/SYSTEM.DBF" || fail "the manager's hash in SYSTEM.DBF"

# The auditor only enquires.
start_kav
log_in audit
keys a
wait_for "Enquire/Next/Prev/Quit"
screen_text | grep -qF "Add/Change/Delete" && fail "the auditor may change heading codes"
keys q
wait_for "Enter your selection (A-L or Q)"
quit_kav

# The clerk changes the chart but has no reports menu.
start_kav
log_in clerk
keys a
wait_for "Add/Change/Delete/Enquire/Next/Prev/Quit"
keys q
wait_for "Enter your selection (A-L or Q)"
keys d
wait_for "No access allowed"
quit_kav

# Three wrong passwords: the message, then any key ends the program.
start_kav
wait_for "Please enter password"
keys nobody Enter
wait_for "Invalid password"
keys nobody Enter nobody Enter
wait_for "More than 3 attempts at your password - see your Manager"
keys Space
wait_exit 0
echo "new ledger: 1 passed, 0 failed"
