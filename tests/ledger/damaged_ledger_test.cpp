// No change is built on a damaged table: a history whose count hides the
// lines of a batch, a chart whose count hides accounts, cheque items the count
// leaves out. PostBatch and ClosePeriod refuse them naming the table, and
// every file stays as it was, byte for byte (the screens' message lines are
// among the entry tests).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ledger/period_close.h"
#include "ledger/posting.h"
#include "support/damaged_files.h"
#include "support/ledger_books.h"

namespace kav {
namespace {

// The session date's period: January's period has ended.
constexpr int kFebruary = 2;

class DamagedLedgerTest : public LedgerBooks, public ::testing::Test {};

TEST_F(DamagedLedgerTest, PostingRefusesAHistoryWhoseCountHidesTheBatch) {
  Batch(2, "J", true, true);
  Line(Trn(2, "J", "OLD", "10001001", M("40.00")));
  Line(Trn(2, "J", "OLD", "50001001", M("-40.00")));
  Batch(3, "J", true);
  Line(Trn(3, "J", "J1", "10001001", M("100.00")));
  Line(Trn(3, "J", "J1", "50001001", M("-100.00")));
  Line(Trn(3, "J", "J2", "10001002", M("25.00")));
  Line(Trn(3, "J", "J2", "50001002", M("-25.00")));
  SetHeaderCount(dir(), books().files.TRNFILE, 2);
  const auto before = Snapshot();
  {
    PostingTables t = PostingTables::Open(books());
    EXPECT_EQ(PostBatch(books(), t, 3, Date::FromYmd(2026, 1, 15)).refusal.message,
              "TRN001.DBF is damaged: 4 records beyond the count - use Repair");
  }
  EXPECT_FALSE(Posted(3));
  EXPECT_EQ(ChangedSince(before), std::vector<std::string>{});
}

TEST_F(DamagedLedgerTest, EndOfPeriodRefusesAChartWhoseCountHidesAccounts) {
  ASSERT_EQ(HeaderCount(dir(), books().files.ACCFILE), 8u);
  SetHeaderCount(dir(), books().files.ACCFILE, 5);
  const auto before = Snapshot();
  const std::string notice = "ACC001.DBF is damaged: 3 records beyond the count - use Repair";
  EXPECT_EQ(NotClosable(books(), kFebruary).message, notice);
  EXPECT_EQ(ClosePeriod(books(), kFebruary).refusal.message, notice);
  EXPECT_EQ(ChangedSince(before), std::vector<std::string>{});
}

TEST_F(DamagedLedgerTest, EndOfPeriodRefusesChequeItemsTheCountLeavesOut) {
  Bank(1, "Main account", "10001001", M("-700.00"));
  for (int i = 1; i <= 7; ++i) {
    Item(books().files.BRCFILE, 1, std::to_string(1000 + i), M("-100.00"), false);
  }
  SetHeaderCount(dir(), books().files.BRCFILE, 2);
  const auto before = Snapshot();
  EXPECT_EQ(ClosePeriod(books(), kFebruary).refusal.message,
            "BRC001.DBF is damaged: 5 records beyond the count - use Repair");
  EXPECT_EQ(ChangedSince(before), std::vector<std::string>{});
  EXPECT_EQ(BankTotals(1).first, M("-700.00"));
}

}  // namespace
}  // namespace kav
