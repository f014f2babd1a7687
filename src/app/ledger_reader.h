// What the command-line programs that read a ledger (kav-report, kav-sql)
// share: the password read from standard input or asked on the terminal and
// checked as the log-in screen checks it, before any lock is taken; the rest
// of the log-in and the access positions the menus check on the way to a
// report, under the readers' lock; and the test for a change left half-made.
#pragma once

#include <filesystem>
#include <functional>
#include <istream>
#include <optional>
#include <stdexcept>
#include <string>

#include "app/report_commands.h"
#include "shell/passwords.h"
#include "shell/session.h"

namespace kav {

// A refusal of the log-in or of the access: its one line.
class LogInRefusal : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The password as the log-in takes it (characters 33 to 126, letters in
// capitals, at most eight), from the first line of `in` when `from_stdin`,
// else asked with `ask` (nullopt: no terminal). Throws LogInRefusal when
// there is none.
std::string ReadLogInPassword(bool from_stdin, std::istream& in,
                              const std::function<std::optional<std::string>()>& ask);

// The password checked as the log-in checks it, against the manager's and
// the users' hashes: before any lock is taken, so that a run waiting at its
// prompt or given a wrong password holds nothing up. The password is wiped.
// Throws LogInRefusal("Invalid password").
PasswordCheck CheckLogIn(Session& s, std::string typed);

// The rest of the log-in, under the readers' lock: ACCESS, TITLE and the
// calendar as the change last applied left them.
void LogIn(Session& s, const PasswordCheck& who);

// The checks of the menus on the way to report `c`: the main-menu letter,
// then the report's letter in its menu, each through GETACTION as the menus
// make it. Throws LogInRefusal("No access allowed").
void CheckReportAccess(Session& s, const ReportCommand& c);

// Whether `dir` holds a rollback journal. Under the readers' lock no change
// can be under way, so a journal then is one a program left when it died:
// kav rolls it back when it starts, a write these programs never make.
bool HasJournal(const std::filesystem::path& dir);

}  // namespace kav
