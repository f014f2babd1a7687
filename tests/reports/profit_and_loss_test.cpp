// The profit and loss statement and the balance sheet from the chart's
// stored balances: signed section totals, paged mode compared with a golden
// copy, the appropriation of the last closed period (not of the period
// before the session date's), and the empty cases. The same reports on a
// ledger posted and closed for real: tests/app/report_figures_test.cpp.
#include "reports/profit_and_loss_report.h"

#include <gtest/gtest.h>

#include "ledger/profit_and_loss.h"
#include "ledger/system_record.h"
#include "report_fixture.h"
#include "support/damaged_files.h"

namespace kav {
namespace {

class ProfitAndLossTest : public ::testing::Test {
 protected:
  ProfitAndLossTest() { AddFilmChart(fx_, true); }
  Session& s() { return fx_.s(); }

  // What end of period leaves for `period`: its profit under the P&L key,
  // and the system record's last closed day at the period's end.
  void Closed(int period, Money profit) {
    Table balances = Table::Open(s().dir, s().files.ABLFILE, {s().files.ABLFILE});
    balances.AppendBlank();
    balances.SetStr("ABLACC", kProfitAndLossCode);
    balances.SetInt("ABLPER", period);
    balances.SetMoney("ABLV", profit);
    Table system = Table::Open(s().dir, s().files.SYSFILE);
    LocateSystemRecord(system, s().PROJID);
    system.SetDate("SYSUPDATE", PEREND(s().cal, period));
    system.SetDate("SYSLPDATE", PEREND(s().cal, period + 1));
  }

  ReportFixture fx_;
};

TEST_F(ProfitAndLossTest, SectionTotalsAndProfitsAreSignedSums) {
  ASSERT_TRUE(fx_.Run(PLREP, "{Enter}{Enter}Y{Enter}C{Enter}P{Enter}"));
  const std::vector<std::string> rows = fx_.Printed();
  EXPECT_EQ(Figure(rows, "REVENUE    Total $"), "-500.00");
  EXPECT_EQ(Figure(rows, "EXPENSES   Total $"), "100.00");
  EXPECT_EQ(Figure(rows, "OVERHEADS  Total $"), "50.00");
  // Revenue is stored negative: the profit is a credit.
  EXPECT_EQ(Figure(rows, "Gross Profit $"), "-400.00");
  EXPECT_EQ(Figure(rows, "Net Profit $"), "-350.00");
  EXPECT_EQ(Figure(rows, "P&L Appn $"), "<none>");  // the profit and loss only
}

TEST_F(ProfitAndLossTest, BeforeAnyEndOfPeriodTheAppropriationIsNought) {
  ASSERT_TRUE(fx_.Run(PLREP, "{Enter}{Enter}Y{Enter}C{Enter}B{Enter}"));
  const std::vector<std::string> rows = fx_.Printed();
  EXPECT_EQ(Figure(rows, "ASSETS     Total $"), "400.00");
  EXPECT_EQ(Figure(rows, "LIABLILIES Total $"), "-50.00");
  EXPECT_EQ(Figure(rows, "P&L Appn $"), "0.00");
  EXPECT_EQ(Figure(rows, "Grand Total $"), "350.00");
  EXPECT_EQ(Figure(rows, "Gross Profit $"), "<none>");  // the balance sheet only
}

TEST_F(ProfitAndLossTest, TheAppropriationIsThatOfTheLastClosedPeriodWhateverTheSessionDate) {
  Closed(1, M("-120.00"));
  Closed(2, M("-350.00"));
  struct Case {
    const char* date;
    int period;
  };
  // In the open period (3), and looking ahead from periods 4 and 7.
  for (const Case& c : {Case{"15/03/26", 3}, Case{"15/04/26", 4}, Case{"15/07/26", 7}}) {
    s().TASKDATE = c.date;
    s().CURPERIOD = c.period;
    ASSERT_TRUE(fx_.Run(PLREP, "{Enter}{Enter}Y{Enter}C{Enter}B{Enter}")) << c.date;
    const std::vector<std::string> rows = fx_.Printed();
    EXPECT_EQ(Figure(rows, "P&L Appn $"), "-350.00") << c.date;
    EXPECT_EQ(Figure(rows, "Grand Total $"), "0.00") << c.date;
  }
}

TEST_F(ProfitAndLossTest, PagedModeStartsEachSectionOnANewPageAndCarriesTotalsOver) {
  s().PAGELEN = 20;  // a new page once the line counter passes 14
  ASSERT_TRUE(fx_.Run(PLREP, "{Enter}{Enter}Y{Enter}P{Enter}A{Enter}"));
  // The expenses' page ends on its last account: the total carried forward
  // includes it.
  fx_.ExpectGolden("profit_and_loss_paged");
}

// The liabilities' total ends two rows above the page test, low on its
// page: the blank rows before the appropriation give way to the total
// carried forward, which ends within the page, and the appropriation and
// the grand total stand on the next page under its title.
TEST_F(ProfitAndLossTest, ATotalCarriedForwardAfterASectionTotalEndsWithinThePage) {
  s().PAGELEN = 20;  // a new page once the line counter passes 14
  fx_.Chart("20000002", "Accrued wages", "L", M("-20.00"));
  fx_.Chart("20000003", "Sales tax due", "L", M("-30.00"));
  ASSERT_TRUE(fx_.Run(PLREP, "{Enter}{Enter}Y{Enter}P{Enter}B{Enter}"));
  fx_.ExpectGolden("balance_sheet_carried_low");
  const std::vector<std::vector<std::string>> pages = PaperPages(fx_.Printed());
  ASSERT_EQ(pages.size(), 3u);
  for (size_t i = 0; i < pages.size(); ++i) {
    EXPECT_LE(pages[i].size(), 20u) << "page " << i + 1;
  }
  EXPECT_EQ(Figure(pages[1], "LIABLILIES Total Carried forward $"), "-100.00");
  EXPECT_TRUE(pages[2].front().starts_with("Confidential"));
  EXPECT_EQ(Figure(pages[2], "Grand Total $"), "300.00");
}

// The balance sheet reads its appropriation from the period balances: with
// the record hidden by a lowered count, it prints what it reads and names
// the damaged table in place of the job; the profit and loss alone does not
// read that table and is not blamed for it.
TEST_F(ProfitAndLossTest, ABalanceSheetOnDamagedPeriodBalancesNamesThem) {
  Closed(1, M("-350.00"));
  const std::string& abl = s().files.ABLFILE;
  SetHeaderCount(fx_.dir(), abl, HeaderCount(fx_.dir(), abl) - 1);
  const auto before = FileBytes(fx_.dir());
  ASSERT_TRUE(fx_.Run(PLREP, "{Enter}{Enter}Y{Enter}C{Enter}B{Enter}"));
  EXPECT_EQ(fx_.Message(), abl + ".DBF is damaged: 1 records beyond the count - use Repair");
  EXPECT_EQ(Figure(fx_.Printed(), "P&L Appn $"), "0.00");
  ASSERT_TRUE(fx_.Run(PLREP, "{Enter}{Enter}Y{Enter}C{Enter}P{Enter}"));
  EXPECT_TRUE(fx_.Message().starts_with("Printed to ")) << fx_.Message();
  EXPECT_TRUE(ChangedFiles(fx_.dir(), before).empty());
}

TEST_F(ProfitAndLossTest, WithoutRevenueTheExpensesOpenThePageWithTheTitle) {
  // From the expenses on: no revenue account lies in the range.
  ASSERT_TRUE(fx_.Run(PLREP, "50000000{Enter}{Enter}Y{Enter}C{Enter}P{Enter}"));
  const std::vector<std::string> rows = fx_.Printed();
  ASSERT_GE(rows.size(), 12u);
  EXPECT_NE(rows[1].find("PROFIT AND LOSS"), std::string::npos);
  EXPECT_EQ(rows[10], "  EXPENSES   5000        PRODUCTION COSTS");
  EXPECT_EQ(Figure(rows, "Gross Profit $"), "100.00");
}

TEST_F(ProfitAndLossTest, ABalanceSheetWithoutAccountsCarriesNoTotalOverFromTheProfitAndLoss) {
  // Revenue to overheads only: the balance sheet has no section at all.
  ASSERT_TRUE(fx_.Run(PLREP, "40000000{Enter}69999999{Enter}Y{Enter}C{Enter}A{Enter}"));
  const std::vector<std::string> rows = fx_.Printed();
  size_t sheet = 0;
  for (size_t i = 0; i < rows.size(); ++i) {
    if (rows[i].find("BALANCE SHEET") != std::string::npos) sheet = i;
  }
  ASSERT_GT(sheet, 0u);
  for (size_t i = 0; i < rows.size(); ++i) {
    EXPECT_EQ(rows[i].find("Total Carried forward"), std::string::npos) << "row " << i;
    EXPECT_EQ(rows[i].find("Total Brought forward"), std::string::npos) << "row " << i;
  }
  EXPECT_EQ(Figure(rows, "Net Profit $"), "-350.00");
  EXPECT_EQ(Figure(rows, "Grand Total $"), "0.00");
}

TEST_F(ProfitAndLossTest, AnEmptyRangeStillPrintsTheProfitLinesAndTheGrandTotal) {
  ASSERT_TRUE(fx_.Run(PLREP, "70000000{Enter}80000000{Enter}Y{Enter}C{Enter}A{Enter}"));
  const std::vector<std::string> rows = fx_.Printed();
  EXPECT_EQ(Figure(rows, "Gross Profit $"), "0.00");
  EXPECT_EQ(Figure(rows, "Net Profit $"), "0.00");
  EXPECT_EQ(Figure(rows, "P&L Appn $"), "0.00");
  EXPECT_EQ(Figure(rows, "Grand Total $"), "0.00");
  for (const char* section : {"REVENUE   ", "EXPENSES  ", "OVERHEADS ", "ASSETS    ", "LIABLILIES"}) {
    EXPECT_EQ(Figure(rows, std::string(section) + " Total $"), "<none>") << section;
  }
}

TEST_F(ProfitAndLossTest, EscAtTheStatementChoicePrintsOnlyAFormFeed) {
  const auto before = fx_.Snapshot();
  ASSERT_TRUE(fx_.Run(PLREP, "{Enter}{Enter}Y{Enter}C{Enter}{Esc}"));
  EXPECT_EQ(fx_.Printed(), (std::vector<std::string>{"[form feed]"}));
  EXPECT_EQ(fx_.ChangedSince(before), std::vector<std::string>{});  // the work table is gone
  ASSERT_TRUE(fx_.Run(PLREP, "{Enter}{Enter}N{Enter}"));
  EXPECT_FALSE(fx_.PrintedSomething());
  EXPECT_EQ(fx_.ChangedSince(before), std::vector<std::string>{});
}

}  // namespace
}  // namespace kav
