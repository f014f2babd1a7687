// The cost of the stored form of passwords. A log-in with a wrong password
// verifies it against the manager's hash and all ten slots: that case must
// stay under a second (kPasswordOpsLimit, kPasswordMemLimit).
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "shell/password_hash.h"

namespace kav {
namespace {

void BM_HashPassword(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(ENCRIPT("SECRET"));
}
BENCHMARK(BM_HashPassword)->Unit(benchmark::kMillisecond);

void BM_VerifyPassword(benchmark::State& state) {
  const std::string hash = ENCRIPT("SECRET");
  for (auto _ : state) benchmark::DoNotOptimize(PasswordMatches(hash, "SECRET"));
}
BENCHMARK(BM_VerifyPassword)->Unit(benchmark::kMillisecond);

// The worst log-in attempt: no hash matches, so all eleven are verified.
void BM_FailedLogInAgainstManagerAndTenSlots(benchmark::State& state) {
  std::vector<std::string> hashes;
  for (int i = 0; i <= 10; ++i) hashes.push_back(ENCRIPT("PW" + std::to_string(i)));
  for (auto _ : state) {
    int matches = 0;
    for (const std::string& h : hashes) matches += PasswordMatches(h, "WRONG");
    benchmark::DoNotOptimize(matches);
  }
}
BENCHMARK(BM_FailedLogInAgainstManagerAndTenSlots)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace kav

BENCHMARK_MAIN();
