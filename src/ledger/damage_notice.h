// No change is built on a damaged table. A table whose file disagrees with
// its header (records the count hides or lacks, a torn record, bad deletion
// flags) is opened and read as it is (Table::Problems), so that looking at
// the ledger still works; but every operation that changes the ledger first
// hands the tables it reads to DamageNotice, and a damaged one refuses the
// whole change with one line that names it:
//   "TRN001.DBF is damaged: 4 records beyond the count - use Repair"
#pragma once

#include <string_view>
#include <vector>

#include "platform/storage/dbf_table.h"
#include "platform/values/refusal.h"

namespace kav {

// The advice that ends the line: elsewhere the repair menu; within the repair
// menu, its re-index, which mends the table.
inline constexpr std::string_view kUseRepair = " - use Repair";
inline constexpr std::string_view kUseReindexFirst = " - use Reindex first";

// The first of `tables` (null entries skipped) that lists damage, as its
// message-line text ending in `advice`, at most 79 columns by its wording (the
// account of the damage is put short, never cut); no refusal when all are sound.
Refusal DamageNotice(const std::vector<const Table*>& tables,
                     std::string_view advice = kUseRepair);

}  // namespace kav
