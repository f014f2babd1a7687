/*
 * Type letters must match exactly, so "r" or "R " does not count.
 */
#include "ledger/profit_and_loss.h"

#include "ledger/account_code.h"

namespace kav {

bool CountsInProfit(std::string_view code, std::string_view type) {
  return !IFSHED(code) && (type == "R" || type == "E" || type == "O");
}

}  // namespace kav
