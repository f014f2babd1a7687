// The balance reports by reporting level, the account scan and the detail
// transactions report on the demo ledger grown for benchmarks (1,000,000
// lines of history over a chart of 5,000 records, report_ledger.h).
// Targets (Release): each level report and the account scan < 100 ms (they
// read the chart and the period balances, never the history); the detail
// transactions report over the whole range, every line printed, < 3 s, and
// over one heading's accounts < 0.3 s.
//
//   build/bench/detail_reports_bench
#include <benchmark/benchmark.h>

#include "ledger/account_code.h"
#include "report_ledger.h"
#include "reports/account_scan.h"
#include "reports/level_reports.h"
#include "reports/transactions_report.h"

namespace kav {
namespace {

using bench::NewSession;
using bench::Printed;

void SummaryLevels(benchmark::State& state) {
  auto s = NewSession();
  const ReportParams p = DefaultReportParams(*s, ReportRanges::kHeadings);
  for (auto _ : state) Printed(*s, [&] { PrintSummaryLevels(*s, p); });
}

void HeadingLevels(benchmark::State& state) {
  auto s = NewSession();
  const ReportParams p = DefaultReportParams(*s, ReportRanges::kSubHeadings);
  for (auto _ : state) Printed(*s, [&] { PrintHeadingLevels(*s, p); });
}

void AccountLevels(benchmark::State& state) {
  auto s = NewSession();
  const ReportParams p = DefaultReportParams(*s, ReportRanges::kAccountCodes);
  for (auto _ : state) Printed(*s, [&] { PrintAccountLevels(*s, p); });
}

// The form's defaults: the open period's movement of every account.
void AccountScanOfTheOpenPeriod(benchmark::State& state) {
  auto s = NewSession();
  Table system = Table::Open(s->dir, s->SYSFILE);
  LocateSystemRecord(system, s->PROJID);
  ScanParams p;
  p.MATCH = s->accfmt.WILDACC;
  p.SDATE = system.DateOf("SYSUPDATE");
  p.FDATE = system.DateOf("SYSLPDATE");
  NormaliseScanDates(s->cal, p.SDATE, p.FDATE, p.SDATE, p.FDATE);
  p.SNUM = COMACC(s->accfmt.MINACC);
  p.FNUM = COMACC(s->accfmt.MAXACC);
  for (auto _ : state) Printed(*s, [&] { PrintAccountScan(*s, p); });
}

void TransactionsOfEveryAccount(benchmark::State& state) {
  auto s = NewSession();
  const ReportParams p = DefaultReportParams(*s, ReportRanges::kDatedAccounts);
  for (auto _ : state) Printed(*s, [&] { PrintTransactions(*s, p); });
}

// Heading 2000 (liabilities): the accounts of one heading.
void TransactionsOfOneHeading(benchmark::State& state) {
  auto s = NewSession();
  ReportParams p = DefaultReportParams(*s, ReportRanges::kDatedAccounts);
  p.CODESTART = "20000000";
  p.CODEFINISH = "20009999";
  for (auto _ : state) Printed(*s, [&] { PrintTransactions(*s, p); });
}

BENCHMARK(SummaryLevels)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(HeadingLevels)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(AccountLevels)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(AccountScanOfTheOpenPeriod)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(TransactionsOfEveryAccount)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(TransactionsOfOneHeading)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
}  // namespace kav

int main(int argc, char** argv) { return kav::bench::RunAndCleanUp(argc, argv); }
