// One record of a chart: the ledger chart (ACCFILE) and the budget chart
// (BUDFILE) share one layout, "ACCTMPLT". The one place that reads a chart
// record from a table and writes one into a table, and that names the fields
// the generic layers take by name (index keys, wild searches, staging copies).
#pragma once

#include <string>
#include <string_view>

#include "platform/storage/dbf_table.h"
#include "platform/values/money.h"

namespace kav {

struct ChartRecord {
  std::string ACCNUMBER;  // compact account code, padded to 8
  std::string ACCDESCRIP;
  std::string ACCTYPE;    // "A", "E", "O", "L" or "R"
  std::string ACCREPLVL;  // reporting level
  std::string ACCBUDACC;  // compact code of the budget account
  Money ACCBAL;

  // The account number, the key of the chart's permanent index.
  static constexpr std::string_view kNumberField = "ACCNUMBER";
  // The balance, also a field of the budget import's staging table.
  static constexpr std::string_view kBalanceField = "ACCBAL";
  // Index keys: account-number order, the same within each reporting level,
  // and within each type.
  static constexpr std::string_view kNumberKey = "accnumber";
  static constexpr std::string_view kLevelNumberKey = "accreplvl+accnumber";
  static constexpr std::string_view kTypeNumberKey = "acctype+accnumber";

  bool operator==(const ChartRecord&) const = default;

  // The fields of the current record of `chart` (empty values at Eof).
  // Throws KavError when the balance does not read as a number.
  static ChartRecord Read(const Table& chart);
  // The account number alone, for the test a filter or a walk makes on
  // every record it passes, where reading each whole would cost.
  static std::string NumberOf(const Table& chart);
  // Replaces the fields of the current record of `chart` with these values,
  // writing only those that differ (a field left alone keeps its bytes);
  // text longer than its field is cut, a number too wide for its field is
  // refused with KavError before anything is written.
  void WriteTo(Table& chart) const;
  // Appends a record holding these values, every field written, to `chart`
  // and leaves it current; a number too wide is refused as WriteTo refuses
  // it, after the blank record is appended (the caller's transaction takes
  // it back).
  void AppendTo(Table& chart) const;
};

}  // namespace kav
