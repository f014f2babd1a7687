#!/usr/bin/env bash
# The toolkit demo in a real terminal: tmux at 80 x 25 shows the framed menu
# with its line-drawing characters, a letter is chosen, F10 then Y ends the
# program, and the terminal is left as it was (same stty settings, no frame).
source "$(dirname "$0")/e2e_preamble.sh" toolkit "$@"

start_pane demo
run_program "$demo" "$work"

wait_for "Enter your selection (A-E or Q)"
snap
[[ "$(row 0)" == ╔════════════════════════════tm* ]] || fail "top border"
[[ "$(row 0)" == *╗ ]] || fail "top-right corner"
[[ "$(row 1)" == "║ KAV GENERAL LEDGER"*"║ Version 1.0.0 ║ TOP  ║" ]] || fail "header row"
[[ "$(row 3)" == *"TOOLKIT DEMO MENU"* ]] || fail "title"
[[ "$(row 5)" == *'"DEMO COMPANY LTD"'* ]] || fail "company line"
[[ "$(row 7)" == "    A  ═»» Ask a Question"*"D  ═»» Browse Options"* ]] || fail "menu entries"
[[ "$(row 19)" == "╔══════"*"╗" ]] || fail "lower box"
[[ "$(row 22)" == "╚══════"*"╝" ]] || fail "lower box bottom"
[[ "$(row 21)" == *"QUIT to return to DOS"* ]] || fail "quit line"

keys "c"
wait_for "You chose C"
keys Space
sleep 0.3
keys F10
wait_for "QUIT to DOS? (Y/N) N"
keys "y" Enter
wait_exit 0

# Terminal left clean: the frame is gone (the normal screen is back), the
# settings are those from before, and typing echoes again.
terminal_restored
keys "echo typed-after-exit" Enter
wait_for "typed-after-exit"

# SIGTERM while the program waits for a key restores the terminal too.
run_program "$demo" "$work"
wait_for "Enter your selection (A-E or Q)"
kill_program TERM
wait_exit 143
terminal_restored "after SIGTERM"
echo "toolkit demo: 1 passed, 0 failed"
