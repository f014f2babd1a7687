// The program started again on the ledger that `kav-setup --lines 1000000`
// makes, after a batch has been posted: opening the posting screen's tables
// (the chart, batches, system record, banks and reconciliation items, with
// their indexes) must rebuild no index and take < 0.3 s (Release). A run
// that finds an index to rebuild is reported as an error, not timed.
//
//   build/bench/restart_bench
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "bench_support.h"
#include "demo/demo_ledger.h"
#include "entry/posting.h"
#include "ledger/delivered.h"
#include "ledger/periods.h"
#include "ledger/system_record.h"
#include "platform/clock.h"
#include "platform/dbf_table.h"
#include "platform/headless_console.h"
#include "shell/session.h"

namespace kav {
namespace {

namespace fs = std::filesystem;

constexpr int64_t kHistoryLines = 1'000'000;
const Date kToday = Date::FromYmd(2026, 6, 15);

const fs::path& Dir() {
  static const fs::path dir = bench::ScratchDir() / "ledger";
  return dir;
}

[[noreturn]] void Fail(const std::string& why) {
  std::fprintf(stderr, "restart_bench: %s\n", why.c_str());
  std::exit(1);
}

// A session on the ledger as the program starts it: the calendar from the
// system record, the manager's rights.
std::unique_ptr<Session> StartProgram() {
  auto s = std::make_unique<Session>(Dir(), std::make_unique<HeadlessConsole>(true),
                                     std::make_unique<FixedClock>(kToday, "10:30:00"));
  Table system = Table::Open(s->dir, s->files.SYSFILE);
  if (!LocateSystemRecord(system, s->PROJID)) std::abort();
  const SystemRecord r = SystemRecord::Read(system);
  s->cal = Calendar(r.SYSFIRSTPD, r.SYSPERSIZE, r.SYSPERTYPE, r.SYSMAXPER);
  s->ACCESS = std::string(34, 'W');
  s->ACTION = "W";
  return s;
}

// The demo ledger of a million lines, and one of its closed batches posted.
void MakeLedgerAndPost() {
  static bool made = false;
  if (made) return;
  made = true;
  const LayDownResult laid = LayDownDataDirectory(Dir());
  if (!laid.ok) Fail(laid.message);
  DemoOptions o;
  o.lines = kHistoryLines;
  o.today = kToday;
  o.manager_password = "BENCH";
  const DemoResult demo = MakeDemoLedger(DataDir(Dir()), o);
  if (!demo.ok) Fail(demo.message);
  auto s = StartProgram();
  PostingTables t = PostingTables::Open(*s);
  int batch = 0;
  for (t.batches.GoTop(); !t.batches.Eof() && batch == 0; t.batches.Skip()) {
    if (t.batches.Bool("BATCLOSED") && !t.batches.Bool("BATPOST")) {
      batch = static_cast<int>(t.batches.Int("BATID"));
    }
  }
  if (batch == 0) Fail("the demo ledger has no closed batch to post");
  PostBatch(*s, t, batch, kToday);
}

void OpenThePostingScreenAfterARestart(benchmark::State& state) {
  MakeLedgerAndPost();
  for (auto _ : state) {
    auto s = StartProgram();
    PostingTables t = PostingTables::Open(*s);
    for (const Table* table : {&t.chart, &t.batches, &t.cheques, &t.deposits}) {
      if (table->IndexRebuiltAtOpen()) state.SkipWithError((table->name() + " rebuilt").c_str());
    }
  }
}

BENCHMARK(OpenThePostingScreenAfterARestart)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
}  // namespace kav

int main(int argc, char** argv) { return kav::bench::RunAndCleanUp(argc, argv); }
