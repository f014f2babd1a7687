/*
 * Drives the journal entry screen with scripts of keys against a small ledger, then reads back the
 * stored lines, batches, messages and screen text. RunScreen yields true when JOURNAL returns by
 * itself and false when the keys run out while it still waits, which lets a test read the screen
 * at that point. The ledger carries over between runs inside one test, but each run enters JOURNAL
 * afresh, so its keys begin at the batch screen again. Some later tests skip the keys and call
 * LoadReference and SaveReference on a work table directly.
 */
#include "entry/journals.h"

#include <gtest/gtest.h>

#include "entry/batch_register.h"
#include "platform/storage/file_store.h"
#include "platform/values/error.h"
#include "shell/work_files.h"
#include "support/entry_fixture.h"

namespace kav {
namespace {

// Keys of one grid line typed at a new line: account, narration 1 kept (the
// account's description), narration 2, D/C, amount.
std::string NewLine(const std::string& acc, const std::string& narr2, char dc,
                    const std::string& amount) {
  std::string keys = acc + "{Enter}{Enter}";
  // A new line offers the previous line's narration 2, so other text has to clear it with CtrlY
  // first; an empty narr2 accepts the offer.
  keys += narr2.empty() ? "{Enter}" : "{CtrlY}" + narr2 + "{Enter}";
  // The amount is typed without a sign: 'C' with "300" is stored as -300.00.
  keys += std::string(1, dc) + "{Enter}" + amount + "{Enter}";
  return keys;
}

class JournalTest : public EntryFixture, public ::testing::Test {};

// The debits 250.50 and 49.50 add up to the credit of 300, so leaving the grid raises no question
// about the total.
TEST_F(JournalTest, ThreeLineEntryIsStoredBalancedAndTheBatchCreated) {
  Keys("M1{Enter}A");  // new batch 1, accepted
  Keys("j1{Enter}");   // reference J1
  Keys("A");           // grid: add
  Keys(NewLine("50001001", "Shoot week 2", 'D', "250.50"));
  Keys(NewLine("50001002", "", 'D', "49.50"));
  Keys(NewLine("10001001", "Cheque 88", 'C', "300"));
  Keys("{Esc}Q");     // leave the new line, quit the grid
  Keys("{Esc}");      // leave the entry screen
  Keys("QN{Enter}");  // quit the batch screen, keep it open
  ASSERT_TRUE(RunScreen([&] { JOURNAL(s()); }));

  const std::vector<LineRow> lines = Open();
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0].acc, "50001001");
  EXPECT_EQ(lines[0].amount, Cents(25050));
  EXPECT_EQ(Trim(lines[0].narr1), "Film stock");
  EXPECT_EQ(Trim(lines[0].narr2), "Shoot week 2");
  // The second line repeats narration 2 of the first; its narration 1 is
  // its own account's description.
  EXPECT_EQ(lines[1].acc, "50001002");
  EXPECT_EQ(Trim(lines[1].narr1), "Catering");
  EXPECT_EQ(Trim(lines[1].narr2), "Shoot week 2");
  EXPECT_EQ(lines[1].amount, Cents(4950));
  EXPECT_EQ(lines[2].acc, "10001001");
  EXPECT_EQ(lines[2].amount, Cents(-30000));
  EXPECT_EQ(Trim(lines[2].narr2), "Cheque 88");
  for (const LineRow& l : lines) {
    EXPECT_EQ(l.ledger, "GL");
    EXPECT_EQ(l.batch, 1);
    EXPECT_EQ(l.type, "J");
    // References are stored padded with spaces to six characters.
    EXPECT_EQ(l.ref, "J1    ");
    EXPECT_EQ(l.bank, 0);
    EXPECT_EQ(l.date, Date::FromYmd(2026, 1, 15));
  }
  // Entering a batch puts nothing in the history.
  EXPECT_TRUE(History().empty());

  const std::vector<BatchRow> batches = Batches();
  ASSERT_EQ(batches.size(), 1u);
  EXPECT_EQ(batches[0].id, 1);
  EXPECT_EQ(batches[0].type, "J");
  EXPECT_EQ(batches[0].date, Date::FromYmd(2026, 1, 15));
  EXPECT_FALSE(batches[0].closed);
  EXPECT_FALSE(batches[0].posted);
  // One batch now waits to be posted.
  EXPECT_EQ(System().SYSUNPOST, 1);
  // The screen remembers the batch as type, number and date.
  EXPECT_EQ(Remembered(), std::vector<std::string>{"J:1:20260115"});
  EXPECT_FALSE(s().dir.Exists("temptrn.dbf"));
}

// A journal batch 1 remembered on the screen, open, with the lines given.
class OpenBatchTest : public JournalTest {
 protected:
  OpenBatchTest() {
    AddBatch(1, "J");
    // With the batch remembered, a script can begin with A instead of choosing a batch with M.
    Remember("J", 1);
  }
  // Writes straight to the table, past the screen's checks, so a test must balance its own lines.
  // The cents are signed, a credit being negative.
  void Entry(const std::string& ref, const std::string& acc, int64_t cents, int batch = 1) {
    AddLine(s().files.ATNFILE, batch, "J", ref, acc, Cents(cents));
  }
};

TEST_F(OpenBatchTest, ALowerCaseReferenceIsPackedAndCapitalisedAndReopensLater) {
  // The first A opens the entry, "a 1" is the reference as typed, and the last A adds lines in the
  // grid.
  Keys("Aa 1{Enter}A");
  Keys(NewLine("50001001", "", 'D', "10") + NewLine("10001001", "", 'C', "10"));
  Keys("{Esc}Q{Esc}QN{Enter}");
  ASSERT_TRUE(RunScreen([&] { JOURNAL(s()); }));
  const std::vector<LineRow> lines = Open();
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].ref, "A1    ");

  // The stored form A1 finds the entry typed as "a 1". The keys end inside the grid, so its rows
  // can be read.
  Keys("AA1{Enter}");
  EXPECT_FALSE(RunScreen([&] { JOURNAL(s()); }));
  EXPECT_EQ(Text(7, 13, 6), "A1    ");
  EXPECT_EQ(Text(10, 5, 10), "5000-10-01");
  EXPECT_EQ(Text(11, 5, 10), "1000-10-01");
  // The stored -10.00 shows as a C beside its amount.
  EXPECT_EQ(Text(11, 63, 1), "C");
}

TEST_F(OpenBatchTest, SixZerosAreRefusedAndASingleZeroIsAReference) {
  // Six zeros are refused while the single 0 further down is accepted, so a zero is not itself the
  // objection.
  Keys("A000000{Enter}");
  EXPECT_FALSE(RunScreen([&] { JOURNAL(s()); }));
  EXPECT_EQ(Message(), "Invalid format reference");
  EXPECT_EQ(s().screen.cursor_row(), 7);

  // An emptied field, an asterisk and a full stop are each refused too.
  for (const char* bad : {"{CtrlY}{Enter}", "AB*{Enter}", "A.1{Enter}"}) {
    SCOPED_TRACE(bad);
    Keys(std::string("A") + bad);
    EXPECT_FALSE(RunScreen([&] { JOURNAL(s()); }));
    EXPECT_EQ(Message(), "Invalid format reference");
  }

  Keys("A0{Enter}A");
  Keys(NewLine("50001001", "", 'D', "5") + NewLine("10001001", "", 'C', "5"));
  Keys("{Esc}Q{Esc}QN{Enter}");
  ASSERT_TRUE(RunScreen([&] { JOURNAL(s()); }));
  ASSERT_EQ(Open().size(), 2u);
  EXPECT_EQ(Open()[0].ref, "0     ");
}

TEST_F(OpenBatchTest, TheFirstPromptOffersTheBatchsFirstReference) {
  Entry("XY1", "50001001", 2500);
  Entry("XY1", "10001001", -2500);
  Entry("XY2", "50001002", 100);
  Entry("XY2", "10001001", -100);
  // Enter accepts the reference offered, which is XY1 because its lines come first in the batch.
  Keys("A{Enter}");
  EXPECT_FALSE(RunScreen([&] { JOURNAL(s()); }));
  EXPECT_EQ(Text(7, 13, 6), "XY1   ");
  EXPECT_EQ(Text(10, 66, 10), "     25.00");
  EXPECT_EQ(Trim(Row(12)), "");  // only the two lines of XY1
  // The entry's total, 25.00 less 25.00.
  EXPECT_EQ(Text(6, 68, 10), "      0.00");

  // After an entry the prompt offers the reference just edited.
  Keys("A{CtrlY}XY2{Enter}Q");
  EXPECT_FALSE(RunScreen([&] { JOURNAL(s()); }));
  EXPECT_EQ(Text(7, 13, 6), "XY2   ");
  EXPECT_EQ(s().screen.cursor_row(), 7);
}

// A debit of 100 against a credit of 60 leaves 40. The first run stops at the question this
// raises; the second answers Y, which leaves the entry and drops its lines.
TEST_F(OpenBatchTest, AnUnbalancedEntryIsNeverStored) {
  Keys("AU1{Enter}A");
  Keys(NewLine("50001001", "", 'D', "100") + NewLine("10001001", "", 'C', "60"));
  Keys("{Esc}Q");
  EXPECT_FALSE(RunScreen([&] { JOURNAL(s()); }));
  EXPECT_EQ(Message(), "Total amount not zero");

  Keys("AU1{Enter}A");
  Keys(NewLine("50001001", "", 'D', "100") + NewLine("10001001", "", 'C', "60"));
  Keys("{Esc}QY{Enter}{Esc}QN{Enter}");
  ASSERT_TRUE(RunScreen([&] { JOURNAL(s()); }));
  EXPECT_TRUE(Open().empty());
}

TEST_F(OpenBatchTest, APennyOffAfterEditingKeepsTheStoredEntry) {
  Entry("P1", "50001001", 10000);
  Entry("P1", "10001001", -10000);
  const auto before = Snapshot();
  // The first Enter after C2 ends the line number, and the next four keep account, both narrations
  // and D/C. The credit then becomes 99.99 against a debit of 100.00, and Y gives the edit up.
  Keys("AP1{Enter}C2{Enter}{Enter}{Enter}{Enter}{Enter}99.99{Enter}{Esc}QY{Enter}");
  Keys("{Esc}QN{Enter}");
  ASSERT_TRUE(RunScreen([&] { JOURNAL(s()); }));
  EXPECT_EQ(Open()[1].amount, Cents(-10000));
  EXPECT_EQ(ChangedSince(before), std::vector<std::string>{});
}

TEST_F(OpenBatchTest, AnEntryIsRewrittenOnlyWhenChangedAndThenWhole) {
  Entry("K1", "50001001", 4000);
  Entry("K2", "50001002", 700);
  Entry("K1", "10001001", -4000);
  Entry("K2", "10001001", -700);
  Entry("K1", "50001001", 900, /*batch=*/2);  // another batch's K1
  // Stepping through both lines with Enter changes nothing.
  Keys("AK1{Enter}C1{Enter}");
  // Five fields on each of two lines make ten Enters.
  for (int i = 0; i < 10; ++i) Keys("{Enter}");
  Keys("{Esc}Q");
  Keys("{Esc}QN{Enter}");
  ASSERT_TRUE(RunScreen([&] { JOURNAL(s()); }));
  std::vector<LineRow> lines = Open();
  ASSERT_EQ(lines.size(), 5u);
  // Lines made by Entry are dated 10 January and the session's day is the 15th, so the date tells
  // whether a line was edited.
  for (const LineRow& l : lines) EXPECT_EQ(l.date, Date::FromYmd(2026, 1, 10));

  // Moving 15.00 from one account to another: the entry is replaced whole,
  // after the other entries; the lines edited carry today's date.
  Keys("AK1{Enter}C1{Enter}{Enter}{Enter}{Enter}{Enter}25{Enter}");
  // The debit cut from 40.00 to 25.00 and the new debit of 15.00 still meet the credit of 40.00.
  Keys("{Esc}A" + NewLine("50001002", "", 'D', "15") + "{Esc}Q");
  Keys("{Esc}QN{Enter}");
  ASSERT_TRUE(RunScreen([&] { JOURNAL(s()); }));
  lines = Open();
  ASSERT_EQ(lines.size(), 6u);
  // With the old K1 lines gone, K2 and the other batch's K1 move up and the three new lines follow
  // them.
  EXPECT_EQ(lines[0].ref, "K2    ");
  EXPECT_EQ(lines[1].ref, "K2    ");
  EXPECT_EQ(lines[2].batch, 2);
  Money total;
  for (size_t i = 3; i < 6; ++i) {
    EXPECT_EQ(lines[i].ref, "K1    ");
    EXPECT_EQ(lines[i].batch, 1);
    total += lines[i].amount;
  }
  EXPECT_TRUE(total.IsZero());
  EXPECT_EQ(lines[3].amount, Cents(2500));
  EXPECT_EQ(lines[3].date, Date::FromYmd(2026, 1, 15));
  EXPECT_EQ(lines[4].amount, Cents(-4000));
  // The credit was not edited, so it keeps its date although the whole entry was rewritten.
  EXPECT_EQ(lines[4].date, Date::FromYmd(2026, 1, 10));
  EXPECT_EQ(lines[5].date, Date::FromYmd(2026, 1, 15));
  EXPECT_EQ(lines[5].acc, "50001002");
}

TEST_F(OpenBatchTest, DeletingEveryLineRemovesTheEntry) {
  Entry("G1", "50001001", 300);
  Entry("G1", "10001001", -300);
  Keys("AG1{Enter}D1{Enter}D1{Enter}Q{Esc}QN{Enter}");
  ASSERT_TRUE(RunScreen([&] { JOURNAL(s()); }));
  EXPECT_TRUE(Open().empty());
}

TEST_F(OpenBatchTest, ReadAccessLooksAtEntriesButCreatesNone) {
  // Entry is not held back by the access, as it writes to the table directly.
  s().ACTION = "R";
  Entry("V1", "50001001", 300);
  Entry("V1", "10001001", -300);
  // CtrlY clears the offered V1 before the new reference is typed.
  Keys("A{CtrlY}NEW{Enter}");
  EXPECT_FALSE(RunScreen([&] { JOURNAL(s()); }));
  EXPECT_EQ(Message(), "Enquire only, cannot create");

  Keys("A{CtrlY}V1{Enter}");
  EXPECT_FALSE(RunScreen([&] { JOURNAL(s()); }));
  EXPECT_NE(Row(20).find("Enquire/Next/Prev/Quit"), std::string::npos);
  EXPECT_EQ(Row(20).find("Add"), std::string::npos);
  EXPECT_EQ(Text(10, 5, 10), "5000-10-01");

  const auto before = Snapshot();
  Keys("A{CtrlY}V1{Enter}E1{Enter}Q{Esc}Q");
  ASSERT_TRUE(RunScreen([&] { JOURNAL(s()); }));
  EXPECT_EQ(ChangedSince(before), std::vector<std::string>{});
}

TEST_F(OpenBatchTest, TheWorkTableIsGoneWhenTheEntryScreenIsLeft) {
  Entry("W1", "50001001", 300);
  Entry("W1", "10001001", -300);
  Keys("A{Enter}Q{Esc}QN{Enter}");
  ASSERT_TRUE(RunScreen([&] { JOURNAL(s()); }));
  EXPECT_FALSE(s().dir.Exists("temptrn.dbf"));
}

// Every write of the save failing in turn leaves the tables as they were and
// says so on the message line.
TEST_F(OpenBatchTest, SavingAReferenceIsAllOrNothing) {
  // The lines of S0 and S1 alternate, so a load or save that took neighbouring lines would show.
  Entry("S0", "50001001", 100);
  Entry("S1", "50001001", 4000);
  Entry("S0", "10001001", -100);
  Entry("S1", "10001001", -4000);
  testing::ExpectAllOrNothing(Sweep(), [&] {
    // The tables are opened and the reference loaded inside the callback, so every attempt starts
    // from what is stored.
    BatchTables t = BatchTables::Open(s());
    std::optional<Table> work;
    LoadReference(s(), t.lines, 1, "S1", work);
    EXPECT_EQ(work->RecCount(), 2u);
    work->Goto(1);
    work->SetMoney("TRNAMT", Cents(6000));
    work->Goto(2);
    work->SetMoney("TRNAMT", Cents(-6000));
    const SaveOutcome outcome = SaveReference(s(), t.lines, work, 1, "S1", Money(), true);
    // SaveReference gives up the work table whether the save succeeds or fails.
    EXPECT_FALSE(work.has_value());
    if (outcome == SaveOutcome::kFailed) {
      EXPECT_EQ(Message().rfind("Not saved: ", 0), 0u) << Message();
    }
    return outcome == SaveOutcome::kStored;
  });
  const std::vector<LineRow> lines = Open();
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[2].amount, Cents(6000));
  EXPECT_EQ(lines[3].amount, Cents(-6000));
}

// While the data directory cannot be written, the work table of a reference
// is made in the session's private folder of work files, and removed there.
TEST_F(OpenBatchTest, TheWorkTableGoesToThePrivateWorkFolderWhenOneIsSet) {
  Entry("S1", "50001001", 4000);
  Entry("S1", "10001001", -4000);
  UsePrivateWorkDir(s());
  // If both folders were the same, the checks on where the work table lies would prove nothing.
  ASSERT_NE(s().work_dir.root(), s().dir.root());
  {
    // The block ends the life of both tables before DELFILE removes the work file.
    BatchTables t = BatchTables::Open(s());
    std::optional<Table> work;
    LoadReference(s(), t.lines, 1, "S1", work);
    EXPECT_EQ(work->RecCount(), 2u);
  }
  EXPECT_TRUE(s().work_dir.Exists("temptrn.dbf"));
  EXPECT_FALSE(s().dir.Exists("temptrn.dbf"));
  DELFILE(s(), kWorkLinesFile);
  EXPECT_FALSE(s().work_dir.Exists("temptrn.dbf"));
}

TEST_F(OpenBatchTest, TheSaveRuleWritesNothingUnlessChangedAndBalanced) {
  Entry("S1", "50001001", 4000);
  Entry("S1", "10001001", -4000);
  const auto before = Snapshot();
  struct Case {
    int64_t total;
    bool changed;
    int64_t first_line;  // the first line's amount in the work table
  };
  // Unchanged; a total off by a cent; a total of zero over lines that are
  // not (as a damaged reference could hand over).
  for (const Case& c : {Case{0, false, 5000}, Case{1, true, 4000}, Case{0, true, 4001}}) {
    BatchTables t = BatchTables::Open(s());
    std::optional<Table> work;
    LoadReference(s(), t.lines, 1, "S1", work);
    work->Goto(1);
    work->SetMoney("TRNAMT", Cents(c.first_line));
    EXPECT_EQ(SaveReference(s(), t.lines, work, 1, "S1", Cents(c.total), c.changed),
              SaveOutcome::kDiscarded);
  }
  EXPECT_EQ(ChangedSince(before), std::vector<std::string>{});
}
TEST_F(OpenBatchTest, ALineWhoseAmountDoesNotReadIsNamedInItsOwnTable) {
  Entry("S1", "50001001", 4000);
  Entry("S1", "10001001", -4000);
  SetFieldBytes(dir(), s().files.ATNFILE, 2, "TRNAMT", "***********");  // an old overflow
  Keys("AS1{Enter}");
  try {
    RunScreen([this] { JOURNAL(s()); });
    // Without this, a run that raised no error would pass unnoticed.
    FAIL() << "the damaged line was not reported";
  } catch (const KavError& e) {
    // The record number is the line's place in ATN001.DBF, where it can be looked up, not its
    // place in a work table.
    EXPECT_STREQ(e.what(), "Database error: ATN001.DBF: record 2, field TRNAMT: not a number");
  }
}

TEST_F(OpenBatchTest, AReferenceIsNotSavedIntoADamagedTable) {
  Entry("S0", "50001001", 100);
  Entry("S0", "10001001", -100);
  SetHeaderCount(dir(), s().files.ATNFILE, 1);  // S0's second line beyond the count
  const auto before = Snapshot();
  // N1 balances at 10 against 10, so the refusal comes from the state of the table alone.
  Keys("AN1{Enter}A" + NewLine("50001001", "", 'D', "10") + NewLine("10001001", "", 'C', "10"));
  Keys("{Esc}Q");
  EXPECT_FALSE(RunScreen([this] { JOURNAL(s()); }));
  EXPECT_EQ(Message(), "ATN001.DBF is damaged: 1 records beyond the count - use Repair");
  EXPECT_EQ(ChangedSince(before), std::vector<std::string>{});
}

}  // namespace
}  // namespace kav
