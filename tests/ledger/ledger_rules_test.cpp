// The ledger rules that several screens and the demo share: the cheque-book
// map and the reconciliation of items against the banks' totals.
#include <filesystem>
#include <random>

#include <gtest/gtest.h>

#include "ledger/cheque_book.h"
#include "ledger/delivered.h"
#include "ledger/file_set.h"
#include "ledger/ledger_tables.h"
#include "ledger/reconciliation.h"
#include "platform/storage/data_dir.h"

namespace kav {
namespace {

TEST(ChequeBookTest, MarksOnlyNumbersItsMapHolds) {
  // Both ends belong to the book, which gives 1249 - 1000 + 1 = 250 numbers, one for each
  // character of the 250-wide CHKMAP field.
  ChequeBook book = ChequeBook::New(1, 1000, 1249);
  EXPECT_TRUE(book.Holds(1, 1000));
  EXPECT_TRUE(book.Holds(1, 1249));
  EXPECT_FALSE(book.Holds(1, 1250));
  EXPECT_FALSE(book.Holds(2, 1000));
  EXPECT_FALSE(book.AnyUsed());
  EXPECT_TRUE(book.MarkWritten(1249));
  EXPECT_TRUE(book.IsUsed(1249));
  EXPECT_FALSE(book.IsUsed(1248));
  EXPECT_TRUE(book.AnyUsed());

  // A damaged record whose map is shorter than its range.
  ChequeBook damaged{1, 1000, 1249, "   "};
  // Three characters give places to 1000, 1001 and 1002 only. Number 1003 lies in the book's range
  // but has no place, so marking it is refused and the map does not grow.
  EXPECT_TRUE(damaged.HasPlace(1002));
  EXPECT_FALSE(damaged.HasPlace(1003));
  EXPECT_FALSE(damaged.MarkWritten(1003));
  EXPECT_EQ(damaged.CHKMAP, "   ");
  // A book runs to 249 past its first number, so 1 gives 250. From 999,900 that would be
  // 1,000,149, too long for the six digits of CHKLAST, so the end is capped.
  EXPECT_EQ(LastOfBook(999'900), kLastChequeNumber);
  EXPECT_EQ(LastOfBook(1), 250);
}

class ReconciliationTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The random suffix keeps runs on the same machine out of each other's directories.
    root_ = std::filesystem::temp_directory_path() /
            ("kav-rules-" + std::to_string(std::random_device{}()));
    std::filesystem::create_directories(root_);
    ASSERT_TRUE(LayDownDataDirectory(root_).ok);
    CreateLedgerTables(dir(), files_, "ZA");
    Table banks = Table::Open(dir(), files_.BNKFILE);
    banks.AppendBlank();
    banks.SetInt("BNKID", 3);
    // The bank starts with -150.00 outstanding, set by hand to match the cheque that the test
    // appends later.
    banks.SetMoney("BNKUNPCHK", Money::FromCents(-15000));
  }
  void TearDown() override { std::filesystem::remove_all(root_); }
  DataDir dir() const { return DataDir(root_); }

  std::filesystem::path root_;
  FileNames files_ = FALIASES(1);
};

TEST_F(ReconciliationTest, MarkingAnItemMovesItsBankTotalBothWays) {
  Table banks = Table::Open(dir(), files_.BNKFILE);
  Table items = Table::Open(dir(), files_.BRCFILE);
  TransactionLine cheque;
  cheque.TRNTYPE = "C";
  cheque.TRNBANK = 3;
  cheque.TRNREF = "   101";
  cheque.TRNAMT = Money::FromCents(-15000);
  AppendReconciliationItem(items, cheque);

  EXPECT_TRUE(MarkPresented(items, ItemTable::kCheques, banks, true));
  // Goes back to the bank's record so that the reading does not depend on where MarkPresented left
  // the table.
  banks.GoTop();
  EXPECT_EQ(banks.Cents("BNKUNPCHK"), Money());
  // The item is already presented, so the call reports no change; taking the amount off twice
  // would leave +150.00.
  EXPECT_FALSE(MarkPresented(items, ItemTable::kCheques, banks, true));
  EXPECT_TRUE(MarkPresented(items, ItemTable::kCheques, banks, false));
  banks.GoTop();
  EXPECT_EQ(banks.Cents("BNKUNPCHK"), Money::FromCents(-15000));

  std::map<int64_t, Money> sums;
  AddUnpresented(items, sums);
  EXPECT_EQ(sums[3], Money::FromCents(-15000));
  // The limit is the cheque's own date and the total still drops to zero, so the limit day is
  // included.
  PresentItemsUpTo(items, ItemTable::kCheques, banks, cheque.TRNDATE);
  banks.GoTop();
  EXPECT_EQ(banks.Cents("BNKUNPCHK"), Money());
}

}  // namespace
}  // namespace kav
