// Closing the period as the ledger does it: the profit-and-loss row of an
// empty ledger, the whole close under a failing write, and what it refuses
// with nothing written.
#include "ledger/period_close.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "ledger/system_record.h"
#include "support/ledger_books.h"
#include "support/write_sweep.h"

namespace kav {
namespace {

// The session date's period in which the open period 1 (January 2026) may be
// closed.
constexpr int kFebruary = 2;

// Joins the shared ledger books to gtest's fixture, so that gtest builds a new ledger for each
// TEST_F and none starts from another's closed period.
class PeriodCloseTest : public LedgerBooks, public ::testing::Test {
 protected:
  // The period-balance rows: code + period to value.
  std::map<std::string, Money> PeriodBalances() {
    std::map<std::string, Money> rows;
    Table t = Open(books().files.ABLFILE, true);
    for (t.GoTop(); !t.Eof(); t.Skip()) {
      // The account code keeps its stored width, as in "----P&LA/1". Two rows with one code and
      // period would fall together under one key.
      rows[t.Str("ABLACC") + "/" + std::to_string(t.Int("ABLPER"))] = t.Cents("ABLV");
    }
    return rows;
  }
};

TEST_F(PeriodCloseTest, AnEmptyLedgerStillWritesTheProfitAndLossRow) {
  ClosedPeriod closed = ClosePeriod(books(), kFebruary);
  EXPECT_EQ(closed.PERIOD, 1);
  EXPECT_EQ(closed.PANDL, Money());
  const auto rows = PeriodBalances();
  // The size shows that the profit-and-loss row is the only one written, with no rows for accounts
  // that do not exist.
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows.at("----P&LA/1"), Money());
}

TEST_F(PeriodCloseTest, AFailureAtAnyWriteLeavesEveryTableAsItWas) {
  PutChart(books(), TradingChart());
  Bank(1, "Main account", "BANK0101");
  Item(books().files.BRCFILE, 1, "  1001", M("-100.00"), false);
  Supplier("S1", {M("10"), M("20"), M("30"), M("40"), M("50")});
  // The attempt counts as done only when the refusal is empty, so the lambda turns it into true
  // for a close that went through.
  testing::ExpectAllOrNothing(Sweep(), [&] { return !ClosePeriod(books(), kFebruary).refusal; });
  // With January closed, the last day of the open period has moved on to the end of February.
  EXPECT_EQ(System().SYSLPDATE, Date::FromYmd(2026, 2, 28));
  EXPECT_EQ(PeriodBalances().at("----P&LA/1"), M("-420.00"));
  EXPECT_EQ(BankTotals(1).first, M("-100.00"));
}

// Moves the ledger to another open period by writing its two period dates. The record must be
// located first, because SetDate writes to the current one.
void SetPeriodDates(LedgerBooks& ledger, Date SYSUPDATE, Date SYSLPDATE) {
  Table system = ledger.Open(ledger.books().files.SYSFILE);
  LocateSystemRecord(system, ledger.books().PROJID);
  system.SetDate("SYSUPDATE", SYSUPDATE);
  system.SetDate("SYSLPDATE", SYSLPDATE);
}

TEST(PeriodCloseRefusalTest, WhatMayNotBeClosedIsRefusedWithNothingWritten) {
  struct Case {
    const char* name;
    int CURPERIOD;
    void (*make)(LedgerBooks&);
    const char* refusal;
    bool asked_first;  // NotClosable names it too, before any question
  };
  const Case cases[] = {
      {"a batch closed but not posted", kFebruary,
       [](LedgerBooks& l) {
         // Batch 1 is closed and posted, so only batch 2, closed but not posted, can cause the
         // refusal.
         l.Batch(1, "J", true, true);
         l.Batch(2, "D", true);
       },
       "Cannot Continue as there are unposted batches", true},
      {"a session date in the open period", 1, [](LedgerBooks&) {},
       "Cannot Close until date is in next period", true},
      {"a session date in a closed period", 1,
       [](LedgerBooks& l) {
         // The open period now ends on 28 February, so a session in period 1 lies behind it.
         SetPeriodDates(l, Date::FromYmd(2026, 1, 31), Date::FromYmd(2026, 2, 28));
       },
       "End-of-period processing has been done already", true},
      {"an open period before the calendar", kFebruary,
       [](LedgerBooks& l) {
         SetPeriodDates(l, Date::FromYmd(2025, 11, 30), Date::FromYmd(2025, 12, 31));
       },
       "SYSTEM DATE ERROR #1 Call your rep.", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LedgerBooks ledger;
    c.make(ledger);
    // Taken after the case has set up its ledger and before either question, so the comparison
    // below covers NotClosable as well as ClosePeriod.
    const auto before = ledger.Snapshot();
    if (c.asked_first) {
      EXPECT_EQ(NotClosable(ledger.books(), c.CURPERIOD).message, c.refusal);
    }
    EXPECT_EQ(ClosePeriod(ledger.books(), c.CURPERIOD).refusal.message, c.refusal);
    EXPECT_EQ(ledger.Snapshot(), before);
  }
}

}  // namespace
}  // namespace kav
