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
  bool present = false;               // false: no such table, nothing done
  bool readable = false;              // it opened as a table (after mending)
  bool indexed = false;               // the index was built
  std::vector<std::string> mended;    // damage put right, one line each
  std::vector<std::string> unmended;  // what is still wrong, one line each
};

// Mends `table` when its file is damaged (a record count that disagrees with
// the file, a torn last record, bad deletion flags), in a change of its own
// (Table::Repair), and lists the records whose values cannot be read as
// unmended, as it does a table that cannot be opened, with the reason. A
// missing table is passed over. Never throws for a table's damage. A count
// that disagrees is said for what it meant: records the count hid are kept
// ("the header counted 26 of 30 records: all 30 kept"), records a file cut
// short lost are counted ("3 records lost at the end").
ReindexedTable MendTable(const DataDir& dir, const std::string& table);

// MendTable for the transaction history `history`, whose lines belong to the
// batches of `batches`: when the file was cut short, the line that counts the
// records lost also names the batches they left out of balance, which are
// those of the last lines kept ("3 records lost at the end; batch 30 short"),
// and the closed batches that have no line left ("batch 31 lost whole"), or
// says that there are none. The batches left short are those the check of the transaction file
// then prints.
ReindexedTable MendHistory(const DataDir& dir, const std::string& history,
                           const std::string& batches);

// MendTable, then builds the index file of the same name as `table` on `key`
// from scratch; an index that cannot be built is listed as unmended.
ReindexedTable ReindexTable(const DataDir& dir, const std::string& table, std::string_view key);
// The same for the history, mended by MendHistory.
ReindexedTable ReindexHistory(const DataDir& dir, const std::string& history,
                              const std::string& batches, std::string_view key);

}  // namespace kav
