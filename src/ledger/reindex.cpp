#include "ledger/reindex.h"

#include <array>

#include "platform/storage/dbf_table.h"
#include "platform/values/error.h"
#include "platform/storage/transaction.h"

namespace kav {
namespace {

constexpr std::array<std::string_view, 12> kOrder = {
    "ACC", "BUD", "ABL", "BAT", "LOC", "DBN", "EMP", "TSW", "BDS", "BRC", "BRD", "BRB",
};

}  // namespace

std::span<const std::string_view> ReindexOrder() { return kOrder; }

ReindexedTable MendTable(const DataDir& dir, const std::string& table) {
  ReindexedTable done;
  if (!dir.Exists(table, ".DBF")) return done;
  done.present = true;
  try {
    bool damaged = false;
    {
      Table t = Table::Open(dir, table);
      damaged = !t.Problems().empty();
    }
    if (damaged) {
      Transaction change(dir);
      done.mended = Table::Repair(dir, table);
      change.Commit();
    }
    Table t = Table::Open(dir, table);
    done.readable = true;
    done.unmended = t.CheckRecords();
  } catch (const KavError& e) {
    done.unmended.push_back(e.detail());
  }
  return done;
}

ReindexedTable ReindexTable(const DataDir& dir, const std::string& table, std::string_view key) {
  ReindexedTable done = MendTable(dir, table);
  if (!done.readable) return done;
  try {
    Table t = Table::Open(dir, table);
    Transaction change(dir);
    t.IndexOn(key, table);
    change.Commit();
    done.indexed = true;
  } catch (const KavError& e) {
    done.unmended.push_back("index not built: " + e.detail());
  }
  return done;
}

}  // namespace kav
