// Posting as the ledger does it: a batch posted under a failing write is
// posted whole or not at all, and a batch that is open, already posted or
// not there is refused with nothing written.
#include "ledger/posting.h"

#include <gtest/gtest.h>

#include <string>

#include "support/ledger_books.h"
#include "support/write_sweep.h"

namespace kav {
namespace {

class PostBatchTest : public LedgerBooks, public ::testing::Test {};

TEST_F(PostBatchTest, AFailureAtAnyWriteLeavesEveryTableAsItWas) {
  Bank(1, "Main account", "10001001");
  Batch(2, "D", true);
  for (int i = 0; i < 5; ++i) {
    const std::string ref = "DEP" + std::to_string(i);
    Line(Trn(2, "D", ref, "10001001", M("10.00"), 1));
    Line(Trn(2, "D", ref, "50001002", M("-10.00")));
  }
  testing::ExpectAllOrNothing(Sweep(), [&] {
    PostingTables t = PostingTables::Open(books());
    return !PostBatch(books(), t, 2, Date::FromYmd(2026, 1, 15)).refusal;
  });
  EXPECT_TRUE(Posted(2));
  EXPECT_EQ(BankTotals(1).second, M("50.00"));
  EXPECT_EQ(Balance("500000  "), M("-50.00"));
  EXPECT_EQ(Count(books().files.BRDFILE), 5);
  EXPECT_EQ(System().SYSUNPOST, 0);
}

TEST_F(PostBatchTest, RefusesABatchThatIsNotClosedOrAlreadyPosted) {
  Batch(4, "J", false);
  Batch(5, "J", true, true);
  const auto before = Snapshot();
  PostingTables t = PostingTables::Open(books());
  const Date today = Date::FromYmd(2026, 1, 15);
  EXPECT_EQ(PostBatch(books(), t, 4, today).refusal.message, "Batch has not been closed");
  EXPECT_EQ(PostBatch(books(), t, 5, today).refusal.message, "Batch has already been posted");
  EXPECT_EQ(PostBatch(books(), t, 8, today).refusal.message, "Invalid batch number");
  EXPECT_EQ(Snapshot(), before);
}

}  // namespace
}  // namespace kav
