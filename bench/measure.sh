#!/usr/bin/env bash
# Prints the rows of the table in bench/README.md: every benchmark, run on its
# own on ledgers of 10,000, 100,000 and 1,000,000 lines of history (or the
# sizes given), its time per operation and the peak memory of the whole
# program (the benchmark ledger's making included), as GNU time reports it.
# Usage: bench/measure.sh BUILD_DIR [LINES...]
set -euo pipefail
build="$(cd "${1:?usage: measure.sh BUILD_DIR [LINES...]}" && pwd)"
shift
sizes=("$@")
[ ${#sizes[@]} -gt 0 ] || sizes=(10000 100000 1000000)
out="$(mktemp -d)"
trap 'rm -rf "$out"' EXIT

for program in "$build"/bench/*_bench; do
  name="$(basename "$program")"
  [ "$name" = password_bench ] && continue # its cost does not grow with the ledger
  for benchmark in $("$program" --benchmark_list_tests | sed 's|/.*||' | sort -u); do
    row="| \`$name $benchmark\` |"
    for lines in "${sizes[@]}"; do
      KAV_BENCH_LINES="$lines" /usr/bin/time -f '%M' -o "$out/rss" \
        "$program" --benchmark_filter="^$benchmark/" --benchmark_format=csv >"$out/csv" 2>/dev/null
      ms="$(awk -F, -v b="$benchmark/" 'index($1, "\"" b) == 1 { printf "%.1f", $3 }' "$out/csv")"
      mib="$(awk '{ printf "%.0f", $1 / 1024 }' "$out/rss")"
      row+=" ${ms:-?} ms, ${mib} MiB |"
    done
    echo "$row"
  done
done
