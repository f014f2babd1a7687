/*
 * Builds the total labels and the account range line as strings with their colour changes inside;
 * the caller prints them.
 */
#include "shell/report_print.h"

#include "ledger/account_code.h"

namespace kav {

std::string TotalLabel(const Session& s, std::string_view label) {
  std::string text = s.PGRN;
  text += label;
  text += s.PBLK;
  text += " ";
  text += s.PDOLLAR;
  return text;
}

// The 2 covers the blank and a one-character currency symbol: a 5-character label for an amount at
// 60 starts at 53.
int TotalLabelCol(int amount_col, std::string_view label) {
  return amount_col - 2 - static_cast<int>(label.size());
}

std::string GrandTotalLabel(const Session& s) {
  return s.PRED + "GRAND TOTAL" + s.PBLK + " " + s.PDOLLAR;
}

std::string AccountRangeLine(const Session& s, std::string_view start, std::string_view finish) {
  return "Accounts " + s.PBLU + EXPACC(start) + s.PBLK + " to " + s.PBLU + EXPACC(finish) + s.PBLK;
}

}  // namespace kav
