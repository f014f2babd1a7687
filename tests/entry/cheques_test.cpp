// Cheque requisitions through scripted keys: cheque numbers from the bank's
// books, the bank line entered positive and stored negative, the use map
// marked when a requisition is stored, and the bank of the batch.
#include "entry/cheques.h"

#include <gtest/gtest.h>

#include "support/bank_records.h"
#include "support/entry_fixture.h"
#include "support/screen_change.h"

namespace kav {
namespace {

std::string GridLine(const std::string& acc, char dc, const std::string& amount) {
  return acc + "{Enter}{Enter}{Enter}" + std::string(1, dc) + "{Enter}" + amount + "{Enter}";
}

class ChequeTest : public EntryFixture, public ::testing::Test {
 protected:
  ChequeTest() {
    PutBank(s(), {1, "Main account", "10001001", "", "", 0, 0});
    PutBank(s(), {2, "Petty cash", "10001002", "", "", 0, 0});
    PutBook(s(), 1, 1001, 1250);
    PutBook(s(), 2, 5001, 5100);
  }
  bool Check(const std::string& keys) {
    Keys(keys);
    return RunScreen([&] { CHECK(s()); });
  }
  // Keys that open new batch `id` on bank 1 and write cheque `number` for
  // `amount`, paid to Film stock, and leave the batch open.
  static std::string Requisition(int id, int number, const std::string& amount, int bank = 1) {
    return "M" + std::to_string(id) + "{Enter}" + std::to_string(bank) + "{Enter}A" +
           std::to_string(number) + "{Enter}" + amount + "{Enter}Rent{Enter}{Enter}A" +
           GridLine("50001001", 'D', amount) + "{Esc}Q{Esc}QN{Enter}";
  }
};

TEST_F(ChequeTest, ANewChequeShowsItsWordAndAnEmptyBankLine) {
  EXPECT_FALSE(Check("M5{Enter}1{Enter}A1001{Enter}"));
  EXPECT_EQ(Trim(Row(24)), "New Check");
  EXPECT_NE(Row(3).find("CHECK REQUISITIONS"), std::string::npos);
  EXPECT_EQ(Text(7, 6, 6), "  1001");
  EXPECT_EQ(Text(7, 18, 11), "       0.00");
  EXPECT_EQ(Trim(Text(7, 30, 45)), "");
  EXPECT_EQ(s().screen.cursor_col(), 18);
}

TEST_F(ChequeTest, AStoredChequeCreditsTheBankAndMarksItsPlaceInTheBook) {
  ASSERT_TRUE(Check(Requisition(5, 1001, "250")));
  const std::vector<LineRow> lines = Open();
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].acc, "10001001");
  EXPECT_EQ(lines[0].amount, Cents(-25000));
  EXPECT_EQ(lines[0].bank, 1);
  EXPECT_EQ(Trim(lines[0].narr1), "Rent");
  EXPECT_EQ(lines[1].acc, "50001001");
  EXPECT_EQ(lines[1].amount, Cents(25000));
  EXPECT_EQ(lines[1].bank, 0);
  for (const LineRow& l : lines) {
    EXPECT_EQ(l.ref, "  1001");
    EXPECT_EQ(l.type, "C");
    EXPECT_EQ(l.batch, 5);
  }
  EXPECT_EQ(ChequeBookRows(s()), (std::vector<BookRow>{{1, 1001, 1250, {1}}, {2, 5001, 5100, {}}}));
  EXPECT_EQ(Batches()[0].type, "C");
}

TEST_F(ChequeTest, TheLastChequeOfABookMarksTheLastPlaceOnly) {
  ASSERT_TRUE(Check(Requisition(5, 1250, "10")));
  const std::string map = MapOf(s(), 1, 1250);
  EXPECT_EQ(map, std::string(249, ' ') + "W");
}

TEST_F(ChequeTest, TheSameChequeInAnotherBatchIsRefusedAndReopensInItsOwn) {
  ASSERT_TRUE(Check(Requisition(5, 1001, "250")));
  EXPECT_FALSE(Check("M6{Enter}1{Enter}A1001{Enter}"));
  EXPECT_EQ(Message(), "Check has been used");
  EXPECT_EQ(s().screen.cursor_row(), 7);
  // In batch 5 it opens as stored, and can be changed.
  ASSERT_TRUE(
      Check("M5{Enter}A1001{Enter}300{Enter}{Enter}{Enter}C1{Enter}{Enter}{Enter}"
            "{Enter}{Enter}300{Enter}{Esc}Q{Esc}QN{Enter}"));
  const std::vector<LineRow> lines = Open();
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].amount, Cents(-30000));
  EXPECT_EQ(lines[1].amount, Cents(30000));
  EXPECT_EQ(ChequeBookRows(s())[0].used, std::vector<int>{1});
}

TEST_F(ChequeTest, ANumberOutsideTheBanksBooksIsRefused) {
  for (const char* number : {"5001", "999", "0"}) {  // 5001 lies in bank 2's book only
    EXPECT_FALSE(Check(std::string("M5{Enter}1{Enter}A") + number + "{Enter}")) << number;
    EXPECT_EQ(Message(), "Ref not valid Check number") << number;
  }
  EXPECT_TRUE(Open().empty());
  // For bank 2 the number is good.
  ASSERT_TRUE(Check(Requisition(6, 5001, "20", 2)));
  EXPECT_EQ(Open()[0].acc, "10001002");
  EXPECT_EQ(ChequeBookRows(s())[1].used, std::vector<int>{1});
}

TEST_F(ChequeTest, ARequisitionNotStoredLeavesTheChequeFree) {
  ASSERT_TRUE(
      Check("M5{Enter}1{Enter}A1001{Enter}250{Enter}{Enter}{Enter}QY{Enter}{Esc}QN{Enter}"));
  EXPECT_TRUE(Open().empty());
  EXPECT_TRUE(ChequeBookRows(s())[0].used.empty());
  ASSERT_TRUE(Check("M5{Enter}A1001{Enter}250{Esc}{Esc}QN{Enter}"));
  EXPECT_TRUE(ChequeBookRows(s())[0].used.empty());
}

TEST_F(ChequeTest, ModifyDoesNotAskForTheBankOfABatchThatHoldsCheques) {
  ASSERT_TRUE(Check(Requisition(5, 1001, "250")));
  // Bank 2 chosen for a new batch, then batch 5 again: its bank comes back
  // without a question.
  EXPECT_FALSE(Check("M6{Enter}2{Enter}M5{Enter}"));
  EXPECT_EQ(Text(14, 27, 2), " 1");
  EXPECT_EQ(Trim(Text(14, 30, 36)), "1000-10-01 Main account");
  EXPECT_EQ(s().screen.cursor_row(), 20);  // back at the option bar
}

TEST_F(ChequeTest, ABatchThatHoldsChequesKeepsTheirBankWhateverWasRemembered) {
  ASSERT_TRUE(Check(Requisition(5, 1001, "250")));
  {
    Table keys = Table::Open(s().dir, s().files.BKYFILE);
    keys.GoTop();
    keys.SetInt("BKYBANKID", 2);
    keys.SetStr("BKYBANKACC", "10001002");
  }
  // 1002 lies in bank 1's book: it is written on bank 1, not bank 2.
  ASSERT_TRUE(Check("A1002{Enter}40{Enter}{Enter}{Enter}A" + GridLine("50001001", 'D', "40") +
                    "{Esc}Q{Esc}QN{Enter}"));
  const std::vector<LineRow> lines = Open();
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[2].bank, 1);
  EXPECT_EQ(lines[2].acc, "10001001");
  EXPECT_EQ(ChequeBookRows(s())[0].used, (std::vector<int>{1, 2}));
}

TEST_F(ChequeTest, AcceptWithoutABankIsRefused) {
  EXPECT_FALSE(Check("M5{Enter}{Esc}A"));
  EXPECT_EQ(Message(), "Bank not defined");
  EXPECT_TRUE(Batches().empty());
}

TEST_F(ChequeTest, AnAmountTooBigForAStoredCreditIsRefused) {
  EXPECT_FALSE(Check("M5{Enter}1{Enter}A1001{Enter}12345678{Enter}"));
  EXPECT_EQ(Message().rfind("RANGE is", 0), 0u) << Message();
  EXPECT_EQ(s().screen.cursor_col(), 18);
}

TEST_F(ChequeTest, ANegativeAmountIsRefusedAndZeroIsAccepted) {
  // A negative cheque would store a debit bank line, which posting would add
  // to the unpresented cheques with the wrong sign.
  for (const char* amount : {"-250", "-0.01"}) {
    EXPECT_FALSE(Check(std::string("M5{Enter}1{Enter}A1001{Enter}") + amount + "{Enter}"));
    EXPECT_EQ(Message().rfind("RANGE is", 0), 0u) << amount << ": " << Message();
    EXPECT_EQ(s().screen.cursor_col(), 18) << amount;
  }
  EXPECT_FALSE(Check("M5{Enter}1{Enter}A1001{Enter}0{Enter}"));
  EXPECT_EQ(s().screen.cursor_col(), 30);  // on to narration 1
  EXPECT_TRUE(Open().empty());
}

TEST_F(ChequeTest, AReadOnlyUserCannotWriteANewCheque) {
  ASSERT_TRUE(Check(Requisition(5, 1001, "250")));
  s().ACTION = "R";
  EXPECT_FALSE(Check("A1002{Enter}"));
  EXPECT_EQ(Message(), "Enquire only, cannot create");
  EXPECT_FALSE(Check("A1001{Enter}"));
  EXPECT_EQ(Text(7, 18, 11), "     250.00");
  EXPECT_NE(Row(20).find("Enquire/Next/Prev/Quit"), std::string::npos);
}

TEST_F(ChequeTest, EveryTextUsesTheWordOfTheCountry) {
  s().CHK_ID = "Cheque";
  EXPECT_FALSE(Check("M5{Enter}1{Enter}A1001{Enter}"));
  EXPECT_EQ(Trim(Row(24)), "New Cheque");
  EXPECT_NE(Row(3).find("CHEQUE REQUISITIONS"), std::string::npos);
  EXPECT_FALSE(Check("M5{Enter}1{Enter}A999{Enter}"));
  EXPECT_EQ(Message(), "Ref not valid Cheque number");
}

// Storing a requisition writes its lines and marks its place in the book in
// one change: every write of it failing in turn leaves both or neither.
TEST_F(ChequeTest, StoringARequisitionAndMarkingItsBookIsAllOrNothing) {
  AddBatch(5, "C");
  // Up to the question for the next reference, once the cheque is stored.
  const std::string keys = "M5{Enter}1{Enter}A1001{Enter}250{Enter}Rent{Enter}{Enter}A" +
                           GridLine("50001001", 'D', "250") + "{Esc}Q";
  testing::ExpectAllOrNothing(Sweep(), [&] {
    return testing::RunScreenChange(*this, {"StoreCheque", CHECK, keys.c_str()});
  });
  EXPECT_EQ(Open().size(), 2u);
  EXPECT_EQ(ChequeBookRows(s())[0].used, std::vector<int>{1});
}

}  // namespace
}  // namespace kav
