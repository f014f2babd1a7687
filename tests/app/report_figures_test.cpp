// The reports' figures on ledgers whose balances come from posting batches
// and closing a period with the real procedures: the trial balance agrees
// with itself and with the chart, and right after an end of period the
// balance sheet's grand total is 0.00, whatever the session date.
#include <gtest/gtest.h>

#include "entry/end_of_period.h"
#include "entry/posting.h"
#include "ledger/account_code.h"
#include "reports/profit_and_loss_report.h"
#include "reports/report_fixture.h"
#include "reports/trial_balance.h"
#include "support/period_close.h"

namespace kav {
namespace {

class ReportFiguresTest : public ::testing::Test {
 protected:
  Session& s() { return fx_.s(); }

  // The lines, each batch closed, then posted as the posting screen does.
  void Post(const std::vector<FilmLine>& lines) {
    const Date day = Date::FromYmd(2026, 1, 12);
    int last = 0;
    for (const FilmLine& l : lines) {
      if (l.batch != last) fx_.Batch(l.batch, "J", day, true, false);
      last = l.batch;
      fx_.Line(s().files.TRNFILE, l.batch, "J", day, l.ref, l.acc, M(l.amount));
    }
    PostingTables t = PostingTables::Open(s());
    for (int b = 1; b <= last; ++b) ASSERT_FALSE(PostBatch(s(), t, b, day).refusal);
  }

  ReportFixture fx_;
};

TEST_F(ReportFiguresTest, TheTrialBalanceOfAPostedLedgerBalancesAndAgreesWithTheChart) {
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
  Post({
      {1, "D1", "10001001", "5000.00"}, {1, "D1", "40000001", "-5000.00"},
      {1, "D2", "10001001", "1234.56"}, {1, "D2", "40000001", "-1234.56"},
      {2, "J1", "50001001", "2100.10"}, {2, "J1", "10001001", "-2100.10"},
      {2, "J2", "50001002", "99.99"},   {2, "J2", "10001002", "-99.99"},
      {3, "J3", "10001002", "300.00"},  {3, "J3", "10001001", "-300.00"},
  });
  ASSERT_TRUE(fx_.Run(TRIALBAL, "{Enter}{Enter}Y{Enter}"));
  const std::vector<std::string> rows = fx_.Printed();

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
  // Each account's figure is its balance, in its column.
  EXPECT_NE(std::find(rows.begin(), rows.end(),
                      "  1000-10-01  Operating account              3,834.46"),
            rows.end());
  EXPECT_NE(std::find(rows.begin(), rows.end(),
                      "  4000-00-01  Fees                                          6,234.56"),
            rows.end());
}

TEST_F(ReportFiguresTest, RightAfterEndOfPeriodTheBalanceSheetHasAGrandTotalOfNought) {
  AddFilmChart(fx_, false);
  Post(FilmMonthLines());
  ASSERT_FALSE(CloseOpenPeriod(s()).refusal);
  fx_.MarkControls();
  s().PAGELEN = 30;  // a new page once the line counter passes 24
  ASSERT_TRUE(fx_.Run(PLREP, "{Enter}{Enter}Y{Enter}C{Enter}A{Enter}"));
  fx_.ExpectGolden("profit_and_loss_continuous");
  const std::vector<std::string> rows = fx_.Printed();
  EXPECT_EQ(Figure(rows, "Gross Profit $"), "-400.00");
  EXPECT_EQ(Figure(rows, "Net Profit $"), "-350.00");
  EXPECT_EQ(Figure(rows, "P&L Appn $"), "-350.00");
  EXPECT_EQ(Figure(rows, "Grand Total $"), "0.00");
  EXPECT_NE(fx_.Sent().find("\x1b[G4000-10     PRODUCTION FEES"), std::string::npos);

  // Looking ahead from a date two periods on, with read access only.
  s().TASKDATE = "15/03/26";
  s().CURPERIOD = 3;
  ASSERT_TRUE(fx_.Run(PLREP, "{Enter}{Enter}Y{Enter}C{Enter}B{Enter}"));
  EXPECT_EQ(Figure(fx_.Printed(), "Grand Total $"), "0.00");
}

}  // namespace
}  // namespace kav
