// One row of the reports menu or the banking menu: everything known of one
// letter, in one place. The menu draws the row's label at its row and
// column, checks its access position and runs its screen; kav-report lists
// the row's commands, checks the same access position and runs a command
// from its options. A row with no command (the bank list, the cheque books,
// the reconciliation screen, the statement import) is a menu letter only.
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "ledger/file_set.h"
#include "platform/values/refusal.h"
#include "shell/session.h"

namespace kav {

// The options given for a report on the command line: the values of its
// prompts, by option name without "--", and whether --paged was given.
struct ReportOptions {
  std::map<std::string, std::string> typed;
  bool paged = false;
};

// A report under one name of kav-report.
struct ReportCommandLine {
  std::string_view name;  // "trial-balance"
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
  // A refusal of `run` comes after its printout, which is still delivered:
  // a check whose findings are its report.
  bool delivers_when_refused = false;
};

struct ReportRow {
  char letter;
  int row;
  int col;
  std::string_view label;  // as drawn; the menu may fill a word in
  int access;              // the position of ACCESS that governs it, 1-based
  void (*run)(Session&);   // the screen: its form, then its printout
  // The names kav-report prints it by (the profit and loss report has two,
  // one per statement); none for a letter that is no report.
  std::vector<ReportCommandLine> commands;
};

// The menus' check of a chosen row (its letter in the session's OPT):
// ActionAtPosition at the row's access position on the session's OPT and
// ACTION. False, after "No access allowed", when the row may not run.
bool RowAllowed(Session& s, const ReportRow& row);

}  // namespace kav
