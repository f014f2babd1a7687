// The report frame: the parameter form with its defaults, the swap of a range
// typed backwards, the confirmation and the paged question, the work files
// erased however a report ends, and where the printout goes when the data
// directory cannot be written.
#include "shell/report_frame.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include "ledger/account_code.h"
#include "platform/terminal/colour.h"
#include "platform/values/error.h"
#include "shell/console_io.h"
#include "shell/native_console.h"
#include "shell/printout_folder.h"
#include "shell/session_fixture.h"
#include "shell/work_files.h"

namespace kav {
namespace {

// The false here means no paged question: the key scripts for this spec stop after the Y/N answer,
// while those for kBatchSpec, which has true, carry one answer more.
const ReportSpec kAccountsSpec{"ACCOUNTING:  GENERAL  LEDGER:  TRIAL BALANCE",
                               14,
                               "Print Trial Balances",
                               false,
                               "TRIAL BALANCE",
                               4,
                               1,
                               ReportRanges::kAccounts};

const ReportSpec kBatchSpec{"ACCOUNTING: GENERAL LEDGER: BATCH REPORT",
                            11,
                            "Print Batch Report",
                            true,
                            "BATCH REPORT",
                            5,
                            11,
                            ReportRanges::kBatches};

class ReportFrameTest : public ::testing::Test {
 protected:
  // The calendar year is what gives the batch form its default dates, 1 January to 31 December
  // 2026. The user's printout root lies inside the fixture's directory, so no test writes to a
  // real home folder.
  ReportFrameTest() {
    s().cal = Calendar(Date::FromYmd(2026, 1, 1), 0, "M", 12);
    s().user_printout_root = fx_.dir() / "home-printouts";
  }
  Session& s() { return fx_.s(); }

  // Runs AskReport on the keys; the answer, or nullopt when the keys ran out.
  std::optional<bool> Ask(const ReportSpec& spec, ReportParams& p, std::string_view keys) {
    fx_.Keys(keys);
    std::optional<bool> answer;
    // nullopt stays distinct from false. A script that is too short therefore fails a test
    // expecting false, instead of passing as a report that was declined.
    if (!fx_.RunScreen([&] { answer = AskReport(s(), spec, p); })) return std::nullopt;
    return answer;
  }

  SessionFixture fx_;
};

TEST_F(ReportFrameTest, TheFormShowsItsLabelsAndDefaultsAndKeepsThemOnEnter) {
  ReportParams p = DefaultReportParams(s(), ReportRanges::kAccounts);
  EXPECT_EQ(p.CODESTART, "00000000");
  EXPECT_EQ(p.CODEFINISH, "ZZZZ9999");
  ASSERT_EQ(Ask(kAccountsSpec, p, "{Enter}{Enter}Y{Enter}"), true);
  // The title is centred: its 44 characters leave 36 of the 80 columns, so 18 blanks come first.
  // At drops trailing blanks, whereas Text returns the full width asked for.
  EXPECT_EQ(fx_.At(3, 0, 80), "                  ACCOUNTING:  GENERAL  LEDGER:  TRIAL BALANCE");
  EXPECT_EQ(fx_.At(14, 21, 40), "Please enter the following information");
  EXPECT_EQ(fx_.At(16, 20, 40), "From Code 0000-00-00  to Code ZZZZ-99-99");
  EXPECT_EQ(fx_.At(21, 2, 40), "Print Trial Balances? (Y/N) Y");
  EXPECT_EQ(p.CODESTART, "00000000");
  EXPECT_EQ(p.CODEFINISH, "ZZZZ9999");
}

TEST_F(ReportFrameTest, RangesTypedBackwardsAreSwappedAndShownSwapped) {
  ReportParams p = DefaultReportParams(s(), ReportRanges::kBatches);
  EXPECT_EQ(p.SDATE, Date::FromYmd(2026, 1, 1));
  EXPECT_EQ(p.EDATE, Date::FromYmd(2026, 12, 31));
  // Both default bounds fill the five columns of the batch field, the minus sign included.
  EXPECT_EQ(p.BFROM, -9999);
  EXPECT_EQ(p.BTO, 99999);
  // Dates are keyed as day, month, year without separators, so 310326 is 31 March 2026. Dates and
  // batch numbers are each given high then low, so both pairs must be swapped, and the last P
  // answers the paged question.
  ASSERT_EQ(Ask(kBatchSpec, p, "310326{Enter}010226{Enter}40{Enter}7{Enter}Y{Enter}P{Enter}"), true);
  EXPECT_EQ(p.SDATE, Date::FromYmd(2026, 2, 1));
  EXPECT_EQ(p.EDATE, Date::FromYmd(2026, 3, 31));
  EXPECT_EQ(p.BFROM, 7);
  EXPECT_EQ(p.BTO, 40);
  EXPECT_TRUE(p.PAGED);
  EXPECT_EQ(fx_.Text(14, 30, 8), "01/02/26");
  EXPECT_EQ(fx_.Text(14, 53, 8), "31/03/26");
  EXPECT_EQ(fx_.Text(16, 36, 5), "    7");
  EXPECT_EQ(fx_.Text(16, 54, 5), "   40");
  EXPECT_EQ(s().screen.At(16, 36).attr, ParseColour(s().INFO).standard);
}

TEST_F(ReportFrameTest, AccountCodesTypedBackwardsAreSwappedAndCompacted) {
  ReportParams p = DefaultReportParams(s(), ReportRanges::kAccounts);
  // Codes are typed and stored as eight plain characters, and the dashes belong to the display
  // alone: 50001001 is shown as 5000-10-01.
  ASSERT_EQ(Ask(kAccountsSpec, p, "50001001{Enter}10000000{Enter}Y{Enter}"), true);
  EXPECT_EQ(p.CODESTART, "10000000");
  EXPECT_EQ(p.CODEFINISH, "50001001");
  EXPECT_EQ(fx_.Text(16, 30, 10), "1000-00-00");
  EXPECT_EQ(fx_.Text(16, 50, 10), "5000-10-01");
}

TEST_F(ReportFrameTest, EscAtTheFormAndNoAtTheQuestionPrintNothing) {
  ReportParams p = DefaultReportParams(s(), ReportRanges::kAccounts);
  // The three scripts leave at different points: in the form, by N at the question, and by Esc at
  // the question.
  EXPECT_EQ(Ask(kAccountsSpec, p, "{Esc}"), false);
  EXPECT_EQ(Ask(kAccountsSpec, p, "{Enter}{Enter}N{Enter}"), false);
  EXPECT_EQ(Ask(kAccountsSpec, p, "{Enter}{Enter}{Esc}"), false);
}

TEST_F(ReportFrameTest, EscAtThePagedQuestionMeansContinuous) {
  ReportParams p = DefaultReportParams(s(), ReportRanges::kBatches);
  // Set to true beforehand, so that the false checked below can come only from the Esc. The answer
  // is still true, because Esc here picks continuous output and does not cancel the report.
  p.PAGED = true;
  ASSERT_EQ(Ask(kBatchSpec, p, "{Enter}{Enter}{Enter}{Enter}Y{Enter}{Esc}"), true);
  EXPECT_FALSE(p.PAGED);
}

TEST_F(ReportFrameTest, APrinterThatIsNotReadyStopsBeforeAnyPrompt) {
  fx_.WriteFile("PRINTOUT", "a file where the spool folder should be");
  ReportParams p = DefaultReportParams(s(), ReportRanges::kAccounts);
  // With no keys scripted, any prompt would run out of keys and give nullopt, so false proves that
  // the printer is tested first.
  EXPECT_EQ(Ask(kAccountsSpec, p, ""), false);
  EXPECT_EQ(fx_.Message(), "Printer not online or not connected");
  EXPECT_EQ(fx_.At(14, 21, 40), "");
}

TEST_F(ReportFrameTest, WorkFilesAreErasedHoweverTheReportEnds) {
  const auto make_work_files = [this] {
    fx_.WriteFile("TEMP.DBF", "work");
    fx_.WriteFile("TEMP.IDX", "work");
  };
  // The list uses lower case and .ntx, while the files on disk are TEMP.DBF and TEMP.IDX. Erasing
  // them depends on the names being mapped to the stored ones.
  const std::vector<std::string> files = {"temp.dbf", "temp.ntx"};
  // Printed, left early, and ended by a table error.
  make_work_files();
  // The body leaves output on the printer, so RunReport itself has to switch it back and close the
  // job.
  RunReport(s(), files, [this] {
    SetDevicePrinter(s(), true);
    Say(s(), 0, 0, "a line");
  });
  EXPECT_FALSE(s().device_printer);
  EXPECT_FALSE(s().printer.in_job());
  EXPECT_FALSE(s().dir.Exists("TEMP.DBF"));
  EXPECT_FALSE(s().dir.Exists("TEMP.IDX"));

  make_work_files();
  RunReport(s(), files, [] {});
  EXPECT_FALSE(s().dir.Exists("TEMP.DBF"));

  make_work_files();
  // The error must not leave RunReport, which turns it into a message and still does the same
  // cleaning up.
  RunReport(s(), files, [this] {
    SetDevicePrinter(s(), true);
    throw KavError(ErrorKind::kDatabase, "ACC001", "damaged");
  });
  EXPECT_FALSE(s().device_printer);
  EXPECT_FALSE(s().dir.Exists("TEMP.DBF"));
  EXPECT_FALSE(s().dir.Exists("TEMP.IDX"));
  EXPECT_NE(fx_.Message().find("ACC001"), std::string::npos) << fx_.Message();
}

// Binary mode keeps line ends as they were written. A file that cannot be opened reads as empty
// text.
std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST_F(ReportFrameTest, AReadOnlyLedgerPrintsIntoTheUsersOwnFolderAndSaysWhere) {
  UsePrivateWorkDir(s());  // what the session does once the directory is read-only
  // The folder takes the last part of the ledger directory's path as its name, under the user's
  // root.
  const std::filesystem::path own = s().user_printout_root / fx_.dir().filename();
  EXPECT_EQ(UserPrintoutFolder(s()), own);
  EXPECT_TRUE(ISPRINTER(s()));
  EXPECT_TRUE(std::filesystem::is_directory(own));
  RunReport(s(), {"temp.ntx"}, [this] {
    SetDevicePrinter(s(), true);
    Say(s(), 0, 0, "TRIAL BALANCE");
  });
  EXPECT_EQ(s().printer.last_job().parent_path(), own);
  EXPECT_EQ(ReadFile(s().printer.last_job()), "TRIAL BALANCE");
  EXPECT_FALSE(std::filesystem::exists(fx_.dir() / "PRINTOUT"));
  // Its path is too long for the message line.
  ASSERT_GT(("Printed to " + (own / "KAV00001.TXT").string()).size(), 79u);
  // The short notice is expected only when the full one exceeds 79 characters, hence the check
  // just above. "Printed to " takes 11 of them, so the path must be longer than 68.
  const std::string notice = "Printed to KAV00001 in your own printout folder - F8 to view";
  EXPECT_EQ(PrintoutNotice(s()), notice);
  EXPECT_EQ(fx_.Message(), notice);

  // No folder of one's own can be made: the printer is not ready.
  s().user_printout_root = fx_.dir() / "a-file";
  // A plain file now stands where the root should be, so no folder can be created below it.
  fx_.WriteFile("a-file", "x");
  EXPECT_FALSE(ISPRINTER(s()));
}

TEST_F(ReportFrameTest, AWritableLedgerKeepsItsPrintoutsBesideIt) {
  EXPECT_TRUE(ISPRINTER(s()));
  RunReport(s(), {}, [this] {
    SetDevicePrinter(s(), true);
    Say(s(), 0, 0, "x");
  });
  EXPECT_EQ(s().printer.last_job().parent_path(), s().dir.Resolve("PRINTOUT"));
  EXPECT_EQ(fx_.Message(), "Printed to PRINTOUT\\KAV00001 - F8 to view");
  // A ledger that can be written must not even create the user's own root.
  EXPECT_FALSE(std::filesystem::exists(s().user_printout_root));
}

TEST(ReportPagesTest, TheFirstLineStartsAPageAndTheThresholdFollowsThePageLength) {
  SessionFixture fx;
  fx.s().PAGELEN = 66;
  ReportPages pages(fx.s(), kBatchSpec);
  EXPECT_EQ(pages.PAGE, 1);
  // LINE starts beyond the threshold so that the first line printed forces a heading. With a page
  // length of 66 and the spec's 5 and 11, the values fit 66 + 11 = 77 and 66 - 5 = 61.
  EXPECT_EQ(pages.LINE, 77);
  EXPECT_EQ(pages.threshold, 61);
  EXPECT_TRUE(pages.Full());
  EXPECT_FALSE(pages.Started());
  // The threshold is itself still usable: at 61 the page is not full, so only a greater LINE can
  // make it so.
  pages.LINE = 61;
  EXPECT_FALSE(pages.Full());
  EXPECT_TRUE(pages.Started());
}

}  // namespace
}  // namespace kav
