// The cheque register (banking menu D) and the deposit register (H): the
// bank lines of a range of banks, references and dates, printed bank by bank
// in the order the user picks, each bank closed by its total and the whole
// by a grand total, which are the sums of the amounts printed.
#pragma once

#include "shell/session.h"

namespace kav {

// The cheque register: the ledger's own cheques (open batches included) or
// the cheques paid by the payroll. Always ends with a form feed.
void CHKUSREP(Session& s);

// The deposit register: the ledger's deposits, open batches included. Ends
// with a form feed only when something was printed.
void DEPUSREP(Session& s);

}  // namespace kav
