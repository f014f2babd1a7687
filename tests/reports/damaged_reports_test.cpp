// The printed reports on a damaged chart or history: each prints what it can
// read and then names the damaged table on the message line, once, in place
// of the job's name; on sound tables the job's name stays. No file changes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "level_chart.h"
#include "reports/batch_report.h"
#include "reports/chart_report.h"
#include "reports/transactions_report.h"
#include "reports/trial_balance.h"
#include "support/damaged_files.h"

namespace kav {
namespace {

class DamagedReportsTest : public ::testing::Test {
 protected:
  // One posted batch of two lines in the history, the second on "Wages".
  DamagedReportsTest() {
    const std::string trn = s().files.TRNFILE;
    const Date d12 = Date::FromYmd(2026, 1, 12);
    fx_.Batch(1, "J", d12, true, true);
    fx_.Line(trn, 1, "J", d12, "J1", "40001001", M("-100.00"), "Crew lunch");
    fx_.Line(trn, 1, "J", d12, "J1", "10001002", M("100.00"), "Wages");
  }
  Session& s() { return fx_.s(); }

  bool PrintedText(std::string_view text) {
    for (const std::string& row : fx_.Printed()) {
      if (row.find(text) != std::string::npos) return true;
    }
    return false;
  }

  LevelChartFixture fx_;
};

constexpr std::string_view kChartNotice =
    "ACC001.DBF is damaged: 1 records beyond the count - use Repair";
constexpr std::string_view kHistoryNotice =
    "TRN001.DBF is damaged: 1 records beyond the count - use Repair";

TEST_F(DamagedReportsTest, AReportOnADamagedTablePrintsWhatItReadsAndNamesTheTable) {
  struct Case {
    const char* name;
    void (*report)(Session&);
    std::string_view keys;
    std::string table;
    std::string_view notice;
    // Printed from the sound records; what the hidden last record gives is not.
    std::string_view read, hidden;
  };
  const Case cases[] = {
      {"chart", CHARTACC, "{Enter}{Enter}Y{Enter}", s().files.ACCFILE, kChartNotice,
       "Operating account", "Film sales"},
      {"trial balance", TRIALBAL, "{Enter}{Enter}Y{Enter}", s().files.ACCFILE, kChartNotice,
       "Operating account", "Film sales"},
      {"transactions on the chart", TRANSREP, "{Enter}{Enter}{Enter}{Enter}Y{Enter}",
       s().files.ACCFILE, kChartNotice, "Wages", "FILM SALES"},
      {"transactions on the history", TRANSREP, "{Enter}{Enter}{Enter}{Enter}Y{Enter}",
       s().files.TRNFILE, kHistoryNotice, "Crew lunch", "Wages"},
      {"batches on the history", BATREP, "{Enter}{Enter}{Enter}{Enter}Y{Enter}C{Enter}",
       s().files.TRNFILE, kHistoryNotice, "Crew lunch", "Wages"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(fx_.Run(c.report, c.keys));
    EXPECT_TRUE(fx_.Message().starts_with("Printed to ")) << fx_.Message();
    EXPECT_TRUE(PrintedText(c.hidden));

    const uint32_t count = HeaderCount(fx_.dir(), c.table);
    SetHeaderCount(fx_.dir(), c.table, count - 1);
    const auto before = FileBytes(fx_.dir());
    ASSERT_TRUE(fx_.Run(c.report, c.keys));
    EXPECT_EQ(fx_.Message(), c.notice);
    EXPECT_TRUE(PrintedText(c.read));
    EXPECT_FALSE(PrintedText(c.hidden));
    EXPECT_EQ(ChangedFiles(fx_.dir(), before), std::vector<std::string>{});
    SetHeaderCount(fx_.dir(), c.table, count);
  }
}

TEST_F(DamagedReportsTest, AReportLeftBeforeItReadsSaysNothingOfTheDamage) {
  SetHeaderCount(fx_.dir(), s().files.ACCFILE, HeaderCount(fx_.dir(), s().files.ACCFILE) - 1);
  ASSERT_TRUE(fx_.Run(CHARTACC, "{Enter}{Enter}N{Enter}"));
  EXPECT_FALSE(fx_.PrintedSomething());
  EXPECT_EQ(fx_.Message(), "");
}

}  // namespace
}  // namespace kav
