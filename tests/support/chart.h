// Chart records put straight into a ledger's chart (or its budget chart), for
// the tests of every layer, and the two charts they start from: the small
// chart of two headings, each with one sub-heading of two accounts, and a
// trading chart in balance for end of period. A test adds the records it
// needs beside them. Header-only.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "ledger/account_code.h"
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

// Gives the small chart's records their types, as a test of figures by type
// needs them: headings and sub-headings E, as the heading screen gives them,
// the accounts of heading 1000 A (assets) and those of 5000 E (expenses).
inline void TypeSmallChart(const Books& books) {
  Table chart = Table::Open(books.dir, books.files.ACCFILE, {books.files.ACCFILE});
  for (chart.GoTop(); !chart.Eof(); chart.Skip()) {
    const std::string code = chart.Str("ACCNUMBER");
    chart.SetStr("ACCTYPE", IFSHED(code) ? "E" : code.substr(0, 1) == "1" ? "A" : "E");
  }
}

// A small trading ledger in balance: a loan bought equipment, sales of
// 500.00 came in, costs of 100.00 went out, other income of 20.00 came in.
// Headings and sub-headings carry type E and the roll-up beneath them; each
// record's description is its code.
inline std::vector<ChartEntry> TradingChart() {
  struct Row {
    const char* code;
    const char* type;
    int64_t cents;
  };
  std::vector<ChartEntry> chart;
  for (const Row& r :
       {Row{"BANK00  ", "E", 42000}, Row{"BANK01  ", "E", 42000}, Row{"BANK0101", "A", 42000},
        Row{"EQUP00  ", "E", 100000}, Row{"EQUP0001", "A", 100000}, Row{"LOAN00  ", "E", -100000},
        Row{"LOAN01  ", "E", -100000}, Row{"LOAN0101", "L", -100000}, Row{"SALE00  ", "E", -50000},
        Row{"SALE01  ", "E", -50000}, Row{"SALE0101", "R", -50000}, Row{"SALE0102", "R", 0},
        Row{"COST00  ", "E", 10000}, Row{"COST01  ", "E", 10000}, Row{"COST0101", "E", 10000},
        Row{"INTR00  ", "E", -2000}, Row{"INTR0001", "O", -2000}}) {
    chart.push_back({.code = r.code,
                     .description = r.code,
                     .type = r.type,
                     .balance = Money::FromCents(r.cents)});
  }
  return chart;
}

}  // namespace kav
