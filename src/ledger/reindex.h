// Re-indexing the ledger: every permanent index built again from its table,
// a damaged table put right first where the damage can be mended, and what
// could not be mended said, table by table.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/data_dir.h"

namespace kav {

// The table codes whose permanent indexes the repair menu rebuilds, in the
// order it rebuilds them; each with the rebuild key of its layout.
std::span<const std::string_view> ReindexOrder();

struct ReindexedTable {
  bool present = false;              // false: no such table, nothing done
  bool indexed = false;              // the index was built
  std::vector<std::string> mended;   // damage put right, one line each
  std::vector<std::string> unmended; // what is still wrong, one line each
};

// Builds the index file of the same name as `table` on `key` from scratch.
// A table whose file is damaged (a record count that disagrees with the
// file, a torn last record, bad deletion flags) is mended first, in a change
// of its own (Table::Repair); records whose values cannot be read are listed
// as unmended, and so is a table that cannot be opened or indexed at all,
// with the reason. A missing table is passed over. Never throws for a
// table's damage.
ReindexedTable ReindexTable(const DataDir& dir, const std::string& table, std::string_view key);

}  // namespace kav
