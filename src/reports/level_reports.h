// The balance reports by reporting level (reports menu D, E and F): current
// balances from the chart, grouped by reporting level, each at its own depth
// of the code structure, with level totals and a grand total.
//
//   D ATSUMLEV  "ACCOUNTS SUMMARY REPORT"  the headings
//   E ATHEDLEV  "ACCOUNT HEADINGS REPORT"  headings as captions, sub-headings
//                                          with amounts, heading totals
//   F ATACCLEV  "ACCOUNTS REPORT"          headings and sub-headings as
//                                          captions, accounts with amounts,
//                                          sub-heading and heading totals
//
// Paged, each level starts a new page; an open total is carried over a page
// break. They read ACCFILE and RPLFILE only and change nothing.
#pragma once

#include "shell/report_frame.h"
#include "shell/session.h"

namespace kav {

extern const ReportSpec kSummaryLevelSpec;
extern const ReportSpec kHeadingLevelSpec;
extern const ReportSpec kAccountLevelSpec;

// The screens: the range form, "Please wait..." while the records are
// selected, the confirmation and the paged question, then the printout.
void ATSUMLEV(Session& s);
void ATHEDLEV(Session& s);
void ATACCLEV(Session& s);

// The printouts as one print job each (output must be on the printer).
// ReportParams as the forms leave them: for D the heading codes as typed
// ("1000"), for E the heading and sub-heading as typed ("1000-10"), for F
// compact account codes. The work index "temp.ntx" is erased afterwards.
void PrintSummaryLevels(Session& s, const ReportParams& p);
void PrintHeadingLevels(Session& s, const ReportParams& p);
void PrintAccountLevels(Session& s, const ReportParams& p);

}  // namespace kav
