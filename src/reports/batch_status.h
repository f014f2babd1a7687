// The batch status report (reports menu C): the batch numbers of a range,
// grouped by batch kind, each marked posted ("pstd"), closed ("clos") or
// neither, eight to a line.
#pragma once

#include "shell/report_frame.h"
#include "shell/session.h"

namespace kav {

extern const ReportSpec kBatchStatusSpec;

// The screen: dates and batch range, "Print Batch Status", then the printout.
void BATSTAT(Session& s);

// Prints the map of the batches of the range (output must be on the
// printer); every group prints its caption, "No Batches found here!" when
// the range holds none of its kind. The work index TEMP is erased after.
void PrintBatchStatus(Session& s, const ReportParams& p);

}  // namespace kav
