// The detail transactions report (reports menu G): every posted line of the
// history in an account range and a date range, by reporting level, account
// and date, each account under its heading, sub-heading and account
// captions, with the account's total beside its last line, a total per level
// and the grand total. Lines of batches not yet posted are left out. Printed
// in compressed pitch with a left margin of 10. Reads only.
//
// The work copy "TEMP2" holds the selected lines with TRNLEDGER replaced by
// the account's reporting level (a line whose account is not in the chart
// keeps its ledger code), indexed on level, account and date into "TEMP".
#pragma once

#include <string>
#include <string_view>

#include "shell/report_frame.h"
#include "shell/session.h"

namespace kav {

extern const ReportSpec kTransactionsSpec;

// The screen: the dates and account range, "Please wait..." while the lines
// are selected and sorted, "Print Transactions", then the printout.
void TRANSREP(Session& s);

// The printout of p.SDATE to p.EDATE and p.CODESTART to p.CODEFINISH
// (compact) as one print job; output must be on the printer. The work files
// are erased afterwards.
void PrintTransactions(Session& s, const ReportParams& p);

// The type column: "JNL", "PC", "BD", "CHK" (country "01") or "CQ", "PRL",
// "INV"; one blank for any other type.
std::string TransactionTypeText(const Session& s, std::string_view TRNTYPE);

}  // namespace kav
