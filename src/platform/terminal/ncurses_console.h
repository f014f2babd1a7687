// The console of a real terminal, through ncursesw: the 80 x 25 buffer drawn
// with the Unicode glyphs of code page 437 and the PC's 16 foreground and 8
// background colours, keys turned into PC key codes at this edge only.
//
// The terminal is restored on every way out: the destructor, exit(), an
// uncaught exception, and SIGINT, SIGTERM or SIGHUP (the next key read throws
// ConsoleInterrupted; a second signal restores and ends the process at once).
#pragma once

#include <array>
#include <cstdint>

#include "platform/terminal/console.h"
#include "platform/terminal/screen.h"

namespace kav {

class NcursesConsole : public Console {
 public:
  // Takes over the terminal. Throws std::runtime_error when stdin/stdout is
  // not a terminal ncurses can drive. One instance at a time.
  NcursesConsole();
  ~NcursesConsole() override;
  NcursesConsole(const NcursesConsole&) = delete;
  NcursesConsole& operator=(const NcursesConsole&) = delete;

  // A terminal smaller than 80 x 25 shows one line asking for a larger one
  // instead of the screen, until it is resized.
  void Present(const Screen& screen) override;
  // Keys typed while the terminal is too small are not taken. The terminal's
  // own size is asked at every key and every 100 ms of waiting, so the
  // screen comes back, and keys are taken, as soon as it fits again.
  int ReadKey(bool wait) override;
  bool HasColour() const override { return colour_; }

 private:
  void Draw();
  bool TooSmall() const;
  // ncurses learns of a new size only from SIGWINCH, and a window shrunk and
  // restored within a fraction of a second can leave it holding the smaller
  // size for seconds. So the terminal is asked itself (TIOCGWINSZ): a size
  // ncurses has not caught up with is given to it (resizeterm) and the
  // screen drawn again.
  void FollowTerminalSize();
  int TranslateKey(int status, unsigned int ch);

  bool colour_ = false;
  bool bright_colours_ = false;  // 16 foregrounds as colours, not as bold
  Screen shown_;
  bool have_screen_ = false;
};

}  // namespace kav
