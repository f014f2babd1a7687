/*
 * Keeps two facts in step: whether a reconciliation item is presented, and the bank total of items
 * still unpresented. One item moves its bank at once through MarkPresented, a range of items is
 * summed per bank first and applied in one walk, and AddUnpresented sums afresh from the items
 * alone.
 */
#include "ledger/reconciliation.h"

#include "ledger/bank_record.h"
#include "ledger/reconciliation_item.h"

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
  ReconciliationItem item = ReconciliationItem::Read(items);
  if (item.BRFPRESENT == presented) return false;
  item.BRFPRESENT = presented;
  item.WriteTo(items);
  if (LocateBank(banks, item.BRFBANK)) {
    // Presenting takes the amount out, undoing puts it back: a total of 500.00 with an item of
    // 120.00 goes to 380.00, then to 500.00 again.
    BankRecord moved = BankRecord::Read(banks);
    Money& total = moved.*UnpresentedTotal(table);
    total = presented ? total - item.BRFAMT : total + item.BRFAMT;
    moved.WriteTo(banks);
  }
  return true;
}

void PresentItemsUpTo(Table& items, ItemTable table, Table& banks, Date up_to) {
  std::map<int64_t, Money> taken;
  items.ReplaceFor(
      [up_to](const Table& t) {
        return !t.Bool(ReconciliationItem::kPresentedField) &&
               t.DateOf(ReconciliationItem::kDateField) <= up_to;
      },
      [&taken](Table& t) {
        ReconciliationItem item = ReconciliationItem::Read(t);
        item.BRFPRESENT = true;
        item.WriteTo(t);
        // Amounts gather as negatives, since MoveTotals adds: items of 30.00 and 20.00 on one bank
        // leave -50.00, and its record is written once.
        taken[item.BRFBANK] -= item.BRFAMT;
      });
  MoveTotals(banks, table, taken);
}

void AddUnpresented(Table& items, std::map<int64_t, Money>& sums) {
  for (items.GoTop(); !items.Eof(); items.Skip()) {
    // Every item passes here: the three fields the sum takes alone.
    if (items.Bool(ReconciliationItem::kPresentedField)) continue;
    sums[items.Int(ReconciliationItem::kBankField)] +=
        items.Cents(ReconciliationItem::kAmountField);
  }
}

}  // namespace kav
