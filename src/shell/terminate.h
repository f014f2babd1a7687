// The end of the program. TERMINATE throws EndOfProgram, which main() catches:
// tables close as the stack unwinds, and tests can watch the program end
// without the process exiting. main() restores the terminal and then prints
// the end's message, if it carries one.
#pragma once

#include <string>

#include "shell/session.h"

namespace kav {

struct EndOfProgram {
  int exit_code = 0;
  // One line for the user, printed on a new line once the terminal is back
  // to normal; empty for an ordinary end.
  std::string message;
};

// Ends the print job, sets the colours to "7/0,0/7,0", clears the screen and
// ends the program (throws EndOfProgram).
[[noreturn]] void TERMINATE(Session& s);

// TERMINATE, with `message` printed after it as the ordinary end of the run
// (exit code 0): what the user must know once the screen is gone.
[[noreturn]] void TerminateNoting(Session& s, std::string message);

// TERMINATE, with `message` printed after it and exit code 1: the end when
// the ledger cannot be used ("Missing Ledger files").
[[noreturn]] void TerminateWithMessage(Session& s, std::string message);

// Ends the program at once with `message` and exit code 1, leaving the screen
// as it is ("Data files not found", before any screen of the ledger).
[[noreturn]] void EndAtOnce(std::string message);

}  // namespace kav
