// What posting one transaction line does to the ledger. A line moves the
// balance of each chart record BalanceCodes names for its account; a bank
// line (TRNBANK > 0) also moves its bank's unpresented total of its kind and
// leaves a reconciliation item. Posting applies this line by line; the demo's
// bulk loader applies the same effects summed (tests/demo holds the two equal).
#pragma once

#include <optional>
#include <string_view>

#include "ledger/transaction_line.h"
#include "platform/storage/dbf_table.h"

namespace kav {

// The reconciliation tables an item lives in.
enum class ItemTable {
  kCheques,       // BRCFILE: cheques written here
  kDirectDebits,  // BRBFILE: direct debits of the payroll module
  kDeposits,      // BRDFILE: every other bank line
};

// The bank field holding the unpresented total that the items of `table`
// make up: cheques and direct debits are paid out, deposits come in.
std::string_view UnpresentedTotalField(ItemTable table);

// The bank side of a posted line.
struct BankEffect {
  int bank = 0;         // BNKID
  ItemTable items{};    // where its reconciliation item goes
  bool moves_total{};   // only cheques and deposits move a bank total
};

// The bank side of `line`; none for a line that is not a bank line.
std::optional<BankEffect> BankEffectOf(const TransactionLine& line);

// Appends the reconciliation item of posted bank line `line` to `items`:
// not presented, with the line's bank, reference, first narration, date and
// amount.
void AppendReconciliationItem(Table& items, const TransactionLine& line);

}  // namespace kav
