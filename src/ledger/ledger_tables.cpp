/*
 * Builds a ledger's files by walking the LedgerTables list: a template is opened, copied to the
 * name the file set gives for its code, then indexed. The index takes the table's own name, the
 * one PermanentIndexKey looks a key up by.
 */
#include "ledger/ledger_tables.h"

#include <string>

#include "ledger/layouts.h"
#include "platform/storage/dbf_table.h"

namespace kav {

void IndexLedgerTable(const DataDir& dir, const FileNames& files, std::string_view code) {
  const LedgerTable* table = FindLedgerTable(code);
  // An unknown code is passed over quietly, like a table without a key.
  if (table == nullptr || table->index_key.empty()) return;
  const std::string& name = files.ByCode(code);
  Table t = Table::Open(dir, name);
  t.IndexOn(table->index_key, name);
}

void CreateLedgerTables(const DataDir& dir, const FileNames& files, std::string_view COUNTRY) {
  for (const LedgerTable& table : LedgerTables()) {
    if (table.template_name.empty()) continue;
    if (!table.country.empty() && table.country != COUNTRY) continue;
    const std::string& name = files.ByCode(table.code);
    Table source = Table::Open(dir, table.template_name);
    Table created = Table::CreateFrom(dir, name, source, table.with_records);
    if (!table.index_key.empty()) created.IndexOn(table.index_key, name);
  }
}

}  // namespace kav
