// The reports menu: its ten entries, the access positions 13 to 22, the
// screen id of the chosen report, the letters whose reports come later; and
// reports on a ledger whose data directory cannot be written.
#include "reports/report_menu.h"

#include <gtest/gtest.h>

#include "reports/trial_balance.h"
#include "report_fixture.h"
#include "shell/printout_folder.h"

namespace kav {
namespace {

// Types key strings into the GLREPORT menu through a ReportFixture and then inspects the screen,
// the session's SCNID, the message line and the print jobs. The constructor sets SCNID to "D", the
// value to which the menu adds the chosen letter. Run gives false when the keys end while the
// program still waits for input, and true once Q has left the menu, so an expected false here
// means the screen under test is still up.
class ReportMenuTest : public ::testing::Test {
 protected:
  ReportMenuTest() { s().SCNID = "D"; }
  Session& s() { return fx_.s(); }
  bool Run(std::string_view keys) { return fx_.Run(GLREPORT, keys); }
  ReportFixture fx_;
};

TEST_F(ReportMenuTest, DrawsItsTenEntriesInTwoColumns) {
  EXPECT_FALSE(Run(""));
  EXPECT_EQ(fx_.At(3, 0, 80), "                         GENERAL  LEDGER  REPORTS  MENU");
  const std::string p = "  ═»» ";
  // The expected texts stop at the last letter although 40 columns are asked for, so At drops
  // trailing blanks. The second column is read from 45 with a width of 35, which ends exactly at
  // the 80-column edge.
  EXPECT_EQ(fx_.At(8, 4, 40), "A" + p + "Print Chart of Accounts");
  EXPECT_EQ(fx_.At(10, 4, 40), "B" + p + "Print Batch Report");
  EXPECT_EQ(fx_.At(12, 4, 40), "C" + p + "Print Batch Status Report");
  EXPECT_EQ(fx_.At(14, 4, 40), "D" + p + "Print Summary Level Transactions");
  EXPECT_EQ(fx_.At(16, 4, 40), "E" + p + "Print Heading Level Transactions");
  EXPECT_EQ(fx_.At(8, 45, 35), "F" + p + "Print Account Level Trans");
  EXPECT_EQ(fx_.At(10, 45, 35), "G" + p + "Print Detail Level Trans");
  EXPECT_EQ(fx_.At(12, 45, 35), "H" + p + "Print Account Scan Report");
  EXPECT_EQ(fx_.At(14, 45, 35), "I" + p + "Print Trial Balance");
  EXPECT_EQ(fx_.At(16, 45, 35), "J" + p + "Profit & Loss/Balance Sheet");
  EXPECT_EQ(fx_.At(20, 6, 31), "Enter your selection (A-J or Q)");
  EXPECT_NE(fx_.Row(21).find("QUIT to return to SYSTEM MAIN menu"), std::string::npos);
}

TEST_F(ReportMenuTest, ALetterRunsItsReportUnderItsOwnScreenIdAndQReturns) {
  // The keys end inside the trial balance, so its screen and its id "DI" can be examined before
  // anything restores them.
  EXPECT_FALSE(Run("I"));
  EXPECT_NE(fx_.Row(3).find("ACCOUNTING:  GENERAL  LEDGER:  TRIAL BALANCE"), std::string::npos);
  EXPECT_EQ(s().SCNID, "DI");
  // The run above never returned to the menu and left "DI" behind; without this reset the next run
  // would start from that id. Esc then leaves the report, and Q the menu.
  s().SCNID = "D";
  ASSERT_TRUE(Run("I{Esc}Q"));
  EXPECT_EQ(s().SCNID, "D");
}

TEST_F(ReportMenuTest, EachLetterIsGovernedByItsOwnAccessPosition) {
  struct Case {
    char letter;
    int position;
  };
  for (const Case& c : {Case{'A', 13}, Case{'C', 15}, Case{'I', 21}, Case{'J', 22}}) {
    // A fresh string of 34 W in each round keeps the blank of the round before from lingering, so
    // a refusal can come from one position only. Positions count from 1: letter A has 13, which is
    // index 12, and J, nine letters on, has 22.
    s().ACCESS = std::string(34, 'W');
    s().ACCESS[static_cast<size_t>(c.position - 1)] = ' ';
    s().SCNID = "D";
    // A refused letter leaves the menu waiting for another choice, hence false, and SCNID must not
    // have taken the letter.
    EXPECT_FALSE(Run(std::string(1, c.letter))) << c.letter;
    EXPECT_EQ(fx_.Message(), "No access allowed") << c.letter;
    EXPECT_EQ(s().SCNID, "D") << c.letter;
  }
}

TEST_F(ReportMenuTest, LettersDToHOpenTheBalanceDetailAndScanReports) {
  struct Case {
    const char* letter;
    const char* title;
  };
  // The titles are searched for exactly as written, so the two blanks after the colon in G's title
  // count.
  for (const Case& c : {Case{"D", "ACCOUNT TRANSACTIONS: ACCOUNTS SUMMARY REPORT"},
                        Case{"E", "ACCOUNT TRANSACTIONS: ACCOUNT HEADINGS REPORT"},
                        Case{"F", "ACCOUNT TRANSACTIONS: ACCOUNT LEVEL REPORT"},
                        Case{"G", "ACCOUNT TRANSACTIONS:  DETAIL LEVEL TRANSACTIONS REPORT"},
                        Case{"H", "ACCOUNTING: GENERAL LEDGER: REPORTS: ACCOUNT SCAN"}}) {
    s().SCNID = "D";
    EXPECT_FALSE(Run(c.letter)) << c.letter;
    EXPECT_NE(fx_.Row(3).find(c.title), std::string::npos) << c.letter;
    EXPECT_EQ(s().SCNID, std::string("D") + c.letter);
  }
}

// Once the session has found the data directory read-only it keeps its work
// files in a private folder; the reports then print into the user's own
// printout folder and leave every table as it was.
TEST_F(ReportMenuTest, OnAReadOnlyLedgerReportsPrintIntoTheUsersFolderAndChangeNothing) {
  fx_.Chart("100000  ", "Assets");
  fx_.Chart("10000001", "Cash", "A", M("10.00"));
  fx_.Chart("40000001", "Fees", "R", M("-10.00"));
  fx_.Batch(1, "J", Date::FromYmd(2026, 1, 12), true, true);
  fx_.Line(s().files.TRNFILE, 1, "J", Date::FromYmd(2026, 1, 12), "J1", "10000001", M("10.00"));
  s().user_printout_root = fx_.dir() / "home";
  UsePrivateWorkDir(s());
  // Taken after the records are written and the private folder is in use, so that the setup itself
  // does not show up as a change.
  const auto before = fx_.Snapshot();
  // Every entry starts with its menu letter because Run goes through the menu. Each {Enter} before
  // the Y accepts a prompt as it stands, and Y confirms the printing. A report that gains or loses
  // a prompt needs its string adjusted, or the Y lands in the wrong field.
  const std::string reports[] = {
      "A{Enter}{Enter}Y{Enter}",                          // chart of accounts
      "B{Enter}{Enter}{Enter}{Enter}Y{Enter}C{Enter}",    // batch report
      "C{Enter}{Enter}{Enter}{Enter}Y{Enter}",            // batch status
      "D{Enter}{Enter}Y{Enter}C{Enter}",                  // accounts summary
      "E{Enter}{Enter}Y{Enter}C{Enter}",                  // account headings
      "F{Enter}{Enter}Y{Enter}C{Enter}",                  // accounts
      "G{Enter}{Enter}{Enter}{Enter}Y{Enter}",            // detail transactions
      "H{Enter}{Enter}{Enter}{Enter}{Enter}Y{Enter}C{Enter}",  // account scan
      "I{Enter}{Enter}Y{Enter}",                          // trial balance
      "J{Enter}{Enter}Y{Enter}C{Enter}A{Enter}",          // profit and loss
  };
  for (const std::string& keys : reports) {
    // Remembered before the run: a report that printed nothing would leave the path unchanged and
    // fail the comparison below. This also requires successive jobs to get different file names.
    const std::filesystem::path last = s().printer.last_job();
    EXPECT_FALSE(Run(keys)) << keys;
    EXPECT_NE(s().printer.last_job(), last) << keys;
    EXPECT_EQ(s().printer.last_job().parent_path(), UserPrintoutFolder(s())) << keys;
    EXPECT_TRUE(fx_.Message().starts_with("Printed to ")) << keys;
  }
  EXPECT_EQ(fx_.ChangedSince(before), std::vector<std::string>{});
  EXPECT_FALSE(std::filesystem::exists(fx_.dir() / "PRINTOUT"));
  // The temporary tables must be gone from both places, the ledger's directory and the private
  // one.
  EXPECT_FALSE(s().dir.Exists("TEMP.DBF"));
  EXPECT_FALSE(s().dir.Exists("TEMP.IDX"));
  EXPECT_FALSE(s().work_dir.Exists("TEMP.DBF"));
  EXPECT_FALSE(s().work_dir.Exists("TEMP.IDX"));
  EXPECT_FALSE(s().work_dir.Exists("TEMP1.IDX"));
  EXPECT_FALSE(s().work_dir.Exists("TEMP2.DBF"));
}

}  // namespace
}  // namespace kav
