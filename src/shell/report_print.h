// What printed reports have in common on paper: the amount pictures, the
// rule above and below a total, the label of a total standing just left of
// the currency symbol, the grand-total label and the range line under the
// page heading. Control strings take columns as they are sent (printer.h).
#pragma once

#include <string>
#include <string_view>

#include "shell/session.h"

namespace kav {

inline constexpr std::string_view kAmountPicture = "99,999,999.99";
// The batch report's amounts: no separators, the sign kept.
inline constexpr std::string_view kBatchAmountPicture = "99999999.99";
// Above and below a total in an amount column.
inline constexpr std::string_view kAmountRule = "-------------";

// The label of a total whose amount is printed at `amount_col`, printed at
// TotalLabelCol: PGRN + label + PBLK + " " + PDOLLAR, so that the label ends
// one column before the currency symbol and the symbol stands right before
// the amount.
std::string TotalLabel(const Session& s, std::string_view label);
int TotalLabelCol(int amount_col, std::string_view label);
// PRED + "GRAND TOTAL" + PBLK + " " + PDOLLAR.
std::string GrandTotalLabel(const Session& s);

// "Accounts " + PBLU + EXPACC(start) + PBLK + " to " + PBLU + EXPACC(finish)
// + PBLK, the range line of the account reports; codes are compact.
std::string AccountRangeLine(const Session& s, std::string_view start, std::string_view finish);

}  // namespace kav
