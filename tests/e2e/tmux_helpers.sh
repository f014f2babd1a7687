# Helpers of the tmux end-to-end tests, sourced by e2e_preamble.sh with the script's own
# arguments (BUILD_DIR SOURCE_DIR) in place. A script gets $build (absolute), $kav, a
# temporary folder $work with $ledger inside it, a private tmux server at 80 x 25 (killed,
# and $work removed, on exit), and the functions below.
# Python checks run with this folder on their path: `from dbf_rows import rows, append`.
export LANG=C.UTF-8 LC_ALL=C.UTF-8
build="$(cd "$1" && pwd)"
kav="$build/kav"
e2e_dir="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
export PYTHONPATH="$e2e_dir${PYTHONPATH:+:$PYTHONPATH}"
export PYTHONDONTWRITEBYTECODE=1 # no __pycache__ in the source tree
work="$(mktemp -d)"
ledger="$work/ledger"
pane=""
# The server's socket lives in $work, so that nothing of it outlives the script.
tmx() { tmux -S "$work/tmux.sock" -f "$work/tmux.conf" "$@"; }
# at_exit COMMAND: runs COMMAND when the script ends, before the tmux server is killed
# and $work removed (a background program the script started, say).
exit_commands=()
at_exit() { exit_commands+=("$1"); }
cleanup() {
  local command
  for command in "${exit_commands[@]}"; do eval "$command" || true; done
  tmx kill-server >/dev/null 2>&1 || true
  rm -rf "$work"
}
trap cleanup EXIT

cat >"$work/tmux.conf" <<'CONF'
set -g default-terminal screen
set -g escape-time 0
set -g status off
CONF

# need PROGRAM...: ends the script when one of them is not built.
need() {
  local program
  for program in "$@"; do
    [ -x "$program" ] || { echo "missing $program"; exit 1; }
  done
}

# lay_down_data_dir: $ledger as kav-setup makes it, with no ledger in it yet.
# make_e2e_ledger: $ledger with a ledger whose open period is this month and whose
# manager's password is E2E.
lay_down_data_dir() { "$build/kav-setup" "$ledger" >/dev/null; }
make_e2e_ledger() {
  lay_down_data_dir
  "$build/tests/e2e_ledger" "$ledger" E2E
}

# add_accounts: appends to the chart of $ledger one record for each input line
# "CODE|DESCRIPTION|TYPE", as another program would write them: kav finds the account
# index stale when it opens the table, and rebuilds it.
add_accounts() { python3 -m dbf_rows append "$ledger" ACC001.DBF ACCNUMBER ACCDESCRIP ACCTYPE; }

# start_pane NAME: the pane, running a plain bash in $work, that the functions below use.
start_pane() {
  pane="$1"
  tmx -u new-session -d -s "$pane" -x 80 -y 25 "bash --norc --noprofile -i"
  tmx send-keys -t "$pane" "PS1='$ '; cd '$work'" Enter
}

# keys KEY...: types at the pane (tmux key names: Enter, Escape, F10, ...).
# keys_times COUNT KEY...: types the same keys COUNT times.
keys() { tmx send-keys -t "$pane" "$@"; }
keys_times() {
  local count="$1" i
  shift
  for ((i = 0; i < count; i++)); do keys "$@"; done
}

# screen_text: what the pane shows now. snap: keeps it, for `row N` (0-24).
screen_text() { tmx capture-pane -p -t "$pane"; }
snap() { snapshot="$(screen_text)"; }
row() { sed -n "$(($1 + 1))p" <<<"$snapshot"; }

# fail MESSAGE: prints it and the screen, ends the script.
fail() {
  echo "FAIL: $1"
  echo "---- screen ----"
  screen_text
  exit 1
}

# wait_for TEXT [SECONDS]: until the pane shows TEXT (15 s at the most, then fail).
# wait_gone TEXT [SECONDS]: until it no longer does.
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

# run_program PROGRAM ARG...: clears the pane and runs the program in it through an
# exec, so that its pid is in $work/program.pid; the terminal settings are saved to
# before.stty and after.stty around it, and "[exit CODE]" is printed when it ends,
# after after.stty is written, so that a test that has seen it can compare the two.
run_program() {
  local words
  words="$(printf '%q ' "$@")"
  keys "clear; stty -g > before.stty; sh -c 'echo \$\$ > program.pid; exec \"\$@\"' sh $words;\
 code=\$?; stty -g > after.stty; echo \"[exit \$code]\"" Enter
}
# wait_exit CODE: until the program has ended with CODE.
wait_exit() { wait_for "[exit $1]"; }
# kill_program SIGNAL: sends SIGNAL to the program that runs.
kill_program() { kill "-$1" "$(cat "$work/program.pid")"; }
# terminal_restored [WHEN]: after the program, the frame is gone (the normal screen is
# back) and the terminal settings are those from before; WHEN ends the failure line.
terminal_restored() {
  if screen_text | grep -qF "╔"; then fail "the frame stayed on the screen${1:+ $1}"; fi
  cmp -s "$work/before.stty" "$work/after.stty" || fail "stty settings changed${1:+ $1}"
}

# start_kav [DATE]: runs kav on $ledger and passes the introduction and the date screen,
# typing DATE (DDMMYY) there when given.
start_kav() {
  run_program "${as_user[@]}" "$kav" "$ledger"
  wait_for "Press any key to continue"
  keys Space
  wait_for "KAV DATE SETTING"
  if [ -n "${1:-}" ]; then keys "$1"; fi
  keys Enter
}
# read_only_ledger: takes the write bits off $ledger and sets as_user to what runs a
# program as a user those bits hold for (nobody, when the tests run as root); start_kav
# runs kav through it from then on. That user may not reach the checkout (a clone in a
# 0700 home folder), so $kav becomes a copy in $work, which it can.
as_user=()
read_only_ledger() {
  if [ "$(id -u)" = 0 ]; then
    command -v setpriv >/dev/null || { echo "setpriv is needed to run kav as another user"; exit 1; }
    as_user=(setpriv --reuid=65534 --regid=65534 --clear-groups)
    mkdir -p "$work/bin"
    cp "$kav" "$work/bin/kav"
    chmod 755 "$work/bin" "$work/bin/kav"
    kav="$work/bin/kav"
  fi
  chmod 755 "$work"
  chmod -R a+rX,a-w "$ledger"
}
# log_in PASSWORD: logs in and waits for the main menu.
log_in() {
  wait_for "Please enter password"
  keys "$1" Enter
  wait_for "SYSTEM MAIN MENU"
  wait_for "Enter your selection (A-L or Q)"
}
# close_batch Y|N: from the reference form of a batch entry screen, Esc, Quit at the
# batch screen and the answer to "Close Batch (Y/N) ?"; back at the main menu.
close_batch() {
  keys Escape
  wait_for "Accept/Modify/Quit"
  keys q
  wait_for "Close Batch (Y/N) ?"
  keys "$1" Enter
  wait_for "Enter your selection (A-L or Q)"
}
# journal_batch N AMOUNT: from the main menu (E), journal batch N of one reference JNLN
# moving AMOUNT from account 1000-10-01 to 5000-00-01 ("Camera crew"), closed; back at
# the main menu. The chart must have both accounts.
journal_batch() {
  keys e
  wait_for "Accept/Modify/Quit"
  keys m
  sleep 0.2
  keys "$1" Enter
  wait_for "New batch"
  keys a
  wait_for "Reference:"
  keys "JNL$1" Enter
  wait_for "Add/Change/Delete/Enquire/Next/Prev/Quit"
  keys a
  wait_for "ESC To QUIT, PgUp To move BACK, PgDn To move FORWARD"
  keys 50000001 Enter
  wait_for "Camera crew"
  keys Enter "Day rates" Enter Enter "$2" Enter
  wait_for "   2 5000-00-01"
  keys 10001001 Enter Enter Enter C Enter "$2" Enter
  wait_for "   3 1000-10-01"
  keys Escape
  wait_for "Add/Change/Delete/Enquire/Next/Prev/Quit"
  keys q
  wait_for "ESC to QUIT"
  close_batch y
}
# quit_kav: Q at the main menu, and the program ends with 0.
quit_kav() {
  keys q
  wait_exit 0
}
# ledger_sums: a checksum line for every file of $ledger, sorted, to compare
# before and after.
ledger_sums() { (cd "$ledger" && find . -type f -exec md5sum {} + | sort); }
# manager_menu PASSWORD: from the extended options, G and the manager password;
# waits for the manager menu.
manager_menu() {
  keys g
  wait_for "Please enter Manager password"
  keys "$1" Enter
  wait_for "MANAGER MENU"
}
# delete_ledger_yes: from the manager menu, D and yes to both questions.
delete_ledger_yes() {
  keys d
  wait_for "Delete Ledger? (Y/N)"
  keys y Enter
  wait_for "Are you sure? (Y/N)"
  keys y Enter
}
