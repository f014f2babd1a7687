#!/usr/bin/env bash
# kav-report's CSV read back with Python's csv module (csv_figures.py).
# Usage: csv_figures_test.sh BUILD_DIR
set -euo pipefail
exec python3 "$(dirname "$0")/csv_figures.py" "$1"
