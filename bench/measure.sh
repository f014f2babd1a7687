#!/usr/bin/env bash
# Prints the rows of the table in bench/README.md: every benchmark, run on its
# own on ledgers of 10,000, 100,000 and 1,000,000 lines of history (or the
# sizes given), its time per operation and the peak memory of the whole
# program (the benchmark ledger's making included), as GNU time reports it;
# "?" where a run failed.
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
    # The table layer's benchmarks read the table and index its first two write.
    filter="^$benchmark/"
    [ "$name" = table_bench ] && filter="^(AppendAll|IndexOnAccountAndAmount|$benchmark)/"
    for lines in "${sizes[@]}"; do
      KAV_BENCH_LINES="$lines" /usr/bin/time -f '%M' -o "$out/rss" \
        "$program" --benchmark_filter="$filter" --benchmark_format=json >"$out/json" 2>/dev/null ||
        true
      ms="$(python3 - "$out/json" "$benchmark/" <<'PY'
import json, sys
try:
    runs = json.load(open(sys.argv[1]))["benchmarks"]
except (OSError, ValueError, KeyError):
    runs = []
times = [r["real_time"] for r in runs if r["name"].startswith(sys.argv[2])]
print(("%.3f" if times[0] < 1 else "%.1f") % times[0] if times else "?")
PY
)"
      mib="$(tail -1 "$out/rss" | awk '{ printf "%.0f", $1 / 1024 }')"
      row+=" $ms ms, ${mib} MiB |"
    done
    echo "$row"
  done
done
