/*
 * Runs the petty cash screen from key scripts and checks how a typed voucher number becomes a
 * stored reference, what the prompt offers, and which batches the screen accepts. Every test
 * starts with the open petty cash batch 2 remembered, so a script can go straight to a voucher.
 */
#include "entry/petty_cash.h"

#include <gtest/gtest.h>

#include "support/entry_fixture.h"

namespace kav {
namespace {

class PettyCashTest : public EntryFixture, public ::testing::Test {
 protected:
  PettyCashTest() {
    AddBatch(2, "P");
    Remember("P", 2);
  }
  // One voucher of two lines: catering paid from the float.
  void Voucher(const std::string& typed, const std::string& amount) {
    Keys("A" + typed + "{Enter}A");
    // Enter at D/C keeps the debit offered; the float's line below types C.
    Keys("50001002{Enter}{Enter}{Enter}{Enter}" + amount + "{Enter}");
    Keys("10001002{Enter}{Enter}{Enter}C{Enter}" + amount + "{Enter}");
    Keys("{Esc}Q{Esc}QN{Enter}");
  }
};

TEST_F(PettyCashTest, VoucherNumbersBecomePCReferences) {
  struct Case {
    std::string typed;
    std::string ref;
  };
  // CtrlY empties the field, leaving the bare prefix. In the last case the space goes and the
  // letter is capitalised.
  const Case cases[] = {{"12", "PC12  "}, {"{CtrlY}", "PC    "}, {"a 7", "PCA7  "}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    for (const LineRow& l : Open()) ASSERT_NE(l.ref, c.ref);
    Voucher(c.typed, "12.50");
    ASSERT_TRUE(RunScreen([&] { PETTY(s()); }));
    const std::vector<LineRow> lines = Open();
    ASSERT_GE(lines.size(), 2u);
    // Earlier vouchers stay stored, so the new pair is the last two lines.
    const LineRow& debit = lines[lines.size() - 2];
    const LineRow& credit = lines.back();
    EXPECT_EQ(debit.ref, c.ref);
    EXPECT_EQ(credit.ref, c.ref);
    EXPECT_EQ(debit.type, "P");
    EXPECT_EQ(debit.amount, Cents(1250));
    EXPECT_EQ(credit.amount, Cents(-1250));
    EXPECT_EQ(Trim(credit.narr1), "Petty cash float");
    EXPECT_EQ(debit.batch, 2);
  }
  EXPECT_EQ(Open().size(), 6u);
}

TEST_F(PettyCashTest, TheScreenShowsTheVoucherPromptAndOffersTheFirstVoucher) {
  AddLine(s().files.ATNFILE, 2, "P", "PC0042", "50001002", Cents(300));
  AddLine(s().files.ATNFILE, 2, "P", "PC0042", "10001002", Cents(-300));
  Keys("A");
  EXPECT_FALSE(RunScreen([&] { PETTY(s()); }));
  EXPECT_EQ(Trim(Row(3)), "PETTY CASH REQUISITIONS");
  EXPECT_EQ(Text(7, 1, 22), "Petty Cash voucher No:");
  // The prompt leaves out the prefix: PC0042 is offered as 0042.
  EXPECT_EQ(Text(7, 24, 4), "0042");
  EXPECT_EQ(s().screen.cursor_row(), 7);
  EXPECT_EQ(s().screen.cursor_col(), 24);

  Keys("A{Enter}");
  EXPECT_FALSE(RunScreen([&] { PETTY(s()); }));
  EXPECT_EQ(Text(10, 5, 10), "5000-10-02");
  EXPECT_NE(Row(21).find("QUIT to return to PETTY CASH REQUISITION screen"), std::string::npos);
}

TEST_F(PettyCashTest, AJournalBatchIsNotAPettyCashBatch) {
  AddBatch(3, "J");
  Keys("M3{Enter}");
  EXPECT_FALSE(RunScreen([&] { PETTY(s()); }));
  EXPECT_EQ(Message(), "Not a petty cash batch");
  // Y after Q closes the batch, where N would keep it open.
  Keys("M2{Enter}A{Esc}QY{Enter}");
  ASSERT_TRUE(RunScreen([&] { PETTY(s()); }));
  EXPECT_TRUE(Batches()[0].closed);
}

}  // namespace
}  // namespace kav
