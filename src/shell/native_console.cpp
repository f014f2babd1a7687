/*
 * Passes small cursor, display and printer requests on to the session's screen and console and to
 * the printout folder choice.
 */
#include "shell/native_console.h"

#include "shell/printout_folder.h"

namespace kav {

void CURSORON(Session& s) { s.screen.SetCursorShape(CursorShape::kLine); }

void CURSOROFF(Session& s) { s.screen.SetCursorShape(CursorShape::kHidden); }

bool ISCOLOR(Session& s) { return s.console->HasColour(); }

bool ISPRINTER(Session& s) { return ChoosePrintoutFolder(s); }

}  // namespace kav
