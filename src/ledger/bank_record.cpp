#include "ledger/bank_record.h"

#include "ledger/record_fields.h"

namespace kav {
namespace {

// Writes the fields of `r` that differ from `held`, every field without it:
// a field a change leaves alone keeps its bytes (a blank number stays blank).
void Store(const BankRecord& r, Table& banks, const BankRecord* held) {
  RequireFits(banks, "BNKID", r.BNKID);
  RequireFits(banks, "BNKUNPCHK", r.BNKUNPCHK);
  RequireFits(banks, "BNKUNPDEP", r.BNKUNPDEP);
  const auto changed = [&](auto BankRecord::*field) { return !held || r.*field != held->*field; };
  if (changed(&BankRecord::BNKID)) banks.SetInt("BNKID", r.BNKID);
  if (changed(&BankRecord::BNKDESCRIP)) banks.SetStr("BNKDESCRIP", r.BNKDESCRIP);
  if (changed(&BankRecord::BNKACCINT)) banks.SetStr("BNKACCINT", r.BNKACCINT);
  if (changed(&BankRecord::BNKACCEXT)) banks.SetStr("BNKACCEXT", r.BNKACCEXT);
  if (changed(&BankRecord::BNKSORT)) banks.SetStr("BNKSORT", r.BNKSORT);
  if (changed(&BankRecord::BNKUNPCHK)) banks.SetMoney("BNKUNPCHK", r.BNKUNPCHK);
  if (changed(&BankRecord::BNKUNPDEP)) banks.SetMoney("BNKUNPDEP", r.BNKUNPDEP);
}

}  // namespace

BankRecord BankRecord::Read(const Table& banks) {
  BankRecord r;
  r.BNKID = static_cast<int>(banks.Int("BNKID"));
  r.BNKDESCRIP = banks.Str("BNKDESCRIP");
  r.BNKACCINT = banks.Str("BNKACCINT");
  r.BNKACCEXT = banks.Str("BNKACCEXT");
  r.BNKSORT = banks.Str("BNKSORT");
  r.BNKUNPCHK = banks.Cents("BNKUNPCHK");
  r.BNKUNPDEP = banks.Cents("BNKUNPDEP");
  return r;
}

void BankRecord::WriteTo(Table& banks) const {
  const BankRecord held = Read(banks);
  Store(*this, banks, &held);
}

void BankRecord::AppendTo(Table& banks) const {
  banks.AppendBlank();
  Store(*this, banks, nullptr);
}

bool LocateBank(Table& banks, int BNKID) {
  // The number alone is read: a bank whose totals are damaged is still found.
  return banks.Locate([BNKID](const Table& t) { return t.Int("BNKID") == BNKID; });
}

}  // namespace kav
