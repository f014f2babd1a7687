// Which chart records make up the profit and loss, and where a closed
// period's result is kept. End of period, the profit-and-loss report and the
// rebuild of balances all count the same records.
#pragma once

#include <string_view>

namespace kav {

// The period-balance key that holds a closed period's profit or loss: the
// signed sum of the balances that CountsInProfit admits (negative is a profit).
inline constexpr std::string_view kProfitAndLossCode = "----P&LA";

// Whether a chart record counts in the profit and loss: detail accounts only
// (headings and sub-headings hold the roll-up of what lies beneath them), of
// the types revenue, expense and other.
bool CountsInProfit(std::string_view code, std::string_view type);

}  // namespace kav
