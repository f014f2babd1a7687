#!/usr/bin/env bash
# The tour's trial balance saved as a PDF from F8 in a real terminal: D, I,
# Enter twice and Y print it, F8 and Enter read it, P saves it; the message
# line names the file in the user's own printout folder, and the PDF's pages,
# read back with pdftotext, hold the printout's readable copy line for line.
source "$(dirname "$0")/e2e_preamble.sh" "$@"

password="$("$build/kav-setup" "$ledger" --demo | sed -n 's/^Manager password: //p')"
[ "${#password}" = 8 ] || fail "no manager password printed"
home="$work/home"
mkdir -p "$home"

start_pane kav
run_program env "HOME=$home" "$kav" "$ledger"
wait_for "Press any key to continue"
keys Space
wait_for "KAV DATE SETTING"
keys Enter
log_in "$password"

keys d
wait_for "GENERAL  LEDGER  REPORTS  MENU"
keys i
wait_for "Please enter the following information"
keys Enter Enter
wait_for "Print Trial Balances? (Y/N)"
keys y Enter
wait_for 'Printed to PRINTOUT\KAV00001 - F8 to view'
keys F8
wait_for "PRINTOUTS"
keys Enter
wait_for "KAV00001  TRIAL BALANCE"
wait_for "P PDF"
keys p
wait_for "Saved as ~/.local/share/kav/PRINTOUT/ledger/KAV00001.PDF"
# The viewer stays on the printout.
wait_for "Confidential - do not copy"
keys Escape
wait_for "Enter to read"
keys Escape
wait_for "Enter your selection (A-J or Q)"
keys q
wait_for "Enter your selection (A-L or Q)"
quit_kav
terminal_restored "after saving the PDF"

pdf="$home/.local/share/kav/PRINTOUT/ledger/KAV00001.PDF"
[ -f "$pdf" ] || fail "no $pdf"
/usr/bin/python3 - "$e2e_dir/../.." "$pdf" "$ledger/PRINTOUT/KAV00001.TXT" <<'PY' || fail "the PDF's text is not the printout's"
import sys
sys.path.insert(0, sys.argv[1] + "/tests/exports")
import report_files
text = open(sys.argv[3], encoding="utf-8").read()
report_files.compare_pages("F8's PDF", sys.argv[2], text)
for fault in report_files.faults:
    print(fault)
sys.exit(1 if report_files.faults else 0)
PY
echo "PASS"
