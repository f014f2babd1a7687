// The printed reconciliation statements (banking menu E and F), one page or
// more per bank of a range, each bank asked for in turn (Y prints, N skips,
// Q stops) with the balance its bank statement shows; the amount typed is
// offered again for the next bank.
//
// Both end with TOTAL DIFFERENCE = ACCBAL - statement - unpresented items,
// 0.00 for a reconciled bank, as the discrepancy of the reconciliation
// screen. The summary takes the unpresented totals from the bank record;
// the detail lists the unpresented items and totals them itself, so the two
// agree while the bank record agrees with its items.
#pragma once

#include "shell/session.h"

namespace kav {

// The summary statement, from the bank's running totals.
void CHKRCSUM(Session& s);

// The detail statement: every unpresented deposit, cheque and direct debit.
// A reference of digits alone prints as its number with leading zeros, any
// other (a deposit's "DE0137") as stored.
void CHKRCDET(Session& s);

}  // namespace kav
