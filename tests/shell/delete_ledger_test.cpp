// Deleting the ledger from the manager menu: the two questions, the backup
// made first, what is erased and what stays, and a failed backup that
// deletes nothing.
#include "shell/delete_ledger.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <vector>
#include <string>

#include "ledger/file_set.h"
#include "ledger/system_record.h"
#include "platform/storage/dbf_table.h"
#include "platform/storage/file_store.h"
#include "platform/terminal/headless_console.h"
#include "shell/password_hash.h"
#include "shell/passwords_manager.h"
#include "shell/system_table.h"
#include "shell/terminate.h"
#include "support/chart.h"
#include "support/dir_files.h"
#include "support/ledger_fixture.h"

namespace kav {
namespace {

namespace fs = std::filesystem;

// The backup the fixture's clock (15/01/26 10:30:00) names.
constexpr const char* kBackup = "2026-01-15-103000-delete-ledger";

class DeleteLedgerTest : public ::testing::Test {
 protected:
  DeleteLedgerTest() {
    PutChart(s(), {{"10001001", "Cash at bank"}});
  }
  Session& s() { return fx_.s(); }
  bool HasFile(std::string_view name) const { return fs::exists(fx_.dir() / name); }

  // Runs DELEDGER; the end's message when it ended the program, nullopt when
  // it returned.
  std::optional<EndOfProgram> Delete(std::string_view keys) {
    fx_.Keys(keys);
    try {
      DELEDGER(s());
    } catch (const EndOfProgram& end) {
      return end;
    }
    return std::nullopt;
  }

  LedgerFixture fx_;
};

TEST_F(DeleteLedgerTest, AnyNoKeepsTheLedgerAndMakesNoBackup) {
  const auto before = FilesOf(fx_.dir());
  for (std::string_view keys : {"N{Enter}", "Y{Enter}N{Enter}", "{Esc}", "Y{Enter}{Esc}"}) {
    EXPECT_FALSE(Delete(keys).has_value()) << keys;
    EXPECT_EQ(fx_.At(21, 0, 80), "") << keys;
  }
  EXPECT_EQ(FilesOf(fx_.dir()), before);
  EXPECT_FALSE(HasFile("BACKUP"));
}

TEST_F(DeleteLedgerTest, TwoYesAnswersBackUpThenEraseTheLedgerAndEnd) {
  const auto before = FilesOf(fx_.dir());
  const auto end = Delete("Y{Enter}Y{Enter}");
  ASSERT_TRUE(end.has_value());
  EXPECT_EQ(end->exit_code, 0);
  const fs::path backup = fx_.dir() / "BACKUP" / kBackup;
  EXPECT_EQ(end->message, "The ledger was deleted. Its backup is in " + backup.string());

  // The backup holds the directory as it was before anything was erased.
  EXPECT_EQ(FilesOf(backup), before);

  // Every table of the file set and its index is gone ...
  for (const FileNameField& f : FileNameFields()) {
    const std::string& name = s().files.*f.member;
    EXPECT_FALSE(HasFile(name + ".DBF")) << name;
    EXPECT_FALSE(HasFile(name + ".IDX")) << name;
  }
  // ... the system table is empty, and the delivered files stay.
  EXPECT_FALSE(HasSystemRecord(s()));
  EXPECT_TRUE(HasFile("SYSTEM.DBF"));
  const auto after = FilesOf(fx_.dir());
  for (const char* kept :
       {"ENVIRON.DBF", "PRINTERS.DBF", "ACCTMPLT.DBF", "PASTMPLT.DBF", "NAMPXB.DBF", "KAV.INT"}) {
    ASSERT_TRUE(after.count(kept)) << kept;
    EXPECT_EQ(after.at(kept), before.at(kept)) << kept;
  }
}

// Keeps the message line of every screen presented, which the end of the
// program clears.
class MessageLineRecorder : public HeadlessConsole {
 public:
  void Present(const Screen& screen) override {
    lines.push_back(screen.RowText(23));
    HeadlessConsole::Present(screen);
  }
  std::vector<std::string> lines;
};

TEST_F(DeleteLedgerTest, TheMessageLineNamesTheBackupBeforeTheFilesGo) {
  auto console = std::make_unique<MessageLineRecorder>();
  MessageLineRecorder& recorder = *console;
  Session own(fx_.dir(), std::move(console),
              std::make_unique<FixedClock>(Date::FromYmd(2026, 1, 15), "10:30:00"));
  recorder.Type("Y{Enter}Y{Enter}");
  EXPECT_THROW(DELEDGER(own), EndOfProgram);
  const std::string said = std::string("Ledger backed up in BACKUP/") + kBackup;
  bool seen = false;
  for (const std::string& line : recorder.lines) seen = seen || line.rfind(said, 0) == 0;
  EXPECT_TRUE(seen);
}

TEST_F(DeleteLedgerTest, AFailedBackupDeletesNothing) {
  fx_.WriteFile("BACKUP", "not a folder");
  const auto before = FilesOf(fx_.dir());
  EXPECT_FALSE(Delete("Y{Enter}Y{Enter}").has_value());
  EXPECT_EQ(fx_.Message().rfind("Backup failed - nothing deleted: ", 0), 0u) << fx_.Message();
  EXPECT_EQ(FilesOf(fx_.dir()), before);
  EXPECT_TRUE(HasSystemRecord(s()));
}

TEST_F(DeleteLedgerTest, AnErasureThatFailsStillNamesTheWholeBackup) {
  const auto before = FilesOf(fx_.dir());
  // The backup writes each file it copies and the rename of its folder; the
  // sixth write after those comes after the system table, among the erasures.
  int64_t backup_writes = 1;
  for (const auto& [name, bytes] : FilesOf(fx_.dir(), true)) {
    if (!name.starts_with("BACKUP/") && !name.starts_with("PRINTOUT/")) ++backup_writes;
  }
  WriteFaults::FailNthWrite(backup_writes + 6);
  const auto end = Delete("Y{Enter}Y{Enter}");
  WriteFaults::Clear();
  ASSERT_TRUE(end.has_value());
  EXPECT_EQ(end->exit_code, 1);
  const fs::path backup = fx_.dir() / "BACKUP" / kBackup;
  EXPECT_NE(end->message.find(" - the ledger's backup is in " + backup.string()),
            std::string::npos)
      << end->message;
  EXPECT_EQ(FilesOf(backup), before);
  EXPECT_FALSE(HasSystemRecord(s()));  // the next start makes a new ledger
}

TEST_F(DeleteLedgerTest, ASecondDeletionTheSameSecondKeepsTheFirstBackup) {
  fx_.WriteFile(fs::path("BACKUP") / kBackup / "ACC001.DBF", "an earlier backup");
  ASSERT_TRUE(Delete("Y{Enter}Y{Enter}").has_value());
  std::ifstream earlier(fx_.dir() / "BACKUP" / kBackup / "ACC001.DBF");
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(earlier), {}), "an earlier backup");
  EXPECT_TRUE(HasFile(std::string("BACKUP/") + kBackup + "-2/ACC001.DBF"));
}

TEST_F(DeleteLedgerTest, TheManagerMenuLetterDAsksTheQuestions) {
  s().SCNID = "LG";
  fx_.Keys("D");
  EXPECT_FALSE(fx_.RunScreen([&] { MANAGER(s()); }));
  EXPECT_EQ(s().SCNID, "LGD");
  EXPECT_EQ(fx_.At(21, 2, 30), "Delete Ledger? (Y/N)");

  s().SCNID = "LG";
  fx_.Keys("DN{Enter}Q");  // no: back to the manager menu, the ledger as it was
  MANAGER(s());
  EXPECT_EQ(s().SCNID, "LG");
  EXPECT_TRUE(HasSystemRecord(s()));
  EXPECT_FALSE(HasFile("BACKUP"));
}

}  // namespace
}  // namespace kav
