// The end of the program. TERMINATE throws EndOfProgram, which main() catches:
// tables close as the stack unwinds, and tests can watch the program end
// without the process exiting.
#pragma once

#include "shell/session.h"

namespace kav {

struct EndOfProgram {
  int exit_code = 0;
};

// Ends the print job, sets the colours to "7/0,0/7,0", clears the screen and
// ends the program (throws EndOfProgram).
[[noreturn]] void TERMINATE(Session& s);

}  // namespace kav
