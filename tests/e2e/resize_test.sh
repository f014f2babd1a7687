#!/usr/bin/env bash
# Resizing the terminal under kav in tmux: at 80 x 24 the program asks for a
# larger terminal and takes no keys; back at 80 x 25 the screen returns at
# once. Then the window is shrunk and restored within a fraction of a second,
# again and again, and the keys typed straight after are acted on at once
# rather than thrown away while the program still believes it is too small.
source "$(dirname "$0")/e2e_preamble.sh" ledger "$@"

start_pane kav
start_kav
log_in E2E

too_small="Please make the terminal at least 80 x 25 (it is 80 x 24)"
tmx resize-window -t kav -x 80 -y 24
wait_for "$too_small"
keys j  # taken while too small, it would refuse end of period
sleep 0.3
tmx resize-window -t kav -x 80 -y 25
wait_for "Enter your selection (A-L or Q)" 2
snap
[[ -z "$(row 23 | tr -d ' ')" ]] || fail "a key typed while the terminal was too small was taken"

# Shrunk and restored faster than the program can draw in between (each size
# waited for on the terminal itself, as tmux may hold a size back a moment);
# each time the next key must be acted on at once (within 2 s, where the
# fault kept every key from the program for some 10 s).
tty="$(tmx display-message -p -t kav '#{pane_tty}')"
pty_at() {
  local j
  for ((j = 0; j < 100; j++)); do
    [ "$(stty -F "$tty" size)" = "$1 80" ] && return 0
    sleep 0.01
  done
  fail "the terminal never became 80 x $1"
}
for ((i = 0; i < 10; i++)); do
  tmx resize-window -t kav -x 80 -y 24
  pty_at 24
  tmx resize-window -t kav -x 80 -y 25
  pty_at 25
  keys F10
  wait_for "QUIT to DOS? (Y/N) N" 2
  keys Enter
  wait_gone "QUIT to DOS?" 2
done
wait_for "Enter your selection (A-L or Q)" 2
screen_text | grep -qF "Please make the terminal" && fail "still asks for a larger terminal"

quit_kav
terminal_restored
