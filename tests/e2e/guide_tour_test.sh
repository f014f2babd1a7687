#!/usr/bin/env bash
# The README's tour of the daily round, step by step, on a fresh demo ledger
# in a real terminal: every key the guide tells the bookkeeper to press is
# pressed here, and what the guide says the screen then shows is checked, so
# the guide cannot drift from the program. A failure names the guide's step.
source "$(dirname "$0")/e2e_preamble.sh" "$@"

# step NAME: the guide's step being checked, named by a failure.
# row_is N PATTERN: row N of the last snap matches the glob PATTERN.
# check COMMAND...: the command succeeds.
current_step=""
step() { echo "step: $1"; current_step="$1"; }
row_is() {
  # shellcheck disable=SC2053 # the pattern is a glob on purpose
  [[ "$(row "$1")" == $2 ]] || fail "$current_step: row $1 is: $(row "$1")"
}
check() { "$@" || fail "$current_step"; }

# Logging in: kav-setup --demo prints the manager password once.
step "lay down the demo ledger"
password="$("$build/kav-setup" "$ledger" --demo | sed -n 's/^Manager password: //p')"
[ "${#password}" = 8 ] || fail "no manager password printed"

start_pane kav
step "log in"
start_kav
log_in "$password"

step "F1 shows the main menu's help, which names F8"
keys F1
wait_for "Press any key to continue"
wait_for "F8 lists what you have printed"
keys Space
wait_gone "Press any key to continue"

# 1. A journal in the demo's open journal batch, 27.
step "E, Accept: the open journal batch"
keys e
wait_for "JOURNAL ENTRY BATCHES"
wait_for "Batch Number:   27"
keys a
wait_for "Reference:"
step "a new reference, the rest of the field blanked with Ctrl-Y"
keys ADJ1 C-y Enter
wait_for "Add/Change/Delete/Enquire/Next/Prev/Quit"
keys a
wait_for "ESC To QUIT, PgUp To move BACK, PgDn To move FORWARD"
step "line 1: catering, a debit of 120.00"
keys 50002003 Enter
wait_for "5000-20-03 Catering"
keys Enter "Crew lunch" Enter Enter 120 Enter
wait_for "   2 5000-20-03"
step "line 2: accrued expenses, a credit of 120.00"
keys 20001003 Enter Enter Enter C Enter 120 Enter
wait_for "   3 2000-10-03"
keys Escape
wait_for "Add/Change/Delete/Enquire/Next/Prev/Quit"
snap
row_is 6 '*Total Amount:        0.00*'
row_is 10 '   1 5000-20-03 Catering*Crew lunch*D      120.00*'
row_is 11 '   2 2000-10-03 Accrued expenses*Crew lunch*C      120.00*'
step "Quit stores the reference; Esc, Quit and Y close the batch"
keys q
wait_for "ESC to QUIT"
snap
row_is 7 '  Reference: ADJ1'
close_batch y

# 2. The demo's other open batches, each closed from its own screen.
for screen in f:28 g:29 h:30; do
  letter="${screen%%:*}" batch="${screen##*:}"
  step "${letter^^}: Quit and Y close batch $batch"
  keys "$letter"
  wait_for "Batch Number:   $batch"
  keys q
  wait_for "Close Batch (Y/N) ?"
  keys y Enter
  wait_for "Enter your selection (A-L or Q)"
done

# 3. Posting every waiting batch; each posting report is a printout.
step "I lists the batches waiting to be posted"
keys i
wait_for "POST TRANSACTIONS"
wait_for "Enter batch number to post or Esc to Quit ?"
snap
row_is 8 '   26 D    27 J    28 D    29 C    30 P*'
job=0
for batch in 26 27 28 29 30; do
  step "posting batch $batch"
  job=$((job + 1))
  keys "$batch" Enter
  wait_for "Printed to PRINTOUT\\KAV0000$job - F8 to view"
done
snap
row_is 8 ''
keys Escape
wait_for "Enter your selection (A-L or Q)"

# 4. The trial balance, printed and read with F8.
step "D, I, Enter twice and Y print the trial balance"
keys d
wait_for "GENERAL  LEDGER  REPORTS  MENU"
keys i
wait_for "Please enter the following information"
keys Enter Enter
wait_for "Print Trial Balances? (Y/N)"
keys y Enter
wait_for 'Printed to PRINTOUT\KAV00006 - F8 to view'
step "F8 lists it first, newest first"
keys F8
wait_for "PRINTOUTS"
snap
row_is 7 '  KAV00006  TRIAL BALANCE *'
row_is 8 '  KAV00005  POSTING REPORT *'
step "Enter reads it; End shows the totals, debits and credits agreeing"
keys Enter
wait_for "KAV00006  TRIAL BALANCE"
keys End
wait_for "TOTALS"
totals="$(screen_text | grep -F "TOTALS")"
read -r debit credit <<<"$(sed -n 's/.*TOTALS *\$ *\([0-9,.]*\) *\([0-9,.]*\).*/\1 \2/p' <<<"$totals")"
check [ -n "$debit" ]
check [ "$debit" = "$credit" ]
step "Home, then / finds a text"
keys Home / c a t e r i n g Enter
wait_for "5000-20-03  Catering"
snap
row_is 0 '*5000-20-03  Catering*'
step "Esc twice goes back to the reports menu"
keys Escape
wait_for "Enter to read"
keys Escape
wait_for "Enter your selection (A-J or Q)"
keys q
wait_for "Enter your selection (A-L or Q)"

# 5. Reconciling the operating bank.
step "K, G, Enter: the reconciliation of bank 1"
keys k
wait_for "BANK INFORMATION MENU"
keys g
wait_for "SELECT BANK"
keys Enter
wait_for "Harbour Bank - Operating"
step "Enter leaves the statement amount 0.00"
keys Enter
wait_for "Next/Ref/Status/Bank/Mode/Amount/Quit"
step "N shows the first unpresented check, S marks it Cleared"
keys n
wait_for "Status : Unpresented"
keys s
wait_for "Status : Cleared"
adjusted="$(screen_text | sed -n 's/.*Adjusted Ledger Balance : *\([0-9,.-]*\).*/\1/p')"
check [ -n "$adjusted" ]
step "A and the adjusted ledger balance: the discrepancy is 0.00"
keys a
keys "${adjusted//,/}" Enter
wait_for "Discrepancy :          0.00"
keys q
wait_for "Enter your selection (A-I or Q)"
keys q
wait_for "Enter your selection (A-L or Q)"

# 6. Closing the period: a session date in the next month, without leaving KAV.
next_month="$(date -d "$(date +%Y-%m-01) +1 month" +%d%m%y)"
step "L, A: the session date $next_month"
keys l
wait_for "EXTENDED OPTIONS MENU"
keys a
wait_for "Current Date"
keys "$next_month" Enter
wait_for "Enter your selection (A-H or Q)"
keys q
wait_for "Date in next period - read access only except for end of period processing"
step "J, Y and Y close the period"
keys j
wait_for "END-OF-PERIOD PROCESSING"
wait_for "Do you want to continue? (Y/N)"
keys y Enter
wait_for "Are you sure? (Y/N)"
keys y Enter
wait_for "Period closed; backup in BACKUP/"
wait_for "Enter your selection (A-L or Q)"
step "the backup made before the close holds the ledger"
backup="$(screen_text | sed -n 's|.*Period closed; backup in BACKUP/\([^ ]*\).*|\1|p')"
check [ -n "$backup" ]
check [ -f "$ledger/BACKUP/$backup/TRN001.DBF" ]
next_period="$(date -d "$(date +%Y-%m-01) +1 month" +%d/%m/%y)"
wait_for "Current Period - $next_period"
quit_kav
terminal_restored "after the tour"

# The other programs: kav-report prints the trial balance the tour printed.
step "kav-report gives the trial balance as a spreadsheet"
(cd "$work" && "$build/kav-report" "$ledger" trial-balance --format csv --out trial-balance.csv \
  --password-stdin <<<"$password") || fail "$current_step"
sheet="$(tr -d '\r' <"$work/trial-balance.csv")" # CSV rows end in CR LF
grep -q '^account,5000-20-03,Catering,' <<<"$sheet" || fail "$current_step: no catering"
grep -qxF "totals,,TOTALS,${debit//,/},${credit//,/}" <<<"$sheet" ||
  fail "$current_step: totals other than the printout's: $(grep "^totals" <<<"$sheet")"
echo "guide tour: ok"
