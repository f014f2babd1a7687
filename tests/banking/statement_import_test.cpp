// Importing a statement into a ledger: the statement held against the bank's
// account, its lines matched with the bank's unpresented items, the sure
// matches applied through MarkPresented in one change, all or nothing, and
// the same file read again marking nothing twice.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <set>

#include "banking/statement_account.h"
#include "banking/statement_import.h"
#include "banking/statement_journal.h"
#include "banking/statement_memory.h"
#include "banking_fixture.h"
#include "ledger/reconciliation.h"
#include "ledger/transaction_line.h"
#include "platform/storage/disk_ops.h"
#include "platform/storage/power_cut.h"
#include "platform/storage/transaction.h"
#include "support/write_sweep.h"

namespace kav {
namespace {

namespace fs = std::filesystem;

// Appends one row to an item table and leaves the bank's totals alone, so whoever seeds an item
// must also count it in the totals given to PutBank, or the two disagree from the start.
void PutItem(Session& s, const std::string& file, int bank, std::string_view ref,
             std::string_view narr, Date date, int64_t cents, bool presented = false) {
  Table t = Table::Open(s.dir, file, {file});
  // The blank record just appended is the one the setters below fill in.
  t.AppendBlank();
  t.SetInt("BRFBANK", bank);
  t.SetStr("BRFREF", ref);
  t.SetStr("BRFNARR", narr);
  t.SetDate("BRFDATE", date);
  t.SetMoney("BRFAMT", Money::FromCents(cents));
  t.SetBool("BRFPRESENT", presented);
}

// Collects the flag of each record in table order, so a test can compare the whole table with one
// list: for the cheques the first entry is 1043 and the second 1044.
std::vector<bool> Presented(Session& s, const std::string& file) {
  std::vector<bool> flags;
  Table t = Table::Open(s.dir, file);
  for (t.GoTop(); !t.Eof(); t.Skip()) flags.push_back(t.Bool("BRFPRESENT"));
  return flags;
}

// Two cheques, a deposit and a direct debit of bank 1; posted, so the bank's
// totals hold them.
class StatementImportTest : public BankingTest {
 protected:
  // Seeds the ledger and writes the statement before each test. Rows go in one after the other, so
  // later tests can address cheque 1043 as record 1 and 1044 as record 2.
  StatementImportTest() {
    // The unpresented cheque total also carries the direct debit: -15000 - 9900 - 8999 = -33899
    // cents. The deposit total is the single deposit of 250050.
    PutBank(s(),
            {1, "Main account", "10001001", "1234567", "200415", -15000 - 9900 - 8999, 250050});
    PutBank(s(), {2, "Savings", "10001002", "7777777", "", 0, 0});
    PutItem(s(), s().files.BRCFILE, 1, "  1043", "Lens hire", Date::FromYmd(2024, 2, 26), -15000);
    PutItem(s(), s().files.BRCFILE, 1, "  1044", "Film stock", Date::FromYmd(2024, 2, 27), -9900);
    PutItem(s(), s().files.BRDFILE, 1, "DEP17", "Takings", Date::FromYmd(2024, 3, 3), 250050);
    // With no reference on the direct debit, its amount and the words of its narrative are all a
    // statement line can be matched on.
    PutItem(s(), s().files.BRBFILE, 1, "", "CITY POWER", Date::FromYmd(2024, 3, 1), -8999);
    file_ = fx_.dir() / "march.sta";
    // Binary mode keeps the CRLF line ends exactly as written, on platforms that would otherwise
    // translate them.
    std::ofstream out(file_, std::ios::binary);
    // The tests name these entries by position from 0: 0 is cheque 1043, 1 is cheque 1044, 2 is
    // deposit DEP17, 3 is the direct debit and 4 is the fee of 4.25, which has no item in the
    // ledger. Reordering them changes the meaning of the index pairs used below.
    out << ":20:STMT\r\n:25:200415/1234567\r\n:28C:1/1\r\n:60F:C240229GBP10000,00\r\n"
           ":61:2403010301D150,00NCHK001043//B1\r\n:86:CHEQUE\r\n"
           ":61:2403010301D99,00NCHK1044//B2\r\n:86:CHEQUE\r\n"
           ":61:2403040304C2500,50NTRFDEP17//B3\r\n:86:CASH\r\n"
           ":61:2403050305D89,99NDDTNONREF//B4\r\n:86:City Power monthly\r\n"
           ":61:2403050305D4,25NCHGNONREF\r\n:86:FEE\r\n"
           ":62F:C240305GBP12256,26\r\n-\r\n";
  }

  // Reads the file and the ledger afresh on each call, so a review taken after a change shows what
  // was applied, while one taken earlier stays stale. A failed read is recorded with EXPECT and
  // gives an empty review, because ASSERT cannot be used in a function that returns a value.
  StatementReview Review(int bank = 1) {
    ReviewRead read = ReviewStatementFile(s(), bank, file_);
    EXPECT_TRUE(read.ok()) << read.error;
    return read.ok() ? std::move(*read.review) : StatementReview{};
  }

  fs::path file_;
};

// Covers the three ways a line finds its item, by cheque number, by deposit reference and by
// amount with shared words, and then the fee, which finds none.
TEST_F(StatementImportTest, MatchesEveryLineWithItsReason) {
  const StatementReview r = Review();
  EXPECT_EQ(r.account_warning, "");
  ASSERT_EQ(r.lines.size(), 5u);
  ASSERT_TRUE(r.closing.has_value());
  EXPECT_EQ(r.closing->cents(), 1225626);
  EXPECT_TRUE(r.lines[0].match.HasSure());
  // The statement writes 001043 and the ledger holds the number padded with blanks; both come down
  // to 1043, which is how the reason shows it.
  EXPECT_EQ(r.lines[0].match.proposals[0].reason, "cheque 1043, amount exact");
  EXPECT_TRUE(r.lines[1].match.HasSure());
  EXPECT_EQ(r.lines[2].match.proposals[0].reason, "deposit DEP17, amount exact");
  // "City Power monthly" and "CITY POWER" share two words whatever their case, and the reason
  // lists those words.
  EXPECT_EQ(r.lines[3].match.proposals[0].reason, "direct debit: amount, CITY POWER");
  EXPECT_TRUE(r.lines[4].match.proposals.empty());
  // Only the two cheques are sure. The deposit and the direct debit are proposed too, but wait for
  // the user to confirm them.
  EXPECT_EQ(SureConfirmations(r).size(), 2u);
}

// Takes the path of an unattended import: review, keep the sure matches, apply them. Each
// presented item must leave its bank's unpresented total in the same change.
TEST_F(StatementImportTest, AppliesTheSureMatchesAndMovesTheBankTotals) {
  const StatementReview r = Review();
  const ApplyOutcome done = ApplyConfirmations(s(), r, SureConfirmations(r));
  ASSERT_TRUE(done.ok()) << done.error;
  EXPECT_EQ(done.items, 2);
  EXPECT_EQ(Presented(s(), s().files.BRCFILE), (std::vector<bool>{true, true}));
  EXPECT_EQ(Presented(s(), s().files.BRDFILE), (std::vector<bool>{false}));
  // -33899 + 15000 + 9900 = -8999 cents, which is the direct debit alone.
  EXPECT_EQ(Banks(s())[0].unpresented_cheques, -8999);
  // The deposit was not among the sure matches, so its total has not moved.
  EXPECT_EQ(Banks(s())[0].unpresented_deposits, 250050);
}

TEST_F(StatementImportTest, TheSameFileTwiceMarksNothingTwice) {
  const StatementReview first = Review();
  // Each pair is a line index and the index of a proposal of that line, both from 0. This confirms
  // cheque 1043 and the deposit and leaves cheque 1044 for later.
  ASSERT_TRUE(ApplyConfirmations(s(), first, {{0, 0}, {2, 0}}).ok());
  // The cheque is marked back unpresented by hand: the line stays applied.
  {
    // The inner block closes both tables and ends the transaction before the next review opens the
    // ledger again.
    Table t = Table::Open(s().dir, s().files.BRCFILE, {s().files.BRCFILE});
    Table banks = Table::Open(s().dir, s().files.BNKFILE);
    Transaction change(s().dir);
    t.Goto(1);
    // MarkPresented takes the banks table as well, since turning an item's flag also has to move
    // that bank's total.
    ASSERT_TRUE(MarkPresented(t, ItemTable::kCheques, banks, false));
    change.Commit();
  }
  const StatementReview again = Review();
  // That a line was applied is remembered apart from the item's flag, so taking the flag back does
  // not bring the line back.
  EXPECT_TRUE(again.lines[0].applied);
  // Cheque 1043 is unpresented again and would fit by number and amount, yet an applied line gets
  // no proposals.
  EXPECT_TRUE(again.lines[0].match.proposals.empty());
  EXPECT_TRUE(again.lines[2].applied);
  EXPECT_FALSE(again.lines[1].applied);
  ASSERT_EQ(SureConfirmations(again).size(), 1u);
  EXPECT_EQ(SureConfirmations(again)[0].line, 1u);
  // A stale review cannot apply the first line a second time either.
  EXPECT_EQ(ApplyConfirmations(s(), again, {{0, 0}}).error, "No such proposal");
  EXPECT_EQ(ApplyConfirmations(s(), first, {{0, 0}}).error,
            "Line 1 applied already - nothing applied");
  EXPECT_EQ(Presented(s(), s().files.BRCFILE), (std::vector<bool>{false, false}));
}

// Cheque 1043 is untouched and could be applied alone, but the confirmations stand or fall
// together, so one changed item refuses both.
TEST_F(StatementImportTest, AnItemChangedSinceTheReviewRefusesTheWhole) {
  const StatementReview r = Review();
  {
    Table t = Table::Open(s().dir, s().files.BRCFILE, {s().files.BRCFILE});
    // Record 2 is cheque 1044; its amount goes from -9900 to -9999 behind the review's back.
    t.Goto(2);
    t.SetMoney("BRFAMT", Money::FromCents(-9999));
  }
  // Taken after the edit above, so the comparison shows only what the refused call did.
  const std::vector<BankRow> before = Banks(s());
  EXPECT_EQ(ApplyConfirmations(s(), r, SureConfirmations(r)).error,
            "An item has changed since the statement was read - nothing applied");
  EXPECT_EQ(Presented(s(), s().files.BRCFILE), (std::vector<bool>{false, false}));
  EXPECT_EQ(Banks(s()), before);
  // No line may be remembered as applied either: a key left here would hide its line from the next
  // review although its item was never presented.
  EXPECT_TRUE(AppliedLineKeys(s().dir, AppliedLinesTableName(s().PROJID), 1).empty());
}

// The file names account 1234567 while bank 2 has 7777777. The mismatch gives a warning, not an
// error, and all five lines are still there to look at.
TEST_F(StatementImportTest, AStatementOfAnotherAccountIsShownWithAWarning) {
  const StatementReview r = Review(2);
  EXPECT_EQ(r.account_warning, "Account 1234567 is not bank 2's");
  EXPECT_EQ(r.lines.size(), 5u);
}

TEST_F(StatementImportTest, ApplyingIsAllOrNothing) {
  const StatementReview r = Review();
  // The applied-lines table is made before the change, as the first import does.
  (void)OpenAppliedLines(s().dir, AppliedLinesTableName(s().PROJID));
  testing::WriteSweep sweep;
  sweep.root = fx_.dir();
  // The lambda's return value tells the sweep whether the call claimed success, to be held against
  // what the files then contain.
  testing::ExpectAllOrNothing(sweep, [&] {
    // Includes the two matches that are only likely, so that cheques, deposits, direct debits,
    // bank totals and applied lines are all part of the one change.
    const ApplyOutcome done = ApplyConfirmations(s(), r, {{0, 0}, {1, 0}, {2, 0}, {3, 0}});
    return done.ok();
  });
}

// Reads every line of the open transaction file, not those of one batch, so the callers' counts
// also catch lines written by a call that should have been refused.
std::vector<TransactionLine> OpenLines(Session& s) {
  std::vector<TransactionLine> lines;
  Table t = Table::Open(s.dir, s.files.ATNFILE);
  for (t.GoTop(); !t.Eof(); t.Skip()) lines.push_back(TransactionLine::Read(t));
  return lines;
}

// The fee has no item to present, so it is booked instead: one statement line becomes two
// transaction lines, one on the bank's account and one on the account given.
TEST_F(StatementImportTest, AnUnmatchedLineBecomesAReferenceOfANewOpenJournal) {
  const StatementReview r = Review();
  ASSERT_TRUE(r.lines[4].match.proposals.empty());  // the fee
  const int batch = NextBatchNumber(s());
  // The pair is a line index and the account for the other side of the entry.
  const JournalOutcome done = JournalFromLines(s(), r, batch, {{4, "50001001"}});
  ASSERT_TRUE(done.ok()) << done.error;
  EXPECT_EQ(done.references, 1);
  const std::vector<TransactionLine> lines = OpenLines(s());
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].TRNBATCHID, batch);
  EXPECT_EQ(lines[0].TRNREF, "BS0001");
  EXPECT_EQ(lines[0].TRNACC, "10001001");
  // The bank's side keeps the sign of the statement, -4.25, and the other side takes +4.25, so the
  // reference sums to zero.
  EXPECT_EQ(lines[0].TRNAMT.cents(), -425);
  EXPECT_EQ(lines[1].TRNACC, "50001001");
  EXPECT_EQ(lines[1].TRNAMT.cents(), 425);
  EXPECT_EQ(lines[0].TRNNARR1.substr(0, 3), "FEE");
  {
    Table batches = Table::Open(s().dir, s().files.BATFILE, {s().files.BATFILE});
    // Batches are sought by number, and the key is passed as a double.
    ASSERT_TRUE(batches.Seek(static_cast<double>(batch)));
    EXPECT_EQ(batches.Str("BATTYPE"), "J");
    EXPECT_FALSE(batches.Bool("BATCLOSED"));
    EXPECT_FALSE(batches.Bool("BATPOST"));
  }
  // Nothing is presented, and the line is not offered to a second batch.
  EXPECT_EQ(Banks(s())[0].unpresented_cheques, -15000 - 9900 - 8999);
  const StatementReview again = Review();
  EXPECT_TRUE(again.lines[4].applied);
  // A new batch number does not help: the older review shows the line as free, but the applied
  // lines are looked up again when the journal is made.
  EXPECT_EQ(JournalFromLines(s(), r, batch + 1, {{4, "50001001"}}).error, "Line 5 applied already");
}

// Tries the refusals first and then the same batch number with a good account; that success shows
// the refusals used up neither the number nor the line.
TEST_F(StatementImportTest, AJournalIsRefusedWholeForABadAccountOrABatchInUse) {
  const StatementReview r = Review();
  const int batch = NextBatchNumber(s());
  // A well-formed number that the ledger does not have gets a different message from the badly
  // formed one below.
  EXPECT_EQ(JournalFromLines(s(), r, batch, {{4, "99999999"}}).error, "Line 5: Missing account");
  EXPECT_EQ(JournalFromLines(s(), r, batch, {{4, "1000    "}}).error,
            "Line 5: Invalid account number");
  EXPECT_EQ(JournalFromLines(s(), r, batch, {}).error, "No line given an account");
  ASSERT_TRUE(JournalFromLines(s(), r, batch, {{4, "50001001"}}).ok());
  const StatementReview again = Review();
  EXPECT_EQ(JournalFromLines(s(), again, batch, {{1, "50001001"}}).error, "Batch number in use");
  // Two lines come from the one journal that succeeded; the four refused calls added none.
  EXPECT_EQ(OpenLines(s()).size(), 2u);
}

TEST_F(StatementImportTest, AJournalOfSeveralLinesIsAllOrNothing) {
  const StatementReview r = Review();
  (void)OpenAppliedLines(s().dir, AppliedLinesTableName(s().PROJID));
  // Taken once, outside the lambda, so that a repeated run asks for the same batch number.
  const int batch = NextBatchNumber(s());
  testing::WriteSweep sweep;
  sweep.root = fx_.dir();
  testing::ExpectAllOrNothing(sweep, [&] {
    return JournalFromLines(s(), r, batch, {{3, "50001001"}, {4, "50001001"}}).ok();
  });
}

// Each bank's totals equal its items not presented, in `dir`.
void ExpectTotalsAgreeWithItems(Session& s, const DataDir& dir) {
  // Sums by bank number. A bank without items gets a zero entry when it is looked up below, which
  // is what its stored total must then be.
  std::map<int64_t, Money> cheques, deposits;
  // Direct debits go into the same sum as cheques, because BNKUNPCHK covers both.
  for (const std::string* name : {&s.files.BRCFILE, &s.files.BRBFILE}) {
    Table t = Table::Open(dir, *name);
    AddUnpresented(t, cheques);
  }
  {
    Table t = Table::Open(dir, s.files.BRDFILE);
    AddUnpresented(t, deposits);
  }
  Table banks = Table::Open(dir, s.files.BNKFILE);
  // Walks the banks rather than the sums, so a bank whose last item was presented is checked
  // against zero and not passed over.
  for (banks.GoTop(); !banks.Eof(); banks.Skip()) {
    EXPECT_EQ(banks.Cents("BNKUNPCHK"), cheques[banks.Int("BNKID")]);
    EXPECT_EQ(banks.Cents("BNKUNPDEP"), deposits[banks.Int("BNKID")]);
  }
}

// Records the disk writes of one import, builds the states a power cut could leave behind,
// recovers each sampled one and requires the ledger of before or of after, with totals that agree
// with the items.
TEST_F(StatementImportTest, APowerCutWhileApplyingLeavesTheLedgerBeforeOrAfter) {
  const StatementReview r = Review();
  (void)OpenAppliedLines(s().dir, AppliedLinesTableName(s().PROJID));
  // Puts the seeding on disk first; otherwise its late writes would turn up in the log as part of
  // the import.
  FlushAllTables();
  const fs::path root = s().dir.root();
  const FileImages before = ReadFileImages(root);
  DiskOpLog::Start(root);
  ASSERT_TRUE(ApplyConfirmations(s(), r, {{0, 0}, {1, 0}, {2, 0}, {3, 0}}).ok());
  // Has to come before the log stops, or writes still held in memory would be missing from it and
  // from the image taken as after.
  FlushAllTables();
  std::vector<DiskOp> ops = DiskOpLog::Stop();
  const FileImages after = ReadFileImages(root);
  // If both images were equal, a recovered state could not be told to be one or the other, and the
  // counts below would mean nothing.
  ASSERT_TRUE(before != after);
  const PowerCutStates states(before, std::move(ops));
  const PowerCutTally tally =
      RecoverSampledStates(states, before, after, [&](size_t i, const DataDir& recovered) {
        SCOPED_TRACE(states.Describe(i));
        ExpectTotalsAgreeWithItems(s(), recovered);
        // HasFailure looks at the whole test so far, so after one disagreement each later call
        // returns false as well.
        return !HasFailure();
      });
  // Comparing with an empty list, rather than checking a count, prints the states concerned when
  // it fails.
  EXPECT_EQ(tally.neither, std::vector<std::string>{});
  // Both outcomes must occur among the samples, or the test would pass without having tried a cut
  // on one side of the commit.
  EXPECT_GT(tally.as_before, 0u);
  EXPECT_GT(tally.as_after, 0u);
}

// The keys are how a line is recognised when its file is read again, so they must differ within a
// statement and come out the same each time.
TEST(StatementLineKeysTest, TellLinesApartAndAreTheSameOnEveryRead) {
  auto line = [](int day, int64_t cents, std::string ref, std::string id) {
    StatementLine l;
    l.date = Date::FromYmd(2024, 3, day);
    l.amount = Money::FromCents(cents);
    l.reference = std::move(ref);
    l.bank_id = std::move(id);
    return l;
  };
  const std::vector<StatementLine> lines = {
      line(1, -2000, "", ""),      line(1, -2000, "", ""),  // two alike, no id
      line(1, -2000, "", "F1"),    line(2, -500, "", "NONREF"),
      line(3, -700, "", "NONREF"), line(3, -700, "X", "")};
  const std::vector<std::string> keys = StatementLineKeys(lines);
  ASSERT_EQ(keys.size(), lines.size());
  // A set drops duplicates, so equal sizes mean that all six keys differ, even those of the first
  // two lines, which are alike in every field.
  EXPECT_EQ(std::set<std::string>(keys.begin(), keys.end()).size(), lines.size());
  // An id that occurs once is the key by itself, behind the letter I.
  EXPECT_EQ(keys[2], "IF1");
  EXPECT_EQ(keys[3].front(), 'D');  // an id on two lines is no id
  EXPECT_EQ(StatementLineKeys(lines), keys);
}

// The first two members are what the statement says, the next two what the bank's record holds.
struct AccountCase {
  const char* account;
  const char* bank_code;
  const char* ext;
  const char* sort;
  bool same;
};

TEST(StatementAccountTest, ComparesTheBanksAccountAndSortingCode) {
  // Leading zeros do not count, and an IBAN fits when it ends in the sorting code and account. A
  // longer number may end in the bank's: 91234567 fits 1234567, but 561234 does not fit 1234, as
  // four digits prove too little. A sorting code decides only when the statement gives one, as
  // 999999 against 200415 does.
  const AccountCase cases[] = {
      {"1234567", "", "1234567", "", true},
      {"001234567", "", "1234567", "200415", true},
      {"GB29NWBK20041501234567", "", "1234567", "200415", true},  // an IBAN
      {"1234567", "200415", "1234567", "200415", true},
      {"1234567", "999999", "1234567", "200415", false},
      {"7654321", "", "1234567", "", false},
      {"91234567", "", "1234567", "", true},  // ends in it
      {"1234", "", "       ", "", false},     // the bank has no number
      {"", "", "1234567", "", true},          // names none: nothing contradicts
      {"561234", "", "1234", "", false},      // too short to end another
  };
  for (const AccountCase& c : cases) {
    Statement st;
    st.account = c.account;
    st.bank_code = c.bank_code;
    const AccountCheck check = CheckStatementAccount(st, 1, c.ext, c.sort);
    EXPECT_EQ(check.same, c.same) << c.account << " " << c.bank_code;
    // A warning is given exactly when the accounts differ, and it has to fit on one terminal line.
    EXPECT_EQ(check.warning.empty(), c.same) << c.account;
    EXPECT_LE(check.warning.size(), 79u);
  }
}

// Saves two layouts for one bank, differing only in the lines to skip; the second must replace the
// first, and bank 2 must still have none.
TEST_F(StatementImportTest, ACsvLayoutIsKeptPerBank) {
  EXPECT_FALSE(LoadCsvLayout(s().dir, CsvLayoutTableName(s().PROJID), 1).has_value());
  CsvMapping m;
  m.delimiter = ',';
  m.decimal = '.';
  m.skip = 3;
  m.date_format = "MM/DD/YYYY";
  m.amount_column = 4;
  m.text_column = 3;
  SaveCsvLayout(s().dir, CsvLayoutTableName(s().PROJID), 1, m);
  m.skip = 4;
  SaveCsvLayout(s().dir, CsvLayoutTableName(s().PROJID), 1, m);
  const std::optional<CsvMapping> back = LoadCsvLayout(s().dir, CsvLayoutTableName(s().PROJID), 1);
  ASSERT_TRUE(back.has_value());
  EXPECT_EQ(back->delimiter, ',');
  EXPECT_EQ(back->decimal, '.');
  // The value of the second save; a 3 here would mean that the older layout was the one found.
  EXPECT_EQ(back->skip, 4);
  EXPECT_EQ(back->date_format, "MM/DD/YYYY");
  EXPECT_EQ(back->amount_column, 4);
  EXPECT_EQ(back->text_column, 3);
  EXPECT_FALSE(LoadCsvLayout(s().dir, CsvLayoutTableName(s().PROJID), 2).has_value());
}

}  // namespace
}  // namespace kav
