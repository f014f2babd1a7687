// The batch report (reports menu B): every line of the batches of a
// batch-number and date range, batch by batch, closed batches from the
// history and batches still open for entry from the open-batch lines, each
// under a header (BRHEAD) with its ledger, kind, status and week-ending date.
#pragma once

#include <string>

#include "shell/report_frame.h"
#include "shell/session.h"

namespace kav {

extern const ReportSpec kBatchReportSpec;

// The screen: dates and batch range, "Print Batch Report", GETPC, then the
// printout.
void BATREP(Session& s);

// Copies the lines of the range into the work table TEMP, prints them
// (nothing at all, not even a form feed, when there are none; output must
// be on the printer) and erases the work table.
void PrintBatchReport(Session& s, const ReportParams& p);

// The kind of a batch as its header prints it, from the TRNTYPE of a line:
// always 10 characters ("Deposit   ", CHK_ID + "s", "Petty Cash",
// "Journal   ", "Payroll   ", or blanks).
std::string BatchKindText(const Session& s, std::string_view TRNTYPE);

}  // namespace kav
