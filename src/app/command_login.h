// The log-in of the command-line programs that work on a ledger without its
// screens: the password read from standard input or asked on the terminal,
// taken as the log-in screen takes it, checked against the manager's and
// the users' hashes, and the access string loaded as the log-in loads it.
#pragma once

#include <functional>
#include <istream>
#include <optional>
#include <string>

#include "shell/passwords.h"
#include "shell/session.h"

namespace kav {

// The password as the log-in takes it: characters 33 to 126 only, letters
// in capitals, at most eight, padded as stored.
std::string AsTypedAtLogIn(std::string_view given);

// The password from the first line of `in` (`from_stdin`) or from `ask`;
// nullopt, with `why` set, when there is none. The text read is wiped.
std::optional<std::string> ReadCommandPassword(
    bool from_stdin, std::istream& in, const std::function<std::optional<std::string>()>& ask,
    std::string& why);

// The log-in in two steps, for a program that reads the ledger under the
// readers' lock. First `typed` (AsTypedAtLogIn's form) checked against the
// manager's and the users' hashes, before anything is locked, so that a run
// waiting at its prompt or given a wrong password holds nothing up: nullopt
// when no user has that password. `typed` is wiped.
std::optional<PasswordCheck> CheckCommandPassword(Session& s, std::string typed);
// Then, under the lock, the rest for `who`: PWORD, TITLE, the calendar and
// ACCESS as the change last applied left them.
void LoadCommandLogIn(Session& s, const PasswordCheck& who);

// Logs in with `typed` (AsTypedAtLogIn's form): the two steps above at once.
// False when no user has that password. `typed` is wiped.
[[nodiscard]] bool LogInWithPassword(Session& s, std::string typed);

// The access letter ('W', 'R') that letter `letter` of the submenu reached
// by main-menu letter `menu` runs with, its positions of the access string
// starting at `offset` for A: ' ' when either letter has no access. Each is
// checked through GETACTION as the menus check it.
char MenuAccess(Session& s, char menu, char letter, int offset);

}  // namespace kav
