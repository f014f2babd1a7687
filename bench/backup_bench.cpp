// The backup made before an act that cannot be undone, on the demo ledger
// with 1,000,000 lines of history (what kav-setup --lines 1000000 makes): every
// file of the data directory copied and synced. It grows with the ledger's
// size on disk and is bounded by the disk's copy and sync speed.
//
//   build/bench/backup_bench
#include <benchmark/benchmark.h>

#include "bench_support.h"

#include <cstdlib>
#include <filesystem>

#include "demo/demo_ledger.h"
#include "ledger/delivered.h"
#include "platform/storage/backup.h"
#include "platform/values/clock.h"
#include "platform/storage/data_dir.h"

namespace kav {
namespace {

namespace fs = std::filesystem;

const fs::path& Dir() {
  static const fs::path dir = [] {
    const fs::path d = bench::ScratchDir() / "ledger";
    if (!LayDownDataDirectory(d).ok) std::abort();
    DemoOptions o;
    o.lines = 1'000'000;
    o.manager_password = "BENCH";
    o.today = Date::FromYmd(2026, 6, 15);
    if (!MakeDemoLedger(DataDir(d), o).ok) std::abort();
    return d;
  }();
  return dir;
}

void BM_BackUpDataDirectory(benchmark::State& state) {
  const DataDir dir(Dir());
  const FixedClock clock(Date::FromYmd(2026, 6, 15), "12:00:00");
  uintmax_t bytes = 0;
  for (const auto& e : fs::directory_iterator(dir.root())) {
    if (e.is_regular_file()) bytes += e.file_size();
  }
  for (auto _ : state) {
    const BackupResult b = BackUpDataDirectory(dir, clock, "bench");
    if (!b.ok) state.SkipWithError(b.message.c_str());
    state.PauseTiming();
    fs::remove_all(b.folder);
    state.ResumeTiming();
  }
  state.SetBytesProcessed(static_cast<int64_t>(bytes) * state.iterations());
}
BENCHMARK(BM_BackUpDataDirectory)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
}  // namespace kav

int main(int argc, char** argv) { return kav::bench::RunAndCleanUp(argc, argv); }
