// Re-indexing the ledger: every permanent index built again from its table,
// a damaged table put right first where the damage can be mended, and what
// could not be mended said, table by table.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/storage/data_dir.h"

namespace kav {

// The table codes whose permanent indexes the repair menu rebuilds, in the
// order it rebuilds them; each with the rebuild key of its layout.
std::span<const std::string_view> ReindexOrder();

struct ReindexedTable {
  bool present = false;              // false: no such table, nothing done
  bool readable = false;             // it opened as a table (after mending)
  bool indexed = false;              // the index was built
  std::vector<std::string> mended;   // damage put right, one line each
  std::vector<std::string> unmended; // what is still wrong, one line each
};

// Mends `table` when its file is damaged (a record count that disagrees with
// the file, a torn last record, bad deletion flags), in a change of its own
// (Table::Repair), and lists the records whose values cannot be read as
// unmended, as it does a table that cannot be opened, with the reason. A
// missing table is passed over. Never throws for a table's damage.
ReindexedTable MendTable(const DataDir& dir, const std::string& table);

// MendTable, then builds the index file of the same name as `table` on `key`
// from scratch; an index that cannot be built is listed as unmended.
ReindexedTable ReindexTable(const DataDir& dir, const std::string& table, std::string_view key);

}  // namespace kav
