// Bank deposits through scripted keys on a real ledger: the default bank of
// the batch screen, the bank line on the header row, the grid from record 2,
// the save rule, and the Accept that needs a bank.
#include "entry/deposits.h"

#include <gtest/gtest.h>

#include "support/bank_records.h"
#include "support/entry_fixture.h"

namespace kav {
namespace {

// Keys of one grid line typed at a new line: account, narration 1 kept (the
// account's description), narration 2 kept, D/C, amount.
std::string GridLine(const std::string& acc, char dc, const std::string& amount) {
  return acc + "{Enter}{Enter}{Enter}" + std::string(1, dc) + "{Enter}" + amount + "{Enter}";
}

class DepositTest : public EntryFixture, public ::testing::Test {
 protected:
  DepositTest() {
    PutBank(s(), {1, "Main account", "10001001", "", "", 0, 0});
    PutBank(s(), {2, "Petty cash", "10001002", "", "", 0, 0});
  }
  bool Deposit(const std::string& keys) {
    Keys(keys);
    return RunScreen([&] { DEPOSIT(s()); });
  }
  // The keys of a new deposit batch 5 on bank 1, accepted.
  static std::string NewBatch() { return "M5{Enter}1{Enter}A"; }
};

TEST_F(DepositTest, ANewDepositIsStoredAsItsBankLineAndTheLinesThatBalanceIt) {
  ASSERT_TRUE(Deposit(NewBatch() + "dep1{Enter}500{Enter}Takings of the week{Enter}Shop{Enter}" +
                      "A" + GridLine("50001002", 'C', "500") + "{Esc}Q" + "{Esc}QN{Enter}"));
  const std::vector<LineRow> lines = Open();
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].acc, "10001001");
  EXPECT_EQ(lines[0].amount, Cents(50000));
  EXPECT_EQ(lines[0].bank, 1);
  EXPECT_EQ(Trim(lines[0].narr1), "Takings of the week");
  EXPECT_EQ(Trim(lines[0].narr2), "Shop");
  EXPECT_EQ(lines[1].acc, "50001002");
  EXPECT_EQ(lines[1].amount, Cents(-50000));
  EXPECT_EQ(lines[1].bank, 0);
  // The grid offered the bank line's narration 1 (20 characters) as narration 2.
  EXPECT_EQ(lines[1].narr2, "Takings of the week ");
  for (const LineRow& l : lines) {
    EXPECT_EQ(l.ref, "DEP1  ");
    EXPECT_EQ(l.type, "D");
    EXPECT_EQ(l.batch, 5);
    EXPECT_EQ(l.ledger, "GL");
    EXPECT_EQ(l.date, Date::FromYmd(2026, 1, 15));
  }
  ASSERT_EQ(Batches().size(), 1u);
  EXPECT_EQ(Batches()[0].type, "D");
  EXPECT_FALSE(s().dir.Exists("temptrn.dbf"));
  // The default bank is remembered with the batch.
  Table keys = Table::Open(s().dir, s().files.BKYFILE);
  ASSERT_TRUE(keys.Locate([](const Table& k) { return k.Str("BKYTRNTYPE") == "D"; }));
  EXPECT_EQ(keys.Int("BKYBANKID"), 1);
  EXPECT_EQ(keys.Str("BKYBANKACC"), "10001001");
  EXPECT_EQ(Trim(keys.Str("BKYBANKDES")), "1000-10-01 Main account");
}

TEST_F(DepositTest, TheScreensShowTheBankAndANewDepositsEmptyHeaderRow) {
  EXPECT_FALSE(Deposit("M5{Enter}1{Enter}"));
  EXPECT_NE(Row(3).find("BANKING BATCHES"), std::string::npos);
  EXPECT_EQ(Text(14, 5, 21), "Default Bank Account:");
  EXPECT_EQ(Text(14, 27, 2), " 1");
  EXPECT_EQ(Trim(Text(14, 30, 36)), "1000-10-01 Main account");

  EXPECT_FALSE(Deposit(NewBatch() + "DEP1{Enter}"));
  EXPECT_NE(Row(3).find("BANK DEPOSITS"), std::string::npos);
  EXPECT_EQ(Text(7, 1, 4), "Ref:");
  EXPECT_EQ(Text(7, 13, 4), "Amt:");
  EXPECT_EQ(Text(7, 6, 6), "DEP1  ");
  EXPECT_EQ(Text(7, 18, 11), "       0.00");
  EXPECT_EQ(Trim(Text(7, 30, 45)), "");
  EXPECT_EQ(s().screen.cursor_row(), 7);
  EXPECT_EQ(s().screen.cursor_col(), 18);
}

class StoredDepositTest : public DepositTest {
 protected:
  StoredDepositTest() {
    AddBatch(5, "D");
    LineRow bank;
    bank.batch = 5;
    bank.type = "D";
    bank.ref = "DEP1  ";
    bank.acc = "10001001";
    bank.amount = Cents(50000);
    bank.narr1 = "Takings";
    bank.narr2 = "Shop";
    bank.bank = 1;
    AddLine(s().files.ATNFILE, bank);
    AddLine(s().files.ATNFILE, 5, "D", "DEP1  ", "50001002", Cents(-50000));
    Table keys = Table::Open(s().dir, s().files.BKYFILE);
    keys.AppendBlank();
    keys.SetStr("BKYTRNTYPE", "D");
    keys.SetInt("BKYBATCHID", 5);
    keys.SetDate("BKYBDATE", Date::FromYmd(2026, 1, 10));
    keys.SetInt("BKYBANKID", 1);
    keys.SetStr("BKYBANKACC", "10001001");
  }
};

TEST_F(StoredDepositTest, ChangingOnlyTheNarrationsOfTheBankLineStoresNothing) {
  const std::vector<LineRow> before = Open();
  ASSERT_TRUE(Deposit("A{Enter}{Enter}Other words{CtrlY}{Enter}{Enter}Q{Esc}QN{Enter}"));
  const std::vector<LineRow> after = Open();
  ASSERT_EQ(after.size(), 2u);
  EXPECT_EQ(Trim(after[0].narr1), "Takings");
  EXPECT_EQ(after[0].date, before[0].date);
}

TEST_F(StoredDepositTest, ABiggerDepositIsStoredOnceItsLinesBalanceAgain) {
  // The first prompt offers the batch's first deposit.
  ASSERT_TRUE(
      Deposit("A{Enter}600{Enter}{Enter}{Enter}C1{Enter}{Enter}{Enter}{Enter}{Enter}600"
              "{Enter}{Esc}Q{Esc}QN{Enter}"));
  const std::vector<LineRow> lines = Open();
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].amount, Cents(60000));
  EXPECT_EQ(lines[0].bank, 1);
  EXPECT_EQ(lines[1].amount, Cents(-60000));
}

TEST_F(StoredDepositTest, AnUnbalancedDepositOrEscOnTheHeaderRowStoresNothing) {
  const std::vector<LineRow> before = Open();
  // 600 on the bank line alone: the grid warns, Y abandons the edits.
  ASSERT_TRUE(
      Deposit("A{Enter}600{Enter}{Enter}{Enter}Q"
              "Y{Enter}{Esc}QN{Enter}"));
  EXPECT_EQ(Open().size(), before.size());
  EXPECT_EQ(Open()[0].amount, Cents(50000));
  // Esc on the header row abandons before the grid.
  ASSERT_TRUE(Deposit("A{Enter}700{Esc}{Esc}QN{Enter}"));
  EXPECT_EQ(Open()[0].amount, Cents(50000));
  // A new deposit abandoned on its header row leaves nothing behind.
  ASSERT_TRUE(Deposit("A{CtrlY}NEW{Enter}100{Esc}{Esc}QN{Enter}"));
  EXPECT_EQ(Open().size(), 2u);
}

TEST_F(StoredDepositTest, ModifyToAnExistingBatchOffersTheBankOfItsFirstDeposit) {
  {
    Table keys = Table::Open(s().dir, s().files.BKYFILE);
    keys.GoTop();
    keys.SetInt("BKYBANKID", 2);
  }
  EXPECT_FALSE(Deposit("M5{Enter}"));
  EXPECT_EQ(s().screen.cursor_row(), 14);
  EXPECT_EQ(Text(14, 27, 2), " 1");
  EXPECT_FALSE(Deposit("M5{Enter}{Enter}"));
  EXPECT_EQ(Trim(Text(14, 30, 36)), "1000-10-01 Main account");
}

TEST_F(DepositTest, ANegativeAmountIsRefused) {
  EXPECT_FALSE(Deposit(NewBatch() + "dep1{Enter}-500{Enter}"));
  EXPECT_EQ(Message().rfind("RANGE is", 0), 0u) << Message();
  EXPECT_EQ(s().screen.cursor_col(), 18);
  EXPECT_TRUE(Open().empty());
}

TEST_F(DepositTest, ReferencesOutsideTheRulesAreRefused) {
  for (const char* ref : {"{CtrlY}", "000000", "A.B", "A,1"}) {
    EXPECT_FALSE(Deposit(NewBatch() + ref + "{Enter}")) << ref;
    EXPECT_EQ(Message(), "Invalid format deposit reference") << ref;
    EXPECT_EQ(s().screen.cursor_row(), 7) << ref;
    EXPECT_EQ(s().screen.cursor_col(), 6) << ref;
  }
}

TEST_F(DepositTest, AcceptWithoutAValidBankIsRefusedAndWritesNothing) {
  // Esc at the bank prompt leaves bank 0.
  EXPECT_FALSE(Deposit("M5{Enter}{Esc}A"));
  EXPECT_EQ(Message(), "Bank not defined");
  EXPECT_EQ(Text(14, 27, 2), " 0");
  EXPECT_TRUE(Batches().empty());
  EXPECT_EQ(System().SYSUNPOST, 0);

  // A bank typed that the list lacks is refused at the prompt.
  EXPECT_FALSE(Deposit("M5{Enter}9{Enter}"));
  EXPECT_EQ(Message(), "Bank not defined");
  EXPECT_EQ(s().screen.cursor_row(), 14);

  // A remembered bank gone from the list: Accept is refused too.
  AddBatch(6, "D");
  {
    Table keys = Table::Open(s().dir, s().files.BKYFILE);
    keys.AppendBlank();
    keys.SetStr("BKYTRNTYPE", "D");
    keys.SetInt("BKYBATCHID", 6);
    keys.SetInt("BKYBANKID", 7);
    keys.SetStr("BKYBANKACC", "10001001");
  }
  EXPECT_FALSE(Deposit("A"));
  EXPECT_EQ(Message(), "Bank not defined");
  EXPECT_TRUE(Open().empty());
}

TEST_F(DepositTest, TheBankLineTakesTheBanksAccountAsTheListHoldsItNow) {
  AddBatch(6, "D");
  {
    // Remembered with an account the bank no longer has.
    Table keys = Table::Open(s().dir, s().files.BKYFILE);
    keys.AppendBlank();
    keys.SetStr("BKYTRNTYPE", "D");
    keys.SetInt("BKYBATCHID", 6);
    keys.SetInt("BKYBANKID", 2);
    keys.SetStr("BKYBANKACC", "50001001");
  }
  ASSERT_TRUE(Deposit("AD2{Enter}10{Enter}{Enter}{Enter}A" + GridLine("50001002", 'C', "10") +
                      "{Esc}Q{Esc}QN{Enter}"));
  ASSERT_EQ(Open().size(), 2u);
  EXPECT_EQ(Open()[0].acc, "10001002");
  EXPECT_EQ(Open()[0].bank, 2);
}

TEST_F(StoredDepositTest, AReadOnlyUserSeesTheHeaderRowAndCanOnlyEnquire) {
  s().ACTION = "R";
  EXPECT_FALSE(Deposit("A{Enter}"));
  EXPECT_EQ(Text(7, 18, 11), "     500.00");
  EXPECT_EQ(Trim(Text(7, 30, 25)), "Takings");
  EXPECT_NE(Row(20).find("Enquire/Next/Prev/Quit"), std::string::npos);
  EXPECT_EQ(Row(20).find("Add"), std::string::npos);
  EXPECT_FALSE(Deposit("A{Enter}Q{CtrlY}NEW{Enter}"));
  EXPECT_EQ(Message(), "Enquire only, cannot create");
  ASSERT_TRUE(Deposit("A{Enter}Q{Esc}Q"));
  EXPECT_EQ(Open().size(), 2u);
}

}  // namespace
}  // namespace kav
