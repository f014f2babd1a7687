// The run index: a permanent index kept as runs of consecutive records of one
// key, which finds a batch's lines without reading the rest of the table,
// follows every change as an entry index does, is rebuilt when stale or
// damaged, and seals its table's file so that opening it again reads only
// what is asked for.
#include "platform/storage/run_index.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <functional>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "platform/storage/dbf_table.h"
#include "platform/storage/table_image.h"
#include "platform/storage/transaction.h"
#include "platform/values/error.h"
#include "table_fixture.h"

namespace kav {
namespace {

using testing::TempDirTest;

std::string_view HistoryKeys(std::string_view name) {
  return name == "TRN001" ? std::string_view("trnbatchid") : std::string_view();
}
bool HistoryRuns(std::string_view name) { return name == "TRN001"; }

constexpr int kBatches = 40;
constexpr int kLinesPerBatch = 50;

class RunIndexTest : public TempDirTest {
 protected:
  void SetUp() override {
    TempDirTest::SetUp();
    ledger_ = dir();
    ledger_.KnowIndexKeys(&HistoryKeys, &HistoryRuns);
    Table trn = Table::Create(ledger_, "TRN001", testing::TransactionLayout());
    // A batch at a time, as closing batches appends them, with a few lines
    // of batch 7 coming late, after the others.
    for (int b = 1; b <= kBatches; ++b) {
      for (int i = 0; i < kLinesPerBatch; ++i) AppendLine(trn, b, b * 1000 + i);
    }
    for (int i = 0; i < 3; ++i) AppendLine(trn, 7, 7900 + i);
    trn.IndexOn("trnbatchid", "TRN001");
  }
  void TearDown() override {
    TableImage::SetCacheLimits(TableImage::kDefaultCacheBytes, TableImage::kDefaultWindowBytes);
    TempDirTest::TearDown();
  }
  static void AppendLine(Table& trn, int batch, int ref) {
    trn.AppendBlank();
    trn.SetInt("TRNBATCHID", batch);
    trn.SetStr("TRNREF", std::to_string(ref));
  }
  // The references of batch `batch`, through the index.
  std::vector<std::string> Batch(Table& trn, int batch) {
    std::vector<std::string> refs;
    if (!trn.Seek(static_cast<double>(batch))) return refs;
    for (; !trn.Eof() && trn.Int("TRNBATCHID") == batch; trn.Skip()) {
      refs.push_back(Trimmed(trn.Str("TRNREF")));
    }
    return refs;
  }
  // The same by reading every record.
  std::vector<std::string> BatchByScan(int batch) {
    Table trn = Table::Open(dir(), "TRN001");
    std::vector<std::string> refs;
    for (; !trn.Eof(); trn.Skip()) {
      if (trn.Int("TRNBATCHID") == batch) refs.push_back(Trimmed(trn.Str("TRNREF")));
    }
    return refs;
  }
  static std::string Trimmed(std::string s) {
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
  }

  DataDir ledger_ = dir();
};

TEST_F(RunIndexTest, ABatchIsFoundInRecordOrderAndTheIndexHoldsARunPerStretch) {
  Table trn = Table::Open(ledger_, "TRN001", {"TRN001"});
  EXPECT_FALSE(trn.IndexRebuiltAtOpen());
  std::vector<std::string> seven = Batch(trn, 7);
  ASSERT_EQ(seven.size(), kLinesPerBatch + 3u);
  EXPECT_EQ(seven.front(), "7000");
  EXPECT_EQ(seven.back(), "7902");
  EXPECT_EQ(seven, BatchByScan(7));
  EXPECT_TRUE(Batch(trn, kBatches + 1).empty());
  EXPECT_TRUE(trn.Eof());
  // One run per batch, and one for the late lines: 41 entries for 2,003 lines.
  EXPECT_LT(std::filesystem::file_size(root() / "TRN001.IDX"), 1000u);
}

// Opening a sealed table and reading one batch reads that batch's windows:
// neither the deletion flags nor the fingerprint are read record by record.
TEST_F(RunIndexTest, ASealedTableIsTrustedWithoutReadingItWhole) {
  TableImage::SetCacheLimits(1 << 20, 890);  // ten records a window
  Table trn = Table::Open(ledger_, "TRN001", {"TRN001"});
  EXPECT_TRUE(trn.Problems().empty());
  EXPECT_EQ(Batch(trn, 30).size(), kLinesPerBatch + 0u);
  EXPECT_LE(TableImage::CachedBytes(), 7 * 890u);  // the batch's 50 records, the one after
}

TEST_F(RunIndexTest, EveryChangeIsFollowedAsARebuildWouldHaveIt) {
  std::mt19937 random(7);
  {
    Transaction change(ledger_);
    Table trn = Table::Open(ledger_, "TRN001");  // the index followed, not listed
    for (int i = 0; i < 300; ++i) {
      const uint32_t r = 1 + random() % trn.RecCount();
      trn.Goto(r);
      switch (random() % 4) {
        case 0:
          trn.SetInt("TRNBATCHID", 1 + static_cast<int>(random() % (kBatches + 5)));
          break;
        case 1:
          AppendLine(trn, 1 + static_cast<int>(random() % (kBatches + 5)), 90000 + i);
          break;
        case 2:
          trn.Delete();
          break;
        default:
          trn.SetStr("TRNNARR1", "changed");
      }
    }
    change.Commit();
  }
  const std::string followed = ReadFile("TRN001.IDX");
  Table trn = Table::Open(ledger_, "TRN001", {"TRN001"});
  EXPECT_FALSE(trn.IndexRebuiltAtOpen());
  for (int b = 1; b <= kBatches + 5; ++b) {
    SCOPED_TRACE(b);
    EXPECT_EQ(Batch(trn, b), BatchByScan(b));
  }
  // A rebuild from scratch gives the same runs.
  trn.IndexOn("trnbatchid", "TRN001");
  const std::string rebuilt = ReadFile("TRN001.IDX");
  const size_t seal_at = 16 + 10 + 3 + 8 + 16;
  EXPECT_EQ(followed.substr(0, seal_at), rebuilt.substr(0, seal_at));
  EXPECT_EQ(followed.substr(seal_at + 16, followed.size() - seal_at - 24),
            rebuilt.substr(seal_at + 16, rebuilt.size() - seal_at - 24));
}

// A range of batches is reached from its first number, whether a batch of
// that number exists or not, and copied alone: the report of one batch reads
// one batch.
TEST_F(RunIndexTest, ARangeOfBatchesIsSoughtFromItsFirstNumberAndCopiedAlone) {
  TableImage::SetCacheLimits(1 << 20, 890);
  Table trn = Table::Open(ledger_, "TRN001", {"TRN001"});
  struct Case {
    double from;
    int64_t to;
    int first_batch;  // 0: none
    int lines;
  };
  const std::vector<Case> cases = {
      {7, 7, 7, kLinesPerBatch + 3},
      {-5, 1, 1, kLinesPerBatch},
      {13, 14, 13, 2 * kLinesPerBatch},
      {kBatches + 1, kBatches + 9, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.from);
    const bool found = trn.SeekAtOrAfter(c.from);
    EXPECT_EQ(found, c.first_batch != 0);
    if (found) {
      EXPECT_EQ(trn.Int("TRNBATCHID"), c.first_batch);
    }
    const uint32_t at = trn.RecNo();
    const int64_t to = c.to;
    const int copied = trn.CopyWhile(
        dir(), "WORK", [to](const Table& t) { return t.Int("TRNBATCHID") <= to; },
        [](const Table& t) { return t.Str("TRNREF")[0] != '9'; });
    EXPECT_EQ(copied, c.lines);
    EXPECT_EQ(trn.RecNo(), at);
    Table work = Table::Open(dir(), "WORK");
    EXPECT_EQ(work.RecCount(), static_cast<uint32_t>(c.lines));
  }
  // Batch 7's records, its late ones last, and the one after them.
  EXPECT_LE(TableImage::CachedBytes(), 30 * 890u);
}

// A file that cannot be trusted is rebuilt from the table, whatever was
// wrong with it; a table changed by another program is read whole again.
TEST_F(RunIndexTest, AStaleDamagedOrMissingIndexIsRebuiltAtOpen) {
  const std::string good = ReadFile("TRN001.IDX");
  const std::string table = ReadFile("TRN001.DBF");
  struct Case {
    const char* name;
    std::function<void()> damage;
    bool rebuilt;
  };
  const std::vector<Case> cases = {
      {"missing", [&] { std::filesystem::remove(root() / "TRN001.IDX"); }, true},
      {"cut short", [&] { WriteFile("TRN001.IDX", good.substr(0, good.size() - 20)); }, true},
      {"a run damaged",
       [&] {
         std::string b = good;
         b[b.size() - 30] ^= 0x40;
         WriteFile("TRN001.IDX", b);
       },
       true},
      {"an entry index of the same name",
       [&] {
         Table t = Table::Open(dir(), "TRN001");
         t.IndexOn("trnbatchid", "TRN001");
       },
       true},
      {"a line moved to another batch by another program",
       [&] {
         std::string b = table;
         const size_t header = static_cast<uint8_t>(b[8]) | static_cast<uint8_t>(b[9]) << 8;
         b.replace(header + 89 * 10 + 3, 5, "   39");  // record 11, TRNBATCHID
         WriteFile("TRN001.DBF", b);
       },
       true},
      {"the table written again as it was", [&] { WriteFile("TRN001.DBF", table); }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WriteFile("TRN001.DBF", table);
    WriteFile("TRN001.IDX", good);
    c.damage();
    const std::vector<std::string> expected = BatchByScan(39);
    {
      Table trn = Table::Open(ledger_, "TRN001", {"TRN001"});
      EXPECT_EQ(trn.IndexRebuiltAtOpen(), c.rebuilt);
      EXPECT_EQ(Batch(trn, 39), expected);
      EXPECT_EQ(Batch(trn, 1), BatchByScan(1));
    }
    // Written back sound: the next open takes it as it is.
    Table trn = Table::Open(ledger_, "TRN001", {"TRN001"});
    EXPECT_FALSE(trn.IndexRebuiltAtOpen());
  }
}

// The seal vouches only for the file it names: a table whose deletion flags
// another program damaged is found damaged, though its index looks sound.
TEST_F(RunIndexTest, DamageMadeBehindTheSealIsFoundAtOpen) {
  std::string b = ReadFile("TRN001.DBF");
  const size_t header = static_cast<uint8_t>(b[8]) | static_cast<uint8_t>(b[9]) << 8;
  b[header + 89 * 1500] = 'Q';
  WriteFile("TRN001.DBF", b);
  Table trn = Table::Open(ledger_, "TRN001", {"TRN001"});
  ASSERT_EQ(trn.Problems().size(), 1u);
  EXPECT_EQ(trn.Problems()[0], "record 1501 has deletion flag \"Q\"");
}

}  // namespace
}  // namespace kav
