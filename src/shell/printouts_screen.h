// The printouts screen, reached with F8 at every letter prompt: the jobs of
// the folder this session prints into (PrintoutsFolder: the data directory's
// "PRINTOUT", or the user's own folder of a read-only ledger), newest first,
// with report name, date and time written, and pages. Up/Down, PgUp/PgDn and
// Home/End choose a job, Enter reads it (printout_viewer.h), Esc goes back.
// F1 shows the help of screen id "PRINTS".
#pragma once

#include "shell/session.h"

namespace kav {

// Runs the screen until Esc, then puts back the screen, its colour, the
// cursor (position and shape) and SCNID exactly as they were.
void ShowPrintouts(Session& s);

}  // namespace kav
