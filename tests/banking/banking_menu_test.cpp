// The banking menu: its entries with the word for cheques, the access
// positions 24 to 31, and the screen of each letter under its own screen id.
#include "banking/banking_menu.h"

#include <gtest/gtest.h>

#include "banking_fixture.h"

namespace kav {
namespace {

// Runs the banking menu on scripted keys and checks what it leaves in the session and on the
// screen. A script that ends inside the menu or one of its screens makes Run return false, with
// the display, SCNID and ACTION still as they were at that moment for the checks to read. SCNID
// starts at K, and a letter's screen runs under K plus that letter, so a test that stops inside a
// screen has to put K back before its next run.
class BankingMenuTest : public BankingTest {
 protected:
  BankingMenuTest() { s().SCNID = "K"; }
  bool Run(std::string_view keys) { return BankingTest::Run(BANKINFO, keys); }
};

TEST_F(BankingMenuTest, DrawsItsNineEntriesWithTheWordForCheques) {
  s().CHK_ID = "Cheque";
  // With no keys the menu is drawn and stops at its first wait for input.
  EXPECT_FALSE(Run(""));
  EXPECT_NE(fx_.Row(3).find("BANK INFORMATION MENU"), std::string::npos);
  const std::string p = "  ═»» ";
  EXPECT_EQ(fx_.At(8, 6, 30), "A" + p + "Update list of Banks");
  EXPECT_EQ(fx_.At(10, 6, 30), "B" + p + "Update Cheque Numbers");
  EXPECT_EQ(fx_.At(12, 6, 30), "C" + p + "Print Unused Cheques");
  EXPECT_EQ(fx_.At(14, 6, 30), "D" + p + "Print Used Cheques");
  EXPECT_EQ(fx_.At(8, 40, 36), "E" + p + "Summary Bank Reconciliation");
  EXPECT_EQ(fx_.At(10, 40, 36), "F" + p + "Detail Bank Reconciliation");
  EXPECT_EQ(fx_.At(12, 40, 36), "G" + p + "Prepare Bank Reconciliation");
  EXPECT_EQ(fx_.At(14, 40, 36), "H" + p + "Print Deposits Report");
  EXPECT_EQ(fx_.At(16, 6, 30), "I" + p + "Import Bank Statement");
  EXPECT_EQ(fx_.At(20, 6, 31), "Enter your selection (A-I or Q)");
  EXPECT_NE(fx_.Row(21).find("QUIT to return to SYSTEM MAIN menu"), std::string::npos);
}

TEST_F(BankingMenuTest, ALetterRunsItsScreenUnderItsOwnScreenId) {
  EXPECT_FALSE(Run("B"));
  EXPECT_NE(fx_.Row(3).find("BANK INFORMATION: CHECK ENTRY"), std::string::npos);
  EXPECT_EQ(s().SCNID, "KB");
  s().SCNID = "K";
  // A opens the bank list, the first Q leaves it and the second leaves the menu, so this run
  // returns true and SCNID is K again.
  ASSERT_TRUE(Run("AQQ"));  // the bank list, then back to the menu and out
  EXPECT_EQ(s().SCNID, "K");
}

TEST_F(BankingMenuTest, EachLetterIsGovernedByItsOwnAccessPosition) {
  // Position 24 + n governs letter A + n.
  s().ACCESS = std::string(34, 'W');
  // Positions count from 1 and the string from 0, so position 24, for letter A, is index 23.
  s().ACCESS[24 - 1] = ' ';
  EXPECT_FALSE(Run("A"));
  EXPECT_EQ(fx_.Message(), "No access allowed");
  EXPECT_NE(fx_.Row(3).find("BANK INFORMATION MENU"), std::string::npos);

  s().ACCESS = std::string(34, 'W');
  s().ACCESS[25 - 1] = 'R';
  EXPECT_FALSE(Run("B"));
  EXPECT_EQ(s().ACTION, "R");
  EXPECT_NE(fx_.Row(20).find("Enquire/Quit"), std::string::npos);
  EXPECT_EQ(fx_.Row(20).find("Add"), std::string::npos);

  // The import is governed by the reconciliation's position (G, 30), and
  // needs write access there.
  s().ACCESS = std::string(34, 'W');
  s().ACCESS[30 - 1] = ' ';
  EXPECT_FALSE(Run("I"));
  EXPECT_EQ(fx_.Message(), "No access allowed");
  EXPECT_EQ(fx_.Row(3).find("IMPORT BANK STATEMENT"), std::string::npos);
  s().ACCESS = std::string(34, ' ');
  s().ACCESS[30 - 1] = 'R';
  EXPECT_FALSE(Run("I"));
  EXPECT_EQ(fx_.Message(), "Action not allowed");
  s().ACCESS = std::string(34, ' ');
  s().ACCESS[30 - 1] = 'W';
  EXPECT_FALSE(Run("I"));
  EXPECT_NE(fx_.Row(3).find("IMPORT BANK STATEMENT - SELECT BANK AND FILE"), std::string::npos);

  // A read-only session date lowers write access to R.
  s().ACCESS = std::string(34, 'W');
  s().READONLY = true;
  EXPECT_FALSE(Run("A"));
  EXPECT_EQ(s().ACTION, "R");
}

TEST_F(BankingMenuTest, EveryLetterReachesItsScreen) {
  struct Case {
    const char* letter;
    const char* title;
  };
  for (const Case& c :
       {Case{"C", "UNUSED CHECK REPORT"}, Case{"D", "CHECK REPORT"},
        Case{"E", "RECONCILIATION SUMMARY REPORT"}, Case{"F", "RECONCILIATION DETAIL REPORT"},
        Case{"G", "CHECK/DEPOSIT RECONCILIATION - SELECT BANK"}, Case{"H", "DEPOSIT REPORT"},
        Case{"I", "IMPORT BANK STATEMENT - SELECT BANK AND FILE"}}) {
    // The previous letter's run stopped inside its screen, leaving an id such as KC.
    s().SCNID = "K";
    EXPECT_FALSE(Run(c.letter)) << c.letter;
    EXPECT_NE(fx_.Row(3).find(c.title), std::string::npos) << c.letter;
    // The title alone can't tell C from D, as UNUSED CHECK REPORT contains CHECK REPORT; the id
    // can.
    EXPECT_EQ(s().SCNID, std::string("K") + c.letter);
  }
  // Seven letters here plus A and B above make nine, so an added entry fails here until it is
  // covered.
  EXPECT_EQ(BankingMenuEntries().size(), 9u);
}

}  // namespace
}  // namespace kav
