// The profit and loss statement and the balance sheet on a ledger posted and
// closed through the posting and end-of-period procedures: signed profits,
// the appropriation of the last closed period and a grand total of 0.00,
// both modes compared with golden copies, and the empty cases.
#include "reports/profit_and_loss_report.h"

#include <gtest/gtest.h>

#include "entry/end_of_period.h"
#include "entry/posting.h"
#include "report_fixture.h"

namespace kav {
namespace {

class ProfitAndLossTest : public ::testing::Test {
 protected:
  ProfitAndLossTest() {
    fx_.Chart("100000  ", "Current assets");
    fx_.Chart("100010  ", "Bank and cash");
    fx_.Chart("10001001", "Operating account", "A");
    fx_.Chart("200000  ", "Liabilities");
    fx_.Chart("20000001", "Trade creditors", "L");
    fx_.Chart("400000  ", "Revenue");
    fx_.Chart("400010  ", "Production fees");
    fx_.Chart("40001001", "Commercials", "R");
    fx_.Chart("40001002", "Corporate video", "R");
    fx_.Chart("500000  ", "Production costs");
    fx_.Chart("500010  ", "Crew");
    fx_.Chart("50001001", "Crew wages", "E");
    fx_.Chart("500020  ", "Locations");
    fx_.Chart("50002001", "Location fees", "E");
    fx_.Chart("600000  ", "Overheads");
    fx_.Chart("60000001", "Office rent", "O");
    fx_.Chart("90000001", "Suspense", "X");  // a type neither statement lists
  }
  Session& s() { return fx_.s(); }

  // Revenue of 500.00 (stored -500.00), expenses of 100.00 and overheads of
  // 50.00, posted in three batches.
  void PostTheMonth() {
    const Date day = Date::FromYmd(2026, 1, 12);
    struct L {
      int batch;
      const char* ref;
      const char* acc;
      const char* amount;
    };
    const L lines[] = {
        {1, "D1", "10001001", "300.00"}, {1, "D1", "40001001", "-300.00"},
        {1, "D2", "10001001", "200.00"}, {1, "D2", "40001002", "-200.00"},
        {2, "J1", "50001001", "60.00"},  {2, "J1", "50002001", "40.00"},
        {2, "J1", "10001001", "-100.00"}, {3, "J2", "60000001", "50.00"},
        {3, "J2", "20000001", "-50.00"},
    };
    for (int b = 1; b <= 3; ++b) fx_.Batch(b, "J", day, true, false);
    for (const L& l : lines) {
      fx_.Line(s().files.TRNFILE, l.batch, "J", day, l.ref, l.acc, M(l.amount));
    }
    PostingTables t = PostingTables::Open(s());
    for (int b = 1; b <= 3; ++b) PostBatch(s(), t, b, day);
  }

  // The amount printed on the row whose text starts with `label` (after
  // leading blanks), or "<none>".
  std::string Figure(const std::vector<std::string>& rows, std::string_view label) {
    for (const std::string& row : rows) {
      const size_t at = row.find_first_not_of(' ');
      if (at != std::string::npos && row.compare(at, label.size(), label) == 0) {
        const size_t amount = row.find_first_not_of(' ', at + label.size() + 1);
        return row.substr(amount == std::string::npos ? row.size() : amount);
      }
    }
    return "<none>";
  }

  ReportFixture fx_;
};

TEST_F(ProfitAndLossTest, ProfitsAreSignedSumsAndTheBalanceSheetBalancesAfterEndOfPeriod) {
  PostTheMonth();
  ClosePeriod(s());
  ASSERT_TRUE(fx_.Run(PLREP, "{Enter}{Enter}Y{Enter}C{Enter}A{Enter}"));
  const std::vector<std::string> rows = fx_.Printed();
  EXPECT_EQ(Figure(rows, "REVENUE    Total $"), "-500.00");
  EXPECT_EQ(Figure(rows, "EXPENSES   Total $"), "100.00");
  // Revenue is stored negative: a profit is a credit.
  EXPECT_EQ(Figure(rows, "Gross Profit $"), "-400.00");
  EXPECT_EQ(Figure(rows, "Net Profit $"), "-350.00");
  EXPECT_EQ(Figure(rows, "P&L Appn $"), "-350.00");
  EXPECT_EQ(Figure(rows, "Grand Total $"), "0.00");
}

TEST_F(ProfitAndLossTest, TheAppropriationIsThatOfTheLastClosedPeriodWhateverTheSessionDate) {
  PostTheMonth();
  ClosePeriod(s());
  // Looking ahead from a date two periods on, with read access only.
  s().TASKDATE = "15/03/26";
  s().CURPERIOD = 3;
  ASSERT_TRUE(fx_.Run(PLREP, "{Enter}{Enter}Y{Enter}C{Enter}B{Enter}"));
  const std::vector<std::string> rows = fx_.Printed();
  EXPECT_EQ(Figure(rows, "P&L Appn $"), "-350.00");
  EXPECT_EQ(Figure(rows, "Grand Total $"), "0.00");
  EXPECT_EQ(Figure(rows, "Gross Profit $"), "<none>");  // the balance sheet only
}

TEST_F(ProfitAndLossTest, BeforeAnyEndOfPeriodTheAppropriationIsNought) {
  PostTheMonth();
  ASSERT_TRUE(fx_.Run(PLREP, "{Enter}{Enter}Y{Enter}C{Enter}B{Enter}"));
  const std::vector<std::string> rows = fx_.Printed();
  EXPECT_EQ(Figure(rows, "P&L Appn $"), "0.00");
  EXPECT_EQ(Figure(rows, "Grand Total $"), "350.00");
}

TEST_F(ProfitAndLossTest, ContinuousBothStatementsMatchTheGoldenCopy) {
  PostTheMonth();
  ClosePeriod(s());
  fx_.MarkControls();
  s().PAGELEN = 30;  // a new page once the line counter passes 24
  ASSERT_TRUE(fx_.Run(PLREP, "{Enter}{Enter}Y{Enter}C{Enter}A{Enter}"));
  fx_.ExpectGolden("profit_and_loss_continuous");
  EXPECT_NE(fx_.Sent().find("\x1b[G4000-10     PRODUCTION FEES"), std::string::npos);
}

TEST_F(ProfitAndLossTest, PagedModeStartsEachSectionOnANewPageAndCarriesTotalsOver) {
  PostTheMonth();
  s().PAGELEN = 20;  // a new page once the line counter passes 14
  ASSERT_TRUE(fx_.Run(PLREP, "{Enter}{Enter}Y{Enter}P{Enter}A{Enter}"));
  fx_.ExpectGolden("profit_and_loss_paged");
}

TEST_F(ProfitAndLossTest, WithoutRevenueTheExpensesOpenThePageWithTheTitle) {
  PostTheMonth();
  // From the expenses on: no revenue account lies in the range.
  ASSERT_TRUE(fx_.Run(PLREP, "50000000{Enter}{Enter}Y{Enter}C{Enter}P{Enter}"));
  const std::vector<std::string> rows = fx_.Printed();
  ASSERT_GE(rows.size(), 12u);
  EXPECT_NE(rows[1].find("PROFIT AND LOSS"), std::string::npos);
  EXPECT_EQ(rows[10], "  EXPENSES   5000        PRODUCTION COSTS");
  EXPECT_EQ(Figure(rows, "Gross Profit $"), "100.00");
}

TEST_F(ProfitAndLossTest, EscAtTheStatementChoicePrintsOnlyAFormFeed) {
  PostTheMonth();
  const auto before = fx_.Snapshot();
  ASSERT_TRUE(fx_.Run(PLREP, "{Enter}{Enter}Y{Enter}C{Enter}{Esc}"));
  EXPECT_EQ(fx_.Printed(), (std::vector<std::string>{"[form feed]"}));
  EXPECT_EQ(fx_.ChangedSince(before), std::vector<std::string>{});  // the work table is gone again
  ASSERT_TRUE(fx_.Run(PLREP, "{Enter}{Enter}N{Enter}"));
  EXPECT_FALSE(fx_.PrintedSomething());
  EXPECT_EQ(fx_.ChangedSince(before), std::vector<std::string>{});
}

}  // namespace
}  // namespace kav
