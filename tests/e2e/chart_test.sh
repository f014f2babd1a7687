#!/usr/bin/env bash
# A chart of accounts built as a user would, in a real terminal: a new ledger
# is created at the first start, then two reporting levels (menu B), two
# headings and a sub-heading (menu A) and three accounts (menu C) are typed
# in. The screens are read along the way; after Quit the ledger chart and the
# budget chart on disk hold exactly what was typed.
source "$(dirname "$0")/e2e_preamble.sh" "$@"

lay_down_data_dir
period_end="$(date -d "$(date +%Y-%m-01) +1 month -1 day" +%d%m%y)"

start_pane kav

# First start: the introduction, the session date, then the new ledger.
start_kav
wait_for "Copy Budget from Ascii gate? (Y/N)"
keys n Enter
wait_for "Please enter the new Managers password"
keys secret Enter
wait_for "Enter new Ledger Title"
keys "CHART FILMS" Enter
wait_for "Period type (W/F/M):"
keys M Enter
wait_for "Do you want 13 * 4 week months:"
keys N Enter
wait_for "Do you want the end of the month:"
keys Y Enter
wait_for "First End-of-period Date:"
keys "$period_end" Enter
wait_for "Number of Accounting periods:"
keys 12 Enter
# No user passwords: Esc leaves each of the ten, then the access screen.
wait_for "NEW LEDGER: ENTERING PASSWORDS"
for _ in 1 2 3 4 5 6 7 8 9 10; do keys Escape; sleep 0.1; done
wait_for "NEW LEDGER: ENTERING PASSWORD ACCESS"
keys Escape
wait_for "Do you wish to Quit? (Y/N)"
keys y Enter
log_in secret

bar="Add/Change/Delete/Enquire/Next/Prev/Quit"

# B: two reporting levels.
keys b
wait_for "BUDGETING:  REPORT  DESCRIPTION  ENTRY"
wait_for "$bar"
keys a
wait_for "ESC to QUIT"
keys a Enter Income Enter
wait_for "QUIT to return to BUDGET MAIN MENU"
keys a
wait_for "ESC to QUIT"
keys b Enter Expenditure Enter
wait_for "QUIT to return to BUDGET MAIN MENU"
keys a
wait_for "ESC to QUIT"
keys b Enter
wait_for "Reporting level already defined"
keys Escape
wait_for "QUIT to return to BUDGET MAIN MENU"
keys Escape
wait_for "Enter your selection (A-L or Q)"

# A: two headings and a sub-heading; the sub-heading is offered, and keeps,
# its main heading's level.
keys a
wait_for "BUDGETING:  ENTER  HEADING  CODES"
wait_for "$bar"
keys a
wait_for "ESC to QUIT"
keys 500010 Enter
wait_for "Missing Header account"
keys 100000 Enter Sales Enter a Enter
wait_for "QUIT to return to BUDGET MAIN MENU"
keys a
wait_for "ESC to QUIT"
keys 500000 Enter Costs Enter b Enter
wait_for "QUIT to return to BUDGET MAIN MENU"
keys a
wait_for "ESC to QUIT"
keys 500010 Enter Crew Enter
sleep 0.3
snap
[[ "$(row 17)" == "  Report Level: B"* ]] || fail "the sub-heading is not offered its heading's level"
keys Enter
wait_for "QUIT to return to BUDGET MAIN MENU"
keys Escape
wait_for "Enter your selection (A-L or Q)"

# C: three accounts, each its own budget account.
keys c
wait_for "ACCOUNT  MODIFICATIONS"
wait_for "$bar"
add_account() {  # heading sub account description type
  keys a
  wait_for "ESC to QUIT"
  keys "$1" Enter "$2" Enter "$3" Enter "$4" Enter "$5" Enter Enter
  wait_for "QUIT to return to SYSTEM MAIN MENU"
}
add_account 1000 00 01 "Film sales" r
add_account 5000 10 01 "Camera crew" e
add_account 5000 10 02 "Sound crew" e
keys a
wait_for "ESC to QUIT"
keys 5000 Enter 20 Enter
wait_for "Missing Subheader"
keys Escape
wait_for "QUIT to return to SYSTEM MAIN MENU"

# Next from the last account stays on it; Prev goes back one; headings are
# never shown. Sub-heading 00 shows the heading's description on both rows.
keys n
sleep 0.3
snap
[[ "$(row 9)" == " Account Code: 02 Sound crew"* ]] || fail "Next past the last account"
keys p
sleep 0.3
snap
[[ "$(row 9)" == " Account Code: 01 Camera crew"* ]] || fail "Prev to the account before"
[[ "$(row 8)" == "  Sub Heading: 10 Crew"*"Type (A/E/O/L/R): E"* ]] || fail "sub-heading row"
[[ "$(row 10)" == *"Budget:  5000-10-01"* ]] || fail "budget account shown"
keys p p p
sleep 0.3
snap
[[ "$(row 7)" == "  Heading:   1000 Sales"* ]] || fail "heading row of the first account"
[[ "$(row 8)" == "  Sub Heading: 00 Sales"* ]] || fail "sub-heading 00 shows the heading"
[[ "$(row 9)" == " Account Code: 01 Film sales"* ]] || fail "Prev stops on the first account"
[[ "$(row 13)" == *"Total:"*" 0.00"* ]] || fail "balance"
keys Escape
wait_for "Enter your selection (A-L or Q)"

# Back in A: the main heading counts its sub-heading and both accounts, and
# cannot be deleted.
keys a
wait_for "$bar"
keys e
wait_for "ESC to QUIT"
keys 500000 Enter
sleep 0.3
snap
[[ "$(row 14)" == "  Number of accounts within this heading:    3"* ]] || fail "count of 5000-00"
keys d
wait_for "ESC to QUIT"
keys 500000 Enter
wait_for "Header in use - cannot be deleted"
keys Escape
wait_for "Enter your selection (A-L or Q)"
quit_kav

# The charts on disk, in code order.
python3 - "$ledger" <<'PY'
import sys
from dbf_rows import rows

def chart(folder, name):
    return sorted((r["ACCNUMBER"], r["ACCDESCRIP"], r["ACCREPLVL"], r["ACCTYPE"], r["ACCBUDACC"],
                   float(r["ACCBAL"] or 0)) for r in rows(folder, name, strip=True))

folder = sys.argv[1]
ledger = chart(folder, "ACC001.DBF")
budget = chart(folder, "BUD001.DBF")
want_ledger = [
    ("100000", "Sales", "A", "E", "", 0.0),
    ("10000001", "Film sales", "A", "R", "10000001", 0.0),
    ("500000", "Costs", "B", "E", "", 0.0),
    ("500010", "Crew", "B", "E", "", 0.0),
    ("50001001", "Camera crew", "B", "E", "50001001", 0.0),
    ("50001002", "Sound crew", "B", "E", "50001002", 0.0),
]
want_budget = [(c, d, l, t, c, b) for c, d, l, t, _, b in want_ledger]
if ledger != want_ledger:
    sys.exit("FAIL: ledger chart\n%s" % "\n".join(map(str, ledger)))
if budget != want_budget:
    sys.exit("FAIL: budget chart\n%s" % "\n".join(map(str, budget)))
PY
echo "chart: 1 passed, 0 failed"
