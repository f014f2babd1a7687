// kav-report DIR REPORT [options]: one report of a ledger from the command
// line (app/kav_report.h). The report runs in a child process; this process
// makes the private work folder, waits, and removes the folder whatever way
// the child ended, killed or not, so no work file outlives the run.
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <string>
#include <system_error>
#include <vector>

#include "app/kav_report.h"
#include "app/terminal_password.h"
#include "platform/values/clock.h"

namespace {

pid_t g_child = 0;

// A stop asked of this process is passed on to the report, which then ends
// and is cleaned up after like any other end.
void Forward(int sig) {
  if (g_child > 0) kill(g_child, sig);
}

int RunReport(const std::vector<std::string>& args, const std::filesystem::path& work) {
  kav::KavReportIo io{std::cin,
                      std::cout,
                      std::cerr,
                      std::make_unique<kav::SystemClock>(),
                      [] { return kav::AskPasswordOnTerminal("Password: "); },
                      work};
  return kav::RunKavReport(args, io);
}

}  // namespace

int main(int argc, char** argv) {
  std::ios::sync_with_stdio(false);
  const std::vector<std::string> args(argv + 1, argv + argc);
  std::error_code ec;
  std::string pattern = (std::filesystem::temp_directory_path(ec) / "kav-report-XXXXXX").string();
  if (ec || mkdtemp(pattern.data()) == nullptr) {
    std::fputs("kav-report: cannot make a private work folder\n", stderr);
    return 1;
  }
  const std::filesystem::path work = pattern;

  std::fflush(nullptr);
  const pid_t child = fork();
  if (child < 0) {
    std::filesystem::remove_all(work, ec);
    std::fputs("kav-report: cannot start the report\n", stderr);
    return 1;
  }
  if (child == 0) {
    // A closed output is an error of the write, which the report ends on
    // quietly, rather than a signal.
    signal(SIGPIPE, SIG_IGN);
    const int status = RunReport(args, work);
    std::cout.flush();
    std::cerr.flush();
    _exit(status);
  }

  g_child = child;
  struct sigaction forward {};
  forward.sa_handler = Forward;
  sigemptyset(&forward.sa_mask);
  sigaction(SIGTERM, &forward, nullptr);
  sigaction(SIGHUP, &forward, nullptr);
  // The terminal's interrupt reaches the report itself; this process waits.
  signal(SIGINT, SIG_IGN);
  signal(SIGQUIT, SIG_IGN);

  int status = 0;
  while (waitpid(child, &status, 0) < 0) {
    if (errno != EINTR) break;
  }
  std::filesystem::remove_all(work, ec);
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  if (WIFSIGNALED(status)) {
    if (WTERMSIG(status) == SIGPIPE) return kav::kClosedOutputStatus;
    std::fprintf(stderr, "kav-report: stopped by signal %d\n", WTERMSIG(status));
  }
  return 1;
}
