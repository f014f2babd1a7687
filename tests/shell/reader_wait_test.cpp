// A change that a reader holds up: after a few seconds the message line says
// why, keys typed meanwhile are kept, Esc gives the change up with nothing
// changed, and the change goes on by itself once the reader is done.
#include "shell/reader_wait.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "platform/storage/dbf_table.h"
#include "platform/storage/reader_lock.h"
#include "platform/storage/transaction.h"
#include "platform/terminal/headless_console.h"
#include "platform/terminal/keys.h"
#include "shell/screen_rows.h"
#include "shell/session.h"

namespace kav {
namespace {

namespace fs = std::filesystem;

class ReaderWaitTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "kav-reader-wait-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    root_ = pattern;
    ASSERT_TRUE(ReaderLock::MakeLockFile(root_));
    auto console = std::make_unique<HeadlessConsole>();
    console_ = console.get();
    session_.emplace(root_, std::move(console),
                     std::make_unique<FixedClock>(Date::FromYmd(2026, 12, 22), "10:30:00"));
    Table::Create(session_->dir, "A", {{"N", FieldType::kNumeric, 5, 0}});
  }
  void TearDown() override {
    session_.reset();
    fs::remove_all(root_);
  }

  // Adds a record to A as one change.
  void AddRecord() {
    Transaction change(session_->dir);
    Table a = Table::Open(session_->dir, "A");
    a.AppendBlank();
    change.Commit();
  }
  uint32_t Records() { return Table::Open(session_->dir, "A").RecCount(); }

  fs::path root_;
  HeadlessConsole* console_ = nullptr;
  std::optional<Session> session_;
};

TEST_F(ReaderWaitTest, EscGivesTheChangeUpWithNothingChangedAndKeepsTheKeysTyped) {
  std::optional<ReaderLock> reader(ReaderLock::Shared(root_));
  ASSERT_TRUE(reader->held());
  std::string said;
  console_->Then([&] { said = console_->presented().RowText(kMessageRow); });
  console_->Type("x{Esc}");
  EXPECT_THROW(AddRecord(), ReaderWaitGivenUp);
  EXPECT_EQ(said.rfind(kWaitingForReaderMessage, 0), 0u) << said;
  EXPECT_EQ(Records(), 0u);
  EXPECT_FALSE(fs::exists(root_ / kJournalFileName));
  // The line is taken away again, and the key typed before Esc is kept.
  EXPECT_EQ(session_->screen.RowText(kMessageRow).find("Waiting"), std::string::npos);
  EXPECT_EQ(session_->keyboard.Inkey(false), 'x');
}

TEST_F(ReaderWaitTest, TheChangeGoesOnOnceTheReaderIsDone) {
  std::optional<ReaderLock> reader(ReaderLock::Shared(root_));
  std::string said;
  console_->Then([&] {
    said = console_->presented().RowText(kMessageRow);
    reader.reset();  // the report has loaded what it reads
  });
  AddRecord();
  EXPECT_EQ(said.rfind(kWaitingForReaderMessage, 0), 0u) << said;
  EXPECT_EQ(Records(), 1u);
}

TEST_F(ReaderWaitTest, AChangeNoReaderHoldsUpSaysNothing) {
  int presents = console_->presents();
  AddRecord();
  EXPECT_EQ(console_->presents(), presents);
  EXPECT_EQ(Records(), 1u);
}

}  // namespace
}  // namespace kav
