// The backup of a data directory: what it copies and leaves out, where it
// goes, a name taken twice, changes still in memory, a failure or a crash
// that leaves no half-made backup, and the pruning of old ones.
#include "platform/storage/backup.h"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>

#include "platform/storage/backup_pruning.h"
#include "platform/storage/dbf_table.h"
#include "platform/storage/disk_ops.h"
#include "platform/storage/power_cut.h"
#include "support/unremovable.h"
#include "support/write_sweep.h"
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
  // The fixture's folders are there to be copied or passed over.
  for (const char* laid : {"HELP/L.HLP", "PRINTOUT/KAV00001.PRN", "BACKUP/older/ACC001.DBF"}) {
    ASSERT_TRUE(before.count(laid)) << laid;
  }
  const BackupResult b = BackUpDataDirectory(dir(), kClock, "delete-ledger");
  ASSERT_TRUE(b.ok) << b.message;
  EXPECT_EQ(b.folder, root() / "BACKUP" / kName);
  EXPECT_EQ(ReadFile("BACKUP/" + std::string(kName) + "/HELP/L.HLP"), "a help text");
  EXPECT_FALSE(fs::exists(b.folder / "PRINTOUT"));
  EXPECT_FALSE(fs::exists(b.folder / "BACKUP"));

  auto expected = before;
  expected.erase("PRINTOUT/KAV00001.PRN");
  expected.erase("BACKUP/older/ACC001.DBF");
  EXPECT_EQ(FilesOf(b.folder), expected);
  // The data directory is as it was, apart from the new backup.
  auto after = FilesOf(root());
  for (const auto& [name, bytes] : expected)
    after.erase("BACKUP/" + std::string(kName) + "/" + name);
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

// The folders of BACKUP, by name.
std::set<std::string> FoldersOf(const fs::path& backups) {
  std::set<std::string> names;
  for (const auto& e : fs::directory_iterator(backups)) names.insert(e.path().filename().string());
  return names;
}

// Every state a crash could leave while the backup was being made (a kill
// leaves the operations up to some point; a power cut also loses what was
// not yet synced) holds no backup under its own name but a whole one, and
// opening the ledger afterwards removes what it holds of an unfinished one.
TEST_F(BackupTest, ACrashAtAnyPointLeavesNoBackupThatLooksWholeButAWholeOne) {
  const FileImages before = ReadFileImages(root());
  DiskOpLog::Start(root());
  const BackupResult b = BackUpDataDirectory(dir(), kClock, "delete-ledger");
  const std::vector<DiskOp> ops = DiskOpLog::Stop();
  ASSERT_TRUE(b.ok) << b.message;
  const FileImages after = ReadFileImages(root());
  const PowerCutStates states(before, ops);
  ASSERT_GT(states.size(), ops.size());

  size_t unfinished_seen = 0;
  const fs::path cut = PowerCutScratchDir();
  for (size_t i : states.Sample(PowerCutSampleSize())) {
    SCOPED_TRACE(states.Describe(i));
    fs::remove_all(cut);
    const FileImages state = states.State(i);
    WriteFileImages(cut, state);
    for (const auto& [name, bytes] : state) {
      if (name.starts_with("BACKUP/unfinished-")) ++unfinished_seen;
    }
    { const DataDir reopened(cut); }
    const FileImages recovered = ReadFileImages(cut);
    if (recovered != before && recovered != after) {
      ADD_FAILURE() << "neither no backup nor a whole one";
      break;
    }
    const std::set<std::string> folders =
        recovered == after ? std::set<std::string>{"older", kName} : std::set<std::string>{"older"};
    EXPECT_EQ(FoldersOf(cut / "BACKUP"), folders);
  }
  fs::remove_all(cut);
  EXPECT_GT(unfinished_seen, 0u) << "no state held an unfinished backup to remove";
}

// A backup whose N-th write fails, for every N, says so and leaves the data
// directory as it was: no backup at all, whole or unfinished.
TEST_F(BackupTest, AFailedWriteAnywhereLeavesNoBackup) {
  testing::ExpectAllOrNothing({.root = root()}, [&] {
    // Putting the files back leaves the folders of a removed backup, empty.
    for (const std::string& name : FoldersOf(root() / "BACKUP")) {
      if (name != "older" && FilesOf(root() / "BACKUP" / name).empty()) {
        fs::remove_all(root() / "BACKUP" / name);
      }
    }
    const BackupResult b = BackUpDataDirectory(dir(), kClock, "delete-ledger");
    EXPECT_EQ(b.ok, !b.folder.empty());
    for (const std::string& name : FoldersOf(root() / "BACKUP")) {
      EXPECT_FALSE(IsUnfinishedBackupName(name)) << name;
    }
    return b.ok;
  });
}

TEST_F(BackupTest, OpeningTheLedgerRemovesUnfinishedBackupsOnly) {
  WriteFile("BACKUP/unfinished-2026-12-24-151200-end-of-period/ACC001.DBF", "part of one");
  WriteFile("BACKUP/unfinished-2026-12-24-151200-end-of-period/HELP/L.HLP", "part of one");
  WriteFile("BACKUP/unfinished-2026-12-20-101010-delete-ledger-2/SYSTEM.DBF", "part of one");
  WriteFile("BACKUP/2026-12-20-101010-delete-ledger/SYSTEM.DBF", "a whole one");
  WriteFile("BACKUP/unfinished-notes.txt", "a file of the user's, not a folder");
  const DataDir opened(root());
  EXPECT_TRUE(opened.unfinished_backups_left().empty());
  EXPECT_EQ(
      FoldersOf(root() / "BACKUP"),
      (std::set<std::string>{"older", "2026-12-20-101010-delete-ledger", "unfinished-notes.txt"}));
}

TEST_F(BackupTest, AnUnfinishedBackupThatCannotBeRemovedIsNamed) {
  WriteFile("BACKUP/unfinished-2026-12-24-151200-end-of-period/ACC001.DBF", "part of one");
  const testing::UnremovableFile stuck(
      root() / "BACKUP/unfinished-2026-12-24-151200-end-of-period/ACC001.DBF");
  if (!stuck) GTEST_SKIP() << "no way to make a file that cannot be removed";
  const DataDir opened(root());
  EXPECT_EQ(opened.unfinished_backups_left(),
            std::vector<std::string>{"BACKUP/unfinished-2026-12-24-151200-end-of-period"});
}

// Pruning keeps the newest whole backups of its reason: an unfinished folder
// is none (not counted, and the opening's to remove), and an old backup that
// cannot be removed is no longer one either, nor does it keep another.
TEST_F(BackupTest, PruningCountsOnlyFinishedBackups) {
  const DataDir opened = dir();  // before the unfinished ones, which opening removes
  const fs::path backups = root() / "BACKUP";
  std::set<std::string> newest;
  for (int day = 1; day <= 6; ++day) {
    const std::string name = "2026-12-0" + std::to_string(day) + "-120000-end-of-period";
    WriteFile("BACKUP/" + name + "/SYSTEM.DBF", "a whole one");
    WriteFile("BACKUP/" + name + "/ACC001.DBF", "a whole one");
    if (day > 3) newest.insert(name);
    // Unfinished ones newer than every whole one.
    WriteFile("BACKUP/unfinished-2026-12-2" + std::to_string(day) + "-120000-end-of-period/X",
              "part of one");
  }
  const testing::UnremovableFile stuck(backups / "2026-12-01-120000-end-of-period/SYSTEM.DBF");
  if (!stuck) GTEST_SKIP() << "no way to make a file that cannot be removed";

  EXPECT_EQ(RemoveOldBackups(opened.root(), "end-of-period", 3), 2u);
  std::set<std::string> whole;
  for (const std::string& name : FoldersOf(backups)) {
    if (name.starts_with("2026-")) whole.insert(name);
  }
  EXPECT_EQ(whole, newest);
  EXPECT_TRUE(fs::exists(backups / "unfinished-2026-12-01-120000-end-of-period/SYSTEM.DBF"))
      << "what is left of the one that could not go is named unfinished";
  for (int day = 1; day <= 6; ++day) {
    EXPECT_TRUE(fs::exists(
        backups / ("unfinished-2026-12-2" + std::to_string(day) + "-120000-end-of-period/X")));
  }
}

// A backup of an act that did not happen goes whole, by way of an unfinished
// name, so a crash meanwhile leaves nothing that looks like a backup.
TEST_F(BackupTest, AnUnusedBackupGoesByWayOfAnUnfinishedName) {
  const BackupResult b = BackUpDataDirectory(dir(), kClock, "end-of-period");
  ASSERT_TRUE(b.ok) << b.message;
  DiskOpLog::Start(root());
  RemoveUnusedBackup(b.folder);
  const std::vector<DiskOp> ops = DiskOpLog::Stop();
  EXPECT_FALSE(fs::exists(b.folder));
  ASSERT_FALSE(ops.empty());
  EXPECT_EQ(ops[0].kind, DiskOp::kRename);
  EXPECT_EQ(ops[0].to, "BACKUP/unfinished-2026-12-24-151200-end-of-period");
  EXPECT_EQ(FoldersOf(root() / "BACKUP"), std::set<std::string>{"older"});
}

}  // namespace
}  // namespace kav
