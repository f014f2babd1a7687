#!/usr/bin/env bash
# The demo ledger in a real terminal: kav-setup --demo on a new folder prints
# the manager password once and stores it nowhere in clear; kav started on the
# folder logs in with that password and shows the main menu with the demo's
# title and no date warning, and its posting screen lists the batches waiting.
# kav-setup refuses a second demo on the same folder and a --lines that is not
# a number, and leaves no folder behind for the latter.
source "$(dirname "$0")/e2e_preamble.sh" "$@"

demo="$ledger" # laid down by kav-setup --demo below, where start_kav runs kav

out="$("$build/kav-setup" "$demo" --demo)"
[ "$(grep -c "Manager password" <<<"$out")" -eq 1 ] || fail "the password line once: $out"
password="$(sed -n 's/^Manager password: //p' <<<"$out")"
[[ "$password" =~ ^[A-Z0-9]{8}$ ]] || fail "an 8-character password: '$password'"
if grep -rqaF -- "$password" "$demo"; then fail "the password is stored in clear"; fi

if again="$("$build/kav-setup" "$demo" --demo 2>&1)"; then fail "a second demo on the folder"; fi
grep -qF "Manager password" <<<"$again" && fail "a second password printed"
if "$build/kav-setup" "$work/other" --lines many 2>/dev/null; then fail "--lines many accepted"; fi
[ ! -e "$work/other" ] || fail "a folder left by a refused --lines"

start_pane kav
start_kav
log_in "$password"
snap
[[ "$(row 5)" == *'"Harbourside Pictures"'* ]] || fail "the demo's title on the main menu"
[[ -z "$(row 23 | tr -d ' ')" ]] || fail "a date warning on a date inside the open period"
[[ "$(row 24)" == "Accounting periods - "*" Current Period - 01/$(date +%m/%y) to "* ]] ||
  fail "this month is the open period"

# The posting screen lists the closed deposit batch and the four open ones.
keys i
wait_for "POST TRANSACTIONS"
wait_for "Enter batch number to post or Esc to Quit"
snap
[ "$(row 8 | grep -oE '[0-9]+ [JDCP]' | wc -l)" -eq 5 ] || fail "five batches waiting"
keys Escape
wait_for "Enter your selection (A-L or Q)"
quit_kav
echo "demo: 1 passed, 0 failed"
