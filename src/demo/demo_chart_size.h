// A demo chart of a chosen size, for benchmarks: the demo's own chart with
// further sub-headings and accounts under its revenue, production-cost and
// overhead headings (each taking its heading's level and the type of the
// accounts there), and the history's lines on those headings spread over
// the added accounts, so that a long history touches the whole chart.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kav {

// The most chart records --accounts may ask for: every added sub-heading
// holds 98 accounts, and each of the three headings has room for 50 of them.
inline constexpr int64_t kMaxDemoAccounts = 14'000;

// A record added to the demo chart: a sub-heading (type empty) or an account.
struct DemoExtraRow {
  std::string ACCNUMBER;
  std::string ACCDESCRIP;
  std::string level;  // the heading's reporting level
  std::string type;   // accounts: R, E or O
};

// The records that bring the demo chart to about `accounts` records, in
// code order within each heading; none when `accounts` is no more than the
// demo's own chart. `accounts` is capped at kMaxDemoAccounts.
std::vector<DemoExtraRow> ExtraChartRows(int64_t accounts);

// Moves history lines of the demo's revenue, cost and overhead accounts to
// the added accounts of the same heading.
class ChartSpread {
 public:
  explicit ChartSpread(const std::vector<DemoExtraRow>& extra);
  // The account line `n` of the history goes to: `acc` itself when nothing
  // was added under its heading or it is not a revenue, cost or overhead
  // account; otherwise one of the accounts of its heading, chosen by `n`.
  std::string Spread(std::string_view acc, uint64_t n) const;

 private:
  // Per heading ("4000", "5000", "6000"): the demo's and the added accounts.
  std::vector<std::pair<std::string, std::vector<std::string>>> accounts_;
};

}  // namespace kav
