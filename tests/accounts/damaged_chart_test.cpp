// The chart screens on a damaged table: they open and read on, naming the
// table once as they open; Add, Change and Delete are refused with the same
// line, and no file changes.
#include <gtest/gtest.h>

#include <string>

#include "accounts/accounts.h"
#include "accounts/heading_codes.h"
#include "accounts/reporting_levels.h"
#include "chart_fixture.h"
#include "support/damaged_files.h"

namespace kav {
namespace {

class DamagedChartTest : public ChartTest {
 protected:
  // Headings 1000 and 2000 in both charts and five accounts under 1000 in
  // the ledger chart, of which a count of 5 hides the last three.
  void ChartHidingThreeAccounts() {
    PutHeading("100000  ", "Sales", "A");
    PutHeading("100010  ", "Local sales", "A");
    PutHeading("200000  ", "Costs", "C");
    for (int i = 1; i <= 5; ++i) {
      Put(Ledger(), "1000100" + std::to_string(i), "Account " + std::to_string(i), "A", "R",
          "1000100" + std::to_string(i));
    }
    SetHeaderCount(fx_.dir(), Ledger(), 5);
  }
};

TEST_F(DamagedChartTest, TheAccountScreenReadsAHidingChartButChangesNothing) {
  ChartHidingThreeAccounts();
  const auto before = FileBytes(fx_.dir());
  const std::string notice = "ACC001.DBF is damaged: 3 records beyond the count - use Repair";

  EXPECT_FALSE(Run(ACCMOD, ""));
  EXPECT_EQ(fx_.Message(), notice);  // as it opens
  for (const char* option : {"A", "C", "D"}) {
    EXPECT_FALSE(Run(ACCMOD, option));
    EXPECT_EQ(fx_.Message(), notice) << option;
    EXPECT_EQ(fx_.At(7, 13, 4), "") << option;  // no form was offered
  }
  // Reading goes on, without the notice again.
  EXPECT_FALSE(Run(ACCMOD, "N"));
  EXPECT_EQ(fx_.At(9, 18, 25), "Account 1");
  EXPECT_EQ(fx_.Message(), "");
  EXPECT_FALSE(Run(ACCMOD, "NNP"));
  EXPECT_EQ(fx_.At(9, 18, 25), "Account 1");
  EXPECT_FALSE(Run(ACCMOD, "E1000{Enter}10{Enter}02{Enter}"));
  EXPECT_EQ(fx_.At(9, 18, 25), "Account 2");
  EXPECT_TRUE(Run(ACCMOD, "AQ"));

  EXPECT_EQ(ChangedFiles(fx_.dir(), before), std::vector<std::string>{});
}

TEST_F(DamagedChartTest, AnAccountIsNotDeletedWhileALineOfItMayHideBeyondACount) {
  PutHeading("100000  ", "Sales", "A");
  PutHeading("100010  ", "Local sales", "A");
  Put(Ledger(), "10001001", "Shop sales", "A", "R", "10001001");
  for (const std::string& table : {s().files.ATNFILE, s().files.TRNFILE}) {
    SCOPED_TRACE(table);
    PutLine(table, "10001009", 100);
    PutLine(table, "10001001", -100);
    SetHeaderCount(fx_.dir(), table, 1);  // the line on the account is hidden
    const auto before = FileBytes(fx_.dir());
    EXPECT_FALSE(Run(ACCMOD, "D1000{Enter}10{Enter}01{Enter}"));
    EXPECT_EQ(fx_.Message(), table + ".DBF is damaged: 1 records beyond the count - use Repair");
    EXPECT_EQ(Find(Ledger(), "10001001").description, "Shop sales");
    EXPECT_EQ(ChangedFiles(fx_.dir(), before), std::vector<std::string>{});
    SetHeaderCount(fx_.dir(), table, 2);
    Table(Table::Open(s().dir, table)).Zap();
  }
}

TEST_F(DamagedChartTest, EveryChartScreenRefusesItsChangesOnADamagedTable) {
  PutHeading("100000  ", "Sales", "A");
  PutHeading("200000  ", "Costs", "C");
  {
    Table levels = Table::Open(s().dir, s().files.RPLFILE);
    for (const char* id : {"A", "C", "Z"}) {
      levels.AppendBlank();
      levels.SetStr("RPLID", id);
      levels.SetStr("RPLDESCRIP", std::string("Level ") + id);
    }
  }
  struct Case {
    void (*screen)(Session&);
    std::string table;
    const char* notice;
  };
  const Case cases[] = {
      {HEADCODE, Budget(), "BUD001.DBF is damaged: 1 records beyond the count - use Repair"},
      {HEADCODE, Ledger(), "ACC001.DBF is damaged: 1 records beyond the count - use Repair"},
      {REPLEVEL, s().files.RPLFILE,
       "RPL001.DBF is damaged: 1 records beyond the count - use Repair"},
      {REPLEVEL, Budget(), "BUD001.DBF is damaged: 1 records beyond the count - use Repair"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.notice);
    const uint32_t count = HeaderCount(fx_.dir(), c.table);
    SetHeaderCount(fx_.dir(), c.table, count - 1);
    const auto before = FileBytes(fx_.dir());
    EXPECT_FALSE(Run(c.screen, ""));
    EXPECT_EQ(fx_.Message(), c.notice);
    for (const char* option : {"A", "C", "D"}) {
      EXPECT_FALSE(Run(c.screen, option));
      EXPECT_EQ(fx_.Message(), c.notice) << option;
    }
    EXPECT_TRUE(Run(c.screen, "NQ"));  // browsing still works
    EXPECT_EQ(ChangedFiles(fx_.dir(), before), std::vector<std::string>{});
    SetHeaderCount(fx_.dir(), c.table, count);
  }
}

}  // namespace
}  // namespace kav
