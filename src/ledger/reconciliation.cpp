#include "ledger/reconciliation.h"
#include "ledger/bank_record.h"

namespace kav {
namespace {

// Adds `change` to the total of kind `table` of each bank named in `changes`.
void MoveTotals(Table& banks, ItemTable table, const std::map<int64_t, Money>& changes) {
  for (banks.GoTop(); !banks.Eof(); banks.Skip()) {
    BankRecord bank = BankRecord::Read(banks);
    const auto change = changes.find(bank.BNKID);
    if (change == changes.end()) continue;
    bank.*UnpresentedTotal(table) += change->second;
    bank.WriteTo(banks);
  }
}

}  // namespace

bool MarkPresented(Table& items, ItemTable table, Table& banks, bool presented) {
  if (items.Bool("BRFPRESENT") == presented) return false;
  const Money amount = items.Cents("BRFAMT");
  const int64_t bank = items.Int("BRFBANK");
  items.SetBool("BRFPRESENT", presented);
  if (LocateBank(banks, static_cast<int>(bank))) {
    BankRecord moved = BankRecord::Read(banks);
    Money& total = moved.*UnpresentedTotal(table);
    total = presented ? total - amount : total + amount;
    moved.WriteTo(banks);
  }
  return true;
}

void PresentItemsUpTo(Table& items, ItemTable table, Table& banks, Date up_to) {
  std::map<int64_t, Money> taken;
  items.ReplaceFor(
      [up_to](const Table& t) { return !t.Bool("BRFPRESENT") && t.DateOf("BRFDATE") <= up_to; },
      [&taken](Table& t) {
        t.SetBool("BRFPRESENT", true);
        taken[t.Int("BRFBANK")] -= t.Cents("BRFAMT");
      });
  MoveTotals(banks, table, taken);
}

void AddUnpresented(Table& items, std::map<int64_t, Money>& sums) {
  for (items.GoTop(); !items.Eof(); items.Skip()) {
    if (!items.Bool("BRFPRESENT")) sums[items.Int("BRFBANK")] += items.Cents("BRFAMT");
  }
}

}  // namespace kav
