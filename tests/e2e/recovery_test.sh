#!/usr/bin/env bash
# Opening a ledger that holds a change left half-made, from the command line:
# a journal that cannot be put back (its table has since become a link to a
# file elsewhere, which is never written through) ends kav with one line
# naming the table and exit status 1, before the terminal is taken over, with
# every file as it was, the linked one too; never an abort. Once the table is
# a file of the directory again, kav puts the change back and starts.
source "$(dirname "$0")/e2e_preamble.sh" ledger "$@"
need "$build/tests/e2e_half_change"

"$build/tests/e2e_half_change" "$ledger" BAT001
[ -f "$ledger/KAVTRANS.JNL" ] || fail "no journal left"

mkdir "$work/elsewhere"
mv "$ledger/BAT001.DBF" "$work/elsewhere/BAT001.DBF"
ln -s "$work/elsewhere/BAT001.DBF" "$ledger/BAT001.DBF"
files_before="$(cd "$work" && find ledger elsewhere -type f -exec md5sum {} + | sort)"

status=0
out="$("$kav" "$ledger" 2>&1 </dev/null)" || status=$?
[ "$status" -eq 1 ] || fail "exit status $status: $out"
[ "$(wc -l <<<"$out")" -eq 1 ] || fail "more than one line: $out"
[[ "$out" == "DOS error: BAT001.DBF: cannot restore: "* ]] || fail "said: $out"
[ "$(cd "$work" && find ledger elsewhere -type f -exec md5sum {} + | sort)" = "$files_before" ] ||
  fail "the refused recovery changed a file"

# The table back in its place: the change is rolled back and kav starts. A
# process that holds the readers' lock shared (no password needed) holds the
# rollback up only while it holds the lock, and kav says why it waits.
rm "$ledger/BAT001.DBF"
mv "$work/elsewhere/BAT001.DBF" "$ledger/BAT001.DBF"
flock -s "$ledger/KAVREAD.LCK" sleep 6 &
holder=$!
sleep 0.3
start_pane kav
run_program "$kav" "$ledger"
wait_for "Waiting for a report reading the ledger..."
[ -e "$ledger/KAVTRANS.JNL" ] || fail "the journal was rolled back while a reader held the lock"
wait "$holder"
wait_for "Press any key to continue"
[ ! -e "$ledger/KAVTRANS.JNL" ] || fail "the journal was not rolled back"
kill_program TERM
wait_exit 143
echo "recovery: 1 passed, 0 failed"
