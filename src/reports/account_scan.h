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
#include <vector>

#include "ledger/periods.h"
#include "platform/values/date.h"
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

// The scan's form and VASDAT, which shares its BDATE (the open period's
// end). Its prompts are read by the screen (Read) or filled from a command
// line; Accept then moves the dates to their period ends and compacts the
// codes into the parameters.
class ScanForm {
 public:
  // Reads ADATE and BDATE from the system record.
  explicit ScanForm(Session& s);
  ScanForm(const ScanForm&) = delete;  // the prompts point into it
  ScanForm& operator=(const ScanForm&) = delete;

  // True when `date` lies in the calendar and not after the open period;
  // otherwise false after "Date outside accounting periods" or "Date must
  // not exceed current period date" on the message line.
  bool VASDAT(Date date);
  // The prompts (pattern, dates, account range) with their defaults set in
  // `p`, which must outlive them; the dates checked by VASDAT.
  std::vector<ReportPrompt> Prompts(ScanParams& p);
  // After the prompts are filled and ranges turned round.
  void Accept(ScanParams& p);
  // The screen: the form, Accept, the dates shown again. False on Esc.
  bool Read(ScanParams& p);

 private:
  Session& s_;
  Date ADATE_;  // the last closed period's end, FIRSTDATE at the earliest
  Date BDATE_;  // the open period's end
  std::string from_, to_;  // the account range as typed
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
