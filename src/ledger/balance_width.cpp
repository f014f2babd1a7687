/*
 * Compares the balance field of five tables with the delivered layout and rewrites the tables
 * where it is narrower. WidenBalanceFields puts each target through IsNarrowerThanDelivered and
 * then Widen, which copies the records out to a work table and back into a table created anew. One
 * Transaction spans all the targets, so a failure on a later table also takes back the earlier
 * rewrites.
 */
#include "ledger/balance_width.h"

#include "ledger/layouts.h"
#include "platform/storage/dbf_table.h"
#include "platform/values/error.h"
#include "platform/storage/transaction.h"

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
    // Both tables close at the end of this block, before the same name is created again below and
    // the work table is reopened for reading.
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
  // A table that lacks the field counts as not narrower, so it is passed over; a delivered layout
  // that lacks it has already thrown above.
  if (at < 0) return false;
  // Width alone decides: equal width with different decimals leaves the table as it is, although a
  // rewrite sets both.
  return t.fields()[static_cast<size_t>(at)].width < wide.width;
}

std::vector<std::string> WidenBalanceFields(const DataDir& dir, const FileNames& files) {
  struct Target {
    std::string table;
    std::string_view field;
    std::string_view template_name;
    std::string_view key;
  };
  auto key_of = [](std::string_view code) { return FindLedgerTable(code)->index_key; };
  // The two templates are measured against the delivered layout of their own name, and their empty
  // key makes Widen build no index.
  const Target targets[] = {
      {files.ACCFILE, "ACCBAL", "ACCTMPLT", key_of("ACC")},
      {files.BUDFILE, "ACCBAL", "ACCTMPLT", key_of("BUD")},
      {files.ABLFILE, "ABLV", "ABLTMPLT", key_of("ABL")},
      {"ACCTMPLT", "ACCBAL", "ACCTMPLT", ""},
      {"ABLTMPLT", "ABLV", "ABLTMPLT", ""},
  };
  std::vector<std::string> widened;
  Transaction change(dir);
  for (const Target& t : targets) {
    // Once widened, a field equals the delivered width, so a second call rewrites nothing and
    // returns an empty list.
    if (!IsNarrowerThanDelivered(dir, t.table, t.field, t.template_name)) continue;
    Widen(dir, t.table, t.field, DeliveredField(t.template_name, t.field), t.key);
    widened.push_back(t.table);
  }
  change.Commit();
  return widened;
}

}  // namespace kav
