// What the benchmark programs share: one scratch folder per run under the
// system's temporary folder, and a main() that removes it afterwards (set
// KAV_BENCH_KEEP to keep it for a look).
#pragma once

#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cstdio>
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
