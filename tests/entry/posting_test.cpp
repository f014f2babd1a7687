// Posting from its screen: the balances, bank totals and items a batch
// moves, the batch list and prompt, the posting report, and that a posting
// stopped by its printer or an overflow changes nothing (PostBatch itself,
// under a failing write and on what it refuses, is among the ledger's tests).
#include "entry/posting.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/storage/file_store.h"
#include "platform/terminal/colour.h"
#include "platform/values/error.h"
#include "support/posting_fixture.h"

namespace kav {
namespace {

// Splits at each CR LF and keeps what follows the last one, so "a\r\nb" gives two entries and a
// text ending in CR LF gives an empty last entry. Row numbers of a report can therefore be used as
// indexes.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  for (;;) {
    const size_t end = text.find("\r\n", start);
    // On the last pass end is npos, and substr cuts the oversized length to the rest of the text.
    lines.push_back(text.substr(start, end - start));
    if (end == std::string::npos) return lines;
    start = end + 2;
  }
}

// Moves on by one character after each match, so overlapping matches would count as well.
size_t CountOf(const std::string& text, std::string_view what) {
  size_t n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

class PostingTest : public ::testing::Test {
 protected:
  // Codes are eight characters wide and the trailing spaces belong to them: "ABCD00  " is the
  // heading, "ABCD01  " the sub-heading and "ABCD0101" the account.
  PostingTest() {
    // Two headings, each with a sub-heading and an account beneath it.
    fx_.Account("ABCD00  ", "E");
    fx_.Account("ABCD01  ", "E");
    fx_.Account("ABCD0101", "A");
    fx_.Account("WXYZ00  ", "E");
    fx_.Account("WXYZ02  ", "E");
    fx_.Account("WXYZ0201", "R");
  }
  Session& s() { return fx_.s(); }

  // A closed journal: +100.00 on ABCD0101, -100.00 on WXYZ0201.
  void Journal(int id) {
    fx_.Batch(id, "J", true);
    fx_.Line(Trn(id, "J", "JNL1", "ABCD0101", M("100.00")));
    fx_.Line(Trn(id, "J", "JNL1", "WXYZ0201", M("-100.00")));
  }

  // Runs POSTTRN on `keys`; the script must end with the Esc that leaves it.
  void Post(std::string_view keys) {
    fx_.Keys(keys);
    POSTTRN(s());
    // Keys left over would mean that the screen ended sooner than the script expected.
    EXPECT_EQ(fx_.console().pending(), 0u);
  }

  // Runs POSTTRN until the keys run out at the batch prompt, so the screen
  // can be read as the user sees it there.
  void PostAndStop(std::string_view keys) {
    fx_.Keys(keys);
    // False means that POSTTRN was still waiting for a key when the script ended.
    EXPECT_FALSE(fx_.RunScreen([this] { POSTTRN(s()); }));
  }

  PostingFixture fx_;
};

// Each line moves three balances, the account and the two levels above it, so 100.00 on ABCD0101
// must also appear on ABCD01 and ABCD00.
TEST_F(PostingTest, AJournalMovesItsAccountsSubHeadingsAndHeadings) {
  Journal(1);
  ASSERT_EQ(fx_.System().SYSUNPOST, 1);
  Post("1{Enter}{Esc}");
  EXPECT_EQ(fx_.Balance("ABCD0101"), M("100.00"));
  EXPECT_EQ(fx_.Balance("ABCD01  "), M("100.00"));
  EXPECT_EQ(fx_.Balance("ABCD00  "), M("100.00"));
  EXPECT_EQ(fx_.Balance("WXYZ0201"), M("-100.00"));
  EXPECT_EQ(fx_.Balance("WXYZ02  "), M("-100.00"));
  EXPECT_EQ(fx_.Balance("WXYZ00  "), M("-100.00"));
  EXPECT_EQ(fx_.System().SYSUNPOST, 0);

  Table batches = fx_.Open(s().files.BATFILE, true);
  ASSERT_TRUE(batches.Seek(1.0));
  EXPECT_TRUE(batches.Bool("BATPOST"));
  // The day of posting, which differs from the batch's own date of 10 January.
  EXPECT_EQ(batches.DateOf("BATDATEPST"), Date::FromYmd(2026, 1, 15));
  // Posting touches neither the period balances nor the banks.
  EXPECT_EQ(fx_.Count(s().files.ABLFILE), 0);
  EXPECT_EQ(fx_.Count(s().files.BRDFILE), 0);
}

TEST_F(PostingTest, AnAccountUnderSubHeadingZeroZeroMovesItsHeadingOnce) {
  // The first six characters of this code are already those of its heading, so sub-heading and
  // heading are one record and must move a single time.
  fx_.Account("ABCD0001", "A");
  fx_.Batch(1, "J", true);
  fx_.Line(Trn(1, "J", "J1", "ABCD0001", M("100.00")));
  fx_.Line(Trn(1, "J", "J1", "WXYZ0201", M("-100.00")));
  Post("1{Enter}{Esc}");
  EXPECT_EQ(fx_.Balance("ABCD0001"), M("100.00"));
  EXPECT_EQ(fx_.Balance("ABCD00  "), M("100.00"));  // once, not twice
  EXPECT_EQ(fx_.Balance("ABCD01  "), Money());
  // Every heading still holds the sum of the accounts beneath it.
  EXPECT_EQ(fx_.Balance("ABCD00  ") + fx_.Balance("WXYZ00  "), Money());
}

TEST_F(PostingTest, EveryHeadingHoldsTheSumOfTheAccountsBeneathIt) {
  fx_.Account("ABCD0001", "A");
  fx_.Account("ABCD0102", "E");
  fx_.Account("WXYZ0001", "L");
  const char* accounts[] = {"ABCD0001", "ABCD0101", "ABCD0102", "WXYZ0001", "WXYZ0201"};
  fx_.Batch(1, "J", true);
  fx_.Batch(2, "J", true);
  // Each pass adds a balanced pair and the passes alternate between the two batches. Pass 0 puts
  // 1.37 on ABCD0001 and -1.37 on ABCD0101 in batch 1; pass 1 puts 2.74 on ABCD0101 and -2.74 on
  // WXYZ0201 in batch 2. On pass 2 both halves fall on ABCD0102 and cancel out.
  for (int i = 0; i < 40; ++i) {
    const std::string ref = "R" + std::to_string(i);
    const Money amount = Money::FromCents(137 * (i + 1));
    fx_.Line(Trn(1 + i % 2, "J", ref, accounts[i % 5], amount));
    fx_.Line(Trn(1 + i % 2, "J", ref, accounts[(i * 3 + 1) % 5], -amount));
  }
  Post("1{Enter}2{Enter}{Esc}");
  Money details;
  for (const char* code : accounts) details += fx_.Balance(code);
  EXPECT_EQ(details, Money());  // the trial balance balances
  EXPECT_EQ(fx_.Balance("ABCD01  "), fx_.Balance("ABCD0101") + fx_.Balance("ABCD0102"));
  // ABCD0001 counts towards the heading directly, without passing through sub-heading 01.
  EXPECT_EQ(fx_.Balance("ABCD00  "),
            fx_.Balance("ABCD0001") + fx_.Balance("ABCD0101") + fx_.Balance("ABCD0102"));
  EXPECT_EQ(fx_.Balance("WXYZ02  "), fx_.Balance("WXYZ0201"));
  EXPECT_EQ(fx_.Balance("WXYZ00  "), fx_.Balance("WXYZ0001") + fx_.Balance("WXYZ0201"));
  // Guards against the sums above agreeing because nothing moved. The heading should end at
  // -21.92.
  EXPECT_NE(fx_.Balance("ABCD00  "), Money());
  EXPECT_EQ(fx_.System().SYSUNPOST, 0);
}

TEST_F(PostingTest, DepositAndChequeLinesFeedTheBankTotalsAndItems) {
  fx_.Account("BANK0101", "A");
  fx_.Account("BANK01  ", "E");
  fx_.Account("BANK00  ", "E");
  fx_.Bank(1, "Main account", "BANK0101");
  fx_.Batch(2, "D", true);
  // The bank number after the amount makes this line feed bank 1; the line below names no bank.
  fx_.Line(Trn(2, "D", "DEP1", "BANK0101", M("500.00"), 1, "Takings"));
  fx_.Line(Trn(2, "D", "DEP1", "WXYZ0201", M("-500.00")));
  fx_.Batch(3, "C", true);
  fx_.Line(Trn(3, "C", "  1001", "BANK0101", M("-250.00"), 1, "Rent"));
  fx_.Line(Trn(3, "C", "  1001", "ABCD0101", M("250.00")));
  Post("2{Enter}3{Enter}{Esc}");

  // The pair comes with cheques first, and cheques keep their negative sign.
  const auto [cheques, deposits] = fx_.BankTotals(1);
  EXPECT_EQ(deposits, M("500.00"));
  EXPECT_EQ(cheques, M("-250.00"));
  // 500.00 deposited less the cheque of 250.00.
  EXPECT_EQ(fx_.Balance("BANK0101"), M("250.00"));

  Table deposit_items = fx_.Open(s().files.BRDFILE, true);
  ASSERT_EQ(fx_.Count(s().files.BRDFILE), 1);  // the other line changes no bank
  EXPECT_EQ(deposit_items.Int("BRFBANK"), 1);
  EXPECT_EQ(deposit_items.Str("BRFREF"), "DEP1  ");
  EXPECT_EQ(deposit_items.Str("BRFNARR").substr(0, 7), "Takings");
  // The item does not take the posting day, 15 January.
  EXPECT_EQ(deposit_items.DateOf("BRFDATE"), Date::FromYmd(2026, 1, 10));
  EXPECT_EQ(deposit_items.Cents("BRFAMT"), M("500.00"));
  // A new item starts as not yet presented.
  EXPECT_FALSE(deposit_items.Bool("BRFPRESENT"));

  Table cheque_items = fx_.Open(s().files.BRCFILE, true);
  ASSERT_EQ(fx_.Count(s().files.BRCFILE), 1);
  // The cheque number keeps its leading spaces in the item.
  EXPECT_EQ(cheque_items.Str("BRFREF"), "  1001");
  EXPECT_EQ(cheque_items.Cents("BRFAMT"), M("-250.00"));
  EXPECT_FALSE(cheque_items.Bool("BRFPRESENT"));
  EXPECT_EQ(fx_.System().SYSUNPOST, 0);
}

TEST_F(PostingTest, ABankLineOfAnUnknownBankStillBecomesAnItem) {
  fx_.Bank(1, "Main account", "ABCD0101");
  fx_.Batch(2, "D", true);
  // No bank 7 exists, though the account is the one bank 1 uses.
  fx_.Line(Trn(2, "D", "DEP9", "ABCD0101", M("75.00"), 7));
  fx_.Line(Trn(2, "D", "DEP9", "WXYZ0201", M("-75.00")));
  Post("2{Enter}{Esc}");
  // Bank 1 stays at zero, so the number on the line decides which bank is fed, not the account.
  EXPECT_EQ(fx_.BankTotals(1), std::make_pair(Money(), Money()));
  Table items = fx_.Open(s().files.BRDFILE, true);
  ASSERT_EQ(fx_.Count(s().files.BRDFILE), 1);
  EXPECT_EQ(items.Int("BRFBANK"), 7);
  EXPECT_EQ(items.Cents("BRFAMT"), M("75.00"));
}

TEST_F(PostingTest, VbatnumRefusesWhatCannotBePosted) {
  fx_.Batch(4, "J", false);       // open
  fx_.Batch(5, "J", true, true);  // posted
  fx_.Batch(6, "C", true);        // closed: may be posted
  // Calls the check by itself, without the screen's prompt or any keys.
  PostingScreen screen(s());
  struct Case {
    int batch;
    const char* action;
    const char* message;
  };
  // Batch 6 could be posted, so its refusal in the last case comes from the read access alone.
  for (const Case& c :
       {Case{9, "W", "Invalid batch number"}, Case{0, "W", "Invalid batch number"},
        Case{5, "W", "Batch has already been posted"}, Case{4, "W", "Batch has not been closed"},
        Case{6, "R", "Action not allowed"}}) {
    s().ACTION = c.action;
    // Blanks the message row so that a message from the case before cannot satisfy this one.
    s().screen.Say(23, 0, std::string(79, ' '));
    EXPECT_FALSE(screen.VBATNUM(c.batch)) << c.batch;
    EXPECT_EQ(fx_.Row(23).substr(0, std::string(c.message).size()), c.message) << c.batch;
  }
  s().ACTION = "W";
  s().screen.Say(23, 0, std::string(79, ' '));
  EXPECT_TRUE(screen.VBATNUM(6));
  // A batch that passes the check leaves its date here, day first.
  EXPECT_EQ(screen.BATCHDATE, "10/01/26");
  EXPECT_EQ(fx_.Row(23), std::string(80, ' '));
}

TEST_F(PostingTest, TheListShowsUnpostedBatchesClosedOnesInInfo) {
  // The first pair gives the attribute looked for below: 7/0 is 0x07 and 11/0 is 0x0B, foreground
  // in the low half.
  s().NORMAL = "7/0,0/7,0";
  s().INFO = "11/0,0/7,0";
  fx_.Batch(3, "D", false);
  fx_.Batch(4, "J", true, true);
  fx_.Batch(7, "C", true);
  PostAndStop("");
  EXPECT_EQ(fx_.Text(7, 10, 52), "Batches yet to be posted (unclosed batches in Brown)");
  // Batch 4 is already posted and takes no place in the list.
  EXPECT_EQ(fx_.Text(8, 1, 14), "   3 D     7 C");
  // Columns 4 and 12 hold the digits 3 and 7 of the two batch numbers.
  EXPECT_EQ(s().screen.At(8, 4).attr, 0x07);   // open: normal
  EXPECT_EQ(s().screen.At(8, 12).attr, 0x0B);  // closed: info
  EXPECT_EQ(fx_.Text(20, 15, 44), "Enter batch number to post or Esc to Quit ? ");
  EXPECT_EQ(fx_.Text(20, 58, 4), "   0");
  // The row for the notice of further batches stays blank.
  EXPECT_EQ(fx_.Text(18, 25, 29), std::string(29, ' '));
}

TEST_F(PostingTest, AMonochromeDisplayNamesTheUnderline) {
  // Needs a ledger of its own, because the member fixture was not set up as monochrome.
  LedgerFixture mono(LedgerOptions{.colour = false});
  mono.Keys("{Esc}");
  POSTTRN(mono.s());
  EXPECT_EQ(mono.Text(7, 10, 52), "Batches yet to be posted (closed batches underlined)");
}

TEST_F(PostingTest, AHundredBatchesFillTheListAndMoreAreAnnounced) {
  // The list has ten columns of ten rows, filled downwards. Columns are eight characters apart, so
  // the tenth starts at 1 + 9 * 8 = 73. Batch 101 finds no place and brings up the notice.
  for (int id = 1; id <= 101; ++id) fx_.Batch(id, "J", true);
  PostAndStop("");
  EXPECT_EQ(fx_.Text(8, 1, 6), "   1 J");
  EXPECT_EQ(fx_.Text(8, 73, 6), "  10 J");
  EXPECT_EQ(fx_.Text(17, 73, 6), " 100 J");
  EXPECT_EQ(fx_.Text(18, 25, 29), "More Batches have been closed");
}

TEST_F(PostingTest, APostedBatchLeavesTheListAndItsPlaceIsCleared) {
  Journal(1);
  fx_.Batch(2, "J", true);
  PostAndStop("1{Enter}");
  // Batch 2 moves up to the first place, and the spaces after it show that its old place was
  // wiped.
  EXPECT_EQ(fx_.Text(8, 1, 14), "   2 J        ");
  EXPECT_TRUE(fx_.Posted(1));
}

TEST_F(PostingTest, AnOpenBatchIsRefusedAndEscChangesNothing) {
  fx_.Batch(4, "J", false);
  fx_.Line(Trn(4, "J", "X", "ABCD0101", M("5.00")));
  const auto before = fx_.Snapshot();
  PostAndStop("4{Enter}");
  EXPECT_EQ(fx_.Text(23, 0, 25), "Batch has not been closed");
  // A second run, left at once, so the snapshot covers both a refused batch and an Esc.
  Post("{Esc}");
  EXPECT_EQ(fx_.Snapshot(), before);
  EXPECT_TRUE(s().printer.last_job().empty());  // nothing printed
}

TEST_F(PostingTest, WithoutAPrinterNothingIsAskedOrPosted) {
  Journal(1);
  // A plain file where the spool folder belongs keeps the spool from being used.
  fx_.WriteFile("PRINTOUT", "not a folder");
  POSTTRN(s());  // no keys: it must not wait
  EXPECT_EQ(fx_.Text(23, 0, 35), "Printer not online or not connected");
  EXPECT_FALSE(fx_.Posted(1));
}

// With the data directory's disk full the spool cannot be written: the spool
// says so (the kernel's own "no space left", /dev/full standing in for the
// spool's probe file) and nothing is asked or changed.
TEST_F(PostingTest, WithTheDiskFullTheSpoolSaysSoAndNothingIsPosted) {
  Journal(1);
  const std::filesystem::path spool = fx_.dir() / "PRINTOUT";
  std::filesystem::create_directories(spool);
  std::filesystem::create_symlink("/dev/full", spool / Printer::kReadyProbe);
  const auto before = fx_.Snapshot();
  POSTTRN(s());  // no keys: it must not wait
  EXPECT_EQ(fx_.Message(), kSpoolDiskFull);
  EXPECT_FALSE(fx_.Posted(1));
  EXPECT_EQ(fx_.ChangedSince(before), std::vector<std::string>{});
}

TEST_F(PostingTest, AMissingChartRecordIsReportedAndTheRestIsPosted) {
  fx_.Batch(1, "J", true);
  fx_.Line(Trn(1, "J", "J1", "QQQQ0101", M("40.00")));  // no records
  fx_.Line(Trn(1, "J", "J1", "ABCD0101", M("-40.00")));
  fx_.Account("MMMM0101", "A");  // an account whose headings are missing
  fx_.Line(Trn(1, "J", "J2", "MMMM0101", M("3.00")));
  fx_.Line(Trn(1, "J", "J2", "ABCD0101", M("-3.00")));
  PostAndStop("1{Enter}");
  EXPECT_EQ(fx_.Text(23, 0, 26), "SYSTEM ERROR call your rep");
  // -40.00 from J1 and -3.00 from J2: the lines that do have records are posted in full.
  EXPECT_EQ(fx_.Balance("ABCD0101"), M("-43.00"));
  EXPECT_EQ(fx_.Balance("ABCD00  "), M("-43.00"));
  // The account itself moves even though neither of its headings exists.
  EXPECT_EQ(fx_.Balance("MMMM0101"), M("3.00"));
  EXPECT_TRUE(fx_.Posted(1));
  // The report carries the error once for each line concerned, however many records that line
  // lacks: QQQQ0101 lacks all three, MMMM0101 two.
  EXPECT_EQ(CountOf(fx_.LastReport(), "SYSTEM ERROR call your rep"), 2u);
}

TEST_F(PostingTest, SixtyLinesPrintOnTwoPagesEachWithItsHeading) {
  fx_.Batch(1, "J", true);
  for (int i = 0; i < 30; ++i) {
    const std::string ref = "R" + std::to_string(i);
    fx_.Line(Trn(1, "J", ref, "ABCD0101", M("1.00")));
    fx_.Line(Trn(1, "J", ref, "WXYZ0201", M("-1.00")));
  }
  Post("1{Enter}{Esc}");
  const std::string report = fx_.LastReport();
  // One form feed starts page 2, one ejects it.
  ASSERT_EQ(CountOf(report, "\f"), 2u);
  const std::string page1 = report.substr(0, report.find('\f'));
  // The 1 steps over the form feed that ended page 1.
  const std::string page2 = report.substr(page1.size() + 1);
  EXPECT_NE(page1.find("PAGE    1"), std::string::npos);
  EXPECT_NE(page2.find("PAGE    2"), std::string::npos);
  // Lines on rows 9 to 64 of the first page (56 of them), the other 4 on rows 9 to 12.
  const std::vector<std::string> rows1 = Lines(page1);
  // Rows 0 to 64. The form feed follows row 64 directly; a CR LF before it would add an empty 66th
  // entry.
  ASSERT_EQ(rows1.size(), 65u);
  EXPECT_EQ(rows1[9].substr(0, 6), "R0    ");
  // Row 64 holds the 56th line. Each reference has two lines, so that is the second line of R27,
  // and page 2 opens with R28.
  EXPECT_EQ(rows1[64].substr(0, 6), "R27   ");
  const std::vector<std::string> rows2 = Lines(page2);
  ASSERT_EQ(rows2.size(), 13u);  // rows 0 to 12, the last ending in the eject
  EXPECT_EQ(rows2[8].substr(0, 6), "------");
  EXPECT_EQ(rows2[9].substr(0, 6), "R28   ");
  EXPECT_EQ(rows2[12].substr(0, 6), "R29   ");
  EXPECT_EQ(rows2[12].back(), '\f');
  EXPECT_EQ(fx_.Balance("ABCD0101"), M("30.00"));
}

TEST_F(PostingTest, ThePostingReportMatchesItsGoldenPageRowByRow) {
  s().COMNAME = "Quill Films";
  s().CHK_ID = "Cheque";
  fx_.Account("BANK0101", "A");
  fx_.Account("BANK01  ", "E");
  fx_.Account("BANK00  ", "E");
  fx_.Bank(1, "Main account", "BANK0101");
  fx_.Batch(12, "C", true);
  fx_.Line(Trn(12, "C", "  1001", "BANK0101", M("-250.00"), 1, "Rent for January",
               "Studio 4 and the yard"));
  fx_.Line(Trn(12, "C", "  1001", "ABCD0101", M("250.00"), 0, "Rent for January", "Studio 4"));
  fx_.Line(Trn(12, "C", "  1002", "BANK0101", M("-1234567.89"), 1, "Camera hire"));
  // NOPE0101 has no account record, so the golden page also covers a line whose account is
  // missing.
  fx_.Line(Trn(12, "C", "  1002", "NOPE0101", M("1234567.89"), 0, "Camera hire"));
  Post("12{Enter}{Esc}");

  // The golden page holds the readable copy with one row per line and the
  // form feed written as <FF>.
  const std::string golden_path = std::string(KAV_TEST_DIR) + "/golden/posting_report.txt";
  // Read as binary, so a carriage return in the golden file would count as part of its row.
  std::ifstream in(golden_path, std::ios::binary);
  ASSERT_TRUE(in) << golden_path;
  std::vector<std::string> want;
  for (std::string row; std::getline(in, row);) want.push_back(row);
  std::string report = fx_.LastReport();
  // The search resumes at the same place, which is enough because the replacement holds no form
  // feed.
  for (size_t at = report.find('\f'); at != std::string::npos; at = report.find('\f', at)) {
    report.replace(at, 1, "<FF>");
  }
  const std::vector<std::string> got = Lines(report);
  // Stops here on a different number of rows, since the loop below indexes both lists by the
  // golden page's length.
  ASSERT_EQ(got.size(), want.size());
  for (size_t i = 0; i < want.size(); ++i) EXPECT_EQ(got[i], want[i]) << "row " << i;
}

TEST_F(PostingTest, ABalanceThatWouldOverflowHalfWayStopsTheWholeBatch) {
  // Adding 100.00 gives 1000000000050.00, which takes 16 characters where the field has 15.
  fx_.Account("FULL0101", "A", M("999999999950.00"));
  fx_.Account("FULL01  ", "E", M("999999999950.00"));
  fx_.Account("FULL00  ", "E", M("999999999950.00"));
  fx_.Batch(1, "J", true);
  fx_.Line(Trn(1, "J", "J1", "ABCD0101", M("100.00")));
  fx_.Line(Trn(1, "J", "J1", "WXYZ0201", M("-100.00")));
  fx_.Line(Trn(1, "J", "J2", "FULL0101", M("100.00")));  // past N 15.2
  fx_.Line(Trn(1, "J", "J2", "WXYZ0201", M("-100.00")));
  // J1 fits and stands ahead of J2 in the batch, so an unchanged snapshot shows that none of J1
  // was kept either.
  const auto before = fx_.Snapshot();
  PostAndStop("1{Enter}");
  EXPECT_EQ(fx_.Message(),
            "Not posted: FULL-01-01 balance overflows; rebuild balances with wider fields");
  EXPECT_EQ(fx_.Snapshot(), before);
  // The stopped batch leaves no printed report behind.
  EXPECT_TRUE(s().printer.last_job().empty());
  EXPECT_EQ(fx_.Text(8, 1, 6), "   1 J");  // still waiting to be posted
}

}  // namespace
}  // namespace kav
