// The chart of accounts, the batch report and the batch status report: their
// pages compared with golden copies, and their empty selections.
#include <gtest/gtest.h>

#include "reports/batch_report.h"
#include "reports/batch_status.h"
#include "reports/chart_report.h"
#include "report_fixture.h"

namespace kav {
namespace {

// Codes padded with blanks are captions, full eight-digit codes are accounts. A blank sorts before
// a digit, so "100020  " stands ahead of its first account 10002001. 20000001 lies directly under
// heading 2000, before any sub-heading.
class ChartReportTest : public ::testing::Test {
 protected:
  ChartReportTest() {
    fx_.Chart("100000  ", "Current assets");
    fx_.Chart("100010  ", "Bank and cash");
    fx_.Chart("10001001", "Operating account", "A");
    fx_.Chart("10001002", "Petty cash float", "A");
    fx_.Chart("100020  ", "Receivables");
    fx_.Chart("10002001", "Trade debtors", "A");
    fx_.Chart("200000  ", "Liabilities");
    fx_.Chart("20000001", "Trade creditors", "L");
    fx_.Chart("200010  ", "Loans");
    fx_.Chart("20001001", "Equipment loan", "L");
  }
  Session& s() { return fx_.s(); }
  ReportFixture fx_;
};

TEST_F(ChartReportTest, BlankLinesStandBeforeHeadingsAndLaterSubHeadingsOnly) {
  fx_.MarkControls();
  s().PAGELEN = 18;  // a new page once the line counter passes 16
  ASSERT_TRUE(fx_.Run(CHARTACC, "{Enter}{Enter}Y{Enter}"));
  fx_.ExpectGolden("chart_of_accounts");
  // Checked in the sent bytes to show that the colour marker comes after the padded code, directly
  // before the caption in capitals.
  EXPECT_NE(fx_.Sent().find("  1000        \x1b[GCURRENT ASSETS"), std::string::npos);
  EXPECT_EQ(fx_.At(16, 30, 10), "0000-00-00");
}

// Heading 1000 and sub-heading 1000-20 sort below the start 10002001 but are printed as captions
// of the first account. Heading "200000  " sorts below the end 20000001 and is in the range;
// sub-heading 200010 is past it and stays out.
TEST_F(ChartReportTest, ARangeInsideAHeadingKeepsItsCaptionsAndAnEmptyOnePrintsNothing) {
  ASSERT_TRUE(fx_.Run(CHARTACC, "10002001{Enter}20000001{Enter}Y{Enter}"));
  const std::vector<std::string> rows = fx_.Printed();
  ASSERT_GE(rows.size(), 9u);
  // The first nine rows are the page title and column heads. The size check above keeps begin() +
  // 9 from passing the end.
  EXPECT_EQ(std::vector<std::string>(rows.begin() + 9, rows.end()),
            (std::vector<std::string>{"", "  1000        CURRENT ASSETS", "  1000-20     RECEIVABLES",
                                      "  1000-20-01  Trade debtors", "", "  2000        LIABILITIES",
                                      "  2000-00-01  Trade creditors[form feed]"}));

  // Every code of this chart lies below 70000000. Run notes the last job before it starts, so the
  // pages of the first run do not count as printed here.
  ASSERT_TRUE(fx_.Run(CHARTACC, "70000000{Enter}80000000{Enter}Y{Enter}"));
  EXPECT_FALSE(fx_.PrintedSomething());  // no page, not even a form feed
}

class BatchReportTest : public ::testing::Test {
 protected:
  // One batch for each state: 3 is closed and posted, 5 closed but not posted with its lines
  // already in the history, 8 open, and 9 has a line but no batch record.
  BatchReportTest() {
    const Date jan = Date::FromYmd(2026, 1, 12);
    const Date feb = Date::FromYmd(2026, 2, 3);
    const std::string trn = s().files.TRNFILE;
    const std::string atn = s().files.ATNFILE;
    fx_.Batch(3, "J", jan, true, true);
    fx_.Line(trn, 3, "J", jan, "J1", "50001001", M("120.50"), "Crew lunch", "Day one");
    fx_.Line(trn, 3, "J", jan, "J1", "10001001", M("-120.50"), "Crew lunch", "Day one");
    fx_.Line(trn, 3, "J", jan, "J2", "50001002", M("75.00"), "Taxi", "To location");
    fx_.Line(trn, 3, "J", jan, "J2", "10001001", M("-75.00"), "Taxi", "To location");
    fx_.Batch(5, "C", feb, true, false);
    fx_.Line(trn, 5, "C", feb, "100231", "10001001", M("-1500.00"), "Lensworks Rentals",
             "Cheque 100231 paid out to the supplier");
    fx_.Line(trn, 5, "C", feb, "100231", "20001001", M("1500.00"), "Lensworks Rentals",
             "Invoice 4471");
    // Still open for entry: its lines are in the open-batch table.
    fx_.Batch(8, "D", feb, false, false);
    fx_.Line(atn, 8, "D", feb, "DEP01", "10001001", M("900.00"), "Takings");
    fx_.Line(atn, 8, "D", feb, "DEP01", "40001001", M("-900.00"), "Takings");
    // A payroll batch the register does not know.
    fx_.Line(trn, 9, "R", feb, "PAY01", "50001001", M("10.00"), "Wages");
  }
  Session& s() { return fx_.s(); }
  ReportFixture fx_;
};

TEST_F(BatchReportTest, ContinuousBatchesFollowEachOtherUnderTheirHeaders) {
  s().CHK_ID = "Cheque";
  s().PAGELEN = 24;  // a new page once the line counter passes 19
  ASSERT_TRUE(fx_.Run(BATREP, "{Enter}{Enter}{Enter}{Enter}Y{Enter}C{Enter}"));
  fx_.ExpectGolden("batch_report_continuous");
}

TEST_F(BatchReportTest, PagedEveryBatchStartsAPageWithItsHeaderAtRowFour) {
  fx_.MarkControls();
  // The first two Enters keep the offered dates, then 9 and 3 are typed as the batch range, upper
  // end first.
  ASSERT_TRUE(fx_.Run(BATREP, "{Enter}{Enter}9{Enter}3{Enter}Y{Enter}P{Enter}"));
  fx_.ExpectGolden("batch_report_paged");
  // The range as entered backwards is printed swapped.
  EXPECT_NE(fx_.Sent().find("\x1b[GBATCH     3 TO     9   PERIOD FROM  01/01/26 TO 31/12/26\x1b[K"),
            std::string::npos);
}

TEST_F(BatchReportTest, ARangeWithoutLinesPrintsNothing) {
  // The highest batch number in the fixture is 9, so 100 to 200 selects no line. The work table
  // and its index must be gone on this path too.
  ASSERT_TRUE(fx_.Run(BATREP, "{Enter}{Enter}100{Enter}200{Enter}Y{Enter}C{Enter}"));
  EXPECT_FALSE(fx_.PrintedSomething());
  EXPECT_FALSE(s().dir.Exists("TEMP.DBF"));
  EXPECT_FALSE(s().dir.Exists("TEMP.IDX"));
}

TEST_F(BatchReportTest, TheKindOfABatchIsTenCharacters) {
  s().CHK_ID = "Check";
  struct Case {
    const char* type;
    const char* text;
  };
  // Kind C is built from CHK_ID: "Check" gives "Checks" and four blanks. A type without a name,
  // such as X, still fills the ten characters with blanks.
  for (const Case& c : {Case{"D", "Deposit   "}, Case{"C", "Checks    "}, Case{"P", "Petty Cash"},
                        Case{"J", "Journal   "}, Case{"R", "Payroll   "}, Case{"X", "          "}}) {
    EXPECT_EQ(BatchKindText(s(), c.type), c.text) << c.type;
  }
}

// Adds no batches of its own, because one test needs its own set and the other needs none.
class BatchStatusTest : public ::testing::Test {
 protected:
  Session& s() { return fx_.s(); }
  ReportFixture fx_;
};

TEST_F(BatchStatusTest, GroupsByKindEightToALineWithEmptyGroupsSaidSo) {
  s().CHK_ID = "Cheque";
  // Numbers 10 to 17 fill the first line and 18 goes to the second. Even numbers are posted and
  // odd ones only closed, so one group shows both states.
  const Date jan = Date::FromYmd(2026, 1, 12);
  // Nine journals: the ninth starts a new line.
  for (int id = 10; id <= 18; ++id) fx_.Batch(id, "J", jan, true, id % 2 == 0);
  fx_.Batch(4, "D", jan, true, true);
  fx_.Batch(7, "D", jan, false, false);  // open: its number only
  fx_.Batch(30, "P", jan, true, false);
  fx_.Batch(31, "R", jan, true, true);  // payroll has no group
  fx_.Batch(40, "D", Date::FromYmd(2027, 2, 1), true, true);  // after the dates
  ASSERT_TRUE(fx_.Run(BATSTAT, "{Enter}{Enter}{Enter}{Enter}Y{Enter}"));
  fx_.ExpectGolden("batch_status");
  EXPECT_FALSE(s().dir.Exists("TEMP.IDX"));
}

TEST_F(BatchStatusTest, AnEmptyRangePrintsEveryGroupWithItsNotice) {
  ASSERT_TRUE(fx_.Run(BATSTAT, "{Enter}{Enter}{Enter}{Enter}Y{Enter}"));
  const std::vector<std::string> rows = fx_.Printed();
  int notices = 0;
  // Each match adds one. The prefix test also counts the last notice, whose row ends in the form
  // feed mark.
  for (const std::string& row : rows) notices += row.starts_with(" No Batches found here!");
  EXPECT_EQ(notices, 5);
  // The job ends on the last group's notice with no total after it; PaperRows drops the empty row
  // that follows the form feed.
  EXPECT_EQ(rows.back(), " No Batches found here![form feed]");
}

}  // namespace
}  // namespace kav
