// A change to several tables happens whole or not at all: committed, rolled
// back when abandoned or when a write fails part-way, and rolled back when a
// program died in the middle of it.
#include "platform/storage/transaction.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <functional>
#include <map>
#include <vector>

#include "platform/storage/dbf_table.h"
#include "platform/storage/disk_ops.h"
#include "platform/storage/file_store.h"
#include "platform/storage/power_cut.h"
#include "platform/storage/table_image.h"
#include "platform/values/error.h"
#include "platform/values/hash64.h"
#include "support/write_sweep.h"
#include "table_fixture.h"

namespace kav {
namespace {

using testing::ExpectAllOrNothing;
using testing::TempDirTest;
namespace fs = std::filesystem;

// Every case runs with the table layer's usual cache and with one far
// smaller than the tables, so that records are read back from the file as
// the change goes and written windows are let go.
struct CacheLimits {
  const char* name;
  size_t cache_bytes;
  size_t window_bytes;
};

class TransactionTest : public TempDirTest, public ::testing::WithParamInterface<CacheLimits> {
 protected:
  void SetUp() override {
    TempDirTest::SetUp();
    TableImage::SetCacheLimits(GetParam().cache_bytes, GetParam().window_bytes);
    WriteFaults::Clear();
    Table acc = Table::Create(
        dir(), "ACC001",
        {{"ACCNUMBER", FieldType::kChar, 8, 0}, {"ACCBAL", FieldType::kNumeric, 11, 2}});
    for (int i = 0; i < 300; ++i) {
      acc.AppendBlank();
      acc.SetStr("ACCNUMBER", std::to_string(10000000 + i * 7));
      acc.SetMoney("ACCBAL", Money::FromCents(i * 100));
    }
    acc.IndexOn("accnumber", "ACC001");
    Table trn = Table::Create(dir(), "TRN001", testing::TransactionLayout());
    for (int i = 0; i < 200; ++i) {
      trn.AppendBlank();
      trn.SetInt("TRNBATCHID", 1);
      trn.SetStr("TRNACC", std::to_string(10000000 + (i % 300) * 7));
      trn.SetMoney("TRNAMT", Money::FromCents(i % 2 ? 500 : -500));
    }
    WriteFile("OLDWORK.TXT", "work file of an earlier run");
  }
  void TearDown() override {
    WriteFaults::Clear();
    TableImage::SetCacheLimits(TableImage::kDefaultCacheBytes, TableImage::kDefaultWindowBytes);
    TempDirTest::TearDown();
  }

  std::map<std::string, std::string> Snapshot() const {
    std::map<std::string, std::string> files;
    for (const auto& e : fs::directory_iterator(root())) {
      files[e.path().filename().string()] = ReadFile(e.path().filename().string());
    }
    return files;
  }

  // A posting-like change over every kind of write: appended lines, changed
  // balances through an index, a table created and indexed, a file erased,
  // records deleted and packed.
  void Change() {
    Table trn = Table::Open(dir(), "TRN001");
    Table acc = Table::Open(dir(), "ACC001", {"ACC001"});
    for (int i = 0; i < 50; ++i) {
      trn.AppendBlank();
      trn.SetInt("TRNBATCHID", 2);
      trn.SetStr("TRNACC", std::to_string(10000000 + i * 7));
      trn.SetMoney("TRNAMT", Money::FromCents(1234));
      ASSERT_TRUE(acc.Seek(trn.Str("TRNACC")));
      acc.SetMoney("ACCBAL", acc.Cents("ACCBAL") + Money::FromCents(1234));
    }
    Table work = Table::CreateFrom(dir(), "TEMP", trn, true);
    work.IndexOn("trnacc", "TEMP");
    dir().Erase("OLDWORK.TXT");
    trn.DeleteFor([](const Table& t) { return t.Int("TRNBATCHID") == 1; });
    trn.Pack();
  }

  // Lines appended and balances changed with no Transaction, then written by
  // the flush before a wait for a key, or else by the tables' closing.
  void ChangeOutsideATransaction(bool flush) {
    Table trn = Table::Open(dir(), "TRN001");
    Table acc = Table::Open(dir(), "ACC001", {"ACC001"});
    for (int i = 0; i < 40; ++i) {
      trn.AppendBlank();
      trn.SetStr("TRNACC", "10000014");
      ASSERT_TRUE(acc.Seek("10000014"));
      acc.SetMoney("ACCBAL", acc.Cents("ACCBAL") + Money::FromCents(100));
    }
    acc.AppendBlank();
    acc.SetStr("ACCNUMBER", "00000001");
    if (flush) FlushAllTables();
  }

  // Names of the files that differ between two snapshots ("" when none).
  static std::string Differences(const std::map<std::string, std::string>& a,
                                 const std::map<std::string, std::string>& b) {
    std::string out;
    for (const auto& [name, bytes] : a) {
      auto it = b.find(name);
      if (it == b.end()) {
        out += name + " (gone) ";
      } else if (it->second != bytes) {
        out += name + " (changed) ";
      }
    }
    for (const auto& [name, bytes] : b) {
      if (!a.count(name)) out += name + " (new) ";
    }
    return out;
  }

  Money Balance(const char* acc) {
    Table t = Table::Open(dir(), "ACC001", {"ACC001"});
    EXPECT_TRUE(t.Seek(acc));
    return t.Cents("ACCBAL");
  }
};

INSTANTIATE_TEST_SUITE_P(Cache, TransactionTest,
                         ::testing::Values(CacheLimits{"Usual", TableImage::kDefaultCacheBytes,
                                                       TableImage::kDefaultWindowBytes},
                                           CacheLimits{"SmallerThanTheTables", 600, 300}),
                         [](const ::testing::TestParamInfo<CacheLimits>& info) {
                           return info.param.name;
                         });

TEST_P(TransactionTest, CommitKeepsTheWholeChange) {
  {
    Transaction t(dir());
    Change();
    EXPECT_TRUE(fs::exists(root() / kJournalFileName));
    t.Commit();
  }
  EXPECT_FALSE(fs::exists(root() / kJournalFileName));
  EXPECT_EQ(Balance("10000007"), Money::FromCents(100 + 1234));
  EXPECT_EQ(Table::Open(dir(), "TRN001").RecCount(), 50u);
  EXPECT_TRUE(dir().Exists("TEMP", ".IDX"));
  EXPECT_FALSE(dir().Exists("OLDWORK.TXT"));
}

TEST_P(TransactionTest, LeavingWithoutCommitRestoresEveryFile) {
  const auto before = Snapshot();
  Table open_before = Table::Open(dir(), "ACC001", {"ACC001"});
  {
    Transaction t(dir());
    Change();
    open_before.Seek("10000000");
    open_before.SetStr("ACCNUMBER", "99999999");
  }
  EXPECT_EQ(Differences(before, Snapshot()), "");
  // A handle that stayed open sees the restored table and index.
  EXPECT_EQ(open_before.RecCount(), 300u);
  EXPECT_TRUE(open_before.Seek("10000000"));
  EXPECT_FALSE(open_before.Seek("99999999"));
}

TEST_P(TransactionTest, AnErrorInsideTheChangeRollsItBack) {
  const auto before = Snapshot();
  try {
    Transaction t(dir());
    Table acc = Table::Open(dir(), "ACC001", {"ACC001"});
    acc.SetMoney("ACCBAL", Money::FromCents(1));
    acc.Str("NOSUCHFLD");
    t.Commit();
    FAIL();
  } catch (const KavError&) {
  }
  EXPECT_EQ(Differences(before, Snapshot()), "");
}

TEST_P(TransactionTest, AFailedWriteAnywhereLeavesTheTablesAsTheyWere) {
  const int64_t writes = ExpectAllOrNothing({.root = root(), .max_runs = 1000}, [&] {
    try {
      Transaction t(dir());
      Change();
      t.Commit();
      return true;
    } catch (const KavError& e) {
      EXPECT_NE(std::string(e.what()).find("write error"), std::string::npos) << e.what();
      return false;
    }
  });
  EXPECT_GT(writes, 10);
  EXPECT_EQ(Balance("10000007"), Money::FromCents(100 + 1234));
}

// The sweep itself: a change made without a Transaction, or one that says it
// was made when it was not, does not pass it.
TEST_P(TransactionTest, TheSweepCatchesAHalfMadeChangeAndAFalseReport) {
  EXPECT_NONFATAL_FAILURE(ExpectAllOrNothing({.root = root()},
                                             [&] {
                                               Change();
                                               return true;
                                             }),
                          "left half-made");
  EXPECT_NONFATAL_FAILURE(ExpectAllOrNothing({.root = root()},
                                             [&] {
                                               try {
                                                 Transaction t(dir());
                                                 Change();
                                                 t.Commit();
                                               } catch (const KavError&) {
                                               }
                                               return true;
                                             }),
                          "said made, left as before");
}

TEST_P(TransactionTest, AFullDiskRefusesTheChangeWhole) {
  const auto before = Snapshot();
  for (int64_t space : {0, 100, 5000, 20000}) {
    SCOPED_TRACE(space);
    WriteFaults::LimitSpace(space);
    try {
      Transaction t(dir());
      Change();
      t.Commit();
      ADD_FAILURE() << "committed";
    } catch (const KavError& e) {
      EXPECT_NE(std::string(e.what()).find("disk full"), std::string::npos) << e.what();
    }
    WriteFaults::Clear();
    EXPECT_EQ(Differences(before, Snapshot()), "");
  }
}

TEST_P(TransactionTest, AJournalLeftByAKilledProgramIsRolledBackAtOpen) {
  const auto before = Snapshot();
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // Dies in the middle of the change, with its writes on disk.
    Transaction* t = new Transaction(dir());
    (void)t;
    Table acc = Table::Open(dir(), "ACC001", {"ACC001"});
    acc.SetMoney("ACCBAL", Money::FromCents(777));
    Table trn = Table::Open(dir(), "TRN001");
    trn.AppendBlank();
    Table::Create(dir(), "NEWTABLE", {{"X", FieldType::kChar, 1, 0}});
    FlushAllTables();
    _exit(0);
  }
  int status = 0;
  waitpid(child, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  ASSERT_TRUE(fs::exists(root() / kJournalFileName));
  ASSERT_NE(Differences(before, Snapshot()), "");

  DataDir reopened(root());
  EXPECT_EQ(Differences(before, Snapshot()), "");
  EXPECT_FALSE(fs::exists(root() / "NEWTABLE.DBF"));
}

// Unlike a killed program, a power cut loses what was not yet synced: every
// state the files could be left in comes back, once the directory is opened
// again, as the files before the change or as the files after it. So do the
// pending writes of changes made outside a Transaction, at the flush before
// the program waits for a key or when their tables close.
TEST_P(TransactionTest, APowerCutAnywhereLeavesTheFilesBeforeOrAfterTheChange) {
  struct Case {
    const char* change;
    std::function<void()> run;
  };
  const std::vector<Case> cases = {
      {"a Transaction",
       [this] {
         Transaction t(dir());
         Change();
         t.Commit();
       }},
      {"the flush of changes made outside one", [this] { ChangeOutsideATransaction(true); }},
      {"the last close of tables changed outside one",
       [this] { ChangeOutsideATransaction(false); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.change);
    FlushAllTables();
    const FileImages before = ReadFileImages(root());
    DiskOpLog::Start(root());
    c.run();
    std::vector<DiskOp> ops = DiskOpLog::Stop();
    const FileImages after = ReadFileImages(root());
    ASSERT_TRUE(before != after);
    const PowerCutStates states(before, std::move(ops));
    const PowerCutTally tally = RecoverSampledStates(states, before, after);
    EXPECT_EQ(tally.neither, std::vector<std::string>{});
    EXPECT_GT(tally.as_before, 0u);
    EXPECT_GT(tally.as_after, 0u);
    std::printf("%s: power-cut states tried: %zu of %zu\n", c.change,
                tally.as_before + tally.as_after, states.size());
  }
}

// A journal with sound checksums (they guard against torn writes, not against
// a file made elsewhere) saying that each of `names` did not exist before the
// change, so that a rollback would erase them.
std::string JournalErasing(const std::vector<std::string>& names) {
  auto put = [](std::string& out, uint64_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) out += static_cast<char>((v >> (8 * i)) & 0xFF);
  };
  const uint64_t nonce = 42;
  std::string j = "KAVJRNL1";
  put(j, 4096, 4);
  put(j, nonce, 8);
  put(j, Hash64(j.data(), j.size(), 0), 8);
  for (size_t i = 0; i < names.size(); ++i) {
    std::string record = "F";
    put(record, i + 1, 4);
    put(record, ~uint64_t{0}, 8);
    put(record, names[i].size(), 2);
    record += names[i];
    put(record, Hash64(record.data(), record.size(), nonce), 8);
    j += record;
  }
  return j;
}

TEST_P(TransactionTest, AJournalNamingAFileOutsideTheDirectoryIsRefusedWhole) {
  const fs::path data = root() / "LEDGER";
  fs::create_directories(data / "SUB");
  WriteFile("VICTIM.TXT", "not the ledger's");
  WriteFile("LEDGER/OWN.TXT", "the ledger's");
  for (const std::string& name : {std::string("../VICTIM.TXT"), (root() / "VICTIM.TXT").string(),
                                  std::string("SUB/../../VICTIM.TXT")}) {
    SCOPED_TRACE(name);
    // A record of a file of its own comes first: nothing at all is applied.
    std::ofstream(data / kJournalFileName, std::ios::binary) << JournalErasing({"OWN.TXT", name});
    EXPECT_THROW(RecoverJournal(data), KavError);
    EXPECT_EQ(ReadFile("VICTIM.TXT"), "not the ledger's");
    EXPECT_EQ(ReadFile("LEDGER/OWN.TXT"), "the ledger's");
    EXPECT_TRUE(fs::exists(data / kJournalFileName)) << "kept for whoever looks into it";
  }
}

TEST_P(TransactionTest, AJoinedChangeAbandonedAbandonsTheWhole) {
  const auto before = Snapshot();
  Transaction outer(dir());
  {
    Table acc = Table::Open(dir(), "ACC001", {"ACC001"});
    acc.SetMoney("ACCBAL", Money::FromCents(1));
  }
  {
    Transaction inner(dir());
    Table trn = Table::Open(dir(), "TRN001");
    trn.AppendBlank();
  }
  EXPECT_EQ(Differences(before, Snapshot()), "");
  EXPECT_THROW(outer.Commit(), KavError);
  Transaction again(dir());  // the directory is free for the next change
  again.Commit();
}

TEST_P(TransactionTest, AJoinedChangeCommittedCommitsWithTheOuter) {
  Transaction outer(dir());
  {
    Transaction inner(dir());
    Table trn = Table::Open(dir(), "TRN001");
    trn.AppendBlank();
    inner.Commit();
  }
  outer.Commit();
  EXPECT_EQ(Table::Open(dir(), "TRN001").RecCount(), 201u);
}

}  // namespace
}  // namespace kav
