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
#include <cstring>
#include <functional>
#include <limits>
#include <string>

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

// The command's standard error, read from a pipe as it comes so that a
// command which floods it never blocks on it: the first kErrorsKept bytes are
// kept to say why it failed, the rest read and dropped.
class ErrorCapture {
 public:
  static constexpr size_t kErrorsKept = 4096;

  explicit ErrorCapture(int fd = -1) : fd_(fd) {}
  // The descriptor to poll for more, or -1 once the command's end has closed it.
  int fd() const { return open_ ? fd_.get() : -1; }
  // Reads what is there now, without waiting, up to `at_most` bytes: once
  // the command has ended, something it left running that writes on is
  // not read for ever.
  void Drain(size_t at_most = std::numeric_limits<size_t>::max()) {
    char block[64 * 1024];
    for (size_t read = 0; open_ && read < at_most;) {
      const ssize_t n = ::read(fd_.get(), block, sizeof block);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) {
        if (errno != EAGAIN) open_ = false;
        return;
      }
      if (n == 0) {
        open_ = false;
        return;
      }
      read += static_cast<size_t>(n);
      const size_t room = kErrorsKept - std::min(kept_.size(), kErrorsKept);
      kept_.append(block, std::min(room, static_cast<size_t>(n)));
    }
  }
  const std::string& kept() const { return kept_; }

 private:
  Fd fd_;
  bool open_ = fd_.get() >= 0;
  std::string kept_;
};

// Waits up to `timeout_ms` for `fd` to be ready for `events`, reading the
// command's standard error meanwhile. False when the poll itself failed.
bool PollDraining(int fd, short events, int timeout_ms, ErrorCapture& errors) {
  // poll() passes over a negative descriptor: with none it only sleeps.
  pollfd ready[2] = {{fd, events, 0}, {errors.fd(), POLLIN, 0}};
  if (::poll(ready, 2, timeout_ms) < 0 && errno != EINTR) return false;
  if (ready[1].revents != 0) errors.Drain();
  return true;
}

enum class Written { kAll, kStopped, kOutOfTime };

// Writes all of `bytes` to the non-blocking `fd` before `deadline`, or stops
// at the first error (EPIPE: the command has closed its input, and its exit
// status says whether that was a failure).
Written WriteAll(int fd, std::string_view bytes, const Deadline& deadline, ErrorCapture& errors) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n > 0) {
      bytes.remove_prefix(static_cast<size_t>(n));
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n == 0 || errno != EAGAIN) return Written::kStopped;
    // The pipe is full: a command that never reads must not hold the
    // program past its time, and one that is writing its standard error
    // must not be kept from reading.
    const int left = deadline.RemainingMs();
    if (left == 0) return Written::kOutOfTime;
    if (!PollDraining(fd, POLLOUT, left, errors)) return Written::kStopped;
  }
  return Written::kAll;
}

// Copies the file open on `from` to `to` until its end, the first error or
// the deadline.
Written CopyAll(int from, int to, const Deadline& deadline, ErrorCapture& errors) {
  char block[64 * 1024];
  for (;;) {
    const ssize_t n = ::read(from, block, sizeof block);
    if (n < 0 && errno == EINTR) continue;
    if (n == 0) return Written::kAll;
    if (n < 0) return Written::kStopped;
    const Written w =
        WriteAll(to, std::string_view(block, static_cast<size_t>(n)), deadline, errors);
    if (w != Written::kAll) return w;
  }
}

enum class Waited { kEnded, kOutOfTime, kFailed };

// Waits for `pid` to end, its status in `status`, until `deadline`, reading
// its standard error meanwhile. A pidfd wakes the wait the moment the command
// ends; on a kernel without one the wait looks again every few milliseconds.
Waited WaitFor(pid_t pid, int* status, const Deadline& deadline, ErrorCapture& errors) {
  const Fd ended(static_cast<int>(::syscall(SYS_pidfd_open, pid, 0)));
  for (;;) {
    const pid_t done = ::waitpid(pid, status, WNOHANG);
    if (done == pid) {
      // What it wrote before it ended is in the pipe still (a pipe holds at
      // most 1 MiB); anything it left running that writes on is not waited
      // for.
      errors.Drain(1 << 20);
      return Waited::kEnded;
    }
    if (done < 0 && errno != EINTR) return Waited::kFailed;
    const int left = deadline.RemainingMs();
    if (left == 0) return Waited::kOutOfTime;
    if (ended.get() >= 0) {
      PollDraining(ended.get(), POLLIN, left, errors);
    } else {
      PollDraining(-1, 0, std::min(left, 10), errors);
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
std::string FirstLine(std::string_view said) {
  std::string line;
  for (const char c : said) {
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
Refusal RunWithInput(std::string_view command, chrono::milliseconds limit,
                         const std::function<Written(int, const Deadline&, ErrorCapture&)>& feed) {
  std::vector<std::string> words = PrintCommandWords(command);
  if (words.empty()) return Refusal("The print command is empty");
  const std::string& name = words.front();
  auto cannot_start = [&name](int error) {
    return Refusal("Cannot start " + name + ": " + std::strerror(error));
  };

  int pipe_fds[2];
  if (::pipe2(pipe_fds, O_CLOEXEC) != 0) return cannot_start(errno);
  Fd read_end(pipe_fds[0]);
  Fd write_end(pipe_fds[1]);
  // Only the program's end: the command's input blocks as any input does.
  if (::fcntl(write_end.get(), F_SETFL, O_NONBLOCK) != 0) return cannot_start(errno);
  // Its standard error likewise, read here without waiting.
  if (::pipe2(pipe_fds, O_CLOEXEC) != 0) return cannot_start(errno);
  ErrorCapture errors(pipe_fds[0]);
  Fd errors_end(pipe_fds[1]);
  if (::fcntl(errors.fd(), F_SETFL, O_NONBLOCK) != 0) return cannot_start(errno);

  SpawnActions actions;
  posix_spawn_file_actions_adddup2(actions.get(), read_end.get(), STDIN_FILENO);
  posix_spawn_file_actions_addopen(actions.get(), STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_adddup2(actions.get(), errors_end.get(), STDERR_FILENO);
  SpawnAttributes attributes;

  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);

  pid_t pid = 0;
  const int spawned =
      ::posix_spawnp(&pid, argv[0], actions.get(), attributes.get(), argv.data(), environ);
  read_end.Reset();
  // The command holds the only writing end now, so its end is seen.
  errors_end.Reset();
  if (spawned != 0) return cannot_start(spawned);
  const Deadline deadline(limit);
  Written written;
  {
    IgnoreSigpipe ignore;
    written = feed(write_end.get(), deadline, errors);
    write_end.Reset();
  }
  int status = 0;
  const Waited waited =
      written == Written::kOutOfTime ? Waited::kOutOfTime : WaitFor(pid, &status, deadline, errors);
  if (waited == Waited::kOutOfTime) {
    Kill(pid);
    return Refusal(name + " did not finish within " + LimitText(limit));
  }
  if (waited == Waited::kFailed) return Refusal(name + " could not be waited for");
  if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return Refusal();
  const std::string said = FirstLine(errors.kept());
  if (!said.empty()) {
    // Commands mostly start their complaints with their own name ("lp: ...").
    const std::string program = name.substr(name.find_last_of('/') + 1);
    return Refusal(said.starts_with(program) ? said : name + ": " + said);
  }
  if (WIFSIGNALED(status)) {
    return Refusal(name + " was ended by signal " + std::to_string(WTERMSIG(status)));
  }
  return Refusal(name + " failed with exit status " +
                              std::to_string(WEXITSTATUS(status)));
}

}  // namespace

Refusal PipeToPrintCommand(std::string_view command, std::string_view bytes,
                               chrono::milliseconds limit) {
  return RunWithInput(command, limit,
                      [bytes](int fd, const Deadline& deadline, ErrorCapture& errors) {
                        return WriteAll(fd, bytes, deadline, errors);
                      });
}

Refusal PipeFileToPrintCommand(std::string_view command, const std::filesystem::path& file,
                                   chrono::milliseconds limit) {
  const Fd in(::open(file.c_str(), O_RDONLY | O_CLOEXEC));
  if (in.get() < 0) {
    return Refusal("Cannot read " + file.string() + ": " + std::strerror(errno));
  }
  return RunWithInput(command, limit,
                      [&in](int fd, const Deadline& deadline, ErrorCapture& errors) {
                        return CopyAll(in.get(), fd, deadline, errors);
                      });
}

}  // namespace kav
