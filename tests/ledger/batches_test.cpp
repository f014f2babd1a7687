// The batch changes as the ledger makes them: creating a batch, closing one
// and replacing a reference's lines are each all or nothing under a failing
// write, and a line of the open batches that does not read is named by its
// own table and record.
#include "ledger/batches.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/values/error.h"
#include "support/damaged_files.h"
#include "support/ledger_books.h"
#include "support/write_sweep.h"

namespace kav {
namespace {

class BatchChangeTest : public LedgerBooks, public ::testing::Test {
 protected:
  // Every write of `change` failing in turn (testing::ExpectAllOrNothing).
  void EveryWriteFails(const std::function<void()>& change) {
    testing::ExpectAllOrNothing(Sweep(), [&] {
      change();
      return true;
    });
  }
};

TEST_F(BatchChangeTest, CreatingABatchIsAllOrNothing) {
  EveryWriteFails([&] {
    Table batches = Open(books().files.BATFILE, true);
    EXPECT_FALSE(CreateBatch(books(), batches, 9, "P", Date::FromYmd(2026, 1, 15), "Check"));
  });
  ASSERT_EQ(Batches().size(), 1u);
  EXPECT_EQ(Batches()[0].type, "P");
  EXPECT_EQ(System().SYSUNPOST, 1);
  Table batches = Open(books().files.BATFILE, true);
  EXPECT_TRUE(batches.Seek(9.0));  // the index follows
}

TEST_F(BatchChangeTest, ClosingABatchIsAllOrNothing) {
  AddBatch(3, "J");
  AddBatch(4, "J");
  for (int i = 0; i < 30; ++i) {
    AddLine(books().files.ATNFILE, i % 2 ? 3 : 4, "J", "R" + std::to_string(i / 2), "50001001",
            Cents(i % 3 ? 100 : -200));
  }
  EveryWriteFails([&] {
    Table batches = Open(books().files.BATFILE, true);
    Table lines = Open(books().files.ATNFILE);
    EXPECT_FALSE(CloseBatch(books(), batches, lines, 3));
  });
  EXPECT_EQ(Open().size(), 15u);
  EXPECT_EQ(History().size(), 15u);
  for (const LineRow& l : History()) EXPECT_EQ(l.batch, 3);
  EXPECT_TRUE(Batches()[0].closed);
}

TEST_F(BatchChangeTest, ReplacingAReferenceIsAllOrNothing) {
  AddBatch(1, "J");
  AddLine(books().files.ATNFILE, 1, "J", "S0", "50001001", Cents(100));
  AddLine(books().files.ATNFILE, 1, "J", "S1", "50001001", Cents(4000));
  AddLine(books().files.ATNFILE, 1, "J", "S0", "10001001", Cents(-100));
  AddLine(books().files.ATNFILE, 1, "J", "S1", "10001001", Cents(-4000));
  EveryWriteFails([&] {
    Table lines = Open(books().files.ATNFILE);
    std::optional<Table> work;
    LoadReference(books(), lines, 1, "S1", work);
    EXPECT_EQ(work->RecCount(), 2u);
    work->Goto(1);
    work->SetMoney("TRNAMT", Cents(6000));
    work->Goto(2);
    work->SetMoney("TRNAMT", Cents(-6000));
    EXPECT_FALSE(ReplaceReference(books(), lines, *work, 1, "S1"));
  });
  const std::vector<LineRow> lines = Open();
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[0].ref, "S0    ");
  EXPECT_EQ(lines[1].ref, "S0    ");
  EXPECT_EQ(lines[2].amount, Cents(6000));
  EXPECT_EQ(lines[3].amount, Cents(-6000));
}

TEST_F(BatchChangeTest, ALineWhoseAmountDoesNotReadIsNamedInItsOwnTableWithin79Columns) {
  AddBatch(1, "J");
  // A record number of two digits still leaves the line within 79 columns.
  for (int i = 0; i < 12; ++i) AddLine(books().files.ATNFILE, 1, "J", "S2", "50001001", Money());
  SetFieldBytes(dir(), books().files.ATNFILE, 12, "TRNAMT", "***********");  // an old overflow
  Table lines = Open(books().files.ATNFILE);
  std::optional<Table> work;
  try {
    LoadReference(books(), lines, 1, "S2", work);
    FAIL() << "the damaged line was not reported";
  } catch (const KavError& e) {
    const std::string line = e.what();
    EXPECT_LE(line.size(), 79u) << line;
    EXPECT_EQ(line.rfind("Database error: ATN001.DBF: record 12, field TRNAMT", 0), 0u) << line;
  }
}

}  // namespace
}  // namespace kav
