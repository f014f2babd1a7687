// The ledger's figures kept in step through a whole life cycle driven
// through the real entry screens with scripted keys, the invariants of
// ledger_invariants.h checked after every step. The ledger's own walk
// (tests/ledger) makes the same changes through the ledger's functions; this
// one proves what only the screens do: that the journal, deposit, cheque and
// petty-cash screens write balanced references and the bank side of their
// lines, that a stored journal reopened and changed on both sides is
// replaced whole, that the posting screen posts only what it may, and that
// end of period refuses from its screen while a batch is unposted.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>

#include "entry/cheques.h"
#include "entry/deposits.h"
#include "entry/end_of_period.h"
#include "entry/journals.h"
#include "entry/petty_cash.h"
#include "entry/posting.h"
#include "ledger/periods.h"
#include "support/ledger_invariants.h"
#include "support/posting_fixture.h"

namespace kav {
namespace {

// Keys of one grid line at a new line: account, narration 1 kept (the
// account's description), narration 2 kept, D/C, amount.
std::string GridLine(const std::string& acc, char dc, const std::string& amount) {
  return acc + "{Enter}{Enter}{Enter}" + std::string(1, dc) + "{Enter}" + amount + "{Enter}";
}

class ScreenLedgerInvariantsTest : public PostingFixture, public ::testing::Test {
 protected:
  // Runs a screen procedure on `keys`, which it must use up.
  void Run(const std::string& keys, void (*procedure)(Session&)) {
    Keys(keys);
    ASSERT_TRUE(RunScreen([&] { procedure(s()); })) << "the keys ran out; row 23: " << Row(23);
    EXPECT_EQ(console().pending(), 0u);
  }

  // Moves the session date into `period`, as the main menu would find it.
  void DateIn(int period) {
    s().CURPERIOD = period;
    s().TASKDATE = DTOC(PERBEGIN(s().cal, period) + 4, s().date_style);
  }

  void ExpectInvariants(const std::string& step) { ledger_.ExpectInvariants(step); }
  void ExpectPeriodClosed(int period) { ledger_.ExpectPeriodClosed(period); }
  std::map<std::string, Money> Period(int period) { return ledger_.Period(period); }

  LedgerInvariants ledger_{s(), *this};
};

TEST_F(ScreenLedgerInvariantsTest, EveryFigureStaysInStepFromEntryToTheSecondEndOfPeriod) {
  ExpectInvariants("a new ledger");

  // Journal batch 1: the loan paid into the bank, and a mixed entry.
  Run("M1{Enter}A"
      "LOAN{Enter}A" +
          GridLine("10001001", 'D', "10000") + GridLine("20000001", 'C', "10000") +
          "{Esc}Q"
          "{CtrlY}J2{Enter}A" +
          GridLine("50001001", 'D', "250.50") + GridLine("60000001", 'D', "49.50") +
          GridLine("40001001", 'C', "300") + "{Esc}Q{Esc}QN{Enter}",
      JOURNAL);
  ExpectInvariants("journal batch 1 saved, open");
  ASSERT_EQ(Lines(s().files.ATNFILE).size(), 5u);

  // Deposit batch 2 on bank 1: two deposits.
  Run("M2{Enter}1{Enter}A"
      "dep1{Enter}500{Enter}Takings{Enter}Shop{Enter}A" +
          GridLine("40001001", 'C', "500") +
          "{Esc}Q"
          "{CtrlY}dep2{Enter}120.25{Enter}Sundry{Enter}{Enter}A" +
          GridLine("40001002", 'C', "100") + GridLine("60000001", 'C', "20.25") +
          "{Esc}Q{Esc}QY{Enter}",
      DEPOSIT);
  ExpectInvariants("deposit batch 2 closed");

  // Cheque batch 3 on bank 1: cheques 1001 and 1002, the second of two lines.
  Run("M3{Enter}1{Enter}A"
      "1001{Enter}250{Enter}Rent{Enter}{Enter}A" +
          GridLine("60000001", 'D', "250") +
          "{Esc}Q"
          "{CtrlY}1002{Enter}75.10{Enter}Stock{Enter}{Enter}A" +
          GridLine("50001001", 'D', "70") + GridLine("50001002", 'D', "5.10") +
          "{Esc}Q{Esc}QY{Enter}",
      CHECK);
  ExpectInvariants("cheque batch 3 closed");

  // Petty-cash batch 4: a voucher, left open.
  Run("M4{Enter}A"
      "1{Enter}A" +
          GridLine("50001002", 'D', "12.50") + GridLine("10001002", 'C', "12.50") +
          "{Esc}Q{Esc}QN{Enter}",
      PETTY);
  ExpectInvariants("petty-cash batch 4 saved, open");

  // Batch 1 closed from its screen; 1, 2 and 3 posted while 4 stays open.
  Run("A{Esc}QY{Enter}", JOURNAL);
  ExpectInvariants("journal batch 1 closed");
  Run("1{Enter}2{Enter}3{Enter}4{Enter}{Esc}", POSTTRN);
  ExpectInvariants("batches 1 to 3 posted");
  EXPECT_EQ(System().SYSUNPOST, 1);

  // End of period is refused while batch 4 is open; closed and posted, it runs.
  DateIn(2);
  Run("", ENDPERP);
  EXPECT_EQ(Message(), "Cannot Continue as there are unposted batches");
  Run("A{Esc}QY{Enter}", PETTY);
  Run("4{Enter}{Esc}", POSTTRN);
  ExpectInvariants("batch 4 posted");
  Run("Y{Enter}Y{Enter}", ENDPERP);
  ExpectInvariants("period 1 closed");
  ExpectPeriodClosed(1);

  // In period 2: a stored journal reopened and changed on both sides, a new
  // one, a deposit on bank 2 and a cheque of bank 2's book.
  Run("M5{Enter}A"
      "R1{Enter}A" +
          GridLine("50001002", 'D', "40") + GridLine("10001001", 'C', "40") +
          "{Esc}Q{Esc}QN{Enter}",
      JOURNAL);
  Run("A{Enter}C1{Enter}{Enter}{Enter}{Enter}{Enter}44{Enter}{Enter}{Enter}{Enter}{Enter}44{Enter}"
      "{Esc}Q"
      "{CtrlY}R2{Enter}A" +
          GridLine("40001001", 'D', "30") + GridLine("20000001", 'C', "30") +
          "{Esc}Q{Esc}QY{Enter}",
      JOURNAL);
  ExpectInvariants("journal batch 5 changed and closed");
  Run("M6{Enter}2{Enter}A"
      "float{Enter}60{Enter}Float top-up{Enter}{Enter}A" +
          GridLine("10001001", 'C', "60") + "{Esc}Q{Esc}QY{Enter}",
      DEPOSIT);
  Run("M7{Enter}2{Enter}A"
      "5001{Enter}15{Enter}Taxi{Enter}{Enter}A" +
          GridLine("60000001", 'D', "15") + "{Esc}Q{Esc}QY{Enter}",
      CHECK);
  ExpectInvariants("batches 6 and 7 closed");
  Run("7{Enter}5{Enter}6{Enter}{Esc}", POSTTRN);
  ExpectInvariants("batches 5 to 7 posted");

  DateIn(3);
  Run("Y{Enter}Y{Enter}", ENDPERP);
  ExpectInvariants("period 2 closed");
  ExpectPeriodClosed(2);

  // The figures the bookkeeper would check by hand.
  EXPECT_TRUE(Lines(s().files.ATNFILE).empty());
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
  EXPECT_EQ(Period(1).at("----P&LA"), M("-282.65"));
  EXPECT_EQ(Period(2).at("----P&LA"), M("-193.65"));
  EXPECT_EQ(BankTotals(1), std::make_pair(M("-325.10"), M("620.25")));
  EXPECT_EQ(BankTotals(2), std::make_pair(M("-15.00"), M("60.00")));
}

}  // namespace
}  // namespace kav
