#!/usr/bin/env bash
# A journal entered as a user would, in a real terminal: on a ledger whose
# chart holds a few accounts, menu E, a new batch through Modify, Accept, a
# reference typed in lower case, three lines in the grid (the second repeats
# the first one's narration 2), Quit with a zero total, Esc, and Quit with Y to
# close the batch. Afterwards the three lines are in the history (TRN001), none
# is left among the open lines (ATN001), the batch is closed and remembered,
# and one batch is counted unposted.
# Usage: journal_test.sh BUILD_DIR SOURCE_DIR
set -euo pipefail
build="$(cd "$1" && pwd)"
source "$2/tests/e2e/tmux_helpers.sh"
kav="$build/kav"
for program in "$kav" "$build/kav-setup" "$build/tests/e2e_ledger"; do
  [ -x "$program" ] || { echo "missing $program"; exit 1; }
done

"$build/kav-setup" "$work/ledger" >/dev/null
"$build/tests/e2e_ledger" "$work/ledger" E2E

# The chart: records appended to ACC001.DBF as another program would write
# them; kav rebuilds the account index, which no longer matches, when it opens.
python3 - "$work/ledger" <<'PY'
import os, struct, sys
folder = sys.argv[1]
path = next(os.path.join(folder, f) for f in os.listdir(folder) if f.upper() == "ACC001.DBF")
data = bytearray(open(path, "rb").read())
count, header_len, record_len = struct.unpack_from("<IHH", data, 4)
fields, at = [], 32
while data[at] != 0x0D:
    fields.append((data[at:at + 11].split(b"\0")[0].decode(), chr(data[at + 11]),
                   data[at + 16], data[at + 17]))
    at += 32
chart = [("100000  ", "BANKS"), ("100010  ", "CURRENT ACCOUNTS"),
         ("10001001", "Current account"),
         ("500000  ", "PRODUCTION COSTS"), ("500010  ", "CREW"), ("50001001", "Camera crew"),
         ("50001002", "Sound crew")]
records = b""
for code, description in chart:
    values = {"ACCNUMBER": code, "ACCDESCRIP": description, "ACCTYPE": "E"}
    records += b" "
    for name, kind, width, decimals in fields:
        if kind == "N":
            records += ("%*.*f" % (width, decimals, 0.0)).encode()
        else:
            records += values.get(name, "").ljust(width)[:width].encode("cp437")
struct.pack_into("<I", data, 4, count + len(chart))
end = header_len + count * record_len
open(path, "wb").write(bytes(data[:end]) + records + b"\x1a")
PY

keys() { tmx send-keys -t kav "$@"; }
today="$(date +%d/%m/%y)"

start_pane kav
keys "'$kav' '$work/ledger'; echo KAV_EXIT=\$?" Enter
wait_for "Press any key to continue"
keys Space
wait_for "KAV DATE SETTING"
keys Enter
wait_for "Please enter password"
keys E2E Enter
wait_for "Enter your selection (A-L or Q)"

# E: the journal batch screen; batch 1 is new.
keys e
wait_for "JOURNAL ENTRY BATCHES"
wait_for "Accept/Modify/Quit"
keys m
sleep 0.2
keys 1 Enter
wait_for "New batch"
snap
[[ "$(row 10)" == *"Batch Number:    1"* ]] || fail "batch number"
[[ "$(row 12)" == *"Batch Date: $today"* ]] || fail "batch date"
keys a
wait_for "Reference:"
wait_for "ESC to QUIT"
keys j1 Enter
wait_for "Add/Change/Delete/Enquire/Next/Prev/Quit"
wait_for "QUIT to return to JOURNAL ENTRY BATCH screen"
keys a
wait_for "ESC To QUIT, PgUp To move BACK, PgDn To move FORWARD"

# Line 1: the account's description becomes narration 1.
keys 50001001 Enter
wait_for "Camera crew"
keys Enter "Shoot day 1" Enter Enter 250.50 Enter
wait_for "   2 5000-10-01"
# Line 2 repeats the account and narration 2 of line 1.
snap
[[ "$(row 11)" == "   2 5000-10-01"*"Shoot day 1"*"D        0.00"* ]] || fail "line 2 offered"
keys 50001002 Enter Enter Enter Enter 49.50 Enter
wait_for "   3 5000-10-02"
keys 10001001 Enter Enter Enter C Enter 300 Enter
wait_for "   4 1000-10-01"
keys Escape
wait_for "Add/Change/Delete/Enquire/Next/Prev/Quit"
snap
[[ "$(row 6)" == *"Total Amount:        0.00"* ]] || fail "running total"
[[ "$(row 10)" == "   1 5000-10-01 Camera crew"*"Shoot day 1"*"D      250.50"* ]] || fail "line 1"
[[ "$(row 11)" == "   2 5000-10-02 Sound crew"*"Shoot day 1"*"D       49.50"* ]] || fail "line 2"
[[ "$(row 12)" == "   3 1000-10-01 Current account"*"Shoot day 1"*"C      300.00"* ]] ||
  fail "line 3"

# Quit the grid, leave the entry screen, close the batch.
keys q
wait_for "ESC to QUIT"
snap
[[ "$(row 7)" == "  Reference: J1"* ]] || fail "the reference just edited is offered"
keys Escape
wait_for "Accept/Modify/Quit"
keys q
wait_for "Close Batch (Y/N) ?"
keys y Enter
wait_for "Enter your selection (A-L or Q)"
keys q
wait_for "KAV_EXIT=0"

python3 - "$work/ledger" <<'PY'
import os, struct, sys

def rows(folder, name):
    path = next(os.path.join(folder, f) for f in os.listdir(folder) if f.upper() == name)
    data = open(path, "rb").read()
    count, header_len, record_len = struct.unpack_from("<IHH", data, 4)
    fields, at = [], 32
    while data[at] != 0x0D:
        fields.append((data[at:at + 11].split(b"\0")[0].decode(), data[at + 16]))
        at += 32
    out = []
    for i in range(count):
        rec = data[header_len + i * record_len:header_len + (i + 1) * record_len]
        if rec[:1] == b"*":
            continue
        values, pos = {}, 1
        for name, width in fields:
            values[name] = rec[pos:pos + width].decode("cp437").strip()
            pos += width
        out.append(values)
    return out

folder = sys.argv[1]
history = [(r["TRNBATCHID"], r["TRNTYPE"], r["TRNREF"], r["TRNACC"], r["TRNAMT"],
            r["TRNNARR1"], r["TRNNARR2"]) for r in rows(folder, "TRN001.DBF")]
want = [("1", "J", "J1", "50001001", "250.50", "Camera crew", "Shoot day 1"),
        ("1", "J", "J1", "50001002", "49.50", "Sound crew", "Shoot day 1"),
        ("1", "J", "J1", "10001001", "-300.00", "Current account", "Shoot day 1")]
if history != want:
    sys.exit("FAIL: history lines\n%s" % "\n".join(map(str, history)))
if rows(folder, "ATN001.DBF"):
    sys.exit("FAIL: lines left among the open lines")
batches = [(r["BATID"], r["BATTYPE"], r["BATCLOSED"], r["BATPOST"]) for r in rows(folder, "BAT001.DBF")]
if batches != [("1", "J", "T", "F")]:
    sys.exit("FAIL: batches %s" % batches)
keys = [(r["BKYTRNTYPE"], r["BKYBATCHID"]) for r in rows(folder, "BKY001.DBF")]
if keys != [("J", "1")]:
    sys.exit("FAIL: remembered batches %s" % keys)
system = rows(folder, "SYSTEM.DBF")
if [r["SYSUNPOST"] for r in system] != ["1"]:
    sys.exit("FAIL: unposted batches %s" % [r["SYSUNPOST"] for r in system])
if any(f.upper() == "TEMPTRN.DBF" for f in os.listdir(folder)):
    sys.exit("FAIL: the work table was left behind")
PY
echo "journal: 1 passed, 0 failed"
