// What the benchmark programs share: one scratch folder per run under the
// system's temporary folder, the size of the ledgers they measure on, and a
// main() that removes the folder afterwards (set KAV_BENCH_KEEP to keep it
// for a look).
#pragma once

#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace kav::bench {

// The scratch folder of this run, made on first use.
inline const std::filesystem::path& ScratchDir() {
  static const std::filesystem::path dir = [] {
    std::string pattern = (std::filesystem::temp_directory_path() / "kav-bench-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) std::abort();
    return std::filesystem::path(pattern);
  }();
  return dir;
}

// The lines of history of the benchmark ledgers: KAV_BENCH_LINES when it is
// set (10000, 100000, ...), else 1,000,000, so that one program shows how an
// operation's cost grows with the ledger.
inline int64_t HistoryLines() {
  static const int64_t lines = [] {
    const char* text = std::getenv("KAV_BENCH_LINES");
    const long long n = text == nullptr ? 0 : std::atoll(text);
    return n > 0 ? static_cast<int64_t>(n) : int64_t{1'000'000};
  }();
  return lines;
}

// Runs the registered benchmarks, then removes the scratch folder.
inline int RunAndCleanUp(int argc, char** argv) {
  ::benchmark::Initialize(&argc, argv);
  ::benchmark::RunSpecifiedBenchmarks();
  ::benchmark::Shutdown();
  if (std::getenv("KAV_BENCH_KEEP") == nullptr) {
    std::error_code ec;
    std::filesystem::remove_all(ScratchDir(), ec);
  } else {
    std::printf("kept %s\n", ScratchDir().c_str());
  }
  return 0;
}

}  // namespace kav::bench
