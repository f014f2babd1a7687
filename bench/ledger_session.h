// A session on a ledger as start-up leaves it after a log-in with write
// access, for the benchmarks that run screens and reports on a ledger.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "ledger/periods.h"
#include "ledger/system_record.h"
#include "platform/values/clock.h"
#include "platform/storage/dbf_table.h"
#include "platform/terminal/headless_console.h"
#include "shell/session.h"

namespace kav::bench {

// A session on the ledger in `dir` dated `today` at 10:30, with the
// calendar, open period and title of its system record. Aborts when the
// ledger has no system record.
inline std::unique_ptr<Session> SessionOn(const std::filesystem::path& dir, Date today) {
  auto s = std::make_unique<Session>(dir, std::make_unique<HeadlessConsole>(true),
                                     std::make_unique<FixedClock>(today, "10:30:00"));
  Table system = Table::Open(s->dir, s->files.SYSFILE);
  if (!LocateSystemRecord(system, s->PROJID)) std::abort();
  const SystemRecord rec = SystemRecord::Read(system);
  s->cal = Calendar(rec.SYSFIRSTPD, rec.SYSPERSIZE, rec.SYSPERTYPE, rec.SYSMAXPER);
  s->CURPERIOD = WHATPER(s->cal, today);
  s->TITLE = rec.SYSTITLE;
  s->TASKDATE = DTOC(today, s->date_style);
  s->ACCESS = std::string(34, 'W');
  s->ACTION = "W";
  return s;
}

}  // namespace kav::bench
