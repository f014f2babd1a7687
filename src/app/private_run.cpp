#include "app/private_run.h"

#include <signal.h>
#include <stdlib.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <iostream>
#include <string>
#include <system_error>

namespace kav {
namespace {

pid_t g_child = 0;

void Forward(int sig) {
  if (g_child > 0) kill(g_child, sig);
}

}  // namespace

int RunWithPrivateFolder(std::string_view program,
                         const std::function<int(const std::filesystem::path&)>& run) {
  const std::string name(program);
  std::error_code ec;
  std::string pattern = (std::filesystem::temp_directory_path(ec) / (name + "-XXXXXX")).string();
  if (ec || mkdtemp(pattern.data()) == nullptr) {
    std::fprintf(stderr, "%s: cannot make a private work folder\n", name.c_str());
    return 1;
  }
  const std::filesystem::path work = pattern;
  const pid_t parent = getpid();

  std::cout.flush();
  std::fflush(nullptr);
  const pid_t child = fork();
  if (child < 0) {
    std::filesystem::remove_all(work, ec);
    std::fprintf(stderr, "%s: cannot start the report\n", name.c_str());
    return 1;
  }
  if (child == 0) {
    // A parent killed outright (SIGKILL, which it cannot pass on) takes the
    // child with it, rather than leave it reading the ledger, holding the
    // readers' lock and writing its output for nobody.
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (getppid() != parent) _exit(1);  // the parent was gone before that
    signal(SIGPIPE, SIG_IGN);
    const int status = run(work);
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
  signal(SIGINT, SIG_IGN);
  signal(SIGQUIT, SIG_IGN);

  int status = 0;
  while (waitpid(child, &status, 0) < 0) {
    if (errno != EINTR) break;
  }
  std::filesystem::remove_all(work, ec);
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  if (WIFSIGNALED(status)) {
    if (WTERMSIG(status) == SIGPIPE) return kClosedOutputStatus;
    std::fprintf(stderr, "%s: stopped by signal %d\n", name.c_str(), WTERMSIG(status));
  }
  return 1;
}

}  // namespace kav
