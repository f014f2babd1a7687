// The trial balance (reports menu I): every account of a code range with its
// current balance in a debit or a credit column, headings and sub-headings
// as captions, page totals carried from page to page and the column totals
// at the end. Reads the chart's stored balances only; changes nothing.
#pragma once

#include "shell/report_frame.h"
#include "shell/session.h"

namespace kav {

// The frame values of the trial balance.
extern const ReportSpec kTrialBalanceSpec;

// The screen: the range form, "Print Trial Balances", then the printout.
void TRIALBAL(Session& s);

// Prints the trial balance of p.CODESTART to p.CODEFINISH (compact codes) as
// one print job; output must be on the printer.
void PrintTrialBalance(Session& s, const ReportParams& p);

}  // namespace kav
