// The creation of a new ledger when the data directory holds none: the
// manager password, the title, every table from its template, the calendar
// questions and, on request, a starting chart and budget imported from the
// text files of the companion budgeting product (folder "\ZEPH\").
#pragma once

#include "shell/session.h"

namespace kav {

// The whole dialogue; the interface folder "ZEPH" is looked for under
// s.interface_root. The ledger exists (its system record is written) only
// when the dialogue runs to its end; abandoned or failed, it leaves no record,
// shows why until a key is pressed, and the next start asks again. Leaves
// every table closed.
void NEWPROJ(Session& s);

// The calendar questions: period type, kind of month, first end-of-period
// date and number of periods. Sets s.cal (FIRSTDATE, PERSIZE, PERTYPE,
// MAXPERIODS). Esc does not skip the period type nor the number of periods,
// so every ledger has a calendar; at the month questions it answers no.
void BPERFILE(Session& s);

}  // namespace kav
