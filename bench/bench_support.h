// What the benchmark programs share: one scratch folder per run under the
// system's temporary folder, and a main() that removes it afterwards (set
// KAV_BENCH_KEEP to keep it for a look).
#pragma once

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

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

// A program's end: its wait status and the peak resident memory of its
// process, in KiB.
struct Finished {
  int status = -1;
  long max_rss_kib = 0;
};

// Starts `args` (the program first) with `password` and a line end on its
// standard input and its output and errors thrown away; its process id.
inline pid_t StartWithPassword(std::vector<std::string> args, std::string_view password) {
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  int in[2];
  if (pipe(in) != 0) std::abort();
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, in[0], 0);
  posix_spawn_file_actions_addclose(&actions, in[1]);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) std::abort();
  posix_spawn_file_actions_destroy(&actions);
  close(in[0]);
  const std::string line = std::string(password) + "\n";
  if (write(in[1], line.data(), line.size()) != static_cast<ssize_t>(line.size())) std::abort();
  close(in[1]);
  return pid;
}

// As StartWithPassword, and waits for it.
inline Finished RunWithPassword(std::vector<std::string> args, std::string_view password) {
  const pid_t pid = StartWithPassword(std::move(args), password);
  Finished f;
  struct rusage usage {};
  if (wait4(pid, &f.status, 0, &usage) != pid) std::abort();
  f.max_rss_kib = usage.ru_maxrss;
  return f;
}

}  // namespace kav::bench
