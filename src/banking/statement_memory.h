// What the ledger keeps of imported statements, in two small tables of the
// data directory made when first needed, so that a ledger from before the
// import needs no change:
//   - STLnnn, the statement lines already applied, per bank: the bank's own
//     id of the line (OFX FITID, camt AcctSvcrRef, MT940 bank reference) or a
//     digest of its date, amount and reference, so that the same file read
//     again marks nothing twice;
//   - STCnnn, each bank's CSV layout, asked once and kept.
#pragma once

#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "banking/statement.h"
#include "banking/statement_csv.h"
#include "platform/storage/data_dir.h"
#include "platform/storage/dbf_table.h"

namespace kav {

// The two tables' names for ledger `PROJID` ("STL001", "STC001").
std::string AppliedLinesTableName(int PROJID);
std::string CsvLayoutTableName(int PROJID);

// The key each line of `lines` is remembered by, in their order: the bank's
// own id of the line when no other line of the file has it, else a digest
// of date, amount and reference. Lines alike in those are told apart by
// their order in the file, so reading the same file again gives the same
// keys.
std::vector<std::string> StatementLineKeys(const std::vector<StatementLine>& lines);

// The keys remembered for `bank`; none when the table does not exist yet.
std::set<std::string> AppliedLineKeys(const DataDir& dir, std::string_view table, int bank);

// Opens the applied-lines table, making it first when it is missing (made
// outside any change: an empty table is no change of the ledger).
Table OpenAppliedLines(const DataDir& dir, std::string_view table);

// Appends a record of `line` applied for `bank` under `key`. The caller
// holds the transaction.
void RememberAppliedLine(Table& applied, int bank, std::string_view key, const StatementLine& line);

// The CSV layout kept for `bank`; nullopt when it has none (or the table
// does not exist yet).
std::optional<CsvMapping> LoadCsvLayout(const DataDir& dir, std::string_view table, int bank);

// Keeps `layout` as `bank`'s CSV layout, replacing the one it had, as one
// change. Throws KavError, the table as it was, when it cannot be written.
void SaveCsvLayout(const DataDir& dir, std::string_view table, int bank, const CsvMapping& layout);

}  // namespace kav
