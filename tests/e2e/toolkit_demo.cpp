// toolkit_demo [DIR]: a small program built from the screen toolkit, for the
// end-to-end test and for a person to try in a real terminal. A framed menu
// of two columns; A asks a yes/no question, B reads a small form, C shows a
// message, F1 shows help, F9 the status line, F10 or Q ends it.
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "platform/values/clock.h"
#include "platform/terminal/console.h"
#include "platform/terminal/ncurses_console.h"
#include "shell/console_io.h"
#include "shell/frame.h"
#include "shell/prompts.h"
#include "shell/session.h"
#include "shell/terminate.h"

namespace kav {
namespace {

void DrawMenu(Session& s) {
  s.SCNID = "TOP";
  MENUT(s, "TOOLKIT DEMO MENU");
  const char* left[] = {"Ask a Question", "Fill in a Form", "Show a Message"};
  const char* right[] = {"Browse Options", "Quit Hint"};
  for (int i = 0; i < 3; ++i) {
    s.screen.Say(7 + i * 2, 4, std::string(1, static_cast<char>('A' + i)) + s.PROMPT + left[i]);
  }
  for (int i = 0; i < 2; ++i) {
    s.screen.Say(7 + i * 2, 38, std::string(1, static_cast<char>('D' + i)) + s.PROMPT + right[i]);
  }
  s.screen.SetColour(s.INFO);
  s.screen.Say(24, 0, s.WINDOW);
  s.screen.SetColour(s.NORMAL);
}

void FillForm(Session& s) {
  std::string code = "          ";
  Money amount;
  Date when;
  int month = 1;
  MENUT(s, "DEMO FORM");
  s.screen.Say(8, 10, "Account code");
  s.screen.Say(10, 10, "Amount");
  s.screen.Say(12, 10, "Date");
  s.screen.Say(14, 10, "Month");
  ESCQUIT(s);
  Form form = NewForm(s);
  form.Get(8, 30, code, "@! NNNN-99-99");
  form.Get(10, 30, amount, "9999999.99");
  form.Get(12, 30, when);
  form.Get(14, 30, month, "99").Range(1, 12);
  form.Read();
  ERRLST(s,
         form.last_key() == 27 ? std::string("Form abandoned") : std::string("Form read: ") + code);
}

int Run(const std::filesystem::path& dir) {
  Session s(dir, std::make_unique<NcursesConsole>(), std::make_unique<SystemClock>());
  s.TITLE = "DEMO COMPANY LTD";
  s.WINDOW = "Periods 01/01/26 to 31/12/26   Current period 1";
  s.NORMAL = "W/N,N/W,N";
  s.HILITE = "W+/B,N/W,N";
  s.INFO = "GR+/N,N/W,N";
  s.TITCOL = "BG+/N,N/W,N";
  s.ERRCOL = "R+/N,N/W,N";
  try {
    for (;;) {
      DrawMenu(s);
      GETOPD(s, s.OPT, "ABCDEQ", 7, 4, 38, "D", " DOS");
      if (s.OPT == "Q") break;
      if (s.OPT == "A") {
        ERRLST(s, GETYN(s, "Is this a good day") ? "You said Yes" : "You said No");
      } else if (s.OPT == "B") {
        FillForm(s);
      } else if (s.OPT == "D") {
        s.ACTION.assign(1, 'W');
        std::string opt;
        GETOPT8(s, opt, "DEMO");
        ERRLST(s, std::string("Option ") + opt);
      } else {
        ERRLST(s, std::string("You chose ") + s.OPT);
      }
      // Show the answer until a key is pressed, then draw the menu again.
      s.keyboard.Inkey(true);
    }
    TERMINATE(s);
  } catch (const EndOfProgram& end) {
    return end.exit_code;
  }
}

}  // namespace
}  // namespace kav

int main(int argc, char** argv) {
  const std::filesystem::path dir = argc > 1 ? argv[1] : ".";
  try {
    return kav::Run(dir);
  } catch (const kav::ConsoleInterrupted& e) {
    return 128 + e.signal_number();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "toolkit_demo: %s\n", e.what());
    return 1;
  }
}
