// The audit trail on a ledger with 1,000,000 lines of history in 1,000
// posted batches (the posting benchmark's ledger). Targets (Release):
// posting a 1,000-line batch no more than 10% slower than without the trail,
// that is the trail's record of it (its seal of 1,000 lines) under a tenth of
// posting without it; the check of the chain and of every posted batch's
// seal, all 1,000,000 lines, under 2 s.
//
//   build/bench/audit_bench
#include <benchmark/benchmark.h>

#include <unistd.h>
#include "bench_support.h"
#include "posting_ledger.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "ledger/audit_trail.h"
#include "ledger/audit_verify.h"
#include "ledger/delivered.h"
#include "ledger/ledger_tables.h"
#include "ledger/periods.h"
#include "ledger/posting.h"
#include "ledger/system_record.h"
#include "platform/storage/dbf_table.h"
#include "platform/storage/transaction.h"
#include "platform/terminal/headless_console.h"
#include "platform/values/clock.h"
#include "shell/session.h"

namespace kav {
namespace {

using namespace posting_ledger;  // NOLINT: the shared ledger of these benchmarks

int next_batch = kPostedBatches + 1;

// The trail begun on the ledger as it was made, outside every timing: it
// seals the 1,000 batches posted before it (1,000,000 lines) once.
void BeginTrail(Session& s) {
  static bool begun = false;
  if (begun) return;
  begun = true;
  if (RecordChange(s, Did("benchmark begun"))) std::abort();
}

void PostOneBatch(benchmark::State& state) {
  MakeLedger();
  auto s = NewSession();
  BeginTrail(*s);
  for (auto _ : state) {
    PostingTables t = PostingTables::Open(*s);
    const PostOutcome posted = PostBatch(*s, t, next_batch++, Date::FromYmd(2026, 1, 15));
    if (posted.lines.size() != kBatchLines) state.SkipWithError("wrong number of lines");
  }
}

// The trail's part of a posting: its record, the seal of 1,000 lines and
// their digests, committed as posting commits it.
void TrailOfOnePosting(benchmark::State& state) {
  MakeLedger();
  auto s = NewSession();
  BeginTrail(*s);
  std::vector<TransactionLine> lines;
  {
    Table history = Table::Open(s->dir, s->files.TRNFILE);
    for (history.GoTop(); !history.Eof() && lines.size() < kBatchLines; history.Skip()) {
      lines.push_back(TransactionLine::Read(history));
    }
  }
  for (auto _ : state) {
    Transaction change(s->dir);
    AuditChange posted = Did("posted batch 1");
    posted.batch = 1;
    posted.lines_given = true;
    for (const TransactionLine& l : lines) posted.lines.push_back(SealedFieldsOf(l));
    if (RecordChange(*s, posted)) state.SkipWithError("refused");
    change.Commit();
  }
}

void VerifyTheTrail(benchmark::State& state) {
  MakeLedger();
  auto s = NewSession();
  BeginTrail(*s);
  FlushAllTables();
  for (auto _ : state) {
    const TrailVerdict v = VerifyTrail(*s);
    if (v.sealed_batches < kPostedBatches) state.SkipWithError("batches not sealed");
  }
}

BENCHMARK(PostOneBatch)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(TrailOfOnePosting)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(VerifyTheTrail)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
}  // namespace kav

int main(int argc, char** argv) { return kav::bench::RunAndCleanUp(argc, argv); }
