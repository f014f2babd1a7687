// The system table "SYSTEM" of the data directory, opened on the record of
// the session's ledger (PROJID); the program ends in order when the table or
// the record is missing, since no screen can work without them.
#pragma once

#include "platform/storage/dbf_table.h"
#include "shell/session.h"

namespace kav {

// True when SYSFILE holds a record whose SYSID is PROJID. Ends the program
// with a line naming the table when SYSFILE itself is missing.
bool HasSystemRecord(Session& s);

// SYSFILE, positioned on the record of ledger PROJID (searched from the top).
// Without one the program ends with "Missing Ledger files" after TERMINATE's
// plain screen; without the table, with a line naming it.
Table OPENSYS(Session& s);

}  // namespace kav
