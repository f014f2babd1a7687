// kav-report as a whole process, on the demo ledger grown for benchmarks
// (kav-setup --lines 1000000: 1,000,000 lines of history), with the
// manager's password given on standard input (one verification).
// Targets (Release): the trial balance, the profit and loss and the balance
// sheet each < 50 ms; the detail transactions of all lines as CSV < 3 s,
// with the process's memory < 300 MiB (the max_rss_MiB counter).
//
// The log-in's share: LogInOnly is the same process stopped right after
// the log-in (a value its report refuses), and OneVerification the password
// check alone, in-process.
//
//   build/bench/kav_report_bench
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "bench_support.h"
#include "demo/demo_ledger.h"
#include "ledger/delivered.h"
#include "ledger/file_set.h"
#include "platform/storage/dbf_table.h"
#include "report_ledger.h"
#include "shell/password_hash.h"
#include "shell/system_table.h"

extern char** environ;

namespace kav {
namespace {

namespace fs = std::filesystem;

constexpr int64_t kHistoryLines = 1'000'000;
constexpr std::string_view kPassword = "BENCH234";

using bench::Dir;

// Made in a child process: the memory it takes stays out of this process,
// whose high-water mark each spawned report would otherwise inherit.
void MakeLedger() {
  static bool made = false;
  if (made) return;
  made = true;
  Dir();  // named here, so that both processes use the same folder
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

// Runs kav-report with `args`, the password on its standard input, its
// output thrown away; waits for it.
Finished RunKavReport(const std::vector<std::string>& args) {
  std::vector<std::string> all = {KAV_REPORT_PROGRAM, Dir().string()};
  all.insert(all.end(), args.begin(), args.end());
  all.push_back("--password-stdin");
  // The peak is the report's own process.
  return bench::RunWithPassword(std::move(all), kPassword);
}

void Report(benchmark::State& state, const std::vector<std::string>& args, int want_status) {
  MakeLedger();
  long rss = 0;
  for (auto _ : state) {
    const Finished f = RunKavReport(args);
    if (!WIFEXITED(f.status) || WEXITSTATUS(f.status) != want_status) {
      state.SkipWithError("kav-report failed");
      return;
    }
    rss = std::max(rss, f.max_rss_kib);
  }
  state.counters["max_rss_MiB"] = static_cast<double>(rss) / 1024.0;
}

void TrialBalance(benchmark::State& state) { Report(state, {"trial-balance"}, 0); }
void ProfitAndLoss(benchmark::State& state) { Report(state, {"profit-loss"}, 0); }
void BalanceSheet(benchmark::State& state) { Report(state, {"balance-sheet"}, 0); }
void TransactionsCsv(benchmark::State& state) {
  Report(state, {"transactions", "--format", "csv"}, 0);
}
// Start-up and log-in, then a refusal of the report's own value.
void LogInOnly(benchmark::State& state) { Report(state, {"trial-balance", "--from", "!"}, 1); }

void OneVerification(benchmark::State& state) {
  MakeLedger();
  std::string hash;
  {
    Table system = Table::Open(DataDir(Dir()), "SYSTEM");
    hash = system.Str("SYSMANPW");
  }
  for (auto _ : state) benchmark::DoNotOptimize(PasswordMatches(hash, kPassword));
}

BENCHMARK(TrialBalance)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1);
BENCHMARK(ProfitAndLoss)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1);
BENCHMARK(BalanceSheet)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1);
BENCHMARK(LogInOnly)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1);
BENCHMARK(OneVerification)->Unit(benchmark::kMillisecond);
BENCHMARK(TransactionsCsv)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

}  // namespace
}  // namespace kav

int main(int argc, char** argv) { return kav::bench::RunAndCleanUp(argc, argv); }
