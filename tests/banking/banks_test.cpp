// The bank list through scripted keys on a real ledger: adding, changing and
// deleting banks, the number and ledger-account checks, the deletion tests on
// transaction lines and employees, and browsing.
#include "banking/banks.h"

#include <gtest/gtest.h>

#include "banking_fixture.h"

namespace kav {
namespace {

class BanksTest : public BankingTest {
 protected:
  bool Run(std::string_view keys) { return BankingTest::Run(BANK, keys); }

  // Bank 3 stands on an asset account and has totals that are not zero, so a change that touched
  // them would show. Bank 7 stands on a liability account. They are stored in this order, which
  // the indexes [0] and [1] rely on.
  void TwoBanks() {
    PutBank(s(), {3, "Main account", "10001001", "1234567", "7654321", -25000, 50000});
    PutBank(s(), {7, "Overdraft", "20001001", "2222222", "1111111", 0, 0});
  }

  void PutLine(const std::string& table, int bank) {
    Table t = Table::Open(s().dir, table);
    t.AppendBlank();
    t.SetStr("TRNLEDGER", "GL");
    t.SetInt("TRNBANK", bank);
  }
};

TEST_F(BanksTest, AddsABankWithItsFieldsAndEmptyTotals) {
  // The keys follow the form, not BankRow: 1234567 is typed before the ledger account but comes
  // after it in the row. The closing Q leaves the screen, which makes Run true.
  ASSERT_TRUE(Run("A3{Enter}Main account{Enter}1234567{Enter}10001001{Enter}7654321{Enter}Q"));
  EXPECT_EQ(Banks(s()),
            (std::vector<BankRow>{{3, "Main account", "10001001", "1234567", "7654321", 0, 0}}));
  EXPECT_NE(fx_.Row(3).find("BANK INFORMATION: BANK ENTRY"), std::string::npos);
  EXPECT_EQ(fx_.At(13, 21, 18), "KAV account number");
  // The stored code 10001001 is shown in groups of four, two and two digits.
  EXPECT_EQ(fx_.At(13, 40, 10), "1000-10-01");
}

TEST_F(BanksTest, ALiabilityAccountIsAcceptedAndOtherAccountsAreNot) {
  struct Case {
    const char* account;
    const char* message;
  };
  const Case cases[] = {
      {"50001001", "Account must be an asset or liablility account"},
      {"10001099", "Missing KAV account"},
      {"1001", "Missing KAV account"},
      {"2000", "Account must be an asset or liablility account"},  // a heading code
  };
  // Two kinds of refusal are told apart. 10001099 and 1001 are not in the fixture's chart, so they
  // are missing. 50001001 and the heading 2000 are there, but with type E, so they fail on the
  // type.
  for (const Case& c : cases) {
    EXPECT_FALSE(Run(std::string("A4{Enter}Loan{Enter}{Enter}") + c.account + "{Enter}"))
        << c.account;
    EXPECT_EQ(fx_.Message(), c.message) << c.account;
    EXPECT_EQ(s().screen.cursor_row(), 13) << c.account;  // still in the account field
  }
  // Read after the four refused runs, so it shows that none of them left a half-made bank behind.
  EXPECT_TRUE(Banks(s()).empty());
  ASSERT_TRUE(Run("A4{Enter}Loan{Enter}{Enter}20001001{Enter}{Enter}Q"));
  ASSERT_EQ(Banks(s()).size(), 1u);
  EXPECT_EQ(Banks(s())[0].ledger_account, "20001001");
}

TEST_F(BanksTest, NumbersAreCheckedForTheOption) {
  TwoBanks();
  // Add wants a number that is free, while Change and Enquire want one that exists. The check
  // comes on the Enter after the number, before another field is filled.
  EXPECT_FALSE(Run("A3{Enter}"));
  EXPECT_EQ(fx_.Message(), "Bank exists already");
  EXPECT_FALSE(Run("C5{Enter}"));
  EXPECT_EQ(fx_.Message(), "Missing bank");
  EXPECT_FALSE(Run("E5{Enter}"));
  EXPECT_EQ(fx_.Message(), "Missing bank");
  // Bank 0 is refused without a word, whatever the option.
  for (const char* opt : {"A", "C", "D", "E"}) {
    EXPECT_FALSE(Run(std::string(opt) + "0{Enter}")) << opt;
    EXPECT_EQ(fx_.Message(), "") << opt;
    // Row 10 is the number field: the cursor has not moved on. The empty message also shows that
    // no text is left over from the run before.
    EXPECT_EQ(s().screen.cursor_row(), 10) << opt;
  }
  // A refused number does not hold the user in the form: Esc gives it up and Q then leaves from
  // the bar.
  ASSERT_TRUE(Run("A3{Enter}{Esc}Q"));
  EXPECT_EQ(Banks(s()).size(), 2u);
}

TEST_F(BanksTest, ChangeShowsTheStoredFieldsAndRewritesThemButNotTheTotals) {
  TwoBanks();
  EXPECT_FALSE(Run("C3{Enter}"));
  EXPECT_EQ(fx_.At(11, 40, 25), "Main account");
  EXPECT_EQ(fx_.At(13, 40, 10), "1000-10-01");
  // "Head office" has 11 characters and "Main account" 12, so typed over it alone it would leave
  // the final t; CtrlY clears the rest. The bare Enters keep 1234567 and 7654321.
  ASSERT_TRUE(Run("C3{Enter}Head office{CtrlY}{Enter}{Enter}10001002{Enter}{Enter}Q"));
  EXPECT_EQ(Banks(s())[0],
            (BankRow{3, "Head office", "10001002", "1234567", "7654321", -25000, 50000}));
  EXPECT_EQ(Banks(s())[1].description, "Overdraft");
}

TEST_F(BanksTest, EscLeavesTheTableAndTheBankShownAsTheyWere) {
  TwoBanks();
  ASSERT_TRUE(Run("E7{Enter}C7{Enter}Changed{Esc}A9{Enter}New{Esc}Q"));
  EXPECT_EQ(Banks(s())[1].description, "Overdraft");
  EXPECT_EQ(Banks(s()).size(), 2u);
  // Two forms were given up after E7, one of them for a new bank 9, and the screen must come back
  // to bank 7 rather than keep what was typed.
  EXPECT_EQ(fx_.At(10, 40, 2), " 7");
  EXPECT_EQ(fx_.At(11, 40, 25), "Overdraft");
}

TEST_F(BanksTest, ABankNamedByATransactionOrAnEmployeeIsNotDeleted) {
  struct Case {
    std::string table;
    const char* message;
  };
  const Case cases[] = {
      {s().files.TRNFILE, "Bank is used in transactions - cannot delete"},
      {s().files.ATNFILE, "Bank is used in transactions - cannot delete"},  // an open batch
      {s().files.EMPFILE, "Bank used in employee records - cannot delete"},
  };
  TwoBanks();
  for (const Case& c : cases) {
    {
      // The table is emptied first, so the one record naming bank 7 is the sole reason to refuse.
      // The braces end the table's life before the screen runs.
      Table t = Table::Open(s().dir, c.table);
      t.Zap();
      t.AppendBlank();
      t.SetInt(c.table == s().files.EMPFILE ? "EMPBANK" : "TRNBANK", 7);
    }
    EXPECT_FALSE(Run("D7{Enter}")) << c.table;
    EXPECT_EQ(fx_.Message(), c.message) << c.table;
    EXPECT_EQ(Banks(s()).size(), 2u) << c.table;
    // Emptied again, or this record would still block bank 7 in the next case and hide which table
    // was searched.
    Table(Table::Open(s().dir, c.table)).Zap();
  }
  PutLine(s().files.TRNFILE, 3);  // another bank's line does not keep bank 7
  // The same keys now delete the bank. Run is still false because the screen goes on waiting at
  // its bar, with no Q typed.
  EXPECT_FALSE(Run("D7{Enter}"));
  EXPECT_EQ(fx_.Message(), "");
  EXPECT_EQ(fx_.At(10, 40, 2), " 0");  // the deleted bank is gone from the screen
  EXPECT_EQ(
      Banks(s()),
      (std::vector<BankRow>{{3, "Main account", "10001001", "1234567", "7654321", -25000, 50000}}));
  Table bnk = Table::Open(s().dir, s().files.BNKFILE);
  EXPECT_EQ(bnk.RecCount(), 1u);  // packed
}

TEST_F(BanksTest, NextAndPrevStayOnTheLastAndTheFirstBank) {
  TwoBanks();
  // Number 5 is stored last, so browsing in stored order gives 3, 7, 5, where browsing by number
  // would give 3, 5, 7.
  PutBank(s(), {5, "Savings", "10001002", "", "", 0, 0});
  struct Case {
    const char* keys;
    const char* number;
    const char* description;
  };
  const Case cases[] = {
      {"N", " 3", "Main account"},  // from an empty screen: the first bank
      {"P", " 3", "Main account"},       {"NN", " 7", "Overdraft"},    {"NNN", " 5", "Savings"},
      {"NNNN", " 5", "Savings"},         {"NNNNP", " 7", "Overdraft"}, {"NP", " 3", "Main account"},
      {"E5{Enter}P", " 7", "Overdraft"},
  };
  // NNNNP tests the end of the list: the fourth N stays on 5, so P gives 7. Had N moved past the
  // end, P would have given 5.
  for (const Case& c : cases) {
    EXPECT_FALSE(Run(c.keys)) << c.keys;
    EXPECT_EQ(fx_.At(10, 40, 2), c.number) << c.keys;
    EXPECT_EQ(fx_.At(11, 40, 25), c.description) << c.keys;
    // The Q is typed ahead and Run adds nothing, so the screen opened afresh reads just that key
    // and must return.
    fx_.Keys("Q");
    ASSERT_TRUE(Run("")) << c.keys;
  }
}

TEST_F(BanksTest, AReadOnlyUserOnlyEnquiresAndBrowses) {
  TwoBanks();
  s().ACTION = "R";
  // N comes last to show that the three refused letters were passed over: it still reaches the
  // first bank.
  EXPECT_FALSE(Run("ADCN"));  // A, D and C are not on the bar
  EXPECT_NE(fx_.Row(20).find("Enquire/Next/Prev/Quit"), std::string::npos);
  EXPECT_EQ(fx_.Row(20).find("Add"), std::string::npos);
  EXPECT_EQ(fx_.At(11, 40, 25), "Main account");
  ASSERT_TRUE(Run("Q"));
  EXPECT_EQ(Banks(s()).size(), 2u);
}

TEST_F(BanksTest, ABankWhoseAccountIsGoneIsShownOnlyAfterEsc) {
  PutBank(s(), {4, "Old bank", "90009001", "", "", 0, 0});
  EXPECT_FALSE(Run("E4{Enter}"));
  EXPECT_EQ(fx_.Message(), "Missing KAV account");
  EXPECT_EQ(s().screen.cursor_row(), 10);  // the form is offered again
  // It can still be changed to a sound account, then deleted.
  ASSERT_TRUE(Run("E4{Enter}{Esc}C4{Enter}{Enter}{Enter}10001001{Enter}{Enter}D4{Enter}Q"));
  EXPECT_TRUE(Banks(s()).empty());
}

}  // namespace
}  // namespace kav
