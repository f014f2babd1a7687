// The backup of a data directory: what it copies and leaves out, where it
// goes, a name taken twice, changes still in memory, and a failure that
// leaves no half-made backup.
#include "platform/storage/backup.h"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "platform/storage/dbf_table.h"
#include "table_fixture.h"

namespace kav {
namespace {

namespace fs = std::filesystem;

using testing::TempDirTest;

// Every file under `root` by its path relative to it, with its bytes.
std::map<std::string, std::string> FilesOf(const fs::path& root) {
  std::map<std::string, std::string> files;
  for (const auto& e : fs::recursive_directory_iterator(root)) {
    if (!e.is_regular_file()) continue;
    std::ifstream in(e.path(), std::ios::binary);
    files[fs::relative(e.path(), root).string()] =
        std::string(std::istreambuf_iterator<char>(in), {});
  }
  return files;
}

const FixedClock kClock(Date::FromYmd(2026, 12, 24), "15:12:00");
constexpr const char* kName = "2026-12-24-151200-delete-ledger";

class BackupTest : public TempDirTest {
 protected:
  void SetUp() override {
    TempDirTest::SetUp();
    Table t = Table::Create(dir(), "ACC001", {{"ACCNUMBER", FieldType::kChar, 8, 0}});
    t.IndexOn("ACCNUMBER", "ACC001");
    t.AppendBlank();
    t.SetStr("ACCNUMBER", "10001001");
    t.Flush();
    WriteFile("SYSTEM.DBF", "system table bytes");
    WriteFile("HELP/L.HLP", "a help text");
    WriteFile("PRINTOUT/KAV00001.PRN", "printed");
    WriteFile("BACKUP/older/ACC001.DBF", "an older backup");
  }
};

TEST(BackupFolderNameTest, DateTimeToTheSecondAndReason) {
  EXPECT_EQ(BackupFolderName(Date::FromYmd(2026, 12, 24), "15:12:00", "delete-ledger"), kName);
  EXPECT_EQ(BackupFolderName(Date::FromYmd(2027, 1, 2), "09:05:07", "end-of-period"),
            "2027-01-02-090507-end-of-period");
}

TEST_F(BackupTest, CopiesEveryFileButTheSpoolAndTheBackups) {
  const auto before = FilesOf(root());
  const BackupResult b = BackUpDataDirectory(dir(), kClock, "delete-ledger");
  ASSERT_TRUE(b.ok) << b.message;
  EXPECT_EQ(b.folder, root() / "BACKUP" / kName);

  auto expected = before;
  expected.erase("PRINTOUT/KAV00001.PRN");
  expected.erase("BACKUP/older/ACC001.DBF");
  EXPECT_EQ(FilesOf(b.folder), expected);
  // The data directory is as it was, apart from the new backup.
  auto after = FilesOf(root());
  for (const auto& [name, bytes] : expected) after.erase("BACKUP/" + std::string(kName) + "/" + name);
  EXPECT_EQ(after, before);
}

TEST_F(BackupTest, LinksToNothingAndToFoldersArePassedOver) {
  fs::create_symlink(root() / "GONE.DBF", root() / "LINK.DBF");
  fs::create_directory_symlink(root(), root() / "LOOP");
  const BackupResult b = BackUpDataDirectory(dir(), kClock, "delete-ledger");
  ASSERT_TRUE(b.ok) << b.message;
  EXPECT_TRUE(fs::exists(b.folder / "ACC001.DBF"));
  EXPECT_FALSE(fs::exists(fs::symlink_status(b.folder / "LINK.DBF")));
  EXPECT_FALSE(fs::exists(b.folder / "LOOP"));
}

TEST_F(BackupTest, ChangesStillInMemoryAreInTheCopy) {
  Table t = Table::Open(dir(), "ACC001", {"ACC001"});
  t.AppendBlank();
  t.SetStr("ACCNUMBER", "20002002");  // not flushed: the backup writes it out first
  const BackupResult b = BackUpDataDirectory(dir(), kClock, "delete-ledger");
  ASSERT_TRUE(b.ok) << b.message;

  Table copy = Table::Open(DataDir(b.folder), "ACC001", {"ACC001"});
  EXPECT_EQ(copy.RecCount(), 2u);
  EXPECT_TRUE(copy.Seek("20002002"));
}

TEST_F(BackupTest, ANameTakenAlreadyGetsASuffix) {
  const BackupResult first = BackUpDataDirectory(dir(), kClock, "delete-ledger");
  const BackupResult second = BackUpDataDirectory(dir(), kClock, "delete-ledger");
  const BackupResult third = BackUpDataDirectory(dir(), kClock, "delete-ledger");
  ASSERT_TRUE(first.ok && second.ok && third.ok);
  EXPECT_EQ(first.folder.filename(), kName);
  EXPECT_EQ(second.folder.filename(), std::string(kName) + "-2");
  EXPECT_EQ(third.folder.filename(), std::string(kName) + "-3");
  // Each is whole: a later backup never writes into an earlier one.
  EXPECT_EQ(FilesOf(first.folder), FilesOf(third.folder));
}

TEST_F(BackupTest, AFailureSaysWhyAndLeavesNoBackup) {
  fs::remove_all(root() / "BACKUP");
  WriteFile("BACKUP", "a file where the folder should be");
  const BackupResult b = BackUpDataDirectory(dir(), kClock, "delete-ledger");
  EXPECT_FALSE(b.ok);
  EXPECT_TRUE(b.folder.empty());
  EXPECT_NE(b.message.find("BACKUP"), std::string::npos) << b.message;
  EXPECT_EQ(ReadFile("BACKUP"), "a file where the folder should be");
}

TEST_F(BackupTest, AFileThatCannotBeCopiedRemovesThePartialBackup) {
  // A disk that fills during the copy: no file may grow past 4 KiB, and the
  // transaction history is larger.
  WriteFile("TRN001.DBF", std::string(64 * 1024, 'x'));
  struct rlimit old {};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old), 0);
  const auto old_handler = std::signal(SIGXFSZ, SIG_IGN);
  struct rlimit small = old;
  small.rlim_cur = 4096;
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
  const BackupResult b = BackUpDataDirectory(dir(), kClock, "delete-ledger");
  ::setrlimit(RLIMIT_FSIZE, &old);
  std::signal(SIGXFSZ, old_handler);

  EXPECT_FALSE(b.ok);
  EXPECT_NE(b.message.find("TRN001.DBF"), std::string::npos) << b.message;
  EXPECT_FALSE(fs::exists(root() / "BACKUP" / kName));
  EXPECT_EQ(ReadFile("TRN001.DBF").size(), 64u * 1024);
}

}  // namespace
}  // namespace kav
