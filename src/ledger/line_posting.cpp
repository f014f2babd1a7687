/*
 * Decides what a transaction line does to its bank and writes the line as a not yet presented item
 * into the table the caller passes.
 */
#include "ledger/line_posting.h"

namespace kav {

std::string_view UnpresentedTotalField(ItemTable table) {
  return table == ItemTable::kDeposits ? "BNKUNPDEP" : "BNKUNPCHK";
}

std::optional<BankEffect> BankEffectOf(const TransactionLine& line) {
  if (line.TRNBANK <= 0) return std::nullopt;
  const bool cheque = line.TRNTYPE == "C";
  // Types other than "C" and "D" also go to deposits, but with the last value false.
  return BankEffect{line.TRNBANK, cheque ? ItemTable::kCheques : ItemTable::kDeposits,
                    cheque || line.TRNTYPE == "D"};
}

void AppendReconciliationItem(Table& items, const TransactionLine& line) {
  items.AppendBlank();
  items.SetInt("BRFBANK", line.TRNBANK);
  items.SetStr("BRFREF", line.TRNREF);
  items.SetStr("BRFNARR", line.TRNNARR1);
  items.SetDate("BRFDATE", line.TRNDATE);
  items.SetMoney("BRFAMT", line.TRNAMT);
  items.SetBool("BRFPRESENT", false);
}

}  // namespace kav
