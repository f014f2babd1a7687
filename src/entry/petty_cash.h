// Petty-cash requisitions: the petty-cash batch screen (type P) and its entry
// screen, where each voucher is the reference "PC" followed by a voucher
// number of up to four characters, whose lines balance among themselves.
#pragma once

#include <string>

#include "entry/batch_register.h"
#include "shell/session.h"

namespace kav {

// Main-menu function H: the batch screen "PETTY CASH REQUISITION BATCHES".
void PETTY(Session& s);

// The entry screen of open petty-cash batch BATCHID; DAT is its date as text.
void PETENTRY(Session& s, BatchTables& t, int BATCHID, const std::string& DAT);

}  // namespace kav
