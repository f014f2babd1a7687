// The printed reports that can be run from the command line, one declarative
// table: each by its name in words, the menu it is reached from and its
// letter there (whose access positions govern it), its options (the prompts
// of its form) and the procedure that fills its parameters from them and
// prints it. Each entry prints with the report's own code, from the same
// parameter structure its screen form fills.
#pragma once

#include <map>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "ledger/file_set.h"
#include "shell/report_arguments.h"
#include "shell/session.h"

namespace kav {

// The options given for a report: the values of its prompts, by option name
// without "--", and whether --paged was given.
struct ReportOptions {
  std::map<std::string, std::string> typed;
  bool paged = false;
};

struct ReportCommand {
  std::string_view name;  // "trial-balance"
  char menu;              // the main-menu letter: 'D' reports, 'K' banking
  char letter;            // the report's letter in that menu
  std::string_view what;  // one line for --help
  // The option names of the report's own prompts, in the form's order,
  // with the kind of value each takes ("from CODE").
  std::vector<std::string_view> options;
  bool paged;  // the report asks "Paged or Continuous?": --paged is an option
  // The tables it reads, checked for damage before it runs.
  std::vector<std::string FileNames::*> tables;
  // Fills the report's parameters from `o` as its form would and prints it,
  // output on the printer. A refused value is returned, nothing printed.
  Refusal (*run)(Session& s, const ReportOptions& o);
  // Only the manager's password opens it, as the repair menu: the audit
  // trail and its check.
  bool manager_only = false;
  // A refusal of `run` comes after its printout, which is still delivered:
  // a check whose findings are its report.
  bool delivers_when_refused = false;
};

std::span<const ReportCommand> ReportCommands();
// The entry of `name`, or nullptr.
const ReportCommand* FindReportCommand(std::string_view name);

// The access-string positions the program checks on the way to the report:
// the main-menu letter's (offset 1) and the report letter's (offset 13 in the
// reports menu, 24 in the banking menu), 1-based.
int MenuAccessPosition(const ReportCommand& c);
int ReportAccessPosition(const ReportCommand& c);

}  // namespace kav
