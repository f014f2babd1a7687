#!/usr/bin/env bash
# One program per ledger, in a real terminal: while kav runs on a ledger, a
# second kav and kav-setup on the same directory are refused with one line
# naming the first one's process, before they touch anything; once the first
# has been killed, kav starts again. The same holds on a directory that cannot
# be written, which still opens as a read-only session.
source "$(dirname "$0")/e2e_preamble.sh" ledger "$@"

# second_refused [USER...]: runs kav and kav-setup --demo on $ledger while the
# pane's kav holds it; both must fail with the line and leave every file alone.
second_refused() {
  local want files_before out status program
  want="Ledger in use by another KAV session (process $(cat "$work/program.pid"))"
  files_before="$(cd "$ledger" && find . -type f -exec md5sum {} + | sort)"
  for program in "$kav" "$build/kav-setup"; do
    status=0
    if [ "$program" = "$kav" ]; then
      out="$("$@" "$program" "$ledger" 2>&1 </dev/null)" || status=$?
    else
      out="$("$@" "$program" "$ledger" --demo 2>&1 </dev/null)" || status=$?
    fi
    [ "$status" -ne 0 ] || fail "$(basename "$program") was not refused"
    [ "$out" = "$want" ] || fail "$(basename "$program") said: $out"
  done
  [ "$(cd "$ledger" && find . -type f -exec md5sum {} + | sort)" = "$files_before" ] ||
    fail "a refused program changed the ledger"
}

start_pane kav
start_kav
log_in E2E
second_refused

# Killed, the first leaves nothing behind that keeps the ledger locked.
kill_program KILL
wait_exit 137
start_kav
log_in E2E
quit_kav

# A directory that cannot be written: locked all the same.
read_only_ledger
start_kav
log_in E2E
wait_for "Data directory is read-only - read access only"
second_refused "${as_user[@]}"
quit_kav
echo "lock: 1 passed, 0 failed"
