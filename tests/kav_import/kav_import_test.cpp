// kav-import on a demo ledger: the statement listed with its matches, the
// sure ones applied with --apply-sure and never twice, and its refusals (a
// wrong password, a user without write access to the reconciliation, a
// ledger in use, a file that does not read, a statement of another account)
// one line and status 1 with nothing changed.
#include "app/kav_import.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "app/startup.h"
#include "demo/demo_ledger.h"
#include "ledger/delivered.h"
#include "ledger/file_set.h"
#include "platform/storage/data_dir_lock.h"
#include "platform/storage/dbf_table.h"
#include "shell/password_hash.h"

namespace kav {
namespace {

namespace fs = std::filesystem;

// Runs the importer in-process against a throwaway demo ledger and judges it by exit status, its
// two output streams and the bytes left on disk. The fixture builds the ledger first and then
// derives an MT940 statement from its unpresented bank items, so the expected matches come from
// the ledger itself. RunCli feeds the password through a string stream and fixes the clock, by
// default at the date the demo ledger was made for. Tests of refusals and of repeated runs compare
// directory snapshots taken before and after.
const Date kToday = Date::FromYmd(2026, 12, 22);
constexpr std::string_view kManager = "KAVIMPT7";

std::string ReadBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

fs::path MakeTempDir(const char* stem) {
  // mkdtemp replaces the six X's in place, so it needs the string's own writable buffer, which
  // then holds the name of the directory made.
  std::string pattern = (fs::temp_directory_path() / (std::string(stem) + "-XXXXXX")).string();
  if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("no temporary directory");
  return pattern;
}

// Keys are paths relative to dir and values are whole file contents, so comparing two snapshots
// shows a file added, removed or altered by a single byte. Empty directories leave no trace in it.
std::map<std::string, std::string> Snapshot(const fs::path& dir) {
  std::map<std::string, std::string> files;
  for (const auto& e : fs::recursive_directory_iterator(dir)) {
    if (e.is_regular_file()) files[fs::relative(e.path(), dir).string()] = ReadBytes(e.path());
  }
  return files;
}

struct Outcome {
  int status = 0;
  std::string out, err;
};

// Each call gets fresh streams and a fresh clock, so two runs in one test share nothing but the
// files on disk. The newline ends the password line that --password-stdin reads.
Outcome RunCli(std::vector<std::string> args, const std::string& password = std::string(kManager),
               Date today = kToday) {
  std::istringstream in(password + "\n");
  std::ostringstream out, err;
  KavImportIo io{in, out, err, std::make_unique<FixedClock>(today, "10:30:00"),
                 [] { return std::optional<std::string>(); }};
  Outcome o;
  o.status = RunKavImport(args, io);
  o.out = out.str();
  o.err = err.str();
  return o;
}

// The sign is dropped because the D or C mark in the :61: line carries it, and MT940 wants a
// decimal comma: -75.10 becomes 75,10. This relies on ToString writing a decimal point.
std::string Mt940Amount(Money m) {
  std::string text = ToString(m.Abs());
  text[text.find('.')] = ',';
  return text;
}

// An MT940 statement of bank 1 that clears every unpresented cheque and
// deposit of the ledger, closing at the bank account's ledger balance.
std::string StatementOfBank1(const fs::path& dir, int* cheques) {
  const FileNames files = FALIASES(1);
  const DataDir d(dir);
  std::ostringstream sta;
  sta << ":20:KAVTEST\r\n:25:0320150/4471203\r\n:28C:1/1\r\n:60F:C261201GBP0,00\r\n";
  *cheques = 0;
  int n = 0;
  // The loop goes over pointers so that the body can tell the cheque file from the deposit file by
  // address alone.
  for (const std::string* name : {&files.BRCFILE, &files.BRDFILE}) {
    Table t = Table::Open(d, *name);
    for (t.GoTop(); !t.Eof(); t.Skip()) {
      if (t.Int("BRFBANK") != 1 || t.Bool("BRFPRESENT")) continue;
      const Money a = t.Cents("BRFAMT");
      std::string ref = t.Str("BRFREF");
      while (!ref.empty() && ref.front() == ' ') ref.erase(0, 1);
      const bool cheque = name == &files.BRCFILE;
      *cheques += cheque;
      // Dtos gives YYYYMMDD, and dropping two characters leaves the YYMMDD of a :61: line:
      // 20261205 becomes 261205. The counter n runs on across both files, so no two lines share a
      // bank reference after the slashes.
      sta << ":61:" << t.DateOf("BRFDATE").Dtos().substr(2) << (a.IsNegative() ? "D" : "C")
          << Mt940Amount(a) << (cheque ? "NCHK" : "NTRF") << ref << "//T" << ++n << "\r\n"
          << ":86:" << (cheque ? "CHEQUE " : "PAID IN ") << ref << "\r\n";
    }
  }
  Table chart = Table::Open(d, files.ACCFILE);
  (void)chart.Locate([](const Table& a) { return a.Str("ACCNUMBER") == "10001001"; });
  sta << ":62F:C261222GBP" << Mt940Amount(chart.Cents("ACCBAL")) << "\r\n-\r\n";
  return sta.str();
}

class KavImportTest : public ::testing::Test {
 protected:
  // The order matters: the statement is read out of the finished ledger. It is written beside
  // dir_, not in it, so it never appears in a snapshot. The last check keeps the count comparisons
  // in the tests from passing on a ledger with no open cheques.
  void SetUp() override {
    dir_ = MakeTempDir("kav-import-test");
    ASSERT_TRUE(LayDownDataDirectory(dir_).ok);
    DemoOptions o;
    o.manager_password = std::string(kManager);
    o.today = kToday;
    ASSERT_TRUE(MakeDemoLedger(DataDir(dir_), o).ok);
    file_ = dir_.parent_path() / (dir_.filename().string() + ".sta");
    std::ofstream(file_, std::ios::binary) << StatementOfBank1(dir_, &cheques_);
    ASSERT_GT(cheques_, 0);
  }
  // GoogleTest calls this even after a fatal failure in SetUp, when some paths may not exist; the
  // error_code overloads report that without throwing.
  void TearDown() override {
    std::error_code ec;
    fs::remove_all(dir_, ec);
    fs::remove(file_, ec);
  }

  // Tests replace entries by index, the statement path at 1 and the bank number at 3, so the
  // leading order must stay; extra options go at the end.
  std::vector<std::string> Args(std::vector<std::string> more = {}) {
    std::vector<std::string> args = {dir_.string(), file_.string(), "--bank", "1",
                                     "--password-stdin"};
    args.insert(args.end(), more.begin(), more.end());
    return args;
  }

  // The search resumes one character after each hit, so overlapping occurrences count separately:
  // "aa" is found twice in "aaa".
  int Count(const std::string& text, std::string_view word) {
    int n = 0;
    for (size_t at = text.find(word); at != std::string::npos; at = text.find(word, at + 1)) ++n;
    return n;
  }

  fs::path dir_, file_;
  int cheques_ = 0;
};

TEST_F(KavImportTest, ListsTheStatementWithItsMatchesAndChangesNothing) {
  const auto before = Snapshot(dir_);
  const Outcome o = RunCli(Args());
  ASSERT_EQ(o.status, 0) << o.err;
  EXPECT_EQ(o.err, "");
  EXPECT_NE(o.out.find("MT940 statement of account 4471203, for bank 1 Harbour Bank"),
            std::string::npos)
      << o.out;
  // Only cheques are expected to be sure. A deposit line must still get some proposal, since the
  // next check allows no unmatched line.
  EXPECT_EQ(Count(o.out, "sure    cheque "), cheques_) << o.out;
  EXPECT_EQ(Count(o.out, "unmatched"), 0) << o.out;
  EXPECT_EQ(Snapshot(dir_), before);
}

TEST_F(KavImportTest, CsvHasOneRowPerProposedItem) {
  const Outcome o = RunCli(Args({"--format", "csv"}));
  ASSERT_EQ(o.status, 0) << o.err;
  EXPECT_EQ(o.out.substr(0, o.out.find('\n')),
            "line,date,amount,cheque,reference,bank_id,text,status,proposal,reason,item,"
            "item_ref,item_date,item_amount,item_narration");
  // The pattern spans three columns: status sure, proposal 1, and the start of the quoted reason.
  EXPECT_EQ(Count(o.out, ",sure,1,\"cheque "), cheques_) << o.out;
}

TEST_F(KavImportTest, AppliesTheSureMatchesOnceOnly) {
  const Outcome first = RunCli(Args({"--apply-sure"}));
  ASSERT_EQ(first.status, 0) << first.err;
  EXPECT_NE(first.out.find("Applied " + std::to_string(cheques_) +
                           " line(s): " + std::to_string(cheques_) + " item(s) marked presented"),
            std::string::npos)
      << first.out;
  const auto after = Snapshot(dir_);
  const Outcome again = RunCli(Args({"--apply-sure"}));
  ASSERT_EQ(again.status, 0) << again.err;
  // The second run still lists the cheque lines, now marked as applied, while its summary counts
  // nothing new and the files stay byte for byte the same.
  EXPECT_EQ(Count(again.out, "      applied"), cheques_) << again.out;
  EXPECT_NE(again.out.find("Applied 0 line(s): 0 item(s) marked presented"), std::string::npos);
  EXPECT_EQ(Snapshot(dir_), after);
}

// Slots are record numbers from 1. Blank rows are appended until the slot exists, and a row
// already there has its password and access overwritten.
void SetUser(const fs::path& dir, uint32_t slot, std::string_view password,
             const std::string& access) {
  const FileNames files = FALIASES(1);
  Table pas = Table::Open(DataDir(dir), files.PASFILE);
  while (pas.RecCount() < slot) pas.AppendBlank();
  pas.Goto(slot);
  pas.SetStr("PASSWORD", ENCRIPT(password));
  pas.SetStr("PASACCESSA", access);
}

// The access string with `letter` at the given 1-based positions.
std::string AccessWith(std::initializer_list<std::pair<int, char>> positions) {
  // Positions not named stay blank. Position 11 is index 10, so {11, 'W'} and {30, 'R'} set
  // indexes 10 and 29 of the 31.
  std::string access(31, ' ');
  for (auto [p, letter] : positions) access[static_cast<size_t>(p - 1)] = letter;
  return access;
}

// One row of the refusal table: err is the complete expected error output, and name only labels a
// failure.
struct Refused {
  const char* name;
  std::vector<std::string> extra;
  std::string password;
  std::string err;
};

TEST_F(KavImportTest, RefusalsAreOneLineAndChangeNothing) {
  // Banking (main menu K) is position 11; bank reconciliation (G) 30.
  SetUser(dir_, 1, "READER", AccessWith({{11, 'W'}, {30, 'R'}}));
  SetUser(dir_, 2, "NOBANK", AccessWith({{11, 'W'}, {24, 'W'}}));
  // Taken after both users are written, so their rows are not counted as changes. The single
  // comparison after the loop covers all the cases together.
  const auto before = Snapshot(dir_);
  const Refused cases[] = {
      {"WrongPassword", {}, "NOSUCH", "kav-import: Invalid password\n"},
      {"NoReconciliation", {}, "NOBANK", "kav-import: No access allowed\n"},
      {"ReadOnlyCannotApply", {"--apply-sure"}, "READER", "kav-import: Action not allowed\n"},
      {"ReadOnlyCannotList", {}, "READER", "kav-import: Action not allowed\n"},
      {"UnknownOption",
       {"--sure"},
       std::string(kManager),
       "kav-import: unknown option --sure (kav-import --help lists them)\n"},
  };
  for (const Refused& c : cases) {
    const Outcome o = RunCli(Args(c.extra), c.password);
    EXPECT_EQ(o.status, 1) << c.name;
    EXPECT_EQ(o.err, c.err) << c.name;
    EXPECT_EQ(o.out, "") << c.name;
  }
  EXPECT_EQ(Snapshot(dir_), before);
}

TEST_F(KavImportTest, AnotherAccountsStatementIsAppliedOnlyWhenAccepted) {
  std::vector<std::string> args = Args({"--apply-sure"});
  args[3] = "2";
  const auto before = Snapshot(dir_);
  const Outcome o = RunCli(args);
  EXPECT_EQ(o.status, 1);
  EXPECT_EQ(o.err, "kav-import: Account 4471203 is not bank 2's (--accept-account applies it)\n");
  EXPECT_EQ(Snapshot(dir_), before);
}

// 62 days after 22 December 2026 is 22 February 2027. The password is the manager's, which the
// other tests use successfully, so the date alone brings the refusal.
TEST_F(KavImportTest, ASessionDateOutsideTheOpenPeriodIsReadOnly) {
  // Two months on: the ledger is read-only, as kav makes it on that date.
  const Outcome o = RunCli(Args(), std::string(kManager), kToday + 62);
  EXPECT_EQ(o.status, 1);
  EXPECT_EQ(o.err, "kav-import: Action not allowed\n");
}

TEST_F(KavImportTest, ALedgerInUseIsRefused) {
  // The lock must stay in scope until RunCli returns, or the importer would find the ledger free.
  const DataDirLock held = DataDirLock::TryLock(dir_);
  ASSERT_TRUE(held.held());
  const Outcome o = RunCli(Args());
  EXPECT_EQ(o.status, 1);
  // rfind from position 0 can match only at the start, so this tests a prefix and leaves the rest
  // of the message open.
  EXPECT_EQ(o.err.rfind("kav-import: Ledger in use by another KAV session", 0), 0u) << o.err;
}

TEST_F(KavImportTest, AFileThatDoesNotReadIsNamedWithItsLine) {
  // The temporary stream closes at the end of the statement, so the new text is on disk before the
  // importer opens it. Read as YYMMDD, 261340 has month 13 and day 40, and it stands on the third
  // line, the one the message must name.
  std::ofstream(file_, std::ios::binary) << ":20:X\r\n:25:4471203\r\n:61:261340C1,00NTRF\r\n";
  const Outcome o = RunCli(Args());
  EXPECT_EQ(o.status, 1);
  EXPECT_EQ(o.err,
            "kav-import: " + file_.filename().string() + " line 3: date 261340 is no date\n");
}

TEST_F(KavImportTest, ARefusalIsOneLineThatFitsTheTerminal) {
  // A long file name and a long reason: shortened, never past column 79.
  const fs::path csv = dir_.parent_path() / "harbour-bank-operating-account-statement-2027-01.csv";
  std::ofstream(csv, std::ios::binary) << "05.01.2027;10:20:25;-12,50;Coffee\n";
  std::vector<std::string> args = Args();
  args[1] = csv.string();
  const auto before = Snapshot(dir_);
  const Outcome o = RunCli(args);
  // Removed here because TearDown knows only dir_ and file_, and before the checks so that a
  // failing ASSERT cannot leave it behind.
  fs::remove(csv);
  EXPECT_EQ(o.status, 1);
  ASSERT_FALSE(o.err.empty());
  // The first newline must also be the last character, which proves there is exactly one line. The
  // width check then leaves that newline out: the 12-character prefix and the 52-character file
  // name alone would take 64 of the 79 columns.
  EXPECT_EQ(o.err.find('\n'), o.err.size() - 1) << o.err;
  EXPECT_LE(o.err.size() - 1, 79u) << o.err;
  EXPECT_NE(o.err.find("no CSV layout"), std::string::npos) << o.err;
  EXPECT_EQ(Snapshot(dir_), before);
}

}  // namespace
}  // namespace kav
