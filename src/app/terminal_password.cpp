/*
 * Reads one line from /dev/tty with echo off, a byte at a time. The old settings go back after the
 * read or, if a signal comes first, through RestoreAndRaise, which finds them in g_saved and
 * g_tty.
 */
#include "app/terminal_password.h"

#include <fcntl.h>
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>

namespace kav {
namespace {

// The terminal's settings while the password is read, for the signal handler
// that puts them back before the program ends.
int g_tty = -1;
struct termios g_saved;

void RestoreAndRaise(int sig) {
  if (g_tty >= 0) tcsetattr(g_tty, TCSAFLUSH, &g_saved);
  // The signal is blocked while its handler runs, so the raised one takes its default action once
  // this returns and the program ends as the signal asks.
  signal(sig, SIG_DFL);
  raise(sig);
}

}  // namespace

std::optional<std::string> AskPasswordOnTerminal(std::string_view prompt) {
  const int tty = ::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (tty < 0) return std::nullopt;
  struct termios saved {};
  if (tcgetattr(tty, &saved) != 0) {
    ::close(tty);
    return std::nullopt;
  }
  // Filled before the handlers are installed, since a signal may arrive at once.
  g_saved = saved;
  g_tty = tty;
  struct sigaction restore {
  }, old_int{}, old_term{}, old_hup{}, old_quit{};
  restore.sa_handler = RestoreAndRaise;
  sigemptyset(&restore.sa_mask);
  sigaction(SIGINT, &restore, &old_int);
  sigaction(SIGTERM, &restore, &old_term);
  sigaction(SIGHUP, &restore, &old_hup);
  sigaction(SIGQUIT, &restore, &old_quit);

  struct termios quiet = saved;
  quiet.c_lflag &= static_cast<tcflag_t>(~(ECHO | ECHONL));
  quiet.c_lflag |= ICANON;
  tcsetattr(tty, TCSAFLUSH, &quiet);
  ssize_t ignored = ::write(tty, prompt.data(), prompt.size());

  std::string line;
  for (;;) {
    char c = 0;
    const ssize_t n = ::read(tty, &c, 1);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0 || c == '\n' || c == '\r') break;
    // Bytes past 256 are read and dropped, so the rest of a long line does not stay waiting in the
    // terminal.
    if (line.size() < 256) line.push_back(c);
  }
  tcsetattr(tty, TCSAFLUSH, &saved);
  ignored = ::write(tty, "\n", 1);
  (void)ignored;
  sigaction(SIGINT, &old_int, nullptr);
  sigaction(SIGTERM, &old_term, nullptr);
  sigaction(SIGHUP, &old_hup, nullptr);
  sigaction(SIGQUIT, &old_quit, nullptr);
  g_tty = -1;
  ::close(tty);
  return line;
}

}  // namespace kav
