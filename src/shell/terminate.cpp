#include "shell/terminate.h"

#include "platform/error.h"

namespace kav {

void TERMINATE(Session& s) {
  s.device_printer = false;
  s.print_on = false;
  try {
    s.printer.EndJob();
  } catch (const KavError&) {
    // A spool that cannot be finished does not keep the program from ending.
  }
  s.screen.SetColour("7/0,0/7,0");
  s.screen.Clear();
  s.screen.SetCursorShape(CursorShape::kLine);
  s.keyboard.Refresh();
  throw EndOfProgram{0};
}

}  // namespace kav
