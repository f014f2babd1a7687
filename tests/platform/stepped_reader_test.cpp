// A reader that holds the readers' lock in short steps: a change waiting for
// the lock gets it while the read goes on, and the read then goes on when
// the change left the tables as they were, or ends with ViewChanged when it
// did not.
#include "platform/storage/stepped_reader.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "platform/storage/dbf_table.h"
#include "platform/storage/table_image.h"
#include "platform/values/pause_point.h"
#include "table_fixture.h"

namespace kav {
namespace {

using testing::TempDirTest;
namespace fs = std::filesystem;

constexpr size_t kSmallCache = 2048;
constexpr size_t kSmallWindow = 512;
constexpr int kLines = 3000;
// How long the reader goes on reading at most: without steps aside, a change
// gets the lock only after this.
constexpr auto kReadFor = std::chrono::seconds(3);

class SteppedReaderTest : public TempDirTest {
 protected:
  void SetUp() override {
    TempDirTest::SetUp();
    ASSERT_TRUE(ReaderLock::MakeLockFile(root()));
    Table trn = Table::Create(dir(), "TRN001", testing::TransactionLayout());
    for (int i = 1; i <= kLines; ++i) {
      trn.AppendBlank();
      trn.SetMoney("TRNAMT", Money::FromCents(i));
    }
    trn.Flush();
    TableImage::SetCacheLimits(kSmallCache, kSmallWindow);
  }
  void TearDown() override {
    TableImage::SetCacheLimits(TableImage::kDefaultCacheBytes, TableImage::kDefaultWindowBytes);
    TempDirTest::TearDown();
  }

  // A change in another thread: once the reader has begun, it takes the
  // lock exclusively, notes whether the reader was still reading, runs
  // `change` and lets the lock go.
  void StartChange(std::function<void()> change) {
    writer_ = std::thread([this, change = std::move(change)] {
      while (!reading_) std::this_thread::yield();
      {
        const ReaderLock lock = ReaderLock::Exclusive(root());
        got_lock_while_reading_ = lock.held() && !read_done_;
        change();
      }
      changed_ = true;
    });
  }

  // Reads every record's amount, pass after pass, until the change is made
  // and one more whole pass is read (or kReadFor has gone); the sum of a
  // pass.
  Money ReadUntilChanged() {
    struct Done {
      std::atomic<bool>& done;
      ~Done() { done = true; }
    } done{read_done_};
    Table trn = Table::Open(dir(), "TRN001");
    const auto give_up = std::chrono::steady_clock::now() + kReadFor;
    Money sum;
    bool last = false;
    while (!last && std::chrono::steady_clock::now() < give_up) {
      last = changed_;
      sum = Money();
      for (trn.GoTop(); !trn.Eof(); trn.Skip()) {
        sum = sum + trn.Cents("TRNAMT");
        reading_ = true;
      }
    }
    return sum;
  }

  void Join() { writer_.join(); }

  std::thread writer_;
  std::atomic<bool> reading_ = false, read_done_ = false, changed_ = false;
  std::atomic<bool> got_lock_while_reading_ = false;
};

TEST_F(SteppedReaderTest, AChangeThatLeavesTheTablesAsTheyWereLetsTheReadGoOn) {
  StartChange([] {});
  SteppedReader reading(root(), true);
  const Money sum = ReadUntilChanged();
  Join();
  EXPECT_TRUE(got_lock_while_reading_);
  EXPECT_GE(reading.stood_aside(), 1);
  EXPECT_EQ(sum, Money::FromCents(int64_t{kLines} * (kLines + 1) / 2));
}

TEST_F(SteppedReaderTest, AChangeOfATableEndsTheReadWithViewChanged) {
  const fs::path trn = root() / "TRN001.DBF";
  const uint64_t size = fs::file_size(trn);
  StartChange([&] {
    // One byte of the last record rewritten in place: the size stays.
    const int fd = ::open(trn.c_str(), O_WRONLY);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::pwrite(fd, "9", 1, static_cast<off_t>(size - 3)), 1);
    ::close(fd);
  });
  SteppedReader reading(root(), true);
  EXPECT_THROW(ReadUntilChanged(), ViewChanged);
  Join();
  EXPECT_TRUE(got_lock_while_reading_);
  EXPECT_EQ(fs::file_size(trn), size);
}

TEST_F(SteppedReaderTest, WithoutStepsTheChangeWaitsForTheWholeRead) {
  StartChange([] {});
  SteppedReader reading(root(), false);
  const Money sum = ReadUntilChanged();
  reading.Release();
  Join();
  EXPECT_FALSE(got_lock_while_reading_);
  EXPECT_EQ(reading.stood_aside(), 0);
  EXPECT_EQ(sum, Money::FromCents(int64_t{kLines} * (kLines + 1) / 2));
}

// After its last read, a report still writes its files (a readable copy, a
// PDF) at pause points: a change goes through there; what was read stands
// when nothing more is read, and a read after the change ends the view.
TEST_F(SteppedReaderTest, AChangeAtAPausePointSpoilsOnlyWhatIsReadAfterIt) {
  const fs::path trn = root() / "TRN001.DBF";
  const uint64_t size = fs::file_size(trn);
  for (const bool read_after : {false, true}) {
    SCOPED_TRACE(read_after ? "a table read after the pause" : "nothing read after it");
    Table table = Table::Open(dir(), "TRN001");
    SteppedReader reading(root(), true);
    table.GoTop();
    std::atomic<bool> changed = false;
    std::thread change([&] {
      {
        const ReaderLock lock = ReaderLock::Exclusive(root());
        const int fd = ::open(trn.c_str(), O_WRONLY);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::pwrite(fd, read_after ? "8" : "7", 1, static_cast<off_t>(size - 3)), 1);
        ::close(fd);
      }
      changed = true;
    });
    // Pause points until the change has gone through (they never throw).
    const auto give_up = std::chrono::steady_clock::now() + kReadFor;
    while (!changed && std::chrono::steady_clock::now() < give_up) {
      PausePoint();
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_TRUE(changed) << "the change did not get through at a pause point";
    if (!changed) reading.Release();
    change.join();
    if (read_after) {
      EXPECT_THROW(
          {
            for (; !table.Eof(); table.Skip()) (void)table.Cents("TRNAMT");
          },
          ViewChanged);
    }
  }
}

}  // namespace
}  // namespace kav
