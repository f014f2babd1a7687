// What the benchmarks on the demo ledger of `kav-setup --lines N` share: the
// ledger, made once in the run's scratch folder, and a session on it as the
// program starts one (the calendar from the system record, the manager's
// rights).
#pragma once

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "bench_support.h"
#include "ledger_session.h"
#include "demo/demo_ledger.h"
#include "ledger/delivered.h"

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

inline std::unique_ptr<Session> StartSession(Date today) { return SessionOn(DemoLedgerDir(), today); }

}  // namespace kav::bench
