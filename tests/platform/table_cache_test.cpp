// The table layer reads records through a bounded cache of windows: what the
// callers were promised when the whole file was held still holds with a cache
// far smaller than the table.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/storage/dbf_table.h"
#include "platform/storage/index_file.h"
#include "platform/storage/table_image.h"
#include "platform/storage/transaction.h"
#include "platform/values/error.h"
#include "support/write_sweep.h"
#include "table_fixture.h"

namespace kav {
namespace {

using testing::TempDirTest;

constexpr size_t kSmallCache = 2048;
constexpr size_t kSmallWindow = 512;  // five records of 89 bytes
constexpr int kLines = 3000;          // 267 KB of records, 130 times the cache

class TableCacheTest : public TempDirTest {
 protected:
  void SetUp() override {
    TempDirTest::SetUp();
    Table trn = Table::Create(dir(), "TRN001", testing::TransactionLayout());
    for (int i = 1; i <= kLines; ++i) {
      trn.AppendBlank();
      trn.SetInt("TRNBATCHID", i % 37);
      trn.SetStr("TRNNARR1", Narration(i));
      trn.SetMoney("TRNAMT", Money::FromCents(i * 11));
    }
    trn.Flush();
    TableImage::SetCacheLimits(kSmallCache, kSmallWindow);
  }
  void TearDown() override {
    TableImage::SetCacheLimits(TableImage::kDefaultCacheBytes, TableImage::kDefaultWindowBytes);
    TempDirTest::TearDown();
  }
  static std::string Narration(int i) {
    std::string n = "line " + std::to_string(i);
    return n + std::string(25 - n.size(), ' ');
  }
  uint64_t RecordOffset(uint32_t recno) {
    const uint64_t header = ReadFile("TRN001.DBF").size() - 1 - uint64_t{kLines} * 89;
    return header + (recno - 1) * uint64_t{89};
  }
};

TEST_F(TableCacheTest, ARecordReadAgainAfterItsWindowWasLetGoIsTheSame) {
  Table trn = Table::Open(dir(), "TRN001");
  trn.Goto(7);
  const std::string first = trn.Str("TRNNARR1");
  EXPECT_EQ(first, Narration(7));
  int seen = 0;
  for (trn.GoTop(); !trn.Eof(); trn.Skip()) {
    ++seen;
    ASSERT_EQ(trn.Str("TRNNARR1"), Narration(seen));
    ASSERT_LE(TableImage::CachedBytes(), kSmallCache + kSmallWindow);
  }
  EXPECT_EQ(seen, kLines);
  trn.Goto(7);
  EXPECT_EQ(trn.Str("TRNNARR1"), first);
  EXPECT_EQ(trn.Cents("TRNAMT"), Money::FromCents(77));
}

// Another program that cuts the file short, or rewrites records this one
// has read, while the table is open: the table is refused with one line,
// never shown changed, never a crash.
TEST_F(TableCacheTest, AFileChangedByAnotherProgramWhileOpenIsRefused) {
  struct Case {
    const char* what;
    std::function<void(const std::string& path)> change;
    uint32_t read_again;
  };
  const uint64_t at_record_5 = RecordOffset(5);
  const std::vector<Case> cases = {
      {"cut short", [](const std::string& path) { ASSERT_EQ(::truncate(path.c_str(), 4000), 0); },
       2500},
      {"a record read rewritten",
       [at_record_5](const std::string& path) {
         FILE* f = std::fopen(path.c_str(), "r+b");
         ASSERT_NE(f, nullptr);
         std::fseek(f, static_cast<long>(at_record_5 + 25), SEEK_SET);
         std::fputs("XXXX", f);
         std::fclose(f);
       },
       5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TearDown();
    SetUp();
    Table trn = Table::Open(dir(), "TRN001");
    trn.Goto(5);
    ASSERT_EQ(trn.Str("TRNNARR1"), Narration(5));
    c.change((root() / "TRN001.DBF").string());
    try {
      for (trn.GoTop(); !trn.Eof(); trn.Skip()) (void)trn.Str("TRNNARR1");
      trn.Goto(c.read_again);
      const std::string again = trn.Str("TRNNARR1");
      ADD_FAILURE() << "read as \"" << again << "\"";
    } catch (const KavError& e) {
      EXPECT_EQ(e.kind(), ErrorKind::kDatabase);
      EXPECT_EQ(std::string(e.what()), "Database error: TRN001.DBF: changed by another program");
    }
  }
}

// Changes to a table far larger than the cache: appended records, fields
// changed all over it, flags, a fingerprint index kept in step. The file
// and the index come out as they would with the whole table held.
TEST_F(TableCacheTest, ChangesToATableLargerThanTheCacheAreWrittenWhole) {
  auto change = [this] {
    Transaction t(dir());
    Table trn = Table::Open(dir(), "TRN001");
    trn.IndexOn("trnbatchid", "TRNWORK");
    for (int i = 0; i < 400; ++i) {
      trn.AppendBlank();
      trn.SetInt("TRNBATCHID", 40 + i % 3);
      trn.SetStr("TRNNARR1", "appended");
    }
    trn.SetOrder(0);
    for (uint32_t r = 1; r <= static_cast<uint32_t>(kLines); r += 97) {
      trn.Goto(r);
      trn.SetMoney("TRNAMT", Money::FromCents(-static_cast<int64_t>(r)));
      trn.SetInt("TRNBATCHID", 99);
      if (r % 2) trn.Delete();
    }
    t.Commit();
  };
  change();
  // The index's seal names the table's modification time, which differs
  // from one run to the other.
  auto unsealed = [this](const std::string& name) {
    return testing::internal::Unsealed({{name, ReadFile(name)}}).at(name);
  };
  const std::string table_small = ReadFile("TRN001.DBF");
  const std::string index_small = unsealed("TRNWORK.IDX");

  TearDown();
  SetUp();
  TableImage::SetCacheLimits(TableImage::kDefaultCacheBytes, TableImage::kDefaultWindowBytes);
  change();
  EXPECT_TRUE(ReadFile("TRN001.DBF") == table_small);
  EXPECT_TRUE(unsealed("TRNWORK.IDX") == index_small);

  TableImage::SetCacheLimits(kSmallCache, kSmallWindow);
  Table trn = Table::Open(dir(), "TRN001", {"TRNWORK"});
  EXPECT_FALSE(trn.IndexRebuiltAtOpen());
  EXPECT_TRUE(trn.Seek(99.0));
  EXPECT_EQ(trn.RecNo(), 98u);  // record 1 is deleted
  EXPECT_EQ(trn.Cents("TRNAMT"), Money::FromCents(-98));
}

// An entry index seals its table as a run index does: a table opened again,
// its file untouched, is trusted without its records read for their flags or
// its fingerprint; one another program wrote is read whole.
TEST_F(TableCacheTest, ATableSealedByItsEntryIndexIsNotReadWholeAtOpen) {
  {
    TableImage::SetCacheLimits(TableImage::kDefaultCacheBytes, TableImage::kDefaultWindowBytes);
    Table trn = Table::Open(dir(), "TRN001");
    trn.IndexOn("trnnarr1", "TRNNARR");
  }
  TableImage::SetCacheLimits(1 << 20, kSmallWindow);
  {
    Table trn = Table::Open(dir(), "TRN001", {"TRNNARR"});
    EXPECT_FALSE(trn.IndexRebuiltAtOpen());
    EXPECT_TRUE(trn.Problems().empty());
    EXPECT_LE(TableImage::CachedBytes(), kSmallWindow);  // the first record, made current
  }
  WriteFile("TRN001.DBF", ReadFile("TRN001.DBF"));  // the same bytes, a new time
  Table trn = Table::Open(dir(), "TRN001", {"TRNNARR"});
  EXPECT_FALSE(trn.IndexRebuiltAtOpen());
  EXPECT_GT(TableImage::CachedBytes(), 100'000u);  // every record read for the fingerprint
}

// The checks at open read the file in windows too: damage far past the
// first window is found.
TEST_F(TableCacheTest, DamageFarIntoALargeFileIsFoundAtOpen) {
  std::string bytes = ReadFile("TRN001.DBF");
  const uint64_t at = RecordOffset(2900);
  bytes[at] = 'Q';
  // Two records' worth of junk where the end mark was, then the mark.
  bytes.back() = 'J';
  bytes += std::string(177, 'J') + '\x1A';
  WriteFile("TRN001.DBF", bytes);
  Table trn = Table::Open(dir(), "TRN001");
  ASSERT_EQ(trn.Problems().size(), 2u);
  EXPECT_EQ(trn.Problems()[0], "the file holds 2 records beyond the 3000 the header counts");
  EXPECT_EQ(trn.Problems()[1], "record 2900 has deletion flag \"Q\"");
}

// A work table copied from a table far larger than the cache, in index
// order and with a condition, is the table the copy held in memory gives:
// the same bytes as CreateFrom's (which builds its records in one buffer),
// every deleted record left out.
TEST_F(TableCacheTest, ACopyOfATableLargerThanTheCacheIsTheSameAsOneMadeInMemory) {
  {
    Table trn = Table::Open(dir(), "TRN001");
    for (uint32_t r = 5; r <= static_cast<uint32_t>(kLines); r += 11) {
      trn.Goto(r);
      trn.Delete();
    }
    trn.Flush();
  }
  const DataDir work(root() / "WORK");
  std::filesystem::create_directories(work.root());
  Table trn = Table::Open(dir(), "TRN001");
  trn.IndexOn("STR(trnbatchid,4,0)", "BYBATCH");
  trn.Goto(1234);
  EXPECT_EQ(trn.CopyTo(work, "COPIED"), kLines - 273);
  EXPECT_EQ(trn.RecNo(), 1234u);  // the position is kept
  Table::CreateFrom(work, "HELD", trn, true);
  EXPECT_TRUE(ReadFile("WORK/COPIED.DBF") == ReadFile("WORK/HELD.DBF"));

  const int odd = trn.CopyTo(work, "ODD", [](const Table& t) { return t.Int("TRNBATCHID") % 2; });
  Table copied = Table::Open(work, "ODD");
  int seen = 0;
  int64_t last_batch = -1;
  for (; !copied.Eof(); copied.Skip(), ++seen) {
    ASSERT_EQ(copied.Int("TRNBATCHID") % 2, 1);
    ASSERT_GE(copied.Int("TRNBATCHID"), last_batch);
    last_batch = copied.Int("TRNBATCHID");
  }
  EXPECT_EQ(seen, odd);
  EXPECT_GT(odd, kLines / 3);
}

// A work index of a table whose entries pass the sort's run limit is sorted
// by a merge of runs in scratch files, and its file is the in-memory sort's
// byte for byte, on keys with many equal values (ordered by record number)
// and on keys all different; no scratch file is left.
TEST_F(TableCacheTest, AWorkIndexSortedByMergeIsTheSameAsOneSortedInMemory) {
  struct Case {
    const char* key;
  };
  const Case cases[] = {
      {"STR(trnbatchid,4,0)"}, {"trnbatchid"}, {"trnnarr1"}, {"STR(trnbatchid,4,0)+trnnarr1"}};
  Table trn = Table::Open(dir(), "TRN001");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    IndexImage::SetSortRunLimit(1);  // runs of two entries
    trn.IndexOn(c.key, "MERGED");
    IndexImage::SetSortRunLimit(4096);  // runs of 100 or so
    trn.IndexOn(c.key, "RUNS");
    IndexImage::SetSortRunLimit(IndexImage::kDefaultSortRunBytes);
    trn.IndexOn(c.key, "HELD");
    const std::string held = ReadFile("HELD.IDX");
    EXPECT_TRUE(ReadFile("MERGED.IDX") == held);
    EXPECT_TRUE(ReadFile("RUNS.IDX") == held);
  }
  for (const auto& entry : std::filesystem::directory_iterator(root())) {
    EXPECT_EQ(entry.path().filename().string().rfind("KAVSORT", 0), std::string::npos)
        << entry.path();
  }
  // The merged index serves the table as the held one does.
  IndexImage::SetSortRunLimit(1);
  trn.IndexOn("trnbatchid", "MERGED");
  IndexImage::SetSortRunLimit(IndexImage::kDefaultSortRunBytes);
  EXPECT_TRUE(trn.Seek(36.0));
  EXPECT_EQ(trn.RecNo(), 36u);
  trn.Skip();
  EXPECT_EQ(trn.RecNo(), 73u);
  int seen = 0;
  int64_t last = -1;
  for (trn.GoTop(); !trn.Eof(); trn.Skip(), ++seen) {
    ASSERT_GE(trn.Int("TRNBATCHID"), last);
    last = trn.Int("TRNBATCHID");
  }
  EXPECT_EQ(seen, kLines);

  // Changed after its build, it follows as the held one does.
  IndexImage::SetSortRunLimit(1);
  trn.IndexOn("trnnarr1", "MERGED");
  IndexImage::SetSortRunLimit(IndexImage::kDefaultSortRunBytes);
  trn.IndexOn("trnnarr1", "HELD");
  trn.AppendBlank();
  trn.SetStr("TRNNARR1", "appended");
  trn.Goto(17);
  trn.SetStr("TRNNARR1", "moved");
  trn.Flush();
  EXPECT_TRUE(ReadFile("MERGED.IDX") == ReadFile("HELD.IDX"));
}

}  // namespace
}  // namespace kav
