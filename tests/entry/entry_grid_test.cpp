/*
 * Drives BLDTRN with scripted keys on a temporary transaction table, then checks what reached the
 * screen, the table, the total and the changed flag. Seed puts lines straight into the table, Keys
 * queues the typing, and Grid runs until the grid returns or the keys run out, which leaves the
 * screen as it stood at that moment. The table, the total and the flag live in the fixture, so a
 * later Grid call in the same test starts from what the earlier one left. Grid line n is record
 * first + n - 1 of the table and, before scrolling, stands on screen row 9 + n.
 */
#include "entry/entry_grid.h"

#include <gtest/gtest.h>

#include "ledger/layouts.h"
#include "support/entry_fixture.h"

namespace kav {
namespace {

// The grid on a work table of its own, as an entry screen hands it over.
class GridTest : public EntryFixture, public ::testing::Test {
 protected:
  // Both tables are opened through the session of EntryFixture, so that base must be constructed
  // before these members.
  GridTest()
      : work_(Table::Create(s().dir, "TEMPTRN", LayoutOf("TRNTMPLT").fields)),
        chart_(Table::Open(s().dir, s().files.ACCFILE, {s().files.ACCFILE})) {}

  // Writes past the grid, so total_ does not move: lines seeded for a test that quits without the
  // abort question must add up to zero. Batch 7 and reference R1 match what Grid passes to BLDTRN,
  // while the date, the 10th, differs from the session's 15th.
  void Seed(const std::string& acc, int64_t cents, const std::string& narr2 = "") {
    work_.AppendBlank();
    work_.SetStr("TRNLEDGER", "GL");
    work_.SetInt("TRNBATCHID", 7);
    work_.SetStr("TRNTYPE", "J");
    work_.SetDate("TRNDATE", Date::FromYmd(2026, 1, 10));
    work_.SetStr("TRNREF", "R1");
    work_.SetStr("TRNACC", acc);
    work_.SetStr("TRNNARR1", "seeded");
    work_.SetStr("TRNNARR2", narr2);
    work_.SetMoney("TRNAMT", Cents(cents));
  }

  // Runs the grid; true when it returned, false when the keys ran out.
  bool Grid(int first = 1, const std::string& type = "J", const std::string& xnarr2 = "") {
    return RunScreen([&] {
      BLDTRN(s(), work_, chart_, "TEST ENTRY screen", first, "R1", total_, 7, true, type, xnarr2,
             changed_);
    });
  }

  // Amounts in record order, debits positive and credits negative. It leaves the table at its end,
  // so go to a record before reading a field.
  std::vector<Money> Amounts() {
    std::vector<Money> out;
    for (work_.GoTop(); !work_.Eof(); work_.Skip()) out.push_back(work_.Cents("TRNAMT"));
    return out;
  }
  std::string Acc(uint32_t rec) {
    work_.Goto(rec);
    return work_.Str("TRNACC");
  }

  Table work_;
  Table chart_;
  Money total_;
  bool changed_ = false;
};

TEST_F(GridTest, AddOnAnEmptyReferenceStartsLineOneWithTheDefaultsOfTheType) {
  struct Case {
    std::string type;
    std::string xnarr2;
    char dc;
  };
  // The keys run out in the first field of the new line, so nothing is stored and the second case
  // finds the table empty again.
  for (const Case& c : {Case{"J", "", 'D'}, Case{"D", "Takings of the week", 'C'}}) {
    SCOPED_TRACE(c.type);
    Keys("A");
    EXPECT_FALSE(Grid(1, c.type, c.xnarr2));
    EXPECT_EQ(Text(10, 1, 3), "  1");
    EXPECT_EQ(Text(10, 5, 10), "    -  -  ");
    EXPECT_EQ(Trim(Text(10, 41, 20)), c.xnarr2);
    EXPECT_EQ(Text(10, 63, 1), std::string(1, c.dc));
    EXPECT_EQ(Text(10, 66, 10), "      0.00");
    EXPECT_EQ(s().screen.cursor_row(), 10);
    EXPECT_EQ(s().screen.cursor_col(), 5);
    EXPECT_NE(Row(21).find("ESC To QUIT, PgUp To move BACK, PgDn To move FORWARD"),
              std::string::npos);
  }
}

TEST_F(GridTest, ANewLineRepeatsAccountAndNarration2AndTakesTheAccountDescription) {
  Keys("A50001001{Enter}{Enter}Week 2{Enter}{Enter}10{Enter}");
  Keys("{Enter}");  // the repeated account accepted on line 2
  EXPECT_FALSE(Grid());
  EXPECT_EQ(Text(11, 1, 3), "  2");
  EXPECT_EQ(Text(11, 5, 10), "5000-10-01");
  EXPECT_EQ(Trim(Text(11, 16, 25)), "Film stock");
  EXPECT_EQ(Trim(Text(11, 41, 20)), "Week 2");
  EXPECT_EQ(s().screen.cursor_row(), 11);
  EXPECT_EQ(s().screen.cursor_col(), 16);  // in narration 1
  EXPECT_EQ(Amounts(), std::vector<Money>{Cents(1000)});
  EXPECT_EQ(total_, Cents(1000));
}

TEST_F(GridTest, EnterThroughAnUnchangedNewLineOffersItAgainAndEscWritesNothing) {
  Seed("50001001", 1000);
  Seed("10001001", -1000);
  Keys("A{Enter}{Enter}{Enter}{Enter}{Enter}");
  EXPECT_FALSE(Grid());
  EXPECT_EQ(s().screen.cursor_row(), 12);  // line 3 again, in its account
  EXPECT_EQ(s().screen.cursor_col(), 5);
  EXPECT_EQ(Text(12, 1, 3), "  3");

  // The five Enters pass account, both narrations, D/C and amount. Esc then drops the offered
  // line, and Q needs no answer because the seeded lines add up to zero.
  Keys("A{Enter}{Enter}{Enter}{Enter}{Enter}{Esc}Q");
  EXPECT_TRUE(Grid());
  EXPECT_EQ(work_.RecCount(), 2u);
  EXPECT_FALSE(changed_);
  EXPECT_TRUE(total_.IsZero());
  EXPECT_EQ(Trim(Row(12)), "");
}

TEST_F(GridTest, CreditIsStoredNegativeAndTurningItToDebitMovesTheTotalByTwice) {
  Keys("A50001001{Enter}{Enter}{Enter}C{Enter}100{Enter}{Esc}");
  Keys("E1{Enter}");  // the total of the credit shows while the bar waits
  EXPECT_FALSE(Grid());
  EXPECT_EQ(Amounts(), std::vector<Money>{Cents(-10000)});
  EXPECT_EQ(Text(6, 68, 10), "   -100.00");
  EXPECT_EQ(Text(10, 63, 1), "C");
  EXPECT_EQ(Text(10, 66, 10), "    100.00");

  // Start again from nothing, otherwise the -100.00 of the first run would still be in the table
  // and in the total.
  total_ = Money();
  work_.Zap();
  Keys("A50001001{Enter}{Enter}{Enter}C{Enter}100{Enter}{Esc}");
  // The line goes from -100.00 to +100.00, so the total must move by 200.00, from -100.00 to
  // 100.00. Being other than zero, it makes Q ask, hence the Y.
  Keys("C1{Enter}{Enter}{Enter}{Enter}D{Enter}{Enter}{Esc}");
  Keys("QY{Enter}");
  EXPECT_TRUE(Grid());
  EXPECT_EQ(Amounts(), std::vector<Money>{Cents(10000)});
  EXPECT_EQ(total_, Cents(10000));
  EXPECT_TRUE(changed_);
}

TEST_F(GridTest, DeletingLine2Of3RenumbersLine3AndTakesItsAmountOffTheTotal) {
  Seed("50001001", 1000);
  Seed("50001002", 2000);
  Seed("10001001", -3000);
  Keys("D2{Enter}");
  EXPECT_FALSE(Grid());
  EXPECT_EQ(Text(11, 1, 3), "  2");
  EXPECT_EQ(Text(11, 5, 10), "1000-10-01");
  EXPECT_EQ(Text(11, 63, 1), "C");
  EXPECT_EQ(Text(11, 66, 10), "     30.00");
  EXPECT_EQ(Trim(Row(12)), "");
  EXPECT_EQ(Text(6, 68, 10), "    -20.00");
  EXPECT_EQ(Amounts(), (std::vector<Money>{Cents(1000), Cents(-3000)}));
  EXPECT_EQ(total_, Cents(-2000));
  EXPECT_TRUE(changed_);
}

TEST_F(GridTest, LineZeroSelectsNothingAndALineBeyondTheLastIsRefused) {
  Seed("50001001", 1000);
  Seed("10001001", -1000);
  Keys("D0{Enter}C0{Enter}E0{Enter}E9{Enter}");
  EXPECT_FALSE(Grid());
  EXPECT_EQ(Message(), "No line at line number");
  EXPECT_EQ(s().screen.cursor_row(), 20);  // still in the prompt
  // The refused 9 keeps the user in the line number prompt, so Esc must leave it before Q can
  // reach the bar.
  Keys("D0{Enter}C0{Enter}E0{Enter}E9{Enter}{Esc}Q");
  EXPECT_TRUE(Grid());
  EXPECT_EQ(work_.RecCount(), 2u);
  EXPECT_FALSE(changed_);
}

TEST_F(GridTest, OnADepositTheGridStartsAtRecord2AndNeverReachesTheBankLine) {
  Seed("10001001", 5000);  // the bank line, edited by the caller
  Seed("50001001", -2000);
  Seed("50001002", -3000);
  Keys("D0{Enter}D1{Enter}QY{Enter}");
  EXPECT_TRUE(Grid(2, "D"));
  EXPECT_EQ(Amounts(), (std::vector<Money>{Cents(5000), Cents(-3000)}));
  EXPECT_EQ(Acc(1), "10001001");
  EXPECT_EQ(total_, Cents(2000));

  // Line 1 of the grid is record 2; deleting it too leaves the bank line.
  Keys("E2{Enter}");
  EXPECT_FALSE(Grid(2, "D"));
  EXPECT_EQ(Message(), "No line at line number");
  EXPECT_EQ(Text(10, 1, 3), "  1");
  EXPECT_EQ(Text(10, 5, 10), "5000-10-02");
}

TEST_F(GridTest, NextFromLine1Of20MovesToLine10OnRow12) {
  for (int i = 0; i < 20; ++i) Seed(i % 2 ? "10001001" : "50001001", i % 2 ? -100 : 100);
  Keys("NE");
  EXPECT_FALSE(Grid());
  EXPECT_EQ(Text(10, 1, 3), "  8");
  EXPECT_EQ(Text(12, 1, 3), " 10");
  EXPECT_EQ(Text(18, 1, 3), " 16");
  EXPECT_EQ(Text(20, 1, 15), "Line number  10");  // the current line is 10

  Keys("NPE");  // back nine lines: line 1, the window from line 1 again
  EXPECT_FALSE(Grid());
  EXPECT_EQ(Text(10, 1, 3), "  1");
  EXPECT_EQ(Text(20, 1, 15), "Line number   1");
}

TEST_F(GridTest, PgUpOnLine1DropsTheChangeWhileOnLine2ItSavesIt) {
  Seed("50001001", 1000);
  Seed("10001001", -1000);
  Keys("C1{Enter}{Enter}{Enter}{Enter}{Enter}99{PgUp}{Esc}Q");
  EXPECT_TRUE(Grid());
  EXPECT_EQ(Amounts(), (std::vector<Money>{Cents(1000), Cents(-1000)}));
  EXPECT_FALSE(changed_);
  EXPECT_EQ(Text(10, 66, 10), "     10.00");

  Keys("C2{Enter}{Enter}{Enter}{Enter}{Enter}99{PgUp}");
  EXPECT_FALSE(Grid());
  EXPECT_EQ(s().screen.cursor_row(), 10);  // PgUp went back to line 1
  EXPECT_EQ(Amounts(), (std::vector<Money>{Cents(1000), Cents(-9900)}));
  EXPECT_TRUE(changed_);
  EXPECT_EQ(total_, Cents(-8900));
}

TEST_F(GridTest, APennyOffZeroAsksAbortCurrentScreenAndNStays) {
  Seed("50001001", 10000);
  Seed("10001001", -10000);
  // 100.00 less 99.99 leaves one cent, the smallest difference that can stop the user from
  // quitting.
  Keys("C2{Enter}{Enter}{Enter}{Enter}{Enter}99.99{Enter}{Esc}Q");
  EXPECT_FALSE(Grid());
  EXPECT_EQ(Message(), "Total amount not zero");
  EXPECT_NE(Row(21).find("Abort current screen? (Y/N)"), std::string::npos);

  Keys("QN{Enter}");  // N: back at the bar, which waits again
  EXPECT_FALSE(Grid());
  EXPECT_NE(Row(20).find("Add/Change/Delete/Enquire/Next/Prev/Quit"), std::string::npos);
  EXPECT_EQ(total_, Cents(1));

  Keys("QY{Enter}");
  EXPECT_TRUE(Grid());
  EXPECT_EQ(total_, Cents(1));
}

TEST_F(GridTest, AZeroAmountLineCanBeSaved) {
  // The typed narration 2 makes this a changed line, so it is stored although its amount stays
  // 0.00; an untouched new line would only be offered again.
  Keys("A50001002{Enter}{Enter}Memo only{Enter}{Enter}{Enter}{Esc}Q");
  EXPECT_TRUE(Grid());
  EXPECT_EQ(Amounts(), std::vector<Money>{Money()});
  EXPECT_TRUE(changed_);
  work_.Goto(1);
  EXPECT_EQ(Trim(work_.Str("TRNNARR1")), "Catering");
  EXPECT_EQ(Trim(work_.Str("TRNNARR2")), "Memo only");
  EXPECT_EQ(work_.Str("TRNREF"), "R1    ");
  EXPECT_EQ(work_.Int("TRNBATCHID"), 7);
  EXPECT_EQ(work_.DateOf("TRNDATE"), Date::FromYmd(2026, 1, 15));
}

TEST_F(GridTest, TheAmountRefusesANegativeFigureTheSignBelongsToDC) {
  Keys("A50001001{Enter}{Enter}{Enter}{Enter}-5{Enter}");
  EXPECT_FALSE(Grid());
  EXPECT_EQ(s().screen.cursor_row(), 10);  // still in the amount
  EXPECT_EQ(s().screen.cursor_col(), 66);
  EXPECT_EQ(work_.RecCount(), 0u);
  EXPECT_TRUE(total_.IsZero());

  // CtrlY clears the refused figure before 5 is typed.
  Keys("A50001001{Enter}{Enter}{Enter}{Enter}-5{Enter}{CtrlY}5{Enter}{Esc}Q");
  EXPECT_FALSE(Grid());  // a 5.00 total asks whether to abort
  EXPECT_EQ(Amounts(), std::vector<Money>{Cents(500)});
}

TEST_F(GridTest, ChangingALinesAccountBringsItsDescriptionIntoNarration1) {
  struct Case {
    std::string typed;  // over the account 5000-10-01 of line 1
    std::string narr1;
  };
  const Case cases[] = {
      {"50001002", "Catering"},  // another account: its description
      {"", "seeded"},            // the same account: the narration as it was
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    work_.Zap();
    Seed("50001001", 1000);
    // Stops in narration 1, to see what the screen offers there before anything is saved; the
    // second run goes through to the amount and checks what is stored.
    Keys("C1{Enter}" + c.typed + "{Enter}");
    EXPECT_FALSE(Grid());
    EXPECT_EQ(s().screen.cursor_col(), 16);
    EXPECT_EQ(Trim(Text(10, 16, 25)), c.narr1);

    Keys("C1{Enter}" + c.typed + "{Enter}{Enter}{Enter}{Enter}{Enter}");
    EXPECT_FALSE(Grid());
    work_.Goto(1);
    EXPECT_EQ(Trim(work_.Str("TRNNARR1")), c.narr1);
  }
}

TEST_F(GridTest, AccountsWithABlankOrNotInTheChartAreRefused) {
  struct Case {
    std::string typed;
    std::string message;
  };
  const Case cases[] = {
      {"", "Invalid account number"},         // the empty account form
      {"5000", "Invalid account number"},     // a heading code
      {"5000100", "Invalid account number"},  // a blank in the account part
      {"50009999", "Missing account"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    Keys("A" + c.typed + "{Enter}");
    EXPECT_FALSE(Grid());
    EXPECT_EQ(Message(), c.message);
    EXPECT_EQ(s().screen.cursor_col(), 5);
  }
  EXPECT_EQ(work_.RecCount(), 0u);
}

TEST_F(GridTest, ReadAccessOffersOnlyEnquireNextPrevQuit) {
  s().ACTION = "R";
  Seed("50001001", 1000);
  Seed("10001001", -1000);
  Keys("ACD");  // the letters that change lines are not offered
  EXPECT_FALSE(Grid());
  EXPECT_NE(Row(20).find("Enquire/Next/Prev/Quit"), std::string::npos);
  EXPECT_EQ(Row(20).find("Add"), std::string::npos);
  Keys("Q");
  EXPECT_TRUE(Grid());
  EXPECT_EQ(work_.RecCount(), 2u);
  EXPECT_FALSE(changed_);
}

}  // namespace
}  // namespace kav
