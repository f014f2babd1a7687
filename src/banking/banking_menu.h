// The banking menu (main menu K): the bank list, cheque books, the cheque and
// deposit registers, bank reconciliation and the import of bank statements,
// one row each (shell/report_row.h) with the access position that governs
// it (24 for A to 31 for H; I, which marks items presented as the
// reconciliation does, the reconciliation's 30); the rows that print a
// report name it for kav-report with the options that fill its form.
#pragma once

#include <span>
#include <string>

#include "shell/report_row.h"
#include "shell/session.h"

namespace kav {

// The rows, those with a command in the order kav-report lists them; each
// is drawn at its own row and column.
std::span<const ReportRow> BankingMenuEntries();

// The row's label as shown, with CHK_ID filled in.
std::string BankingMenuLabel(const Session& s, const ReportRow& row);

// Runs the menu until Q: each letter is checked against its row's access
// position and runs with SCNID extended by the letter. Returns with SCNID
// as it was on entry.
void BANKINFO(Session& s);

}  // namespace kav
