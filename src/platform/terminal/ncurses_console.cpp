/*
 * Drives the terminal through ncurses: the constructor saves the terminal's modes, installs
 * signal, exit and terminate handlers and sets up colour pairs, Present copies a screen and draws
 * it, and ReadKey polls for input and translates it. The process-wide state at the top lets the
 * handlers restore the terminal without the object. A first signal is just recorded and surfaces
 * as an exception from ReadKey; g_active keeps the destructor and the emergency path from both
 * restoring.
 */
#include "platform/terminal/ncurses_console.h"

#ifndef NCURSES_WIDECHAR
#define NCURSES_WIDECHAR 1
#endif
#include <curses.h>
#include <langinfo.h>
#include <sys/ioctl.h>
#include <term.h>
#include <termios.h>
#include <unistd.h>

#include <clocale>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <stdexcept>
#include <string>

#include "platform/values/cp437.h"
#include "platform/terminal/keys.h"

namespace kav {
namespace {

// State shared with the signal handlers and the emergency restore: only
// plain data, filled before any handler can run.
volatile std::sig_atomic_t g_signal = 0;
bool g_active = false;
bool g_have_termios = false;
struct termios g_saved_termios;
char g_reset_sequence[256];  // leave the alternate screen, show cursor, plain attributes
size_t g_reset_length = 0;
std::terminate_handler g_previous_terminate = nullptr;
struct sigaction g_previous_actions[3];
constexpr int kSignals[3] = {SIGINT, SIGTERM, SIGHUP};

// Restores the terminal with async-signal-safe calls only.
void EmergencyRestore() {
  // The exit handler runs even after the destructor has restored the terminal; the flag makes that
  // call do nothing.
  if (!g_active) return;
  g_active = false;
  if (g_reset_length > 0) {
    ssize_t ignored = write(STDOUT_FILENO, g_reset_sequence, g_reset_length);
    (void)ignored;
  }
  if (g_have_termios) tcsetattr(STDIN_FILENO, TCSANOW, &g_saved_termios);
}

void OnSignal(int signal_number) {
  if (g_signal != 0) {  // the program did not reach a key read in time
    EmergencyRestore();
    // 128 plus the number is the shell's convention for death by signal: SIGTERM, 15, gives 143.
    // _exit skips exit handlers and destructors, which must not run inside a signal handler.
    _exit(128 + signal_number);
  }
  g_signal = signal_number;
}

void OnTerminate() {
  EmergencyRestore();
  if (g_previous_terminate) g_previous_terminate();
  std::abort();
}

void AppendCapability(const char* name) {
  const char* cap = tigetstr(const_cast<char*>(name));
  // tigetstr returns null for a capability the terminal lacks and -1 for a name that is not a
  // string capability.
  if (cap == nullptr || cap == reinterpret_cast<char*>(-1)) return;
  const size_t len = std::strlen(cap);
  // A sequence that does not fit is left out whole, since half an escape sequence would garble the
  // terminal.
  if (g_reset_length + len >= sizeof g_reset_sequence) return;
  std::memcpy(g_reset_sequence + g_reset_length, cap, len);
  g_reset_length += len;
}

// PC colour numbers (blue 1, green 2, red 4) to curses colours.
constexpr short kCursesColour[8] = {COLOR_BLACK, COLOR_BLUE,    COLOR_GREEN,  COLOR_CYAN,
                                    COLOR_RED,   COLOR_MAGENTA, COLOR_YELLOW, COLOR_WHITE};

}  // namespace

NcursesConsole::NcursesConsole() {
  if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO)) {
    throw std::runtime_error("KAV needs a terminal");
  }
  std::setlocale(LC_ALL, "");
  // The glyphs go out as UTF-8: a terminal started without a UTF-8 locale
  // still gets them rather than question marks.
  if (std::strcmp(nl_langinfo(CODESET), "UTF-8") != 0) std::setlocale(LC_CTYPE, "C.UTF-8");
  // Saved before newterm, which changes the modes; afterwards the original ones could no longer be
  // read.
  g_have_termios = tcgetattr(STDIN_FILENO, &g_saved_termios) == 0;
  if (newterm(nullptr, stdout, stdin) == nullptr) {
    throw std::runtime_error("this terminal cannot be used (check TERM)");
  }
  g_reset_length = 0;
  // tigetstr needs the terminal description that newterm loads, so the reset bytes are gathered
  // here and not in the handler, where looking them up would not be async-signal-safe.
  AppendCapability("rmcup");
  AppendCapability("sgr0");
  AppendCapability("cnorm");
  g_active = true;
  g_signal = 0;
  g_previous_terminate = std::set_terminate(OnTerminate);
  std::atexit([] { EmergencyRestore(); });
  for (int i = 0; i < 3; ++i) {
    struct sigaction action;
    std::memset(&action, 0, sizeof action);
    action.sa_handler = OnSignal;
    sigemptyset(&action.sa_mask);
    sigaction(kSignals[i], &action, &g_previous_actions[i]);
  }

  raw();  // Ctrl-C, Ctrl-S ... arrive as the PC key codes they stand for
  noecho();
  // Keeps Enter as code 13 instead of letting curses turn it into a newline.
  nonl();
  keypad(stdscr, TRUE);
  set_escdelay(25);
  intrflush(stdscr, FALSE);
  scrollok(stdscr, FALSE);

  if (has_colors() && start_color() == OK && COLORS >= 8) {
    colour_ = true;
    // Pair 0 is reserved by curses, so pairs are numbered fg * 8 + bg + 1; the highest, 15 * 8 + 7
    // + 1, is 128, and 129 pairs must exist.
    bright_colours_ = COLORS >= 16 && COLOR_PAIRS >= 16 * 8 + 1;
    const int foregrounds = bright_colours_ ? 16 : 8;
    for (int fg = 0; fg < foregrounds; ++fg) {
      for (int bg = 0; bg < 8; ++bg) {
        // Curses numbers red 1 and blue 4, the PC the reverse: bright blue, 9, becomes 4 + 8 = 12.
        const short curses_fg = static_cast<short>(kCursesColour[fg & 7] + ((fg & 8) ? 8 : 0));
        init_pair(static_cast<short>(fg * 8 + bg + 1), curses_fg, kCursesColour[bg]);
      }
    }
  }
}

NcursesConsole::~NcursesConsole() {
  if (g_active) {
    curs_set(1);
    endwin();
    g_active = false;
  }
  for (int i = 0; i < 3; ++i) sigaction(kSignals[i], &g_previous_actions[i], nullptr);
  std::set_terminate(g_previous_terminate);
}

bool NcursesConsole::TooSmall() const { return LINES < Screen::kRows || COLS < Screen::kCols; }

void NcursesConsole::Present(const Screen& screen) {
  // Copied so that a resize can redraw without the caller.
  shown_ = screen;
  have_screen_ = true;
  Draw();
}

void NcursesConsole::Draw() {
  if (TooSmall()) {
    erase();
    const std::string line = "Please make the terminal at least 80 x 25 (it is " +
                             std::to_string(COLS) + " x " + std::to_string(LINES) + ")";
    mvaddnstr(0, 0, line.c_str(), COLS);
    curs_set(0);
    refresh();
    return;
  }
  if (!have_screen_) return;
  for (int r = 0; r < Screen::kRows; ++r) {
    for (int c = 0; c < Screen::kCols; ++c) {
      const Cell cell = shown_.At(r, c);
      // Low four bits foreground, next three background, top bit blink: 0x1F is bright white on
      // blue, pair 15 * 8 + 1 + 1 = 122, or with eight colours pair 58 plus bold.
      const int fg = cell.attr & 0x0F;
      const int bg = (cell.attr >> 4) & 0x07;
      attr_t attrs = A_NORMAL;
      short pair = 0;
      if (colour_) {
        const int pair_fg = bright_colours_ ? fg : (fg & 7);
        pair = static_cast<short>(pair_fg * 8 + bg + 1);
        if (!bright_colours_ && (fg & 8)) attrs |= A_BOLD;
      } else {
        // Monochrome: a lit background is reverse video, bright is bold,
        // blue foreground (the MDA's underline) underlines.
        if (bg != 0 && (fg & 7) == 0) attrs |= A_REVERSE;
        if (fg & 8) attrs |= A_BOLD;
        if ((fg & 7) == 1) attrs |= A_UNDERLINE;
      }
      if (cell.attr & 0x80) attrs |= A_BLINK;
      wchar_t glyph[2] = {static_cast<wchar_t>(Cp437ToUnicode(cell.ch)), L'\0'};
      cchar_t cc;
      setcchar(&cc, glyph, attrs, pair, nullptr);
      mvadd_wch(r, c, &cc);  // the bottom-right cell reports ERR yet is drawn
    }
  }
  switch (shown_.cursor_shape()) {
    case CursorShape::kHidden:
      curs_set(0);
      break;
    case CursorShape::kLine:
      curs_set(1);
      break;
    case CursorShape::kBlock:
      // A terminal without a very visible cursor reports ERR and gets the normal one.
      if (curs_set(2) == ERR) curs_set(1);
      break;
  }
  // Comes after the cells, because drawing them moved the curses cursor.
  move(shown_.cursor_row(), shown_.cursor_col());
  refresh();
}

int NcursesConsole::TranslateKey(int status, unsigned int ch) {
  if (status == KEY_CODE_YES) {
    switch (ch) {
      case KEY_UP:
        return kKeyUp;
      case KEY_DOWN:
        return kKeyDown;
      case KEY_LEFT:
        return kKeyLeft;
      case KEY_RIGHT:
        return kKeyRight;
      case KEY_HOME:
      case KEY_FIND:
      case KEY_A1:
      case KEY_BEG:
        return kKeyHome;
      case KEY_END:
      case KEY_SELECT:
      case KEY_C1:
      case KEY_LL:
        return kKeyEnd;
      case KEY_PPAGE:
      case KEY_A3:
        return kKeyPgUp;
      case KEY_NPAGE:
      case KEY_C3:
        return kKeyPgDn;
      case KEY_IC:
        return kKeyIns;
      case KEY_DC:
        return kKeyDel;
      case KEY_BACKSPACE:
        return kKeyBackspace;
      case KEY_ENTER:
        return kKeyEnter;
      // Shift-Tab acts as Up, which in a form goes back one field.
      case KEY_BTAB:
        return kKeyUp;
      case KEY_RESIZE:
        Draw();
        return 0;
      default:
        if (ch >= static_cast<unsigned>(KEY_F(1)) && ch <= static_cast<unsigned>(KEY_F(10))) {
          return KeyF(static_cast<int>(ch) - KEY_F0);
        }
        return 0;
    }
  }
  switch (ch) {
    case 127:
      return kKeyBackspace;  // the terminal's DEL byte is the Backspace key
    case '\n':
      return kKeyEnter;
    default:
      break;
  }
  // ASCII codes pass unchanged, control keys included: Ctrl-W arrives as 23, which is kKeyCtrlW.
  if (ch < 128) return static_cast<int>(ch);
  const int code = UnicodeToCp437(static_cast<char32_t>(ch));
  return code < 0 ? 0 : code;
}

void NcursesConsole::FollowTerminalSize() {
  winsize size{};
  if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) != 0 || size.ws_row == 0 || size.ws_col == 0) return;
  if (size.ws_row == LINES && size.ws_col == COLS) return;
  resizeterm(size.ws_row, size.ws_col);
  Draw();
}

int NcursesConsole::ReadKey(bool wait) {
  // Waiting reads wake every 100 ms to notice a signal, and a size that
  // ncurses has not caught up with.
  timeout(wait ? 100 : 0);
  for (;;) {
    // g_signal is not cleared here, so each later read throws again until a new console is
    // constructed.
    if (g_signal != 0) throw ConsoleInterrupted(g_signal);
    wint_t ch = 0;
    const int status = get_wch(&ch);
    FollowTerminalSize();
    if (status == ERR) {
      if (!wait) return 0;
      continue;
    }
    const int key = TranslateKey(status, static_cast<unsigned int>(ch));
    // The size was brought up to date just above. A waiting read drops a key that has no code or
    // finds the terminal too small, and keeps waiting.
    if (key != 0 && !TooSmall()) return key;
    if (!wait) return 0;
  }
}

}  // namespace kav
