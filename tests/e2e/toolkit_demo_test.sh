#!/usr/bin/env bash
# The toolkit demo in a real terminal: tmux at 80 x 25 shows the framed menu
# with its line-drawing characters, a letter is chosen, F10 then Y ends the
# program, and the terminal is left as it was (same stty settings, no frame).
# Usage: toolkit_demo_test.sh BUILD_DIR SOURCE_DIR
set -euo pipefail
build="$1"
demo="$(cd "$build" && pwd)/tests/toolkit_demo"
[ -x "$demo" ] || { echo "missing $demo"; exit 1; }

export LANG=C.UTF-8 LC_ALL=C.UTF-8
sock="kav-$$"
work="$(mktemp -d)"
tmx() { tmux -L "$sock" -f "$work/tmux.conf" "$@"; }
cleanup() {
  tmux -L "$sock" kill-server >/dev/null 2>&1 || true
  rm -rf "$work"
}
trap cleanup EXIT

cat >"$work/tmux.conf" <<'CONF'
set -g default-terminal screen
set -g escape-time 0
set -g status off
CONF

screen_text() { tmx capture-pane -p -t demo; }
# wait_for TEXT [SECONDS]: until the pane shows TEXT.
wait_for() {
  local text="$1" limit="${2:-15}" i
  for ((i = 0; i < limit * 10; i++)); do
    if screen_text | grep -qF -- "$text"; then return 0; fi
    sleep 0.1
  done
  echo "FAIL: never saw: $text"
  echo "---- screen ----"
  screen_text
  exit 1
}
fail() {
  echo "FAIL: $1"
  echo "---- screen ----"
  screen_text
  exit 1
}

tmx -u new-session -d -s demo -x 80 -y 25 "bash --norc --noprofile -i"
tmx send-keys -t demo "PS1='$ '; cd '$work'" Enter
tmx send-keys -t demo "stty -g > before.stty; '$demo' '$work'; echo DEMO_EXIT=\$?; stty -g > after.stty" Enter

wait_for "Enter your selection (A-E or Q)"
text="$(screen_text)"
row() { sed -n "$(($1 + 1))p" <<<"$text"; }
[[ "$(row 0)" == ╔════════════════════════════tm* ]] || fail "top border"
[[ "$(row 0)" == *╗ ]] || fail "top-right corner"
[[ "$(row 1)" == "║ KAV GENERAL LEDGER"*"║ Version 1.0.0 ║ TOP  ║" ]] || fail "header row"
[[ "$(row 3)" == *"TOOLKIT DEMO MENU"* ]] || fail "title"
[[ "$(row 5)" == *'"DEMO COMPANY LTD"'* ]] || fail "company line"
[[ "$(row 7)" == "    A  ═»» Ask a Question"*"D  ═»» Browse Options"* ]] || fail "menu entries"
[[ "$(row 19)" == "╔══════"*"╗" ]] || fail "lower box"
[[ "$(row 22)" == "╚══════"*"╝" ]] || fail "lower box bottom"
[[ "$(row 21)" == *"QUIT to return to DOS"* ]] || fail "quit line"

tmx send-keys -t demo "c"
wait_for "You chose C"
tmx send-keys -t demo Space
sleep 0.3
tmx send-keys -t demo F10
wait_for "QUIT to DOS? (Y/N) N"
tmx send-keys -t demo "y" Enter
wait_for "DEMO_EXIT=0"

# Terminal left clean: the frame is gone (the normal screen is back), the
# settings are those from before, and typing echoes again.
screen_text | grep -qF "╔" && fail "the frame stayed on the screen"
cmp -s "$work/before.stty" "$work/after.stty" || fail "stty settings changed"
tmx send-keys -t demo "echo typed-after-exit" Enter
wait_for "typed-after-exit"

# SIGTERM while the program waits for a key restores the terminal too.
tmx send-keys -t demo "clear; stty -g > before.stty; sh -c 'echo \$\$ > demo.pid; exec \"$demo\" \"$work\"'; echo SIGNAL_EXIT=\$?; stty -g > after.stty" Enter
wait_for "Enter your selection (A-E or Q)"
kill -TERM "$(cat "$work/demo.pid")"
wait_for "SIGNAL_EXIT=143"
screen_text | grep -qF "╔" && fail "the frame stayed on the screen after SIGTERM"
cmp -s "$work/before.stty" "$work/after.stty" || fail "stty settings changed after SIGTERM"
echo "toolkit demo: 1 passed, 0 failed"
