// A ledger for the chart screens' tests: records put straight into the
// ledger chart, the budget chart or the line tables, the charts read back in
// code order, and a screen run on a key script that may stop it half-way.
#pragma once

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "platform/storage/dbf_table.h"
#include "platform/terminal/headless_console.h"
#include "platform/values/money.h"
#include "platform/values/text.h"
#include "support/chart.h"
#include "support/ledger_fixture.h"

namespace kav {

// One chart record, text fields without their trailing blanks.
struct ChartRow {
  std::string code, description, level, type, budget;
  int64_t cents = 0;
  bool operator==(const ChartRow&) const = default;
};

inline std::ostream& operator<<(std::ostream& os, const ChartRow& r) {
  return os << "{'" << r.code << "', '" << r.description << "', '" << r.level << "', '" << r.type
            << "', '" << r.budget << "', " << r.cents << "}";
}

inline std::string Trimmed(std::string_view text) { return std::string(TrimRight(text)); }

class ChartTest : public ::testing::Test {
 protected:
  ChartTest() : fx_(DefaultOptions()) {}
  static LedgerOptions DefaultOptions() {
    LedgerOptions o;
    return o;
  }

  Session& s() { return fx_.s(); }
  const std::string& Ledger() { return s().files.ACCFILE; }
  const std::string& Budget() { return s().files.BUDFILE; }

  // Appends a record to a chart (`table` is ACCFILE or BUDFILE), index kept.
  void Put(const std::string& table, const std::string& code, const std::string& description,
           const std::string& level, const std::string& type = "E", const std::string& budget = "",
           int64_t cents = 0) {
    PutChart(s(), {{code, description, type, level, budget, Money::FromCents(cents)}}, table);
  }
  // The same heading record in both charts, as the heading screen makes it.
  void PutHeading(const std::string& code, const std::string& description,
                  const std::string& level) {
    Put(Budget(), code, description, level, "E", code);
    Put(Ledger(), code, description, level, "E", "");
  }

  // The visible records of a chart in code order.
  std::vector<ChartRow> Rows(const std::string& table) {
    Table chart = Table::Open(s().dir, table, {table});
    std::vector<ChartRow> rows;
    for (chart.GoTop(); !chart.Eof(); chart.Skip(1)) {
      rows.push_back({Trimmed(chart.Str("ACCNUMBER")), Trimmed(chart.Str("ACCDESCRIP")),
                      Trimmed(chart.Str("ACCREPLVL")), Trimmed(chart.Str("ACCTYPE")),
                      Trimmed(chart.Str("ACCBUDACC")), chart.Cents("ACCBAL").cents()});
    }
    return rows;
  }

  // The record of `code` (trimmed) in a chart; an empty row when none.
  ChartRow Find(const std::string& table, const std::string& code) {
    for (const ChartRow& row : Rows(table)) {
      if (row.code == code) return row;
    }
    return {};
  }

  // Appends a transaction line for `account` to ATNFILE or TRNFILE.
  void PutLine(const std::string& table, const std::string& account, int64_t cents) {
    Table lines = Table::Open(s().dir, table);
    lines.AppendBlank();
    lines.SetStr("TRNLEDGER", "GL");
    lines.SetStr("TRNACC", account);
    lines.SetMoney("TRNAMT", Money::FromCents(cents));
  }

  // Runs a screen on the keys typed so far. True when it quit; false when the
  // keys ran out first, leaving the screen as it was at that moment.
  bool Run(void (*screen)(Session&), std::string_view keys) {
    fx_.Keys(keys);
    return fx_.RunScreen([&] { screen(s()); });
  }

  LedgerFixture fx_;
};

}  // namespace kav
