// What the command-line programs that read a ledger under the readers' lock
// (kav-report, kav-sql) check once they hold it, beside the log-in of
// app/command_login.h: the access the menus check on the way to a report,
// and whether a change was left half-made.
#pragma once

#include <filesystem>

#include "app/report_commands.h"
#include "shell/session.h"

namespace kav {

// Whether ACCESS lets the user reach report `c`: the main-menu letter, then
// the report's letter in its menu, each through GETACTION as the menus check
// it (MenuAccess).
bool ReportAllowed(Session& s, const ReportCommand& c);

// Whether `dir` holds a rollback journal. Under the readers' lock no change
// can be under way, so a journal then is one a program left when it died:
// kav rolls it back when it starts, a write these programs never make.
bool HasJournal(const std::filesystem::path& dir);

}  // namespace kav
