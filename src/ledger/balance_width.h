// The width of the balance fields. Ledgers made before balances grew wide
// hold ACCBAL (chart and budget chart) and ABLV (period balances) in fewer
// positions than the delivered templates now give them; the rebuild of
// balances widens such a ledger, and the templates of its data directory,
// before it writes a figure that might not fit.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "ledger/file_set.h"
#include "platform/storage/data_dir.h"

namespace kav {

// True when `table` in `dir` holds `field` narrower than the delivered
// template `template_name` has it.
bool IsNarrowerThanDelivered(const DataDir& dir, std::string_view table, std::string_view field,
                             std::string_view template_name);

// Rewrites ACCFILE, BUDFILE, ABLFILE and the templates ACCTMPLT and ABLTMPLT
// of `dir` wherever their balance field is narrower than the delivered
// layout: the same fields with that one widened, every visible record kept
// with its values, the permanent index built again. Tables that are missing
// are passed over. Runs as one change (joining a Transaction already open).
// Returns the names of the tables rewritten. Throws KavError, with every
// table as it was, when a table cannot be read or written.
std::vector<std::string> WidenBalanceFields(const DataDir& dir, const FileNames& files);

}  // namespace kav
