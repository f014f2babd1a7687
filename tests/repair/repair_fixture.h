// A ledger for the repair tests: the posting fixture's chart with types, a
// revenue heading and an account directly under its heading, batches posted
// and periods closed through posting and end of period themselves, and
// readers of the period-balance rows, of table files and of field widths.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "ledger/period_close.h"
#include "ledger/posting.h"
#include "platform/storage/dbf_table.h"
#include "platform/values/text.h"
#include "repair/repair_menu.h"
#include "support/chart.h"
#include "support/period_close.h"
#include "support/posting_fixture.h"

namespace kav {

struct PeriodRow {
  std::string code;
  int period = 0;
  Money value;
  bool operator==(const PeriodRow&) const = default;
};

inline std::ostream& operator<<(std::ostream& os, const PeriodRow& r) {
  return os << r.code << "/" << r.period << "=" << ToString(r.value);
}

class RepairFixture : public PostingFixture, public ::testing::Test {
 public:
  RepairFixture() {
    TypeSmallChart(s());
    Account("10000001", "A");  // directly under heading 1000
    Account("400000  ", "E");
    Account("400010  ", "E");
    Account("40001001", "R");
  }

  // A closed journal batch of `lines`, posted through posting itself.
  void PostedBatch(int id, const std::vector<LineRow>& lines) {
    Batch(id, "J", true);
    for (const LineRow& l : lines) Line(l);
    PostingTables t = PostingTables::Open(s());
    ASSERT_FALSE(PostBatch(s(), t, id, Date::FromYmd(2026, 1, 15)).refusal);
  }

  // A balanced pair of lines of batch `id` dated `date`: `amount` from
  // revenue into the bank, and a cost of a tenth of it paid from petty cash.
  std::vector<LineRow> Trading(int id, Money amount, Date date) {
    const Money cost = Money::FromCents(amount.cents() / 10);
    std::vector<LineRow> lines = {
        Trn(id, "J", "SALE", "10001001", amount),
        Trn(id, "J", "SALE", "40001001", -amount),
        Trn(id, "J", "COST", "50001002", cost),
        Trn(id, "J", "COST", "10000001", -cost),
    };
    for (LineRow& l : lines) l.date = date;
    return lines;
  }

  void ClosePeriod() {
    const ClosedPeriod closed = CloseOpenPeriod(s());
    ASSERT_FALSE(closed.refusal) << closed.refusal.message;
  }

  // Every visible period-balance row, in record order.
  std::vector<PeriodRow> PeriodRows() {
    std::vector<PeriodRow> rows;
    Table t = Open(s().files.ABLFILE);
    for (t.GoTop(); !t.Eof(); t.Skip()) {
      rows.push_back({t.Str("ABLACC"), static_cast<int>(t.Int("ABLPER")), t.Cents("ABLV")});
    }
    return rows;
  }

  // Chart code and balance of every chart record, in record order.
  std::vector<std::pair<std::string, Money>> Chart() {
    std::vector<std::pair<std::string, Money>> rows;
    Table t = Open(s().files.ACCFILE);
    for (t.GoTop(); !t.Eof(); t.Skip()) rows.emplace_back(t.Str("ACCNUMBER"), t.Cents("ACCBAL"));
    return rows;
  }

  std::string FileBytes(const std::string& name) {
    FlushAllTables();
    std::ifstream in(s().dir.Resolve(name), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  void PutFileBytes(const std::string& name, const std::string& bytes) {
    std::ofstream(s().dir.Resolve(name), std::ios::binary | std::ios::trunc) << bytes;
  }

  // The width and decimals of `field` in `table`.
  std::pair<int, int> Width(const std::string& table, std::string_view field) {
    Table t = Open(table);
    const FieldDef& f = t.fields()[static_cast<size_t>(t.FieldIndex(field))];
    return {f.width, f.decimals};
  }

  // The rows of the readable copy of the last print job, a form feed a row
  // of its own.
  std::vector<std::string> Printed() {
    std::vector<std::string> rows;
    std::string text;
    for (char c : LastReport())
      text += c == '\f' ? std::string("\n[form feed]\n") : std::string(1, c);
    std::istringstream in(text);
    for (std::string row; std::getline(in, row);) {
      if (!row.empty() && row.back() == '\r') row.pop_back();
      row.resize(TrimRight(row).size());
      rows.push_back(row);
    }
    return rows;
  }

  // The rows a repair listed from row 6 on, up to the first blank one.
  std::vector<std::string> Listed() const {
    std::vector<std::string> rows;
    for (int row = 6; row <= 18 && !At(row, 1, 78).empty(); ++row) rows.push_back(At(row, 1, 78));
    return rows;
  }

  // Runs a repair function with "REPAIR" on `keys`, which it must use up.
  void Run(void (*function)(Session&, std::string_view), std::string_view keys = "") {
    Keys(keys);
    ASSERT_TRUE(RunScreen([&] { function(s(), "REPAIR"); })) << "keys ran out";
    EXPECT_EQ(console().pending(), 0u);
  }
};

}  // namespace kav
