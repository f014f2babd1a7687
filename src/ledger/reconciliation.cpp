/*
 * Keeps each bank's unpresented total in step with its items' presented flags. A single item moves
 * its bank's total at once, while a bulk clearing first sums the changes per bank and then walks
 * the bank list once. AddUnpresented only reads items, giving sums to compare or store.
 */
#include "ledger/reconciliation.h"

namespace kav {
namespace {

// Adds `change` to the total of kind `table` of each bank named in `changes`.
void MoveTotals(Table& banks, ItemTable table, const std::map<int64_t, Money>& changes) {
  const std::string_view total = UnpresentedTotalField(table);
  for (banks.GoTop(); !banks.Eof(); banks.Skip()) {
    const auto change = changes.find(banks.Int("BNKID"));
    // A bank id in `changes` that has no record in `banks` is passed over.
    if (change != changes.end()) banks.SetMoney(total, banks.Cents(total) + change->second);
  }
}

}  // namespace

bool MarkPresented(Table& items, ItemTable table, Table& banks, bool presented) {
  // Without this return, marking an item twice would move the total twice.
  if (items.Bool("BRFPRESENT") == presented) return false;
  const Money amount = items.Cents("BRFAMT");
  const int64_t bank = items.Int("BRFBANK");
  items.SetBool("BRFPRESENT", presented);
  if (banks.Locate([bank](const Table& b) { return b.Int("BNKID") == bank; })) {
    const std::string_view total = UnpresentedTotalField(table);
    // With a total of 500.00 and an item of 120.00, presenting leaves 380.00 and taking it back
    // restores 500.00.
    banks.SetMoney(total, presented ? banks.Cents(total) - amount : banks.Cents(total) + amount);
  }
  return true;
}

void PresentItemsUpTo(Table& items, ItemTable table, Table& banks, Date up_to) {
  std::map<int64_t, Money> taken;
  items.ReplaceFor(
      [up_to](const Table& t) { return !t.Bool("BRFPRESENT") && t.DateOf("BRFDATE") <= up_to; },
      [&taken](Table& t) {
        t.SetBool("BRFPRESENT", true);
        // Kept negative because MoveTotals adds: items of 30.00 and 20.00 at one bank give -50.00.
        taken[t.Int("BRFBANK")] -= t.Cents("BRFAMT");
      });
  MoveTotals(banks, table, taken);
}

// `sums` is not cleared first, so calls for several item tables can add up in one map.
void AddUnpresented(Table& items, std::map<int64_t, Money>& sums) {
  for (items.GoTop(); !items.Eof(); items.Skip()) {
    if (!items.Bool("BRFPRESENT")) sums[items.Int("BRFBANK")] += items.Cents("BRFAMT");
  }
}

}  // namespace kav
