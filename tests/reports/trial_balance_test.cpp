// The trial balance: its pages compared with golden copies (carried and
// brought-forward totals, totals forced onto a page without title, the empty
// selection), the range rules, and on a ledger posted through the posting
// procedures, totals that agree with each other and with the chart.
#include "reports/trial_balance.h"

#include <gtest/gtest.h>

#include "entry/posting.h"
#include "report_fixture.h"

namespace kav {
namespace {

class TrialBalanceTest : public ::testing::Test {
 protected:
  TrialBalanceTest() {
    fx_.Chart("100000  ", "Current assets");
    fx_.Chart("100010  ", "Bank and cash");
    fx_.Chart("10001001", "Operating account", "A", M("1500.00"));
    fx_.Chart("10001002", "Petty cash float", "A", M("0"));
    fx_.Chart("100020  ", "Receivables");
    fx_.Chart("10002001", "Trade debtors", "A", M("2345.67"));
    fx_.Chart("200000  ", "Liabilities");
    fx_.Chart("20000001", "Trade creditors", "L", M("-1200.00"));
    fx_.Chart("400000  ", "Revenue");
    fx_.Chart("400010  ", "Production fees");
    fx_.Chart("40001001", "Commercials", "R", M("-3000.00"));
    // No heading record above it: it prints under the last caption.
    fx_.Chart("50001001", "Film stock", "E", M("354.33"));
  }
  Session& s() { return fx_.s(); }
  bool Run(std::string_view keys) { return fx_.Run(TRIALBAL, keys); }

  ReportFixture fx_;
};

TEST_F(TrialBalanceTest, PagesCarryTheirTotalsForwardAndTheTotalsAgree) {
  fx_.MarkControls();
  s().PAGELEN = 20;  // a new page once the line counter passes 16
  ASSERT_TRUE(Run("{Enter}{Enter}Y{Enter}"));
  fx_.ExpectGolden("trial_balance_pages");
  // The control strings stand where the layout puts them; each takes its
  // columns, so the paper columns above hold only with them counted.
  const std::string sent = fx_.Sent();
  EXPECT_NE(sent.find("Accounts \x1b[B0000-00-00\x1b[K to \x1b[BZZZZ-99-99\x1b[K"),
            std::string::npos);
  EXPECT_NE(sent.find("1000        \x1b[GCURRENT ASSETS           \x1b[K"), std::string::npos);
}

TEST_F(TrialBalanceTest, TotalsThatDoNotFitGoOnAFreshPageWithoutTitle) {
  s().PAGELEN = 15;  // a new page once the line counter passes 11
  // From the commercials on: the second page ends with the film stock on
  // row 11, which leaves the line counter at 12.
  ASSERT_TRUE(Run("40001001{Enter}{Enter}Y{Enter}"));
  fx_.ExpectGolden("trial_balance_totals_alone");
}

TEST_F(TrialBalanceTest, AnEmptySelectionPrintsOnlyTheZeroTotalsOnAPageOfTheirOwn) {
  ASSERT_TRUE(Run("7000{Enter}8000{Enter}Y{Enter}"));
  EXPECT_EQ(fx_.Printed(), (std::vector<std::string>{
                               "[form feed]",
                               "",
                               "",
                               "",
                               "",
                               "",
                               "",
                               "",
                               "",
                               "",
                               "                                        -------------  -------------",
                               "                        TOTALS         $         0.00           0.00",
                               "                                        -------------  -------------[form feed]",
                           }));
}

TEST_F(TrialBalanceTest, AReversedRangePrintsTheSwappedRangeAndARangeInsideAHeadingGetsItsCaptions) {
  ASSERT_TRUE(Run("40001001{Enter}10002001{Enter}Y{Enter}"));
  const std::vector<std::string> swapped = fx_.Printed();
  EXPECT_EQ(fx_.At(16, 30, 10), "1000-20-01");
  EXPECT_EQ(fx_.At(16, 50, 10), "4000-10-01");
  ASSERT_TRUE(Run("10002001{Enter}40001001{Enter}Y{Enter}"));
  EXPECT_EQ(fx_.Printed(), swapped);
  // The heading and sub-heading of the start code head the list, though
  // their codes lie before it.
  ASSERT_GE(swapped.size(), 14u);
  EXPECT_EQ(swapped[4], "  Accounts 1000-20-01 to 4000-10-01");
  EXPECT_EQ(swapped[10], "  1000        CURRENT ASSETS");
  EXPECT_EQ(swapped[11], "  1000-20     RECEIVABLES");
  EXPECT_EQ(swapped[12], "  1000-20-01  Trade debtors" + std::string(18, ' ') + "2,345.67");
}

TEST_F(TrialBalanceTest, EscOrNoPrintsNothingAndLeavesTheLedgerAsItWas) {
  const auto before = fx_.Snapshot();
  ASSERT_TRUE(Run("{Esc}"));
  EXPECT_FALSE(fx_.PrintedSomething());
  ASSERT_TRUE(Run("{Enter}{Enter}N{Enter}"));
  EXPECT_FALSE(fx_.PrintedSomething());
  ASSERT_TRUE(Run("{Enter}{Enter}Y{Enter}"));
  EXPECT_TRUE(fx_.PrintedSomething());
  EXPECT_EQ(fx_.ChangedSince(before), std::vector<std::string>{});
}

// A ledger whose balances come from posting batches and closing a period
// with the real procedures.
class PostedLedgerTest : public ::testing::Test {
 protected:
  Session& s() { return fx_.s(); }
  ReportFixture fx_;
};

TEST_F(PostedLedgerTest, TheTrialBalanceOfAPostedLedgerBalancesAndAgreesWithTheChart) {
  fx_.Chart("100000  ", "Assets");
  fx_.Chart("100010  ", "Bank");
  fx_.Chart("10001001", "Operating account", "A");
  fx_.Chart("10001002", "Petty cash", "A");
  fx_.Chart("400000  ", "Revenue");
  fx_.Chart("40000001", "Fees", "R");
  fx_.Chart("500000  ", "Costs");
  fx_.Chart("500010  ", "Crew");
  fx_.Chart("50001001", "Wages", "E");
  fx_.Chart("50001002", "Catering", "E");
  const Date day = Date::FromYmd(2026, 1, 12);
  const std::string trn = s().files.TRNFILE;
  struct L {
    int batch;
    const char* ref;
    const char* acc;
    const char* amount;
  };
  const L lines[] = {
      {1, "D1", "10001001", "5000.00"},  {1, "D1", "40000001", "-5000.00"},
      {1, "D2", "10001001", "1234.56"},  {1, "D2", "40000001", "-1234.56"},
      {2, "J1", "50001001", "2100.10"},  {2, "J1", "10001001", "-2100.10"},
      {2, "J2", "50001002", "99.99"},    {2, "J2", "10001002", "-99.99"},
      {3, "J3", "10001002", "300.00"},   {3, "J3", "10001001", "-300.00"},
  };
  for (int b = 1; b <= 3; ++b) fx_.Batch(b, "J", day, true, false);
  for (const L& l : lines) fx_.Line(trn, l.batch, "J", day, l.ref, l.acc, M(l.amount));
  {
    PostingTables t = PostingTables::Open(s());
    for (int b = 1; b <= 3; ++b) PostBatch(s(), t, b, day);
  }

  ASSERT_TRUE(fx_.Run(TRIALBAL, "{Enter}{Enter}Y{Enter}"));
  const std::vector<std::string> rows = fx_.Printed();

  // The totals line, and every detail account's figure, against the chart.
  Money debits, credits;
  Table chart = Table::Open(s().dir, s().files.ACCFILE);
  for (chart.GoTop(); !chart.Eof(); chart.Skip()) {
    if (IFSHED(chart.Str("ACCNUMBER"))) continue;
    const Money balance = chart.Cents("ACCBAL");
    (balance.IsNegative() ? credits : debits) += balance.Abs();
  }
  EXPECT_EQ(debits, credits);
  EXPECT_EQ(debits, M("6234.56"));
  std::string totals;
  for (const std::string& row : rows) {
    if (row.find("TOTALS") != std::string::npos) totals = row;
  }
  EXPECT_EQ(totals, "                        TOTALS         $     6,234.56       6,234.56");
}

}  // namespace
}  // namespace kav
