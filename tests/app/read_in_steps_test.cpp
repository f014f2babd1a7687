// A reading program's read in short locked steps: a change made while it
// stood aside starts the read again, what the spoiled read made is
// discarded first, and after the restarts the read holds the lock to its
// end, so that it ends however busy the changes are.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include "app/command_login.h"
#include "platform/storage/dbf_table.h"
#include "platform/storage/reader_lock.h"
#include "platform/storage/table_image.h"

namespace kav {
namespace {

namespace fs = std::filesystem;

constexpr int kLines = 2000;
constexpr int kPasses = 3000;  // of the read: a few hundred milliseconds of window reads

class ReadInStepsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "kav-read-steps-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    root_ = pattern;
    ASSERT_TRUE(ReaderLock::MakeLockFile(root_));
    Table t = Table::Create(DataDir(root_), "LINES", {{"N", FieldType::kNumeric, 8, 0}});
    for (int i = 1; i <= kLines; ++i) {
      t.AppendBlank();
      t.SetInt("N", i);
    }
    t.Flush();
    TableImage::SetCacheLimits(2048, 256);
  }
  void TearDown() override {
    TableImage::SetCacheLimits(TableImage::kDefaultCacheBytes, TableImage::kDefaultWindowBytes);
    std::error_code ec;
    fs::remove_all(root_, ec);
  }

  // Reads the table kPasses times over; the sum of a pass.
  int64_t ReadAll() {
    Table t = Table::Open(DataDir(root_), "LINES");
    int64_t sum = 0;
    for (int pass = 0; pass < kPasses; ++pass) {
      sum = 0;
      for (t.GoTop(); !t.Eof(); t.Skip()) sum += t.Int("N");
    }
    return sum;
  }

  fs::path root_;
};

TEST_F(ReadInStepsTest, UnderChangesAfterEveryStepAsideTheLastReadHoldsTheLockToItsEnd) {
  std::atomic<int> reads = 0;
  std::atomic<bool> reading = false, stop = false, changed_during_last = false;
  int discarded_at = 0;
  // Another program, as busy as can be: every time it gets the lock, it
  // changes a file of the directory.
  std::thread writer([&] {
    const fs::path note = root_ / "NOTE.TXT";
    for (int n = 0; !stop; ++n) {
      {
        const ReaderLock lock = ReaderLock::Exclusive(root_);
        if (reading && reads == kReadRestarts + 1) changed_during_last = true;
        const int fd = ::open(note.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::write(fd, "x", 1), 1);
        ::close(fd);
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  });
  int64_t sum = 0;
  ReadInSteps(
      root_.string(),
      [&] {
        ++reads;
        reading = true;
        sum = ReadAll();
        reading = false;
      },
      [&] {
        reading = false;
        discarded_at = reads;
      });
  stop = true;
  writer.join();
  EXPECT_EQ(reads, kReadRestarts + 1);
  EXPECT_EQ(discarded_at, kReadRestarts);
  EXPECT_FALSE(changed_during_last);
  EXPECT_EQ(sum, int64_t{kLines} * (kLines + 1) / 2);
}

}  // namespace
}  // namespace kav
