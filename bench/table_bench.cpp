// The table layer on a ledger-sized history: 1,000,000 transaction lines.
// Targets (Release): append all < 2 s; a scan summing TRNAMT of one heading
// < 0.3 s; index on "trnacc+STR(trnamt,11,2)" < 2 s; 100,000 seeks < 0.3 s;
// opening the table with that index < 0.2 s; a key moved to the middle of
// that index inside a change < 5 ms (it writes the pages it touches, not the
// index from there on); memory well under 1 GiB.
//
//   build/bench/table_bench --benchmark_counters_tabular=true
#include <benchmark/benchmark.h>

#include <unistd.h>
#include "bench_support.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "platform/storage/data_dir.h"
#include "platform/storage/dbf_table.h"
#include "platform/storage/transaction.h"
#include "platform/values/compare.h"

namespace kav {
namespace {

namespace fs = std::filesystem;

// Times a table's life in stages that share one scratch folder: append a million generated lines,
// scan them, index them, seek in the index and reopen both files. The stages run in the order they
// are registered, and each later one opens the TRN001 table that the append leaves on disk. The
// seeks and the reopening also need the TRNACC index, so a filter that skips an earlier stage
// leaves them without their files.
constexpr int kLines = 1'000'000;

// The transaction-line layout (TRNTMPLT), kept here so that the benchmark
// stands on the table layer alone.
Layout TransactionLines() {
  // The widths add up to 88 bytes, 89 with the deletion mark, so the table takes about 89 MB.
  return {
      {"TRNLEDGER", FieldType::kChar, 2, 0}, {"TRNBATCHID", FieldType::kNumeric, 5, 0},
      {"TRNTYPE", FieldType::kChar, 1, 0},   {"TRNDATE", FieldType::kDate, 8, 0},
      {"TRNREF", FieldType::kChar, 6, 0},    {"TRNBANK", FieldType::kNumeric, 2, 0},
      {"TRNNARR1", FieldType::kChar, 25, 0}, {"TRNNARR2", FieldType::kChar, 20, 0},
      {"TRNACC", FieldType::kChar, 8, 0},    {"TRNAMT", FieldType::kNumeric, 11, 2},
  };
}

// Ten headings of ten sub-headings of ten accounts.
std::string Account(uint32_t n) {
  // Four two-digit parts and the terminator fill the buffer exactly: 123 gives 13, 00, 03, 02,
  // hence "13000302".
  char buf[9];
  std::snprintf(buf, sizeof buf, "%02u%02u%02u%02u", 10 + n % 10, 0, (n / 10) % 10 + 1,
                (n / 100) % 10 + 1);
  return buf;
}

const fs::path& Dir() { return bench::ScratchDir(); }

double RssMiB() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    // The kernel gives the figure in kB, and stod stops at the unit: 204800 kB gives 200. Without
    // such a line the result is 0.
    if (line.rfind("VmRSS:", 0) == 0) return std::stod(line.substr(6)) / 1024.0;
  }
  return 0;
}

void AppendAll(benchmark::State& state) {
  DataDir dir(Dir());
  std::vector<std::string> accounts;
  for (uint32_t n = 0; n < 1000; ++n) accounts.push_back(Account(n));
  for (auto _ : state) {
    Table t = Table::Create(dir, "TRN001", TransactionLines());
    // The fixed seed makes the same lines on every run; it must not be zero, or the shifts would
    // yield zero for ever.
    uint32_t x = 2463534242u;
    for (int i = 0; i < kLines; ++i) {
      x ^= x << 13;
      x ^= x >> 17;
      x ^= x << 5;
      t.AppendBlank();
      t.SetStr("TRNLEDGER", "GL");
      t.SetInt("TRNBATCHID", 1 + i / 50);
      t.SetStr("TRNTYPE", "J");
      // Days stop at 28, so that the date is valid in every month.
      t.SetDate("TRNDATE", Date::FromYmd(1987 + i / 400000, 1 + (i / 30000) % 12, 1 + i % 28));
      t.SetStr("TRNREF", std::to_string(100000 + i % 900000));
      t.SetInt("TRNBANK", i % 5);
      t.SetStr("TRNNARR1", "Payment to supplier");
      t.SetStr("TRNNARR2", "Invoice");
      t.SetStr("TRNACC", accounts[x % 1000]);
      // From -10000.00 to 9999.99. The same x picks the account, so x = 1234123 gives account 123
      // and 2341.23.
      t.SetMoney("TRNAMT", Money::FromCents(static_cast<int64_t>(x % 2000000) - 1000000));
    }
  }  // closing the table writes what is still pending
  state.counters["rss_MiB"] = RssMiB();
}

void ScanSumOfHeading(benchmark::State& state) {
  DataDir dir(Dir());
  Table t = Table::Open(dir, "TRN001");
  Money total;
  for (auto _ : state) {
    total = t.Sum("TRNAMT", [](const Table& r) { return PrefixEq(r.Str("TRNACC"), "1300"); });
    benchmark::DoNotOptimize(total);
  }
  state.counters["rss_MiB"] = RssMiB();
}

void IndexOnAccountAndAmount(benchmark::State& state) {
  DataDir dir(Dir());
  Table t = Table::Open(dir, "TRN001");
  for (auto _ : state) t.IndexOn("trnacc+STR(trnamt,11,2)", "TRNACC");
  state.counters["rss_MiB"] = RssMiB();
}

void Seeks(benchmark::State& state) {
  DataDir dir(Dir());
  Table t = Table::Open(dir, "TRN001", {"TRNACC"});
  int found = 0;
  for (auto _ : state) {
    for (int i = 0; i < 100'000; ++i) {
      // The probe is the start of a key: eight characters of account, then an amount padded to 11,
      // so "   -5" leads to -5000.00 through -5999.99. A last digit of 0 fits no amount, which
      // makes a tenth of the seeks misses.
      found +=
          t.Seek(Account(static_cast<uint32_t>(i * 7919) % 1000) + "   -" + std::to_string(i % 10));
    }
  }
  // Summed over all the iterations, not per pass.
  state.counters["found"] = found;
  state.counters["rss_MiB"] = RssMiB();
}

// One line's account changed inside a Transaction, each time to a key in
// the middle of the index's order: the commit writes the record, the pages
// of the index the entry left and joined, and the journal's originals.
void MoveAKeyInsideAChange(benchmark::State& state) {
  DataDir dir(Dir());
  Table t = Table::Open(dir, "TRN001", {"TRNACC"});
  uint32_t round = 0;
  for (auto _ : state) {
    Transaction change(dir);
    t.Goto(1 + (round * 7919) % kLines);
    t.SetStr("TRNACC", Account(500 + round % 100));
    change.Commit();
    ++round;
  }
  state.counters["rss_MiB"] = RssMiB();
}

void OpenTableAndIndex(benchmark::State& state) {
  DataDir dir(Dir());
  for (auto _ : state) {
    Table t = Table::Open(dir, "TRN001", {"TRNACC"});
    benchmark::DoNotOptimize(t.RecCount());
  }
  state.counters["rss_MiB"] = RssMiB();
}

BENCHMARK(AppendAll)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(ScanSumOfHeading)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(IndexOnAccountAndAmount)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(Seeks)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(MoveAKeyInsideAChange)->Unit(benchmark::kMillisecond)->Iterations(50);
BENCHMARK(OpenTableAndIndex)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
}  // namespace kav

int main(int argc, char** argv) { return kav::bench::RunAndCleanUp(argc, argv); }
