// The unused-numbers report: which books it selects, the runs it prints for
// each, its pages compared row by row with a golden copy, and the ways it
// ends without printing.
#include <gtest/gtest.h>

#include <filesystem>

#include "banking/cheque_books.h"
#include "banking_fixture.h"
#include "printed_pages.h"

namespace kav {
namespace {

class UnusedChequesTest : public BankingTest {
 protected:
  UnusedChequesTest() {
    PutBank(s(), {1, "Main account", "10001001", "", "", 0, 0});
    PutBank(s(), {2, "Overdraft", "20001001", "", "", 0, 0});
  }
  bool Run(std::string_view keys) { return BankingTest::Run(CHKNUREP, keys); }

  // The report's rows (empty when nothing was printed).
  std::vector<std::string> Printed() {
    std::filesystem::path job = s().printer.last_job();
    if (job.empty()) return {};
    job.replace_extension(".TXT");
    return Paper(ReadFile(job));
  }
  // The rows from 9 on of the first page, which hold the banks and runs.
  std::vector<std::string> Body() {
    std::vector<std::string> rows = Printed();
    if (rows.size() < 9) return {};
    std::vector<std::string> body(rows.begin() + 9, rows.end());
    while (!body.empty() && body.front().empty()) body.erase(body.begin());
    return body;
  }
  bool WorkIndexLeft() { return s().dir.Exists("TEMP", ".IDX"); }
};

TEST_F(UnusedChequesTest, PrintsTheRunsOfEachBookUnderItsBank) {
  PutBook(s(), 1, 1001, 1250, {1, 2, 5, 6, 7, 250});
  ASSERT_TRUE(Run("{Enter}{Enter}{Enter}{Enter}Y{Enter}"));
  EXPECT_EQ(Body(), (std::vector<std::string>{
                        " 1 Main account                  1003      1004",
                        "                                 1008      1249[form feed]"}));
  EXPECT_FALSE(WorkIndexLeft());
}

TEST_F(UnusedChequesTest, SelectsBooksByBankLastNumberAndAFreePlaceInTheMap) {
  PutBook(s(), 1, 2001, 2003, {1, 2, 3});  // all used, but its map has trailing blanks
  PutBook(s(), 1, 3001, 3250, [] {
    std::vector<int> all;
    for (int i = 1; i <= 250; ++i) all.push_back(i);
    return all;
  }());                                 // a full book of 250: not selected
  PutBook(s(), 2, 480, 520, {22, 24});  // selected by its last number only
  PutBook(s(), 2, 4001, 4010);          // last number out of the range
  PutBook(s(), 5, 700, 710);            // bank out of the range
  ASSERT_TRUE(Run("1{Enter}4{Enter}500{Enter}3001{Enter}Y{Enter}"));
  EXPECT_EQ(Body(), (std::vector<std::string>{
                        " 1 Main account", "", " 2 Overdraft                      480       500",
                        "                                  502       502",
                        "                                  504       520[form feed]"}));
}

TEST_F(UnusedChequesTest, EndingWithoutPrintingLeavesNoJobAndNoWorkIndex) {
  PutBook(s(), 1, 1001, 1250);
  ASSERT_TRUE(Run("{Esc}"));
  EXPECT_TRUE(Printed().empty());
  ASSERT_TRUE(Run("{Enter}{Enter}{Enter}{Enter}N{Enter}"));
  EXPECT_TRUE(Printed().empty());
  EXPECT_FALSE(WorkIndexLeft());
  // Nothing selected: the job sends nothing, so no form feed either.
  ASSERT_TRUE(Run("9{Enter}9{Enter}{Enter}{Enter}Y{Enter}"));
  EXPECT_TRUE(Printed().empty());
  EXPECT_FALSE(WorkIndexLeft());
}

TEST_F(UnusedChequesTest, APrinterThatIsNotReadyStopsTheReportBeforeAnyPrompt) {
  fx_.WriteFile("PRINTOUT", "a file where the spool folder should be");
  ASSERT_TRUE(Run(""));
  EXPECT_EQ(fx_.Message(), "Printer not online or not connected");
}

TEST_F(UnusedChequesTest, ThePrintedPagesMatchTheGoldenCopyRowByRow) {
  s().CHK_ID = "Cheque";
  s().COMNAME = "Quill Films";
  s().PAGELEN = 20;  // a new page once the line counter passes 16
  // Control strings take columns as they are sent; the runs must still
  // stand in their columns on paper.
  s().PRED = "\x1b[R";
  s().PGRN = "\x1b[G";
  s().PBLU = "\x1b[B";
  s().PBLK = "\x1b[K";
  PutBook(s(), 2, 480, 520, {22, 24});
  PutBook(s(), 1, 3001, 3001);
  PutBook(s(), 3, 600, 610);  // a bank no longer in the list
  PutBook(s(), 1, 1001, 1250, {1, 2, 5, 6, 7, 250});
  PutBook(s(), 1, 2001, 2003, {1, 2, 3});
  // The ranges typed backwards are swapped.
  ASSERT_TRUE(Run("4{Enter}1{Enter}3001{Enter}500{Enter}Y{Enter}"));
  EXPECT_EQ(fx_.At(12, 39, 2), " 1");
  EXPECT_EQ(fx_.At(12, 45, 2), " 4");
  EXPECT_EQ(fx_.At(14, 35, 6), "   500");
  EXPECT_EQ(fx_.At(14, 45, 6), "  3001");

  ExpectRows(Printed(), Golden("unused_cheques.txt"));
  // The bytes sent hold the control strings around the bank and its text.
  const std::string sent = ReadFile(s().printer.last_job());
  EXPECT_NE(sent.find("\x1b[R 1 \x1b[GMain account             \x1b[K\r "), std::string::npos);
}

}  // namespace
}  // namespace kav
