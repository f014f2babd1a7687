/*
 * Turns one transaction line into calls on a PostingTarget, which decides how the effects are
 * stored. PostLine works out the bank side from the line alone, then leaves the rest to
 * PostToChart.
 */
#include "ledger/line_posting.h"

#include "ledger/account_code.h"
#include "ledger/reconciliation_item.h"

namespace kav {

Money BankRecord::*UnpresentedTotal(ItemTable table) {
  return table == ItemTable::kDeposits ? &BankRecord::BNKUNPDEP : &BankRecord::BNKUNPCHK;
}

std::optional<BankEffect> BankEffectOf(const TransactionLine& line) {
  if (line.TRNBANK <= 0) return std::nullopt;
  const bool cheque = line.TRNTYPE == "C";
  return BankEffect{line.TRNBANK, cheque ? ItemTable::kCheques : ItemTable::kDeposits,
                    cheque || line.TRNTYPE == "D"};
}

void AppendReconciliationItem(Table& items, const TransactionLine& line) {
  ReconciliationItem item;
  item.BRFBANK = line.TRNBANK;
  item.BRFREF = line.TRNREF;
  item.BRFNARR = line.TRNNARR1;
  item.BRFDATE = line.TRNDATE;
  item.BRFAMT = line.TRNAMT;
  item.AppendTo(items);
}

std::string PostToChart(PostingTarget& to, const TransactionLine& line) {
  for (const std::string& code : BalanceCodes(line.TRNACC)) {
    // A missing record stops the walk but undoes nothing: with codes A, B, C and B missing, A has
    // moved and B is returned.
    if (!to.MoveChart(code, line.TRNAMT)) return code;
  }
  return "";
}

std::string PostLine(PostingTarget& to, const TransactionLine& line) {
  // This runs before the chart is tried, so when a missing code is returned the target already has
  // the bank side.
  if (const auto bank = BankEffectOf(line)) {
    if (bank->moves_total) to.MoveBankTotal(bank->bank, bank->items, line.TRNAMT);
    to.AppendItem(bank->items, line);
  }
  return PostToChart(to, line);
}

}  // namespace kav
