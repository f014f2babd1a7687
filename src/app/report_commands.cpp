#include "app/report_commands.h"

#include <vector>

#include "app/main_menu.h"
#include "banking/banking_menu.h"
#include "reports/audit_trail_report.h"
#include "reports/report_menu.h"

namespace kav {
namespace {

// Every command of `rows`, reached from the main-menu entry that runs `menu`.
void AddCommands(std::vector<ReportCommand>& commands, void (*menu)(Session&),
                 std::span<const ReportRow> rows) {
  const MainMenuEntry* opening = nullptr;
  for (const MainMenuEntry& e : MainMenuEntries()) {
    if (e.run == menu) opening = &e;
  }
  for (const ReportRow& row : rows) {
    for (const ReportCommandLine& c : row.commands) {
      commands.push_back({c, opening->letter, opening->access, row.letter, row.access, false});
    }
  }
}

const std::vector<ReportCommand>& Commands() {
  static const std::vector<ReportCommand> commands = [] {
    std::vector<ReportCommand> all;
    AddCommands(all, GLREPORT, ReportMenuEntries());
    AddCommands(all, BANKINFO, BankingMenuEntries());
    for (const ReportCommandLine& c : AuditTrailCommands()) all.push_back({c, 0, 0, 0, 0, true});
    return all;
  }();
  return commands;
}

}  // namespace

std::span<const ReportCommand> ReportCommands() { return Commands(); }

const ReportCommand* FindReportCommand(std::string_view name) {
  for (const ReportCommand& c : Commands()) {
    if (c.name == name) return &c;
  }
  return nullptr;
}

}  // namespace kav
