#include "platform/printing/print_command.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <limits>

#include "platform/values/text.h"


extern char** environ;

namespace kav {
namespace {

// A file descriptor closed when it goes out of scope.
class Fd {
 public:
  explicit Fd(int fd = -1) : fd_(fd) {}
  ~Fd() { Reset(); }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  int get() const { return fd_; }
  void Reset() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
  }

 private:
  int fd_;
};

// SIGPIPE ignored while the job is written, so that a command which stops
// reading makes write() fail with EPIPE instead of ending the program.
class IgnoreSigpipe {
 public:
  IgnoreSigpipe() {
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    ::sigaction(SIGPIPE, &ignore, &saved_);
  }
  ~IgnoreSigpipe() { ::sigaction(SIGPIPE, &saved_, nullptr); }
  IgnoreSigpipe(const IgnoreSigpipe&) = delete;
  IgnoreSigpipe& operator=(const IgnoreSigpipe&) = delete;

 private:
  struct sigaction saved_ {};
};

namespace chrono = std::chrono;

// The moment the command's time is up.
class Deadline {
 public:
  explicit Deadline(chrono::milliseconds limit) : end_(chrono::steady_clock::now() + limit) {}
  // Whole milliseconds left, rounded up so that poll() never wakes just
  // before the end and spins; 0 once it has passed.
  int RemainingMs() const {
    const auto left = chrono::ceil<chrono::milliseconds>(end_ - chrono::steady_clock::now());
    return left.count() <= 0 ? 0
                             : static_cast<int>(std::min<chrono::milliseconds::rep>(
                                   left.count(), std::numeric_limits<int>::max()));
  }

 private:
  chrono::steady_clock::time_point end_;
};

enum class Written { kAll, kStopped, kOutOfTime };

// Writes all of `bytes` to the non-blocking `fd` before `deadline`, or stops
// at the first error (EPIPE: the command has closed its input, and its exit
// status says whether that was a failure).
Written WriteAll(int fd, std::string_view bytes, const Deadline& deadline) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n > 0) {
      bytes.remove_prefix(static_cast<size_t>(n));
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n == 0 || errno != EAGAIN) return Written::kStopped;
    // The pipe is full: a command that never reads must not hold the
    // program past its time.
    const int left = deadline.RemainingMs();
    if (left == 0) return Written::kOutOfTime;
    pollfd ready{fd, POLLOUT, 0};
    if (::poll(&ready, 1, left) < 0 && errno != EINTR) return Written::kStopped;
  }
  return Written::kAll;
}

// Copies the file open on `from` to `to` until its end, the first error or
// the deadline.
Written CopyAll(int from, int to, const Deadline& deadline) {
  char block[64 * 1024];
  for (;;) {
    const ssize_t n = ::read(from, block, sizeof block);
    if (n < 0 && errno == EINTR) continue;
    if (n == 0) return Written::kAll;
    if (n < 0) return Written::kStopped;
    const Written w = WriteAll(to, std::string_view(block, static_cast<size_t>(n)), deadline);
    if (w != Written::kAll) return w;
  }
}

enum class Waited { kEnded, kOutOfTime, kFailed };

// Waits for `pid` to end, its status in `status`, until `deadline`. A pidfd
// wakes the wait the moment the command ends; on a kernel without one the
// wait looks again every few milliseconds.
Waited WaitFor(pid_t pid, int* status, const Deadline& deadline) {
  const Fd ended(static_cast<int>(::syscall(SYS_pidfd_open, pid, 0)));
  for (;;) {
    const pid_t done = ::waitpid(pid, status, WNOHANG);
    if (done == pid) return Waited::kEnded;
    if (done < 0 && errno != EINTR) return Waited::kFailed;
    const int left = deadline.RemainingMs();
    if (left == 0) return Waited::kOutOfTime;
    if (ended.get() >= 0) {
      pollfd ready{ended.get(), POLLIN, 0};
      ::poll(&ready, 1, left);
    } else {
      ::poll(nullptr, 0, std::min(left, 10));
    }
  }
}

// Kills the command and whatever it started in its process group, and reaps
// it, so that a command out of time leaves nothing running behind it.
void Kill(pid_t pid) {
  ::kill(-pid, SIGKILL);
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
}

// "30 s" or "200 ms".
std::string LimitText(chrono::milliseconds limit) {
  return limit.count() % 1000 == 0 ? std::to_string(limit.count() / 1000) + " s"
                                   : std::to_string(limit.count()) + " ms";
}

// The first line the command wrote to its standard error, printable
// characters only, blanks at its ends removed.
std::string FirstLine(int fd) {
  char buffer[256];
  if (::lseek(fd, 0, SEEK_SET) != 0) return {};
  const ssize_t n = ::read(fd, buffer, sizeof buffer);
  std::string line;
  for (ssize_t i = 0; i < n; ++i) {
    const char c = buffer[i];
    if (c == '\n' || c == '\r') break;
    line += (static_cast<unsigned char>(c) < 32 || c == 127) ? ' ' : c;
  }
  return std::string(Trim(line));
}

class SpawnActions {
 public:
  SpawnActions() { posix_spawn_file_actions_init(&actions_); }
  ~SpawnActions() { posix_spawn_file_actions_destroy(&actions_); }
  SpawnActions(const SpawnActions&) = delete;
  SpawnActions& operator=(const SpawnActions&) = delete;
  posix_spawn_file_actions_t* get() { return &actions_; }

 private:
  posix_spawn_file_actions_t actions_;
};

class SpawnAttributes {
 public:
  // The command starts with every signal at its default and none blocked,
  // whatever the terminal layer has set for the program itself. It starts a
  // process group of its own, so that a command out of time is killed with
  // everything it started (a script's children too), and so that one that
  // tries to read the terminal is stopped rather than taking the keyboard.
  SpawnAttributes() {
    posix_spawnattr_init(&attr_);
    sigset_t all, none;
    sigfillset(&all);
    sigemptyset(&none);
    posix_spawnattr_setsigdefault(&attr_, &all);
    posix_spawnattr_setsigmask(&attr_, &none);
    posix_spawnattr_setpgroup(&attr_, 0);
    posix_spawnattr_setflags(
        &attr_, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETPGROUP);
  }
  ~SpawnAttributes() { posix_spawnattr_destroy(&attr_); }
  SpawnAttributes(const SpawnAttributes&) = delete;
  SpawnAttributes& operator=(const SpawnAttributes&) = delete;
  posix_spawnattr_t* get() { return &attr_; }

 private:
  posix_spawnattr_t attr_;
};

// A temporary file for the command's standard error, gone once closed.
int TemporaryFile() {
  std::FILE* f = std::tmpfile();
  if (f == nullptr) return -1;
  const int fd = ::dup(::fileno(f));
  std::fclose(f);
  if (fd >= 0) ::fcntl(fd, F_SETFD, FD_CLOEXEC);
  return fd;
}

}  // namespace

std::vector<std::string> PrintCommandWords(std::string_view command) {
  std::vector<std::string> words;
  size_t i = 0;
  while (i < command.size()) {
    while (i < command.size() && (command[i] == ' ' || command[i] == '\t')) ++i;
    const size_t start = i;
    while (i < command.size() && command[i] != ' ' && command[i] != '\t') ++i;
    if (i > start) words.emplace_back(command.substr(start, i - start));
  }
  return words;
}

namespace {

// Runs `command` with what `feed` writes to the descriptor it is given on
// its standard input, all within `limit`.
CheckResult RunWithInput(std::string_view command, chrono::milliseconds limit,
                         const std::function<Written(int, const Deadline&)>& feed) {
  std::vector<std::string> words = PrintCommandWords(command);
  if (words.empty()) return CheckResult::Refused("The print command is empty");
  const std::string& name = words.front();

  int pipe_fds[2];
  if (::pipe2(pipe_fds, O_CLOEXEC) != 0) {
    return CheckResult::Refused("Cannot start " + name + ": " + std::strerror(errno));
  }
  Fd read_end(pipe_fds[0]);
  Fd write_end(pipe_fds[1]);
  // Only the program's end: the command's input blocks as any input does.
  if (::fcntl(write_end.get(), F_SETFL, O_NONBLOCK) != 0) {
    return CheckResult::Refused("Cannot start " + name + ": " + std::strerror(errno));
  }
  Fd errors(TemporaryFile());

  SpawnActions actions;
  posix_spawn_file_actions_adddup2(actions.get(), read_end.get(), STDIN_FILENO);
  posix_spawn_file_actions_addopen(actions.get(), STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  if (errors.get() >= 0) {
    posix_spawn_file_actions_adddup2(actions.get(), errors.get(), STDERR_FILENO);
  } else {
    posix_spawn_file_actions_addopen(actions.get(), STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  }
  SpawnAttributes attributes;

  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);

  pid_t pid = 0;
  const int spawned =
      ::posix_spawnp(&pid, argv[0], actions.get(), attributes.get(), argv.data(), environ);
  read_end.Reset();
  if (spawned != 0) {
    return CheckResult::Refused("Cannot start " + name + ": " + std::strerror(spawned));
  }
  const Deadline deadline(limit);
  Written written;
  {
    IgnoreSigpipe ignore;
    written = feed(write_end.get(), deadline);
    write_end.Reset();
  }
  int status = 0;
  const Waited waited =
      written == Written::kOutOfTime ? Waited::kOutOfTime : WaitFor(pid, &status, deadline);
  if (waited == Waited::kOutOfTime) {
    Kill(pid);
    return CheckResult::Refused("the print command did not finish within " + LimitText(limit));
  }
  if (waited == Waited::kFailed) return CheckResult::Refused(name + " could not be waited for");
  if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return CheckResult::Accepted();
  const std::string said = errors.get() >= 0 ? FirstLine(errors.get()) : std::string();
  if (!said.empty()) {
    // Commands mostly start their complaints with their own name ("lp: ...").
    const std::string program = name.substr(name.find_last_of('/') + 1);
    return CheckResult::Refused(said.starts_with(program) ? said : name + ": " + said);
  }
  if (WIFSIGNALED(status)) {
    return CheckResult::Refused(name + " was ended by signal " + std::to_string(WTERMSIG(status)));
  }
  return CheckResult::Refused(name + " failed with exit status " +
                              std::to_string(WEXITSTATUS(status)));
}

}  // namespace

CheckResult PipeToPrintCommand(std::string_view command, std::string_view bytes,
                               chrono::milliseconds limit) {
  return RunWithInput(command, limit, [bytes](int fd, const Deadline& deadline) {
    return WriteAll(fd, bytes, deadline);
  });
}

CheckResult PipeFileToPrintCommand(std::string_view command, const std::filesystem::path& file,
                                   chrono::milliseconds limit) {
  const Fd in(::open(file.c_str(), O_RDONLY | O_CLOEXEC));
  if (in.get() < 0) {
    return CheckResult::Refused("Cannot read " + file.string() + ": " + std::strerror(errno));
  }
  return RunWithInput(command, limit, [&in](int fd, const Deadline& deadline) {
    return CopyAll(in.get(), fd, deadline);
  });
}

}  // namespace kav
