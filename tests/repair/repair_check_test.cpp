// The check of the transaction file (repair menu B) and its fix screen (C):
// a batch out by 0.01 is printed and one that balances is not, the lines are
// numbered alike in both, line 6 of a 5-line batch is out of range, and a
// corrected amount is written and moves the difference shown.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "repair/repair_check.h"
#include "repair/repair_fix.h"
#include "repair/repair_fixture.h"

namespace kav {
namespace {

class RepairCheckTest : public RepairFixture {
 protected:
  RepairCheckTest() {
    // Batch 1 balances; batch 2 is out by 0.01; batch 3 has five lines, out by 5.00.
    Batch(1, "J", true, true);
    Line(Trn(1, "J", "J1", "50001001", M("100.00"), 0, "Stock", "reel 1"));
    Line(Trn(1, "J", "J1", "10001001", M("-100.00")));
    Batch(2, "J", true, true);
    Line(Trn(2, "J", "J2", "50001001", M("100.00"), 0, "Stock", "reel 2"));
    Line(Trn(2, "J", "J2", "10001001", M("-99.99"), 0, "Bank"));
    Batch(3, "J", true);
    for (const char* amount : {"10.00", "20.00", "30.00", "40.00", "-95.00"}) {
      Line(Trn(3, "J", "J3", "50001002", M(amount), 0, "Catering"));
    }
  }
};

TEST_F(RepairCheckTest, PrintsTheBatchesThatDoNotAddUpToZeroAPageEach) {
  Run(DOCTRNCK, "Y{Enter}");
  const std::vector<std::string> rows = Printed();
  ASSERT_GE(rows.size(), 15u);
  EXPECT_EQ(rows[4], "Batchid     2");
  EXPECT_EQ(rows[5],
            "  1 GL J 10/01/26 J2     Stock                    reel 2               "
            "5000-10-01      100.00");
  EXPECT_EQ(rows[6],
            "  2 GL J 10/01/26 J2     Bank                                          "
            "1000-10-01      -99.99");
  EXPECT_EQ(rows[7], "total        0.01");
  EXPECT_EQ(rows[8], "[form feed]");
  std::string all;
  for (const std::string& r : rows) all += r + "\n";
  EXPECT_EQ(all.find("Batchid     1"), std::string::npos);
  EXPECT_NE(all.find("Batchid     3"), std::string::npos);
  EXPECT_NE(all.find("  5 GL J 10/01/26 J3     Catering"), std::string::npos);
  EXPECT_NE(all.find("total        5.00"), std::string::npos);
  EXPECT_EQ(Message(), "2 batch(es) do not add up to zero: printed");
}

// A batch record written twice (a copy made by hand, an old crash) is one
// batch: its page is printed once and it is counted once.
TEST_F(RepairCheckTest, ABatchWhoseRecordIsDoubledIsPrintedOnce) {
  AddBatch(2, "J", true, true);
  AddBatch(3, "J", true);
  Run(DOCTRNCK, "Y{Enter}");
  std::vector<std::string> pages;
  for (const std::string& row : Printed()) {
    if (row.rfind("Batchid", 0) == 0) pages.push_back(row);
  }
  EXPECT_EQ(pages, (std::vector<std::string>{"Batchid     2", "Batchid     3"}));
  EXPECT_EQ(Message(), "2 batch(es) do not add up to zero: printed");
}

TEST_F(RepairCheckTest, NoAtTheQuestionPrintsNothing) {
  Run(DOCTRNCK, "N{Enter}");
  EXPECT_TRUE(s().printer.last_job().empty());
}

TEST_F(RepairCheckTest, BalancedBatchesPrintNothingAndSaySo) {
  for (int batch : {2, 3}) {
    Table history = Open(s().files.TRNFILE);
    history.DeleteFor([batch](const Table& t) { return t.Int("TRNBATCHID") == batch; });
  }
  Run(DOCTRNCK, "Y{Enter}");
  EXPECT_TRUE(s().printer.last_job().empty());
  EXPECT_EQ(Message(), "Every batch adds up to zero: nothing printed");
}

TEST_F(RepairCheckTest, TheFixScreenRefusesUnknownAndBalancedBatches) {
  struct Case {
    const char* keys;
    const char* message;
  } cases[] = {
      {"99{Enter}{Esc}", "batchid not found"},
      {"1{Enter}{Esc}", "Batch total is zero and does not need to be fixed"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    Run(DOCTRNFX, c.keys);
    EXPECT_EQ(Message(), c.message);
  }
}

TEST_F(RepairCheckTest, AHistoryThatCannotBeOpenedIsSaidNotFatal) {
  PutFileBytes(s().files.TRNFILE + ".DBF", "not a table at all");
  Run(DOCTRNFX);
  EXPECT_EQ(Message().rfind("Fix stopped: ", 0), 0u) << Message();
  Run(DOCTRNCK, "Y{Enter}");
  EXPECT_EQ(Message().rfind("Check not printed: ", 0), 0u) << Message();
}

TEST_F(RepairCheckTest, LineSixOfAFiveLineBatchIsOutOfRange) {
  Keys("3{Enter}6{Enter}");
  EXPECT_FALSE(RunScreen([&] { DOCTRNFX(s(), "REPAIR"); }));  // asked again
  EXPECT_EQ(Message(), "Record number out of range");
}

// What the fix screen said of one step is blanked when the screen moves on:
// a refused batch once a batch is taken, a refused line number once a line
// is shown, and the note on a posted batch when its lines are left.
TEST_F(RepairCheckTest, TheFixScreenBlanksWhatItSaidWhenItMovesOn) {
  struct Case {
    const char* step;      // keys up to the message (the screen then waits)
    const char* said;      // the message's beginning
    const char* moved_on;  // the same step and the next, from the start
  } cases[] = {
      {"99{Enter}", "batchid not found", "99{Enter}3{Enter}"},
      {"3{Enter}6{Enter}", "Record number out of range", "3{Enter}6{Enter}2{Enter}"},
      // Batch 2 is posted; each run writes another amount into its line 1.
      {"2{Enter}1{Enter}99.98{Enter}", "Posted balances are not changed",
       "2{Enter}1{Enter}99.97{Enter}{Esc}"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.moved_on);
    Keys(c.step);
    EXPECT_FALSE(RunScreen([&] { DOCTRNFX(s(), "REPAIR"); }));
    EXPECT_EQ(Message().rfind(c.said, 0), 0u) << Message();
    Keys(c.moved_on);
    EXPECT_FALSE(RunScreen([&] { DOCTRNFX(s(), "REPAIR"); }));
    EXPECT_EQ(Message(), "");
  }
}

TEST_F(RepairCheckTest, ACorrectedAmountIsWrittenAndTheDifferenceFollows) {
  // Line 3 of batch 3 is the third of its lines, as the check report numbers it.
  Keys("3{Enter}");
  Keys("3{Enter}");
  Keys("25{Enter}");
  EXPECT_FALSE(RunScreen([&] { DOCTRNFX(s(), "REPAIR"); }));
  EXPECT_NE(Row(3).find("REPAIR - TRANSACTION FIX"), std::string::npos);
  EXPECT_EQ(At(9, 1, 40), "  3 GL J J3     50001002");
  EXPECT_EQ(At(10, 1, 57), "Catering" + std::string(38, ' ') + "      30.00");
  EXPECT_EQ(At(6, 7, 11), "       0.00");  // 5.00 out, less 30.00, plus 25.00
  const std::vector<LineRow> lines = Lines(s().files.TRNFILE);
  EXPECT_EQ(lines[6].amount, M("25.00"));
  EXPECT_EQ(lines[8].amount, M("-95.00"));
}

}  // namespace
}  // namespace kav
