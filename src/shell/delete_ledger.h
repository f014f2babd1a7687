// Deleting the ledger, the one act of the program that cannot be undone:
// two questions, a backup of the whole data directory, then the ledger's
// tables and indexes erased and the system table emptied, so that the next
// start creates a new ledger. The settings, the printer list, the templates
// and the other delivered files stay.
//
// Invariants:
//   - nothing is erased unless a backup of the directory was made and synced
//     first (DELEDGER, through BackUpDataDirectory);
//   - the system table is emptied before the first file is erased: a run cut
//     short part-way leaves a directory without a ledger, which the next
//     start makes anew, never a system record whose tables are gone
//     (DELEDGER).
#pragma once

#include "shell/session.h"

namespace kav {

// The reason in the name of the backup made before a deletion.
inline constexpr std::string_view kDeleteLedgerReason = "delete-ledger";

// Asks "Delete Ledger" and "Are you sure"; any no blanks row 21 and returns.
// Two yes answers: backs the data directory up (saying where on the message
// line), empties the system table, erases the ledger (DELPROJ) and ends the
// program, naming the backup once the screen is gone (also when an erasure
// fails part-way, which ends the program with the error). When the directory
// cannot be written or the backup fails, says so and deletes nothing.
void DELEDGER(Session& s);

// Erases every table of the ledger's file set and its index file; files that
// are not there are passed over. The system table, the settings, the printer
// list and the templates are not touched.
void DELPROJ(Session& s);

}  // namespace kav
