// The repair menu on the demo ledger of kav-setup --lines 1000000: twelve
// monthly periods, five of them closed, and a million lines of history.
// Targets (Release): rebuilding every balance and period balance < 1 s (one
// pass over the history); re-indexing every table < 1 s; the transaction
// check report < 1 s, with one batch out of balance to print.
//
//   build/bench/repair_bench
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "demo_ledger_support.h"
#include "ledger/balance_rebuild.h"
#include "repair/repair_check.h"
#include "repair/repair_menu.h"

namespace kav {
namespace {

constexpr int64_t kHistoryLines = 1'000'000;
const Date kToday = Date::FromYmd(2026, 12, 22);

std::unique_ptr<Session> NewSession() { return bench::StartSession(kToday); }

// The ledger, made once; its first line is put out by a cent, so that the
// check report has a batch to print.
void MakeLedger() {
  if (!bench::MakeDemoLedgerOnce(kHistoryLines, kToday)) return;
  auto s = NewSession();
  Table history = Table::Open(s->dir, s->files.TRNFILE);
  history.GoTop();
  history.SetMoney("TRNAMT", history.Cents("TRNAMT") + Money::FromCents(1));
}

void RebuildBalances(benchmark::State& state) {
  MakeLedger();
  auto s = NewSession();
  for (auto _ : state) {
    const RebuiltBalances done = RebuildBalances(s->dir, s->files, s->cal, s->PROJID, s->date_style);
    if (done.lines_counted < kHistoryLines) state.SkipWithError("lines left out");
  }
}

// Balances wiped first, so that every figure is written again.
void RebuildWrongBalances(benchmark::State& state) {
  MakeLedger();
  auto s = NewSession();
  for (auto _ : state) {
    state.PauseTiming();
    {
      Table chart = Table::Open(s->dir, s->files.ACCFILE);
      chart.ReplaceFor(nullptr, [](Table& t) { t.SetMoney("ACCBAL", Money()); });
      Table rows = Table::Open(s->dir, s->files.ABLFILE);
      rows.Zap();
    }
    state.ResumeTiming();
    const RebuiltBalances done = RebuildBalances(s->dir, s->files, s->cal, s->PROJID, s->date_style);
    if (!done.chart_changed || !done.periods_changed) state.SkipWithError("nothing rebuilt");
  }
}

void ReindexAllTables(benchmark::State& state) {
  MakeLedger();
  auto s = NewSession();
  for (auto _ : state) DOCIDX(*s, "REPAIR");
}

void TransactionCheckReport(benchmark::State& state) {
  MakeLedger();
  auto s = NewSession();
  auto* console = static_cast<HeadlessConsole*>(s->console.get());
  for (auto _ : state) {
    console->Type("Y{Enter}");
    DOCTRNCK(*s, "REPAIR");
  }
}

BENCHMARK(RebuildBalances)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(RebuildWrongBalances)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(ReindexAllTables)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(TransactionCheckReport)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
}  // namespace kav

int main(int argc, char** argv) { return kav::bench::RunAndCleanUp(argc, argv); }
