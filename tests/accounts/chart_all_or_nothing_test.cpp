// Every change the chart screens make, made whole or not at all: each write
// of the change failing in turn, through the screens' own keys, leaves both
// charts and the level table as they were or as the unfaulted change left
// them, and the screen says which.
#include <gtest/gtest.h>

#include <string>

#include "accounts/accounts.h"
#include "accounts/heading_codes.h"
#include "accounts/reporting_levels.h"
#include "chart_fixture.h"
#include "support/screen_change.h"
#include "support/write_sweep.h"

namespace kav {
namespace {

using testing::ScreenChange;

class ChartChangeTest : public ChartTest, public ::testing::WithParamInterface<ScreenChange> {
 protected:
  ChartChangeTest() {
    PutHeading("100000  ", "Sales", "A");
    PutHeading("100010  ", "Local sales", "A");
    PutHeading("100020  ", "Export", "A");
    PutHeading("200000  ", "Costs", "C");
    for (const std::string& table : {Ledger(), Budget()}) {
      Put(table, "10000001", "Direct sales", "A", "R", "10000001");
      Put(table, "10001002", "Mail order", "A", "R", "10001002");
      Put(table, "20000001", "Rent", "C", "E", "20000001");
    }
    Table levels = Table::Open(s().dir, s().files.RPLFILE);
    for (const char* level : {"A", "B", "C", "D"}) {
      levels.AppendBlank();
      levels.SetStr("RPLID", level);
      levels.SetStr("RPLDESCRIP", std::string("Level ") + level);
    }
  }
};

TEST_P(ChartChangeTest, IsAllOrNothing) {
  testing::WriteSweep sweep;
  sweep.root = fx_.dir();
  testing::ExpectAllOrNothing(sweep, [&] { return testing::RunScreenChange(fx_, GetParam()); });
}

INSTANTIATE_TEST_SUITE_P(
    EveryChartChange, ChartChangeTest,
    ::testing::Values(
        ScreenChange{"AddHeading", HEADCODE, "A300000{Enter}Plant{Enter}B{Enter}"},
        // A new level for a main heading rewrites its family in both charts.
        ScreenChange{"ChangeHeadingAndItsFamilysLevel", HEADCODE,
                     "C100000{Enter}Revenue{CtrlY}{Enter}B{Enter}"},
        ScreenChange{"DeleteHeading", HEADCODE, "D100020{Enter}"},
        ScreenChange{"AddLevel", REPLEVEL, "AE{Enter}Extras{Enter}"},
        ScreenChange{"ChangeLevel", REPLEVEL, "CB{Enter}Budget{CtrlY}{Enter}"},
        ScreenChange{"DeleteLevel", REPLEVEL, "DD{Enter}"},
        // Its own budget account goes into the budget chart as well.
        ScreenChange{"AddAccount", ACCMOD,
                     "A1000{Enter}10{Enter}01{Enter}Shop sales{Enter}r{Enter}{Enter}"},
        ScreenChange{"ChangeAccount", ACCMOD,
                     "C1000{Enter}10{Enter}02{Enter}Counter{CtrlY}{Enter}a{Enter}{Enter}"},
        ScreenChange{"DeleteAccount", ACCMOD, "D1000{Enter}00{Enter}01{Enter}"}),
    testing::ScreenChangeName);

}  // namespace
}  // namespace kav
