// No change is built on a damaged table, from the screens: a history whose
// count hides the lines of a batch, a chart whose count hides accounts,
// cheque items the count leaves out. The posting and end-of-period screens
// say so on the message line naming the table, and every file stays as it
// was, byte for byte (PostBatch and ClosePeriod on the same damage are among
// the ledger's tests).
#include <gtest/gtest.h>

#include <string>

#include "entry/end_of_period.h"
#include "entry/posting.h"
#include "ledger/periods.h"
#include "support/posting_fixture.h"

namespace kav {
namespace {

class DamagedLedgerTest : public ::testing::Test {
 protected:
  Session& s() { return fx_.s(); }

  // The session date in February: January's period has ended.
  void InNextPeriod() {
    s().CURPERIOD = 2;
    s().TASKDATE = DTOC(PERBEGIN(s().cal, 2) + 4, s().date_style);
  }

  // Runs `screen` on `keys` until they run out, where the user is left
  // looking at it.
  void RunUntilKeysEnd(std::string_view keys, const std::function<void()>& screen) {
    fx_.Keys(keys);
    EXPECT_FALSE(fx_.RunScreen(screen));
  }

  PostingFixture fx_;
};

TEST_F(DamagedLedgerTest, PostingRefusesAHistoryWhoseCountHidesTheBatch) {
  fx_.Batch(2, "J", true, true);
  fx_.Line(Trn(2, "J", "OLD", "10001001", M("40.00")));
  fx_.Line(Trn(2, "J", "OLD", "50001001", M("-40.00")));
  fx_.Batch(3, "J", true);
  fx_.Line(Trn(3, "J", "J1", "10001001", M("100.00")));
  fx_.Line(Trn(3, "J", "J1", "50001001", M("-100.00")));
  fx_.Line(Trn(3, "J", "J2", "10001002", M("25.00")));
  fx_.Line(Trn(3, "J", "J2", "50001002", M("-25.00")));
  SetHeaderCount(fx_.dir(), s().files.TRNFILE, 2);
  const auto before = fx_.Snapshot();
  const std::string notice = "TRN001.DBF is damaged: 4 records beyond the count - use Repair";

  RunUntilKeysEnd("", [this] { POSTTRN(s()); });
  EXPECT_EQ(fx_.Message(), notice);  // as the screen opens
  EXPECT_EQ(fx_.Text(8, 1, 6), "   3 J");

  RunUntilKeysEnd("3{Enter}", [this] { POSTTRN(s()); });
  EXPECT_EQ(fx_.Message(), notice);
  EXPECT_FALSE(fx_.Posted(3));
  EXPECT_TRUE(s().printer.last_job().empty());
  EXPECT_EQ(fx_.ChangedSince(before), std::vector<std::string>{});
}

TEST_F(DamagedLedgerTest, EndOfPeriodRefusesAChartWhoseCountHidesAccounts) {
  InNextPeriod();
  ASSERT_EQ(HeaderCount(fx_.dir(), s().files.ACCFILE), 8u);
  SetHeaderCount(fx_.dir(), s().files.ACCFILE, 5);
  const auto before = fx_.Snapshot();
  const std::string notice = "ACC001.DBF is damaged: 3 records beyond the count - use Repair";

  fx_.Keys("");
  ENDPERP(s());
  EXPECT_EQ(fx_.Message(), notice);
  EXPECT_EQ(fx_.ChangedSince(before), std::vector<std::string>{});
}

TEST_F(DamagedLedgerTest, EndOfPeriodRefusesChequeItemsTheCountLeavesOut) {
  InNextPeriod();
  fx_.Bank(1, "Main account", "10001001", M("-700.00"));
  for (int i = 1; i <= 7; ++i) {
    fx_.Item(s().files.BRCFILE, 1, std::to_string(1000 + i), M("-100.00"), false);
  }
  SetHeaderCount(fx_.dir(), s().files.BRCFILE, 2);
  const auto before = fx_.Snapshot();

  fx_.Keys("");
  ENDPERP(s());
  EXPECT_EQ(fx_.Message(), "BRC001.DBF is damaged: 5 records beyond the count - use Repair");
  EXPECT_EQ(fx_.ChangedSince(before), std::vector<std::string>{});
  EXPECT_EQ(fx_.BankTotals(1).first, M("-700.00"));
}

}  // namespace
}  // namespace kav
