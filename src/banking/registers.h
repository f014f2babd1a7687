// The cheque register (banking menu D) and the deposit register (H): the
// bank lines of a range of banks, references and dates, printed bank by bank
// in the order the user picks, each bank closed by its total and the whole
// by a grand total, which are the sums of the amounts printed.
#pragma once

#include <vector>

#include "banking/register_lines.h"
#include "shell/report_frame.h"
#include "shell/report_row.h"
#include "shell/session.h"

namespace kav {

// What a register is run on: the lines it lists, their ranges and the order
// ('A' by narration, 'C' or 'P' by reference, 'D' by date).
struct RegisterParams {
  RegisterKind kind = RegisterKind::kLedgerCheques;
  RegisterRanges ranges;
  char order = 'D';
};

// The defaults of the ranges: every bank, number and reference, the dates
// of the calendar.
RegisterRanges DefaultRegisterRanges(const Session& s);
// The register's prompts bound to `r` (which must outlive them): banks,
// cheque numbers or deposit references, dates, and for payroll cheques the
// employees.
std::vector<ReportPrompt> RegisterPrompts(const Session& s, RegisterKind kind, RegisterRanges& r);
// After the form: deposit references left-justified, then a reversed pair
// turned round.
void AcceptRegisterRanges(RegisterKind kind, RegisterRanges& r);

// Selects the lines into the work table (TEMP1 for cheques, TEMP for
// deposits) and prints the register; output must be on the printer. The
// work files are erased afterwards.
void PrintRegister(Session& s, const RegisterParams& p);

// The cheque register: the ledger's own cheques (open batches included) or
// the cheques paid by the payroll. Always ends with a form feed.
void CHKUSREP(Session& s);

// The deposit register: the ledger's deposits, open batches included. Ends
// with a form feed only when something was printed.
void DEPUSREP(Session& s);

// kav-report's cheque-register and deposit-register: the kind ("cheques",
// G or gl, P or payroll; the ledger's by default) and the order ("order",
// the screen's letter or alpha, cheque or deposit, date; by date by
// default) as the screen's letters, the ranges filled from `o` as the form
// fills them, then the printout. A refused value is returned, nothing
// printed; the employee range is refused but for the payroll's cheques.
Refusal ChequeRegisterFromOptions(Session& s, const ReportOptions& o);
Refusal DepositRegisterFromOptions(Session& s, const ReportOptions& o);

}  // namespace kav
