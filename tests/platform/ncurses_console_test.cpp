// The real console on a pseudo-terminal, run in a child process. The child
// has no controlling terminal, so it is never sent SIGWINCH: a size changed
// on the pseudo-terminal is one that ncurses has not heard of, as when a
// window is shrunk and restored faster than ncurses follows.
#include "platform/terminal/ncurses_console.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>

#include "platform/terminal/screen.h"

namespace kav {
namespace {

using Clock = std::chrono::steady_clock;

// The console in a child on the slave side of a pseudo-terminal that starts
// at `rows` x 80; the test drives the master side.
class PtyConsole {
 public:
  explicit PtyConsole(unsigned short rows) {
    master_ = ::posix_openpt(O_RDWR | O_NOCTTY);
    if (master_ < 0 || ::grantpt(master_) != 0 || ::unlockpt(master_) != 0) return;
    Resize(rows);
    const std::string slave_name = ::ptsname(master_);
    int report[2];
    if (::pipe(report) != 0) return;
    child_ = ::fork();
    if (child_ == 0) {
      ::close(report[0]);
      ::close(master_);
      RunChild(slave_name, report[1]);
    }
    ::close(report[1]);
    report_ = report[0];
  }
  ~PtyConsole() {
    if (child_ > 0) {
      ::kill(child_, SIGKILL);
      int status = 0;
      ::waitpid(child_, &status, 0);
    }
    if (report_ >= 0) ::close(report_);
    if (master_ >= 0) ::close(master_);
  }
  PtyConsole(const PtyConsole&) = delete;
  PtyConsole& operator=(const PtyConsole&) = delete;

  // False on a machine that gives no pseudo-terminal.
  bool started() const { return child_ > 0; }

  // Sets the pseudo-terminal's size, as a terminal window does; nobody is
  // signalled.
  void Resize(unsigned short rows) {
    winsize size{};
    size.ws_row = rows;
    size.ws_col = 80;
    ::ioctl(master_, TIOCSWINSZ, &size);
  }
  // Types `keys` on the terminal.
  void Type(const std::string& keys) {
    const ssize_t n = ::write(master_, keys.data(), keys.size());
    (void)n;
  }
  // True once the terminal has shown `text` (since the last call), within 5 s.
  bool Shows(const std::string& text) {
    const auto end = Clock::now() + std::chrono::seconds(5);
    while (output_.find(text) == std::string::npos) {
      if (!Wait(master_, end)) return false;
      char block[4096];
      const ssize_t n = ::read(master_, block, sizeof block);
      if (n <= 0) return false;
      output_.append(block, static_cast<size_t>(n));
    }
    output_.erase(0, output_.find(text) + text.size());
    return true;
  }
  // The child's next report (a letter: 'r' ready, else the key it read), or
  // 0 after 5 s. The terminal's output is read meanwhile so that the child
  // never blocks writing it.
  char NextReport() {
    const auto end = Clock::now() + std::chrono::seconds(5);
    for (;;) {
      pollfd ready[2] = {{report_, POLLIN, 0}, {master_, POLLIN, 0}};
      const int left =
          static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now())
                               .count());
      if (left <= 0 || ::poll(ready, 2, left) <= 0) return 0;
      if (ready[1].revents & POLLIN) {
        char block[4096];
        const ssize_t n = ::read(master_, block, sizeof block);
        if (n > 0) output_.append(block, static_cast<size_t>(n));
      }
      if (ready[0].revents != 0) {
        char c = 0;
        return ::read(report_, &c, 1) == 1 ? c : 0;
      }
    }
  }

 private:
  static bool Wait(int fd, Clock::time_point end) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now());
    if (left.count() <= 0) return false;
    pollfd ready{fd, POLLIN, 0};
    return ::poll(&ready, 1, static_cast<int>(left.count())) > 0;
  }

  // The child: the console on the slave, a screen showing "READY-MARK",
  // then each key it reads reported, until it is killed (or 20 s pass).
  [[noreturn]] static void RunChild(const std::string& slave_name, int report) {
    ::alarm(20);
    const int slave = ::open(slave_name.c_str(), O_RDWR | O_NOCTTY);
    if (slave < 0) ::_exit(2);
    ::dup2(slave, STDIN_FILENO);
    ::dup2(slave, STDOUT_FILENO);
    ::setenv("TERM", "xterm", 1);
    ::unsetenv("LINES");
    ::unsetenv("COLUMNS");
    try {
      NcursesConsole console;
      Screen screen;
      screen.Say(5, 10, "READY-MARK");
      console.Present(screen);
      ::write(report, "r", 1);
      for (;;) {
        const char key = static_cast<char>(console.ReadKey(true));
        if (::write(report, &key, 1) != 1) ::_exit(3);
      }
    } catch (...) {
      ::_exit(4);
    }
  }

  int master_ = -1;
  int report_ = -1;
  pid_t child_ = -1;
  std::string output_;
};

// A terminal back at 80 x 25 that ncurses has not heard of is found by the
// console itself: the screen is drawn again without a key, and the keys typed
// are acted on at once rather than thrown away.
TEST(NcursesConsole, ATerminalThatFitsAgainIsFoundWithoutWaitingForNcurses) {
  PtyConsole pty(24);
  if (!pty.started()) GTEST_SKIP() << "no pseudo-terminal";
  ASSERT_EQ(pty.NextReport(), 'r');
  ASSERT_TRUE(pty.Shows("Please make the terminal at least 80 x 25 (it is 80 x 24)"));
  pty.Resize(25);
  EXPECT_TRUE(pty.Shows("READY-MARK"));
  pty.Type("a");
  EXPECT_EQ(pty.NextReport(), 'a');
  pty.Type("b");
  EXPECT_EQ(pty.NextReport(), 'b');
}

// And one too small again is said so, and its keys are not taken.
TEST(NcursesConsole, ATerminalTooSmallAgainIsSaidSoAndItsKeysAreNotTaken) {
  PtyConsole pty(25);
  if (!pty.started()) GTEST_SKIP() << "no pseudo-terminal";
  ASSERT_EQ(pty.NextReport(), 'r');
  ASSERT_TRUE(pty.Shows("READY-MARK"));
  pty.Resize(24);
  pty.Type("a");
  EXPECT_TRUE(pty.Shows("(it is 80 x 24)"));
  pty.Resize(25);
  EXPECT_TRUE(pty.Shows("READY-MARK"));
  pty.Type("b");
  EXPECT_EQ(pty.NextReport(), 'b');
}

}  // namespace
}  // namespace kav
