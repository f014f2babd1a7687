// The audit trail: every change of the ledger layer and of the repair menu
// writes one record in its own change, the chain and the seals find a record
// removed or edited and a posted line changed by hand, the repair's fix is
// named as a logged change, and a damaged trail refuses every change.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "ledger/audit_trail.h"
#include "ledger/audit_verify.h"
#include "ledger/batches.h"
#include "repair/repair_check.h"
#include "repair/repair_fix.h"
#include "repair/repair_fixture.h"
#include "support/damaged_files.h"
#include "support/write_sweep.h"

namespace kav {
namespace {

// One record of the trail as the tests compare it, with the text fields free of their trailing
// blanks.
struct AuditRow {
  int64_t seq = 0;
  std::string what, old_value, new_value;
  int64_t batch = 0;
};

// Every test starts from two posted batches, which have already written trail records 1 and 2.
// Their lines are records 1 to 4 of TRNFILE, two for each batch. The record numbers and totals
// expected below count on from there.
class AuditTrailTest : public RepairFixture {
 protected:
  AuditTrailTest() {
    // Batch 1 balances; batch 2 is out by 0.01, both posted through posting.
    PostedBatch(1, {Trn(1, "J", "J1", "50001001", M("100.00"), 0, "Stock", "reel 1"),
                    Trn(1, "J", "J1", "10001001", M("-100.00"))});
    // 100.00 less 99.99 leaves the 0.01. Posting takes the batch all the same, which gives the fix
    // screen a posted batch it will accept.
    PostedBatch(2, {Trn(2, "J", "J2", "50001001", M("100.00"), 0, "Stock", "reel 2"),
                    Trn(2, "J", "J2", "10001001", M("-99.99"), 0, "Bank")});
  }

  std::string Trail() { return AuditTableName(s().PROJID); }

  std::vector<AuditRow> Rows() {
    std::vector<AuditRow> rows;
    Table t = Open(Trail());
    for (t.GoTop(); !t.Eof(); t.Skip()) {
      rows.push_back({t.Int("AUDSEQ"), std::string(TrimRight(t.Str("AUDWHAT"))),
                      std::string(TrimRight(t.Str("AUDOLD"))),
                      std::string(TrimRight(t.Str("AUDNEW"))), t.Int("AUDBATCH")});
    }
    return rows;
  }

  // What verify says, but the chain value of the last record.
  std::vector<std::string> Verdict() {
    // Changes still held by open tables are written out first, so the verdict is about what the
    // files hold.
    FlushAllTables();
    std::vector<std::string> lines = VerdictLines(VerifyTrail(s()));
    // The chain value is taken out so that tests can compare the whole list of lines with fixed
    // text; one test below checks that line by itself.
    std::erase_if(lines, [](const std::string& l) { return l.starts_with("Chain value of "); });
    return lines;
  }

  // The record number in TRNFILE of line `n` of `batch`.
  uint32_t LineRecord(int batch, int n) {
    Table t = Open(s().files.TRNFILE);
    for (t.GoTop(); !t.Eof(); t.Skip()) {
      // n goes down only on lines of the wanted batch, because the && skips the decrement for
      // others. LineRecord(2, 2) passes records 1 and 2, brings n to 1 at record 3 and to 0 at
      // record 4, and returns 4.
      if (t.Int("TRNBATCHID") == batch && --n == 0) return t.RecNo();
    }
    // ADD_FAILURE marks the test as failed but does not leave the function, so a value must still
    // be returned. Record numbers start at 1, so 0 names no record.
    ADD_FAILURE() << "no line";
    return 0;
  }

  // Cuts record `recno` out of table `name`, as a tool that removes a record
  // for good would.
  void RemoveRecord(const std::string& name, uint32_t recno) {
    // The bytes are read straight from the file, so pending changes must be in it first or the
    // rewrite below would lose them.
    FlushAllTables();
    std::string bytes = FileBytes(name + ".DBF");
    // A DBF header holds its own length at byte 8 and the length of one record at byte 10, each in
    // two bytes, low byte first.
    const uint32_t header = damage_detail::Le(bytes, 8, 2);
    const uint32_t record = damage_detail::Le(bytes, 10, 2);
    // Record 1 begins right after the header, so record 2 starts one record length further on.
    // Later records move up and take lower numbers.
    bytes.erase(header + (recno - 1) * record, record);
    PutFileBytes(name + ".DBF", bytes);
    // This has to follow the rewrite, which puts the old count back with the other bytes. Left
    // uncorrected, the count would be one more than the file holds and the table would read as
    // damaged, not as missing a record.
    SetHeaderCount(dir(), name, HeaderCount(dir(), name) - 1);
  }
};

TEST_F(AuditTrailTest, EachChangeOfTheLedgerWritesOneRecordSayingWhatWasDone) {
  // The cases build on each other and must stay in this order: batch 7 has to exist before it is
  // closed and be closed before it is posted. It has no lines, so the rebuild counts only the 4
  // lines of batches 1 and 2.
  struct Case {
    const char* what;
    std::function<void()> change;
  } cases[] = {
      {"batch 7 created, type J",
       [&] {
         Table batches = Open(s().files.BATFILE, true);
         // A refusal tests true, so ASSERT_FALSE means the change was accepted.
         ASSERT_FALSE(CreateBatch(s(), batches, 7, "J", Date::FromYmd(2026, 1, 10), "Check"));
       }},
      {"closed batch 7",
       [&] {
         Table batches = Open(s().files.BATFILE, true);
         Table lines = Open(s().files.ATNFILE);
         ASSERT_FALSE(CloseBatch(s(), batches, lines, 7));
       }},
      {"posted batch 7",
       [&] {
         PostingTables t = PostingTables::Open(s());
         ASSERT_FALSE(PostBatch(s(), t, 7, Date::FromYmd(2026, 1, 15)).refusal);
       }},
      {"line 1 of batch 2 fixed from 100.00 to 99.99",
       [&] { Run(DOCTRNFX, "2{Enter}1{Enter}99.99{Enter}{Esc}{Esc}"); }},
      {"balances rebuilt: 3 changed; 4 lines counted; period balances unchanged",
       [&] { Run(DOCACC); }},
      {"all databases reindexed", [&] { Run(DOCIDX); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const size_t before = Rows().size();
    c.change();
    const std::vector<AuditRow> rows = Rows();
    // Exactly one more: a change that wrote none, or one for each of its steps, would fail here.
    ASSERT_EQ(rows.size(), before + 1);
    EXPECT_EQ(rows.back().what, c.what);
    // Sequence numbers start at 1 and have no gaps, so the last one equals the number of records.
    EXPECT_EQ(rows.back().seq, static_cast<int64_t>(rows.size()));
  }
}

TEST_F(AuditTrailTest, ACleanLedgerIsWhole) {
  EXPECT_EQ(Verdict(), std::vector<std::string>{"Audit trail whole: 2 records, 2 batches sealed"});
}

TEST_F(AuditTrailTest, VerifyGivesTheChainValueOfTheLastRecordToNoteElsewhere) {
  FlushAllTables();
  const std::vector<std::string> lines = VerdictLines(VerifyTrail(s()));
  ASSERT_EQ(lines.size(), 2u);
  Table t = Open(Trail());
  t.GoBottom();
  EXPECT_EQ(lines[0], "Chain value of record 2: " + t.Str("AUDCHAIN"));
}

TEST_F(AuditTrailTest, ALineChangedByHandIsNamedWithItsBatchAndLine) {
  // The bytes go into the file without passing through the ledger, so no trail record is written.
  // The new text keeps the field's width of 11. In the verdict, "record 2" is the trail record
  // that seals the batch, not the line's record in TRNFILE.
  SetFieldBytes(dir(), s().files.TRNFILE, LineRecord(2, 2), "TRNAMT", "     -99.98");
  EXPECT_EQ(Verdict(), (std::vector<std::string>{
                           "Batch 2: line 2 not as sealed (record 2): changed outside the program",
                           "Audit trail not whole: 2 records, 1 batches sealed"}));
}

TEST_F(AuditTrailTest, ALineRemovedByHandIsNamedMissing) {
  RemoveRecord(s().files.TRNFILE, LineRecord(1, 2));
  EXPECT_EQ(Verdict()[0],
            "Batch 1: line 2 missing not as sealed (record 1): changed outside the program");
}

TEST_F(AuditTrailTest, TheRepairsFixIsALoggedChangeAndAHandEditIsNot) {
  // The fix writes trail record 3, so batch 2 still counts as sealed while batch 1, edited
  // directly, does not. That is why the total says 1.
  Run(DOCTRNFX, "2{Enter}2{Enter}-100.00{Enter}{Esc}{Esc}");
  SetFieldBytes(dir(), s().files.TRNFILE, LineRecord(1, 1), "TRNAMT", "     100.01");
  EXPECT_EQ(Verdict(),
            (std::vector<std::string>{
                "Batch 2: line 2 of batch 2 fixed from -99.99 to -100.00 (record 3, ), a "
                "logged change",
                "Batch 1: line 1 not as sealed (record 1): changed outside the program",
                "Audit trail not whole: 3 records, 1 batches sealed"}));
}

TEST_F(AuditTrailTest, AFixOfALineChangedByHandSaysTheBatchWasNotAsSealedBefore) {
  // The edit puts batch 1 out by 0.50. Without it the fix screen would refuse the batch, since its
  // total would be zero.
  SetFieldBytes(dir(), s().files.TRNFILE, LineRecord(1, 1), "TRNAMT", "     100.50");
  Run(DOCTRNFX, "1{Enter}1{Enter}100.00{Enter}{Esc}{Esc}");
  EXPECT_EQ(Rows().back().what,
            "line 1 of batch 1 fixed from 100.50 to 100.00; not as sealed before: line 1");
  // The fix puts back the amount first sealed and is itself logged, so both batches count as
  // sealed again.
  EXPECT_EQ(Verdict().back(), "Audit trail whole: 3 records, 2 batches sealed");
}

TEST_F(AuditTrailTest, TheCheckReportNamesTheBatchesWhoseSealBroke) {
  // Changing a narration breaks the seal too, not just an amount. Batch 1 still adds up to zero,
  // so the count in the message is for batch 2 alone.
  SetFieldBytes(dir(), s().files.TRNFILE, LineRecord(1, 1), "TRNNARR1", "Stocks");
  Run(DOCTRNCK, "Y{Enter}");
  EXPECT_EQ(Message(), "1 batch(es) do not add up to zero; audit trail not whole: printed");
  const std::vector<std::string> printed = Printed();
  EXPECT_NE(std::find(printed.begin(), printed.end(),
                      "Batch 1: line 1 not as sealed (record 1): changed outside the program"),
            printed.end());
}

TEST_F(AuditTrailTest, ARecordRemovedOrChangedBreaksTheChainThere) {
  Table batches = Open(s().files.BATFILE, true);
  // A third record is needed so that record 2 can be taken from the middle, leaving 1 and 3 with a
  // gap between them.
  ASSERT_FALSE(CreateBatch(s(), batches, 8, "J", Date::FromYmd(2026, 1, 10), "Check"));
  ASSERT_EQ(Rows().size(), 3u);
  const auto bytes = FileBytes(Trail() + ".DBF");
  struct Case {
    const char* said;
    std::function<void()> damage;
  } cases[] = {
      {"Audit record 2 is missing: the chain breaks there", [&] { RemoveRecord(Trail(), 2); }},
      {"Audit record 3 was changed: the chain breaks there",
       [&] { SetFieldBytes(dir(), Trail(), 3, "AUDWHAT", "batch 9 created, type J"); }},
      {"Audit record 1 was changed: the chain breaks there",
       [&] { SetFieldBytes(dir(), Trail(), 1, "AUDCHAIN", std::string(64, '0')); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.said);
    // The undamaged file is put back before each case, header count included, so one case's damage
    // does not carry into the next.
    PutFileBytes(Trail() + ".DBF", bytes);
    c.damage();
    const std::vector<std::string> lines = Verdict();
    EXPECT_EQ(lines.front(), c.said);
    EXPECT_EQ(lines.back().rfind("Audit trail not whole", 0), 0u) << lines.back();
  }
}

TEST_F(AuditTrailTest, ATrailCutShortRefusesChangesAndAfterReindexTheLostSealsAreNamed) {
  FlushAllTables();
  SetHeaderCount(dir(), Trail(), 3);  // counts a record the file lacks
  Table batches = Open(s().files.BATFILE, true);
  // Taken after the trail is damaged, so the comparison below shows only what the refused change
  // itself wrote, which must be nothing.
  const auto before = Snapshot();
  const Refusal refused = CreateBatch(s(), batches, 9, "J", Date::FromYmd(2026, 1, 10), "Check");
  EXPECT_EQ(refused.message, "AUD001.DBF is damaged: 1 counted records missing - use Repair");
  EXPECT_EQ(ChangedSince(before), std::vector<std::string>{});
  // The file cut short: record 2, the seal of batch 2, is gone.
  RemoveRecord(Trail(), 2);
  // Taking out the record lowers the count from 3 to 2, but only record 1 is left in the file. The
  // reindex mends that and then logs itself, which gives the 2 records of the verdict. Batch 2 has
  // lost its seal for good and is named.
  Run(DOCIDX, "{Enter}");
  EXPECT_EQ(Verdict(),
            (std::vector<std::string>{"Batch 2: posted, but no record of the trail seals it",
                                      "Audit trail not whole: 2 records, 1 batches sealed"}));
}

TEST_F(AuditTrailTest, ATrailThatIsNoTableRefusesChangesAndTheCheckStillPrints) {
  FlushAllTables();
  PutFileBytes(Trail() + ".DBF", "not a table at all");
  Table batches = Open(s().files.BATFILE, true);
  const auto before = Snapshot();
  // The batch table itself is sound; the change is refused because its record could not be
  // written.
  EXPECT_EQ(CreateBatch(s(), batches, 9, "J", Date::FromYmd(2026, 1, 10), "Check").message,
            "AUD001.DBF cannot be read as a table - use Repair");
  EXPECT_EQ(ChangedSince(before), std::vector<std::string>{});
  Run(DOCTRNCK, "Y{Enter}");
  EXPECT_EQ(Message(), "1 batch(es) do not add up to zero; audit trail not whole: printed");
}

TEST_F(AuditTrailTest, PostingAndItsRecordAreAllOrNothing) {
  Batch(5, "J", true);
  Line(Trn(5, "J", "J5", "50001001", M("10.00")));
  Line(Trn(5, "J", "J5", "10001001", M("-10.00")));
  // The batch and its lines must be on disk before the sweep, so that the state it starts from is
  // complete.
  FlushAllTables();
  testing::ExpectAllOrNothing(Sweep(), [&] {
    // The tables are opened inside the callback, so each run works from the files as they are
    // then, not from tables opened before the sweep.
    PostingTables t = PostingTables::Open(s());
    return !PostBatch(s(), t, 5, Date::FromYmd(2026, 1, 15)).refusal;
  });
  EXPECT_EQ(Rows().back().what, "posted batch 5");
  // Three records and no more: the two from the start and one for batch 5, so no attempt left an
  // extra record behind.
  EXPECT_EQ(Verdict().back(), "Audit trail whole: 3 records, 3 batches sealed");
}

TEST_F(AuditTrailTest, ALedgerThatHadNoTrailHasItsPostedBatchesSealedFirst) {
  FlushAllTables();
  // Both tables go, the trail and the lines its seals are made of, as in a ledger that never had
  // either.
  s().dir.Erase(Trail(), ".DBF");
  s().dir.Erase(SealLinesTableName(s().PROJID), ".DBF");
  EXPECT_EQ(Verdict(), (std::vector<std::string>{
                           "No audit trail yet: 2 posted batches are sealed by the ledger's next "
                           "change",
                           "Audit trail not whole: 0 records, 0 batches sealed"}));
  Table batches = Open(s().files.BATFILE, true);
  // Sealing is done by the next change, whatever it is. The posted batches get their records
  // first, and the change's own record follows.
  ASSERT_FALSE(CreateBatch(s(), batches, 9, "J", Date::FromYmd(2026, 1, 10), "Check"));
  std::vector<std::string> what;
  for (const AuditRow& r : Rows()) what.push_back(r.what);
  EXPECT_EQ(what, (std::vector<std::string>{"batch 1 sealed as found when the trail began",
                                            "batch 2 sealed as found when the trail began",
                                            "batch 9 created, type J"}));
  // Batch 9 has a record but is not posted, so it adds to the records and not to the sealed
  // batches.
  EXPECT_EQ(Verdict().back(), "Audit trail whole: 3 records, 2 batches sealed");
}

}  // namespace
}  // namespace kav
