// A console presents the screen buffer and reads keys: the ncurses console
// in a real terminal, the headless console in tests.
#pragma once

#include <stdexcept>

#include "platform/terminal/screen.h"

namespace kav {

class Console {
 public:
  virtual ~Console() = default;

  // Shows the buffer, its colours and its cursor.
  virtual void Present(const Screen& screen) = 0;
  // The next key as a PC key code (platform/terminal/keys.h). Without `wait`, 0 when
  // no key is pending; with it, blocks until a key arrives.
  virtual int ReadKey(bool wait) = 0;
  // False on a display without colours (the monochrome settings apply).
  virtual bool HasColour() const = 0;
};

// The terminal asked the program to end (SIGINT, SIGTERM, SIGHUP). Thrown from
// a key read, so tables close as the stack unwinds; main() catches it.
class ConsoleInterrupted : public std::runtime_error {
 public:
  explicit ConsoleInterrupted(int signal_number)
      : std::runtime_error("interrupted by a signal"), signal_number_(signal_number) {}
  int signal_number() const { return signal_number_; }

 private:
  int signal_number_;
};

}  // namespace kav
