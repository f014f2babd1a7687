// What the benchmarks on the demo ledger of `kav-setup --lines N` share: the
// ledger, made once in the run's scratch folder, and a session on it as the
// program starts one (the calendar from the system record, the manager's
// rights).
#pragma once

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "bench_support.h"
#include "demo/demo_ledger.h"
#include "ledger/delivered.h"
#include "ledger/periods.h"
#include "ledger/system_record.h"
#include "platform/clock.h"
#include "platform/dbf_table.h"
#include "platform/headless_console.h"
#include "shell/session.h"

namespace kav::bench {

[[noreturn]] inline void Fail(const std::string& why) {
  std::fprintf(stderr, "benchmark: %s\n", why.c_str());
  std::exit(1);
}

inline const std::filesystem::path& DemoLedgerDir() {
  static const std::filesystem::path dir = ScratchDir() / "ledger";
  return dir;
}

// Lays the directory down and makes the demo ledger of `lines` lines in it,
// the first time only; true that first time.
inline bool MakeDemoLedgerOnce(int64_t lines, Date today) {
  static bool made = false;
  if (made) return false;
  made = true;
  const LayDownResult laid = LayDownDataDirectory(DemoLedgerDir());
  if (!laid.ok) Fail(laid.message);
  DemoOptions o;
  o.lines = lines;
  o.manager_password = "BENCH234";
  o.today = today;
  const DemoResult demo = MakeDemoLedger(DataDir(DemoLedgerDir()), o);
  if (!demo.ok) Fail(demo.message);
  return true;
}

inline std::unique_ptr<Session> StartSession(Date today) {
  auto s = std::make_unique<Session>(DemoLedgerDir(), std::make_unique<HeadlessConsole>(true),
                                     std::make_unique<FixedClock>(today, "10:30:00"));
  Table system = Table::Open(s->dir, s->files.SYSFILE);
  if (!LocateSystemRecord(system, s->PROJID)) Fail("no system record");
  const SystemRecord r = SystemRecord::Read(system);
  s->cal = Calendar(r.SYSFIRSTPD, r.SYSPERSIZE, r.SYSPERTYPE, r.SYSMAXPER);
  s->ACCESS = std::string(34, 'W');
  s->ACTION = "W";
  return s;
}

}  // namespace kav::bench
