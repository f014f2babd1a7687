// The reconciliation screen: the balances and the discrepancy, walking the
// items of a view, marking them presented and back (item and bank record
// together, also when a write fails half-way), the kinds and views of Mode,
// and the three searches.
#include <gtest/gtest.h>

#include "banking/reconciliation_screen.h"
#include "banking_fixture.h"
#include "platform/storage/file_store.h"

namespace kav {
namespace {

// Types keys into the reconciliation screen and checks the screen cells, the bank records and the
// presented flags. A test stores banks and items, then Run feeds one key string: bank, statement
// amount, then commands such as N for the next item, S to toggle its status, M for mode and R for
// search. As used here, Run gives true when the keys close the screen and false when they run out
// with it still open. Records outlive a run but the view and the current item do not, so the order
// of runs within a test matters.
const Date kDay = Date::FromYmd(2026, 1, 12);

class ReconciliationScreenTest : public BankingTest {
 protected:
  ReconciliationScreenTest() {
    PutBank(s(), {1, "Main account", "10001001", "", "", -15000, 0});
    PutBank(s(), {2, "Savings", "10001002", "", "", 0, 0});
    SetBalance(s(), "10001001", 100000);
  }
  bool Run(std::string_view keys) { return BankingTest::Run(CHKCHNG, keys); }
  void Cheque(int bank, const char* ref, int64_t cents, bool presented = false) {
    PutItem(s(), s().files.BRCFILE,
            {bank, ref, std::string("Cheque ") + ref, kDay, cents, presented});
  }
  void Deposit(int bank, const char* ref, int64_t cents, bool presented = false) {
    PutItem(s(), s().files.BRDFILE, {bank, ref, "Takings", kDay, cents, presented});
  }
  void Debit(int bank, const char* ref, const char* narration, int64_t cents,
             bool presented = false) {
    PutItem(s(), s().files.BRBFILE, {bank, ref, narration, kDay, cents, presented});
  }
  BankRow Bank(int id) {
    for (const BankRow& b : Banks(s())) {
      if (b.id == id) return b;
    }
    return {};
  }
  // A stretch of the screen without the blanks around it.
  std::string Value(int row, int col, int len) {
    const std::string text = fx_.At(row, col, len);
    const size_t first = text.find_first_not_of(' ');
    return first == std::string::npos ? "" : text.substr(first);
  }
  std::string Ref() { return fx_.At(8, 20, 6); }
  std::string Amount() { return Value(8, 55, 13); }
  std::string Status() { return fx_.At(10, 19, 11); }
  std::string UnpresentedCheques() { return Value(14, 30, 13); }
  std::string UnpresentedDeposits() { return Value(15, 30, 13); }
  std::string Adjusted() { return Value(16, 30, 13); }
  std::string Discrepancy() { return Value(14, 64, 13); }
};

TEST_F(ReconciliationScreenTest, TheWorkingScreenShowsTheBankBalancesAndDiscrepancy) {
  s().CHK_ID = "Cheque";
  // Ledger, cheques, deposits and statement are all non-zero here, so a sign turned in one of them
  // changes the figures below.
  PutBank(s(), {3, "Overdraft", "20001001", "", "", -20000, 5000});
  SetBalance(s(), "20001001", -30000);
  EXPECT_FALSE(Run("3{Enter}-100{Enter}"));
  EXPECT_EQ(fx_.At(3, 0, 80).substr(fx_.At(3, 0, 80).find_first_not_of(' ')),
            "CHEQUE/DEPOSIT/DIRECT DEBIT RECONCILIATION");
  EXPECT_EQ(fx_.At(10, 35, 35), "Bank : 03 Overdraft");
  EXPECT_EQ(fx_.At(13, 3, 40), "          Ledger Balance :       -300.00");
  EXPECT_EQ(fx_.At(14, 3, 40), "Plus Unpresented Cheques :        200.00");
  EXPECT_EQ(fx_.At(15, 3, 40), "Minus  Unpres.  Deposits :        -50.00");
  // -300.00 - (-200.00) - 50.00
  EXPECT_EQ(fx_.At(16, 3, 40), " Adjusted Ledger Balance :       -150.00");
  EXPECT_EQ(fx_.At(13, 45, 32), "Statement Amount :       -100.00");
  // Adjusted balance less statement: -150.00 - (-100.00) = -50.00.
  EXPECT_EQ(fx_.At(14, 45, 32), "     Discrepancy :        -50.00");
  EXPECT_EQ(fx_.At(17, 50, 30), "Mode : CHEQUES UNPRSNTD");
  EXPECT_EQ(fx_.At(8, 9, 10), " Cheque :");
}

// Each run below starts the screen afresh on its keys; what a run marks stays
// marked for the next.
TEST_F(ReconciliationScreenTest, MarkingAChequePresentedAndBackMovesTheTotalsBothWays) {
  Cheque(1, "  1001", -15000);
  // 1,000.00 + 150.00 = 1,150.00, so a statement of 1150 reconciles the bank while this cheque is
  // outstanding.
  ASSERT_FALSE(Run("1{Enter}1150{Enter}N"));
  EXPECT_EQ(Ref(), "001001");
  EXPECT_EQ(fx_.At(8, 28, 25), "Cheque   1001");
  EXPECT_EQ(Amount(), "-150.00");
  EXPECT_EQ(fx_.At(8, 70, 8), "12/01/26");
  EXPECT_EQ(Status(), "Unpresented");
  EXPECT_EQ(UnpresentedCheques(), "150.00");
  EXPECT_EQ(Adjusted(), "1,150.00");
  EXPECT_EQ(Discrepancy(), "0.00");

  ASSERT_FALSE(Run("1{Enter}1150{Enter}NS"));
  EXPECT_EQ(Status(), "Cleared");
  EXPECT_EQ(UnpresentedCheques(), "0.00");  // UNCH_QUE up by 150.00, to 0.00
  EXPECT_EQ(Adjusted(), "1,000.00");        // down by 150.00
  EXPECT_EQ(Discrepancy(), "-150.00");
  EXPECT_EQ(Bank(1).unpresented_cheques, 0);
  EXPECT_EQ(PresentedFlags(s(), s().files.BRCFILE), std::vector<bool>{true});

  // Presented, it is found among all the cheques and marked back.
  ASSERT_TRUE(Run("1{Enter}1150{Enter}M21NSQ"));
  EXPECT_EQ(Status(), "Unpresented");
  EXPECT_EQ(UnpresentedCheques(), "150.00");
  EXPECT_EQ(Adjusted(), "1,150.00");
  EXPECT_EQ(Discrepancy(), "0.00");
  // The toggle takes the item's amount out of the total and puts the same amount back: -15000 to
  // 0, then to -15000 again.
  EXPECT_EQ(Bank(1).unpresented_cheques, -15000);
  EXPECT_EQ(PresentedFlags(s(), s().files.BRCFILE), std::vector<bool>{false});
}

// A direct debit is paid out of the bank as a cheque is: marking it moves
// the cheques' total, on the screen and in the bank record, and never the
// deposits'; a deposit moves the deposits' total alone.
TEST_F(ReconciliationScreenTest, EachKindOfItemMovesItsOwnTotalAndNoOther) {
  PutBank(s(), {3, "Production", "10001002", "", "", -15000, 50000});
  Debit(3, "PAY01", "Pension fund", -4000);
  Deposit(3, "DE0001", 50000);
  struct Case {
    const char* name;
    const char* mode_keys;
    const char* cheques;  // rows 14 and 15 once the item is marked presented
    const char* deposits;
    int64_t bank_cheques, bank_deposits;
  };
  for (const Case& c : {Case{"direct debit", "M33", "110.00", "-500.00", -11000, 50000},
                        Case{"deposit", "M13", "150.00", "0.00", -15000, 0}}) {
    SCOPED_TRACE(c.name);
    const std::string start = std::string("3{Enter}{Enter}") + c.mode_keys + "N";
    ASSERT_FALSE(Run(start));
    EXPECT_EQ(UnpresentedCheques(), "150.00");
    EXPECT_EQ(UnpresentedDeposits(), "-500.00");
    ASSERT_FALSE(Run(start + "S"));
    EXPECT_EQ(Status(), "Cleared");
    EXPECT_EQ(UnpresentedCheques(), c.cheques);
    EXPECT_EQ(UnpresentedDeposits(), c.deposits);
    EXPECT_EQ(Bank(3).unpresented_cheques, c.bank_cheques);
    EXPECT_EQ(Bank(3).unpresented_deposits, c.bank_deposits);
    // Marked back, both totals are as they were.
    ASSERT_TRUE(Run(std::string("3{Enter}{Enter}") + c.mode_keys[0] + c.mode_keys[1] + "1NSQ"));
    EXPECT_EQ(UnpresentedCheques(), "150.00");
    EXPECT_EQ(UnpresentedDeposits(), "-500.00");
    EXPECT_EQ(Bank(3).unpresented_cheques, -15000);
    EXPECT_EQ(Bank(3).unpresented_deposits, 50000);
  }
}

TEST_F(ReconciliationScreenTest, ABankWithoutItemsHasNoneToShowOrMark) {
  struct Case {
    const char* mode_keys;
    const char* none;
    const char* none_selected;
  };
  Cheque(1, "  1001", -15000);  // another bank's
  // Empty mode_keys keep the view the screen opens in, unpresented cheques. M13 and M33 pick
  // unpresented deposits and direct debits.
  for (const Case& c : {Case{"", "No Check", "No Checks selected"},
                        Case{"M13", "No deposits", "No deposits selected"},
                        Case{"M33", "No direct debits", "No direct debits selected"}}) {
    SCOPED_TRACE(c.none);
    const std::string start = std::string("2{Enter}{Enter}") + c.mode_keys;
    ASSERT_FALSE(Run(start + "N"));
    EXPECT_EQ(fx_.Message(), c.none);
    // S with no N before it: no item is current, so the screen has to say so instead of toggling a
    // record.
    ASSERT_FALSE(Run(start + "S"));
    EXPECT_EQ(fx_.Message(), c.none_selected);
  }
  EXPECT_EQ(Banks(s())[1].unpresented_cheques, 0);
  EXPECT_EQ(PresentedFlags(s(), s().files.BRCFILE), std::vector<bool>{false});
}

TEST_F(ReconciliationScreenTest, NextWrapsRoundFromTheLastItemToTheFirst) {
  // Stored out of number order, so the sequence below shows that the walk follows the reference
  // and not the position of the record.
  Cheque(1, "  1003", -300);
  Cheque(1, "  1001", -100);
  Cheque(1, "  1002", -200, true);  // presented: not in the view
  Cheque(2, "  1000", -900);        // another bank
  Cheque(1, "  1004", -400);
  std::vector<std::string> seen;
  std::string keys = "1{Enter}{Enter}";
  for (int i = 0; i < 4; ++i) {
    // One more N per run, so the runs land on 1001, 1003, 1004 and then 1001 again.
    keys += "N";
    ASSERT_FALSE(Run(keys));
    seen.push_back(Ref());
  }
  EXPECT_EQ(seen, (std::vector<std::string>{"001001", "001003", "001004", "001001"}));
}

TEST_F(ReconciliationScreenTest, AnItemMarkedPresentedLeavesTheUnpresentedViewAtTheNextMove) {
  Cheque(1, "  1001", -100);
  Cheque(1, "  1002", -200);
  ASSERT_FALSE(Run("1{Enter}{Enter}NS"));
  EXPECT_EQ(Ref(), "001001");  // still shown
  EXPECT_EQ(Status(), "Cleared");
  // With 1001 cleared, the view holds 1002 alone and the second N wraps onto the same item.
  ASSERT_FALSE(Run("1{Enter}{Enter}NN"));
  EXPECT_EQ(Ref(), "001002");  // the only one left, again and again
  // Marks 1002 as well, which empties the view for the last run.
  ASSERT_FALSE(Run("1{Enter}{Enter}NS"));
  ASSERT_FALSE(Run("1{Enter}{Enter}N"));
  EXPECT_EQ(fx_.Message(), "No Check");
}

TEST_F(ReconciliationScreenTest, AfterModeTheFirstNextShowsTheFirstItemOfTheNewView) {
  Cheque(1, "  1001", -100, true);
  Cheque(1, "  1002", -200);
  Deposit(1, "DE0002", 500);
  Deposit(1, "DE0001", 700, true);
  // NN leaves 1002 current before the mode changes. If that position were carried over, the first
  // N in the new view would not start at 1001.
  const std::string start = "1{Enter}{Enter}NN";
  ASSERT_FALSE(Run(start + "M"));
  EXPECT_EQ(fx_.At(21, 16, 60), "(1)Deposits  (2)Checks   (3)Direct Debits  (Q)uit");
  ASSERT_FALSE(Run(start + "M2"));
  EXPECT_EQ(fx_.At(21, 16, 60), "(1)All  (2)Presented  (3)Unpresent");
  // M takes two digits, the kind and then the view: 21 is all cheques, 12 is presented deposits.
  ASSERT_FALSE(Run(start + "M21"));  // all the cheques
  EXPECT_EQ(fx_.At(17, 57, 20), "CHECKS");
  EXPECT_EQ(fx_.At(8, 9, 70), "  Check :");  // the item of row 8 blanked, its date too
  EXPECT_EQ(Status(), "");
  ASSERT_FALSE(Run(start + "M21N"));
  EXPECT_EQ(Ref(), "001001");
  EXPECT_EQ(Status(), "Cleared");
  ASSERT_FALSE(Run(start + "M12N"));  // presented deposits
  EXPECT_EQ(fx_.At(17, 57, 20), "DEPOSITS PRESENTED");
  EXPECT_EQ(fx_.At(8, 9, 18), "Deposits:  DE0001");
  ASSERT_FALSE(Run(start + "M12NN"));
  EXPECT_EQ(Ref(), "DE0001");
  // Q at the mode menu closes only the menu, so the run still ends with the screen open.
  ASSERT_FALSE(Run(start + "M12NMQ"));  // nothing changes
  EXPECT_EQ(fx_.At(17, 57, 20), "DEPOSITS PRESENTED");
  EXPECT_EQ(Ref(), "DE0001");
}

// Each mode text covers the whole of the longest one at 17,57, so that a
// shorter text never keeps the last letters of a longer one.
TEST_F(ReconciliationScreenTest, AShorterModeTextLeavesNoLettersOfALongerOne) {
  s().CHK_ID = "Check";
  struct Case {
    const char* keys;  // from the cheques' unpresented view
    const char* text;
  };
  for (const Case& c : {Case{"M33M22", "CHECKS PRESENTED"}, Case{"M33M11", "DEPOSITS"},
                        Case{"M32M23", "CHECKS UNPRSNTD"}, Case{"M13M31", "DIRECT DEBIT"},
                        Case{"M33M21", "CHECKS"}}) {
    SCOPED_TRACE(c.keys);
    ASSERT_FALSE(Run(std::string("1{Enter}{Enter}") + c.keys));
    EXPECT_EQ(fx_.At(17, 57, 23), c.text);
  }
}

TEST_F(ReconciliationScreenTest, ChoosingABankAgainResetsTheViewAndRereadsTheLedgerBalance) {
  Cheque(1, "  1001", -100, true);
  Cheque(1, "  1002", -200);
  ASSERT_FALSE(Run("1{Enter}{Enter}M21N"));
  EXPECT_EQ(Ref(), "001001");
  EXPECT_EQ(Value(13, 30, 13), "1,000.00");
  // B asks for the bank anew, and the two Enters accept the bank and the statement amount on
  // offer.
  ASSERT_FALSE(Run("1{Enter}{Enter}M21NB{Enter}{Enter}"));
  EXPECT_EQ(fx_.At(17, 57, 20), "CHECKS UNPRSNTD");
  // 1001 is presented, so landing on 1002 shows that the selection itself was reset and not just
  // its caption.
  ASSERT_FALSE(Run("1{Enter}{Enter}M21NB{Enter}{Enter}N"));
  EXPECT_EQ(Ref(), "001002");
  // The balance is read when the bank is chosen, and only then.
  BankReconciliation screen(s());
  // The object is driven directly because Run plays its keys without a stop, which leaves no
  // moment to change the ledger between two choices of the bank.
  fx_.Keys("{Enter}{Enter}");
  ASSERT_TRUE(screen.ChooseBank());
  SetBalance(s(), "10001001", 250000);  // posted elsewhere meanwhile
  EXPECT_EQ(screen.BANKBAL, Money::FromCents(100000));
  fx_.Keys("{Enter}{Enter}");
  ASSERT_TRUE(screen.ChooseBank());
  EXPECT_EQ(screen.BANKBAL, Money::FromCents(250000));
  EXPECT_EQ(Value(13, 30, 13), "2,500.00");
}

TEST_F(ReconciliationScreenTest, ABankNotInTheListIsAskedForAgainAndEscLeaves) {
  ASSERT_FALSE(Run("7{Enter}"));
  EXPECT_EQ(fx_.Message(), "Bank does not exist");
  EXPECT_EQ(fx_.At(10, 31, 9), "Bank :  7");
  ASSERT_TRUE(Run("7{Enter}{Esc}"));
  // Leaving by Esc must not leave the temporary index behind.
  EXPECT_FALSE(s().dir.Exists("TEMP", ".IDX"));
}

TEST_F(ReconciliationScreenTest, ChequeSearchFindsByNumberAndRefusesOneOutsideTheView) {
  Cheque(1, "  1001", -100);
  Cheque(1, "  1002", -200, true);
  Cheque(1, "  1003", -300);
  const std::string start = "1{Enter}{Enter}";
  // Typed without padding, 1003 still matches the reference stored with two leading blanks.
  ASSERT_FALSE(Run(start + "R1003{Enter}"));
  EXPECT_EQ(Ref(), "001003");
  EXPECT_EQ(Amount(), "-3.00");
  ASSERT_FALSE(Run(start + "R1003{Enter}N"));
  EXPECT_EQ(Ref(), "001001");  // on from the item found, round to the first

  // N first makes 1001 current, so that the Esc further down has an item to return to. The two
  // refusals differ: 1009 is in no record, while 1002 exists but lies outside the unpresented
  // view.
  ASSERT_FALSE(Run(start + "NR1009{Enter}"));
  EXPECT_EQ(fx_.Message(), "Check not found");
  ASSERT_FALSE(Run(start + "NR1009{Enter}1002{Enter}"));
  EXPECT_EQ(fx_.Message(), "Check has been presented");
  ASSERT_FALSE(Run(start + "NR1009{Enter}1002{Enter}{Esc}"));
  EXPECT_EQ(Ref(), "001001");  // Esc: the item shown before
  // In the presented view the refusal turns round, and 1001 is the one outside.
  ASSERT_FALSE(Run(start + "M22R1001{Enter}"));
  EXPECT_EQ(fx_.Message(), "Check has not been presented");
  ASSERT_FALSE(Run(start + "M22R1001{Enter}1002{Enter}"));
  EXPECT_EQ(Ref(), "001002");
  EXPECT_EQ(Status(), "Cleared");
}

// While a search asks again after a refusal, the reference typed stands
// alone on the item row: no narration, amount, date or status of the item
// shown before; Esc shows that item again.
TEST_F(ReconciliationScreenTest, ARefusedSearchLeavesNoOtherItemBesideTheTypedReference) {
  Cheque(1, "  1001", -100);
  Cheque(1, "  1002", -200, true);
  Deposit(1, "DE0001", 100);
  Deposit(1, "DE0002", 200, true);
  struct Case {
    const char* keys;
    const char* message;
    const char* row;  // row 8 from column 9
  };
  for (const Case& c :
       {Case{"NR1009{Enter}", "Check not found", "  Check :    1009"},
        Case{"NR1002{Enter}", "Check has been presented", "  Check :    1002"},
        Case{"M13NRDE0999{Enter}", "Deposit not found", "Deposits:  DE0999"},
        Case{"M13NRDE0002{Enter}", "Deposit has been presented", "Deposits:  DE0002"}}) {
    SCOPED_TRACE(c.keys);
    ASSERT_FALSE(Run(std::string("1{Enter}{Enter}") + c.keys));
    EXPECT_EQ(fx_.Message(), c.message);
    EXPECT_EQ(fx_.At(8, 9, 69), c.row);
    EXPECT_EQ(Status(), "");
  }
  ASSERT_FALSE(Run("1{Enter}{Enter}NR1009{Enter}{Esc}"));
  EXPECT_EQ(Ref(), "001001");
  EXPECT_EQ(fx_.At(8, 28, 25), "Cheque   1001");
  EXPECT_EQ(Amount(), "-1.00");
  EXPECT_EQ(Status(), "Unpresented");
}

TEST_F(ReconciliationScreenTest, AnItemASearchRefusesNeverBecomesTheOneMarked) {
  Cheque(1, "  1002", -200, true);  // the bank's only cheque, presented
  // Nothing is current before the search, so the refused 1002 is the only record S could toggle by
  // mistake. That would clear its flag and move the total to -15200.
  ASSERT_FALSE(Run("1{Enter}{Enter}R1002{Enter}{Esc}S"));
  EXPECT_EQ(fx_.Message(), "No Checks selected");
  EXPECT_EQ(PresentedFlags(s(), s().files.BRCFILE), std::vector<bool>{true});
  EXPECT_EQ(Banks(s())[0].unpresented_cheques, -15000);
}

TEST_F(ReconciliationScreenTest, DepositSearchFindsByReferenceWithItsLetters) {
  Deposit(1, "DE0001", 100);
  Deposit(1, "DE0137", 200);
  Deposit(1, "DE0200", 300, true);
  const std::string start = "1{Enter}{Enter}M13";
  ASSERT_FALSE(Run(start + "Rde0137{Enter}"));
  EXPECT_EQ(Ref(), "DE0137");
  EXPECT_EQ(Amount(), "2.00");
  ASSERT_FALSE(Run(start + "RDE0999{Enter}"));
  EXPECT_EQ(fx_.Message(), "Deposit not found");
  ASSERT_FALSE(Run(start + "RDE0200{Enter}"));
  EXPECT_EQ(fx_.Message(), "Deposit has been presented");
  ASSERT_TRUE(Run(start + "RDE0137{Enter}SQ"));
  // The deposits total starts at 0 and not at the sum of the items, so taking out 2.00 leaves
  // -200.
  EXPECT_EQ(Banks(s())[0].unpresented_deposits, -200);  // DE0137 taken out
}

TEST_F(ReconciliationScreenTest, DirectDebitSearchIgnoresCaseAndOffersEachDebitOfTheNarration) {
  // Filled as the payroll module does; it writes narrations in any case.
  Debit(1, "PAY01", "Pension fund", -4000);
  Debit(1, "PAY02", "Union dues", -700, true);
  Debit(1, "PAY03", "PENSION FUND", -5000);
  Debit(1, "PAY04", "pension Fund", -6000);
  // Same narration but another bank, so it must not turn up among the offers.
  Debit(2, "PAY05", "Pension fund", -800);
  const std::string start = "1{Enter}{Enter}M33R";
  ASSERT_FALSE(Run(start + "PENSION FUND{Enter}"));
  EXPECT_NE(fx_.Row(21).find("Is this the required Direct Debit? (Y/N)"), std::string::npos);
  std::vector<std::string> offered{Amount()};
  // N refuses a debit and moves to the next one with that narration: PAY01, PAY03, PAY04. The
  // search begins again at PAY01 in a new run, so each run here goes one refusal deeper.
  ASSERT_FALSE(Run(start + "PENSION FUND{Enter}N{Enter}"));
  offered.push_back(Amount());
  ASSERT_FALSE(Run(start + "PENSION FUND{Enter}N{Enter}N{Enter}"));
  offered.push_back(Amount());
  // The last of them: it stays.
  ASSERT_FALSE(Run(start + "PENSION FUND{Enter}N{Enter}N{Enter}N{Enter}"));
  offered.push_back(Amount());
  EXPECT_EQ(offered, (std::vector<std::string>{"-40.00", "-50.00", "-60.00", "-60.00"}));
  // One N and then Y settles on PAY03, and S marks it. Direct debits share the cheques total,
  // which goes from -15000 to -10000.
  ASSERT_TRUE(Run(start + "Pension Fund{Enter}N{Enter}Y{Enter}SQ"));
  EXPECT_EQ(Banks(s())[0].unpresented_cheques, -15000 + 5000);
  // In the order stored: PAY02 was presented from the start, PAY03 is the one just marked.
  EXPECT_EQ(PresentedFlags(s(), s().files.BRBFILE),
            (std::vector<bool>{false, true, true, false, false}));

  // The narration offered is the current item's; Ctrl-Y clears it.
  ASSERT_FALSE(Run(start + "{CtrlY}Rent{Enter}"));
  EXPECT_EQ(fx_.Message(), "Direct Debit not found");
  ASSERT_FALSE(Run(start + "{CtrlY}Union dues{Enter}"));
  EXPECT_EQ(fx_.Message(), "Direct Debit has been presented");
  ASSERT_FALSE(Run("1{Enter}{Enter}M32R{CtrlY}Union dues{Enter}"));
  EXPECT_NE(fx_.Row(21).find("Is this the required Direct Debit?"), std::string::npos);
}

TEST_F(ReconciliationScreenTest, StatusNeedsTheRightToChange) {
  Cheque(1, "  1001", -15000);
  s().ACTION = "R";
  ASSERT_FALSE(Run("1{Enter}{Enter}NS"));
  EXPECT_EQ(fx_.Message(), "Action not allowed");
  EXPECT_EQ(Status(), "Unpresented");
  EXPECT_EQ(Bank(1).unpresented_cheques, -15000);
}

// Stopped at any write of the toggle, the item and its bank still agree:
// either both changed or neither did, and the screen says which.
TEST_F(ReconciliationScreenTest, AFailureAtAnyWriteOfAToggleLeavesItemAndBankAgreeing) {
  Cheque(1, "  1001", -15000);
  int failures = 0;
  bool done = false;
  // Write 1 fails, then write 2, and so on, each in a fresh run. A toggle that did not take leaves
  // the cheque unpresented, ready for the next n. The first that takes ends the loop, and 300 only
  // bounds it.
  for (int n = 1; n < 300 && !done; ++n) {
    SCOPED_TRACE("failure at write " + std::to_string(n));
    WriteFaults::FailNthWrite(n);
    EXPECT_FALSE(Run("1{Enter}{Enter}NS"));
    // The fault is lifted before the records are read back for the checks.
    WriteFaults::Clear();
    // The item's own flag decides the outcome, and the bank total and the screen are then held to
    // it.
    done = PresentedFlags(s(), s().files.BRCFILE).front();
    // Stops the test at once, because after a disagreement the later rounds would start from
    // records that no longer match.
    ASSERT_EQ(Bank(1).unpresented_cheques, done ? 0 : -15000);
    EXPECT_EQ(Ref(), "001001");
    EXPECT_EQ(Status(), done ? "Cleared" : "Unpresented");
    EXPECT_EQ(UnpresentedCheques(), done ? "0.00" : "150.00");
    if (!done) {
      EXPECT_FALSE(fx_.Message().empty());
      ++failures;
    }
  }
  EXPECT_TRUE(done);
  // At least one fault must have struck before the toggle took. Otherwise the loop would have
  // shown nothing about failures.
  EXPECT_GT(failures, 0);
}

}  // namespace
}  // namespace kav
