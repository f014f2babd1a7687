/*
 * Decides from the session's option and action whether a row may run.
 */
#include "shell/report_row.h"

#include "shell/access_window.h"

namespace kav {

bool RowAllowed(Session& s, const ReportRow& row) {
  return ActionAtPosition(s, s.OPT, s.ACTION, row.access);
}

}  // namespace kav
