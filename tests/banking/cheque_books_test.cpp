// The cheque-book screen through scripted keys: the size and overlap rules of
// a new book, deleting a whole unused book from a range inside it, the
// refusals, the listing of a bank's books, and the word for cheques.
#include "banking/cheque_books.h"

#include <gtest/gtest.h>

#include "banking_fixture.h"

namespace kav {
namespace {

class ChequeBooksTest : public BankingTest {
 protected:
  ChequeBooksTest() {
    PutBank(s(), {1, "Main account", "10001001", "", "", 0, 0});
    PutBank(s(), {2, "Overdraft", "20001001", "", "", 0, 0});
  }
  bool Run(std::string_view keys) { return BankingTest::Run(ENTCHECK, keys); }
  // Keys of Add or Delete on bank, first and last number.
  static std::string Book(char opt, int bank, int first, int last) {
    return std::string(1, opt) + std::to_string(bank) + "{Enter}" + std::to_string(first) +
           "{Enter}" + std::to_string(last) + "{Enter}";
  }
};

TEST_F(ChequeBooksTest, ABookOf250IsAddedWithABlankMapAnd251IsRefused) {
  EXPECT_FALSE(Run(Book('A', 1, 1001, 1251)));
  EXPECT_EQ(fx_.Message(), "Maximum of 250 Checks per book exceeded");
  EXPECT_EQ(s().screen.cursor_row(), 13);
  ASSERT_TRUE(Run(Book('A', 1, 1001, 1250) + "Q"));
  EXPECT_EQ(ChequeBookRows(s()), (std::vector<BookRow>{{1, 1001, 1250, {}}}));
  EXPECT_EQ(MapOf(s(), 1, 1001), std::string(250, ' '));
}

TEST_F(ChequeBooksTest, ABookSharingANumberWithABookOfTheSameBankIsRefused) {
  PutBook(s(), 1, 1001, 1250);
  for (const std::pair<int, int>& range : std::vector<std::pair<int, int>>{
           {1250, 1300}, {900, 1001}, {1100, 1110}, {1000, 1249} /* encloses all but one */}) {
    EXPECT_FALSE(Run(Book('A', 1, range.first, range.second))) << range.first;
    EXPECT_EQ(fx_.Message(), "Check numbers used with this bank already") << range.first;
  }
  EXPECT_FALSE(Run(Book('A', 1, 951, 1200)));
  EXPECT_EQ(fx_.Message(), "Check numbers used with this bank already");
  // The same range for another bank, and the next range for this one.
  ASSERT_TRUE(Run(Book('A', 2, 1001, 1250) + Book('A', 1, 1251, 1500) + "Q"));
  EXPECT_EQ(ChequeBookRows(s()),
            (std::vector<BookRow>{{1, 1001, 1250, {}}, {2, 1001, 1250, {}}, {1, 1251, 1500, {}}}));
}

TEST_F(ChequeBooksTest, AnEnclosingBookIsRefusedToo) {
  PutBook(s(), 1, 1100, 1110);
  EXPECT_FALSE(Run(Book('A', 1, 1001, 1250)));
  EXPECT_EQ(fx_.Message(), "Check numbers used with this bank already");
}

TEST_F(ChequeBooksTest, BadRangesAndBanksAreRefusedWithTheirMessages) {
  struct Case {
    std::string keys;
    const char* message;
    int row;
  };
  const Case cases[] = {
      {"A9{Enter}", "Missing bank", 10},
      {"A0{Enter}", "Missing bank", 10},
      {"A1{Enter}-5{Enter}", "Invalid Check number", 12},
      {"A1{Enter}10{Enter}-5{Enter}", "Invalid Check number", 13},
      {"A1{Enter}10{Enter}9{Enter}", "Negative number of Checks", 13},
      {"D1{Enter}10{Enter}20{Enter}", "Check book not defined", 13},
  };
  for (const Case& c : cases) {
    EXPECT_FALSE(Run(c.keys)) << c.keys;
    EXPECT_EQ(fx_.Message(), c.message) << c.keys;
    EXPECT_EQ(s().screen.cursor_row(), c.row) << c.keys;
  }
  EXPECT_TRUE(ChequeBookRows(s()).empty());
}

TEST_F(ChequeBooksTest, DeletingARangeInsideAnUnusedBookDeletesTheWholeBook) {
  PutBook(s(), 2, 1001, 1250);
  PutBook(s(), 1, 1001, 1250);
  PutBook(s(), 1, 2001, 2100);
  ASSERT_TRUE(Run(Book('D', 1, 1100, 1110) + "Q"));
  EXPECT_EQ(ChequeBookRows(s()), (std::vector<BookRow>{{2, 1001, 1250, {}}, {1, 2001, 2100, {}}}));
  Table chk = Table::Open(s().dir, s().files.CHKFILE);
  EXPECT_EQ(chk.RecCount(), 2u);  // packed
}

TEST_F(ChequeBooksTest, AUsedBookOrARangeOverTwoBooksIsNotDeleted) {
  PutBook(s(), 1, 1001, 1250, {17});
  PutBook(s(), 1, 1251, 1500);
  EXPECT_FALSE(Run(Book('D', 1, 1001, 1250)));
  EXPECT_EQ(fx_.Message(), "Check book has been used");
  EXPECT_FALSE(Run(Book('D', 1, 1400, 1600)));
  EXPECT_EQ(fx_.Message(), "Check numbers span more than one book");
  // The first book holding either end is the one judged.
  EXPECT_FALSE(Run(Book('D', 1, 1300, 1200)));
  EXPECT_EQ(fx_.Message(), "Negative number of Checks");
  EXPECT_EQ(ChequeBookRows(s()).size(), 2u);
}

TEST_F(ChequeBooksTest, PgDnPastTheRangeStillChecksIt) {
  PutBook(s(), 1, 1001, 1250);
  // The form keeps the numbers of the last book; PgDn from the bank field
  // leaves them unchecked, so the form is offered again.
  EXPECT_FALSE(Run(Book('A', 2, 1001, 1250) + "A1{PgDn}"));
  EXPECT_EQ(fx_.Message(), "Check numbers used with this bank already");
  EXPECT_EQ(s().screen.cursor_row(), 10);
  EXPECT_EQ(ChequeBookRows(s()).size(), 2u);
}

TEST_F(ChequeBooksTest, EnquireListsTheBooksOfTheBankOneByOne) {
  PutBook(s(), 1, 1001, 1250);
  PutBook(s(), 2, 5001, 5100);
  PutBook(s(), 1, 3001, 3050);
  EXPECT_FALSE(Run("E1{Enter}"));
  EXPECT_EQ(fx_.At(10, 43, 25), "Main account");
  EXPECT_EQ(fx_.At(12, 40, 6), "  1001");
  EXPECT_EQ(fx_.At(13, 40, 6), "  1250");
  EXPECT_NE(fx_.Row(21).find("Continue? (Y/N)"), std::string::npos);
  EXPECT_FALSE(Run("E1{Enter}Y{Enter}"));
  EXPECT_EQ(fx_.At(12, 40, 6), "  3001");
  EXPECT_EQ(fx_.At(13, 40, 6), "  3050");
  ASSERT_TRUE(Run("E1{Enter}Y{Enter}Y{Enter}Q"));  // after the last book the listing ends
  ASSERT_TRUE(Run("E1{Enter}{Esc}Q"));
  EXPECT_EQ(ChequeBookRows(s()).size(), 3u);
}

TEST_F(ChequeBooksTest, AReadOnlyUserCanOnlyEnquire) {
  s().ACTION = "R";
  EXPECT_FALSE(Run("AD"));
  EXPECT_NE(fx_.Row(20).find("Enquire/Quit"), std::string::npos);
  EXPECT_EQ(fx_.Row(20).find("Add"), std::string::npos);
  EXPECT_EQ(s().screen.cursor_row(), 20);
}

TEST_F(ChequeBooksTest, EveryTextUsesTheWordOfTheCountry) {
  s().CHK_ID = "Cheque";
  EXPECT_FALSE(Run(Book('A', 1, 10, 9)));
  EXPECT_EQ(fx_.Message(), "Negative number of Cheques");
  EXPECT_NE(fx_.Row(3).find("BANK INFORMATION: CHEQUE ENTRY"), std::string::npos);
  EXPECT_EQ(fx_.At(12, 19, 20), "First Cheque Number");
  EXPECT_EQ(fx_.At(13, 20, 19), "Last Cheque Number");
  EXPECT_FALSE(Run(Book('A', 1, 1, 251)));
  EXPECT_EQ(fx_.Message(), "Maximum of 250 Cheques per book exceeded");
  PutBook(s(), 1, 1, 10, {1});
  EXPECT_FALSE(Run(Book('D', 1, 1, 10)));
  EXPECT_EQ(fx_.Message(), "Cheque book has been used");
}

}  // namespace
}  // namespace kav
