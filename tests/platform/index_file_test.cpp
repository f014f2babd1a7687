// Index files against their table: an index that does not match what the
// table holds is found out when opened and rebuilt, so seeks stay right.
#include "platform/storage/index_file.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <functional>

#include "platform/storage/dbf_table.h"
#include "platform/storage/disk_ops.h"
#include "platform/storage/file_store.h"
#include "platform/storage/power_cut.h"
#include "platform/storage/transaction.h"
#include "platform/values/error.h"
#include "table_fixture.h"

namespace kav {
namespace {

using testing::TempDirTest;

class IndexFileTest : public TempDirTest {
 protected:
  void SetUp() override {
    TempDirTest::SetUp();
    Table t = Table::Create(
        dir(), "ACC001",
        {{"ACCNUMBER", FieldType::kChar, 8, 0}, {"ACCBAL", FieldType::kNumeric, 11, 2}});
    for (const char* acc : {"30000000", "10000000", "20000000"}) {
      t.AppendBlank();
      t.SetStr("ACCNUMBER", acc);
    }
    t.IndexOn("accnumber", "ACC001");
  }

  // Appends a record without the index open, so that its file goes stale.
  void AppendBehindTheIndex(const char* acc) {
    Table t = Table::Open(dir(), "ACC001");
    t.AppendBlank();
    t.SetStr("ACCNUMBER", acc);
  }

  // The accounts in index order after opening with the index.
  std::vector<std::string> InIndexOrder() {
    Table t = Table::Open(dir(), "ACC001", {"ACC001"});
    std::vector<std::string> out;
    for (; !t.Eof(); t.Skip()) out.push_back(t.Str("ACCNUMBER").substr(0, 1));
    return out;
  }
};

TEST_F(IndexFileTest, TheFileHoldsItsKeyExpressionAndSortedKeys) {
  const std::string bytes = ReadFile("ACC001.IDX");
  EXPECT_EQ(bytes.substr(0, 8), "KAVIDX01");
  EXPECT_NE(bytes.find("accnumber"), std::string::npos);
  size_t one = bytes.find("10000000"), two = bytes.find("20000000"), three = bytes.find("30000000");
  ASSERT_NE(three, std::string::npos);
  EXPECT_LT(one, two);
  EXPECT_LT(two, three);
  EXPECT_EQ(IndexKeyText(bytes), "accnumber");
  EXPECT_EQ(InIndexOrder(), (std::vector<std::string>{"1", "2", "3"}));
  // A sound index is read, not rebuilt: the file is left as it was.
  EXPECT_EQ(ReadFile("ACC001.IDX"), bytes);
}

TEST_F(IndexFileTest, UnfitIndexFilesAreRebuiltWhenOpened) {
  const std::string good = ReadFile("ACC001.IDX");
  struct Case {
    const char* name;
    std::function<void()> damage;
  } cases[] = {
      {"stale: a record appended without the index", [&] { AppendBehindTheIndex("15000000"); }},
      {"stale: same count, a key changed without the index",
       [&] {
         Table t = Table::Open(dir(), "ACC001");
         t.Goto(1);
         t.SetStr("ACCNUMBER", "05000000");
       }},
      {"truncated", [&] { WriteFile("ACC001.IDX", good.substr(0, good.size() - 20)); }},
      {"a flipped byte among the keys",
       [&] {
         std::string b = good;
         b[b.find("20000000")] = '9';
         WriteFile("ACC001.IDX", b);
       }},
      {"foreign: the index of another table",
       [&] {
         Table other = Table::Create(dir(), "BUD001", {{"ACCNUMBER", FieldType::kChar, 8, 0}});
         other.AppendBlank();
         other.SetStr("ACCNUMBER", "99999999");
         other.IndexOn("accnumber", "BUD001");
         other.Flush();
         WriteFile("ACC001.IDX", ReadFile("BUD001.IDX"));
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WriteFile("ACC001.IDX", good);
    c.damage();
    const std::string unfit = ReadFile("ACC001.IDX");
    Table t = Table::Open(dir(), "ACC001", {"ACC001"});
    // Every record is found, and the order is the table's true order.
    std::vector<std::string> keys;
    for (; !t.Eof(); t.Skip()) keys.push_back(t.Str("ACCNUMBER"));
    EXPECT_EQ(keys.size(), t.RecCount());
    EXPECT_TRUE(std::is_sorted(keys.begin(), keys.end()));
    for (const std::string& k : keys) {
      EXPECT_TRUE(t.Seek(k)) << k;
      EXPECT_EQ(t.Str("ACCNUMBER"), k);
    }
    EXPECT_NE(ReadFile("ACC001.IDX"), unfit);  // rewritten
    EXPECT_EQ(IndexKeyText(ReadFile("ACC001.IDX")), "accnumber");
    // Put the table back for the next case.
    Table reset = Table::Create(
        dir(), "ACC001",
        {{"ACCNUMBER", FieldType::kChar, 8, 0}, {"ACCBAL", FieldType::kNumeric, 11, 2}});
    for (const char* acc : {"30000000", "10000000", "20000000"}) {
      reset.AppendBlank();
      reset.SetStr("ACCNUMBER", acc);
    }
    reset.IndexOn("accnumber", "ACC001");
  }
}

TEST_F(IndexFileTest, ADamagedTablesIndexIsRebuiltInMemoryAndItsFileLeftAlone) {
  const std::string table = ReadFile("ACC001.DBF");
  const std::string index = ReadFile("ACC001.IDX");
  std::string hidden = table;
  hidden[4] = 2;  // the header counts 2 of the 3 records
  WriteFile("ACC001.DBF", hidden);
  {
    Table t = Table::Open(dir(), "ACC001", {"ACC001"});
    ASSERT_FALSE(t.Problems().empty());
    EXPECT_TRUE(t.Seek("10000000"));  // the counted records only
    EXPECT_FALSE(t.Seek("20000000"));
    Transaction looked(dir());  // a change begun and abandoned reloads it
  }
  EXPECT_EQ(ReadFile("ACC001.IDX"), index);
  EXPECT_EQ(ReadFile("ACC001.DBF"), hidden);
}

TEST_F(IndexFileTest, AnIndexThatCannotBeRebuiltIsAnIndexError) {
  const std::string good = ReadFile("ACC001.IDX");
  struct Case {
    const char* name;
    std::string bytes;
  } cases[] = {
      {"empty", ""},
      {"not an index", "Clipper NTX file......................"},
      {"header damaged",
       [&] {
         std::string b = good;
         b[17] = 'X';  // inside the key text, under the header checksum
         return b;
       }()},
      {"a key for fields this table lacks",
       [&] {
         std::string b = good;
         size_t at = b.find("accnumber");
         b.replace(at, 9, "budnumber");
         return b;
       }()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WriteFile("ACC001.IDX", c.bytes);
    try {
      Table::Open(dir(), "ACC001", {"ACC001"});
      ADD_FAILURE() << "opened";
    } catch (const KavError& e) {
      EXPECT_EQ(e.kind(), ErrorKind::kIndex);
      EXPECT_EQ(e.file(), "ACC001.IDX");
    }
  }
  std::filesystem::remove(root() / "ACC001.IDX");
  EXPECT_THROW(Table::Open(dir(), "ACC001", {"ACC001"}), KavError);
}

// The keys a ledger directory knows for its permanent indexes.
std::string_view TestKeys(std::string_view index_name) {
  return index_name == "ACC001" ? "accnumber" : "";
}

TEST_F(IndexFileTest, AnIndexWhoseKeyTheDirectoryKnowsIsBuiltAgainFromIt) {
  const std::string good = ReadFile("ACC001.IDX");
  struct Case {
    const char* name;
    std::function<void()> damage;
  } cases[] = {
      {"missing", [&] { std::filesystem::remove(root() / "ACC001.IDX"); }},
      {"empty", [&] { WriteFile("ACC001.IDX", ""); }},
      {"junk", [&] { WriteFile("ACC001.IDX", std::string(4000, '\x5a')); }},
      {"cut short inside its header", [&] { WriteFile("ACC001.IDX", good.substr(0, 20)); }},
      {"header damaged",
       [&] {
         std::string b = good;
         b[17] = 'X';
         WriteFile("ACC001.IDX", b);
       }},
      {"built on another key",
       [&] {
         Table t = Table::Open(dir(), "ACC001");
         t.IndexOn("STR(accbal,11,2)+accnumber", "ACC001");
       }},
  };
  DataDir ledger = dir();
  ledger.KnowIndexKeys(&TestKeys);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WriteFile("ACC001.IDX", good);
    AppendBehindTheIndex("15000000");  // stale as well, so that nothing of it can serve
    c.damage();
    {
      Table t = Table::Open(ledger, "ACC001", {"ACC001"});
      std::vector<std::string> keys;
      for (; !t.Eof(); t.Skip()) keys.push_back(t.Str("ACCNUMBER").substr(0, 2));
      EXPECT_EQ(keys, (std::vector<std::string>{"10", "15", "20", "30"}));
      EXPECT_TRUE(t.Seek("2"));
      EXPECT_EQ(t.Str("ACCNUMBER"), "20000000");
    }
    // Written back sound on the known key: it now opens as it is.
    const std::string rebuilt = ReadFile("ACC001.IDX");
    EXPECT_EQ(IndexKeyText(rebuilt), "accnumber");
    EXPECT_EQ(InIndexOrder(), (std::vector<std::string>{"1", "1", "2", "3"}));
    EXPECT_EQ(ReadFile("ACC001.IDX"), rebuilt);
    // Back to the three records for the next case.
    Table t = Table::Open(dir(), "ACC001");
    t.Goto(4);
    t.Delete();
    t.Pack();
    t.IndexOn("accnumber", "ACC001");
  }
}

TEST_F(IndexFileTest, AKnownKeyThatCannotBeWrittenServesFromMemory) {
  DataDir ledger = dir();
  ledger.KnowIndexKeys(&TestKeys);
  std::filesystem::remove(root() / "ACC001.IDX");
  WriteFaults::FailNthWrite(1);  // as on a folder that cannot be written
  {
    Table t = Table::Open(ledger, "ACC001", {"ACC001"});
    EXPECT_TRUE(t.Seek("3"));
    EXPECT_EQ(t.RecNo(), 1u);
  }
  WriteFaults::Clear();
  EXPECT_FALSE(std::filesystem::exists(root() / "ACC001.IDX"));
}

TEST_F(IndexFileTest, AKnownKeyThatDoesNotFitTheTableIsAnIndexError) {
  DataDir ledger = dir();
  ledger.KnowIndexKeys([](std::string_view) -> std::string_view { return "budnumber"; });
  try {
    Table::Open(ledger, "ACC001", {"ACC001"});
    ADD_FAILURE() << "opened";
  } catch (const KavError& e) {
    EXPECT_EQ(e.kind(), ErrorKind::kIndex);
    EXPECT_EQ(e.file(), "ACC001.IDX");
  }
}

TEST_F(IndexFileTest, AMissingTableIsNeverRecreatedForItsIndex) {
  std::filesystem::remove(root() / "ACC001.DBF");
  try {
    Table::Open(dir(), "ACC001", {"ACC001"});
    FAIL();
  } catch (const KavError& e) {
    EXPECT_EQ(e.kind(), ErrorKind::kDatabase);
  }
  EXPECT_FALSE(std::filesystem::exists(root() / "ACC001.DBF"));
}

TEST_F(IndexFileTest, ChangesMadeWithTheIndexOpenKeepTheFileSound) {
  {
    Table t = Table::Open(dir(), "ACC001", {"ACC001"});
    t.AppendBlank();
    t.SetStr("ACCNUMBER", "25000000");
    t.Seek("1");
    t.Delete();
  }
  const std::string after = ReadFile("ACC001.IDX");
  EXPECT_EQ(InIndexOrder(), (std::vector<std::string>{"2", "2", "3"}));
  EXPECT_EQ(ReadFile("ACC001.IDX"), after);  // matched the table, so not rebuilt
}

TEST_F(IndexFileTest, AChangeOutsideTheKeyRewritesTheFingerprintNotTheNextOpen) {
  {
    Table t = Table::Open(dir(), "ACC001", {"ACC001"});
    t.Seek("2");
    t.SetMoney("ACCBAL", Money::FromCents(-5000));
    t.Seek("3");
    t.Delete();
  }
  const std::string after = ReadFile("ACC001.IDX");
  EXPECT_EQ(InIndexOrder(), (std::vector<std::string>{"1", "2"}));
  EXPECT_EQ(ReadFile("ACC001.IDX"), after);  // it matched the table as it was left
}

TEST_F(IndexFileTest, ManyInsertsInRandomOrderStayOrdered) {
  Table t = Table::Open(dir(), "ACC001", {"ACC001"});
  uint32_t x = 12345;
  for (int i = 0; i < 5000; ++i) {
    x = x * 1103515245 + 12345;
    char acc[9];
    std::snprintf(acc, sizeof acc, "%08u", (x >> 4) % 100000000);
    t.AppendBlank();
    t.SetStr("ACCNUMBER", acc);
    if (i % 7 == 0) t.SetStr("ACCNUMBER", std::string(acc).substr(0, 4) + "0000");
  }
  std::vector<std::string> keys;
  for (t.GoTop(); !t.Eof(); t.Skip()) keys.push_back(t.Str("ACCNUMBER"));
  ASSERT_EQ(keys.size(), 5003u);
  EXPECT_TRUE(std::is_sorted(keys.begin(), keys.end()));
  std::vector<std::string> back;
  for (t.GoBottom(); !t.Bof(); t.Skip(-1)) back.push_back(t.Str("ACCNUMBER"));
  std::reverse(back.begin(), back.end());
  EXPECT_EQ(back.size(), keys.size());
  EXPECT_EQ(back, keys);
}

// An index large enough for many blocks and pages: kBigCount accounts in an
// order unlike their record order.
constexpr int kBigCount = 3000;

std::string BigKey(int n) {
  char key[9];
  std::snprintf(key, sizeof key, "%08d", 10000000 + (n * 7919) % 3001 * 1000);
  return key;
}

// An index whose entries pass a megabyte is written a piece at a time when
// its file is replaced whole; the file is sound when opened again (its
// checksum, count and order are checked) and serves seeks.
TEST_F(IndexFileTest, ALargeIndexWrittenInPiecesOpensSound) {
  constexpr int kCount = 100000;  // 1.2 MB of entries
  {
    Table t = Table::Create(dir(), "LARGE", {{"ACCNUMBER", FieldType::kChar, 8, 0}});
    std::string records;
    for (int n = 0; n < kCount; ++n) {
      char key[16];
      std::snprintf(key, sizeof key, " %08d", (n * 7919) % kCount);
      records += key;
    }
    t.IndexOn("accnumber", "LARGE");
    for (int n = 0; n < kCount; ++n) {
      t.AppendBlank();
      t.SetStr("ACCNUMBER", records.substr(static_cast<size_t>(n) * 9 + 1, 8));
    }
    t.Flush();  // written whole, outside any change
  }
  Table t = Table::Open(dir(), "LARGE", {"LARGE"});
  EXPECT_FALSE(t.IndexRebuiltAtOpen());
  ASSERT_TRUE(t.Seek("00012345"));
  EXPECT_EQ(t.Str("ACCNUMBER"), "00012345");
  t.GoBottom();
  EXPECT_EQ(t.Str("ACCNUMBER"), "00099999");
}

class InPlaceIndexTest : public IndexFileTest {
 protected:
  void MakeBigTable() {
    Table t = Table::Create(
        dir(), "BIG",
        {{"ACCNUMBER", FieldType::kChar, 8, 0}, {"ACCBAL", FieldType::kNumeric, 11, 2}});
    for (int n = 1; n <= kBigCount; ++n) {
      t.AppendBlank();
      t.SetStr("ACCNUMBER", BigKey(n));
    }
    t.IndexOn("accnumber", "BIG");
  }

  // Whether BIG.IDX as written opens sound, not rebuilt, and gives the
  // entries, in order, that building the index afresh over the table gives.
  // It is read through a copy, since the open table shares the index in
  // memory rather than read its file.
  bool WrittenAsBuilt(std::string_view key = "accnumber") {
    WriteFile("COPY.IDX", ReadFile("BIG.IDX"));
    {
      Table fresh = Table::Open(dir(), "BIG");
      fresh.IndexOn(key, "CHECK");
    }
    Table copy = Table::Open(dir(), "BIG", {"COPY"});
    if (copy.IndexRebuiltAtOpen()) return false;
    Table check = Table::Open(dir(), "BIG", {"CHECK"});
    return InOrder(copy) == InOrder(check);
  }

  static std::vector<std::pair<uint32_t, std::string>> InOrder(Table& t) {
    std::vector<std::pair<uint32_t, std::string>> out;
    for (t.GoTop(); !t.Eof(); t.Skip()) out.emplace_back(t.RecNo(), t.Str("ACCNUMBER"));
    return out;
  }
};

// Changes of every kind an index follows, each to be made several times
// over (`round` 0, 1, ...) on the table of MakeBigTable.
struct IndexChange {
  const char* name;
  std::function<void(Table&, int round)> change;
};

std::vector<IndexChange> IndexChanges() {
  return {
      {"a field outside the key",
       [](Table& t, int round) {
         t.Goto(1500);
         t.SetMoney("ACCBAL", Money::FromCents(round + 1));
       }},
      {"a key moved far along the order, the number of entries kept",
       [](Table& t, int round) {
         t.Goto(10 + round);
         t.SetStr("ACCNUMBER", "9999999" + std::to_string(round));
       }},
      {"a key moved far back in the order",
       [](Table& t, int round) {
         t.Goto(10 + round);
         t.SetStr("ACCNUMBER", "0000001" + std::to_string(round));
       }},
      {"a key moved a little",
       [](Table& t, int round) {
         t.Goto(2000 + round);
         t.SetStr("ACCNUMBER", t.Str("ACCNUMBER").substr(0, 7) + "5");
       }},
      {"a record appended last in the order",
       [](Table& t, int round) {
         t.AppendBlank();
         t.SetStr("ACCNUMBER", "9999990" + std::to_string(round));
       }},
      {"a record appended first in the order",
       [](Table& t, int round) {
         t.AppendBlank();
         t.SetStr("ACCNUMBER", "0000000" + std::to_string(round));
       }},
      {"a record marked deleted",
       [](Table& t, int round) {
         t.Goto(100 + round);
         t.Delete();
       }},
      {"records deleted and packed, so the file shrinks",
       [](Table& t, int round) {
         t.DeleteFor(
             [round](const Table& r) { return r.RecNo() % 40 == static_cast<uint32_t>(round); });
         t.Pack();
       }},
      {"every record removed",
       [](Table& t, int round) {
         if (round % 2 == 1) {
           t.AppendBlank();
           t.SetStr("ACCNUMBER", BigKey(round));
         } else {
           t.Zap();
         }
       }},
      {"a mix of changes over every block",
       [](Table& t, int round) {
         uint32_t x = 2463534242u + static_cast<uint32_t>(round);
         for (int i = 0; i < 60; ++i) {
           x ^= x << 13;
           x ^= x >> 17;
           x ^= x << 5;
           if (x % 3 == 0) {
             t.AppendBlank();
             t.SetStr("ACCNUMBER", BigKey(static_cast<int>(x % 100000)));
           } else {
             t.Goto(1 + x % t.RecCount());
             if (x % 3 == 1) {
               t.SetStr("ACCNUMBER", BigKey(static_cast<int>(x % 100000)));
             } else {
               t.SetMoney("ACCBAL", Money::FromCents(x % 1000));
             }
           }
         }
       }},
  };
}

// A commit writes only the bytes of an index file its change can have
// moved; whatever the change, the file must come out as a whole new one
// would, or the next open finds it damaged and rebuilds it.
TEST_F(InPlaceIndexTest, AnIndexWrittenInPlaceIsTheFileABuildWrites) {
  for (const IndexChange& c : IndexChanges()) {
    SCOPED_TRACE(c.name);
    MakeBigTable();
    {
      Table t = Table::Open(dir(), "BIG", {"BIG"});
      for (int round = 0; round < 3; ++round) {
        Transaction change(dir());
        c.change(t, round);
        change.Commit();
        EXPECT_TRUE(WrittenAsBuilt()) << "round " << round;
      }
      c.change(t, 3);
    }  // written by the last close, as one change of its own
    EXPECT_TRUE(WrittenAsBuilt()) << "at the close";
  }
}

// Written in place, an index file is journaled page by page like a table:
// whatever a power cut leaves, the directory comes back as it was before
// the change or as it was after it.
TEST_F(InPlaceIndexTest, APowerCutWhileAnIndexIsWrittenInPlaceLeavesItBeforeOrAfter) {
  for (const IndexChange& c : IndexChanges()) {
    SCOPED_TRACE(c.name);
    MakeBigTable();
    Table t = Table::Open(dir(), "BIG", {"BIG"});
    {
      // A first change, so that the one cut short is made over a file
      // this program wrote in place itself.
      Transaction change(dir());
      c.change(t, 0);
      change.Commit();
    }
    const FileImages before = ReadFileImages(root());
    DiskOpLog::Start(root());
    {
      Transaction change(dir());
      c.change(t, 1);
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
}

// What the toggle of an item costs: a change that moves no entry writes the
// new fingerprint and the checksum into the file, not the file again.
TEST_F(InPlaceIndexTest, AChangeOutsideTheKeyWritesOnlyTheIdentityAndChecksum) {
  MakeBigTable();
  Table t = Table::Open(dir(), "BIG", {"BIG"});
  const uint64_t size = std::filesystem::file_size(root() / "BIG.IDX");
  DiskOpLog::Start(root());
  {
    Transaction change(dir());
    t.Goto(1500);
    t.SetMoney("ACCBAL", Money::FromCents(700));
    change.Commit();
  }
  const std::vector<DiskOp> ops = DiskOpLog::Stop();
  uint64_t written = 0;
  for (const DiskOp& op : ops) {
    if (op.path != "BIG.IDX" && op.to != "BIG.IDX") continue;
    EXPECT_NE(op.kind, DiskOp::kRename);
    EXPECT_NE(op.kind, DiskOp::kTruncate);
    if (op.kind == DiskOp::kWrite) written += op.data.size();
  }
  // Record count, length, fingerprint, seal, entries, page size, slots,
  // pages; checksum.
  EXPECT_EQ(written, 56u + 8u);
  EXPECT_EQ(std::filesystem::file_size(root() / "BIG.IDX"), size);
  EXPECT_TRUE(WrittenAsBuilt());
}

// A work index built again on another key keeps its file's name, not its
// header: the file is written whole, so that it names the key its entries
// follow.
TEST_F(InPlaceIndexTest, AnIndexBuiltAgainOnAnotherKeyInsideAChangeIsWrittenWhole) {
  MakeBigTable();
  Table t = Table::Open(dir(), "BIG", {"BIG"});
  {
    Transaction change(dir());
    t.IndexOn("SUBSTR(accnumber,5,4)+SUBSTR(accnumber,1,4)", "BIG");
    t.Goto(30);
    t.SetMoney("ACCBAL", Money::FromCents(100));
    change.Commit();
  }
  EXPECT_TRUE(WrittenAsBuilt("SUBSTR(accnumber,5,4)+SUBSTR(accnumber,1,4)"));
}

// The entries of the file are only known while nobody else wrote it: one put
// back from an earlier state is written whole at the next commit, not
// patched into a file of one table's header over another's entries.
TEST_F(InPlaceIndexTest, AFileReplacedBehindTheOpenIndexIsWrittenWhole) {
  MakeBigTable();
  Table t = Table::Open(dir(), "BIG", {"BIG"});
  const std::string earlier = ReadFile("BIG.IDX");
  {
    Transaction change(dir());
    t.Goto(10);
    t.SetStr("ACCNUMBER", "99999999");
    change.Commit();
  }
  WriteFile("BIG.IDX.OLD", earlier);
  std::filesystem::rename(root() / "BIG.IDX.OLD", root() / "BIG.IDX");
  {
    Transaction change(dir());
    t.Goto(20);
    t.SetMoney("ACCBAL", Money::FromCents(100));
    change.Commit();
  }
  EXPECT_TRUE(WrittenAsBuilt());
}

}  // namespace
}  // namespace kav
