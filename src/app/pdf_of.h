// kav-report --pdf-of JOB [DIR]: a printout already in a spool folder made
// into the PDF of its pages (platform/printing/printout_pdf.h). The job's
// control strings are those of the printer chosen in the settings of its
// ledger: DIR when given, else the data directory whose "PRINTOUT" folder
// holds the job, if it is one; a job of no known ledger is read with none.
// Nothing of the ledger is read but its settings, so no log-in is asked.
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "platform/printing/printout_pdf.h"
#include "platform/values/clock.h"

namespace kav {

// Writes the PDF of `job` ("PRINTOUT/KAV00012", with or without ".PRN" or
// ".TXT") to `pdf`, on `paper` or, without it, the paper of the ledger's date
// style. Returns the folder the PDF must not be delivered into: the ledger's
// data directory, or the job's own folder when it is of no known ledger.
// Throws CommandRefusal (app/reader_login.h) with the line to print when the
// job or `dir` is not there, KavError when a file cannot be read or written.
std::filesystem::path MakePdfOf(const std::string& job, const std::string& dir, std::optional<Paper> paper,
               std::unique_ptr<Clock> clock, const std::filesystem::path& pdf);

}  // namespace kav
