// A power cut in the middle of the heading screen's changes of the chart:
// adding a heading to both charts and deleting it again, on the ledger of
// power_cut_ledger.h with its batches posted, whose every recovered state
// must be the ledger before or after the change with its invariants holding
// (the ledger's own changes are swept so among the ledger's tests).
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <vector>

#include "accounts/heading_codes.h"
#include "ledger/batches.h"
#include "ledger/posting.h"
#include "support/posting_fixture.h"
#include "support/power_cut_ledger.h"

namespace kav {
namespace {

class HeadingPowerCutTest : public PostingFixture, public ::testing::Test {
 protected:
  HeadingPowerCutTest() {
    // Batch 3 closed and batches 2 and 3 posted, as the ledger's own sweep
    // leaves them before it changes the chart.
    Table batches = Open(s().files.BATFILE, true);
    Table lines = Open(s().files.ATNFILE);
    EXPECT_FALSE(CloseBatch(s(), batches, lines, 3));
    PostingTables t = PostingTables::Open(s());
    EXPECT_FALSE(PostBatch(s(), t, 2, Date::FromYmd(2026, 1, 16)).refusal);
    EXPECT_FALSE(PostBatch(s(), t, 3, Date::FromYmd(2026, 1, 16)).refusal);
  }

  PowerCutLedger cut_{s(), *this};
};

TEST_F(HeadingPowerCutTest, EveryStateOfAddingAndDeletingAHeadingComesBackAsBeforeOrAfter) {
  struct Case {
    const char* change;
    std::function<void()> run;
  };
  const std::vector<Case> cases = {
      {"adding heading 3000 to both charts",
       [this] {
         Keys("A300000{Enter}Stock{Enter}a{Enter}Q");
         ASSERT_TRUE(RunScreen([this] { HEADCODE(s()); }));
       }},
      {"deleting heading 3000 from both charts",
       [this] {
         Keys("D300000{Enter}Q");
         ASSERT_TRUE(RunScreen([this] { HEADCODE(s()); }));
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.change);
    const size_t tried = cut_.tried_, states = cut_.states_;
    cut_.ExpectEveryPowerCutRecovers(c.run);
    cut_.Report(c.change, tried, states);
    if (HasFailure()) break;
  }
}

}  // namespace
}  // namespace kav
