// Re-indexing (repair menu A): every permanent index built again with its
// rebuild key, missing tables passed over, a damaged index and a damaged
// table put right, and what cannot be put right said.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "ledger/layouts.h"
#include "ledger/reindex.h"
#include "repair/repair_fixture.h"
#include "support/write_sweep.h"

namespace kav {
namespace {

class RepairReindexTest : public RepairFixture {
 protected:
  // Sets the record count of a table's header to `count`.
  void SetHeaderCount(const std::string& table, uint32_t count) {
    std::string bytes = FileBytes(table + ".DBF");
    for (int i = 0; i < 4; ++i) bytes[4 + i] = static_cast<char>((count >> (8 * i)) & 0xFF);
    PutFileBytes(table + ".DBF", bytes);
  }
};

TEST_F(RepairReindexTest, EveryTableWithAPermanentIndexIsInTheOrder) {
  std::set<std::string_view> indexed;
  for (const LedgerTable& t : LedgerTables()) {
    if (!t.index_key.empty()) indexed.insert(t.code);
  }
  const auto order = ReindexOrder();
  EXPECT_EQ(std::set<std::string_view>(order.begin(), order.end()), indexed);
  EXPECT_EQ(order.size(), indexed.size());
}

TEST_F(RepairReindexTest, MissingPayrollTablesArePassedOverAndTheRestRebuilt) {
  for (const std::string& t : {s().files.EMPFILE, s().files.TSWFILE}) {
    s().dir.Erase(t, ".DBF");
    s().dir.Erase(t, ".IDX");
  }
  s().dir.Erase(s().files.ACCFILE, ".IDX");
  Run(DOCIDX);  // nothing to report: no key is waited for
  EXPECT_FALSE(s().dir.Exists(s().files.EMPFILE, ".DBF"));
  EXPECT_FALSE(s().dir.Exists(s().files.TSWFILE, ".DBF"));
  EXPECT_FALSE(s().dir.Exists(s().files.TSWFILE, ".IDX"));
  EXPECT_TRUE(s().dir.Exists(s().files.ACCFILE, ".IDX"));
  EXPECT_EQ(Message(), "All indexes rebuilt");
  Table chart = Open(s().files.ACCFILE, true);
  ASSERT_TRUE(chart.Seek("5000"));
  EXPECT_EQ(chart.Str("ACCNUMBER"), "500000  ");
}

TEST_F(RepairReindexTest, TheNarrationIndexIsRebuiltWithoutRegardToCase) {
  Item(s().files.BRBFILE, 1, "1", M("1.00"), false);
  Table items = Open(s().files.BRBFILE, true);
  items.SetStr("BRFNARR", "abc");
  items.AppendBlank();
  items.SetInt("BRFBANK", 1);
  items.SetStr("BRFNARR", "ABD");
  items.Flush();
  Run(DOCIDX);
  Table rebuilt = Open(s().files.BRBFILE, true);
  rebuilt.GoTop();
  EXPECT_EQ(rebuilt.Str("BRFNARR").substr(0, 3), "abc");
}

TEST_F(RepairReindexTest, ADamagedIndexAndADamagedTableArePutRight) {
  PostedBatch(1, Trading(1, M("10.00"), Date::FromYmd(2026, 1, 10)));
  PutFileBytes(s().files.BATFILE + ".IDX", "this is not an index");
  const uint32_t accounts = Open(s().files.ACCFILE).RecCount();
  SetHeaderCount(s().files.ACCFILE, accounts - 2);  // two records the header leaves out
  ASSERT_FALSE(Open(s().files.ACCFILE).Problems().empty());

  Run(DOCIDX, "x");  // the list of what was done waits for a key
  EXPECT_EQ(At(6, 1, 78), "ACC001.DBF: the header counted " + std::to_string(accounts - 2) +
                              " of " + std::to_string(accounts) + " records: all " +
                              std::to_string(accounts) + " kept");
  EXPECT_EQ(Message(), "1 damaged table(s) mended");

  Table chart = Open(s().files.ACCFILE, true);
  EXPECT_TRUE(chart.Problems().empty());
  EXPECT_EQ(chart.RecCount(), accounts);
  ASSERT_TRUE(chart.Seek("40001001"));  // the last records, found by the index
  chart.SetMoney("ACCBAL", M("1.00"));  // and the table takes changes again
  Table batches = Open(s().files.BATFILE, true);
  EXPECT_TRUE(batches.Seek(1.0));
}

TEST_F(RepairReindexTest, ADamagedHistoryIsMendedThoughItHasNoIndex) {
  PostedBatch(1, Trading(1, M("10.00"), Date::FromYmd(2026, 1, 10)));
  SetHeaderCount(s().files.TRNFILE, 3);  // the batch's last line left out
  ASSERT_FALSE(Open(s().files.TRNFILE).Problems().empty());
  Run(DOCIDX, "x");
  EXPECT_EQ(At(6, 1, 78), "TRN001.DBF: the header counted 3 of 4 records: all 4 kept");
  EXPECT_EQ(Open(s().files.TRNFILE).RecCount(), 4u);
  EXPECT_TRUE(Open(s().files.TRNFILE).Problems().empty());
}

TEST_F(RepairReindexTest, ValuesThatCannotBeReadAreSaidAndTheIndexStillBuilt) {
  Item(s().files.BRCFILE, 1, "100200", M("5.00"), false);
  std::string bytes = FileBytes(s().files.BRCFILE + ".DBF");
  // BRFAMT of the one record: after the deletion flag, bank, ref, narration and date.
  const size_t header = static_cast<uint8_t>(bytes[8]) | static_cast<uint8_t>(bytes[9]) << 8;
  bytes.replace(header + 1 + 2 + 6 + 25 + 8, 11, "***********");
  PutFileBytes(s().files.BRCFILE + ".DBF", bytes);

  Run(DOCIDX, "x");
  EXPECT_EQ(At(6, 1, 78), "BRC001.DBF: record 1, field BRFAMT: not a number (\"***********\")");
  EXPECT_EQ(Message(), "1 table(s) still have faults, listed above");
  Table items = Open(s().files.BRCFILE, true);
  EXPECT_TRUE(items.Seek(" 1100200"));
}

// Mending a damaged table and building an index are each one change: every
// write of either failing in turn leaves the files as they were, or the
// change made whole.
TEST_F(RepairReindexTest, MendingATableAndBuildingItsIndexAreEachAllOrNothing) {
  for (int i = 0; i < 30; ++i) AddBatch(100 + i, i % 2 ? "J" : "D");
  SetHeaderCount(s().files.BATFILE, 12);  // records past the count
  testing::ExpectAllOrNothing(Sweep(), [&] {
    const ReindexedTable done = MendTable(s().dir, s().files.BATFILE);
    return done.readable && !done.mended.empty();
  });
  s().dir.Erase(s().files.ACCFILE, ".IDX");
  testing::ExpectAllOrNothing(
      Sweep(), [&] { return ReindexTable(s().dir, s().files.ACCFILE, "accnumber").indexed; });
}

}  // namespace
}  // namespace kav
