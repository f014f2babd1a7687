// A demo chart of a chosen size: about as many records as asked, every added
// account under an added sub-heading of a demo heading with that heading's
// level, the history spread over them, and balances that still roll up and
// add to nought, whether the history was posted or appended in bulk.
#include "demo/demo_chart_size.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

#include "demo/demo_history.h"
#include "demo/demo_ledger.h"
#include "ledger/account_code.h"
#include "ledger/delivered.h"
#include "platform/storage/dbf_table.h"
#include "shell/session_fixture.h"

namespace kav {
namespace {

TEST(DemoChartSizeTest, AddsRecordsUpToTheSizeAskedUnderTheGrowingHeadings) {
  const int64_t base = static_cast<int64_t>(DemoChart().size());
  EXPECT_TRUE(ExtraChartRows(0).empty());
  EXPECT_TRUE(ExtraChartRows(base).empty());
  EXPECT_EQ(static_cast<int64_t>(ExtraChartRows(base + 1).size()), 1);
  EXPECT_EQ(static_cast<int64_t>(ExtraChartRows(5000).size()), 5000 - base);
  EXPECT_EQ(static_cast<int64_t>(ExtraChartRows(kMaxDemoAccounts * 2).size()),
            kMaxDemoAccounts - base);

  std::set<std::string> codes;
  for (const DemoChartRow& r : DemoChart()) codes.emplace(r.ACCNUMBER);
  for (const DemoExtraRow& r : ExtraChartRows(kMaxDemoAccounts)) {
    EXPECT_TRUE(codes.insert(r.ACCNUMBER).second) << "twice: " << r.ACCNUMBER;
    if (IFSHED(r.ACCNUMBER)) {
      EXPECT_FALSE(IFHED(r.ACCNUMBER)) << r.ACCNUMBER;
      EXPECT_TRUE(r.type.empty()) << r.ACCNUMBER;
    } else {
      // Its sub-heading comes before it.
      EXPECT_TRUE(codes.contains(SHDCOD(r.ACCNUMBER))) << r.ACCNUMBER;
      EXPECT_NE(std::string("REO").find(r.type), std::string::npos) << r.ACCNUMBER;
    }
    EXPECT_LE(r.ACCDESCRIP.size(), 25u) << r.ACCDESCRIP;
    EXPECT_FALSE(r.level.empty()) << r.ACCNUMBER;
  }
}

// The demo ledger made with a grown chart, through posting (a short history)
// or in bulk (a long one).
class GrownDemoTest : public ::testing::TestWithParam<int64_t> {
 protected:
  void Make(int64_t lines, int64_t accounts) {
    ASSERT_TRUE(LayDownDataDirectory(fx_.dir()).ok);
    DemoOptions o;
    o.lines = lines;
    o.accounts = accounts;
    o.manager_password = "DEMO1234";
    o.today = Date::FromYmd(2026, 12, 22);
    const DemoResult made = MakeDemoLedger(DataDir(fx_.dir()), o);
    ASSERT_TRUE(made.ok) << made.message;
  }
  SessionFixture fx_;
};

TEST_P(GrownDemoTest, TheHistorySpreadsOverTheGrownChartAndTheBalancesStillAddUp) {
  constexpr int64_t kAccounts = 400;
  Make(GetParam(), kAccounts);
  Session& s = fx_.s();
  std::map<std::string, Money> balance;
  std::map<std::string, Money> rolled_up;  // what the detail accounts give each record
  Money total;
  {
    Table chart = Table::Open(s.dir, s.files.ACCFILE);
    int64_t records = 0;
    for (chart.GoTop(); !chart.Eof(); chart.Skip(), ++records) {
      const std::string code = chart.Str("ACCNUMBER");
      balance[code] = chart.Cents("ACCBAL");
      if (IFSHED(code)) continue;
      total += chart.Cents("ACCBAL");
      for (const std::string& up : BalanceCodes(code)) rolled_up[up] += chart.Cents("ACCBAL");
    }
    EXPECT_EQ(records, kAccounts);
  }
  EXPECT_EQ(total, Money());
  for (const auto& [code, value] : balance) {
    if (IFSHED(code)) {
      EXPECT_EQ(value, rolled_up[code]) << code;
    }
  }
  std::set<std::string> added;
  for (const DemoExtraRow& r : ExtraChartRows(kAccounts)) added.insert(r.ACCNUMBER);
  int64_t on_added = 0;
  Table history = Table::Open(s.dir, s.files.TRNFILE);
  for (history.GoTop(); !history.Eof(); history.Skip()) {
    const std::string acc = history.Str("TRNACC");
    EXPECT_TRUE(balance.contains(acc)) << "no chart record " << acc;
    on_added += added.contains(acc);
  }
  EXPECT_GT(on_added, GetParam() / 4);
}

INSTANTIATE_TEST_SUITE_P(PostedAndBulk, GrownDemoTest, ::testing::Values(600, 6000));

}  // namespace
}  // namespace kav
