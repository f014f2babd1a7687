// The general-ledger reports on the demo ledger grown for benchmarks:
// 1,000,000 lines of history over a chart of 5,000 records
// (kav-setup --lines 1000000 --accounts 5000).
// Targets (Release): the trial balance < 50 ms and the profit and loss with
// the balance sheet < 50 ms (both read the chart's stored balances only);
// the batch report of one batch < 0.5 s and the batch status report over
// the whole batch range < 0.5 s.
//
//   build/bench/reports_bench
#include <benchmark/benchmark.h>

#include "report_ledger.h"
#include "reports/batch_report.h"
#include "reports/batch_status.h"
#include "reports/profit_and_loss_report.h"
#include "reports/trial_balance.h"
#include "shell/report_frame.h"
#include "shell/session.h"

namespace kav {
namespace {

using bench::NewSession;
using bench::Printed;

void TrialBalance(benchmark::State& state) {
  auto s = NewSession();
  const ReportParams p = DefaultReportParams(*s, ReportRanges::kAccounts);
  for (auto _ : state) Printed(*s, [&] { PrintTrialBalance(*s, p); });
}

void ProfitAndLossWithBalanceSheet(benchmark::State& state) {
  auto s = NewSession();
  const ReportParams p = DefaultReportParams(*s, ReportRanges::kAccounts);
  for (auto _ : state) Printed(*s, [&] { PrintProfitAndLoss(*s, p); });
}

void BatchReportOfOneBatch(benchmark::State& state) {
  auto s = NewSession();
  ReportParams p = DefaultReportParams(*s, ReportRanges::kBatches);
  p.BFROM = p.BTO = 4000;  // a batch in the middle of the history
  for (auto _ : state) Printed(*s, [&] { PrintBatchReport(*s, p); });
}

void BatchStatusOfEveryBatch(benchmark::State& state) {
  auto s = NewSession();
  const ReportParams p = DefaultReportParams(*s, ReportRanges::kBatchStatus);
  for (auto _ : state) Printed(*s, [&] { PrintBatchStatus(*s, p); });
}

BENCHMARK(TrialBalance)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(ProfitAndLossWithBalanceSheet)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BatchReportOfOneBatch)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BatchStatusOfEveryBatch)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
}  // namespace kav

int main(int argc, char** argv) { return kav::bench::RunAndCleanUp(argc, argv); }
