# shellcheck shell=bash source-path=SCRIPTDIR
# The start of every end-to-end script, its one line after its header:
#   source "$(dirname "$0")/e2e_preamble.sh" [ledger | toolkit] "$@"
# The script is run as `NAME_test.sh BUILD_DIR SOURCE_DIR` (ctest does so). The preamble
# turns on errexit, nounset and pipefail, says how to run the script when the two folders
# are not given, sources tmux_helpers.sh ($build, $kav, $work, $ledger, a private tmux
# server, cleaned up on exit) and ends the script when a program it drives is not built:
#  - with no word: kav and kav-setup;
#  - ledger: those and e2e_ledger, and $ledger then holds a ledger whose open period is
#    this month and whose manager's password is E2E (make_e2e_ledger);
#  - toolkit: the screen toolkit's demo program only, as $demo.
# A script that drives another program as well says `need PROGRAM` after it.
set -euo pipefail

e2e_start="kav"
case "${1-}" in
  ledger | toolkit) e2e_start="$1"; shift ;;
esac
if [ $# -ne 2 ] || [ ! -d "$1" ] || [ ! -d "$2" ]; then
  echo "usage: $(basename "$0") BUILD_DIR SOURCE_DIR" >&2
  exit 2
fi
# shellcheck source=tmux_helpers.sh
source "$(dirname "${BASH_SOURCE[0]}")/tmux_helpers.sh"

case "$e2e_start" in
  toolkit)
    demo="$build/tests/toolkit_demo"
    need "$demo"
    ;;
  ledger)
    need "$kav" "$build/kav-setup" "$build/tests/e2e_ledger"
    make_e2e_ledger
    ;;
  *) need "$kav" "$build/kav-setup" ;;
esac
unset e2e_start
