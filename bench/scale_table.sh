#!/usr/bin/env bash
# The table of bench/README.md: every operation of build/bench/scale_bench,
# each run in a process of its own on a fresh copy of the ledger, and every
# report of build/kav-report with its defaults, on demo ledgers of each size
# given (kav-setup DIR --demo --lines N), printed as a Markdown table of
# milliseconds and peak MiB. A report's figures are the whole program's: its
# start, the password check, the report written to a file. The ledgers are
# made in a temporary folder and removed at the end, one size at a time.
#
#   bench/scale_table.sh [BUILD_DIR] [LINES...]     (default: build 10000 100000 1000000)
#
# Each figure is the fastest of KAV_SCALE_RUNS runs (3) with the largest peak
# of them; KAV_SCALE_ONLY=REGEX runs only the operations whose names match it;
# KAV_SCALE_ACCOUNTS=M passes --accounts M to kav-setup.
set -euo pipefail
build="$(cd "${1:-build}" && pwd)"
shift || true
sizes=("$@")
[ ${#sizes[@]} -gt 0 ] || sizes=(10000 100000 1000000)
bench="$build/bench/scale_bench"
runs="${KAV_SCALE_RUNS:-3}"
for program in "$bench" "$build/kav-setup" "$build/kav-report"; do
  [ -x "$program" ] || { echo "build $program first" >&2; exit 1; }
done

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

mapfile -t ops < <("$bench" --benchmark_list_tests | sed 's|/.*||' | grep -E "${KAV_SCALE_ONLY:-.}")
mapfile -t reports < <(printf '%s\n' trial-balance profit-loss balance-sheet chart batches \
  batch-of-one batch-status summary headings accounts transactions account-scan \
  unused-cheques cheque-register deposit-register reconciliation-summary \
  reconciliation-detail | grep -E "${KAV_SCALE_ONLY:-.}")

declare -A cell
for n in "${sizes[@]}"; do
  ledger="$work/ledger-$n"
  accounts=()
  [ -z "${KAV_SCALE_ACCOUNTS:-}" ] || accounts=(--accounts "$KAV_SCALE_ACCOUNTS")
  password="$("$build/kav-setup" "$ledger" --demo --lines "$n" "${accounts[@]}" |
    sed -n 's/^Manager password: //p')"
  for op in "${ops[@]}"; do
    for ((run = 0; run < runs; run++)); do
      rm -rf "$work/run"
      cp -a "$ledger" "$work/run"
      # The copy written out first: else the operation's first fsync writes
      # back the whole copy (seconds at 20,000,000 lines) and is timed with it.
      sync
      KAV_SCALE_LEDGER="$work/run" KAV_SCALE_PASSWORD="$password" \
        "$bench" --benchmark_filter="^$op/" --benchmark_format=json 2>/dev/null
    done | python3 -c '
import json, sys
text = sys.stdin.read()
runs, at = [], 0
decoder = json.JSONDecoder()
while at < len(text):
    if text[at].isspace():
        at += 1
        continue
    doc, at = decoder.raw_decode(text, at)
    runs += doc["benchmarks"]
failed = [b for b in runs if b.get("error_occurred")]
if failed: print("failed: " + failed[0].get("error_message", "") + " |")
else: print("%.1f ms | %.0f MiB" % (min(b["real_time"] for b in runs), max(b["peak_MiB"] for b in runs)))' >"$work/cell"
    cell[$op,$n]="$(cat "$work/cell")"
  done
  # The reports, each as kav-report prints it with its defaults; they change
  # nothing, so they run on the ledger itself.
  # batch-of-one: the batch report of the batch of the history's middle line.
  middle_batch="$(python3 -c '
import struct, sys
with open(sys.argv[1], "rb") as f:
    count, header, length = struct.unpack("<IHH", f.read(12)[4:12])
    f.seek(header + (count // 2) * length + 3)  # after the flag and TRNLEDGER
    print(int(f.read(4)))  # TRNBATCHID' "$ledger/TRN001.DBF")"
  for report in "${reports[@]}"; do
    args=("$report")
    [ "$report" != batch-of-one ] ||
      args=(batches --from-batch "$middle_batch" --to-batch "$middle_batch")
    for ((run = 0; run < runs; run++)); do
      start=$(date +%s%N)
      echo "$password" | /usr/bin/time -f "%M" -o "$work/rss" \
        "$build/kav-report" "$ledger" "${args[@]}" --password-stdin --out "$work/report" ||
        echo "failed"
      echo "$(( ($(date +%s%N) - start) / 1000 )) $(cat "$work/rss")"
    done | python3 -c '
import sys
lines = sys.stdin.read().split("\n")
if "failed" in lines: print("failed |")
else:
    runs = [l.split() for l in lines if l]
    print("%.1f ms | %.0f MiB" % (min(int(r[0]) for r in runs) / 1000, max(int(r[1]) for r in runs) / 1024))' >"$work/cell"
    cell[$report,$n]="$(cat "$work/cell")"
  done
  rm -rf "$ledger" "$work/run"
done

header="| operation |"
rule="|---|"
for n in "${sizes[@]}"; do
  header+=" $n lines | peak |"
  rule+="--:|--:|"
done
echo "$header"
echo "$rule"
for op in "${ops[@]}" "${reports[@]}"; do
  line="| $op |"
  for n in "${sizes[@]}"; do line+=" ${cell[$op,$n]} |"; done
  echo "$line"
done
