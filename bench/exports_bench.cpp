// The files for the accountant, each a whole process on the demo ledger grown
// for benchmarks (kav-setup --lines 1000000: 1,000,000 lines of history),
// the manager's password on standard input, the output to /dev/null.
// Targets (Release): the trial balance as XLSX and as PDF each < 100 ms; the
// detail transactions of every line as XLSX < 10 s and as PDF < 15 s;
// kav-export --format ledger of every line < 5 s. The max_rss_MiB counter is
// the process's peak memory.
//
//   build/bench/exports_bench
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "bench_support.h"
#include "demo/demo_ledger.h"
#include "ledger/delivered.h"
#include "report_ledger.h"

extern char** environ;

namespace kav {
namespace {

namespace fs = std::filesystem;

constexpr int64_t kHistoryLines = 1'000'000;
constexpr std::string_view kPassword = "BENCH234";

using bench::Dir;

// Made in a child process, so that its memory stays out of this one.
void MakeLedger() {
  static bool made = false;
  if (made) return;
  made = true;
  Dir();
  const pid_t pid = fork();
  if (pid == 0) {
    DemoOptions o;
    o.lines = kHistoryLines;
    o.manager_password = std::string(kPassword);
    _exit(LayDownDataDirectory(Dir()).ok && MakeDemoLedger(DataDir(Dir()), o).ok ? 0 : 1);
  }
  int status = 0;
  if (pid < 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status) ||
      WEXITSTATUS(status) != 0) {
    std::abort();
  }
}

using bench::Finished;

// `program` DIR `args` --password-stdin, the password on its standard input,
// its output to /dev/null; waited for.
Finished Run(const char* program, const std::vector<std::string>& args) {
  std::vector<std::string> all = {program, Dir().string()};
  all.insert(all.end(), args.begin(), args.end());
  for (const char* a : {"--password-stdin", "--out", "/dev/null"}) all.push_back(a);
  return bench::RunWithPassword(std::move(all), kPassword);
}

void Measure(benchmark::State& state, const char* program, const std::vector<std::string>& args) {
  MakeLedger();
  long rss = 0;
  for (auto _ : state) {
    const Finished f = Run(program, args);
    if (!WIFEXITED(f.status) || WEXITSTATUS(f.status) != 0) {
      state.SkipWithError("the program failed");
      return;
    }
    rss = std::max(rss, f.max_rss_kib);
  }
  state.counters["max_rss_MiB"] = static_cast<double>(rss) / 1024.0;
}

void TrialBalanceXlsx(benchmark::State& state) {
  Measure(state, KAV_REPORT_PROGRAM, {"trial-balance", "--format", "xlsx"});
}
void TrialBalancePdf(benchmark::State& state) {
  Measure(state, KAV_REPORT_PROGRAM, {"trial-balance", "--format", "pdf"});
}
void TransactionsXlsx(benchmark::State& state) {
  Measure(state, KAV_REPORT_PROGRAM, {"transactions", "--format", "xlsx"});
}
void TransactionsPdf(benchmark::State& state) {
  Measure(state, KAV_REPORT_PROGRAM, {"transactions", "--format", "pdf"});
}
void ExportLedger(benchmark::State& state) {
  Measure(state, KAV_EXPORT_PROGRAM, {"--format", "ledger"});
}

BENCHMARK(TrialBalanceXlsx)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1);
BENCHMARK(TrialBalancePdf)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1);
BENCHMARK(TransactionsXlsx)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(TransactionsPdf)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(ExportLedger)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

}  // namespace
}  // namespace kav

int main(int argc, char** argv) { return kav::bench::RunAndCleanUp(argc, argv); }
