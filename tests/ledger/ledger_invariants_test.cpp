// The ledger's figures kept in step through a whole life cycle made through
// the ledger's own functions: batches created, references of all four kinds
// saved and one of them replaced, batches closed and posted, a period closed,
// more entries, posted again, and the next period closed. After every step
// the invariants of ledger_invariants.h are checked. (The entry screens make
// the same walk in the entry tests.)
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "ledger/batches.h"
#include "ledger/period_close.h"
#include "ledger/posting.h"
#include "support/ledger_books.h"
#include "support/ledger_invariants.h"

namespace kav {
namespace {

const Date kJanuary = Date::FromYmd(2026, 1, 15);
const Date kFebruary = Date::FromYmd(2026, 2, 5);

// One line of a reference: account, amount, and the bank of a bank line.
struct Entry {
  std::string acc;
  Money amount;
  int bank = 0;
  std::string narration = "";
};

class LedgerInvariantsTest : public LedgerBooks, public ::testing::Test {
 protected:
  void NewBatch(int id, const std::string& type, Date day) {
    Table batches = Open(books().files.BATFILE, true);
    ASSERT_FALSE(CreateBatch(books(), batches, id, type, day, "Check"));
  }

  // Saves reference `ref` of open batch `id` as the entry screens do: its
  // lines loaded into the work table, replaced there by `entries`, and the
  // reference's lines replaced by the work table's.
  void Save(int id, const std::string& type, const std::string& ref, Date day,
            const std::vector<Entry>& entries) {
    Table lines = Open(books().files.ATNFILE);
    std::optional<Table> work;
    LoadReference(books(), lines, id, ref, work);
    work->Zap();
    for (const Entry& e : entries) {
      TransactionLine line;
      line.TRNBATCHID = id;
      line.TRNTYPE = type;
      line.TRNDATE = day;
      line.TRNREF = ref;
      line.TRNBANK = e.bank;
      line.TRNNARR1 = e.narration;
      line.TRNACC = e.acc;
      line.TRNAMT = e.amount;
      line.AppendTo(*work);
    }
    ASSERT_FALSE(ReplaceReference(books(), lines, *work, id, ref));
  }

  void Close(int id) {
    Table batches = Open(books().files.BATFILE, true);
    Table lines = Open(books().files.ATNFILE);
    ASSERT_FALSE(CloseBatch(books(), batches, lines, id));
  }

  void Post(const std::vector<int>& ids, Date day) {
    PostingTables t = PostingTables::Open(books());
    for (int id : ids) {
      const PostOutcome posted = PostBatch(books(), t, id, day);
      ASSERT_FALSE(posted.refusal) << "batch " << id << ": " << posted.refusal.message;
    }
  }

  void CloseThePeriod(int CURPERIOD) {
    const ClosedPeriod closed = ClosePeriod(books(), CURPERIOD);
    ASSERT_FALSE(closed.refusal) << closed.refusal.message;
  }

  LedgerInvariants ledger_{books(), *this};
};

TEST_F(LedgerInvariantsTest, EveryFigureStaysInStepFromEntryToTheSecondEndOfPeriod) {
  ledger_.ExpectInvariants("a new ledger");

  // Journal batch 1: the loan paid into the bank, and a mixed entry.
  NewBatch(1, "J", kJanuary);
  Save(1, "J", "LOAN", kJanuary, {{"10001001", M("10000.00")}, {"20000001", M("-10000.00")}});
  Save(1, "J", "J2", kJanuary,
       {{"50001001", M("250.50")}, {"60000001", M("49.50")}, {"40001001", M("-300.00")}});
  ledger_.ExpectInvariants("journal batch 1 saved, open");
  ASSERT_EQ(Lines(books().files.ATNFILE).size(), 5u);

  // Deposit batch 2 on bank 1: two deposits, each with its bank line.
  NewBatch(2, "D", kJanuary);
  Save(2, "D", "DEP1", kJanuary,
       {{"10001001", M("500.00"), 1, "Takings"}, {"40001001", M("-500.00")}});
  Save(2, "D", "DEP2", kJanuary,
       {{"10001001", M("120.25"), 1, "Sundry"},
        {"40001002", M("-100.00")},
        {"60000001", M("-20.25")}});
  Close(2);
  ledger_.ExpectInvariants("deposit batch 2 closed");

  // Cheque batch 3 on bank 1: cheques 1001 and 1002, the second of two lines.
  NewBatch(3, "C", kJanuary);
  Save(3, "C", "  1001", kJanuary,
       {{"10001001", M("-250.00"), 1, "Rent"}, {"60000001", M("250.00")}});
  Save(3, "C", "  1002", kJanuary,
       {{"10001001", M("-75.10"), 1, "Stock"}, {"50001001", M("70.00")}, {"50001002", M("5.10")}});
  Close(3);
  ledger_.ExpectInvariants("cheque batch 3 closed");

  // Petty-cash batch 4: a voucher, left open.
  NewBatch(4, "P", kJanuary);
  Save(4, "P", "PC1", kJanuary, {{"50001002", M("12.50")}, {"10001002", M("-12.50")}});
  ledger_.ExpectInvariants("petty-cash batch 4 saved, open");

  // Batch 1 closed; 1, 2 and 3 posted, while 4, still open, is refused.
  Close(1);
  ledger_.ExpectInvariants("journal batch 1 closed");
  Post({1, 2, 3}, kJanuary);
  {
    PostingTables t = PostingTables::Open(books());
    EXPECT_EQ(PostBatch(books(), t, 4, kJanuary).refusal.message, "Batch has not been closed");
  }
  ledger_.ExpectInvariants("batches 1 to 3 posted");
  EXPECT_EQ(System().SYSUNPOST, 1);

  // End of period is refused while batch 4 is open; closed and posted, it runs.
  EXPECT_EQ(NotClosable(books(), 2).message, "Cannot Continue as there are unposted batches");
  EXPECT_EQ(ClosePeriod(books(), 2).refusal.message,
            "Cannot Continue as there are unposted batches");
  Close(4);
  Post({4}, kJanuary);
  ledger_.ExpectInvariants("batch 4 posted");
  CloseThePeriod(2);
  ledger_.ExpectInvariants("period 1 closed");
  ledger_.ExpectPeriodClosed(1);

  // In period 2: a stored journal replaced by one changed on both sides, a
  // new one, a deposit on bank 2 and a cheque of bank 2's book.
  NewBatch(5, "J", kFebruary);
  Save(5, "J", "R1", kFebruary, {{"50001002", M("40.00")}, {"10001001", M("-40.00")}});
  Save(5, "J", "R1", kFebruary, {{"50001002", M("44.00")}, {"10001001", M("-44.00")}});
  Save(5, "J", "R2", kFebruary, {{"40001001", M("30.00")}, {"20000001", M("-30.00")}});
  Close(5);
  ledger_.ExpectInvariants("journal batch 5 changed and closed");
  NewBatch(6, "D", kFebruary);
  Save(6, "D", "FLOAT", kFebruary,
       {{"10001002", M("60.00"), 2, "Float top-up"}, {"10001001", M("-60.00")}});
  Close(6);
  NewBatch(7, "C", kFebruary);
  Save(7, "C", "  5001", kFebruary,
       {{"10001002", M("-15.00"), 2, "Taxi"}, {"60000001", M("15.00")}});
  Close(7);
  ledger_.ExpectInvariants("batches 6 and 7 closed");
  Post({7, 5, 6}, kFebruary);
  ledger_.ExpectInvariants("batches 5 to 7 posted");

  CloseThePeriod(3);
  ledger_.ExpectInvariants("period 2 closed");
  ledger_.ExpectPeriodClosed(2);

  // The figures the bookkeeper would check by hand.
  EXPECT_TRUE(Lines(books().files.ATNFILE).empty());
  EXPECT_EQ(History().size(), 25u);
  EXPECT_EQ(ledger_.BatchesWhere([](const BatchRow& b) { return b.posted; }).size(), 7u);
  const std::map<std::string, ChartBalance> chart = ledger_.Chart();
  // Loan 10000.00, deposits 500.00 and 120.25, cheques 250.00 and 75.10,
  // journal 44.00, 60.00 moved to the float.
  EXPECT_EQ(chart.at("10001001").balance, M("10191.15"));
  // Voucher 12.50, the 60.00 deposit, cheque 15.00.
  EXPECT_EQ(chart.at("10001002").balance, M("32.50"));
  // Revenue 900.00 against costs of 617.35 in period 1: a profit of 282.65;
  // 193.65 by the end of period 2, after 30.00 of revenue reversed and 59.00
  // more of costs.
  EXPECT_EQ(ledger_.Period(1).at("----P&LA"), M("-282.65"));
  EXPECT_EQ(ledger_.Period(2).at("----P&LA"), M("-193.65"));
  EXPECT_EQ(BankTotals(1), std::make_pair(M("-325.10"), M("620.25")));
  EXPECT_EQ(BankTotals(2), std::make_pair(M("-15.00"), M("60.00")));
}

}  // namespace
}  // namespace kav
