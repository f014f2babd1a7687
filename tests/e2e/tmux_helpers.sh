# Helpers of the tmux end-to-end tests, sourced by the *_test.sh scripts:
# a private tmux server at 80 x 25 in a temporary folder $work, killed on exit,
# and functions that read and wait on the pane.
#   start_pane NAME    a pane running a plain bash in $work
#   screen_text        what the pane shows now
#   row N              row N (0-24) of the last `snap`
#   wait_for TEXT [S]  until the pane shows TEXT (S seconds, default 15)
#   wait_gone TEXT [S] until it no longer does
#   fail MESSAGE       prints the message and the screen, exits 1
export LANG=C.UTF-8 LC_ALL=C.UTF-8
sock="kav-$$"
work="$(mktemp -d)"
pane=""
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

start_pane() {
  pane="$1"
  tmx -u new-session -d -s "$pane" -x 80 -y 25 "bash --norc --noprofile -i"
  tmx send-keys -t "$pane" "PS1='$ '; cd '$work'" Enter
}
screen_text() { tmx capture-pane -p -t "$pane"; }
snap() { snapshot="$(screen_text)"; }
row() { sed -n "$(($1 + 1))p" <<<"$snapshot"; }
fail() {
  echo "FAIL: $1"
  echo "---- screen ----"
  screen_text
  exit 1
}
wait_for() {
  local text="$1" limit="${2:-15}" i
  for ((i = 0; i < limit * 10; i++)); do
    if screen_text | grep -qF -- "$text"; then return 0; fi
    sleep 0.1
  done
  fail "never saw: $text"
}
wait_gone() {
  local text="$1" limit="${2:-15}" i
  for ((i = 0; i < limit * 10; i++)); do
    if ! screen_text | grep -qF -- "$text"; then return 0; fi
    sleep 0.1
  done
  fail "still shows: $text"
}
