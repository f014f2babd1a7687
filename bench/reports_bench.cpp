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

#include "bench_support.h"

#include <cstdlib>
#include <filesystem>
#include <memory>

#include "demo/demo_ledger.h"
#include "ledger/delivered.h"
#include "ledger/periods.h"
#include "ledger/system_record.h"
#include "platform/clock.h"
#include "platform/dbf_table.h"
#include "platform/headless_console.h"
#include "reports/batch_report.h"
#include "reports/batch_status.h"
#include "reports/profit_and_loss_report.h"
#include "reports/trial_balance.h"
#include "shell/console_io.h"
#include "shell/report_frame.h"
#include "shell/session.h"

namespace kav {
namespace {

namespace fs = std::filesystem;

constexpr int64_t kHistoryLines = 1'000'000;
constexpr int64_t kChartRecords = 5'000;
const Date kToday = Date::FromYmd(2026, 12, 22);

const fs::path& Dir() {
  static const fs::path dir = bench::ScratchDir() / "ledger";
  return dir;
}

void MakeLedger() {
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
std::unique_ptr<Session> NewSession() {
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

void TrialBalance(benchmark::State& state) {
  auto s = NewSession();
  const ReportParams p = DefaultReportParams(*s, ReportRanges::kAccounts);
  for (auto _ : state) Printed(*s, [&] { PrintTrialBalance(*s, p); });
}

void ProfitAndLossWithBalanceSheet(benchmark::State& state) {
  auto s = NewSession();
  const ReportParams p = DefaultReportParams(*s, ReportRanges::kAccounts);
  for (auto _ : state) Printed(*s, [&] { PrintProfitAndLoss(*s, p, "A"); });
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
