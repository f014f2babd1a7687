// The balance reports by reporting level (D, E, F): their pages compared with
// golden copies, paged levels, totals carried over a page, the captions of a
// range that starts inside a heading and the empty selections.
#include "reports/level_reports.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "level_chart.h"

namespace kav {
namespace {

constexpr std::string_view kAllContinuous = "{Enter}{Enter}Y{Enter}C{Enter}";
constexpr std::string_view kAllPaged = "{Enter}{Enter}Y{Enter}P{Enter}";

class LevelReportsTest : public ::testing::Test {
 protected:
  Session& s() { return fx_.s(); }

  // The page each row starting with `text` is printed on (1 for the first).
  std::vector<int> PagesOf(std::string_view text) {
    std::vector<int> pages;
    int page = 1;
    for (const std::string& row : fx_.Printed()) {
      if (row.starts_with(text)) pages.push_back(page);
      if (row.ends_with("[form feed]")) ++page;
    }
    return pages;
  }

  LevelChartFixture fx_;
};

TEST_F(LevelReportsTest, SummaryCarriesALevelTotalOverThePageBreak) {
  fx_.MarkControls();
  fx_.Account("110000  ", "Fixed assets", "A", "2000.00");
  fx_.Account("120000  ", "Work in progress", "A", "350.25");
  fx_.Account("130000  ", "Deposits paid", "A", "-50.25");
  fx_.Account("140000  ", "Loans to staff", "A", "-2300.00");
  s().PAGELEN = 16;  // a new page once the line counter passes 12
  ASSERT_TRUE(fx_.Run(ATSUMLEV, kAllContinuous));
  fx_.ExpectGolden("summary_levels_continuous");
  EXPECT_NE(fx_.Sent().find("Accounts \x1b[B0000\x1b[K to \x1b[BZZZZ\x1b[K"), std::string::npos);
}

TEST_F(LevelReportsTest, PagedEachLevelStartsANewPage) {
  ASSERT_TRUE(fx_.Run(ATSUMLEV, kAllPaged));
  EXPECT_EQ(PagesOf("  1000 "), std::vector<int>{1});
  EXPECT_EQ(PagesOf("  2000 "), std::vector<int>{2});
  EXPECT_EQ(PagesOf("  4000 "), std::vector<int>{3});
  EXPECT_EQ(PagesOf("Confidential"), (std::vector<int>{1, 2, 3}));

  ASSERT_TRUE(fx_.Run(ATACCLEV, kAllPaged));
  EXPECT_EQ(PagesOf("1000        CURRENT ASSETS"), std::vector<int>{1});
  EXPECT_EQ(PagesOf("2000        LIABILITIES"), std::vector<int>{2});
  EXPECT_EQ(PagesOf("4000        REVENUE"), std::vector<int>{3});
}

TEST_F(LevelReportsTest, PagedALevelTotalEndingNearThePageEndLeavesTheNormalBreak) {
  // Level A's total ends on row 12 and the counter stands at 14, not below
  // PAGELEN - 5: level L follows on the same page, which breaks after it.
  s().PAGELEN = 19;
  ASSERT_TRUE(fx_.Run(ATSUMLEV, kAllPaged));
  EXPECT_EQ(PagesOf("  1000 "), std::vector<int>{1});
  EXPECT_EQ(PagesOf("  2000 "), std::vector<int>{1});
  EXPECT_EQ(PagesOf("  4000 "), std::vector<int>{2});
}

TEST_F(LevelReportsTest, HeadingsTotalTheirSubHeadingsAndTheAccountsDirectlyUnderThem) {
  fx_.MarkControls();
  ASSERT_TRUE(fx_.Run(ATHEDLEV, kAllContinuous));
  fx_.ExpectGolden("heading_levels_continuous");
}

TEST_F(LevelReportsTest, HeadingsRangeStartingInsideAHeadingStillShowsItsCaption) {
  ASSERT_TRUE(fx_.Run(ATHEDLEV, "100020{Enter}200000{Enter}Y{Enter}C{Enter}"));
  const std::vector<std::string> body = fx_.Body(4);
  ASSERT_GE(body.size(), 10u);
  EXPECT_EQ(body[0], "  Accounts 1000-20 to 2000-00");
  EXPECT_EQ(std::vector<std::string>(body.begin() + 5, body.begin() + 10),
            (std::vector<std::string>{"", "  1000     CURRENT ASSETS",
                                      "  1000-20  Receivables                       300.00",
                                      "  1000-30  Prepayments                         0.00"
                                      "         300.00",
                                      "                                                     "
                                      "-------------"}));
}

TEST_F(LevelReportsTest, HeadingsCarryAHeadingTotalOverThePageAsContinued) {
  fx_.MarkControls();
  for (int sub = 4; sub <= 9; ++sub) {
    fx_.Account("1000" + std::to_string(sub * 10) + "  ", "Group " + std::to_string(sub), "A",
                "10.00");
  }
  s().PAGELEN = 18;  // a new page once the line counter passes 14
  ASSERT_TRUE(fx_.Run(ATHEDLEV, kAllContinuous));
  fx_.ExpectGolden("heading_levels_split");
  EXPECT_NE(fx_.Sent().find("\x1b[GCURRENT ASSETS                 continued\x1b[K"),
            std::string::npos);
}

TEST_F(LevelReportsTest, AccountsShowASubHeadingWithoutAccountsAtNoughtAndEveryTotal) {
  fx_.MarkControls();
  ASSERT_TRUE(fx_.Run(ATACCLEV, kAllContinuous));
  fx_.ExpectGolden("account_levels_continuous");
}

TEST_F(LevelReportsTest, AccountsCarryASubHeadingTotalOverThePageAsContinued) {
  for (int a = 3; a <= 9; ++a) {
    fx_.Account("1000100" + std::to_string(a), "Float " + std::to_string(a), "A", "1.00");
  }
  s().PAGELEN = 18;
  ASSERT_TRUE(fx_.Run(ATACCLEV, kAllContinuous));
  fx_.ExpectGolden("account_levels_split");
}

TEST_F(LevelReportsTest, AccountsDirectlyUnderAHeadingContinueUnderTheHeadingsCaption) {
  for (int a = 2; a <= 9; ++a) {
    fx_.Account("2000000" + std::to_string(a), "Creditor " + std::to_string(a), "L", "-1.00");
  }
  s().PAGELEN = 18;
  ASSERT_TRUE(fx_.Run(ATACCLEV, "200000{Enter}20000099{Enter}Y{Enter}C{Enter}"));
  const std::vector<std::string> rows = fx_.Printed();
  const auto continued = std::find_if(rows.begin(), rows.end(), [](const std::string& row) {
    return row.find("continued") != std::string::npos;
  });
  ASSERT_NE(continued, rows.end());
  EXPECT_EQ(*continued, "2000-00     LIABILITIES                    continued");
}

// An empty selection: D prints its title page with the heads and a grand
// total of 0.00; E and F a form feed, then the grand total on a page without
// a title.
TEST_F(LevelReportsTest, AnEmptySelectionPrintsAGrandTotalOfNought) {
  ASSERT_TRUE(fx_.Run(ATSUMLEV, "7000{Enter}8000{Enter}Y{Enter}C{Enter}"));
  std::vector<std::string> rows = fx_.Printed();
  ASSERT_EQ(rows.size(), 12u);
  EXPECT_EQ(rows[8], "  -------  -------------------------  -------------");
  EXPECT_EQ(rows[10], "                         GRAND TOTAL $         0.00");
  EXPECT_EQ(rows[11], "                                      -------------[form feed]");

  struct Case {
    void (*report)(Session&);
    const char* keys;
    const char* total;
  };
  for (const Case& c :
       {Case{ATHEDLEV, "7000-00{Enter}8000-00{Enter}Y{Enter}C{Enter}",
             "                                        GRAND TOTAL $         0.00"},
        Case{ATACCLEV, "70000000{Enter}80000000{Enter}Y{Enter}C{Enter}",
             "                                                      GRAND TOTAL $         0.00"}}) {
    ASSERT_TRUE(fx_.Run(c.report, c.keys));
    rows = fx_.Printed();
    // Row 0 ends the blank page; the grand total's rule is on row 9 of the
    // next page.
    ASSERT_EQ(rows.size(), 13u);
    EXPECT_EQ(rows[0], "[form feed]");
    EXPECT_TRUE(rows[10].ends_with("-------------"));
    EXPECT_EQ(rows[11], c.total);
    EXPECT_TRUE(rows[12].ends_with("-------------[form feed]"));
  }
}

TEST_F(LevelReportsTest, NoAtTheConfirmationPrintsNothingAndLeavesNoWorkFile) {
  const auto before = fx_.Snapshot();
  for (void (*report)(Session&) : {ATSUMLEV, ATHEDLEV, ATACCLEV}) {
    ASSERT_TRUE(fx_.Run(report, "{Enter}{Enter}N{Enter}"));
    EXPECT_FALSE(fx_.PrintedSomething());
    EXPECT_FALSE(s().work_dir.Exists("TEMP.IDX"));
    ASSERT_TRUE(fx_.Run(report, kAllPaged));
    EXPECT_FALSE(s().work_dir.Exists("TEMP.IDX"));
  }
  EXPECT_TRUE(fx_.ChangedSince(before).empty());
}

}  // namespace
}  // namespace kav
