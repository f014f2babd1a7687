// Chart records put straight into a ledger's chart (or its budget chart), for
// the tests of every layer, and the small chart most of them start from:
// two headings, each with one sub-heading of two accounts. A test adds the
// records it needs beside it. Header-only.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "ledger/books.h"
#include "platform/storage/dbf_table.h"
#include "platform/values/money.h"

namespace kav {

// One chart record; what is left empty stays blank, as the record was
// appended.
struct ChartEntry {
  std::string code;  // as stored: "100000  " is a heading, "100010  " a sub-heading
  std::string description = "";
  std::string type = "";    // ACCTYPE
  std::string level = "";   // ACCREPLVL
  std::string budget = "";  // ACCBUDACC
  std::optional<Money> balance = std::nullopt;
};

// Appends `entries` to chart `table` (ACCFILE when empty) of `books`, its
// index kept in step.
inline void PutChart(const Books& books, const std::vector<ChartEntry>& entries,
                     const std::string& table = "") {
  const std::string& name = table.empty() ? books.files.ACCFILE : table;
  Table chart = Table::Open(books.dir, name, {name});
  for (const ChartEntry& e : entries) {
    chart.AppendBlank();
    chart.SetStr("ACCNUMBER", e.code);
    if (!e.description.empty()) chart.SetStr("ACCDESCRIP", e.description);
    if (!e.level.empty()) chart.SetStr("ACCREPLVL", e.level);
    if (!e.type.empty()) chart.SetStr("ACCTYPE", e.type);
    if (!e.budget.empty()) chart.SetStr("ACCBUDACC", e.budget);
    if (e.balance) chart.SetMoney("ACCBAL", *e.balance);
  }
}

// Headings and sub-headings in the chart's own form: heading + "00" or
// heading + sub-heading, then two blanks. No types and no balances.
inline std::vector<ChartEntry> SmallChart() {
  return {
      {"100000  ", "ASSETS"},
      {"100010  ", "CASH AT BANK AND IN HAND"},
      {"10001001", "Bank current account"},
      {"10001002", "Petty cash float"},
      {"500000  ", "EXPENSES"},
      {"500010  ", "PRODUCTION COSTS"},
      {"50001001", "Film stock"},
      {"50001002", "Catering"},
  };
}

}  // namespace kav
