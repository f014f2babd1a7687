// No change is built on a damaged table. A table whose file disagrees with
// its header (records the count hides or lacks, a torn record, bad deletion
// flags) is opened and read as it is (Table::Problems), so that looking at
// the ledger still works; but every operation that changes the ledger first
// hands the tables it reads to DamageNotice, and a damaged one refuses the
// whole change with one line that names it:
//   "TRN001.DBF is damaged: 4 records beyond the count - use Repair"
#pragma once

#include <vector>

#include "platform/storage/dbf_table.h"
#include "shell/refusal.h"
#include "shell/session.h"

namespace kav {

// The first of `tables` (null entries skipped) that lists damage, as its
// message-line text, at most 79 columns; no refusal when all are sound.
Refusal DamageNotice(const std::vector<const Table*>& tables);

// DamageNotice shown on the message line. True when a table is damaged: a
// change then goes no further; a screen that only shows the tables reads on.
bool ReportDamage(Session& s, const std::vector<const Table*>& tables);

}  // namespace kav
