// The account scan (H): the amounts of the default dates, of a closed
// period and of a start in the open period; the pattern and the heading
// range; the date checks; the open period's balances whatever the session
// date; an empty selection.
#include "reports/account_scan.h"

#include <gtest/gtest.h>

#include "level_chart.h"

namespace kav {
namespace {

// Period 3 (March 2026) is open; January and February are closed.
LedgerOptions MarchOpen() {
  LedgerOptions o;
  o.today = Date::FromYmd(2026, 3, 15);
  o.open_period = 3;
  return o;
}

class AccountScanTest : public ::testing::Test {
 protected:
  AccountScanTest() : fx_(MarchOpen()) {
    fx_.PeriodBalance("10001001", 1, "400.00");
    fx_.PeriodBalance("10001001", 2, "650.00");
    fx_.PeriodBalance("10001002", 2, "200.00");
    fx_.PeriodBalance("10002001", 1, "125.50");
    fx_.PeriodBalance("20000001", 2, "-450.00");
    fx_.PeriodBalance("40001001", 2, "-100.00");
  }
  Session& s() { return fx_.s(); }

  // Runs the scan on the form's keys (pattern, start, finish, from, to),
  // confirmed and continuous.
  bool Scan(std::string_view form_keys) {
    return fx_.Run(ACCSCAN, std::string(form_keys) + "Y{Enter}C{Enter}");
  }

  // Account code and amount of each account line printed.
  std::vector<std::string> Amounts() {
    std::vector<std::string> lines;
    for (const std::string& row : fx_.Printed()) {
      if (row.size() < 52 || row[0] == '-' || row[4] != '-' || row[7] != '-' || row[10] != ' ') continue;
      std::string amount = row.substr(39, 13);
      amount.erase(0, amount.find_first_not_of(' '));
      lines.push_back(row.substr(0, 10) + " " + amount);
    }
    return lines;
  }

  LevelChartFixture fx_;
};

constexpr std::string_view kDefaults = "{Enter}{Enter}{Enter}{Enter}{Enter}";

TEST_F(AccountScanTest, TheDefaultDatesGiveEachAccountsMovementInTheOpenPeriod) {
  fx_.MarkControls();
  ASSERT_TRUE(Scan(kDefaults));
  fx_.ExpectGolden("account_scan_movement");
  EXPECT_NE(fx_.Sent().find("Match \x1b[B" + s().accfmt.WILDACC +
                            "\x1b[K : Period \x1b[B28/02/26\x1b[K to "
                            "\x1b[B31/03/26\x1b[K  : Accts \x1b[B0000-00-00\x1b[K to "
                            "\x1b[BZZZZ-99-99\x1b[K"),
            std::string::npos);
  EXPECT_EQ(fx_.At(14, 30, 8), "28/02/26");
  EXPECT_EQ(fx_.At(14, 53, 8), "31/03/26");
}

// With no period closed the defaults run from FIRSTDATE, which lies in the
// open period: the movement is the whole balance.
TEST(AccountScanFirstPeriodTest, BeforeAnyPeriodIsClosedTheDefaultsGiveTheBalances) {
  LevelChartFixture fx;
  ASSERT_TRUE(fx.Run(ACCSCAN, "{Enter}{Enter}{Enter}{Enter}{Enter}Y{Enter}C{Enter}"));
  EXPECT_EQ(fx.At(14, 30, 8), "31/01/26");
  EXPECT_EQ(fx.At(14, 53, 8), "31/01/26");
  std::string account, grand;
  for (const std::string& row : fx.Printed()) {
    if (row.starts_with("1000-10-01")) account = row;
    if (row.find("GRAND TOTAL") != std::string::npos) grand = row;
  }
  EXPECT_EQ(account, "1000-10-01  Operating account               1,000.00");
  EXPECT_TRUE(grand.ends_with("GRAND TOTAL $         0.00")) << grand;
}

TEST_F(AccountScanTest, DatesInOneClosedPeriodGiveItsClosingBalanceOrNought) {
  ASSERT_TRUE(Scan("{Enter}100126{Enter}200126{Enter}{Enter}{Enter}"));
  EXPECT_EQ(Amounts(), (std::vector<std::string>{
                           "1000-10-01 400.00", "1000-10-02 0.00", "1000-20-01 125.50",
                           "2000-00-01 0.00", "2000-10-01 0.00", "4000-10-01 0.00"}));
  EXPECT_EQ(fx_.At(14, 30, 8), "31/01/26");
  EXPECT_EQ(fx_.At(14, 53, 8), "31/01/26");
}

TEST_F(AccountScanTest, AStartInTheOpenPeriodMovesBothDatesToItsEndAndGivesTheBalances) {
  ASSERT_TRUE(Scan("{Enter}100326{Enter}{Enter}{Enter}{Enter}"));
  EXPECT_EQ(Amounts(), (std::vector<std::string>{"1000-10-01 1,000.00", "1000-10-02 200.00",
                                                 "1000-20-01 300.00", "2000-00-01 -500.00",
                                                 "2000-10-01 -300.00", "4000-10-01 -700.00"}));
  EXPECT_EQ(fx_.At(14, 30, 8), "31/03/26");
  EXPECT_EQ(fx_.At(14, 53, 8), "31/03/26");
}

TEST_F(AccountScanTest, TwoClosedPeriodsGiveTheChangeBetweenTheirEnds) {
  ASSERT_TRUE(Scan("{Enter}050126{Enter}280226{Enter}{Enter}{Enter}"));
  EXPECT_EQ(Amounts(), (std::vector<std::string>{"1000-10-01 250.00", "1000-10-02 200.00",
                                                 "1000-20-01 -125.50", "2000-00-01 -450.00",
                                                 "2000-10-01 0.00", "4000-10-01 -100.00"}));
}

// The open period is the one SYSLPDATE ends: a session dated in the next
// period, or in a closed one, still reads the open period from the chart's
// balances, and a closed period from the period balances.
TEST_F(AccountScanTest, TheOpenPeriodsBalancesAreUsedWhateverTheSessionDate) {
  for (const Date day : {Date::FromYmd(2026, 4, 20), Date::FromYmd(2026, 2, 10)}) {
    s().CURPERIOD = WHATPER(s().cal, day);
    ASSERT_TRUE(Scan(kDefaults));
    EXPECT_EQ(Amounts(), (std::vector<std::string>{"1000-10-01 350.00", "1000-10-02 0.00",
                                                   "1000-20-01 300.00", "2000-00-01 -50.00",
                                                   "2000-10-01 -300.00", "4000-10-01 -600.00"}))
        << DTOC(day, DateStyle::kDayMonth);
  }
}

TEST_F(AccountScanTest, FixedCharactersInTheSubHeadingPositionsSelectThoseSubHeadings) {
  fx_.Account("200020  ", "Overdrafts", "L", "-20.00");
  fx_.Account("20002001", "Bank overdraft", "L", "-20.00");
  ASSERT_TRUE(Scan("????10??{Enter}100326{Enter}{Enter}{Enter}{Enter}"));
  EXPECT_EQ(Amounts(), (std::vector<std::string>{"1000-10-01 1,000.00", "1000-10-02 200.00",
                                                 "2000-10-01 -300.00", "4000-10-01 -700.00"}));
}

TEST_F(AccountScanTest, OnlyTheHeadingPartsOfTheRangeCount) {
  ASSERT_TRUE(Scan("{Enter}100326{Enter}{Enter}10000500{Enter}10000100{Enter}"));
  EXPECT_EQ(Amounts(), (std::vector<std::string>{"1000-10-01 1,000.00", "1000-10-02 200.00",
                                                 "1000-20-01 300.00"}));
  // The range typed backwards is shown, and printed, swapped.
  EXPECT_EQ(fx_.At(16, 30, 10), "1000-01-00");
  EXPECT_EQ(fx_.At(16, 52, 10), "1000-05-00");
}

TEST_F(AccountScanTest, DatesOutsideTheCalendarOrAfterTheOpenPeriodAreRefusedInTheForm) {
  struct Case {
    const char* date;
    const char* message;
  };
  for (const Case& c : {Case{"311225", "Date outside accounting periods"},
                        Case{"010127", "Date outside accounting periods"},
                        Case{"010426", "Date must not exceed current period date"}}) {
    EXPECT_FALSE(fx_.Run(ACCSCAN, std::string("{Enter}") + c.date + "{Enter}")) << c.date;
    EXPECT_EQ(fx_.Message(), c.message) << c.date;
    EXPECT_FALSE(fx_.PrintedSomething());
  }
  // The cursor stayed in the field: a good date is then taken.
  ASSERT_TRUE(fx_.Run(ACCSCAN, "{Enter}010426{Enter}280226{Enter}{Enter}{Enter}{Enter}"
                               "Y{Enter}C{Enter}"));
  EXPECT_EQ(fx_.At(14, 30, 8), "28/02/26");
}

TEST_F(AccountScanTest, PagedEachLevelStartsANewPage) {
  ASSERT_TRUE(fx_.Run(ACCSCAN, std::string(kDefaults) + "Y{Enter}P{Enter}"));
  int titles = 0;
  for (const std::string& row : fx_.Printed()) titles += row.starts_with("Confidential");
  EXPECT_EQ(titles, 3);
}

// The grand total takes the page test as every line does: after a level
// total at the foot of a page it goes to the next page, under its title,
// and no page runs past its length.
TEST_F(AccountScanTest, TheGrandTotalGoesToANewPageWithItsTitleWhenThePageIsFull) {
  s().PAGELEN = 20;  // a new page once the line counter passes 12
  ASSERT_TRUE(Scan(kDefaults));
  fx_.ExpectGolden("account_scan_grand_total_page");
  const std::vector<std::vector<std::string>> pages = PaperPages(fx_.Printed());
  ASSERT_FALSE(pages.empty());
  for (size_t i = 0; i < pages.size(); ++i) {
    EXPECT_LE(pages[i].size(), 20u) << "page " << i + 1;
  }
  EXPECT_TRUE(pages.back().front().starts_with("Confidential")) << pages.back().front();
  EXPECT_NE(pages.back().back().find("-------------"), std::string::npos);
  EXPECT_NE(pages.back()[pages.back().size() - 2].find("GRAND TOTAL"), std::string::npos);
}

TEST_F(AccountScanTest, NoAccountSelectedPrintsNothingAndNoEscChangesNothing) {
  const auto before = fx_.Snapshot();
  ASSERT_TRUE(Scan("9999????{Enter}{Enter}{Enter}{Enter}{Enter}"));
  EXPECT_FALSE(fx_.PrintedSomething());
  ASSERT_TRUE(fx_.Run(ACCSCAN, std::string(kDefaults) + "N{Enter}"));
  EXPECT_FALSE(fx_.PrintedSomething());
  ASSERT_TRUE(fx_.Run(ACCSCAN, "{Esc}"));
  EXPECT_FALSE(fx_.PrintedSomething());
  EXPECT_FALSE(s().work_dir.Exists("TEMP.DBF"));
  EXPECT_FALSE(s().work_dir.Exists("TEMP1.IDX"));
  EXPECT_TRUE(fx_.ChangedSince(before).empty());
}

}  // namespace
}  // namespace kav
