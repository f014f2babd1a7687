// A change of kav made while kav-report reads a long history: how long the
// change waits for the report, and what the report's start again costs it.
// The demo ledger grown to KAV_BENCH_LINES lines of history (default
// 1,000,000); kav-report makes the detail transactions of every line into a
// file, as a whole process.
//
//   ReportAlone         the report with no change beside it
//   ChangeAlone         the change (one chart balance, journaled) alone
//   ChangeDuringReport/MS  the change made MS milliseconds into the report:
//                       change_wait_ms is the change's own time with the
//                       report beside it, report_ms the report's
//
// KAV_BENCH_REPORT names another kav-report to run, such as an older build's
// for a comparison.
//
//   KAV_BENCH_LINES=5000000 build/bench/reader_wait_bench
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "bench_support.h"
#include "demo/demo_ledger.h"
#include "ledger/delivered.h"
#include "ledger/file_set.h"
#include "platform/storage/dbf_table.h"
#include "platform/storage/reader_lock.h"
#include "platform/storage/transaction.h"

extern char** environ;

namespace kav {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr std::string_view kPassword = "BENCH234";

const fs::path& Ledger() {
  static const fs::path dir = bench::ScratchDir() / "ledger";
  return dir;
}

// Made in a child process, so that its memory stays out of this one.
void MakeLedger() {
  static bool made = false;
  if (made) return;
  made = true;
  Ledger();
  const char* lines = std::getenv("KAV_BENCH_LINES");
  const pid_t pid = fork();
  if (pid == 0) {
    DemoOptions o;
    o.lines = lines != nullptr ? std::atoll(lines) : 1'000'000;
    o.manager_password = std::string(kPassword);
    const bool ok = LayDownDataDirectory(Ledger()).ok && MakeDemoLedger(DataDir(Ledger()), o).ok &&
                    ReaderLock::MakeLockFile(Ledger());
    _exit(ok ? 0 : 1);
  }
  int status = 0;
  if (pid < 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status) ||
      WEXITSTATUS(status) != 0) {
    std::abort();
  }
}

// kav-report making every line's detail into a scratch file, started and
// not waited for.
pid_t StartReport() {
  const char* program = std::getenv("KAV_BENCH_REPORT");
  std::vector<std::string> args = {program != nullptr ? program : KAV_REPORT_PROGRAM,
                                   Ledger().string(),
                                   "transactions",
                                   "--password-stdin",
                                   "--out",
                                   (bench::ScratchDir() / "report.txt").string()};
  return bench::StartWithPassword(std::move(args), kPassword);
}

bool EndedWell(pid_t pid) {
  int status = 0;
  return waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// One journaled change: the first account's balance moved by a cent and
// back on the next call.
void Change() {
  static int64_t cents = 1;
  const DataDir dir(Ledger());
  Transaction change(dir);
  Table chart = Table::Open(dir, FALIASES(1).ACCFILE);
  chart.Goto(1);
  chart.SetMoney("ACCBAL", chart.Cents("ACCBAL") + Money::FromCents(cents));
  change.Commit();
  cents = -cents;
}

double MsSince(Clock::time_point t) {
  return std::chrono::duration<double, std::milli>(Clock::now() - t).count();
}

void ReportAlone(benchmark::State& state) {
  MakeLedger();
  for (auto _ : state) {
    if (!EndedWell(StartReport())) state.SkipWithError("kav-report failed");
  }
}

void ChangeAlone(benchmark::State& state) {
  MakeLedger();
  for (auto _ : state) Change();
}

void ChangeDuringReport(benchmark::State& state) {
  MakeLedger();
  double wait_ms = 0, report_ms = 0;
  for (auto _ : state) {
    const Clock::time_point started = Clock::now();
    const pid_t report = StartReport();
    // Until the report reads under the lock, and the benchmark's delay more.
    while (ReaderLock::TryExclusive(Ledger()).held()) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(state.range(0)));
    const Clock::time_point change_started = Clock::now();
    Change();
    wait_ms += MsSince(change_started);
    if (!EndedWell(report)) state.SkipWithError("kav-report failed");
    report_ms += MsSince(started);
  }
  state.counters["change_wait_ms"] = wait_ms / static_cast<double>(state.iterations());
  state.counters["report_ms"] = report_ms / static_cast<double>(state.iterations());
}

BENCHMARK(ReportAlone)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(ChangeAlone)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1);
BENCHMARK(ChangeDuringReport)
    ->Arg(500)
    ->Arg(1500)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3);

}  // namespace
}  // namespace kav

int main(int argc, char** argv) { return kav::bench::RunAndCleanUp(argc, argv); }
