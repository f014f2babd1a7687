// Regression tests of the paths that move money: each one a way a figure
// could come out wrong, proved through the real screens.
#include <gtest/gtest.h>

#include <string>

#include "accounts/accounts.h"
#include "entry/cheques.h"
#include "entry/deposits.h"
#include "support/bank_records.h"
#include "support/entry_fixture.h"

namespace kav {
namespace {

class MoneyPathsTest : public EntryFixture, public ::testing::Test {};

// An account no line uses may be deleted, even when a bank names it as its
// ledger account. A deposit or cheque written on that bank afterwards would
// carry a bank line on an account the chart lacks, and posting would move the
// other side of it alone, leaving the ledger out of balance. Accept refuses
// such a batch before anything is written.
TEST_F(MoneyPathsTest, ABankWhoseLedgerAccountIsNotInTheChartTakesNoDepositOrCheque) {
  PutBank(s(), {1, "Main account", "10001001", "", "", 0, 0});
  PutBook(s(), 1, 1001, 1250);
  Keys("D1000{Enter}10{Enter}01{Enter}Q");
  ASSERT_TRUE(RunScreen([&] { ACCMOD(s()); }));
  {
    Table chart = Table::Open(s().dir, s().files.ACCFILE, {s().files.ACCFILE});
    ASSERT_FALSE(chart.Seek("10001001"));
  }

  struct Case {
    const char* type;
    void (*screen)(Session&);
  };
  for (const Case& c : {Case{"D", DEPOSIT}, Case{"C", CHECK}}) {
    SCOPED_TRACE(c.type);
    Keys("M5{Enter}1{Enter}A");
    EXPECT_FALSE(RunScreen([&] { c.screen(s()); }));  // still on the batch screen
    EXPECT_EQ(Message(), "Bank account 1000-10-01 is not in the chart");
    EXPECT_TRUE(Batches().empty());
    EXPECT_TRUE(Open().empty());
    EXPECT_EQ(System().SYSUNPOST, 0);
  }
}

}  // namespace
}  // namespace kav
