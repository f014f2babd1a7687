// On the ledger that `kav-setup --lines 1000000` makes, after one of its
// batches has been posted (Release targets):
//  - the program started again, opening the posting screen's tables (the
//    chart, batches, system record, banks and reconciliation items, with
//    their indexes) rebuilds no index and takes < 0.3 s; a run that finds an
//    index to rebuild is reported as an error, not timed;
//  - end of period from its screen, with the backup it makes first, < 1 s.
//
//   build/bench/demo_ledger_bench
#include <benchmark/benchmark.h>

#include <memory>

#include "demo_ledger_support.h"
#include "entry/end_of_period.h"
#include "entry/posting.h"

namespace kav {
namespace {

constexpr int64_t kHistoryLines = 1'000'000;
const Date kToday = Date::FromYmd(2026, 6, 15);

std::unique_ptr<Session> StartProgram() { return bench::StartSession(kToday); }

// The demo ledger of a million lines, and one of its closed batches posted.
void MakeLedgerAndPost() {
  if (!bench::MakeDemoLedgerOnce(kHistoryLines, kToday)) return;
  auto s = StartProgram();
  PostingTables t = PostingTables::Open(*s);
  int batch = 0;
  for (t.batches.GoTop(); !t.batches.Eof() && batch == 0; t.batches.Skip()) {
    if (t.batches.Bool("BATCLOSED") && !t.batches.Bool("BATPOST")) {
      batch = static_cast<int>(t.batches.Int("BATID"));
    }
  }
  if (batch == 0) bench::Fail("the demo ledger has no closed batch to post");
  if (const PostOutcome posted = PostBatch(*s, t, batch, kToday); posted.refusal) {
    bench::Fail(posted.refusal.message);
  }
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

// Each run closes the next period: every batch posted, the session date in
// the period after the open one, two yes answers.
void EndOfPeriodWithItsBackup(benchmark::State& state) {
  MakeLedgerAndPost();
  auto s = StartProgram();
  {
    Table batches = Table::Open(s->dir, s->files.BATFILE, {s->files.BATFILE});
    batches.ReplaceFor(nullptr, [](Table& b) {
      b.SetBool("BATCLOSED", true);
      b.SetBool("BATPOST", true);
    });
    Table system = Table::Open(s->dir, s->files.SYSFILE);
    LocateSystemRecord(system, s->PROJID);
    system.SetInt("SYSUNPOST", 0);
  }
  auto* console = static_cast<HeadlessConsole*>(s->console.get());
  for (auto _ : state) {
    state.PauseTiming();
    Table system = Table::Open(s->dir, s->files.SYSFILE);
    LocateSystemRecord(system, s->PROJID);
    const int open = WHATPER(s->cal, system.DateOf("SYSLPDATE"));
    if (open + 1 > s->cal.MAXPERIODS) bench::Fail("the calendar has no period left to close");
    s->CURPERIOD = open + 1;
    s->TASKDATE = DTOC(PERBEGIN(s->cal, open + 1) + 1, s->date_style);
    console->Type("Y{Enter}Y{Enter}");
    state.ResumeTiming();
    ENDPERP(*s);
    state.PauseTiming();
    if (WHATPER(s->cal, Table::Open(s->dir, s->files.SYSFILE).DateOf("SYSLPDATE")) != open + 1) {
      state.SkipWithError("the period was not closed");
    }
    state.ResumeTiming();
  }
}

BENCHMARK(OpenThePostingScreenAfterARestart)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(EndOfPeriodWithItsBackup)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
}  // namespace kav

int main(int argc, char** argv) { return kav::bench::RunAndCleanUp(argc, argv); }
