// kav-export DIR --format journal-csv|ledger|beancount: the general journal
// of a date range (reports/journal_export.h) for the accountant's programs.
// It keeps to kav-report's rules: the data directory is write-protected and
// read under its reader lock, the password is verified as the log-in does,
// and the user needs the access of the detail transactions report. Every
// failure is one line on the error stream and status 1, with no output file
// left behind.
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

struct KavExportIo {
  std::istream& in;   // the password with --password-stdin
  std::ostream& out;  // the journal without --out
  std::ostream& err;  // the one line of a failure
  std::unique_ptr<Clock> clock;
  // Asks the password on the terminal without echo; nullopt without one.
  std::function<std::optional<std::string>()> ask_password;
  // The private work folder, made and removed by the caller; empty: the
  // run makes its own.
  std::filesystem::path work_dir;
};

// Runs the command line `args` (without the program name); 0 when the
// journal was written, 1 after one line on io.err.
int RunKavExport(const std::vector<std::string>& args, KavExportIo& io);

std::string KavExportHelp();

}  // namespace kav
