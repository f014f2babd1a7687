// One program per ledger: the lock on the data directory refuses a second
// taker while it is held, names the holder, and is gone when the holder ends,
// even when it is killed.
#include "platform/storage/data_dir_lock.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

#include "table_fixture.h"

namespace kav {
namespace {

using testing::TempDirTest;

// Takes, moves and drops locks on a temporary directory and checks the three outcomes of an
// attempt: held, in use with the holder's process number, or neither. A lock lives as long as the
// object that owns it, so block scope and a forked child decide when it is released. TryLock
// answers at once instead of waiting.
class DataDirLockTest : public TempDirTest {};

TEST_F(DataDirLockTest, ASecondTakerIsRefusedUntilTheFirstLetsGo) {
  {
    DataDirLock first = DataDirLock::TryLock(root());
    ASSERT_TRUE(first.held());
    // The same process is refused as well, so the holder reported is this very process.
    DataDirLock second = DataDirLock::TryLock(root());
    EXPECT_FALSE(second.held());
    ASSERT_TRUE(second.in_use());
    EXPECT_EQ(second.holder(), static_cast<long>(getpid()));
    EXPECT_EQ(second.InUseMessage(),
              "Ledger in use by another KAV session (process " + std::to_string(getpid()) + ")");
    // Moving the lock keeps it held.
    DataDirLock moved = std::move(first);
    EXPECT_TRUE(moved.held());
    EXPECT_TRUE(DataDirLock::TryLock(root()).in_use());
  }
  DataDirLock again = DataDirLock::TryLock(root());
  EXPECT_TRUE(again.held());
  EXPECT_FALSE(again.in_use());
}

TEST_F(DataDirLockTest, AKilledHolderLeavesTheDirectoryFree) {
  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    DataDirLock lock = DataDirLock::TryLock(root());
    const char c = lock.held() ? 'y' : 'n';
    if (write(ready[1], &c, 1) != 1) _exit(1);
    for (;;) pause();
  }
  // With the parent's write end closed, a child that ends without writing makes the read return 0
  // instead of blocking for ever.
  close(ready[1]);
  char c = 0;
  ASSERT_EQ(read(ready[0], &c, 1), 1);
  close(ready[0]);
  ASSERT_EQ(c, 'y');

  DataDirLock refused = DataDirLock::TryLock(root());
  EXPECT_TRUE(refused.in_use());
  EXPECT_EQ(refused.holder(), static_cast<long>(child));
  EXPECT_EQ(refused.InUseMessage(),
            "Ledger in use by another KAV session (process " + std::to_string(child) + ")");

  kill(child, SIGKILL);
  int status = 0;
  // SIGKILL gives the child no chance to unlock, and kill may return before it has died; waiting
  // ensures its descriptors are closed before the next attempt.
  ASSERT_EQ(waitpid(child, &status, 0), child);
  DataDirLock accepted = DataDirLock::TryLock(root());
  EXPECT_TRUE(accepted.held());
}

TEST_F(DataDirLockTest, ADirectoryThatCannotBeOpenedIsNeitherHeldNorInUse) {
  DataDirLock lock = DataDirLock::TryLock(root() / "missing");
  EXPECT_FALSE(lock.held());
  EXPECT_FALSE(lock.in_use());
}

TEST_F(DataDirLockTest, AnUnknownHolderIsLeftOutOfTheLine) {
  EXPECT_EQ(FlockHolder(root()), 0);  // nobody holds it
  // 0 also stands for a directory that cannot be opened.
  EXPECT_EQ(FlockHolder(root() / "missing"), 0);
  EXPECT_EQ(LedgerInUseMessage(0), "Ledger in use by another KAV session");
  EXPECT_EQ(LedgerInUseMessage(4711), "Ledger in use by another KAV session (process 4711)");
}

}  // namespace
}  // namespace kav
