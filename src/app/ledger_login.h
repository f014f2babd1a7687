// The log-in of the command-line programs that read a ledger (kav-report,
// kav-sql): the password read from standard input or asked on the terminal,
// checked as the log-in screen checks it, and the access positions the
// menus check on the way to a report.
#pragma once

#include <functional>
#include <istream>
#include <optional>
#include <stdexcept>
#include <string>

#include "app/report_commands.h"
#include "shell/session.h"

namespace kav {

// A refusal of the log-in or of the access: its one line.
class LogInRefusal : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The password as the log-in takes it, from the first line of `in` when
// `from_stdin`, else asked with `ask` (nullopt: no terminal). Throws
// LogInRefusal when there is none.
std::string ReadLogInPassword(bool from_stdin, std::istream& in,
                              const std::function<std::optional<std::string>()>& ask);

// The log-in without its screen: the password checked against the manager's
// and the users' hashes; ACCESS, TITLE and the calendar loaded. Throws
// LogInRefusal("Invalid password"). The password is wiped.
void LogInWithPassword(Session& s, std::string typed);

// The access the menus check on the way to report `c`: the main-menu
// letter's, then the report letter's. Throws LogInRefusal("No access
// allowed").
void CheckReportAccess(Session& s, const ReportCommand& c);

}  // namespace kav
