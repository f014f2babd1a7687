// The detail transactions report (G): its pages compared with golden
// copies, lines of unposted batches left out, an account's total beside its
// only line, an account carried over a page, the empty report, the type
// column, and the compressed pitch and left margin.
#include "reports/transactions_report.h"

#include <gtest/gtest.h>

#include "level_chart.h"

namespace kav {
namespace {

class TransactionsReportTest : public ::testing::Test {
 protected:
  TransactionsReportTest() {
    const std::string trn = s().files.TRNFILE;
    const Date d5 = Date::FromYmd(2026, 1, 5);
    const Date d12 = Date::FromYmd(2026, 1, 12);
    const Date d20 = Date::FromYmd(2026, 1, 20);
    fx_.Batch(1, "J", d12, true, true);
    fx_.Line(trn, 1, "J", d12, "J1", "10001001", M("100.00"), "Crew lunch", "Day one");
    fx_.Line(trn, 1, "J", d12, "J1", "40001001", M("-100.00"), "Crew lunch", "Day one");
    fx_.Batch(2, "D", d5, true, true);
    fx_.Line(trn, 2, "D", d5, "DEP01", "10001001", M("250.00"), "Takings", "Box office");
    fx_.Line(trn, 2, "D", d5, "DEP01", "40001001", M("-250.00"), "Takings", "Box office");
    fx_.Batch(3, "C", d20, true, true);
    fx_.Line(trn, 3, "C", d20, "100231", "20001001", M("75.00"), "Lensworks Rentals",
             "Loan repayment");
    fx_.Line(trn, 3, "C", d20, "100231", "10001001", M("-75.00"), "Lensworks Rentals",
             "Loan repayment");
    // Closed but not yet posted: inside both ranges, and left out.
    fx_.Batch(4, "P", Date::FromYmd(2026, 1, 15), true, false);
    fx_.Line(trn, 4, "P", Date::FromYmd(2026, 1, 15), "PC1", "10001001", M("-999.00"), "Taxi");
    fx_.Line(trn, 4, "P", Date::FromYmd(2026, 1, 15), "PC1", "20000001", M("999.00"), "Taxi");
    // A payroll batch the register does not know counts as posted.
    fx_.Line(trn, 9, "R", Date::FromYmd(2026, 1, 18), "PAY01", "10001002", M("10.00"), "Wages");
  }
  Session& s() { return fx_.s(); }

  void MarkPitch() {
    s().PCOM = "\x1b[C";
    s().XPCOM = "\x1b[N";
  }

  LevelChartFixture fx_;
};

constexpr std::string_view kAll = "{Enter}{Enter}{Enter}{Enter}Y{Enter}";

TEST_F(TransactionsReportTest, PostedLinesByLevelAccountAndDateWithTheirTotals) {
  fx_.MarkControls();
  MarkPitch();
  ASSERT_TRUE(fx_.Run(TRANSREP, kAll));
  fx_.ExpectGolden("transactions_report");
  const std::string sent = fx_.Sent();
  EXPECT_EQ(sent.find("999.00"), std::string::npos);  // the unposted batch
  EXPECT_EQ(sent.find("Taxi"), std::string::npos);
  // Row 4: compressed pitch in blue from the margin, the range after it.
  EXPECT_NE(sent.find("\r\n\r\n          \x1b[C\x1b[B\r          Period 01/01/26 to 31/12/26  "
                      ": Accounts 0000-00-00 to ZZZZ-99-99\x1b[K"),
            std::string::npos);
  // Normal pitch before each page heading and after the last rule.
  EXPECT_EQ(sent.rfind("\x1b[N", 0), 0u);
  EXPECT_NE(sent.find("-------------\x1b[N\f"), std::string::npos);
  EXPECT_EQ(s().printer.margin(), 0);
  EXPECT_FALSE(s().work_dir.Exists("TEMP2.DBF"));
  EXPECT_FALSE(s().work_dir.Exists("TEMP.IDX"));
}

TEST_F(TransactionsReportTest, AnAccountOverAPageIsCarriedForwardUnderItsCaptions) {
  const std::string trn = s().files.TRNFILE;
  for (int day = 1; day <= 9; ++day) {
    fx_.Line(trn, 1, "J", Date::FromYmd(2026, 1, day), "J" + std::to_string(day), "10001001",
             M("1.00"), "Float top-up");
  }
  s().PAGELEN = 24;  // a new page once the line counter passes 16
  ASSERT_TRUE(fx_.Run(TRANSREP, "{Enter}{Enter}10000000{Enter}10009999{Enter}Y{Enter}"));
  fx_.ExpectGolden("transactions_report_split");
}

TEST_F(TransactionsReportTest, NoLineInTheRangesPrintsTheHeadsAndAGrandTotalOfNought) {
  ASSERT_TRUE(fx_.Run(TRANSREP, "{Enter}{Enter}70000000{Enter}80000000{Enter}Y{Enter}"));
  const std::vector<std::string> rows = fx_.Printed();
  ASSERT_EQ(rows.size(), 12u);
  EXPECT_TRUE(rows[8].starts_with("          ----------  -----"));
  EXPECT_EQ(rows[9], std::string(111, ' ') + "-------------");
  EXPECT_EQ(rows[10], std::string(98, ' ') + "GRAND TOTAL $         0.00");
}

TEST_F(TransactionsReportTest, TheTypeColumnNamesEachKindAndChecksByCountry) {
  struct Case {
    const char* country;
    const char* type;
    const char* text;
  };
  for (const Case& c : {Case{"01", "J", "JNL"}, Case{"01", "P", "PC"}, Case{"01", "D", "BD"},
                        Case{"01", "C", "CHK"}, Case{"061", "C", "CQ"}, Case{"064", "C", "CQ"},
                        Case{"01", "R", "PRL"}, Case{"01", "I", "INV"}, Case{"01", "X", " "}}) {
    s().COUNTRY = c.country;
    EXPECT_EQ(TransactionTypeText(s(), c.type), c.text) << c.country << " " << c.type;
  }
  s().COUNTRY = "061";
  ASSERT_TRUE(fx_.Run(TRANSREP, kAll));
  EXPECT_NE(fx_.Sent().find(" CQ     100231"), std::string::npos);
}

TEST_F(TransactionsReportTest, NoAtTheConfirmationPrintsNothingAndLeavesTheLedgerAsItWas) {
  const auto before = fx_.Snapshot();
  ASSERT_TRUE(fx_.Run(TRANSREP, "{Enter}{Enter}{Enter}{Enter}N{Enter}"));
  EXPECT_FALSE(fx_.PrintedSomething());
  EXPECT_FALSE(s().work_dir.Exists("TEMP2.DBF"));
  EXPECT_FALSE(s().work_dir.Exists("TEMP.IDX"));
  ASSERT_TRUE(fx_.Run(TRANSREP, kAll));
  EXPECT_TRUE(fx_.ChangedSince(before).empty());
}

}  // namespace
}  // namespace kav
