// Posting and end of period on a ledger with 1,000,000 lines of history and a
// chart of 5,000 records (50 headings, 450 sub-headings, 4,500 accounts).
// Targets (Release): posting a closed batch of 1,000 lines, half of them bank
// lines, < 1 s, whether counted as PostBatch alone or as the whole screen with
// its printed report; end of period < 1 s.
//
//   build/bench/posting_bench
#include <benchmark/benchmark.h>

#include <unistd.h>
#include "bench_support.h"
#include "posting_ledger.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "entry/end_of_period.h"
#include "entry/posting.h"
#include "ledger/delivered.h"
#include "ledger/ledger_tables.h"
#include "ledger/periods.h"
#include "ledger/system_record.h"
#include "platform/storage/dbf_table.h"
#include "platform/terminal/headless_console.h"
#include "platform/values/clock.h"
#include "shell/session.h"

namespace kav {
namespace {

using namespace posting_ledger;  // NOLINT: the shared ledger of these benchmarks

int next_batch = kPostedBatches + 1;

void PostOneBatch(benchmark::State& state) {
  MakeLedger();
  auto s = NewSession();
  for (auto _ : state) {
    PostingTables t = PostingTables::Open(*s);
    const PostOutcome posted = PostBatch(*s, t, next_batch++, Date::FromYmd(2026, 1, 15));
    if (posted.lines.size() != kBatchLines) state.SkipWithError("wrong number of lines");
  }
}

void PostOneBatchFromTheScreen(benchmark::State& state) {
  MakeLedger();
  auto s = NewSession();
  auto* console = static_cast<HeadlessConsole*>(s->console.get());
  for (auto _ : state) {
    console->Type(std::to_string(next_batch++) + "{Enter}{Esc}");
    POSTTRN(*s);
  }
}

void EndOfPeriod(benchmark::State& state) {
  MakeLedger();
  auto s = NewSession();
  {
    Table batches = Table::Open(s->dir, s->files.BATFILE);
    batches.ReplaceFor(nullptr, [](Table& b) { b.SetBool("BATPOST", true); });
  }
  // A session date at the end of the calendar, so that each run finds its
  // open period ended.
  s->CURPERIOD = s->cal.MAXPERIODS;
  s->TASKDATE = DTOC(PEREND(s->cal, s->CURPERIOD), s->date_style);
  for (auto _ : state) {
    if (ClosePeriod(*s, s->CURPERIOD).refusal) state.SkipWithError("period not closed");
  }
}

BENCHMARK(PostOneBatch)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(PostOneBatchFromTheScreen)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(EndOfPeriod)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
}  // namespace kav

int main(int argc, char** argv) { return kav::bench::RunAndCleanUp(argc, argv); }
