/*
 * Moves a reconciliation item between its struct and the current record of an open table. Both
 * write paths end in Store: replacing passes the values already held so that only differences are
 * written, while appending passes none and so writes every field.
 */
#include "ledger/reconciliation_item.h"

#include "ledger/record_fields.h"

namespace kav {
namespace {

// Writes the fields of `r` that differ from `held`, every field without it:
// a field a change leaves alone keeps its bytes (a blank number stays blank).
void Store(const ReconciliationItem& r, Table& items, const ReconciliationItem* held) {
  // Both width checks come before the first Set call, so a number too wide throws while the record
  // is still untouched.
  RequireFits(items, ReconciliationItem::kBankField, r.BRFBANK);
  RequireFits(items, ReconciliationItem::kAmountField, r.BRFAMT);
  const auto changed = [&](auto ReconciliationItem::*field) {
    // A null `held` short-circuits to true before it could be dereferenced.
    return !held || r.*field != held->*field;
  };
  if (changed(&ReconciliationItem::BRFBANK))
    items.SetInt(ReconciliationItem::kBankField, r.BRFBANK);
  if (changed(&ReconciliationItem::BRFREF)) items.SetStr("BRFREF", r.BRFREF);
  if (changed(&ReconciliationItem::BRFNARR)) items.SetStr("BRFNARR", r.BRFNARR);
  if (changed(&ReconciliationItem::BRFDATE))
    items.SetDate(ReconciliationItem::kDateField, r.BRFDATE);
  if (changed(&ReconciliationItem::BRFAMT)) {
    items.SetMoney(ReconciliationItem::kAmountField, r.BRFAMT);
  }
  if (changed(&ReconciliationItem::BRFPRESENT))
    items.SetBool(ReconciliationItem::kPresentedField, r.BRFPRESENT);
}

}  // namespace

ReconciliationItem ReconciliationItem::Read(const Table& items) {
  ReconciliationItem r;
  r.BRFBANK = static_cast<int>(items.Int(kBankField));
  r.BRFREF = items.Str("BRFREF");
  r.BRFNARR = items.Str("BRFNARR");
  r.BRFDATE = items.DateOf(kDateField);
  r.BRFAMT = items.Cents(kAmountField);
  r.BRFPRESENT = items.Bool(kPresentedField);
  return r;
}

void ReconciliationItem::WriteTo(Table& items) const {
  // Read on the same record that Store then changes, so the table must not move between the two
  // calls.
  const ReconciliationItem held = Read(items);
  Store(*this, items, &held);
}

void ReconciliationItem::AppendTo(Table& items) const {
  items.AppendBlank();
  Store(*this, items, nullptr);
}

}  // namespace kav
