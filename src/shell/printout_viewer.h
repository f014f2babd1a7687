// One printout read on the screen: its readable copy over rows 0 to 22, the
// message line on row 23, and on row 24 the job, its title, the page of the
// top row and the keys. F1 shows the help of screen id "PRVIEW".
//
//   Up, Down      a row            PgUp, PgDn   a screen
//   Home, End     the first and the last screen
//   Left, Right   across a page wider than the screen
//   /             a text to find (any case), from the top row on
//   n             the same text again, further down, then from the top
//   Esc           back
#pragma once

#include "shell/printout_jobs.h"
#include "shell/session.h"

namespace kav {

// Shows `job` until Esc. The screen is left as the viewer drew it: the
// caller puts its own back.
void ViewPrintout(Session& s, const PrintoutJob& job);

}  // namespace kav
