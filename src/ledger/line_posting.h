// What posting one transaction line does to the ledger, written once: the
// line moves the balance of each chart record BalanceCodes names for its
// account, stopping at the first that is missing; a bank line (TRNBANK > 0)
// also moves its bank's unpresented total of its kind and leaves a
// reconciliation item. PostLine applies both sides to a PostingTarget:
// posting's target changes the tables line by line (posting.h), the demo's
// bulk loader sums the same effects and writes them later, and the rebuild
// of balances takes the chart side alone (PostToChart).
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "ledger/bank_record.h"
#include "ledger/transaction_line.h"
#include "platform/storage/dbf_table.h"
#include "platform/values/money.h"

namespace kav {

// The reconciliation tables an item lives in.
enum class ItemTable {
  kCheques,       // BRCFILE: cheques written here
  kDirectDebits,  // BRBFILE: direct debits of the payroll module
  kDeposits,      // BRDFILE: every other bank line
};

// The bank's unpresented total that the items of `table` make up: cheques
// and direct debits are paid out, deposits come in.
Money BankRecord::*UnpresentedTotal(ItemTable table);

// The bank side of a posted line.
struct BankEffect {
  int bank = 0;        // BNKID
  ItemTable items{};   // where its reconciliation item goes
  bool moves_total{};  // only cheques and deposits move a bank total
};

// The bank side of `line`; none for a line that is not a bank line.
std::optional<BankEffect> BankEffectOf(const TransactionLine& line);

// Appends the reconciliation item of posted bank line `line` to `items`:
// not presented, with the line's bank, reference, first narration, date and
// amount.
void AppendReconciliationItem(Table& items, const TransactionLine& line);

// Where the effects of a posted line land.
class PostingTarget {
 public:
  virtual ~PostingTarget() = default;
  // Adds `amount` to the balance of chart record `code`; false, with nothing
  // changed, when the chart has no such record.
  virtual bool MoveChart(const std::string& code, Money amount) = 0;
  // Adds `amount` to the unpresented total that `items` make up of bank
  // `bank`; a bank missing from the list keeps no total.
  virtual void MoveBankTotal(int bank, ItemTable items, Money amount) = 0;
  // Records `line` as an item of `items`, whether its bank exists or not.
  virtual void AppendItem(ItemTable items, const TransactionLine& line) = 0;
};

// The chart side of `line`: its amount added to each of its chart records;
// returns the first one missing (the records after it are left alone), or ""
// when all were there.
std::string PostToChart(PostingTarget& to, const TransactionLine& line);

// Both sides of `line`, the bank side first; returns what PostToChart does.
std::string PostLine(PostingTarget& to, const TransactionLine& line);

}  // namespace kav
