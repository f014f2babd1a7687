// The account scan (reports menu H): for the accounts matching a pattern
// ("?" for any character, through WILD) in a range of headings, the balance
// at the end of one period, or its change between the ends of two periods,
// with sub-heading, heading, reporting-level and grand totals.
//
// Both dates are moved to the end of their period; a date in the open period
// takes the current balances (ACCBAL), a closed period its period balance
// (ABLFILE), 0 when it has none. The open period is the one SYSLPDATE ends,
// whatever the session date: a session dated outside the open period still
// sees the open period's balances. Reads only; changes nothing.
#pragma once

#include <string>

#include "ledger/periods.h"
#include "platform/date.h"
#include "shell/report_frame.h"
#include "shell/session.h"

namespace kav {

extern const ReportSpec kAccountScanSpec;

// The screen: the pattern, dates and range, "Print Accounts", the paged
// question, then the printout. Returns without printing on Esc or No.
void ACCSCAN(Session& s);

// What the scan is run on, once its form is read: the dates already moved
// to period ends (SDATE, FDATE), compact account codes whose heading parts
// bound the selection, and the pattern as typed (10 characters).
struct ScanParams {
  std::string MATCH;
  Date SDATE, FDATE;
  std::string SNUM, FNUM;
  bool PAGED = false;
};

// The two dates of the scan's form moved to the ends of their periods: a
// start after ADATE (the last closed period's end) lies in the open period,
// and both dates then become BDATE (its end); a finish after ADATE becomes
// BDATE. The start and finish must be in order.
void NormaliseScanDates(const Calendar& cal, Date ADATE, Date BDATE, Date& SDATE, Date& FDATE);

// The printout as one print job (output must be on the printer); nothing at
// all, not even a form feed, when no account is selected. Work files
// "temp.dbf" and "temp1.ntx" are erased afterwards.
void PrintAccountScan(Session& s, const ScanParams& p);

}  // namespace kav
