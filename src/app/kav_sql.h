// kav-sql DIR [--sqlite] FILE | --postgres CONNINFO: copies the ledger in DIR
// into an SQL mirror (app/sql_mirror.h), SQLite by default, or PostgreSQL
// through a libpq connection string, for readers who ask the books in SQL.
//
// What it keeps to:
//   - the same log-in and access as kav-report's detail transactions report;
//   - DIR is read under the readers' lock and never written (it is
//     write-protected for the run); a ledger with a change left half-made
//     is refused;
//   - the mirror changes in one transaction: a failure, or a kill, leaves it
//     as it was; a database that is not a KAV mirror is refused untouched;
//   - a connection string never carries the password (PGPASSFILE or the
//     service file do);
//   - every failure is one line on the error stream and status 1.
#pragma once

#include <filesystem>
#include <functional>
#include <iosfwd>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/values/clock.h"

namespace kav {

struct KavSqlIo {
  std::istream& in;              // the password with --password-stdin
  std::ostream& out;             // what was copied
  std::ostream& err;             // the one line of a failure
  std::unique_ptr<Clock> clock;  // the time recorded in the mirror
  // Asks the password on the terminal without echo; nullopt when there is
  // no terminal.
  std::function<std::optional<std::string>()> ask_password;
  // Above 0: the SQLite file may grow to this many pages only, a full disk
  // for the tests.
  int sqlite_max_pages = 0;
  // The private work folder (empty: one of the session's own): the tables
  // are copied into it while the readers' lock is held.
  std::filesystem::path work_dir;
};

// Runs the command line `args` (without the program name). Returns the exit
// status: 0 when the mirror is in step, 1 after one line on io.err.
int RunKavSql(const std::vector<std::string>& args, KavSqlIo& io);

// The text of --help.
std::string KavSqlHelp();

}  // namespace kav
