// The reconciliation statements: the question per bank (Y, N, Q), the
// statement amount carried to the next bank, the summary and the detail
// pages compared row by row with golden copies, a reconciled bank ending at
// TOTAL DIFFERENCE 0.00 on both, and a deposit's lettered reference printed
// as stored.
#include "banking/reconciliation_statements.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "banking/reconciliation_screen.h"
#include "banking_fixture.h"
#include "printed_pages.h"

namespace kav {
namespace {

const Date kDay = Date::FromYmd(2026, 1, 12);

class StatementsTest : public BankingTest {
 protected:
  StatementsTest() {
    s().CHK_ID = "Cheque";
    s().COMNAME = "Quill Films";
    // Bank 1: cheques -150.00 and direct debit -40.00 unpresented, deposits
    // 500.00 and 25.00; a ledger balance of 1,000.00, so a statement of
    // 1,000.00 + 190.00 - 525.00 = 665.00 reconciles it.
    PutBank(s(), {1, "Main account", "10001001", "", "", -19000, 52500});
    PutBank(s(), {2, "Savings", "10001002", "", "", 0, 0});
    PutBank(s(), {3, "Overdraft", "20001001", "", "", 0, 0});
    SetBalance(s(), "10001001", 100000);
    SetBalance(s(), "10001002", 30000);
    const std::string& c = s().files.BRCFILE;
    const std::string& d = s().files.BRDFILE;
    PutItem(s(), c, {1, "  1001", "Studio rent", kDay, -15000, false});
    PutItem(s(), c, {1, "  1002", "Film stock", kDay, -20000, true});
    PutItem(s(), c, {2, "  5001", "Insurance", kDay, -9900, true});
    PutItem(s(), d, {1, "DE0137", "Banking 12/01/26", kDay, 50000, false});
    PutItem(s(), d, {1, "777   ", "Sale of props", kDay, 2500, false});
    PutItem(s(), d, {1, "DE0100", "Banking 05/01/26", kDay, 1000, true});
    PutItem(s(), s().files.BRBFILE, {1, "PAY01", "Pension fund", kDay, -4000, false});
  }
  bool Summary(std::string_view keys) { return Run(CHKRCSUM, keys); }
  bool Detail(std::string_view keys) { return Run(CHKRCDET, keys); }
  void ClearSpool() { std::filesystem::remove_all(s().dir.root() / "PRINTOUT"); }
  // The rows holding `text`.
  std::vector<std::string> RowsWith(std::string_view text) {
    std::vector<std::string> rows;
    for (const std::string& row : AllPrinted(s())) {
      if (row.find(text) != std::string::npos) rows.push_back(row);
    }
    return rows;
  }
  static constexpr const char* kAll = "{Enter}{Enter}Y{Enter}";
};

TEST_F(StatementsTest, TheSummaryPageMatchesTheGoldenCopyAndAReconciledBankDiffersByNothing) {
  ASSERT_TRUE(Summary(std::string(kAll) + "Y{Enter}665{Enter}N{Enter}N{Enter}"));
  ExpectRows(AllPrinted(s()), Golden("reconciliation_summary.txt"));
  EXPECT_FALSE(s().dir.Exists("TEMP", ".IDX"));
}

TEST_F(StatementsTest, TheDetailPagesMatchTheGoldenCopyAndContinueWithoutRepeatingACaption) {
  s().PAGELEN = 24;  // a new page once the line counter passes 17
  // Control strings take columns as they are sent; the amounts must still
  // stand in their columns on paper.
  s().PRED = "\x1b[R";
  s().PGRN = "\x1b[G";
  s().PBLU = "\x1b[B";
  s().PBLK = "\x1b[K";
  ASSERT_TRUE(Detail(std::string(kAll) + "Y{Enter}665{Enter}N{Enter}Y{Enter}{Enter}"));
  ExpectRows(AllPrinted(s()), Golden("reconciliation_detail.txt"));
}

TEST_F(StatementsTest, SummaryDetailAndScreenAgreeOnTheDifference) {
  ASSERT_TRUE(Summary(std::string(kAll) + "Y{Enter}600{Enter}Q{Enter}"));
  const std::vector<std::string> summary = RowsWith("TOTAL DIFFERENCE");
  ClearSpool();
  ASSERT_TRUE(Detail(std::string(kAll) + "Y{Enter}600{Enter}Q{Enter}"));
  const std::vector<std::string> detail = RowsWith("TOTAL DIFFERENCE");
  ASSERT_EQ(summary.size(), 1u);
  EXPECT_EQ(summary, detail);
  EXPECT_EQ(summary[0].substr(48), "TOTAL DIFFERENCE       65.00");
  // The reconciliation screen shows the same figure as its discrepancy.
  EXPECT_FALSE(Run(CHKCHNG, "1{Enter}600{Enter}"));
  EXPECT_EQ(fx_.At(14, 45, 32), "     Discrepancy :         65.00");
}

TEST_F(StatementsTest, NSkipsABankAndQEndsTheRunAtOnce) {
  ASSERT_TRUE(Summary(std::string(kAll) + "N{Enter}Y{Enter}300{Enter}Q{Enter}"));
  EXPECT_EQ(RowsWith("Balance as per Bank Statement"),
            std::vector<std::string>{
                " Balance as per Bank Statement for 02 Savings                         300.00"});
  EXPECT_EQ(RowsWith("PAGE"),
            std::vector<std::string>{"Confidential - do not copy                     Quill Films   "
                                     "                    PAGE    1"});
  ClearSpool();
  ASSERT_TRUE(Summary(std::string(kAll) + "Q{Enter}"));
  EXPECT_TRUE(AllPrinted(s()).empty());
  ASSERT_TRUE(Summary(std::string(kAll) + "{Esc}"));
  EXPECT_TRUE(AllPrinted(s()).empty());
}

TEST_F(StatementsTest, TheStatementAmountTypedForOneBankIsOfferedForTheNext) {
  ASSERT_FALSE(Summary(std::string(kAll) + "Y{Enter}665{Enter}Y{Enter}"));
  EXPECT_EQ(fx_.At(12, 35, 11), "     665.00");
  EXPECT_EQ(fx_.At(10, 45, 30), "02 Savings");
  ASSERT_TRUE(Summary(std::string(kAll) + "Y{Enter}665{Enter}Y{Enter}{Enter}Q{Enter}"));
  EXPECT_EQ(RowsWith("Balance as per Bank Statement").back(),
            " Balance as per Bank Statement for 02 Savings                         665.00");
  // Savings: 300.00 in the ledger, nothing unpresented.
  EXPECT_EQ(RowsWith("TOTAL DIFFERENCE").back().substr(48), "TOTAL DIFFERENCE     -365.00");
}

TEST_F(StatementsTest, ABankWithoutUnpresentedItemsPrintsEverySectionWithNoughts) {
  ASSERT_TRUE(Detail(std::string(kAll) + "N{Enter}Y{Enter}300{Enter}Q{Enter}"));
  EXPECT_EQ(RowsWith("Total"), (std::vector<std::string>{
                                   std::string(44, ' ') + "Total        0.00",
                                   std::string(44, ' ') + "Total        0.00",
                                   std::string(44, ' ') + "Total        0.00           0.00",
                               }));
  EXPECT_EQ(RowsWith("TOTAL   "),
            std::vector<std::string>{std::string(59, ' ') + "TOTAL      300.00"});
  EXPECT_EQ(RowsWith("TOTAL DIFFERENCE").back().substr(48), "TOTAL DIFFERENCE        0.00");
}

// Both bounds of the bank range are inside it: the first bank and the last
// are asked for and printed, the banks just outside are not.
TEST_F(StatementsTest, TheBankRangeHoldsItsFirstAndItsLastBank) {
  PutBank(s(), {4, "Petty cash", "10001002", "", "", 0, 0});
  for (auto report : {CHKRCSUM, CHKRCDET}) {
    ClearSpool();
    ASSERT_TRUE(Run(report, "2{Enter}3{Enter}Y{Enter}Y{Enter}{Enter}Y{Enter}{Enter}"));
    std::vector<std::string> banks;
    for (const std::string& row : RowsWith("Balance as per Bank Statement for ")) {
      banks.push_back(row.substr(row.find(" for ") + 5, 2));
    }
    EXPECT_EQ(banks, (std::vector<std::string>{"02", "03"}));
  }
}

TEST_F(StatementsTest, BankNumberZeroIsNeverReportedAndARangeTypedBackwardsIsTurned) {
  PutBank(s(), {0, "Not a bank", "10001001", "", "", 0, 0});
  ASSERT_FALSE(Summary("3{Enter}0{Enter}Y{Enter}"));
  EXPECT_EQ(fx_.At(20, 3, 24), "Print report for bank 01");
  ASSERT_TRUE(Summary("3{Enter}0{Enter}Y{Enter}Y{Enter}{Enter}N{Enter}N{Enter}"));
  EXPECT_EQ(RowsWith("BANK "), std::vector<std::string>{"BANK 00 to 03"});
}

}  // namespace
}  // namespace kav
