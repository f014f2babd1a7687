// kav-report's reports: the commands of the rows of the reports menu and of
// the banking menu (shell/report_row.h), in that order, each with the
// letters and access positions the program checks on the way to it: the
// main-menu letter that opens the row's menu and the row's own; then the
// reports of no menu, which only the manager's password opens (the audit
// trail and its check, reports/audit_trail_report.h). Nothing of a report
// is written here; a row added to either menu is listed here too.
#pragma once

#include <span>
#include <string_view>

#include "shell/report_row.h"

namespace kav {

struct ReportCommand : ReportCommandLine {
  char menu;        // the main-menu letter: 'D' reports, 'K' banking; 0 for none
  int menu_access;  // the access position of that letter, 1-based
  char letter;      // the row's letter in that menu
  int access;       // the row's access position, 1-based
  // Only the manager's password opens it, as the repair menu: a report of
  // no menu (the audit trail and its check), whose positions are 0.
  bool manager_only;
};

std::span<const ReportCommand> ReportCommands();
// The entry of `name`, or nullptr.
const ReportCommand* FindReportCommand(std::string_view name);

}  // namespace kav
