// After the ledger is deleted: the next start on the directory creates a new
// ledger, and the backup made before the deletion, copied into an empty
// directory, is the ledger as it was and logs in.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>

#include "app/startup.h"
#include "ledger/system_record.h"
#include "platform/storage/dbf_table.h"
#include "platform/terminal/headless_console.h"
#include "shell/delete_ledger.h"
#include "shell/password_hash.h"
#include "shell/terminate.h"
#include "support/chart.h"
#include "support/dir_files.h"
#include "support/ledger_fixture.h"

namespace kav {
namespace {

namespace fs = std::filesystem;

// Runs the program on `s` (built on `dir`); true when it stopped because the
// key script ran out.
bool Start(Session& s, HeadlessConsole& console, const fs::path& dir, std::string_view keys) {
  console.Type(keys);
  try {
    KAV(s, dir.string());
  } catch (const ScriptExhausted&) {
    return true;
  } catch (const EndOfProgram&) {
  }
  return false;
}

class LedgerAfterDeletionTest : public ::testing::Test {
 protected:
  LedgerAfterDeletionTest() {
    {
      Table system = Table::Open(s().dir, s().files.SYSFILE);
      LocateSystemRecord(system, s().PROJID);
      system.SetStr("SYSMANPW", ENCRIPT("BOSS"));
      PutChart(s(), {{"10001001", "Cash at bank"}});
    }
    FlushAllTables();
    before_ = FilesOf(fx_.dir());
    fx_.Keys("Y{Enter}Y{Enter}");
    try {
      DELEDGER(s());
      ADD_FAILURE() << "the deletion did not end the program";
    } catch (const EndOfProgram&) {
    }
  }
  Session& s() { return fx_.s(); }
  fs::path Backup() const { return fx_.dir() / "BACKUP" / "2026-01-15-103000-delete-ledger"; }

  LedgerFixture fx_;
  std::map<std::string, std::string> before_;
};

TEST_F(LedgerAfterDeletionTest, TheNextStartCreatesANewLedger) {
  ASSERT_TRUE(Start(s(), fx_.console(), fx_.dir(), " {Enter}"));
  EXPECT_EQ(s().SCNID, "PN");
  EXPECT_EQ(fx_.Text(21, 2, 35), "Copy Budget from Ascii gate? (Y/N) ");

  // The new ledger is made over the deleted one's place, from the templates.
  ASSERT_TRUE(Start(s(), fx_.console(), fx_.dir(),
                    " {Enter}N{Enter}chief{Enter}Second Film{Enter}M{Enter}N{Enter}Y{Enter}310126{Enter}"
                    "12{Enter}"));
  EXPECT_EQ(s().SCNID, "LGB");
  Table acc = Table::Open(s().dir, s().files.ACCFILE);
  EXPECT_EQ(acc.RecCount(), 0u);
}

TEST_F(LedgerAfterDeletionTest, TheBackupCopiedIntoAnEmptyDirectoryIsTheLedgerAndLogsIn) {
  const fs::path restored = fx_.dir() / "restored";
  fs::create_directory(restored);
  fs::copy(Backup(), restored, fs::copy_options::recursive);
  EXPECT_EQ(FilesOf(restored), before_);

  auto console = std::make_unique<HeadlessConsole>();
  HeadlessConsole& keys = *console;
  Session own(restored, std::move(console),
              std::make_unique<FixedClock>(Date::FromYmd(2026, 1, 15), "10:30:00"));
  own.text_dirs = {restored};
  ASSERT_TRUE(Start(own, keys, restored, " {Enter}boss{Enter}"));
  EXPECT_EQ(own.SCNID, "TOP");
  EXPECT_EQ(own.TITLE, "Test Productions");
  Table acc = Table::Open(own.dir, own.files.ACCFILE, {own.files.ACCFILE});
  ASSERT_TRUE(acc.Seek("10001001"));
  EXPECT_EQ(acc.Str("ACCDESCRIP").substr(0, 12), "Cash at bank");
}

}  // namespace
}  // namespace kav
