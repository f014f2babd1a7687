// The trial balance: its pages compared with golden copies (carried and
// brought-forward totals, totals forced onto a page without title, the empty
// selection) and the range rules. The trial balance of a ledger posted for
// real: tests/app/report_figures_test.cpp.
#include "reports/trial_balance.h"

#include <gtest/gtest.h>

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

}  // namespace
}  // namespace kav
