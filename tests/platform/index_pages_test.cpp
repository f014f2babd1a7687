// An entry index too large to read at open: its pages are read as they are
// wanted, a few held, and a commit writes only the pages it changed.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/storage/dbf_table.h"
#include "platform/storage/disk_ops.h"
#include "platform/storage/index_file.h"
#include "platform/storage/power_cut.h"
#include "platform/storage/table_image.h"
#include "platform/storage/transaction.h"
#include "platform/values/error.h"
#include "platform/values/hash64.h"
#include "platform/values/little_endian.h"
#include "table_fixture.h"

namespace kav {
namespace {

namespace fs = std::filesystem;
using testing::TempDirTest;

// 480 KB of entries: past what an open reads whole.
constexpr int kCount = 40000;

// The key of record n: even numbers, so that an odd one falls between two.
std::string KeyOf(int n) {
  char key[16];
  std::snprintf(key, sizeof key, "%08d", 2 * n);
  return key;
}

class PagedIndexTest : public TempDirTest {
 protected:
  void SetUp() override {
    TempDirTest::SetUp();
    Table t = Table::Create(
        dir(), "BIG",
        {{"ACCNUMBER", FieldType::kChar, 8, 0}, {"ACCBAL", FieldType::kNumeric, 11, 2}});
    // Records out of key order, so that the index is not the table's order.
    for (int i = 0; i < kCount; ++i) {
      t.AppendBlank();
      t.SetStr("ACCNUMBER", KeyOf((i * 7919) % kCount));
    }
    t.IndexOn("accnumber", "BIG");
  }
  void TearDown() override {
    IndexImage::SetHeldPageLimit(0);
    TempDirTest::TearDown();
  }

  std::shared_ptr<IndexImage> OpenIndex(std::shared_ptr<TableImage>* table) {
    *table = TableImage::Open(fs::canonical(root() / "BIG.DBF"));
    return IndexImage::Open(fs::canonical(root() / "BIG.IDX"), *table);
  }

  // Every key in index order, walked forward or back.
  static std::vector<std::string> Walk(const IndexImage& ix, bool forward) {
    std::vector<std::string> keys;
    IndexPos pos;
    if (forward ? !ix.First(&pos) : !ix.Last(&pos)) return keys;
    do {
      keys.emplace_back(ix.Key(pos));
    } while (forward ? ix.Next(&pos) : ix.Prev(&pos));
    return keys;
  }

  // Flips a byte of the entry of key `key` in the pages of the file.
  void DamageTheEntryOf(const std::string& key) {
    std::string bytes = ReadFile("BIG.IDX");
    const size_t at = bytes.find(key);
    ASSERT_NE(at, std::string::npos);
    bytes[at + 7] = static_cast<char>(bytes[at + 7] ^ 1);
    WriteFile("BIG.IDX", bytes);
  }
};

// A key inserted in the middle writes its page (and the first, where the
// blank record's entry passed), the directory's changed records and the
// identity: not the half of the file after it.
TEST_F(PagedIndexTest, AnInsertionInTheMiddleWritesOnlyThePagesItTouches) {
  const std::string before = ReadFile("BIG.IDX");
  std::vector<DiskOp> ops;
  {
    Table t = Table::Open(dir(), "BIG", {"BIG"});
    DiskOpLog::Start(root());
    {
      Transaction change(dir());
      t.AppendBlank();
      t.SetStr("ACCNUMBER", KeyOf(kCount / 2).substr(0, 7) + "1");
      change.Commit();
    }
    ops = DiskOpLog::Stop();
  }
  uint64_t index_written = 0, journal_written = 0;
  for (const DiskOp& op : ops) {
    if (op.path == "BIG.IDX" || op.to == "BIG.IDX") {
      EXPECT_NE(op.kind, DiskOp::kRename);
      if (op.kind == DiskOp::kWrite) index_written += op.data.size();
    } else if (op.path == kJournalFileName && op.kind == DiskOp::kWrite) {
      journal_written += op.data.size();
    }
  }
  const std::string after = ReadFile("BIG.IDX");
  ASSERT_EQ(after.size(), before.size());
  // Which 4 KiB pieces of the file changed: the page of the new key (two),
  // the directory and the identity.
  size_t pieces = 0;
  for (size_t at = 0; at < after.size(); at += 4096) {
    pieces += after.compare(at, 4096, before, at, 4096) != 0;
  }
  EXPECT_LE(pieces, 5u);
  EXPECT_LE(index_written, 3u * 8192u);
  EXPECT_LT(journal_written, 48u * 1024u);
  EXPECT_LT(index_written * 10, after.size());
  Table again = Table::Open(dir(), "BIG", {"BIG"});
  EXPECT_FALSE(again.IndexRebuiltAtOpen());
  EXPECT_TRUE(again.Seek(KeyOf(kCount / 2).substr(0, 7) + "1"));
  EXPECT_EQ(again.RecNo(), static_cast<uint32_t>(kCount + 1));
}

// The pages written in place are journaled like a table's: whatever a
// power cut leaves, the files come back as before the change or after it.
TEST_F(PagedIndexTest, APowerCutWhileThePagesAreWrittenLeavesThemBeforeOrAfter) {
  Table t = Table::Open(dir(), "BIG", {"BIG"});
  const FileImages before = ReadFileImages(root());
  DiskOpLog::Start(root());
  {
    Transaction change(dir());
    t.Goto(7);
    t.SetStr("ACCNUMBER", KeyOf(kCount / 3).substr(0, 7) + "1");
    t.AppendBlank();
    t.SetStr("ACCNUMBER", KeyOf(kCount / 2).substr(0, 7) + "1");
    change.Commit();
  }
  std::vector<DiskOp> ops = DiskOpLog::Stop();
  const FileImages after = ReadFileImages(root());
  const PowerCutStates states(before, std::move(ops));
  const PowerCutTally tally = RecoverSampledStates(states, before, after);
  EXPECT_EQ(tally.neither, std::vector<std::string>{});
  EXPECT_GT(tally.as_before, 0u);
  EXPECT_GT(tally.as_after, 0u);
}

// Opening reads none of the pages; a walk either way holds a few at a
// time, and a page let go and read again gives the same entries.
TEST_F(PagedIndexTest, PagesAreReadAsWantedAndLetGo) {
  IndexImage::SetHeldPageLimit(2);
  std::shared_ptr<TableImage> table;
  std::shared_ptr<IndexImage> ix = OpenIndex(&table);
  EXPECT_FALSE(ix->rebuilt_at_open());
  EXPECT_EQ(ix->held_pages(), 0u);
  ASSERT_EQ(ix->size(), static_cast<size_t>(kCount));

  IndexPos pos;
  ASSERT_TRUE(ix->LowerBound(KeyOf(12345).substr(0, 7) + "1", &pos));
  EXPECT_EQ(ix->Key(pos), KeyOf(12346));
  ASSERT_TRUE(ix->LowerBound(KeyOf(20000), &pos));
  EXPECT_EQ(ix->Key(pos), KeyOf(20000));
  const uint32_t recno = ix->RecNo(pos);
  IndexPos found;
  ASSERT_TRUE(ix->Find(KeyOf(20000).c_str(), recno, &found));
  EXPECT_EQ(found.block, pos.block);
  EXPECT_EQ(found.slot, pos.slot);
  EXPECT_FALSE(ix->Find(KeyOf(20000).c_str(), recno + 1, &found));
  EXPECT_FALSE(ix->LowerBound("99999999", &pos));
  EXPECT_LE(ix->held_pages(), 4u);

  const std::vector<std::string> forward = Walk(*ix, true);
  EXPECT_LE(ix->held_pages(), 4u);
  std::vector<std::string> back = Walk(*ix, false);
  EXPECT_LE(ix->held_pages(), 4u);
  ASSERT_EQ(forward.size(), static_cast<size_t>(kCount));
  for (int n = 0; n < kCount; ++n) ASSERT_EQ(forward[static_cast<size_t>(n)], KeyOf(n));
  std::reverse(back.begin(), back.end());
  EXPECT_EQ(back, forward);
  // Read again after every page was let go.
  EXPECT_EQ(Walk(*ix, true), forward);
}

// A page damaged on disk under a sound seal is found when it is read: an
// index error naming the file. The pages before were served; after it the
// index serves nothing (a change that met the page may have left it out of
// step), until building it again mends it.
TEST_F(PagedIndexTest, ADamagedPageIsAnIndexErrorWhenReadAndAReindexMendsIt) {
  DamageTheEntryOf(KeyOf(30000));
  {
    Table t = Table::Open(dir(), "BIG", {"BIG"});
    EXPECT_FALSE(t.IndexRebuiltAtOpen());
    EXPECT_TRUE(t.Seek(KeyOf(10)));
    try {
      t.Seek(KeyOf(30000));
      ADD_FAILURE() << "the damaged page was served";
    } catch (const KavError& e) {
      EXPECT_EQ(e.kind(), ErrorKind::kIndex);
      EXPECT_EQ(e.file(), "BIG.IDX");
    }
    EXPECT_THROW(t.Seek(KeyOf(10)), KavError);
    t.IndexOn("accnumber", "BIG");
    EXPECT_TRUE(t.Seek(KeyOf(30000)));
  }
  Table again = Table::Open(dir(), "BIG", {"BIG"});
  EXPECT_FALSE(again.IndexRebuiltAtOpen());
  EXPECT_TRUE(again.Seek(KeyOf(30000)));
}

// A table whose file is not the one sealed (its time moved) has its index
// read whole at open: sound, it is kept; with a damaged page, rebuilt.
TEST_F(PagedIndexTest, WithoutTheSealTheWholeIndexIsCheckedAtOpen) {
  const std::string good = ReadFile("BIG.IDX");
  const struct {
    const char* name;
    bool damaged;
  } cases[] = {{"sound", false}, {"a damaged page", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    WriteFile("BIG.IDX", good);
    if (c.damaged) DamageTheEntryOf(KeyOf(30000));
    const fs::path table = root() / "BIG.DBF";
    fs::last_write_time(table, fs::last_write_time(table) + std::chrono::seconds(1));
    {
      Table t = Table::Open(dir(), "BIG", {"BIG"});
      EXPECT_EQ(t.IndexRebuiltAtOpen(), c.damaged);
      EXPECT_TRUE(t.Seek(KeyOf(30000)));
    }
    Table again = Table::Open(dir(), "BIG", {"BIG"});
    EXPECT_FALSE(again.IndexRebuiltAtOpen());
  }
}

// A file of the version before pages is built again at open, on the key
// its header names.
TEST_F(PagedIndexTest, AnIndexOfTheUnpagedVersionIsBuiltAgain) {
  std::string old("KAVIDX01", 8);
  const std::string key = "accnumber";
  PutU32(old, 2);
  PutU32(old, static_cast<uint32_t>(key.size()));
  old += key;
  old += '\0';
  PutU16(old, 8);
  PutU32(old, 12);
  PutU64(old, Hash64(old.data(), old.size(), 0));
  old += std::string(64, '\0');
  WriteFile("OLD.IDX", old);
  {
    Table t = Table::Open(dir(), "BIG", {"OLD"});
    EXPECT_TRUE(t.IndexRebuiltAtOpen());
    EXPECT_TRUE(t.Seek(KeyOf(123)));
  }
  const std::string rebuilt = ReadFile("OLD.IDX");
  EXPECT_EQ(IndexKeyText(rebuilt), key);
  EXPECT_EQ(GetLE(rebuilt, 8, 4), 3u);
}

}  // namespace
}  // namespace kav
