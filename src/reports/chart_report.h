// The chart of accounts (reports menu A): the headings, sub-headings and
// accounts of a code range, headings and sub-headings as captions.
#pragma once

#include "shell/report_frame.h"
#include "shell/session.h"

namespace kav {

extern const ReportSpec kChartSpec;

// The screen: the range form, "Print Chart of Accounts", then the printout.
void CHARTACC(Session& s);

// Prints the chart of p.CODESTART to p.CODEFINISH; nothing at all, not even
// a form feed, when no record is selected. Output must be on the printer.
void PrintChart(Session& s, const ReportParams& p);

}  // namespace kav
