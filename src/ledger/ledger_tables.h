// Creating a ledger's tables from the delivered templates: every table of the
// file set in the order a new ledger makes them, with its permanent index.
// The new-ledger dialogue and test fixtures both build ledgers through this.
#pragma once

#include <string_view>

#include "ledger/file_set.h"
#include "platform/storage/data_dir.h"

namespace kav {

// Creates every ledger table named in `files` from its template in `dir`
// (an existing table of that name is replaced): empty, or as a copy of the
// template's records where the layout says so; tables of another country
// (`COUNTRY`) are skipped. Builds each permanent index on its key.
// Throws KavError when a template is missing or a file cannot be written.
void CreateLedgerTables(const DataDir& dir, const FileNames& files, std::string_view COUNTRY);

// Builds the permanent index of one ledger table (its code, "ACC") on its
// key; nothing for a table without a permanent index.
void IndexLedgerTable(const DataDir& dir, const FileNames& files, std::string_view code);

}  // namespace kav
