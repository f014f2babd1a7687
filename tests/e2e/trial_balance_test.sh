#!/usr/bin/env bash
# The trial balance printed as a user would, in a real terminal: menu D, the
# reports menu, letter I, the default range kept with Enter, "Y" to print;
# the printout is found in PRINTOUT with every account in its column and
# debit and credit totals that agree.
source "$(dirname "$0")/e2e_preamble.sh" ledger "$@"

# A chart with its balances, as another program would write them.
python3 -m dbf_rows append "$ledger" ACC001.DBF ACCNUMBER ACCDESCRIP ACCTYPE ACCBAL <<'CHART'
100000  |BANKS|E|1250.00
100010  |CURRENT ACCOUNTS|E|1250.00
10001001|Current account|A|1250.00
400000  |REVENUE|E|-1500.00
40000001|Production fees|R|-1500.00
500000  |PRODUCTION COSTS|E|250.00
50000001|Camera crew|E|250.00
CHART

start_pane kav
start_kav
log_in E2E

keys d
wait_for "GENERAL  LEDGER  REPORTS  MENU"
wait_for "Enter your selection (A-J or Q)"
keys i
wait_for "ACCOUNTING:  GENERAL  LEDGER:  TRIAL BALANCE"
wait_for "Please enter the following information"
snap
[[ "$(row 16)" == *"From Code 0000-00-00  to Code ZZZZ-99-99"* ]] || fail "the range prompts"
keys Enter Enter
wait_for "Print Trial Balances? (Y/N)"
keys y Enter
wait_for "Enter your selection (A-J or Q)"
keys q
wait_for "Enter your selection (A-L or Q)"
quit_kav
terminal_restored "after printing"

report="$(ls "$ledger/PRINTOUT/"*.TXT)"
[ "$(echo "$report" | wc -l)" = 1 ] || fail "expected one print job: $report"
# The readable copy as rows, line ends and form feeds taken off.
printed="$(tr -d '\r\f' <"$report")"
has_row() { grep -qxF -- "$1" <<<"$printed" || fail "no row: $1"; }
grep -qF "TRIAL BALANCE" <<<"$printed" || fail "no report title"
has_row "  Accounts 0000-00-00 to ZZZZ-99-99"
has_row "  1000        BANKS                    "
has_row "  1000-10-01  Current account                1,250.00"
has_row "  4000-00-01  Production fees                               1,500.00"
has_row "  5000-00-01  Camera crew                      250.00"
has_row "                        TOTALS         \$     1,500.00       1,500.00"
echo "trial balance: 1 passed, 0 failed"
