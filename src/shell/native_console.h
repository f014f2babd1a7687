// The small routines below the console layer: the cursor on and off, the
// display type and the printer status.
#pragma once

#include "shell/session.h"

namespace kav {

void CURSORON(Session& s);   // shows the text cursor as a thin line
void CURSOROFF(Session& s);  // hides it
// False when the display has no colours: the monochrome settings apply.
bool ISCOLOR(Session& s);
// True when the printer is ready: the folder its jobs go to can be written
// (the data directory's "PRINTOUT", or the user's own, printout_folder.h).
bool ISPRINTER(Session& s);

}  // namespace kav
