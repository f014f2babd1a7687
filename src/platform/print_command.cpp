#include "platform/print_command.h"

#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <functional>

#include "platform/text.h"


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

// Writes all of `bytes`, or stops at the first error (EPIPE: the command has
// closed its input, and its exit status says whether that was a failure).
// False when it stopped.
bool WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    bytes.remove_prefix(static_cast<size_t>(n));
  }
  return true;
}

// Copies the file open on `from` to `to` until its end or the first error.
void CopyAll(int from, int to) {
  char block[64 * 1024];
  for (;;) {
    const ssize_t n = ::read(from, block, sizeof block);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0 || !WriteAll(to, std::string_view(block, static_cast<size_t>(n)))) return;
  }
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
  // whatever the terminal layer has set for the program itself.
  SpawnAttributes() {
    posix_spawnattr_init(&attr_);
    sigset_t all, none;
    sigfillset(&all);
    sigemptyset(&none);
    posix_spawnattr_setsigdefault(&attr_, &all);
    posix_spawnattr_setsigmask(&attr_, &none);
    posix_spawnattr_setflags(&attr_, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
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
// its standard input.
CheckResult RunWithInput(std::string_view command, const std::function<void(int)>& feed) {
  std::vector<std::string> words = PrintCommandWords(command);
  if (words.empty()) return CheckResult::Refused("The print command is empty");
  const std::string& name = words.front();

  int pipe_fds[2];
  if (::pipe2(pipe_fds, O_CLOEXEC) != 0) {
    return CheckResult::Refused("Cannot start " + name + ": " + std::strerror(errno));
  }
  Fd read_end(pipe_fds[0]);
  Fd write_end(pipe_fds[1]);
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
  {
    IgnoreSigpipe ignore;
    feed(write_end.get());
    write_end.Reset();
  }
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return CheckResult::Refused(name + " could not be waited for");
  }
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

CheckResult PipeToPrintCommand(std::string_view command, std::string_view bytes) {
  return RunWithInput(command, [bytes](int fd) { WriteAll(fd, bytes); });
}

CheckResult PipeFileToPrintCommand(std::string_view command, const std::filesystem::path& file) {
  const Fd in(::open(file.c_str(), O_RDONLY | O_CLOEXEC));
  if (in.get() < 0) {
    return CheckResult::Refused("Cannot read " + file.string() + ": " + std::strerror(errno));
  }
  return RunWithInput(command, [&in](int fd) { CopyAll(in.get(), fd); });
}

}  // namespace kav
