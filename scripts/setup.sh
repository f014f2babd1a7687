#!/usr/bin/env bash
# Installs what the build needs (when run as root on Debian) and builds KAV in
# Release into ./build. Shared by ./run and ./test.
set -euo pipefail
cd "$(dirname "$0")/.."

# The libraries of the program, then the outside programs the tests read its
# files back with (a spreadsheet reader, a PDF text extractor, an HTML parser,
# ledger-cli, hledger, beancount) and the PostgreSQL server the SQL mirror's
# tests start.
packages=(cmake g++ make libncurses-dev libsodium-dev libgtest-dev libbenchmark-dev
          libxml2-dev libxlsxwriter-dev zlib1g-dev libsqlite3-dev libpq-dev
          tmux python3 python3-dbf python3-openpyxl python3-bs4 poppler-utils
          ledger hledger beancount sqlite3 postgresql)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  if [ "$(id -u)" = 0 ] && command -v apt-get >/dev/null; then
    echo "Installing: ${missing[*]}"
    apt-get update -qq
    DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${missing[@]}" >/dev/null
  else
    echo "Missing packages: ${missing[*]} (install them, or run as root)" >&2
    exit 1
  fi
fi

jobs=$(nproc 2>/dev/null || echo 2)
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build -j "$jobs"
