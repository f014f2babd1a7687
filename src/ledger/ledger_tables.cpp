#include "ledger/ledger_tables.h"

#include <string>

#include "ledger/layouts.h"
#include "platform/dbf_table.h"

namespace kav {

void IndexLedgerTable(const DataDir& dir, const FileNames& files, std::string_view code,
                      bool rebuild) {
  const LedgerTable* table = FindLedgerTable(code);
  if (table == nullptr) return;
  const std::string_view key = rebuild ? table->rebuild_key : table->create_key;
  if (key.empty()) return;
  const std::string& name = files.ByCode(code);
  Table t = Table::Open(dir, name);
  t.IndexOn(key, name);
}

void CreateLedgerTables(const DataDir& dir, const FileNames& files, std::string_view COUNTRY) {
  for (const LedgerTable& table : LedgerTables()) {
    if (table.template_name.empty()) continue;
    if (!table.country.empty() && table.country != COUNTRY) continue;
    const std::string& name = files.ByCode(table.code);
    Table source = Table::Open(dir, table.template_name);
    Table created = Table::CreateFrom(dir, name, source, table.with_records);
    if (!table.create_key.empty()) created.IndexOn(table.create_key, name);
  }
}

}  // namespace kav
