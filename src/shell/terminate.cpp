/*
 * Ends the program by throwing EndOfProgram, so destructors run on the way out. Apart from
 * EndAtOnce, each ending first closes the print job and clears the screen.
 */
#include "shell/terminate.h"

#include <utility>

#include "platform/values/error.h"

namespace kav {
namespace {

void RestorePlainScreen(Session& s) {
  // Both printer switches go off before EndJob, so they are cleared even when it throws a
  // KavError.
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
}

}  // namespace

void TERMINATE(Session& s) {
  RestorePlainScreen(s);
  throw EndOfProgram{0, {}};
}

void TerminateNoting(Session& s, std::string message) {
  RestorePlainScreen(s);
  throw EndOfProgram{0, std::move(message)};
}

void TerminateWithMessage(Session& s, std::string message) {
  RestorePlainScreen(s);
  throw EndOfProgram{1, std::move(message)};
}

void EndAtOnce(std::string message) { throw EndOfProgram{1, std::move(message)}; }

}  // namespace kav
