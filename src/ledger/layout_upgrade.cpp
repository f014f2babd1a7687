#include "ledger/layout_upgrade.h"

#include "ledger/chart_record.h"
#include "ledger/layouts.h"
#include "ledger/ledger_tables.h"
#include "platform/storage/dbf_table.h"
#include "platform/storage/transaction.h"
#include "platform/values/error.h"

namespace kav {
namespace {

// The work table a rewritten table's records wait in.
constexpr std::string_view kWorkTable = "TEMP";

const FieldDef& DeliveredField(std::string_view template_name, std::string_view field) {
  for (const FieldDef& f : LayoutOf(template_name).fields) {
    if (f.name == field) return f;
  }
  throw KavError(ErrorKind::kDatabase, std::string(template_name),
                 "no field " + std::string(field) + " in the delivered layout");
}

// Rewrites `table` with `field` as wide as the delivered one, its other
// fields as they are, then builds its permanent index `key` (none when
// empty) again.
void Widen(const DataDir& dir, const std::string& table, std::string_view field,
           const FieldDef& wide, std::string_view key) {
  Layout layout;
  {
    Table old = Table::Open(dir, table);
    layout = old.fields();
    Table work = Table::CreateFrom(dir, kWorkTable, old, true);
  }
  for (FieldDef& f : layout) {
    if (f.name == field) {
      f.width = wide.width;
      f.decimals = wide.decimals;
    }
  }
  {
    Table work = Table::Open(dir, kWorkTable);
    Table rewritten = Table::Create(dir, table, layout);
    rewritten.AppendFrom(work);
    if (!key.empty()) rewritten.IndexOn(key, table);
  }
  dir.Erase(kWorkTable, ".DBF");
}

}  // namespace

bool IsNarrowerThanDelivered(const DataDir& dir, std::string_view table, std::string_view field,
                             std::string_view template_name) {
  if (!dir.Exists(table, ".DBF")) return false;
  const FieldDef& wide = DeliveredField(template_name, field);
  Table t = Table::Open(dir, table);
  const int at = t.FieldIndex(field);
  if (at < 0) return false;
  return t.fields()[static_cast<size_t>(at)].width < wide.width;
}

// One change of a delivered layout that older ledgers must follow: `field`
// of the ledger table `code` (and of its template) as the delivered template
// has it. A new change is a new row here.
struct LayoutChange {
  std::string_view code;   // the ledger table, "ACC"
  std::string_view field;  // widened to the delivered width
};
constexpr LayoutChange kLayoutChanges[] = {
    {"ACC", ChartRecord::kBalanceField},
    {"BUD", ChartRecord::kBalanceField},
    {"ABL", "ABLV"},
};

std::vector<std::string> BringLayoutsUpToDate(const DataDir& dir, const FileNames& files) {
  std::vector<std::string> rewritten;
  Transaction change(dir);
  // The ledger's tables first, then the templates new tables are made from
  // (ACCTMPLT serves both ACC and BUD, and is rewritten once).
  for (const LayoutChange& c : kLayoutChanges) {
    const LedgerTable* table = FindLedgerTable(c.code);
    const std::string& name = files.ByCode(c.code);
    if (!IsNarrowerThanDelivered(dir, name, c.field, table->template_name)) continue;
    Widen(dir, name, c.field, DeliveredField(table->template_name, c.field), table->index_key);
    rewritten.push_back(name);
  }
  for (const LayoutChange& c : kLayoutChanges) {
    const std::string template_name(FindLedgerTable(c.code)->template_name);
    if (!IsNarrowerThanDelivered(dir, template_name, c.field, template_name)) continue;
    Widen(dir, template_name, c.field, DeliveredField(template_name, c.field), "");
    rewritten.push_back(template_name);
  }
  change.Commit();
  return rewritten;
}

}  // namespace kav
