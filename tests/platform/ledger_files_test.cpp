// Every table and index of a data directory is a file of it: one that is a
// symbolic link, or that lies outside the directory through a linked folder
// or "..", is refused at open with one line naming it and nothing written,
// since a change to it would pass the directory's journal by. Recovery
// never writes through a link either.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "platform/storage/dbf_table.h"
#include "platform/storage/transaction.h"
#include "platform/values/error.h"
#include "table_fixture.h"

namespace kav {
namespace {

namespace fs = std::filesystem;

using testing::TempDirTest;

// Every file under `root` by its path relative to it, with its bytes.
std::map<std::string, std::string> FilesOf(const fs::path& root) {
  std::map<std::string, std::string> files;
  for (const auto& e : fs::recursive_directory_iterator(root)) {
    if (!e.is_regular_file()) continue;
    std::ifstream in(e.path(), std::ios::binary);
    files[fs::relative(e.path(), root).string()] =
        std::string(std::istreambuf_iterator<char>(in), {});
  }
  return files;
}

// A ledger in LEDGER/ with a batch table and its index, and a folder beside
// it that is not the ledger's.
class LedgerFilesTest : public TempDirTest {
 protected:
  void SetUp() override {
    TempDirTest::SetUp();
    fs::create_directories(ledger());
    fs::create_directories(elsewhere());
    Table t = Table::Create(DataDir(ledger()), "BAT001", {{"BATID", FieldType::kNumeric, 5, 0}});
    t.IndexOn("BATID", "BAT001");
    t.AppendBlank();
    t.SetInt("BATID", 26);
    t.Flush();
  }
  fs::path ledger() const { return root() / "LEDGER"; }
  fs::path elsewhere() const { return root() / "ELSEWHERE"; }

  // Moves LEDGER/name out to ELSEWHERE/ and leaves a link to it in its place.
  void LinkOut(const std::string& name) {
    fs::rename(ledger() / name, elsewhere() / name);
    fs::create_symlink(elsewhere() / name, ledger() / name);
  }

  // Opening the batch table and its index, then changing it, is refused
  // naming `file`; afterwards every file, the linked one too, is as it was.
  void ExpectRefusedNaming(const std::string& file) {
    const auto before = FilesOf(root());
    try {
      const DataDir dir(ledger());
      Transaction change(dir);
      Table t = Table::Open(dir, "BAT001", {"BAT001"});
      t.SetInt("BATID", 27);
      change.Commit();
      ADD_FAILURE() << "opened and changed";
    } catch (const KavError& e) {
      EXPECT_EQ(e.file(), file) << e.what();
      EXPECT_NE(std::string(e.what()).find(file), std::string::npos) << e.what();
    }
    EXPECT_EQ(FilesOf(root()), before);
  }
};

TEST_F(LedgerFilesTest, ALinkedTableIsRefusedAtOpenWithNothingWritten) {
  LinkOut("BAT001.DBF");
  ExpectRefusedNaming("BAT001.DBF");
}

TEST_F(LedgerFilesTest, ALinkedIndexIsRefusedAtOpenWithNothingWritten) {
  LinkOut("BAT001.IDX");
  ExpectRefusedNaming("BAT001.IDX");
}

TEST_F(LedgerFilesTest, ALinkToAFileOfTheDirectoryItselfIsRefusedToo) {
  fs::rename(ledger() / "BAT001.DBF", ledger() / "REAL.DBF");
  fs::create_symlink("REAL.DBF", ledger() / "BAT001.DBF");
  ExpectRefusedNaming("BAT001.DBF");
}

// A name that reaches outside by a linked folder, or by "..", is no file of
// the directory whatever the file is.
TEST_F(LedgerFilesTest, ATableReachedThroughALinkedFolderOrDotDotIsRefused) {
  fs::create_directory_symlink(elsewhere(), ledger() / "SUB");
  fs::copy_file(ledger() / "BAT001.DBF", elsewhere() / "BAT002.DBF");
  const auto before = FilesOf(root());
  const DataDir dir(ledger());
  for (const char* name : {"SUB/BAT002", "../ELSEWHERE/BAT002", "SUB\\BAT002"}) {
    SCOPED_TRACE(name);
    EXPECT_THROW(Table::Open(dir, name), KavError);
    EXPECT_THROW(Table::Repair(dir, name), KavError);
  }
  EXPECT_EQ(FilesOf(root()), before);
}

// The tables a program makes for its own work in a folder of its own, by an
// absolute name, are not the ledger's and stay usable.
TEST_F(LedgerFilesTest, AWorkIndexInAFolderOfItsOwnIsStillMade) {
  const DataDir dir(ledger());
  Table t = Table::Open(dir, "BAT001", {"BAT001"});
  t.IndexOn("BATID", (elsewhere() / "TEMP").string());
  EXPECT_TRUE(fs::exists(elsewhere() / "TEMP.IDX"));
}

// Recovery puts back only files of the directory: a journaled table that
// has since become a link is not restored through it.
TEST_F(LedgerFilesTest, RecoveryNeverRestoresThroughALink) {
  std::string journal;
  {
    const DataDir dir(ledger());
    Transaction change(dir);
    Table t = Table::Open(dir, "BAT001", {"BAT001"});
    t.SetInt("BATID", 27);
    t.Flush();  // journaled: the journal holds the original bytes
    std::ifstream in(ledger() / kJournalFileName, std::ios::binary);
    journal = std::string(std::istreambuf_iterator<char>(in), {});
  }  // rolled back
  ASSERT_FALSE(journal.empty());
  std::ofstream(ledger() / kJournalFileName, std::ios::binary) << journal;
  LinkOut("BAT001.DBF");
  std::ofstream(elsewhere() / "BAT001.DBF", std::ios::binary | std::ios::trunc)
      << "somebody else's file";
  EXPECT_THROW(RecoverJournal(ledger()), KavError);
  std::ifstream victim(elsewhere() / "BAT001.DBF", std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(victim), {}), "somebody else's file");
  EXPECT_TRUE(fs::exists(ledger() / kJournalFileName)) << "kept for whoever looks into it";
}

}  // namespace
}  // namespace kav
