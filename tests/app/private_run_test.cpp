// A command-line program's run in a child with a private work folder: the
// folder goes when the run ends, and a parent killed outright takes the
// child with it, so that no orphan goes on reading the ledger.
#include "app/private_run.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <thread>

namespace kav {
namespace {

namespace fs = std::filesystem;

TEST(PrivateRunTest, TheFolderGoesWithTheRunAndItsStatusComesBack) {
  int pipe_fd[2];
  ASSERT_EQ(pipe(pipe_fd), 0);
  const int status = RunWithPrivateFolder("kav-test", [&](const fs::path& work) {
    const std::string path = work.string();
    (void)!write(pipe_fd[1], path.data(), path.size());
    return fs::is_directory(work) ? 7 : 0;
  });
  close(pipe_fd[1]);
  char buf[4096];
  const ssize_t n = read(pipe_fd[0], buf, sizeof buf);
  close(pipe_fd[0]);
  ASSERT_GT(n, 0);
  EXPECT_EQ(status, 7);
  EXPECT_FALSE(fs::exists(std::string(buf, static_cast<size_t>(n))));
}

TEST(PrivateRunTest, AParentKilledOutrightTakesTheChildWithIt) {
  // Orphans come back to this process, so that the child's end is seen here
  // whatever the machine's first process does with them.
  ASSERT_EQ(prctl(PR_SET_CHILD_SUBREAPER, 1), 0);
  int pipe_fd[2];
  ASSERT_EQ(pipe(pipe_fd), 0);
  const pid_t parent = fork();
  ASSERT_GE(parent, 0);
  if (parent == 0) {
    close(pipe_fd[0]);
    _exit(RunWithPrivateFolder("kav-test", [&](const fs::path&) {
      const pid_t me = getpid();
      (void)!write(pipe_fd[1], &me, sizeof me);
      std::this_thread::sleep_for(std::chrono::seconds(60));
      return 0;
    }));
  }
  close(pipe_fd[1]);
  pid_t child = 0;
  ASSERT_EQ(read(pipe_fd[0], &child, sizeof child), static_cast<ssize_t>(sizeof child));
  close(pipe_fd[0]);
  kill(parent, SIGKILL);
  int status = 0;
  ASSERT_EQ(waitpid(parent, &status, 0), parent);
  // Without the parent's death signal the child would sleep its minute out
  // and end with status 0.
  ASSERT_EQ(waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
  prctl(PR_SET_CHILD_SUBREAPER, 0);
}

}  // namespace
}  // namespace kav
