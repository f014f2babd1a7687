#!/usr/bin/env bash
# Reconciling the demo's bank 1 from its statement file, in a real terminal.
# The statement (MT940, written here from the demo's own unpresented items)
# clears every unpresented cheque and deposit of bank 1 and closes at the
# bank account's ledger balance. Banking menu I: the file is picked from the
# IMPORT folder by its number, S confirms the sure cheques, C each deposit,
# A applies, and the reconciliation opens with the closing balance as its
# statement amount: the discrepancy reads 0.00. Afterwards every item of bank
# 1 is presented and the applied lines are remembered.
source "$(dirname "$0")/e2e_preamble.sh" "$@"

out="$("$build/kav-setup" "$ledger" --demo)"
password="$(sed -n 's/^Manager password: //p' <<<"$out")"

counts="$(python3 - "$ledger" <<'PY'
import os, sys
from dbf_rows import rows

folder = sys.argv[1]
bank = [b for b in rows(folder, "BNK001.DBF", strip=True) if b["BNKID"] == "1"][0]
balance = [a for a in rows(folder, "ACC001.DBF", strip=True)
           if a["ACCNUMBER"] == bank["BNKACCINT"]][0]["ACCBAL"]

def mt940(amount):
    return amount.lstrip("-").replace(".", ",")

lines, cheques, deposits = [], 0, 0
for table, kind in (("BRC001.DBF", "NCHK"), ("BRD001.DBF", "NTRF")):
    for r in rows(folder, table, strip=True):
        if r["BRFBANK"] != "1" or r["BRFPRESENT"] == "T":
            continue
        mark = "D" if r["BRFAMT"].startswith("-") else "C"
        lines.append(":61:%s%s%s%s%s//E2E%d" % (r["BRFDATE"][2:], mark, mt940(r["BRFAMT"]),
                                               kind, r["BRFREF"], len(lines) + 1))
        lines.append(":86:%s %s" % ("CHEQUE" if kind == "NCHK" else "PAID IN", r["BRFREF"]))
        if kind == "NCHK":
            cheques += 1
        else:
            deposits += 1
statement = [":20:E2E", ":25:%s/%s" % (bank["BNKSORT"], bank["BNKACCEXT"]), ":28C:1/1",
             ":60F:C261201GBP0,00"] + lines + [":62F:C261231GBP%s" % mt940(balance), "-"]
os.makedirs(os.path.join(folder, "IMPORT"), exist_ok=True)
with open(os.path.join(folder, "IMPORT", "harbour.sta"), "w", newline="\r\n") as f:
    f.write("\n".join(statement) + "\n")
print(cheques, deposits)
PY
)"
read -r cheques deposits <<<"$counts"
[ "$cheques" -gt 0 ] && [ "$deposits" -gt 0 ] || fail "the demo's bank 1 has cheques and deposits"

start_pane kav
start_kav
log_in "$password"

keys k
wait_for "Enter your selection (A-I or Q)"
wait_for "Import Bank Statement"
keys i
wait_for "IMPORT BANK STATEMENT - SELECT BANK AND FILE"
wait_for "harbour.sta"
keys Enter 1 Enter
wait_for "IMPORT BANK STATEMENT - REVIEW"
wait_for "sure"
keys s
wait_for "$cheques sure match(es) confirmed"
keys_times "$cheques" Down
for _ in $(seq "$deposits"); do keys c Down; done
wait_for "Confirmed $((cheques + deposits)) line(s)"
keys a
wait_for "item(s) presented and reconcile? (Y/N)"
keys y Enter
wait_for "RECONCILIATION - SELECT BANK"
keys Enter
wait_for "Harbour Bank - Operating"
keys Enter
wait_for "Next/Ref/Status/Bank/Mode/Amount/Quit"
snap
[[ "$(row 14)" == *"Discrepancy :          0.00"* ]] || fail "the bank is not reconciled"

keys q
wait_for "Enter your selection (A-I or Q)"
keys q
wait_for "Enter your selection (A-L or Q)"
quit_kav

python3 - "$ledger" "$((cheques + deposits))" <<'PY'
import sys
from dbf_rows import rows

folder, applied = sys.argv[1], int(sys.argv[2])
for table in ("BRC001.DBF", "BRD001.DBF"):
    left = [r["BRFREF"] for r in rows(folder, table, strip=True)
            if r["BRFBANK"] == "1" and r["BRFPRESENT"] != "T"]
    if left:
        sys.exit("FAIL: %s still unpresented in %s" % (left, table))
remembered = [r for r in rows(folder, "STL001.DBF", strip=True) if r["STLBANK"] == "1"]
if len(remembered) != applied:
    sys.exit("FAIL: %d lines remembered, not %d" % (len(remembered), applied))
PY
echo "import_statement: 1 passed, 0 failed"
