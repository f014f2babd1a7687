/*
 * Generates extra chart records and distributes numbered history lines over them. ExtraChartRows
 * fills the headings in turn, one sub-heading with its accounts at a time, until the wanted count
 * is made. ChartSpread takes those records, gathers the accounts of each heading that grew, and
 * Spread picks one of them from the line number alone, so the same line gets the same account on
 * every run.
 */
#include "demo/demo_chart_size.h"

#include <algorithm>
#include <cstdio>

#include "demo/demo_history.h"
#include "ledger/account_code.h"

namespace kav {
namespace {

// The headings that grow, with the type of their accounts.
struct Growing {
  std::string_view heading;  // 4 characters
  std::string_view type;
};
constexpr Growing kGrowing[] = {{"4000", "R"}, {"5000", "E"}, {"6000", "O"}};
constexpr int kFirstSub = 50;  // added sub-headings are numbered 50 to 99
constexpr int kLastSub = 99;
// Three headings with 50 sub-headings of 1 + 98 records give 14,850, more than kMaxDemoAccounts,
// so the count runs out before the numbers do.
constexpr int kAccountsPerSub = 98;

const DemoChartRow* Find(std::string_view code) {
  for (const DemoChartRow& r : DemoChart()) {
    if (r.ACCNUMBER == code) return &r;
  }
  return nullptr;
}

std::string Code(std::string_view heading, int sub, int account) {
  // Eight characters and the terminator: heading 4000, sub 50, account 1 gives "40005001", and
  // account 0 gives the sub-heading "400050  ".
  char text[9];
  if (account == 0) {
    std::snprintf(text, sizeof text, "%.4s%02d  ", heading.data(), sub);
  } else {
    std::snprintf(text, sizeof text, "%.4s%02d%02d", heading.data(), sub, account);
  }
  return text;
}

}  // namespace

std::vector<DemoExtraRow> ExtraChartRows(int64_t accounts) {
  std::vector<DemoExtraRow> rows;
  const int64_t wanted = std::min(accounts, kMaxDemoAccounts) -
                         static_cast<int64_t>(DemoChart().size());
  if (wanted <= 0) return rows;
  // Sub-heading by sub-heading, the three headings in turn, each record
  // counted until the chart has its size.
  std::vector<std::vector<DemoExtraRow>> per_heading(std::size(kGrowing));
  int64_t made = 0;
  for (int sub = kFirstSub; sub <= kLastSub && made < wanted; ++sub) {
    for (size_t h = 0; h < std::size(kGrowing) && made < wanted; ++h) {
      const Growing& g = kGrowing[h];
      const DemoChartRow* heading = Find(HEDCOD(g.heading));
      const std::string level(heading != nullptr ? heading->level : "");
      const std::string name(heading != nullptr ? heading->ACCDESCRIP : "Group");
      per_heading[h].push_back({Code(g.heading, sub, 0), name + " group " + std::to_string(sub),
                                level, ""});
      ++made;
      // Sub-headings count too: with 100 wanted, heading 4000 takes 99 and the last record is
      // sub-heading 50 of 5000, without accounts.
      for (int a = 1; a <= kAccountsPerSub && made < wanted; ++a, ++made) {
        char text[26];
        std::snprintf(text, sizeof text, "%.16s %02d-%02d", name.c_str(), sub, a);
        per_heading[h].push_back({Code(g.heading, sub, a), text, level, std::string(g.type)});
      }
    }
  }
  for (auto& list : per_heading) {
    for (DemoExtraRow& r : list) rows.push_back(std::move(r));
  }
  return rows;
}

ChartSpread::ChartSpread(const std::vector<DemoExtraRow>& extra) {
  for (const Growing& g : kGrowing) {
    std::vector<std::string> codes;
    for (const DemoExtraRow& r : extra) {
      if (!r.type.empty() && ACCHED(r.ACCNUMBER) == g.heading) codes.push_back(r.ACCNUMBER);
    }
    // A heading that gained no accounts gets no entry, so Spread returns its accounts unchanged
    // and never divides by zero.
    if (codes.empty()) continue;
    for (const DemoChartRow& r : DemoChart()) {
      if (!IFSHED(r.ACCNUMBER) && ACCHED(r.ACCNUMBER) == g.heading) {
        codes.emplace_back(r.ACCNUMBER);
      }
    }
    accounts_.emplace_back(std::string(g.heading), std::move(codes));
  }
}

std::string ChartSpread::Spread(std::string_view acc, uint64_t n) const {
  const std::string heading = ACCHED(acc);
  for (const auto& [h, codes] : accounts_) {
    if (h != heading) continue;
    // A multiplicative hash, so that neighbouring lines land far apart.
    return codes[static_cast<size_t>((n * 0x9E3779B97F4A7C15ull) >> 32) % codes.size()];
  }
  return std::string(acc);
}

}  // namespace kav
