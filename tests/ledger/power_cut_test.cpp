// A power cut in the middle of the ledger's changes: closing a batch, posting
// a cheque and a journal batch, marking items presented, and end of period,
// each through the ledger's own function on the ledger of power_cut_ledger.h,
// whose every recovered state must be the ledger before or after the change
// with its invariants holding. (The heading screen's changes of the chart are
// swept the same way among the chart's tests.)
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "ledger/batches.h"
#include "ledger/period_close.h"
#include "ledger/posting.h"
#include "ledger/reconciliation.h"
#include "platform/storage/transaction.h"
#include "support/ledger_books.h"
#include "support/power_cut_ledger.h"

namespace kav {
namespace {

class PowerCutTest : public LedgerBooks, public ::testing::Test {
 protected:
  PowerCutLedger cut_{books(), *this};
};

TEST_F(PowerCutTest, EveryStateOfEveryChangeComesBackAsBeforeOrAfter) {
  struct Case {
    const char* change;
    std::function<void()> run;
  };
  const std::vector<Case> cases = {
      {"closing batch 3",
       [this] {
         Table batches = Open(books().files.BATFILE, true);
         Table lines = Open(books().files.ATNFILE);
         ASSERT_FALSE(CloseBatch(books(), batches, lines, 3));
       }},
      {"posting cheque batch 2",
       [this] {
         PostingTables t = PostingTables::Open(books());
         ASSERT_FALSE(PostBatch(books(), t, 2, Date::FromYmd(2026, 1, 16)).refusal);
       }},
      {"posting journal batch 3",
       [this] {
         PostingTables t = PostingTables::Open(books());
         ASSERT_FALSE(PostBatch(books(), t, 3, Date::FromYmd(2026, 1, 16)).refusal);
       }},
      {"marking items presented without their indexes open",
       [this] {
         Transaction change(books().dir);
         Table banks = Open(books().files.BNKFILE);
         for (const auto& [name, kind] : {std::pair{books().files.BRCFILE, ItemTable::kCheques},
                                          std::pair{books().files.BRDFILE, ItemTable::kDeposits}}) {
           Table items = Open(name);
           items.GoTop();
           ASSERT_TRUE(MarkPresented(items, kind, banks, true));
         }
         change.Commit();
       }},
      {"end of period 1",
       [this] {
         // On a session date in period 2.
         const ClosedPeriod closed = ClosePeriod(books(), 2);
         ASSERT_FALSE(closed.refusal) << closed.refusal.message;
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.change);
    const size_t tried = cut_.tried_, states = cut_.states_;
    cut_.ExpectEveryPowerCutRecovers(c.run);
    cut_.Report(c.change, tried, states);
    if (HasFailure()) break;
  }
  std::printf("in all: power-cut states tried: %zu of %zu\n", cut_.tried_, cut_.states_);
}

}  // namespace
}  // namespace kav
