// The repair menu (extended options, letter H): rebuilding the permanent
// indexes, the check report of batches that do not add up to zero and the
// screen that corrects their amounts (repair_check.h, repair_fix.h), and the
// rebuild of every balance from the transaction history. The manager password has been asked before
// it runs. Each function shows the caller's name, "REPAIR", in its title line.
#pragma once

#include <string>
#include <string_view>

#include "ledger/reindex.h"
#include "shell/session.h"

namespace kav {

// The menu A to D until Q, each letter run with SCNID extended by it.
// Returns with SCNID as it was on entry.
void KAVREPAI(Session& s);

// Rebuilds the permanent index of every table that has one (missing tables
// are passed over), mending damaged tables first, and mends the other tables
// of the ledger and the system table the same way; lists what was mended and
// what could not be, and waits for a key, when there is anything to say.
void DOCIDX(Session& s, std::string_view name);
// Rebuilds the index of the same name as `table` on `key`, showing the
// table's file-name variable ("ACCFILE") at row 11, column 30 while it works.
ReindexedTable RINDEX(Session& s, const std::string& table, std::string_view key);

// Rebuilds every balance and the period-balance table from the history
// (RebuildBalances), with its progress on rows 8 and 10 and its notes on the
// message line.
void DOCACC(Session& s, std::string_view name);

}  // namespace kav
