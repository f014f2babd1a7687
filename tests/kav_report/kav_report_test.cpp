// kav-report: each report from the command line gives the very bytes the
// menu prints on the same ledger, date and time of day; its refusals (a
// wrong password, a user without the right, an unknown option or report, a
// value the form refuses, a journal left behind, a damaged table) are one
// line and status 1 with nothing written; it works on a read-only copy and
// changes no file of the ledger.
#include "app/kav_report.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "app/kav_export.h"
#include "app/kav_report_output.h"
#include "app/report_commands.h"
#include "app/startup.h"
#include "demo/demo_ledger.h"
#include "ledger/delivered.h"
#include "ledger/file_set.h"
#include "platform/storage/dbf_table.h"
#include "platform/terminal/headless_console.h"
#include "platform/storage/reader_lock.h"
#include "platform/storage/transaction.h"
#include "shell/password_hash.h"
#include "shell/session.h"
#include "shell/terminate.h"

namespace kav {
namespace {

namespace fs = std::filesystem;

// The suite shares one demo ledger, which the tests either read or copy to a folder of their own
// before changing it. RunCli runs kav-report in this process with string streams and a fixed
// clock; RunMenu drives the full-screen program with typed keys and collects the print jobs, so
// the two can be compared byte by byte. Tests of locking, file limits and closed pipes fork a
// child and keep step with it through Pipe. Snapshot, taken before and after a run, shows whether
// any file of a ledger was touched.
const Date kToday = Date::FromYmd(2026, 12, 22);
constexpr std::string_view kTime = "10:30:00";
constexpr std::string_view kManager = "KAVREPT7";

// A missing file reads as an empty string, so a test that needs the file to exist has to check
// that itself.
std::string ReadBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The folder is created under a unique name, so test programs running side by side don't meet. The
// caller removes it.
fs::path MakeTempDir(const char* stem) {
  std::string pattern = (fs::temp_directory_path() / (std::string(stem) + "-XXXXXX")).string();
  if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("no temporary directory");
  return pattern;
}

// Every file under `dir` with its bytes, to prove that nothing changed.
std::map<std::string, std::string> Snapshot(const fs::path& dir) {
  std::map<std::string, std::string> files;
  for (const auto& e : fs::recursive_directory_iterator(dir)) {
    // The keys are paths relative to the folder, and only regular files are listed. A folder that
    // appears empty is therefore not seen here, which is why a test that cares about one checks
    // for it by name.
    if (e.is_regular_file()) files[fs::relative(e.path(), dir).string()] = ReadBytes(e.path());
  }
  return files;
}

struct Outcome {
  int status = 0;
  std::string out;
  std::string err;
};

// One run of kav-report in this process, on the test's clock.
Outcome RunCli(std::vector<std::string> args, const std::string& stdin_text = "") {
  std::istringstream in(stdin_text);
  std::ostringstream out, err;
  // The callback for asking the password gives nothing, which stands for a run without a terminal.
  // A test that wants to get past the password passes the option and gives the password as text.
  KavReportIo io{in,
                 out,
                 err,
                 std::make_unique<FixedClock>(kToday, std::string(kTime)),
                 [] { return std::optional<std::string>(); },
                 {}};
  Outcome o;
  o.status = RunKavReport(args, io);
  o.out = out.str();
  o.err = err.str();
  return o;
}

class KavReportTest : public ::testing::Test {
 protected:
  // One demo ledger for the suite: the reports only read it, and the menu
  // prints into its PRINTOUT folder, which kav-report never reads.
  static void SetUpTestSuite() {
    dir_ = new fs::path(MakeTempDir("kav-report-test"));
    ASSERT_TRUE(LayDownDataDirectory(*dir_).ok);
    DemoOptions o;
    o.manager_password = std::string(kManager);
    o.today = kToday;
    ASSERT_TRUE(MakeDemoLedger(DataDir(*dir_), o).ok);
    ASSERT_TRUE(ReaderLock::MakeLockFile(*dir_));  // as kav makes it when it starts
  }
  static void TearDownTestSuite() {
    std::error_code ec;
    fs::remove_all(*dir_, ec);
    delete dir_;
  }
  static const fs::path& dir() { return *dir_; }

  // A copy of the suite's ledger in a folder of its own, for a test that
  // changes it; the test removes it.
  static fs::path CopyOfLedger(const char* stem) {
    const fs::path copy = MakeTempDir(stem);
    // The copy takes everything along, including the readers' lock file and the PRINTOUT folder
    // with the jobs made so far.
    fs::copy(dir(), copy, fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    return copy;
  }

  // The print jobs (".PRN") of the data directory's spool, by name.
  static std::set<fs::path> Jobs() {
    std::set<fs::path> jobs;
    // With the error code a missing PRINTOUT folder gives an empty set instead of an exception.
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(dir() / "PRINTOUT", ec)) {
      if (e.path().extension() == ".PRN") jobs.insert(e.path());
    }
    return jobs;
  }

  // The program on `keys` from its start to its end, as the user drives it;
  // returns the print jobs it made, in order.
  static std::vector<fs::path> RunMenu(const std::string& keys, const std::string& date = "") {
    // The jobs already in the spool are noted first, since the ledger is shared and earlier runs
    // have left theirs there.
    const std::set<fs::path> before = Jobs();
    auto console = std::make_unique<HeadlessConsole>();
    // The session takes over the console on the next line, so this reference is the way left to
    // type into it. It is good as long as the session lives.
    HeadlessConsole& typed = *console;
    Session s(dir(), std::move(console), std::make_unique<FixedClock>(kToday, std::string(kTime)));
    s.text_dirs = {dir()};
    s.interface_root = dir();
    // All the keys are queued before the program starts. An empty date leaves just Enter at the
    // date field, which accepts the session date offered; the password follows, then the keys for
    // the menus.
    typed.Type(" " + date + "{Enter}" + std::string(kManager) + "{Enter}" + keys);
    try {
      // The program may end by throwing EndOfProgram from deep in a menu, which counts as a normal
      // end here. Any other exception goes on to the test.
      KAV(s, dir().string());
    } catch (const EndOfProgram&) {
    }
    std::vector<fs::path> made;
    // The set is sorted by path, so the jobs come out in the order of their names. That is the
    // order of printing as long as later jobs get higher names.
    for (const fs::path& job : Jobs()) {
      if (!before.contains(job)) made.push_back(job);
    }
    return made;
  }

  static fs::path* dir_;
};

fs::path* KavReportTest::dir_ = nullptr;

// One report asked for in two ways. The options leave out the data directory, the password and the
// format, which the tests add.
struct SameBytesCase {
  std::string report;
  std::vector<std::string> options;
  std::string menu_keys;       // from the main menu back to it, then Q
  std::string date_keys = "";  // typed over the session date at start-up
};

// Each report both ways: the menu's keys and the command line's options ask
// for the same thing (a reversed range in some, which both turn round).
const std::vector<SameBytesCase>& SameBytesCases() {
  // Built once, at the first call, and shared by the tests that go through all the reports.
  static const std::vector<SameBytesCase> cases = {
      {"trial-balance", {}, "DI{Enter}{Enter}Y{Enter}QQ"},
      {"trial-balance", {"--date", "31/12/26"}, "DI{Enter}{Enter}Y{Enter}QQ", "311226"},
      {"account-scan",
       {"--date", "2026-07-15"},
       "DH{Enter}{Enter}{Enter}{Enter}{Enter}Y{Enter}C{Enter}QQ",
       "150726"},
      {"trial-balance",
       {"--from", "4000-10-01", "--to", "1000-20-01"},
       "DI40001001{Enter}10002001{Enter}Y{Enter}QQ"},
      // A short code is typed over the offered one: the rest of it stays.
      {"trial-balance", {"--to", "4"}, "DI{Enter}4{Enter}Y{Enter}QQ"},
      {"trial-balance", {"--from", "4", "--to", "51"}, "DI4{Enter}51{Enter}Y{Enter}QQ"},
      {"transactions", {"--to", "5"}, "DG{Enter}{Enter}{Enter}5{Enter}Y{Enter}QQ"},
      {"profit-loss", {}, "DJ{Enter}{Enter}Y{Enter}C{Enter}P{Enter}QQ"},
      {"profit-loss", {"--paged"}, "DJ{Enter}{Enter}Y{Enter}P{Enter}P{Enter}QQ"},
      {"balance-sheet", {}, "DJ{Enter}{Enter}Y{Enter}C{Enter}B{Enter}QQ"},
      {"chart", {"--from", "5000-00-00"}, "DA50000000{Enter}{Enter}Y{Enter}QQ"},
      {"batches", {}, "DB{Enter}{Enter}{Enter}{Enter}Y{Enter}C{Enter}QQ"},
      {"batches",
       {"--from-batch", "9", "--to-batch", "3", "--paged"},
       "DB{Enter}{Enter}9{Enter}3{Enter}Y{Enter}P{Enter}QQ"},
      {"batch-status", {}, "DC{Enter}{Enter}{Enter}{Enter}Y{Enter}QQ"},
      {"summary", {}, "DD{Enter}{Enter}Y{Enter}C{Enter}QQ"},
      {"summary",
       {"--from", "6000", "--to", "4000", "--paged"},
       "DD6000{Enter}4000{Enter}Y{Enter}P{Enter}QQ"},
      {"headings", {}, "DE{Enter}{Enter}Y{Enter}C{Enter}QQ"},
      {"accounts", {"--paged"}, "DF{Enter}{Enter}Y{Enter}P{Enter}QQ"},
      {"transactions", {}, "DG{Enter}{Enter}{Enter}{Enter}Y{Enter}QQ"},
      {"transactions",
       {"--from", "5000-10-01", "--to", "5000-10-03"},
       "DG{Enter}{Enter}50001001{Enter}50001003{Enter}Y{Enter}QQ"},
      {"account-scan", {}, "DH{Enter}{Enter}{Enter}{Enter}{Enter}Y{Enter}C{Enter}QQ"},
      {"account-scan",
       {"--match",
        "5??"
        "?-??"
        "-??",
        "--paged"},
       "DH5???????{Enter}{Enter}{Enter}{Enter}{Enter}Y{Enter}P{Enter}QQ"},
      {"unused-cheques", {}, "KC{Enter}{Enter}{Enter}{Enter}Y{Enter}QQ"},
      {"cheque-register", {}, "KDG{Enter}{Enter}{Enter}{Enter}{Enter}{Enter}{Enter}D{Enter}QQ"},
      {"cheque-register",
       {"--from-bank", "2", "--to-bank", "1", "--order", "alpha"},
       "KDG{Enter}2{Enter}1{Enter}{Enter}{Enter}{Enter}{Enter}A{Enter}QQ"},
      {"cheque-register",
       {"--cheques", "P", "--order", "C"},
       "KDP{Enter}{Enter}{Enter}{Enter}{Enter}{Enter}{Enter}{Enter}{Enter}C{Enter}QQ"},
      {"deposit-register",
       {"--order", "P"},
       "KH{Enter}{Enter}{Enter}{Enter}{Enter}{Enter}P{Enter}QQ"},
      {"reconciliation-summary", {}, "KE{Enter}{Enter}Y{Enter}Y{Enter}{Enter}Y{Enter}{Enter}QQ"},
      {"reconciliation-detail", {}, "KF{Enter}{Enter}Y{Enter}Y{Enter}{Enter}Y{Enter}{Enter}QQ"},
  };
  return cases;
}

TEST_F(KavReportTest, EveryReportGivesTheBytesTheMenuPrints) {
  for (const SameBytesCase& c : SameBytesCases()) {
    SCOPED_TRACE(c.report + " " + c.menu_keys);
    const std::vector<fs::path> jobs = RunMenu(c.menu_keys, c.date_keys);
    // Without this a run of the menu that printed nothing would match a report that printed
    // nothing.
    ASSERT_FALSE(jobs.empty());
    std::string printed, readable;
    // The job is a copy because replace_extension changes it in place: the first read takes the
    // .PRN file, the second the .TXT file of the same name. A report printed as several jobs is
    // joined in order, as the command line writes it in one piece.
    for (fs::path job : jobs) {
      printed += ReadBytes(job);
      readable += ReadBytes(job.replace_extension(".TXT"));
    }

    std::vector<std::string> args = {dir().string(), c.report, "--password-stdin"};
    args.insert(args.end(), c.options.begin(), c.options.end());
    std::vector<std::string> prn_args = args;
    prn_args.insert(prn_args.end(), {"--format", "prn"});
    const Outcome prn = RunCli(prn_args, std::string(kManager) + "\n");
    ASSERT_EQ(prn.status, 0) << prn.err;
    EXPECT_EQ(prn.out, printed);

    // No format is given here, so this run also shows that text is the default and equals the
    // readable file of the menu.
    const Outcome txt = RunCli(args, std::string(kManager) + "\n");
    ASSERT_EQ(txt.status, 0) << txt.err;
    EXPECT_EQ(txt.out, readable);
    EXPECT_EQ(txt.err, "");
  }
}

TEST_F(KavReportTest, ChangesNoFileOfTheLedgerEvenWhereItCouldWrite) {
  // The stale indexes a commit leaves behind are rebuilt in memory only, and
  // the work tables and printouts go to the private folder.
  const std::map<std::string, std::string> before = Snapshot(dir());
  // Only the report names of the table are used, not the options, so each report runs with its
  // defaults here.
  for (const SameBytesCase& c : SameBytesCases()) {
    for (const char* format : {"text", "csv"}) {
      const Outcome o = RunCli({dir().string(), c.report, "--password-stdin", "--format", format},
                               std::string(kManager) + "\n");
      EXPECT_EQ(o.status, 0) << c.report << " " << o.err;
    }
  }
  // Compared inside EXPECT_TRUE so that a failure doesn't print the bytes of the whole ledger
  // twice.
  EXPECT_TRUE(Snapshot(dir()) == before);
}

TEST_F(KavReportTest, RunsOnAReadOnlyCopyOfTheLedger) {
  const fs::path copy = CopyOfLedger("kav-report-copy");
  // With the folder gone, a run that tried to make it again would be caught by the check at the
  // end of the runs.
  fs::remove_all(copy / "PRINTOUT");
  // Write permission is taken from everything inside and then from the folder itself. A superuser
  // may write in spite of the permission bits, so the snapshot comparison is still needed beside
  // them.
  for (const auto& e : fs::recursive_directory_iterator(copy)) {
    fs::permissions(e.path(),
                    fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                    fs::perm_options::remove);
  }
  fs::permissions(copy, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                  fs::perm_options::remove);
  const std::map<std::string, std::string> before = Snapshot(copy);

  const Outcome copied =
      RunCli({copy.string(), "trial-balance", "--password-stdin"}, std::string(kManager) + "\n");
  const Outcome original =
      RunCli({dir().string(), "trial-balance", "--password-stdin"}, std::string(kManager) + "\n");
  EXPECT_EQ(copied.status, 0) << copied.err;
  EXPECT_EQ(copied.out, original.out);
  EXPECT_TRUE(Snapshot(copy) == before);
  EXPECT_FALSE(fs::exists(copy / "PRINTOUT"));

  // The folders must be writable again before remove_all can delete what is in them.
  fs::permissions(copy, fs::perms::owner_all, fs::perm_options::add);
  for (const auto& e : fs::recursive_directory_iterator(copy)) {
    fs::permissions(e.path(), fs::perms::owner_write, fs::perm_options::add);
  }
  fs::remove_all(copy);
}

// A user of slot `slot` with `password` and the access string `access`.
void SetUser(const fs::path& dir, uint32_t slot, std::string_view password,
             const std::string& access) {
  // The slot is the 1-based record number in the password table. Blank records are added until the
  // slot exists, so slot 3 in a table of one record adds two. The password is stored as ENCRIPT
  // gives it, not as typed.
  const FileNames files = FALIASES(1);
  Table pas = Table::Open(DataDir(dir), files.PASFILE);
  while (pas.RecCount() < slot) pas.AppendBlank();
  pas.Goto(slot);
  pas.SetStr("PASSWORD", ENCRIPT(password));
  pas.SetStr("PASACCESSA", access);
}

// The access string with R at the given 1-based positions, blank elsewhere.
std::string AccessWith(std::initializer_list<int> positions) {
  std::string access(31, ' ');
  // Position 4 lands at index 3. Positions must lie within 1 to 31, the length of the string.
  for (int p : positions) access[static_cast<size_t>(p - 1)] = 'R';
  return access;
}

// kav-export needs what the detail transactions report needs: the main
// menu's D (position 4) and the reports menu's G (position 19).
TEST_F(KavReportTest, KavExportNeedsTheAccessOfTheDetailTransactionsReport) {
  const fs::path copy = CopyOfLedger("kav-export-users");
  // The three users separate the two conditions: the first has both positions, the second the menu
  // but another report, the third the report but not the menu. Only the first may export.
  SetUser(copy, 1, "DETAIL", AccessWith({4, 19}));
  SetUser(copy, 2, "TRIAL", AccessWith({4, 21}));
  SetUser(copy, 3, "NOMENU", AccessWith({19}));
  struct Case {
    std::string password;
    bool allowed;
  };
  for (const Case& c : std::vector<Case>{{"DETAIL", true},
                                         {"TRIAL", false},
                                         {"NOMENU", false},
                                         {std::string(kManager), true}}) {
    SCOPED_TRACE(c.password);
    std::istringstream in(c.password + "\n");
    std::ostringstream out, err;
    KavExportIo io{in,
                   out,
                   err,
                   std::make_unique<FixedClock>(kToday, std::string(kTime)),
                   [] { return std::optional<std::string>(); },
                   {}};
    const int status =
        RunKavExport({copy.string(), "--format", "journal-csv", "--password-stdin"}, io);
    if (c.allowed) {
      EXPECT_EQ(status, 0) << err.str();
      // Only the start of the CSV header is checked, enough to show that an export was written.
      EXPECT_EQ(out.str().rfind("date,batch,kind,reference,account,", 0), 0u);
    } else {
      EXPECT_EQ(status, 1);
      EXPECT_EQ(err.str(), "kav-export: No access allowed\n");
      EXPECT_EQ(out.str(), "");
    }
  }
  fs::remove_all(copy);
}

TEST_F(KavReportTest, AUserNeedsTheMenuLetterAndTheReportLetter) {
  const fs::path copy = CopyOfLedger("kav-report-users");
  // Main menu D is position 4, the trial balance (reports menu I) 21; the
  // banking menu K is 11, its unused cheques (C) 26.
  SetUser(copy, 1, "CLERK", AccessWith({4, 21}));
  // Holds the position of the trial balance but not that of the menu leading to it, so it must be
  // refused although the report itself is allowed.
  SetUser(copy, 2, "NOMENU", AccessWith({21}));
  SetUser(copy, 3, "BANKER", AccessWith({11, 26}));
  struct Case {
    std::string password, report;
    bool allowed;
  };
  // The cases cross the users with reports of both menus. The lower-case password shows that case
  // doesn't matter on entry, and the manager gets in without a slot being set up for him here.
  const std::vector<Case> cases = {
      {"CLERK", "trial-balance", true},   {"clerk", "trial-balance", true},
      {"CLERK", "profit-loss", false},    {"CLERK", "unused-cheques", false},
      {"NOMENU", "trial-balance", false}, {"BANKER", "unused-cheques", true},
      {"BANKER", "chart", false},         {std::string(kManager), "unused-cheques", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.password + " " + c.report);
    const Outcome o = RunCli({copy.string(), c.report, "--password-stdin"}, c.password + "\n");
    if (c.allowed) {
      EXPECT_EQ(o.status, 0) << o.err;
      EXPECT_FALSE(o.out.empty());
    } else {
      EXPECT_EQ(o.status, 1);
      EXPECT_EQ(o.err, "kav-report: No access allowed\n");
      EXPECT_EQ(o.out, "");
    }
  }
  fs::remove_all(copy);
}

TEST_F(KavReportTest, EveryRefusalIsOneLineAndStatusOneWithNothingPrinted) {
  // Paths in the expected messages are built from this string, since the folder has another name
  // in each run.
  const std::string d = dir().string();
  const std::string pw = std::string(kManager) + "\n";
  // The line is the message without the program name in front and the newline behind, both added
  // in the loop below.
  struct Case {
    std::vector<std::string> args;
    std::string stdin_text;
    std::string line;
  };
  // Some cases differ only in a detail. An empty input is told apart from a wrong password;
  // 2026-02-30 has the right form but is no day; 2=1,02=1 shows that banks are compared as numbers
  // and not as text; bank 100 is refused as no BANK=AMOUNT at all, since banks go up to 99.
  const std::vector<Case> cases = {
      {{d, "trial-balance", "--password-stdin"}, "WRONG\n", "Invalid password"},
      {{d, "trial-balance", "--password-stdin"}, "", "no password on standard input"},
      {{d, "trial-balance"},
       "",
       "no terminal to ask the password on; give it with --password-stdin"},
      {{d, "trial-balance", "--password-stdin", "--bogus", "1"},
       pw,
       "trial-balance has no option --bogus"},
      {{d, "chart", "--password-stdin", "--start", "2026-01-01"},
       pw,
       "chart has no option --start"},
      {{d, "trial-balance", "--password-stdin", "--paged"},
       pw,
       "trial-balance has no option --paged"},
      {{d, "ledger-summary", "--password-stdin"},
       pw,
       "unknown report ledger-summary (kav-report --help lists them)"},
      {{d, "trial-balance", "--password-stdin", "--format", "docx"},
       pw,
       "--format takes text, prn, csv, xlsx, pdf or html"},
      {{d, "trial-balance", "--password-stdin", "--format", "pdf", "--paper", "a5"},
       pw,
       "--paper takes a4 or letter"},
      {{d, "trial-balance", "--password-stdin", "--format", "csv", "--paper", "a4"},
       pw,
       "--paper is for --format pdf only"},
      {{"--pdf-of", d + "/PRINTOUT/KAV99999"},
       "",
       "no printout " + d + "/PRINTOUT/KAV99999.PRN"},
      {{"--pdf-of", d + "/PRINTOUT/KAV99999", "--format", "xlsx"}, "", "--pdf-of gives a PDF only"},
      {{"--pdf-of", d + "/PRINTOUT/KAV99999", d, "trial-balance"},
       "",
       "usage: kav-report --pdf-of JOB [DIR] [--out FILE]"},
      {{d, "trial-balance", "--password-stdin", "--from"}, pw, "--from needs a value"},
      {{d, "batches", "--password-stdin", "--start", "2026-02-30"},
       pw,
       "--start 2026-02-30: Invalid date"},
      {{d, "batches", "--password-stdin", "--from-batch", "12a"},
       pw,
       "--from-batch 12a: not a number of the field 99999"},
      {{d, "batches", "--password-stdin", "--date", "31/13/26"},
       pw,
       "--date 31/13/26: Invalid date"},
      {{d, "trial-balance", "--password-stdin", "--from", "1000-10-01-7"},
       pw,
       "--from 1000-10-01-7: does not fit the field @! NNNN-99-99"},
      {{d + "/nowhere", "trial-balance", "--password-stdin"},
       pw,
       "data directory not found: " + d + "/nowhere"},
      {{d, "trial-balance", "--password-stdin", "--out", d + "/TB.TXT"},
       pw,
       "--out " + d + "/TB.TXT lies in the data directory, which kav-report never writes"},
      {{d}, pw, "usage: kav-report DIR REPORT [options] (--help lists them)"},
      {{d, "cheque-register", "--password-stdin", "--to-employee", "SMITH"},
       pw,
       "--to-employee is for the payroll's cheques (--cheques P)"},
      {{d, "cheque-register", "--password-stdin", "--order", "P"}, pw, "--order P: A, C or D"},
      {{d, "reconciliation-summary", "--password-stdin", "--statement", "1=ten"},
       pw,
       "--statement 1=ten: an amount, or BANK=AMOUNT,..."},
      {{d, "reconciliation-detail", "--password-stdin", "--statement", "1=5,1=6"},
       pw,
       "--statement 1=5,1=6: bank 1 is given twice"},
      {{d, "reconciliation-summary", "--password-stdin", "--statement", "2=1,02=1"},
       pw,
       "--statement 2=1,02=1: bank 2 is given twice"},
      {{d, "reconciliation-summary", "--password-stdin", "--statement", "100=1"},
       pw,
       "--statement 100=1: an amount, or BANK=AMOUNT,..."},
      {{d, "account-scan", "--password-stdin", "--finish", "2027-06-30"},
       pw,
       "--finish 2027-06-30: Date must not exceed current period date"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    const Outcome o = RunCli(c.args, c.stdin_text);
    EXPECT_EQ(o.status, 1);
    // Comparing the whole error text, and not just searching in it, is what proves that there is
    // exactly one line.
    EXPECT_EQ(o.err, "kav-report: " + c.line + "\n");
    EXPECT_EQ(o.out, "");
  }
  // One of the cases names this file as its output, and the refusal must come before the file is
  // created.
  EXPECT_FALSE(fs::exists(dir() / "TB.TXT"));
}

TEST_F(KavReportTest, ALedgerWithAChangeLeftHalfMadeIsLeftForKavToRecover) {
  const fs::path copy = CopyOfLedger("kav-report-journal");
  // The content is no real journal; a file of this name is enough for the refusal.
  std::ofstream(copy / "KAVTRANS.JNL", std::ios::binary) << "not yet rolled back";
  const std::map<std::string, std::string> before = Snapshot(copy);
  const Outcome o =
      RunCli({copy.string(), "trial-balance", "--password-stdin"}, std::string(kManager) + "\n");
  EXPECT_EQ(o.status, 1);
  EXPECT_EQ(o.err, "kav-report: " + copy.string() +
                       " holds a change left half-made: start kav on it once\n");
  EXPECT_EQ(o.out, "");
  // The journal has to survive the refusal as well, because kav needs it to recover the ledger.
  EXPECT_TRUE(Snapshot(copy) == before);
  fs::remove_all(copy);
}

TEST_F(KavReportTest, ATableThatListsDamageIsRefusedByName) {
  const fs::path copy = CopyOfLedger("kav-report-damage");
  // A torn record after the last: the file is no whole number of records.
  const fs::path chart = copy / "ACC001.DBF";
  std::string bytes = ReadBytes(chart);
  // A DBF file may end with the byte 1A. It is taken off first, so that the five bytes added next
  // follow directly on the last record and look like the start of another one.
  if (!bytes.empty() && bytes.back() == '\x1a') bytes.pop_back();
  bytes += " torn";
  std::ofstream(chart, std::ios::binary | std::ios::trunc) << bytes;
  const Outcome o =
      RunCli({copy.string(), "trial-balance", "--password-stdin"}, std::string(kManager) + "\n");
  EXPECT_EQ(o.status, 1);
  // Only the beginning, with the name of the table, is fixed here; the next check makes sure that
  // the rest still fits on one line.
  EXPECT_EQ(o.err.rfind("kav-report: ACC001.DBF is damaged: ", 0), 0u) << o.err;
  EXPECT_EQ(std::count(o.err.begin(), o.err.end(), '\n'), 1);
  EXPECT_EQ(o.out, "");
  fs::remove_all(copy);
}

TEST_F(KavReportTest, TheTrialBalanceCsvHasOneRowPerPrintedLineAndItsTotals) {
  const Outcome o = RunCli({dir().string(), "trial-balance", "--password-stdin", "--format", "csv"},
                           std::string(kManager) + "\n");
  ASSERT_EQ(o.status, 0) << o.err;
  std::istringstream rows(o.out);
  std::string line;
  std::getline(rows, line);
  EXPECT_EQ(line, "row,account,description,debit,credit\r");
  int64_t debit = 0, credit = 0;
  std::string totals;
  while (std::getline(rows, line)) {
    if (line.rfind("account,", 0) == 0) {
      // The amounts are found from the right, as a description might hold commas. The line ends in
      // a carriage return, so the search starts one character before it. In a row ending
      // "Cash,12.50," the comma after 12.50 is found first and the one after Cash second, giving a
      // debit of 12.50 and an empty credit.
      const size_t d = line.rfind(',', line.size() - 2);
      const size_t c = line.rfind(',', d - 1);
      const std::string dr = line.substr(c + 1, d - c - 1);
      const std::string cr = line.substr(d + 1, line.size() - d - 2);
      // Turns "12.50" into 12 * 100 + 50 = 1250, and an empty column into 0. It expects amounts
      // that are not negative and have two decimals. Whole cents keep the sums exact.
      auto cents = [](const std::string& t) {
        if (t.empty()) return int64_t{0};
        const size_t dot = t.find('.');
        return int64_t{std::stoll(t.substr(0, dot)) * 100 + std::stoll(t.substr(dot + 1))};
      };
      debit += cents(dr);
      credit += cents(cr);
    } else if (line.rfind("totals,", 0) == 0) {
      totals = line;
    }
  }
  // Two sums of zero would be equal too, so this makes sure that amounts were read at all.
  EXPECT_GT(debit, 0);
  EXPECT_EQ(debit, credit);  // the demo ledger balances
  char want[64];
  // The cents are padded to two digits: 1205 becomes 12.05. The comparison is with the whole
  // totals row, carriage return included.
  std::snprintf(want, sizeof want, "totals,,TOTALS,%lld.%02lld,%lld.%02lld\r",
                static_cast<long long>(debit / 100), static_cast<long long>(debit % 100),
                static_cast<long long>(credit / 100), static_cast<long long>(credit % 100));
  EXPECT_EQ(totals, want);
}

// A value of each kind of option that its field accepts.
std::string SampleOf(std::string_view kind) {
  static const std::map<std::string_view, std::string> samples = {
      {"CODE", "1000-00-00"},
      {"DATE", "2026-12-01"},
      {"N", "1"},
      {"HEADING", "1000"},
      {"HEADING-SUB", "1000-10"},
      {"PATTERN",
       "1??"
       "?-??"
       "-??"},
      {"REF", "DE0001"},
      {"KEY", "A"},
      {"G|P", "P"},
      {"A|C|D", "C"},
      {"A|P|D", "P"},
      {"AMOUNT|BANK=AMOUNT,...", "1=10.00"},
  };
  // at throws for a kind that is not in the table, so an option of a new kind fails the test until
  // a sample is added for it.
  return samples.at(kind);
}

TEST_F(KavReportTest, EveryOptionTheHelpListsIsTakenByItsReport) {
  for (const ReportCommand& c : ReportCommands()) {
    for (std::string_view option : c.options) {
      // An entry is split at its first blank: "from CODE" gives the option --from and the kind
      // CODE, for which SampleOf has a value. An entry without a kind would find no sample.
      const size_t blank = option.find(' ');
      const std::string name(option.substr(0, blank));
      SCOPED_TRACE(std::string(c.name) + " --" + name);
      std::vector<std::string> args = {dir().string(), std::string(c.name), "--password-stdin",
                                       "--" + name, SampleOf(option.substr(blank + 1))};
      // The employee range belongs to the payroll's cheques.
      if (name.ends_with("-employee")) args.insert(args.end(), {"--cheques", "P"});
      const Outcome o = RunCli(args, std::string(kManager) + "\n");
      // Only acceptance is tested here. What an option does to the report is left to the
      // comparison with the menu.
      EXPECT_EQ(o.status, 0) << o.err;
    }
  }
}

TEST_F(KavReportTest, TheStatementTakesBanksOneToNinetyNine) {
  // The values take in both ends of the range, a bank number of two digits, several banks in one
  // option and a negative amount.
  for (const char* statement : {"10=5.00", "1=5.00,10=2.00,99=1.00", "99=-3.50"}) {
    SCOPED_TRACE(statement);
    const Outcome o = RunCli(
        {dir().string(), "reconciliation-summary", "--password-stdin", "--statement", statement},
        std::string(kManager) + "\n");
    EXPECT_EQ(o.status, 0) << o.err;
    EXPECT_FALSE(o.out.empty());
  }
}

// ---- Beside a program that changes the ledger ------------------------------

// A pipe between the test and a run of kav-report in a child process.
struct Pipe {
  // Owns both ends and closes them when it goes. After a fork each process has its own copy of
  // both, so each side should close the end it doesn't use: a reader sees the end of the pipe only
  // when every copy of the write end is closed.
  Pipe() {
    int fds[2];
    if (pipe(fds) != 0) throw std::runtime_error("no pipe");
    read_end = fds[0];
    write_end = fds[1];
  }
  ~Pipe() {
    CloseRead();
    CloseWrite();
  }
  void CloseRead() {
    // The descriptor is set to -1 as it is closed, so a second call, such as the one from the
    // destructor, does nothing. Closing the same number twice could hit a file opened in the
    // meantime.
    if (read_end >= 0) close(std::exchange(read_end, -1));
  }
  void CloseWrite() {
    if (write_end >= 0) close(std::exchange(write_end, -1));
  }
  void Signal() const {
    // A bare newline, which Receive on the other side takes as an empty line and returns from.
    const char c = '\n';
    (void)!write(write_end, &c, 1);
  }
  void Send(const std::string& text) const { (void)!write(write_end, text.data(), text.size()); }
  // The text up to the next newline; false when the pipe ended first.
  bool Receive(std::string* line = nullptr) const {
    char c = 0;
    // Reads one byte at a time so that nothing after the newline is taken out of the pipe. It
    // blocks until a byte arrives or the last write end is closed.
    while (read(read_end, &c, 1) == 1) {
      if (c == '\n') return true;
      if (line != nullptr) line->push_back(c);
    }
    return false;
  }
  int read_end = -1;
  int write_end = -1;
};

// A change held up by readers past the patience fails the test at once,
// rather than waiting on: no change below may wait for kav-report.
class NoWaitForReaders : public ReaderWait {
 public:
  // Installed for as long as the object lives, so a test limits the rule to a block by declaring
  // it there.
  NoWaitForReaders() { InstallReaderWait(this); }
  ~NoWaitForReaders() override { RemoveReaderWait(this); }
  void Begin() override { ADD_FAILURE() << "a change waited for a reader"; }
  // Gives up at the first question, after Begin has already marked the test as failed.
  bool KeepWaiting() override { return false; }
  void End() override {}
};

// Adds `cents` to the balance of the operating account: the trial balance
// shows it.
void MoveTheOperatingAccount(const DataDir& dir, int64_t cents) {
  Table chart = Table::Open(dir, FALIASES(1).ACCFILE);
  for (uint32_t r = 1; r <= chart.RecCount(); ++r) {
    chart.Goto(r);
    // Only the beginning of the account number is compared, so whatever follows in the field
    // doesn't matter.
    if (chart.Str("ACCNUMBER").rfind("10001001", 0) == 0) {
      // One account moves and no other, which is enough to make the report differ. The amount is
      // in cents: 100000 adds 1000.00.
      chart.SetMoney("ACCBAL", chart.Cents("ACCBAL") + Money::FromCents(cents));
      return;
    }
  }
  // Reached when no record matched. It marks the test as failed but returns from this helper only.
  FAIL() << "no operating account";
}

// The outcome a child process left in `folder` (out, err) with `status`.
Outcome ChildOutcome(pid_t child, const fs::path& folder) {
  int status = 0;
  // Waits for the child to end before the files are read, so they are complete.
  waitpid(child, &status, 0);
  Outcome o;
  // A child killed by a signal gives -1, which no test mistakes for an ordinary status.
  o.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  o.out = ReadBytes(folder / "out");
  o.err = ReadBytes(folder / "err");
  return o;
}

// Runs kav-report on `args` in a child process, its output into `folder`,
// the password asked by `ask`.
pid_t RunInChild(const std::vector<std::string>& args, const fs::path& folder,
                 std::function<std::optional<std::string>()> ask,
                 const std::string& stdin_text = "", std::function<void()> before = nullptr) {
  // The parent gets the process number back at once and goes on beside the child. Everything below
  // runs in the child alone, on a copy of the memory, so the callbacks captured by reference work
  // on the child's own copies.
  const pid_t child = fork();
  if (child != 0) return child;
  // Runs before kav-report starts, so a test can close inherited pipe ends here or hold the child
  // back until a signal.
  if (before) before();
  std::istringstream in(stdin_text);
  std::ofstream out(folder / "out", std::ios::binary), err(folder / "err", std::ios::binary);
  KavReportIo io{in, out, err, std::make_unique<FixedClock>(kToday, std::string(kTime)), ask, {}};
  const int status = RunKavReport(args, io);
  // The files are closed by hand because _exit runs no destructors, and text still in their
  // buffers would be lost.
  out.close();
  err.close();
  // Leaves without returning into the test framework, which would otherwise carry on with the
  // remaining tests in the child as well.
  _exit(status);
}

TEST_F(KavReportTest, AReaderAtItsPasswordPromptHoldsNoChangeUp) {
  const fs::path copy = CopyOfLedger("kav-report-prompt");
  const fs::path folder = MakeTempDir("kav-report-prompt-out");
  const Outcome before =
      RunCli({copy.string(), "trial-balance", "--password-stdin"}, std::string(kManager) + "\n");
  // One pipe for each direction: the child says on the first that it has reached the prompt, and
  // the parent sends the password on the second.
  Pipe at_prompt, typed;
  const pid_t child = RunInChild(
      {copy.string(), "trial-balance"}, folder,
      [&] {
        at_prompt.Signal();
        std::string password;
        // If the pipe ends without a whole line, the callback reports that no password was given.
        if (!typed.Receive(&password)) return std::optional<std::string>();
        return std::optional<std::string>(password);
      },
      "", [&] { typed.CloseWrite(); });
  typed.CloseRead();
  // Blocks until the child is inside its password callback, so the change below surely falls
  // within the prompt and needs no guess at the timing.
  ASSERT_TRUE(at_prompt.Receive());
  {
    // The user has not typed the password yet: the change is made at once.
    NoWaitForReaders no_wait;
    // The lock object is a temporary and is gone at the end of this statement, so it doesn't stand
    // in the way of the transaction that follows.
    EXPECT_TRUE(ReaderLock::TryExclusive(copy).held());
    Transaction change{DataDir(copy)};
    MoveTheOperatingAccount(DataDir(copy), 100000);
    change.Commit();
  }
  // The newline completes the line the child is waiting for. It is sent only after the commit, so
  // the report has to be made from the changed ledger.
  typed.Send(std::string(kManager) + "\n");
  const Outcome o = ChildOutcome(child, folder);
  EXPECT_EQ(o.status, 0) << o.err;
  // It reads the ledger after the password, as the change left it.
  EXPECT_NE(o.out, before.out);
  // A fresh run on the changed ledger gives the expected text. Together with the check before it,
  // this shows that the child's report is the new state and not the old one.
  EXPECT_EQ(o.out, RunCli({copy.string(), "trial-balance", "--password-stdin"},
                          std::string(kManager) + "\n")
                       .out);
  fs::remove_all(copy);
  fs::remove_all(folder);
}

TEST_F(KavReportTest, AReaderThatArrivesMidChangeWaitsAndReportsTheAfterState) {
  const fs::path copy = CopyOfLedger("kav-report-mid-change");
  const fs::path folder = MakeTempDir("kav-report-mid-change-out");
  const std::string pw = std::string(kManager) + "\n";
  const Outcome before = RunCli({copy.string(), "trial-balance", "--password-stdin"}, pw);
  Pipe go;
  const pid_t child =
      RunInChild({copy.string(), "trial-balance", "--password-stdin"}, folder, nullptr, pw, [&] {
        // The child gives up its copy of the write end and then waits, so kav-report doesn't start
        // until the parent is in the middle of the change.
        go.CloseWrite();
        go.Receive();
      });
  go.CloseRead();
  {
    Transaction change{DataDir(copy)};
    MoveTheOperatingAccount(DataDir(copy), 100000);
    // The first part of the change is forced out to the files, so a reader that didn't wait would
    // find it there.
    FlushAllTables();  // on disk, the journal beside it: half-applied
    ASSERT_TRUE(fs::exists(copy / kJournalFileName));
    go.Signal();
    // Time for the child to start and reach the lock. Without the pause, the next check would find
    // it running merely because it had hardly begun.
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    int status = 0;
    // With WNOHANG the call returns 0 while the child is still running. A reader that had finished
    // during the change would give its process number instead.
    EXPECT_EQ(waitpid(child, &status, WNOHANG), 0) << "the reader did not wait for the change";
    // The second part makes the halfway state recognisable: after the first step the account has
    // moved by 1000.00, after both by 1234.56. A report from between the two would not equal the
    // one taken afterwards.
    MoveTheOperatingAccount(DataDir(copy), 23456);
    change.Commit();
  }
  const Outcome o = ChildOutcome(child, folder);
  EXPECT_EQ(o.status, 0) << o.err;
  EXPECT_EQ(o.err, "");
  const Outcome after = RunCli({copy.string(), "trial-balance", "--password-stdin"}, pw);
  EXPECT_NE(after.out, before.out);
  EXPECT_EQ(o.out, after.out);
  fs::remove_all(copy);
  fs::remove_all(folder);
}

// An output stream that notes whether the readers' lock of `dir` was held by
// anyone while it was written to.
class LockProbe : public std::streambuf {
 public:
  // The buffer sets up no space of its own, so each write to the stream arrives at overflow or
  // xsputn and is probed there and then.
  explicit LockProbe(fs::path dir) : dir_(std::move(dir)) {}
  bool held_while_writing() const { return held_while_writing_; }
  const std::string& text() const { return text_; }

 protected:
  int overflow(int c) override {
    Probe();
    if (c != traits_type::eof()) text_.push_back(static_cast<char>(c));
    // not_eof turns an end-of-file argument into another value, since returning end-of-file would
    // tell the stream that the write had failed.
    return traits_type::not_eof(c);
  }
  std::streamsize xsputn(const char* s, std::streamsize n) override {
    Probe();
    text_.append(s, static_cast<size_t>(n));
    return n;
  }

 private:
  void Probe() {
    // An exclusive lock can't be had while a reader holds the file, so failing to get it means
    // that it is held. The attempt lets go at once, and the flag stays set after a single hit.
    if (!ReaderLock::TryExclusive(dir_).held()) held_while_writing_ = true;
  }
  fs::path dir_;
  bool held_while_writing_ = false;
  std::string text_;
};

TEST_F(KavReportTest, TheReadersLockIsNotHeldWhileTheReportIsWritten) {
  ASSERT_TRUE(fs::exists(dir() / kReaderLockFile));
  for (const char* report : {"trial-balance", "reconciliation-detail"}) {
    SCOPED_TRACE(report);
    LockProbe probe(dir());
    std::ostream out(&probe);
    std::istringstream in(std::string(kManager) + "\n");
    std::ostringstream err;
    KavReportIo io{in,
                   out,
                   err,
                   std::make_unique<FixedClock>(kToday, std::string(kTime)),
                   [] { return std::optional<std::string>(); },
                   {}};
    EXPECT_EQ(RunKavReport({dir().string(), report, "--password-stdin"}, io), 0) << err.str();
    // If nothing had been written there would have been no probe, and the next check would pass
    // without having tested anything.
    EXPECT_FALSE(probe.text().empty());
    EXPECT_FALSE(probe.held_while_writing());
  }
}

TEST_F(KavReportTest, ALedgerWithACrashJournalIsRefusedUnderTheLock) {
  // A journal a program left when it died: no live program holds it.
  const fs::path copy = CopyOfLedger("kav-report-crash");
  { std::ofstream(copy / kJournalFileName, std::ios::binary) << "KAVJRNL1 left by a crash"; }
  const std::map<std::string, std::string> before = Snapshot(copy);
  // The journal here belongs to nobody, so the run has to refuse at once, and this object fails
  // the test if a wait for readers begins.
  NoWaitForReaders no_wait;
  const Outcome o =
      RunCli({copy.string(), "trial-balance", "--password-stdin"}, std::string(kManager) + "\n");
  EXPECT_EQ(o.status, 1);
  EXPECT_EQ(o.err, "kav-report: " + copy.string() +
                       " holds a change left half-made: start kav on it once\n");
  EXPECT_TRUE(Snapshot(copy) == before);
  // The lock was let go again.
  EXPECT_TRUE(ReaderLock::TryExclusive(copy).held());
  fs::remove_all(copy);
}

// ---- The output file --------------------------------------------------------

TEST_F(KavReportTest, OutNeverReachesAFileOfTheLedger) {
  const fs::path copy = CopyOfLedger("kav-report-links");
  const fs::path folder = MakeTempDir("kav-report-links-out");
  // The target doesn't exist yet. Writing through the link would create a journal in the ledger,
  // and a ledger with a journal is refused as half-changed.
  fs::create_symlink(copy / kJournalFileName, folder / "dangling.csv");
  fs::create_symlink(copy / "ACC001.DBF", folder / "chart-link.csv");
  // A hard link looks like an ordinary file outside the ledger, and its path leads nowhere near
  // it. It can be recognised only as being the same file as one in the data directory.
  fs::create_hard_link(copy / "ACC001.DBF", folder / "chart.csv");
  // Here the path lies outside and only leads into the ledger when the link is followed, so
  // comparing the text of the paths would not be enough.
  fs::create_directory_symlink(copy, folder / "ledger");
  const std::map<std::string, std::string> before = Snapshot(copy);
  struct Case {
    fs::path out;
    std::string line;
  };
  const std::vector<Case> cases = {
      {folder / "dangling.csv", " is a symbolic link; name the file itself"},
      {folder / "chart-link.csv", " is a symbolic link; name the file itself"},
      {folder / "chart.csv", " is a file of the data directory, which kav-report never writes"},
      {folder / "ledger" / "TB.CSV", " lies in the data directory, which kav-report never writes"},
      {copy / "PRINTOUT" / "TB.CSV", " lies in the data directory, which kav-report never writes"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.out.string());
    const Outcome o = RunCli({copy.string(), "trial-balance", "--password-stdin", "--format", "csv",
                              "--out", c.out.string()},
                             std::string(kManager) + "\n");
    EXPECT_EQ(o.status, 1);
    EXPECT_EQ(o.err, "kav-report: --out " + c.out.string() + c.line + "\n");
  }
  EXPECT_TRUE(Snapshot(copy) == before);
  // The snapshot would show a new journal too; this names the case of the dangling link outright.
  EXPECT_FALSE(fs::exists(copy / kJournalFileName));
  fs::remove_all(copy);
  fs::remove_all(folder);
}

TEST_F(KavReportTest, OutReplacesARegularFileOnlyWhenTheReportIsWhole) {
  const fs::path folder = MakeTempDir("kav-report-replace");
  const fs::path out = folder / "tb.txt";
  std::ofstream(out) << "last month's report";
  // Permissions that a newly made file is unlikely to get by itself, so that the check after the
  // run shows they were carried over.
  fs::permissions(out, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  const Outcome o =
      RunCli({dir().string(), "trial-balance", "--password-stdin", "--out", out.string()},
             std::string(kManager) + "\n");
  EXPECT_EQ(o.status, 0) << o.err;
  EXPECT_EQ(ReadBytes(out), RunCli({dir().string(), "trial-balance", "--password-stdin"},
                                   std::string(kManager) + "\n")
                                .out);
  EXPECT_EQ(fs::status(out).permissions(),
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);

  // A report that cannot be written whole leaves the previous file as it was,
  // and nothing of its own beside it.
  std::ofstream(out, std::ios::trunc) << "last month's report";
  const fs::path printout = folder / "printout.txt";
  std::ofstream(printout) << std::string(100000, 'x');
  // WriteOutput returns an empty string when all went well and a message otherwise. The first file
  // can be read and the second is missing, so the failure comes with part of the output already in
  // hand.
  EXPECT_NE(WriteOutput(out, dir(), {printout, folder / "missing.txt"}), "");
  // The size limit holds for a whole process and can't be raised again without privilege, so it is
  // set in a child that ends straight afterwards.
  const pid_t child = fork();
  if (child == 0) {
    // Files of this process may not grow past 4 KiB: the write fails part-way.
    signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{4096, 4096};
    setrlimit(RLIMIT_FSIZE, &limit);
    // The result travels back as the exit status: 0 when the message names the size limit, 1 for
    // anything else. The printout of 100000 bytes is far above the 4096 allowed.
    _exit(WriteOutput(out, dir(), {printout}).find("File too large") != std::string::npos ? 0 : 1);
  }
  int status = 0;
  waitpid(child, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  // Stands for both failed attempts, the missing file and the size limit.
  EXPECT_EQ(ReadBytes(out), "last month's report");
  std::set<std::string> left;
  for (const auto& e : fs::directory_iterator(folder)) left.insert(e.path().filename().string());
  // Any temporary file left behind by the failed attempts would show up here as a third name.
  EXPECT_EQ(left, (std::set<std::string>{"printout.txt", "tb.txt"}));
  fs::remove_all(folder);
}

TEST_F(KavReportTest, ADeviceThatCannotTakeTheReportIsLeftInPlace) {
  // A node of the full device of its own where this test may make one (the
  // device itself is never at risk), else the machine's.
  const fs::path folder = MakeTempDir("kav-report-device");
  fs::path full = folder / "full";
  // Making a device node needs privilege. Major 1, minor 7 is the full device of Linux, where each
  // write fails for lack of space; without the privilege the test uses the existing one.
  if (mknod(full.c_str(), S_IFCHR | 0666, makedev(1, 7)) != 0) full = "/dev/full";
  const Outcome o =
      RunCli({dir().string(), "trial-balance", "--password-stdin", "--out", full.string()},
             std::string(kManager) + "\n");
  EXPECT_EQ(o.status, 1);
  EXPECT_EQ(o.err, "kav-report: cannot write " + full.string() + ": No space left on device\n");
  // A regular output file is replaced as a whole. A device must be written to directly, and this
  // shows that it was neither removed nor replaced by a file.
  EXPECT_TRUE(fs::is_character_file(full));
  fs::remove_all(folder);
}

TEST_F(KavReportTest, AClosedOutputEndsTheRunQuietly) {
  // The program itself: its report runs in a child process of its own.
  const std::string program = std::string(KAV_BINARY_DIR) + "/kav-report";
  ASSERT_TRUE(fs::exists(program));
  const fs::path folder = MakeTempDir("kav-report-pipe");
  Pipe password, output;
  // Closed before the fork, so no process holds a read end any more and the first write to the
  // pipe is sure to fail.
  output.CloseRead();  // the reader has gone: `| head` that ended
  // The line is short enough to wait in the pipe's buffer, so it can be sent before there is a
  // process to read it.
  password.Send(std::string(kManager) + "\n");
  const pid_t child = fork();
  if (child == 0) {
    dup2(password.read_end, 0);
    dup2(output.write_end, 1);
    // The program would otherwise hold a write end of its own standard input and could never see
    // the end of it.
    password.CloseWrite();
    const int err = open((folder / "err").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    dup2(err, 2);
    // A program inherits ignored signals across exec. Setting the default makes the run
    // independent of how the test program was started.
    signal(SIGPIPE, SIG_DFL);
    execl(program.c_str(), program.c_str(), dir().c_str(), "account-scan", "--password-stdin",
          static_cast<char*>(nullptr));
    // Reached only if the program could not be started; the status then differs from the one
    // expected and the test fails.
    _exit(127);
  }
  password.CloseWrite();
  int status = 0;
  waitpid(child, &status, 0);
  EXPECT_EQ(ReadBytes(folder / "err"), "");
  // The program has to exit by itself with its own status for this case. Being killed by the
  // broken pipe signal would fail the first half of the condition.
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == kClosedOutputStatus) << status;
  fs::remove_all(folder);
}

// A plain test without the fixture, since the help needs neither a ledger nor a password.
TEST(KavReportHelp, ListsEveryReportWithItsOptions) {
  const Outcome o = RunCli({"--help"});
  EXPECT_EQ(o.status, 0);
  for (const char* name : {"trial-balance", "profit-loss", "balance-sheet", "chart", "batches",
                           "batch-status", "unused-cheques", "--from CODE", "--from-batch N",
                           "--paged", "--password-stdin", "--format text|prn|csv"}) {
    EXPECT_NE(o.out.find(name), std::string::npos) << name;
  }
  // How a short code is read, in the screen's own terms.
  EXPECT_NE(o.out.find("--to 4 on\nthe offered ZZZZ-99-99 is 4ZZZ-99-99"), std::string::npos);
  std::istringstream lines(o.out);
  // Keeps each line of the help within 79 characters, so that it doesn't wrap on a terminal of 80
  // columns.
  for (std::string line; std::getline(lines, line);) EXPECT_LE(line.size(), 79u) << line;
}

}  // namespace
}  // namespace kav
