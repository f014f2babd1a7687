// kav-report DIR REPORT [options]: one printed report of a ledger, produced
// from the command line with the report's own code, as the readable copy of
// its printout (text), the printer's bytes (prn) or its lines as CSV.
//
// What it keeps to:
//   - the password is asked and checked before anything is locked; then it
//     reads under the data directory's reader lock (reader_lock.h), taken
//     once a change kav is applying is whole, and held only while it loads:
//     never while it waits for the password or writes its output; and in
//     short steps, so that a change of kav waits only for the next one and
//     the report is made again when the change touched the ledger
//     (stepped_reader.h);
//   - the data directory is never written: it is write-protected for the
//     run (WriteProtection), work tables and the print spool live in a
//     private work folder, and a ledger with a change left half-made by a
//     program that died (a rollback journal found under the lock) is refused
//     rather than recovered;
//   - --out never names a file of the ledger and never loses the file that
//     was there (kav_report_output.h);
//   - the password is verified as the log-in does, and the access positions
//     the program checks on the way to the report (the main-menu letter's
//     and the report letter's) must allow it;
//   - every failure is one line on the error stream and status 1, nothing
//     written to the output; an output closed by its reader ends the run
//     quietly with kClosedOutputStatus.
#pragma once

#include <filesystem>
#include <functional>
#include <iosfwd>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/private_run.h"  // kClosedOutputStatus
#include "platform/values/clock.h"

namespace kav {

struct KavReportIo {
  std::istream& in;              // the password with --password-stdin
  std::ostream& out;             // the report without --out
  std::ostream& err;             // the one line of a failure
  std::unique_ptr<Clock> clock;  // today and the time of day on the pages
  // Asks the password on the terminal without echo; nullopt when there is
  // no terminal.
  std::function<std::optional<std::string>()> ask_password;
  // The private work folder, made by the caller and removed by it; empty:
  // the run makes its own and removes it when it ends.
  std::filesystem::path work_dir;
};

// Runs the command line `args` (without the program name). Returns the exit
// status: 0 when the report was written, 1 after one line on io.err.
int RunKavReport(const std::vector<std::string>& args, KavReportIo& io);

// The text of --help: the usage, the common options and every report with
// its options.
std::string KavReportHelp();

}  // namespace kav
