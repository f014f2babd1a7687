// The main menu loop: its entries and prompt, the choice of a letter, the
// access checks (blank position, the end-of-period rule) and the ways out.
#include "app/main_menu.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/terminal/headless_console.h"
#include "platform/values/text.h"
#include "shell/terminate.h"
#include "support/ledger_fixture.h"

namespace kav {
namespace {

class MainMenuTest : public ::testing::Test {
 protected:
  Session& s() { return fx_.s(); }
  // Runs the menu until the key script runs out; the screen stays as it was
  // at the key read that found none.
  void MenuUntilKeysRunOut() { EXPECT_THROW(MainMenu(s()), ScriptExhausted); }

  LedgerFixture fx_;
};

TEST_F(MainMenuTest, TheTableHoldsTwelveLettersInOrderWithTheirAccessPositions) {
  const auto entries = MainMenuEntries();
  ASSERT_EQ(entries.size(), 12u);
  for (size_t i = 0; i < entries.size(); ++i) {
    EXPECT_EQ(entries[i].letter, static_cast<char>('A' + i));
    // GETACTION finds the position from the letter with offset 1.
    EXPECT_EQ(entries[i].access, static_cast<int>(i) + 1);
    EXPECT_EQ(entries[i].needs_eopok, entries[i].letter == 'J');
  }
}

TEST_F(MainMenuTest, DrawsTheMenuWithTheWindowLineAndWaitsForALetter) {
  MenuUntilKeysRunOut();
  EXPECT_EQ(s().SCNID, "TOP");
  EXPECT_EQ(fx_.Text(1, 72, 8), "║ TOP  ║");
  EXPECT_EQ(fx_.Text(3, 32, 16), "SYSTEM MAIN MENU");
  EXPECT_EQ(fx_.Text(5, 31, 18), "\"Test Productions\"");
  const std::string p = "  ═»» ";
  EXPECT_EQ(fx_.Text(7, 4, 26), "A" + p + "Enter Heading Codes");
  EXPECT_EQ(fx_.Text(9, 4, 29), "B" + p + "Enter Reporting Levels");
  EXPECT_EQ(fx_.Text(11, 4, 28), "C" + p + "Account Modifications");
  EXPECT_EQ(fx_.Text(13, 4, 22), "D" + p + "GL Reports Menu");
  EXPECT_EQ(fx_.Text(15, 4, 21), "E" + p + "Enter Journals");
  EXPECT_EQ(fx_.Text(17, 4, 26), "F" + p + "Enter Bank Deposits");
  EXPECT_EQ(fx_.Text(7, 38, 31), "G" + p + "Enter Check Requisitions");
  EXPECT_EQ(fx_.Text(9, 38, 36), "H" + p + "Enter Petty Cash Requisitions");
  EXPECT_EQ(fx_.Text(11, 38, 24), "I" + p + "Post Transactions");
  EXPECT_EQ(fx_.Text(13, 38, 40), "J" + p + "Complete End of Period Processing");
  EXPECT_EQ(fx_.Text(15, 38, 19), "K" + p + "Banking Menu");
  EXPECT_EQ(fx_.Text(17, 38, 23), "L" + p + "Extended Options");
  EXPECT_EQ(fx_.Text(20, 6, 31), "Enter your selection (A-L or Q)");
  EXPECT_EQ(fx_.Text(21, 29, 21), "QUIT to return to DOS");
  EXPECT_EQ(fx_.Row(24), Padded("Accounting periods - 01/01/26 to 31/12/26 Current Period - "
                                "01/01/26 to 31/01/26",
                                80));
  EXPECT_EQ(fx_.Row(23), std::string(80, ' '));  // the date lies in the open period
  EXPECT_FALSE(s().READONLY);
}

TEST_F(MainMenuTest, TheWordForChequesFollowsTheCountry) {
  s().CHK_ID = "Cheque";
  MenuUntilKeysRunOut();
  EXPECT_EQ(fx_.Text(7, 38, 32), "G  ═»» Enter Cheque Requisitions");
}

TEST_F(MainMenuTest, QAndEscLeaveTheLoopOtherKeysAreIgnored) {
  for (const char* keys : {"Q", "q", "{Esc}", "Z1{F2}{Enter}Q"}) {
    fx_.Keys(keys);
    MainMenu(s());
    EXPECT_EQ(fx_.console().pending(), 0u) << keys;
    EXPECT_EQ(fx_.Row(24), std::string(80, ' ')) << keys;  // row 24 cleared after the choice
  }
}

TEST_F(MainMenuTest, F10AsksBeforeEndingTheProgram) {
  fx_.Keys("{F10}{Enter}Q");  // the answer starts as N
  MainMenu(s());
  fx_.Keys("{F10}Y{Enter}");
  EXPECT_THROW(MainMenu(s()), EndOfProgram);
}

TEST_F(MainMenuTest, F9KeepsTheMenuWaitingWithTheWindowLine) {
  fx_.Keys("{F9}");
  MenuUntilKeysRunOut();
  EXPECT_EQ(fx_.Text(24, 0, 21), "Accounting periods - ");
  EXPECT_EQ(fx_.Text(20, 6, 20), "Enter your selection");
}

TEST_F(MainMenuTest, EndOfPeriodInsideTheCurrentPeriodIsRefused) {
  s().ACCESS = std::string(34, 'W');
  fx_.Keys("J");
  MenuUntilKeysRunOut();
  // The menu is drawn again with the refusal still on the message line.
  EXPECT_EQ(fx_.Row(23), Padded("No access allowed", 80));
  EXPECT_EQ(s().SCNID, "TOP");
}

TEST_F(MainMenuTest, ABlankAccessPositionRunsNothing) {
  s().ACCESS = std::string(34, 'W');
  s().ACCESS[1] = ' ';  // B, reporting levels
  fx_.Keys("B");
  MenuUntilKeysRunOut();
  EXPECT_EQ(fx_.Row(23), Padded("No access allowed", 80));
  EXPECT_EQ(s().OPT, " ");
}

TEST_F(MainMenuTest, ADateAfterTheCurrentPeriodIsReadOnlyWithEndOfPeriod) {
  s().TASKDATE = "01/02/26";
  MenuUntilKeysRunOut();
  EXPECT_EQ(
      fx_.Row(23),
      Padded("Date in next period - read access only except for end of period processing", 80));
  EXPECT_TRUE(s().READONLY);
  EXPECT_TRUE(s().EOPOK);
}

// Outside the current period the redraw brings back the date warning; a
// refusal of the letter just chosen must still be what the user reads.
TEST_F(MainMenuTest, ARefusalOutsideTheCurrentPeriodIsNotHiddenByTheDateWarning) {
  s().TASKDATE = "01/02/26";
  {
    Table batches = Table::Open(s().dir, s().files.BATFILE);
    batches.AppendBlank();
    batches.SetInt("BATID", 1);
    batches.SetStr("BATTYPE", "J");
    batches.SetBool("BATCLOSED", true);
  }
  fx_.Keys("J");
  MenuUntilKeysRunOut();
  EXPECT_EQ(fx_.Row(23), Padded("Cannot Continue as there are unposted batches", 80));
  EXPECT_EQ(fx_.Text(20, 6, 20), "Enter your selection");

  s().ACCESS[1] = ' ';  // B, reporting levels
  fx_.Keys("B");
  MenuUntilKeysRunOut();
  EXPECT_EQ(fx_.Row(23), Padded("No access allowed", 80));

  // The next choice that leaves no message shows the warning again.
  fx_.Keys("B{Esc}");
  s().ACCESS[1] = 'W';
  MenuUntilKeysRunOut();
  EXPECT_EQ(
      fx_.Row(23),
      Padded("Date in next period - read access only except for end of period processing", 80));
}

}  // namespace
}  // namespace kav
