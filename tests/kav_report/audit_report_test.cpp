// kav-report audit-trail and verify: the manager's only; the trail printed
// and as CSV, a record a row, from --start to --finish; verify says the
// trail is whole on the demo ledger, and after a line of a posted batch is
// changed by hand names it, with status 1 and its findings still written.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "app/kav_report.h"
#include "demo/demo_ledger.h"
#include "ledger/audit_trail.h"
#include "ledger/delivered.h"
#include "ledger/file_set.h"
#include "platform/storage/dbf_table.h"
#include "platform/storage/reader_lock.h"
#include "shell/password_hash.h"
#include "support/damaged_files.h"

namespace kav {
namespace {

namespace fs = std::filesystem;

// Each test drives the command-line entry point in this process against a demo ledger of its own,
// built by the fixture in a temporary directory and removed afterwards. RunCli feeds the password
// through a string stream and hands back status, output and errors as an Outcome. Expected values
// are not written down but read straight from the tables, so the tests hold whatever number of
// records the demo ledger has. Since no ledger is shared between tests, a test may add a user or
// spoil a record without upsetting the next.
constexpr std::string_view kManager = "AUDITOR1";

struct Outcome {
  int status = 0;
  std::string out;
  std::string err;
};

// The password goes in as the first line of standard input, and the callback that would ask for it
// at a terminal gives nothing, so the run can't stop to wait for a user. The arguments are taken
// by value because the password option is added to them here.
Outcome RunCli(std::vector<std::string> args, const std::string& password) {
  std::istringstream in(password + "\n");
  std::ostringstream out, err;
  args.push_back("--password-stdin");
  KavReportIo io{in,
                 out,
                 err,
                 std::make_unique<FixedClock>(Date::FromYmd(2026, 12, 22), "10:30:00"),
                 [] { return std::optional<std::string>(); },
                 {}};
  Outcome o;
  o.status = RunKavReport(args, io);
  o.out = out.str();
  o.err = err.str();
  return o;
}

class AuditReportTest : public ::testing::Test {
 protected:
  AuditReportTest() {
    std::string pattern = (fs::temp_directory_path() / "kav-audit-report-XXXXXX").string();
    // mkdtemp writes the chosen name over the X's in place, which is why the pattern is a string
    // of its own and is read back afterwards.
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("no temporary directory");
    dir_ = pattern;
    if (!LayDownDataDirectory(dir_).ok) throw std::runtime_error("lay-down failed");
    DemoOptions o;
    o.manager_password = std::string(kManager);
    o.today = Date::FromYmd(2026, 12, 22);
    if (!MakeDemoLedger(DataDir(dir_), o).ok) throw std::runtime_error("no demo ledger");
    ReaderLock::MakeLockFile(dir_);
  }
  ~AuditReportTest() override {
    // The error code overload keeps a failed removal from throwing out of the destructor.
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }

  // The table is opened anew at each call, so the count is that of the moment and not of the
  // fixture's set-up.
  int64_t Records() {
    Table t = Table::Open(DataDir(dir_), AuditTableName(1));
    return t.RecCount();
  }

  fs::path dir_;
};

TEST_F(AuditReportTest, OnlyTheManagerPrintsTheTrailOrChecksIt) {
  {
    Table pas = Table::Open(DataDir(dir_), FALIASES(1).PASFILE);
    while (pas.RecCount() < 1) pas.AppendBlank();
    pas.Goto(1);
    pas.SetStr("PASSWORD", ENCRIPT("CLERK"));
    // Each of the 31 positions is filled, so the refusals below can't come from a blank access
    // position.
    pas.SetStr("PASACCESSA", std::string(31, 'W'));
  }
  for (const char* report : {"audit-trail", "verify"}) {
    SCOPED_TRACE(report);
    const Outcome user = RunCli({dir_.string(), report}, "CLERK");
    EXPECT_EQ(user.status, 1);
    EXPECT_EQ(user.err, "kav-report: " + std::string(report) + " takes the manager password\n");
    EXPECT_EQ(user.out, "");
    EXPECT_EQ(RunCli({dir_.string(), report}, std::string(kManager)).status, 0);
  }
}

TEST_F(AuditReportTest, TheTrailAsCsvHasARowPerRecordWithinItsDates) {
  const Outcome all =
      RunCli({dir_.string(), "audit-trail", "--format", "csv"}, std::string(kManager));
  ASSERT_EQ(all.status, 0) << all.err;
  std::istringstream rows(all.out);
  std::string header;
  std::getline(rows, header);
  // getline takes off the line feed only, so the carriage return of the CSV row end is still on
  // the header.
  EXPECT_EQ(header, "record,utc,session_date,user,function,what,old,new,batch,seal,chain\r");
  int64_t n = 0;
  for (std::string row; std::getline(rows, row);) ++n;
  EXPECT_EQ(n, Records());
  const Outcome later =
      RunCli({dir_.string(), "audit-trail", "--format", "csv", "--start", "2099-01-01"},
             std::string(kManager));
  ASSERT_EQ(later.status, 0) << later.err;
  // The header kept its carriage return, so adding the line feed gives back the exact row, and
  // equality shows that no record follows it.
  EXPECT_EQ(later.out, header + "\n");
  const Outcome wrong =
      RunCli({dir_.string(), "audit-trail", "--finish", "31/13/26"}, std::string(kManager));
  EXPECT_EQ(wrong.status, 1);
  EXPECT_EQ(wrong.err, "kav-report: --finish 31/13/26: Invalid date\n");
}

TEST_F(AuditReportTest, VerifySaysWholeAndNamesALineChangedByHand) {
  const Outcome clean = RunCli({dir_.string(), "verify", "--format", "csv"}, std::string(kManager));
  ASSERT_EQ(clean.status, 0) << clean.err;
  EXPECT_NE(clean.out.find("Audit trail whole: " + std::to_string(Records()) + " records, "),
            std::string::npos)
      << clean.out;

  // The amount of the third line of the history, a line of a posted batch.
  const FileNames files = FALIASES(1);
  int64_t batch = 0;
  {
    Table history = Table::Open(DataDir(dir_), files.TRNFILE);
    history.Goto(3);
    batch = history.Int("TRNBATCHID");
  }
  int line = 0;
  {
    Table history = Table::Open(DataDir(dir_), files.TRNFILE);
    // Counts the records of the batch among the first three, which gives the place of record 3
    // within its batch. With batches 1, 1, 2 in those records the line is 1; with 1, 1, 1 it is 3.
    for (history.GoTop(); history.RecNo() <= 3; history.Skip()) {
      if (history.Int("TRNBATCHID") == batch) ++line;
    }
  }
  // Only the amount of the record is overwritten, as 11 characters aligned to the right.
  SetFieldBytes(dir_, files.TRNFILE, 3, "TRNAMT", "   99999.99");
  const Outcome edited = RunCli({dir_.string(), "verify"}, std::string(kManager));
  EXPECT_EQ(edited.status, 1);
  EXPECT_NE(edited.out.find("Batch " + std::to_string(batch) + ": line " + std::to_string(line) +
                            " not as sealed"),
            std::string::npos)
      << edited.out;
  // rfind from position 0 matches only at the very start of the text, so this checks the prefix
  // and leaves the rest of the message open.
  EXPECT_EQ(edited.err.rfind("kav-report: Audit trail not whole: ", 0), 0u) << edited.err;
}

}  // namespace
}  // namespace kav
