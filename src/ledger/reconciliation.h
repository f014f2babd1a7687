// Reconciliation items and the banks' unpresented totals. Each bank keeps
// BNKUNPCHK, the sum of its cheque and direct-debit items not yet presented,
// and BNKUNPDEP, the same for its deposit items. Marking an item presented
// (or back) moves its bank's total by the item's amount in the same change,
// so the two agree whenever the program stops; end of period recomputes the
// totals from the items.
#pragma once

#include <cstdint>
#include <map>

#include "ledger/line_posting.h"
#include "platform/values/date.h"
#include "platform/storage/dbf_table.h"
#include "platform/values/money.h"

namespace kav {

// Marks the item on which `items` (a table of kind `table`) stands presented,
// or not presented, and moves the unpresented total of its bank in `banks`
// (a bank missing from the list keeps no total). Returns false, changing
// nothing, when the item is so already. The caller holds the transaction.
bool MarkPresented(Table& items, ItemTable table, Table& banks, bool presented);

// Marks every item of `items` dated on or before `up_to` and not yet
// presented as presented, and takes them out of their banks' totals, as a
// statement that clears them all would. The caller holds the transaction.
void PresentItemsUpTo(Table& items, ItemTable table, Table& banks, Date up_to);

// Adds the amount of every item of `items` not presented to its bank's sum.
void AddUnpresented(Table& items, std::map<int64_t, Money>& sums);

}  // namespace kav
