/*
 * Drives the batch screen by scripted keys and checks both what it shows and what it leaves in the
 * ledger tables. Each test sets up batches, lines and perhaps a remembered batch, queues keys,
 * runs the screen, then reads the message line and the tables back. The entry screen is replaced
 * by a hook that notes the batch number, so choosing, creating and closing batches are tested
 * without entering lines. Keys must be queued before each run; the tables and the remembered batch
 * carry over from one run to the next within a test.
 */
#include "entry/batch_register.h"

#include <gtest/gtest.h>

#include "entry/journals.h"
#include "entry/petty_cash.h"
#include "platform/storage/file_store.h"
#include "support/entry_fixture.h"

namespace kav {
namespace {

class BatchScreenTest : public EntryFixture, public ::testing::Test {
 protected:
  // A batch screen of `type` whose entry screen only records that it ran.
  bool Screen(const std::string& type) {
    // True means the screen returned by itself; false means the keys ran out while it was still
    // waiting for input. Tests that inspect a prompt or a refusal therefore stop short on purpose
    // and expect false.
    return RunScreen([&] {
      BatchScreen::Hooks hooks;
      // The hook returns at once, so the batch screen carries on as if entry had just ended, and
      // the next key goes to its own option bar.
      hooks.enter = [this](BatchScreen& b) { entered_.push_back(b.BATCHID); };
      BatchScreen screen(s(), type, std::move(hooks));
      screen.Run();
    });
  }
  // Adds up over all runs in one test, so entering batch 12 in two runs gives {12, 12}.
  std::vector<int> entered_;
};

TEST_F(BatchScreenTest, EachTypeRefusesABatchOfAnotherTypeWithItsOwnMessage) {
  struct Case {
    std::string screen;
    std::string message;
  };
  const Case cases[] = {{"J", "Not a journal entry batch"},
                        {"D", "Not a deposit batch"},
                        {"C", "Not a Check requisitions batch"},
                        {"P", "Not a petty cash batch"}};
  AddBatch(5, "J");
  AddBatch(6, "D");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.screen);
    // Batch 5 is itself a journal, so the J screen is given deposit batch 6; the D, C and P
    // screens are given 5.
    const int other = c.screen == "J" ? 6 : 5;
    Keys("M" + std::to_string(other) + "{Enter}");
    EXPECT_FALSE(Screen(c.screen));
    EXPECT_EQ(Message(), c.message);
    EXPECT_EQ(s().screen.cursor_row(), 10);  // still in the batch number
  }
  // Accept of a remembered batch of another type is refused the same way.
  Remember("P", 5);
  Keys("A");
  EXPECT_FALSE(Screen("P"));
  EXPECT_EQ(Message(), "Not a petty cash batch");
  EXPECT_TRUE(entered_.empty());
}

TEST_F(BatchScreenTest, FreshLedgerSaysNoBatchAndModifyToANewNumberCreatesItOnAccept) {
  Keys("A");
  EXPECT_FALSE(Screen("J"));
  EXPECT_EQ(Message(), "No batch specified");
  EXPECT_EQ(Trim(Row(3)), "JOURNAL ENTRY BATCHES");
  EXPECT_NE(Row(21).find("QUIT to return to SYSTEM MAIN MENU"), std::string::npos);

  // A is refused as before, then M is taken from the same run, so a refusal leaves the option bar
  // working.
  Keys("AM12{Enter}");
  EXPECT_FALSE(Screen("J"));
  EXPECT_EQ(Message(), "New batch");
  EXPECT_EQ(Text(10, 40, 4), "  12");
  EXPECT_EQ(Text(12, 38, 8), "15/01/26");
  EXPECT_TRUE(Batches().empty());  // nothing is written before Accept
  EXPECT_EQ(System().SYSUNPOST, 0);

  // M12 picks the number, A creates the batch and enters it, Q leaves and N declines to close it.
  Keys("M12{Enter}AQN{Enter}");
  EXPECT_TRUE(Screen("J"));
  EXPECT_EQ(entered_, std::vector<int>{12});
  const std::vector<BatchRow> batches = Batches();
  ASSERT_EQ(batches.size(), 1u);
  EXPECT_EQ(batches[0].id, 12);
  EXPECT_EQ(batches[0].type, "J");
  EXPECT_EQ(batches[0].date, Date::FromYmd(2026, 1, 15));
  EXPECT_FALSE(batches[0].closed);
  EXPECT_FALSE(batches[0].posted);
  // Creation takes the count from 0 to 1; entering the same batch again below must leave it at 1.
  EXPECT_EQ(System().SYSUNPOST, 1);
  EXPECT_EQ(Remembered(), std::vector<std::string>{"J:12:20260115"});

  // The remembered batch comes back; Accept enters it without creating it again.
  Keys("AQN{Enter}");
  EXPECT_TRUE(Screen("J"));
  EXPECT_EQ(entered_, (std::vector<int>{12, 12}));
  EXPECT_EQ(Batches().size(), 1u);
  EXPECT_EQ(System().SYSUNPOST, 1);
  EXPECT_EQ(Remembered(), std::vector<std::string>{"J:12:20260115"});
}

TEST_F(BatchScreenTest, ClosingMovesEveryLineOfTheBatchAndOnlyOnY) {
  AddBatch(3, "J");
  AddBatch(4, "J");
  // The lines of batches 3 and 4 alternate, so closing 3 has to pick lines by batch number; moving
  // one unbroken run of records would take a wrong line or miss one.
  AddLine(s().files.ATNFILE, 3, "J", "A1", "50001001", Cents(500));
  AddLine(s().files.ATNFILE, 4, "J", "B1", "50001001", Cents(700));
  AddLine(s().files.ATNFILE, 3, "J", "A1", "10001001", Cents(-500));
  AddLine(s().files.ATNFILE, 4, "J", "B1", "10001001", Cents(-700));
  Remember("J", 3);

  for (const char* answer : {"N{Enter}", "{Esc}"}) {
    SCOPED_TRACE(answer);
    Keys(std::string("Q") + answer);
    EXPECT_TRUE(Screen("J"));
    EXPECT_EQ(Open().size(), 4u);
    EXPECT_TRUE(History().empty());
    EXPECT_FALSE(Batches()[0].closed);
  }

  Keys("QX{Enter}Y{Enter}");  // X is not an answer
  EXPECT_TRUE(Screen("J"));
  const std::vector<LineRow> open = Open();
  ASSERT_EQ(open.size(), 2u);
  for (const LineRow& l : open) EXPECT_EQ(l.batch, 4);
  const std::vector<LineRow> history = History();
  ASSERT_EQ(history.size(), 2u);
  EXPECT_EQ(history[0].amount, Cents(500));
  EXPECT_EQ(history[1].amount, Cents(-500));
  for (const LineRow& l : history) {
    EXPECT_EQ(l.batch, 3);
    // The reference comes back padded to six characters, the width it is stored in.
    EXPECT_EQ(l.ref, "A1    ");
  }
  const std::vector<BatchRow> batches = Batches();
  EXPECT_TRUE(batches[0].closed);
  EXPECT_FALSE(batches[0].posted);
  EXPECT_FALSE(batches[1].closed);
  EXPECT_EQ(System().SYSUNPOST, 0);  // closing does not post

  // The closed batch stays remembered: Accept refuses it, Modify to it too.
  Keys("A");
  EXPECT_FALSE(Screen("J"));
  EXPECT_EQ(Message(), "Batch closed");
  Keys("M3{Enter}");
  EXPECT_FALSE(Screen("J"));
  EXPECT_EQ(Message(), "Batch has been closed");
  Keys("Q");  // a closed batch is not offered for closing again
  // No answer is queued after Q, so a closing question would exhaust the keys and give false.
  EXPECT_TRUE(Screen("J"));
  EXPECT_TRUE(entered_.empty());
}

TEST_F(BatchScreenTest, ReadAccessNeverCreatesOrClosesABatch) {
  s().ACTION = "R";
  AddBatch(3, "J");
  AddLine(s().files.ATNFILE, 3, "J", "A1", "50001001", Cents(500));
  AddLine(s().files.ATNFILE, 3, "J", "A1", "10001001", Cents(-500));
  Keys("M8{Enter}");
  EXPECT_FALSE(Screen("J"));
  EXPECT_EQ(Message(), "Action to create a new batch not allowed");

  // Batch 8 is remembered but has no record, so Accept would have to create it; this reaches the
  // refusal by another way than typing a new number.
  Remember("J", 8);
  Keys("A");
  EXPECT_FALSE(Screen("J"));
  EXPECT_EQ(Message(), "Action to create a new batch not allowed");

  // An existing open batch can be looked at; leaving never asks to close.
  Keys("M3{Enter}AQ");
  EXPECT_TRUE(Screen("J"));
  EXPECT_EQ(entered_, std::vector<int>{3});
  EXPECT_EQ(Batches().size(), 1u);
  EXPECT_FALSE(Batches()[0].closed);
  EXPECT_EQ(Open().size(), 2u);
}

TEST_F(BatchScreenTest, NumbersOfZeroOrLessAreNotAccepted) {
  Keys("M0{Enter}");
  EXPECT_FALSE(Screen("J"));
  EXPECT_EQ(s().screen.cursor_row(), 10);  // no message, the field stays
  EXPECT_EQ(Message(), "");
  // Esc gives up the number field after -4 is turned down, and Q then leaves with no batch to ask
  // about.
  Keys("M-4{Enter}{Esc}Q");
  EXPECT_TRUE(Screen("J"));
  EXPECT_TRUE(Batches().empty());
}

TEST_F(BatchScreenTest, ABatchIsNotClosedIntoADamagedHistory) {
  AddBatch(3, "J");
  AddLine(s().files.ATNFILE, 3, "J", "A1", "50001001", Cents(500));
  AddLine(s().files.ATNFILE, 3, "J", "A1", "10001001", Cents(-500));
  AddLine(s().files.TRNFILE, 2, "J", "OLD", "50001001", Cents(70));
  AddLine(s().files.TRNFILE, 2, "J", "OLD", "10001001", Cents(-70));
  // The history holds two lines but its header now counts one, hence "1 records beyond the count".
  // The snapshot is taken after this, so the damage itself does not show as a change.
  SetHeaderCount(dir(), s().files.TRNFILE, 1);
  Remember("J", 3);
  const auto before = Snapshot();
  Keys("QY{Enter}");
  EXPECT_TRUE(Screen("J"));
  EXPECT_EQ(Message(), "TRN001.DBF is damaged: 1 records beyond the count - use Repair");
  EXPECT_EQ(ChangedSince(before), std::vector<std::string>{});
}

TEST_F(BatchScreenTest, NoBatchIsMadeBesideACountThatMayHideItsNumber) {
  AddBatch(3, "J");
  AddBatch(12, "J");
  // With batch 12 out of sight, its number would pass for a new one, and Accept could write a
  // second batch 12.
  SetHeaderCount(dir(), s().files.BATFILE, 1);  // batch 12 beyond the count
  const auto before = Snapshot();
  const std::string notice = "BAT001.DBF is damaged: 1 records beyond the count - use Repair";
  Keys("");
  EXPECT_FALSE(Screen("J"));
  EXPECT_EQ(Message(), notice);  // as the screen opens
  Keys("M12{Enter}A");
  EXPECT_FALSE(Screen("J"));
  EXPECT_EQ(Message(), notice);
  EXPECT_TRUE(entered_.empty());
  EXPECT_EQ(ChangedSince(before), std::vector<std::string>{});
}

TEST_F(BatchScreenTest, AFailedCloseIsReportedAndTheBatchStaysOpen) {
  AddBatch(3, "J");
  AddLine(s().files.ATNFILE, 3, "J", "A1", "50001001", Cents(500));
  AddLine(s().files.ATNFILE, 3, "J", "A1", "10001001", Cents(-500));
  Remember("J", 3);
  const auto before = Snapshot();
  // Set only after the batch, its lines and the remembered key are written, since those writes
  // need space too.
  WriteFaults::LimitSpace(0);  // a full disk
  Keys("QY{Enter}");
  const bool returned = Screen("J");
  // The result is kept in a variable so that the limit is lifted before anything is checked, and
  // does not outlast this run.
  WriteFaults::Clear();
  EXPECT_TRUE(returned);
  // Only the start of the message is compared, as the reason after the colon is not fixed here.
  EXPECT_EQ(Message().rfind("Batch not closed: ", 0), 0u) << Message();
  EXPECT_EQ(Open().size(), 2u);
  EXPECT_TRUE(History().empty());
  EXPECT_FALSE(Batches()[0].closed);
}

}  // namespace
}  // namespace kav
