// The rebuild of balances on the demo ledger, whose balances and period
// balances come from posting and end of period themselves (or, for a long
// history, from the bulk path that gives what they give): it finds every
// figure right and writes no byte.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "demo/demo_ledger.h"
#include "ledger/balance_rebuild.h"
#include "ledger/delivered.h"
#include "ledger/system_record.h"
#include "platform/storage/dbf_table.h"
#include "shell/session_fixture.h"

namespace kav {
namespace {

const Date kToday = Date::FromYmd(2026, 12, 22);

std::string Bytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST(DemoRebuild, TheBalancesOfTheDemoLedgerAreWhatTheRebuildGives) {
  struct Case {
    DemoOptions::History way;
    int64_t lines;
  } cases[] = {{DemoOptions::History::kThroughPosting, kDemoLines},
               {DemoOptions::History::kBulk, 20'000}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lines);
    SessionFixture fx(kToday);
    ASSERT_TRUE(LayDownDataDirectory(fx.dir()).ok);
    DemoOptions o;
    o.lines = c.lines;
    o.manager_password = "DEMO1234";
    o.today = kToday;
    o.history = c.way;
    ASSERT_TRUE(MakeDemoLedger(DataDir(fx.dir()), o).ok);
    Session& s = fx.s();
    SystemRecord sys;
    {
      Table system = Table::Open(s.dir, s.files.SYSFILE);
      ASSERT_TRUE(LocateSystemRecord(system, s.PROJID));
      sys = SystemRecord::Read(system);
    }
    const Calendar cal(sys.SYSFIRSTPD, sys.SYSPERSIZE, sys.SYSPERTYPE, sys.SYSMAXPER);
    const std::filesystem::path chart = s.dir.Resolve(s.files.ACCFILE, ".DBF");
    const std::filesystem::path rows = s.dir.Resolve(s.files.ABLFILE, ".DBF");
    const std::string chart_before = Bytes(chart);
    const std::string rows_before = Bytes(rows);

    const RebuiltBalances done = RebuildBalances(s.dir, s.files, cal, s.PROJID, s.date_style);
    EXPECT_EQ(done.closed_periods, kDemoClosedPeriods);
    EXPECT_FALSE(done.chart_changed);
    EXPECT_FALSE(done.periods_changed);
    EXPECT_EQ(done.notes_given, 0) << (done.notes.empty() ? "" : done.notes.front());
    FlushAllTables();
    EXPECT_EQ(Bytes(chart), chart_before);
    EXPECT_EQ(Bytes(rows), rows_before);
  }
}

}  // namespace
}  // namespace kav
