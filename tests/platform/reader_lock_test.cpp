// Readers beside the program: a reader that takes the shared lock never sees
// a change half-applied, and one that would have to wait is told so.
#include "platform/storage/reader_lock.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

#include "platform/storage/dbf_table.h"
#include "platform/storage/transaction.h"
#include "table_fixture.h"

namespace kav {
namespace {

using testing::TempDirTest;
namespace fs = std::filesystem;

class ReaderLockTest : public TempDirTest {
 protected:
  void SetUp() override {
    TempDirTest::SetUp();
    ASSERT_TRUE(ReaderLock::MakeLockFile(root()));
    Table a = Table::Create(dir(), "A", {{"N", FieldType::kNumeric, 5, 0}});
    Table b = Table::Create(dir(), "B", {{"N", FieldType::kNumeric, 5, 0}});
  }

  // The record count in the header of a table file.
  uint32_t OnDisk(const std::string& name) const {
    const std::string bytes = ReadFile(name);
    uint32_t count = 0;
    for (int i = 0; i < 4; ++i) count |= static_cast<uint32_t>(static_cast<uint8_t>(bytes[4 + i])) << (8 * i);
    return count;
  }

  // What a reader in another process finds: -1 when it could not take the
  // lock without waiting, else the records of A and B, which every change
  // keeps equal in number, as 100 * A + B.
  int ReaderSees() {
    const pid_t child = fork();
    if (child == 0) {
      ReaderLock lock = ReaderLock::TryShared(root());
      if (!lock.held()) _exit(255);
      // From the files' headers: the parent's tables, copied into this
      // process, hold what is not on disk yet.
      _exit(static_cast<int>(100 * OnDisk("A.DBF") + OnDisk("B.DBF")) % 255);
    }
    int status = 0;
    waitpid(child, &status, 0);
    if (!WIFEXITED(status)) return -2;
    return WEXITSTATUS(status) == 255 ? -1 : WEXITSTATUS(status);
  }
};

TEST_F(ReaderLockTest, AReaderWaitsOutAChangeAndThenSeesAllOfIt) {
  EXPECT_EQ(ReaderSees(), 0);
  {
    Transaction change(dir());
    Table a = Table::Open(dir(), "A");
    a.AppendBlank();
    FlushAllTables();  // A is on disk, B not yet: half-applied
    EXPECT_EQ(ReaderSees(), -1);
    Table b = Table::Open(dir(), "B");
    b.AppendBlank();
    change.Commit();
  }
  EXPECT_EQ(ReaderSees(), 101);
}

TEST_F(ReaderLockTest, TheFlushBeforeAWaitForAKeyHoldsReadersOffToo) {
  Table a = Table::Open(dir(), "A");
  Table b = Table::Open(dir(), "B");
  a.AppendBlank();
  b.AppendBlank();
  {
    // A reader loading now holds the writer back, not the other way round.
    ReaderLock reading = ReaderLock::Shared(root());
    ASSERT_TRUE(reading.held());
    EXPECT_EQ(ReaderSees(), 0);
  }
  FlushAllTables();
  EXPECT_EQ(ReaderSees(), 101);
}

TEST_F(ReaderLockTest, WithoutTheLockFileNothingIsHeldAndChangesGoOn) {
  fs::remove(root() / kReaderLockFile);
  EXPECT_FALSE(ReaderLock::Shared(root()).held());
  EXPECT_FALSE(ReaderLock::Exclusive(root()).held());
  Transaction change(dir());
  Table::Open(dir(), "A").AppendBlank();
  change.Commit();
  EXPECT_FALSE(fs::exists(root() / kReaderLockFile));
}

}  // namespace
}  // namespace kav
