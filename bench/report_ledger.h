// The ledger the report benchmarks run on: the demo ledger grown to
// 1,000,000 lines of history over a chart of 5,000 records (kav-setup
// --lines 1000000 --accounts 5000), made once per run in the scratch folder,
// and a session on it as start-up leaves one.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <memory>

#include "bench_support.h"
#include "demo/demo_ledger.h"
#include "ledger/delivered.h"
#include "ledger/periods.h"
#include "ledger/system_record.h"
#include "platform/values/clock.h"
#include "platform/storage/dbf_table.h"
#include "platform/terminal/headless_console.h"
#include "shell/console_io.h"
#include "shell/report_frame.h"
#include "shell/session.h"

namespace kav::bench {

namespace fs = std::filesystem;

inline constexpr int64_t kHistoryLines = 1'000'000;
inline constexpr int64_t kChartRecords = 5'000;
inline const Date kToday = Date::FromYmd(2026, 12, 22);

inline const fs::path& Dir() {
  static const fs::path dir = ScratchDir() / "ledger";
  return dir;
}

inline void MakeLedger() {
  static bool made = false;
  if (made) return;
  made = true;
  DemoOptions o;
  o.lines = kHistoryLines;
  o.accounts = kChartRecords;
  o.manager_password = "BENCH123";
  o.today = kToday;
  if (!LayDownDataDirectory(Dir()).ok || !MakeDemoLedger(DataDir(Dir()), o).ok) std::abort();
}

// A session on the ledger with its calendar, as start-up leaves it.
inline std::unique_ptr<Session> NewSession() {
  MakeLedger();
  auto s = std::make_unique<Session>(Dir(), std::make_unique<HeadlessConsole>(true),
                                     std::make_unique<FixedClock>(kToday, "10:30:00"));
  Table system = Table::Open(s->dir, s->SYSFILE);
  LocateSystemRecord(system, s->PROJID);
  const SystemRecord rec = SystemRecord::Read(system);
  s->cal = Calendar(rec.SYSFIRSTPD, rec.SYSPERSIZE, rec.SYSPERTYPE, rec.SYSMAXPER);
  s->CURPERIOD = WHATPER(s->cal, kToday);
  s->TITLE = rec.SYSTITLE;
  return s;
}

// Runs one printed report as the report frame does: output on the printer,
// the job ended and its work files erased.
template <typename F>
void Printed(Session& s, F print) {
  RunReport(s, {"temp.dbf", "temp.ntx"}, [&] {
    SetDevicePrinter(s, true);
    print();
  });
}

}  // namespace kav::bench
